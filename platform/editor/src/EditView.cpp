#include "platform/EditView.h"

#include "platform/EditDocument.h"

#include <algorithm>

EditView::EditView(QWidget *parent) : QsciScintilla(parent) {
    setUtf8(true);
    defineLineKindMarkers(this);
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
