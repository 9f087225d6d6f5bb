// Editing through a view, in UTF-16 units: the selection and its text, the
// editor's own line and word commands, folding, bookmarks, block
// indentation and the spelling squiggle. The window's edit, search,
// selection and spelling commands reach Scintilla only through these.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class EditView;

namespace editview {

// ---- Selection ----
int selectionStart(const EditView &view);
int selectionEnd(const EditView &view);
std::u16string selectedText(const EditView &view);
// Replaces the selection (or inserts at the caret) as one undo step and
// leaves the new text selected.
void replaceSelection(EditView &view, std::u16string_view text);
// Replaces units [start, start + length) of the view's document as one undo step.
void replaceRange(EditView &view, int start, int length, std::u16string_view text);
// Selects [start, end) and scrolls it into view, with the whole line of the
// caret (showCaretLineWhole).
void showRange(EditView &view, int start, int end);
// Scrolls as little as needed to bring every row of the caret's line into
// sight, wrapped rows included; a line taller than the view shows from its
// first row, or as far down as keeps the caret in sight.
void showCaretLineWhole(EditView &view);

// ---- The editor's own commands ----
enum class Command {
    DeleteLine,
    DeleteToLineEnd,
    DeletePreviousWord,
    DeleteNextWord,
    NewLine,
    DuplicateLine, // a copy of the caret's line goes in above it
    Cut,
    Copy,
    Paste,
    SelectAll,
    Undo,
    Redo,
};
void run(EditView &view, Command command);
// The document's end-of-line text: "\r\n", "\n" or "\r".
std::u16string lineBreak(const EditView &view);

// ---- Block indentation ----
int lineIndentation(const EditView &view, int line);
bool lineIsBlank(const EditView &view, int line);
int indentWidth(const EditView &view);
// The first and last line the selection touches (a selection ending at a
// line's start leaves that line out).
void selectedLines(const EditView &view, int &first, int &last);
// Sets the indentation of each line of [first, first + indents.size()) as
// one undo step; a negative value leaves its line alone. The whole lines
// stay selected.
void setIndentations(EditView &view, int first, const int *indents, int count);

// ---- Folding ----
enum class Fold { FoldAllTop, FoldAll, UnfoldAllTop, UnfoldAll };
void foldEverything(EditView &view, Fold how);
// The header line of the outermost fold holding the line, -1 outside any fold.
int topFoldOf(const EditView &view, int line);
// The header line of the innermost fold holding the line (the line itself
// when it is a header), -1 outside any fold.
int foldOf(const EditView &view, int line);
// Folds or unfolds within the fold whose header is line: only its direct
// child folds (topsOnly) or every fold inside it, the header itself too
// unless topsOnly.
void foldWithin(EditView &view, int headerLine, bool fold, bool topsOnly);
void foldLine(EditView &view, int headerLine, bool fold);

// ---- Bookmarks 0-9 of the view's document ----
// Sets (or moves) the bookmark to the caret; true when an old one was
// deleted first.
bool setBookmark(EditView &view, int number);
bool hasBookmark(const EditView &view, int number);
// Moves the caret to the bookmark; false when there is none.
bool goToBookmark(EditView &view, int number);

// ---- Spelling squiggles ----
void clearSpellingMarks(EditView &view, int start, int end);
void markMisspelled(EditView &view, int start, int length);
// Whether [position, position + 1) carries the squiggle.
bool isMarkedMisspelled(const EditView &view, int position);
// The lines on screen, first and last.
void visibleLines(const EditView &view, int &first, int &last);
// The text on screen in bytes of the document, a range per line: a short
// line whole, of a long one (wrapped or scrolled sideways) the part shown.
std::vector<std::pair<long, long>> visibleTextBytes(const EditView &view);
// The same squiggles in bytes, for callers that walk the document's bytes.
void clearSpellingMarksBytes(EditView &view, long from, long to);
void markMisspelledBytes(EditView &view, long from, long to);
// The squiggle's look, set on a view before it shows a page: set later, it
// makes the view measure the whole text again.
void defineSpellingLook(EditView &view);
// The document's UTF-8 text, without a copy: valid until it next changes.
std::string_view documentBytes(const EditView &view);

} // namespace editview
