/*
 * Carries out editing, scrolling, folding, bookmark and spelling-mark work on an EditView, chiefly
 * by sending Scintilla messages. Document positions count UTF-16 units while Scintilla counts
 * UTF-8 bytes, so positions are converted on the way in and out, except in the functions that take
 * or return byte offsets. Scrolling works in display rows, which differ from document lines once
 * lines wrap or fold. No state is kept here: bookmarks live as properties on the document plus
 * Scintilla markers, and spelling marks as one Scintilla indicator.
 */
#include "platform/EditViewEditing.h"

#include "platform/EditDocument.h"
#include "platform/EditView.h"

#include <QPoint>
#include <QVariant>

#include <algorithm>
#include <string>

namespace editview {

namespace {

// All bookmarks share this marker number; what tells them apart is the handle stored on the
// document.
constexpr int kBookmarkMarker = 1;
constexpr int kSpellingIndicator = 8;
// Lines up to this long count as in sight whole; of a longer one only the
// part on screen does.
constexpr long kWholeLineBytes = 2000;

using Sci = QsciScintillaBase;

// Works on a const view even for messages that change the editor, so constness of a view says
// nothing about the text staying the same.
long send(const EditView &view, unsigned msg, unsigned long w = 0, long l = 0)
{
    return view.SendScintilla(msg, w, l);
}

QByteArray utf8(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
}

// Without a document every position maps to 0, so a range built from two calls comes out empty.
long toByte(const EditView &view, int position)
{
    return view.editDocument() ? view.editDocument()->toBytePosition(position) : 0;
}

int fromByte(const EditView &view, long position)
{
    return view.editDocument() ? view.editDocument()->fromBytePosition(position) : 0;
}

// A fold level packs the depth and flags into one number; the mask leaves the header flag alone.
bool isHeader(const EditView &view, int line)
{
    return send(view, Sci::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)) & Sci::SC_FOLDLEVELHEADERFLAG;
}

// Scintilla answers -1 for a line that lies in no fold, which the callers test as a negative
// parent.
int parentOf(const EditView &view, int line)
{
    return static_cast<int>(send(view, Sci::SCI_GETFOLDPARENT, static_cast<unsigned long>(line)));
}

int lineCount(const EditView &view) { return static_cast<int>(send(view, Sci::SCI_GETLINECOUNT)); }

// Number 3 gives "vandrelBookmark3". The name must be built the same way for setting and looking
// up, so all bookmark functions come here for it.
QByteArray bookmarkKey(int number) { return "vandrelBookmark" + QByteArray::number(number); }

} // namespace

// Scintilla reports the smaller end as the start wherever the caret is, so end minus start is
// never negative.
int selectionStart(const EditView &view) { return fromByte(view, send(view, Sci::SCI_GETSELECTIONSTART)); }
int selectionEnd(const EditView &view) { return fromByte(view, send(view, Sci::SCI_GETSELECTIONEND)); }

