/*
 * Moves an editor view's caret, selection and scroll position by line, column or document offset.
 * GoToLineChar turns a line and column into an offset; MoveCaretToOffset corrects that offset,
 * makes its line visible, moves the caret and can start a line flash. The Try functions turn an
 * exception into false. Offsets are the document's own and are converted to bytes where the caret
 * is set through Scintilla directly.
 */
#include "mainwindow/ViewHelpers.h"

#include "mainwindow/FlashLines.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"

#include <algorithm>

namespace vandrel::mainwindow {

namespace {

constexpr uint32_t kFlashFocusLine = 0x400000; // interface Flags4

bool flashOptionOn()
{
    return prgptr && prgptr->iface && (prgptr->iface->Flags4 & kFlashFocusLine);
}

} // namespace

// Both outputs are zeroed first, so a null view or document gives 0, 0. The column counts from the
// line's start: caret 25 on a line starting at 20 gives column 5.
void GetCaretColumnLine(int &column, int &line, const EditView *view)
{
    column = 0;
    line = 0;
    const EditDocument *document = view ? view->editDocument() : nullptr;
    if (!document)
        return;
    try {
        const int caret = view->caretPosition();
        line = document->lineFromPosition(caret);
        column = caret - document->lineStart(line);
    } catch (...) {
    }
}

// Returns -1 for a line outside the document, which normaliseLineOffset uses to notice that no
// line follows.
int lineStartOffset(const EditDocument *document, int line)
{
    if (!document || line < 0 || line >= document->lineCount())
        return -1;
    return document->lineStart(line);
}

// Returns true when the offset can stay and false when it had to move. With a line starting at 10,
// five long and ended by two characters, offsets 10 to 15 stay, while 16 lies between the two and
// becomes 17.
bool normaliseLineOffset(const EditDocument *document, int offset, int &out)
{
    out = offset;
    if (!document)
        return true;
    const int line = document->lineFromPosition(offset);
    const int start = document->lineStart(line);
    if (offset >= start && offset <= start + document->lineLength(line))
        return true;
    // Inside the line break: the caret goes on to the next line.
    const int next = lineStartOffset(document, line + 1);
    out = next >= 0 ? next : document->length();
    return false;
}

// Accepts offsets from 0 up to and including the document's length; anything else returns false
// with the view untouched.
bool MoveCaretToOffset(EditView *view, int offset, int flags)
{
    EditDocument *document = view ? view->editDocument() : nullptr;
    if (!document || offset < 0 || offset > document->length())
        return false;
    normaliseLineOffset(document, offset, offset);
    const int line = document->lineFromPosition(offset);
    // A line hidden in a fold is unfolded first, or the caret would land out of sight.
    view->SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLE, static_cast<unsigned long>(line));
    // Without kMoveCancelSelection an existing selection is kept: SCI_SETCURRENTPOS moves the
    // caret end and leaves the anchor. Scintilla counts bytes, hence the conversion.
    if ((flags & kMoveCancelSelection) || view->selectionAnchor() == view->caretPosition())
        view->setCaretPosition(offset);
    else
        view->SendScintilla(QsciScintillaBase::SCI_SETCURRENTPOS,
                            static_cast<unsigned long>(document->toBytePosition(offset)));
    if ((flags & kMoveFlash) && flashOptionOn()) {
        if (FlashLineList *list = flashLineList()) {
            auto *entry = new FlashLineClass();
            entry->view = view;
            entry->document = document;
            entry->offset = offset;
            // prgptr needs no check of its own here, because flashOptionOn() is true only when it
            // is set.
            if (prgptr->config)
                entry->backgroundColor = prgptr->config->EditorFocusLineBgColor;
            addFlashLine(*list, entry);
            watchFlashView(view);
            paintFlashLines(*list, view);
        }
    }
    view->viewport()->update();
    return true;
}

void GoToLineChar(EditView *view, int line, int column, int flags)
{
    const EditDocument *document = view ? view->editDocument() : nullptr;
    if (!document)
        return;
    // A negative line means the caret's line; the column stays the one the caller gave.
    if (line < 0) {
        int caretColumn = 0;
        GetCaretColumnLine(caretColumn, line, view);
    }
    if (line >= document->lineCount())
        return;
    // A column past the text stops at the line's end: column 50 on a line of 12 becomes 12.
    column = std::clamp(column, 0, document->lineLength(line));
    if (!MoveCaretToOffset(view, document->lineStart(line) + column, kMoveCancelSelection | (flags & kGoFlash)))
        return;
    if (!(flags & kGoNoScroll))
        view->ensureCursorVisible();
    if (!(flags & kGoNoFocus))
        view->setFocus();
}

// Takes column before line, the reverse of GoToLineChar. True means that nothing was thrown, not
// that the caret moved: a line past the end also gives true.
bool TryGoToLineChar(EditView *view, int column, int line, int flags)
{
    if (!view)
        return false;
    try {
        GoToLineChar(view, line, column, flags);
        return true;
    } catch (...) {
        return false;
    }
}

bool TrySetTopLine(EditView *view, int line)
{
    if (!view || line < 0)
        return false;
    try {
        const long display =
            view->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
        view->setTopLine(static_cast<int>(display));
        return true;
    } catch (...) {
        return false;
    }
}

void normaliseSelection(EditView *view)
{
    if (!view || !view->editDocument())
        return;
    const int anchor = view->selectionAnchor();
    const int caret = view->caretPosition();
    if (anchor <= caret)
        return;
    // Turns a selection made backwards into a forward one, so anchor 30 and caret 12 become the
    // range 12 to 30. The top line is put back in case selecting scrolled the view.
    const int top = view->topLine();
    view->selectRange(caret, anchor);
    view->setTopLine(top);
}

void applyPreciseScrollBars(EditView *view, const EditDocument *document)
{
    if (!view)
        return;
    // Width tracking makes Scintilla widen the scroll range to fit the lines it displays. It is on
    // up to the size limit, 200000 without interface settings, and off without a document.
    const uint32_t limit = prgptr && prgptr->iface ? prgptr->iface->EditorPreciseScrollbarsMaxSize : 200000;
    const bool precise = document && static_cast<uint32_t>(document->length()) <= limit;
    view->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, static_cast<unsigned long>(precise));
}

} // namespace vandrel::mainwindow
