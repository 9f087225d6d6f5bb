// How the editor views are set up from the options: the set-up of each kind
// of view, the gutter bars, the special symbols and their glyphs, the fonts
// and colours, and the view options the main window re-applies after every
// option change (word wrap, right margin line, caret line and the like).
// Every operation does nothing for a null view.
#pragma once

#include <QString>

class EditView;
class QFont;
class QWidget;

namespace vandrel::mainwindow {

// Modes of ApplyEditViewSettings.
inline constexpr int kEditorView = 0;
inline constexpr int kStructureView = 1;
inline constexpr int kReadOnlyViewer = 2;
// Only what every view shares (the options dialog's preview).
inline constexpr int kCommonSettingsOnly = 64;

// keyBindingsFrom: the view whose key bindings every view shares (null: the
// view keeps its own).
void ApplyEditViewSettings(EditView *view, int mode, EditView *keyBindingsFrom = nullptr);
// what: 0 all of 1 to 3; 1 the gutter bars; 2 the special symbols; 3 the
// tab and indent widths. Returns false when the view refused the widths
// (the options are back at 4 and 1 then).
bool ApplyGutterSettings(EditView *view, int what);
// flags 0x1 the editor's font and colours (an editor view); 0x4 the message
// viewer's look (an editor view or a plain-text pane): resultsFont one point
// larger, in the options' font colour on the background colour.
void ApplyEditorColors(QWidget *view, int flags, const QFont *resultsFont = nullptr);
// The results window's font: ResultsWindowFontName (empty: the desktop's
// font) at the desktop's size, one point larger with the larger-font option.
QFont resultsWindowFont();
// The glyphs for tab tails, tab heads and blanks in this font, kept on the
// view (specialSymbolGlyphs()).
void SetSpecialSymbolGlyphs(EditView *view, const QString &fontName);
// The glyphs last set, as the characters they name: tab tail, tab head,
// blank.
QString specialSymbolGlyphsOf(const EditView *view);
// What the editor keeps with the shown document rather than the view: the
// tab and indent widths, tabs or spaces, Backspace unindenting. Given again
// whenever a view shows another document.
void applyDocumentOptions(EditView *view);
// Word wrap (to the window, or at the right margin line), the right margin
// line, caret line, auto indent, tabs, backspace and virtual space from the
// options.
void applyViewOptions(EditView *view);
// The line-number bar's width in pixels for the view's lines and padding.
int lineNumberBarWidth(EditView *view);
// Gives a shown line-number bar the width for the view's lines now: after
// the view shows another document, or its document's lines change.
void fitLineNumberBar(EditView *view);

} // namespace vandrel::mainwindow
