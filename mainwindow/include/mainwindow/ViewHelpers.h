// Small routines every editing command uses to read and move the caret of
// an editor view by line and column or by offset, to flash the line it lands
// on and to scroll a line to the top. Lines, columns and offsets are 0-based
// and counted in UTF-16 units of the view's document.
#pragma once

class EditView;
class EditDocument;

namespace vandrel::mainwindow {

// GoToLineChar flags.
inline constexpr int kGoFlash = 0x1;
inline constexpr int kGoNoScroll = 0x2;
inline constexpr int kGoNoFocus = 0x4;
// MoveCaretToOffset flags.
inline constexpr int kMoveFlash = 0x1;
inline constexpr int kMoveCancelSelection = 0x2;

// The caret's column and line; both 0 without a view.
void GetCaretColumnLine(int &column, int &line, const EditView *view);
// A negative line: the caret's line; a column beyond the line's length: its
// end; a negative column: its start. Nothing for a line outside the text.
void GoToLineChar(EditView *view, int line, int column, int flags);
// GoToLineChar with a guard: false without a view or when it failed.
bool TryGoToLineChar(EditView *view, int column, int line, int flags);
// False without a view or document, or for an offset outside the text.
// The line is unfolded and the caret put there; with kMoveFlash (and the
// flash option on) the line flashes.
bool MoveCaretToOffset(EditView *view, int offset, int flags);
// Makes a line of the document the first one shown; false for no view or a
// negative line.
bool TrySetTopLine(EditView *view, int line);
// -1 for no document or a line outside it.
int lineStartOffset(const EditDocument *document, int line);
// True when the offset lies within its line's text (from its start to its
// end, the line break not included); otherwise false, and out is where the
// next line starts (the end of the text after the last line).
bool normaliseLineOffset(const EditDocument *document, int offset, int &out);
// A selection made backwards is made forwards, the caret where it was.
void normaliseSelection(EditView *view);
// Precise scroll bars (the width follows the longest line met) for a
// document of at most the configured size.
void applyPreciseScrollBars(EditView *view, const EditDocument *document);

} // namespace vandrel::mainwindow
