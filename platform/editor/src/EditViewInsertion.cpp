/*
 * Lets code that inserts text work on an EditView: questions about text and lines go to the
 * document, edits go to the view as Scintilla messages and act on its selection. Edits belong
 * between beginInsertion and endInsertion, which group them into one undo step and switch the
 * indentation settings for that time. EditDocumentLines needs only a document and just reads it.
 */
#include "platform/EditViewInsertion.h"

#include "platform/EditDocument.h"
#include "platform/EditView.h"

#include <QString>

#include <algorithm>

namespace {

QByteArray toUtf8(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size())).toUtf8();
}

} // namespace

// The view must already have a document, and both must outlive this object. The document is bound
// once, here.
EditViewInsertion::EditViewInsertion(EditView &view) : view_(view), document_(*view.editDocument()) {}

bool EditViewInsertion::isReadOnly() const { return view_.isReadOnly() || document_.isReadOnly(); }

int EditViewInsertion::length() const { return document_.length(); }

int EditViewInsertion::caret() const { return view_.caretPosition(); }

// Scintilla answers in bytes, so the anchor is converted to match caret().
int EditViewInsertion::anchor() const
{
    return document_.fromBytePosition(view_.SendScintilla(QsciScintillaBase::SCI_GETANCHOR));
}

void EditViewInsertion::setSelection(int anchor, int caret) { view_.selectRange(anchor, caret); }

// Out-of-range input is cut to fit: -3 to 50 in a text of 10 gives all of it. The start is clamped
// first, so an end before it gives an empty string.
std::u16string EditViewInsertion::textRange(int start, int end) const
{
    const std::u16string text = document_.text();
    start = std::clamp(start, 0, int(text.size()));
    end = std::clamp(end, start, int(text.size()));
    return text.substr(std::size_t(start), std::size_t(end - start));
}

int EditViewInsertion::lineOf(int position) const { return document_.lineFromPosition(position); }

int EditViewInsertion::lineStart(int line) const { return document_.lineStart(line); }

std::u16string EditViewInsertion::lineText(int line) const { return document_.lineText(line); }

// With nothing selected this inserts at the caret, which ends up behind the text.
void EditViewInsertion::replaceSelection(std::u16string_view text)
{
    const QByteArray bytes = toUtf8(text);
    view_.SendScintilla(QsciScintillaBase::SCI_REPLACESEL, 0UL, bytes.constData());
}

void EditViewInsertion::newLine() { view_.SendScintilla(QsciScintillaBase::SCI_NEWLINE); }

void EditViewInsertion::tab() { view_.SendScintilla(QsciScintillaBase::SCI_TAB); }

// Unindents only within a line's leading space and with the setting beginInsertion turns on;
// elsewhere it deletes as Backspace does.
void EditViewInsertion::backspaceOrUnindent() { view_.SendScintilla(QsciScintillaBase::SCI_DELETEBACK); }

// Calls may nest: only the outermost saves the settings, or an inner one would save the changed
// values.
void EditViewInsertion::beginInsertion()
{
    if (depth_++ > 0)
        return;
    savedAutoIndent_ = view_.autoIndent();
    savedBackspaceUnindents_ = view_.backspaceUnindents();
    view_.setAutoIndent(true);
    view_.setBackspaceUnindents(true);
    view_.beginUndoAction();
}

// Each call must match a beginInsertion; the last one restores the user's settings.
void EditViewInsertion::endInsertion()
{
    if (--depth_ > 0)
        return;
    view_.endUndoAction();
    view_.setAutoIndent(savedAutoIndent_);
    view_.setBackspaceUnindents(savedBackspaceUnindents_);
}

int EditDocumentLines::lineCount() const { return document_.lineCount(); }

std::u16string EditDocumentLines::line(int index) const { return document_.lineText(index); }
