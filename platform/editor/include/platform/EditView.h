// An editor view: a QScintilla widget that shows an EditDocument.
// Caret and scroll positions are in UTF-16 units of the document.
#pragma once

#include <Qsci/qsciscintilla.h>

class EditDocument;

class EditView : public QsciScintilla {
    Q_OBJECT
public:
    explicit EditView(QWidget *parent = nullptr);

    void setEditDocument(EditDocument *document);
    EditDocument *editDocument() const { return document_; }

    int caretPosition() const;              // UTF-16 offset
    QMetaObject::Connection changed_; // to the shown document's textChanged

    void setCaretPosition(int position);    // clamped; no selection
    // A view is told of no insertions or deletions (no SCN_MODIFIED for
    // them, no linesChanged): EditDocument::textChanging tells of them before
    // they happen. textChanged comes once the event loop runs again after
    // changes to the document shown.
    void selectRange(int start, int end);   // UTF-16 offsets
    int topLine() const;
    void setTopLine(int line);

    // Defines the line-kind markers on any widget of a document.
    static void defineLineKindMarkers(QsciScintilla *widget);

private:
    EditDocument *document_ = nullptr;
};