std::u16string selectedText(const EditView &view)
{
    if (!view.editDocument())
        return {};
    const int start = selectionStart(view);
    const int end = selectionEnd(view);
    return view.editDocument()->text().substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// Leaves the new text selected: replacing at position 10 with "abc" selects 10 to 13. The size is
// in UTF-16 units, as selectRange expects, not in the bytes sent.
void replaceSelection(EditView &view, std::u16string_view text)
{
    if (!view.editDocument())
        return;
    // Read first, since the replacement moves the selection behind the new text.
    const int start = selectionStart(view);
    view.beginUndoAction();
    // Held in a variable because Scintilla gets only a pointer, which must stay valid until the
    // message returns.
    const QByteArray bytes = utf8(text);
    send(view, Sci::SCI_REPLACESEL, 0, reinterpret_cast<long>(bytes.constData()));
    view.endUndoAction();
    view.selectRange(start, start + static_cast<int>(text.size()));
}

// Goes through the document and leaves the selection out of it. Deleting first lets both steps use
// the same start; a length of 0 makes it a plain insertion, an empty text a plain deletion. The
// undo action makes the two one step for the user.
void replaceRange(EditView &view, int start, int length, std::u16string_view text)
{
    EditDocument *document = view.editDocument();
    if (!document)
        return;
    document->beginUndoAction();
    if (length > 0)
        document->deleteText(start, length);
    if (!text.empty())
        document->insertText(start, text);
    document->endUndoAction();
}

// The caret ends up at end. Scintilla's own scrolling guarantees only the caret's row, so the
// second step brings in the other rows of a wrapped line.
void showRange(EditView &view, int start, int end)
{
    view.selectRange(start, end);
    send(view, Sci::SCI_SCROLLCARET);
    showCaretLineWhole(view);
}

// Scrolls as little as possible so that all wrapped rows of the caret's line show, or, when the
// line is taller than the view, so that at least the caret's row does.
void showCaretLineWhole(EditView &view)
{
    const long caret = send(view, Sci::SCI_GETCURRENTPOS);
    const long line = send(view, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    // Counted in display rows: folded lines take none and a wrapped line takes several. The first
    // visible line below is in the same unit, so the two can be compared.
    const long first = send(view, Sci::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line));
    const long rows = std::max(1L, send(view, Sci::SCI_WRAPCOUNT, static_cast<unsigned long>(line)));
    const long top = send(view, Sci::SCI_GETFIRSTVISIBLELINE);
    const long shown = std::max(1L, send(view, Sci::SCI_LINESONSCREEN));
    // The caret's row within its line, from where the two stand on screen.
    const long rowHeight = std::max(1L, send(view, Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    const long lineStart = send(view, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // Both heights are measured from the top of the view, so the scroll offset cancels out: 45
    // pixels apart at 15 a row puts the caret three rows into its line. The clamp keeps the answer
    // within the line's rows.
    const long caretRow =
        first + std::clamp((send(view, Sci::SCI_POINTYFROMPOSITION, 0, caret) -
                            send(view, Sci::SCI_POINTYFROMPOSITION, 0, lineStart)) / rowHeight,
                           0L, rows - 1);
    long wanted = top;
    if (rows <= shown) {
        // With top 10 and 20 rows shown, a line on rows 28 to 31 ends past row 29, so the top
        // becomes 28 + 4 - 20 = 12.
        if (first < wanted)
            wanted = first;
        else if (first + rows > wanted + shown)
            wanted = first + rows - shown;
    } else if (caretRow < wanted || caretRow >= wanted + shown) {
        // Puts the caret's row at the bottom, but never starts above the line: a line from row 100
        // with the caret on row 130 and 20 rows shown gives 111, with the caret on row 105 it
        // gives 100.
        wanted = std::max(first, caretRow - shown + 1);
    }
    if (wanted != top)
        send(view, Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(wanted));
}

void run(EditView &view, Command command)
{
    switch (command) {
    case Command::DeleteLine:
        send(view, Sci::SCI_LINEDELETE);
        break;
    case Command::DeleteToLineEnd:
        send(view, Sci::SCI_DELLINERIGHT);
        break;
    case Command::DeletePreviousWord:
        send(view, Sci::SCI_DELWORDLEFT);
        break;
    case Command::DeleteNextWord:
        send(view, Sci::SCI_DELWORDRIGHT);
        break;
    case Command::NewLine:
        send(view, Sci::SCI_NEWLINE);
        break;
    case Command::DuplicateLine: {
        // The copy goes in before the caret's line; the caret stays on the
        // same text, now one line further down.
        EditDocument *document = view.editDocument();
        if (!document)
            break;
        const int caret = view.caretPosition();
        const int line = document->lineFromPosition(caret);
        // The line break is added here, so the last line of the text, which has none, can be
        // duplicated too.
        std::u16string copy = document->lineText(line) + lineBreak(view);
        document->insertText(document->lineStart(line), copy);
        // Worked out from the caret read before the insertion. With the text "hello", the caret at
        // 5 and LF breaks, the copy is 6 long and the caret goes to 11, the end of the second
        // "hello".
        view.setCaretPosition(caret + static_cast<int>(copy.size()));
        break;
    }
    case Command::Cut:
        view.cut();
        break;
    case Command::Copy:
        view.copy();
        break;
    case Command::Paste:
        view.paste();
        break;
    case Command::SelectAll:
        view.selectAll(true);
        break;
    case Command::Undo:
    case Command::Redo:
        // One step may hold many changes (a Replace All).
        if (view.editDocument()) {
            // Lives until the end of this block, so it spans the whole undo or redo.
            const ManyEdits many(*view.editDocument());
            command == Command::Undo ? view.undo() : view.redo();
        }
        break;
    }
}

std::u16string lineBreak(const EditView &view)
{
    switch (send(view, Sci::SCI_GETEOLMODE)) {
    case Sci::SC_EOL_CRLF:
        return u"\r\n";
    case Sci::SC_EOL_CR:
        return u"\r";
    default:
        return u"\n";
    }
}

// Measured in columns, not characters: one tab at a tab width of 4 counts as 4.
int lineIndentation(const EditView &view, int line)
{
    return static_cast<int>(send(view, Sci::SCI_GETLINEINDENTATION, static_cast<unsigned long>(line)));
}

// An empty line is blank, as is every line when there is no document.
bool lineIsBlank(const EditView &view, int line)
{
    const EditDocument *document = view.editDocument();
    if (!document)
        return true;
    for (char16_t c : document->lineText(line))
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

// In Scintilla an indent of 0 means "same as the tab width", so the tab width is looked up in that
// case.
int indentWidth(const EditView &view)
{
    const int width = static_cast<int>(send(view, Sci::SCI_GETINDENT));
    return width > 0 ? width : static_cast<int>(send(view, Sci::SCI_GETTABWIDTH));
}

// Gives the lines a selection covers, both ends included; a bare caret gives its own line twice.
void selectedLines(const EditView &view, int &first, int &last)
{
    const EditDocument *document = view.editDocument();
    if (!document) {
        first = last = 0;
        return;
    }
    const int start = selectionStart(view);
    const int end = selectionEnd(view);
    first = document->lineFromPosition(start);
    last = document->lineFromPosition(end);
    if (last > first && document->lineStart(last) == end)
        --last;
}

// Expects count entries in indents, one for each line from first on, in columns; a negative entry
// leaves its line as it is. All changes make one undo step.
void setIndentations(EditView &view, int first, const int *indents, int count)
{
    EditDocument *document = view.editDocument();
    if (!document || count <= 0)
        return;
    view.beginUndoAction();
    for (int i = 0; i < count; ++i)
        if (indents[i] >= 0)
            send(view, Sci::SCI_SETLINEINDENTATION, static_cast<unsigned long>(first + i), indents[i]);
    view.endUndoAction();
    const int last = first + count - 1;
    // The selection runs to the start of the next line, or to the end of the text after the last
    // line. As selectedLines leaves out a line merely touched at its start, it finds the same
    // lines again for a repeated command.
    const int end = last + 1 < document->lineCount() ? document->lineStart(last + 1)
                                                     : document->lineStart(last) + document->lineLength(last);
    view.selectRange(document->lineStart(first), end);
}

void foldEverything(EditView &view, Fold how)
{
    const int lines = lineCount(view);
    const bool fold = how == Fold::FoldAllTop || how == Fold::FoldAll;
    const bool topOnly = how == Fold::FoldAllTop || how == Fold::UnfoldAllTop;
    const unsigned long action = fold ? Sci::SC_FOLDACTION_CONTRACT : Sci::SC_FOLDACTION_EXPAND;
    // Inner folds first when folding, outer ones first when unfolding.
    for (int i = 0; i < lines; ++i) {
        const int line = fold ? lines - 1 - i : i;
        // A header with a parent is not a top one, so the top-only modes pass over it and leave
        // its state alone.
        if (!isHeader(view, line) || (topOnly && parentOf(view, line) >= 0))
            continue;
        send(view, Sci::SCI_FOLDLINE, static_cast<unsigned long>(line), static_cast<long>(action));
    }
}

// A header line answers with itself, another line with the header around it, and a line outside
// any fold or outside the text with -1.
int foldOf(const EditView &view, int line)
{
    if (line < 0 || line >= lineCount(view))
        return -1;
    return isHeader(view, line) ? line : parentOf(view, line);
}

// Climbs from parent to parent: from a header at 12 inside one at 5 inside one at 2 it arrives at
// 2. A parent lies above its child, so the climb ends; -1 means the line is in no fold.
int topFoldOf(const EditView &view, int line)
{
    int header = foldOf(view, line);
    while (header >= 0) {
        const int parent = parentOf(view, header);
        if (parent < 0)
            break;
        header = parent;
    }
    return header;
}

// Names the wanted state instead of toggling, so asking twice changes nothing more.
void foldLine(EditView &view, int headerLine, bool fold)
{
    send(view, Sci::SCI_FOLDLINE, static_cast<unsigned long>(headerLine),
         fold ? Sci::SC_FOLDACTION_CONTRACT : Sci::SC_FOLDACTION_EXPAND);
}

// Works on the folds inside a header. Unfolding opens the header as well, or its contents would
// stay hidden; folding leaves the header itself open. With topsOnly, only folds directly under it
// are touched.
void foldWithin(EditView &view, int headerLine, bool fold, bool topsOnly)
{
    if (headerLine < 0)
        return;
    // The -1 has Scintilla use the header's own level to find where its contents end.
    const int last = static_cast<int>(send(view, Sci::SCI_GETLASTCHILD, static_cast<unsigned long>(headerLine), -1));
    if (!fold)
        foldLine(view, headerLine, false);
    for (int i = headerLine + 1; i <= last; ++i) {
        // Folding goes from the bottom up: for a header at 10 whose last child is 14, it visits
        // 14, 13, 12, 11.
        const int line = fold ? last - (i - headerLine - 1) : i;
        if (!isHeader(view, line) || (topsOnly && parentOf(view, line) != headerLine))
            continue;
        foldLine(view, line, fold);
    }
}

// Moves bookmark number to the caret. The result tells whether the number had been set before,
// even if its marker has since gone.
bool setBookmark(EditView &view, int number)
{
    EditDocument *document = view.editDocument();
    if (!document)
        return false;
    view.markerDefine(QsciScintilla::Bookmark, kBookmarkMarker);
    bool deleted = false;
    const QVariant old = document->property(bookmarkKey(number));
    if (old.isValid()) {
        // The old marker has to go before its handle is overwritten below, as nothing else
        // remembers that handle.
        send(view, Sci::SCI_MARKERDELETEHANDLE, static_cast<unsigned long>(old.toPoint().x()));
        deleted = true;
    }
    const int caret = view.caretPosition();
    const int line = document->lineFromPosition(caret);
    const int handle = static_cast<int>(send(view, Sci::SCI_MARKERADD, static_cast<unsigned long>(line), kBookmarkMarker));
    // The point is just a pair: x is the marker's handle, y the caret's column. Scintilla moves
    // the handle along with its line, while the column stays as stored.
    document->setProperty(bookmarkKey(number), QPoint(handle, caret - document->lineStart(line)));
    return deleted;
}

// The property can outlast the marker, so its presence is not enough: Scintilla answers -1 for a
// handle it no longer knows.
bool hasBookmark(const EditView &view, int number)
{
    const EditDocument *document = view.editDocument();
    if (!document)
        return false;
    const QVariant mark = document->property(bookmarkKey(number));
    return mark.isValid() &&
           send(view, Sci::SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(mark.toPoint().x())) >= 0;
}

bool goToBookmark(EditView &view, int number)
{
    EditDocument *document = view.editDocument();
    // Also turns away a view with no document, so the pointer can be used below.
    if (!hasBookmark(view, number))
        return false;
    const QPoint mark = document->property(bookmarkKey(number)).toPoint();
    const int line =
        static_cast<int>(send(view, Sci::SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(mark.x())));
    // The mark follows its line; the column may no longer fit it.
    const int column = std::min(mark.y(), document->lineLength(line));
    view.setCaretPosition(document->lineStart(line) + column);
    send(view, Sci::SCI_SCROLLCARET);
    return true;
}

void clearSpellingMarks(EditView &view, int start, int end)
{
    // Clearing and filling act on whichever indicator is current, so it has to be chosen before
    // each of them.
    send(view, Sci::SCI_SETINDICATORCURRENT, kSpellingIndicator);
    const long from = toByte(view, start);
    send(view, Sci::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(from), toByte(view, end) - from);
}

void markMisspelled(EditView &view, int start, int length)
{
    const long from = toByte(view, start);
    // The end is converted by itself because length counts UTF-16 units: an "é" is one unit but
    // two bytes.
    markMisspelledBytes(view, from, toByte(view, start + length));
}

void clearSpellingMarksBytes(EditView &view, long from, long to)
{
    send(view, Sci::SCI_SETINDICATORCURRENT, kSpellingIndicator);
    send(view, Sci::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(from), to - from);
}

// Runs before every marking, so the usual case must cost no more than two queries.
void defineSpellingLook(EditView &view)
{
    // Setting an indicator's look, even to the look it has, makes the editor
    // measure all text again (a line of megabytes takes seconds), so it is
    // set only when it differs.
    constexpr long kRed = 0x0000FF; // as Scintilla's BGR
    if (send(view, Sci::SCI_INDICGETSTYLE, kSpellingIndicator) != Sci::INDIC_SQUIGGLE)
        send(view, Sci::SCI_INDICSETSTYLE, kSpellingIndicator, Sci::INDIC_SQUIGGLE);
    if (send(view, Sci::SCI_INDICGETFORE, kSpellingIndicator) != kRed)
        send(view, Sci::SCI_INDICSETFORE, kSpellingIndicator, kRed);
}

void markMisspelledBytes(EditView &view, long from, long to)
{
    defineSpellingLook(view);
    send(view, Sci::SCI_SETINDICATORCURRENT, kSpellingIndicator);
    send(view, Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), to - from);
}

// Looks straight into Scintilla's buffer without copying. The view is good only until the text
// next changes, and its offsets are the byte positions the other byte functions take.
std::string_view documentBytes(const EditView &view)
{
    const auto *bytes = reinterpret_cast<const char *>(send(view, Sci::SCI_GETCHARACTERPOINTER));
    return bytes ? std::string_view(bytes, static_cast<size_t>(send(view, Sci::SCI_GETLENGTH))) : std::string_view();
}

bool isMarkedMisspelled(const EditView &view, int position)
{
    return send(view, Sci::SCI_INDICATORVALUEAT, kSpellingIndicator, toByte(view, position)) != 0;
}

// Turns display rows into document lines. The last one is asked for a little below the screen, to
// take in a row cut off at the bottom edge: top 10 with 20 rows asks for row 31. The caller has to
// cap it at the last line.
void visibleLines(const EditView &view, int &first, int &last)
{
    const int top = static_cast<int>(send(view, Sci::SCI_GETFIRSTVISIBLELINE));
    const int onScreen = static_cast<int>(send(view, Sci::SCI_LINESONSCREEN));
    first = static_cast<int>(send(view, Sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(top)));
    last = static_cast<int>(send(view, Sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(top + onScreen + 1)));
}

// Returns byte ranges in line order, without line breaks. Short lines go in whole, empty ones as
// empty ranges; a long line adds at most one range.
std::vector<std::pair<long, long>> visibleTextBytes(const EditView &view)
{
    std::vector<std::pair<long, long>> ranges;
    int first = 0, last = 0;
    visibleLines(view, first, last);
    last = std::min(last, lineCount(view) - 1);
    const int width = view.viewport()->width();
    const int height = view.viewport()->height();
    for (int line = first; line <= last; ++line) {
        const auto l = static_cast<unsigned long>(line);
        const long start = send(view, Sci::SCI_POSITIONFROMLINE, l);
        const long end = send(view, Sci::SCI_GETLINEENDPOSITION, l);
        if (end - start <= kWholeLineBytes) {
            ranges.emplace_back(start, end);
            continue;
        }
        // A view not shown has none of it in sight (and would have to lay
        // the whole line out, a tenth of a second for megabytes, to say so).
        if (!view.isVisible() || !send(view, Sci::SCI_GETLINEVISIBLE, l))
            continue;
        // The rows of the line on screen, and the characters from the left
        // edge of the first to the right edge of the last (the text scrolled
        // out of sight on either side is left out).
        const long rowHeight = std::max(1L, send(view, Sci::SCI_TEXTHEIGHT, l));
        const long top = send(view, Sci::SCI_POINTYFROMPOSITION, 0, start);
        const long rows = std::max(1L, send(view, Sci::SCI_WRAPCOUNT, l));
        const long firstY = std::max(top, 0L);
        // The last pixel inside both line and view: a line at -30 with 10 rows of 15 pixels in a
        // view 100 high runs from 0 to 99. If nothing is left, the line is off screen.
        const long lastY = std::min(top + rows * rowHeight, static_cast<long>(height)) - 1;
        if (lastY < firstY)
            continue;
        const long from = send(view, Sci::SCI_POSITIONFROMPOINT, 0, firstY);
        const long to = send(view, Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(width), lastY);
        // Scintilla answers with the nearest position for a point beside the text; the clamp keeps
        // the range inside this line.
        ranges.emplace_back(std::clamp(from, start, end), std::clamp(to, start, end));
    }
    return ranges;
}

} // namespace editview
