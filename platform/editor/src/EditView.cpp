#include "platform/EditView.h"

#include "platform/EditDocument.h"

#include <algorithm>

EditView::EditView(QWidget *parent) : QsciScintilla(parent) {
    setUtf8(true);
    defineLineKindMarkers(this);
    // Only fold-level changes are told (the fold margin follows them): a
    // view told of every insertion and deletion would count the characters
    // from the start of the text to each one. The document tells of text
    // changes (EditDocument::textChanging).
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(SC_MOD_CHANGEFOLD));
}

void EditView::defineLineKindMarkers(QsciScintilla *widget) {
    for (int kind = 0; kind < 3; ++kind)
        widget->markerDefine(QsciScintilla::Background, EditDocument::kLineKindMarkerBase + kind);
}

void EditView::setEditDocument(EditDocument *document) {
    document_ = document;
    if (document)
        setDocument(document->sciDocument());
    else
        setDocument(QsciDocument());
    setUtf8(true);
    defineLineKindMarkers(this);
}

int EditView::caretPosition() const {
    if (!document_)
        return 0;
    return document_->fromBytePosition(SendScintilla(SCI_GETCURRENTPOS));
}

    // The view's textChanged follows the document (the view itself is told
    // of no text changes).
    disconnect(changed_);
    if (document)
        changed_ = connect(document, &EditDocument::textChanged, this, [this] { emit textChanged(); });
void EditView::setCaretPosition(int position) {
    if (!document_)
        return;
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(document_->toBytePosition(position)));
}

void EditView::selectRange(int start, int end) {
    if (!document_)
        return;
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(document_->toBytePosition(start)),
                  document_->toBytePosition(end));
}

int EditView::topLine() const { return static_cast<int>(SendScintilla(SCI_GETFIRSTVISIBLELINE)); }

void EditView::setTopLine(int line) {
    SendScintilla(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0, line)));
}
