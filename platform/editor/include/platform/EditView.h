// An editor view: a QScintilla widget that shows an EditDocument.
// Caret and scroll positions are in UTF-16 units of the document.
//
// A view remembers, for every document it has shown, where it was in it:
// the selection (anchor and caret), the first visible line and the
// horizontal scroll. Showing the document again brings that place back; a
// document shown for the first time starts at its top.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <unordered_map>

class EditDocument;

class EditView : public QsciScintilla {
    Q_OBJECT
    QMetaObject::Connection changed_; // to the shown document's textChanged

public:
    // A view is told of no insertions or deletions (no SCN_MODIFIED for
    // them, no linesChanged): EditDocument::textChanging tells of them before
    // they happen. textChanged comes once the event loop runs again after
    // changes to the document shown.
    explicit EditView(QWidget *parent = nullptr);

    void setEditDocument(EditDocument *document);
    EditDocument *editDocument() const { return document_; }

    int caretPosition() const;              // UTF-16 offset
    void setCaretPosition(int position);    // clamped; no selection
    void selectRange(int start, int end);   // UTF-16 offsets
    int selectionAnchor() const;            // UTF-16 offset; the caret when nothing is selected
    int topLine() const;
    void setTopLine(int line);

    // The shown document's schemes changed: its styles are worked out again
    // as the text comes into view (EditDocument::restyle), starting now.
    void restyle();

    // Defines the line-kind markers on any widget of a document.
    static void defineLineKindMarkers(QsciScintilla *widget);

private:
    struct Place {
        int anchor = 0;
        int caret = 0;
        int topLine = 0; // a line of the document, not a display line
        int xOffset = 0;
    };
    void rememberPlace();
    void restorePlace();

    EditDocument *document_ = nullptr;
    std::unordered_map<const EditDocument *, Place> places_;
};
