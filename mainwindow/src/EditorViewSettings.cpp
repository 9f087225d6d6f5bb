/*
 * Carries the program's stored options over to Scintilla editor views: margins, fonts, colours,
 * tab widths, wrapping and key bindings. The options are read through the global prgptr at the
 * time of a call, so a view shows a changed option once the matching function has run for it
 * again. ApplyGutterSettings lays out the margins and tab widths and is reused by the broader
 * functions. The right margin depends on the width the other margins leave, so it is worked out
 * after them. Marks that belong to one view, such as its glyphs, are kept as dynamic properties of
 * that view.
 */
#include "mainwindow/EditorViewSettings.h"

#include "mainwindow/ViewSettingsRules.h"

#include "core/Colors.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "platform/EditView.h"
#include "platform/SchemeLexer.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QFontMetrics>

namespace vandrel::mainwindow {

namespace {

// The margins of an editor view.
constexpr int kNumberMargin = 0;
constexpr int kBookmarkMargin = 1;
constexpr int kFoldMargin = 2;
constexpr int kBookmarkMarker = 1; // the bookmarks' marker (EditViewEditing)

// Must be true before config() or iface() is called, since both dereference these pointers without
// a test.
bool haveOptions()
{
    return prgptr && prgptr->config && prgptr->iface;
}

prgconfigclass &config()
{
    return *prgptr->config;
}

interfaceclass &iface()
{
    return *prgptr->iface;
}

// Wrapping at the right margin line: the text area is made as wide as the
// margin column by a right margin that follows the view's size.
void fitTextToMarginColumn(EditView *view)
{
    // Both bits are needed: 0x2 turns wrapping on in applyViewOptions, 0x200000 moves the wrap
    // point to the margin column. Otherwise the right margin goes back to 0 and the text may use
    // the full width.
    const bool atMargin = haveOptions() && (iface().Flags40 & 0x2) && (iface().Flags40 & 0x200000);
    int right = 0;
    if (atMargin) {
        int margins = 0;
        for (int m = 0; m < 5; ++m)
            margins += view->marginWidth(m);
        const long left = view->SendScintilla(QsciScintillaBase::SCI_GETMARGINLEFT);
        // One column is taken to be as wide as a space in the default style, so the font has to be
        // set before this is measured.
        const long column = view->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                                static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT), " ");
        const int wanted = static_cast<int>(column) * std::max(1, config().RightMargin);
        // With a space of 8 pixels, RightMargin 80, a viewport of 1000, margins of 60 and a left
        // margin of 1, wanted is 640 and right becomes 299. In a view too narrow for that the
        // result is held at 0, and lines wrap at the view's edge instead.
        right = std::max(0, view->viewport()->width() - margins - static_cast<int>(left) - wanted);
        if (view->viewport()->width() <= margins + wanted)
            right = 0;
    }
    // Setting the margin, even to what it is, makes the editor measure all
    // text again: on a line of megabytes, seconds at every resize.
    if (view->SendScintilla(QsciScintillaBase::SCI_GETMARGINRIGHT) != right)
        view->SendScintilla(QsciScintillaBase::SCI_SETMARGINRIGHT, 0UL, static_cast<long>(right));
}

// Installed on the viewport, whose parent is the view. The viewport already has its new width when
// the resize event arrives, so the margin can be computed at once.
class MarginColumnFollower : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            if (auto *view = qobject_cast<EditView *>(watched->parent()))
                fitTextToMarginColumn(view);
        // False lets the viewport handle the resize itself as well.
        return false;
    }
};

void followViewSize(EditView *view)
{
    // applyViewOptions may run many times for one view; without this mark each run would add
    // another filter and another connection.
    if (view->property("vandrelMarginFollower").toBool())
        return;
    view->setProperty("vandrelMarginFollower", true);
    // The view is the follower's parent and deletes it along with itself.
    view->viewport()->installEventFilter(new MarginColumnFollower(view));
    // Lines typed, pasted or undone can change how many digits the numbers
    // need.
    QObject::connect(view, &QsciScintilla::textChanged, view, [view] { fitLineNumberBar(view); });
}

// Commands are paired by their position, which works because QScintilla builds each command set in
// the same order. The main key and the alternate key are both copied.
void copyKeyBindings(EditView *to, EditView *from)
{
    QList<QsciCommand *> &target = to->standardCommands()->commands();
    const QList<QsciCommand *> &source = from->standardCommands()->commands();
    for (qsizetype i = 0; i < target.size() && i < source.size(); ++i) {
        target[i]->setKey(source[i]->key());
        target[i]->setAlternateKey(source[i]->alternateKey());
    }
}

// The options' font in the options' font colour, on the background colour,
// for the view's text, its lexer's styles and its margins.
void applyFontAndColours(EditView *view, const QFont &font, const QColor &text, const QColor &paper)
{
    // QScintilla ignores its own font, colour and paper setters while a lexer is attached, so the
    // look has to go through the lexer then. The margins' font is separate and is set in both
    // cases.
    if (auto *lexer = qobject_cast<vandrel::SchemeLexer *>(view->lexer())) {
        lexer->setBaseLook(font, text, paper);
    } else {
        view->setFont(font);
        view->setColor(text);
        view->setPaper(paper);
    }
    view->setMarginsFont(font);
}

// A font given in pixels grows by the pixels of a point.
void growByOnePoint(QFont &font)
{
    // Qt reports a point size of -1 for a font set in pixels. Such a font grows by an eighth, at
    // least one pixel: 16 becomes 18, and 6 becomes 7.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 1);
    else if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() + std::max(1, font.pixelSize() / 8));
}

// The fold bar's boxes and lines are drawn black on white.
void setFoldBarLines(EditView *view)
{
    // 25 to 31 are the marker numbers Scintilla reserves for folding, so the bookmark marker keeps
    // its own colours.
    for (int marker = 25; marker <= 31;
         ++marker) {
        view->setMarkerForegroundColor(Qt::white, marker);
        view->setMarkerBackgroundColor(Qt::black, marker);
    }
}

} // namespace

int lineNumberBarWidth(EditView *view)
{
    if (!view)
        return 0;
    const bool foldBar = haveOptions() && (iface().Flags4 & 0x400);
    const LineNumberPadding padding = lineNumberPadding(foldBar);
    const int lines = std::max(1, static_cast<int>(view->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT)));
    const QString digits(QString::number(lines).size() < 4 ? 4 : QString::number(lines).size(), QLatin1Char('9'));
    const long width = view->SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                           static_cast<unsigned long>(QsciScintillaBase::STYLE_LINENUMBER),
                                           digits.toLatin1().constData());
    return static_cast<int>(width) + padding.left + padding.right;
}

// Runs at every text change, so it returns early while the width still fits. With the number bar
// off (0x80 clear) the margin is left alone, as it would otherwise open again.
void fitLineNumberBar(EditView *view)
{
    if (!view || !haveOptions() || !(iface().Flags40 & 0x80))
        return;
    const int width = lineNumberBarWidth(view);
    if (view->marginWidth(kNumberMargin) == width)
        return;
    view->setMarginWidth(kNumberMargin, width);
    // The number bar has taken or given back some width, which shifts the margin column.
    fitTextToMarginColumn(view);
}

// Sets up a view from scratch, in an order that matters at one point: the read-only viewer's part
// comes before the test for options, so it takes effect even when none are loaded. Other modes
// leave the read-only state and the wrapping as they are.
void ApplyEditViewSettings(EditView *view, int mode, EditView *keyBindingsFrom)
{
    if (!view)
        return;
    if (mode == kReadOnlyViewer) {
        view->setReadOnly(true);
        view->setWrapMode(QsciScintilla::WrapWord);
        view->SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 0UL);
        view->SendScintilla(QsciScintillaBase::SCI_SETVSCROLLBAR, 1UL);
    }
    if (!haveOptions())
        return;
    ApplyGutterSettings(view, 3);
    const QColor paper = vandrel::colorFromBgr(config().EditorBackgroundColor);
    QFont font = config().EditorFont;
    applyFontAndColours(view, font, vandrel::colorFromBgr(config().EditorFontColor), paper);
    view->setMarginsForegroundColor(vandrel::colorFromBgr(config().EditorLineNumberColor));
    setFoldBarLines(view);
    // With 0 a completion list that holds a single entry is still shown instead of the entry being
    // inserted at once.
    view->SendScintilla(QsciScintillaBase::SCI_AUTOCSETCHOOSESINGLE, 0UL);
    view->setAutoCompletionSource(QsciScintilla::AcsNone);
    // The horizontal scroll range grows with the widest line displayed so far instead of staying
    // at a fixed width.
    view->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1UL);
    if (keyBindingsFrom && keyBindingsFrom != view)
        copyKeyBindings(view, keyBindingsFrom);
}

// The part is chosen by what: 1 for the margins, 2 for visible symbols and wrap marks, 3 for tab
// and indent widths, 0 for all three. False is returned only when the widths were tried and the
// view did not take them; a null view or absent options give true.
bool ApplyGutterSettings(EditView *view, int what)
{
    if (!view || !haveOptions())
        return true;
    bool widthsTaken = true;
    if (what == 0 || what == 1) {
        const bool numbers = iface().Flags40 & 0x80;
        const bool foldBar = iface().Flags4 & 0x400;
        const bool bookmarks = iface().Flags4 & 0x800;
        view->setMarginType(kNumberMargin, QsciScintilla::NumberMargin);
        view->setMarginLineNumbers(kNumberMargin, numbers);
        // A margin that is switched off gets width 0 and keeps its type, so switching it on again
        // needs just a width.
        view->setMarginWidth(kNumberMargin, numbers ? lineNumberBarWidth(view) : 0);
        view->setMarginType(kBookmarkMargin, QsciScintilla::SymbolMargin);
        // The mask is a bit set: marker 1 gives the value 2, which keeps the fold markers out of
        // this margin.
        view->setMarginMarkerMask(kBookmarkMargin, 1 << kBookmarkMarker);
        view->setMarginWidth(kBookmarkMargin, bookmarks ? 16 : 0);
        view->setFolding(foldBar ? QsciScintilla::BoxedTreeFoldStyle : QsciScintilla::NoFoldStyle, kFoldMargin);
        for (int m = 3; m < 5; ++m)
            view->setMarginWidth(m, 0);
        // Comes after the widths above, because it adds them up.
        fitTextToMarginColumn(view);
    }
    if (what == 0 || what == 2) {
        const bool symbols = iface().Flags2V45 & 0x8;
        view->setWhitespaceVisibility(symbols ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
        view->setEolVisibility(symbols);
        view->SendScintilla(QsciScintillaBase::SCI_SETTABDRAWMODE, static_cast<unsigned long>(1)); // long arrow
        const bool wrapSymbol = iface().Flags3 & 0x100;
        const bool onNumberBar = iface().Flags40 & 0x100;
        // The first flag puts a mark at the end of a wrapped line, the second one in the margin at
        // the start of its continuation; the two options are independent.
        view->setWrapVisualFlags(wrapSymbol ? QsciScintilla::WrapFlagByText : QsciScintilla::WrapFlagNone,
                                 onNumberBar ? QsciScintilla::WrapFlagInMargin : QsciScintilla::WrapFlagNone);
    }
    if (what == 0 || what == 3) {
        view->SendScintilla(QsciScintillaBase::SCI_SETTABWIDTH, static_cast<unsigned long>(config().TabWidth));
        view->SendScintilla(QsciScintillaBase::SCI_SETINDENT, static_cast<unsigned long>(config().IndentWidth));
        // Scintilla ignores a tab width of 0, so the values are read back to see whether they were
        // taken. If either differs, both are replaced by 4 and 1, in the shared options too, so
        // that the next view starts from usable widths.
        widthsTaken = view->tabWidth() == config().TabWidth &&
                      view->SendScintilla(QsciScintillaBase::SCI_GETINDENT) == config().IndentWidth;
        if (!widthsTaken) {
            config().TabWidth = 4;
            config().IndentWidth = 1;
            view->setTabWidth(4);
            view->setIndentationWidth(1);
        }
    }
    return widthsTaken;
}

void SetSpecialSymbolGlyphs(EditView *view, const QString &fontName)
{
    if (!view)
        return;
    const SpecialSymbolGlyphs glyphs = specialSymbolGlyphs(fontName.toStdU16String());
    QString characters;
    // The order is fixed as tab tail, tab head, space; specialSymbolGlyphsOf hands the three
    // characters out in this order.
    for (std::u16string_view notation : {glyphs.tabTail, glyphs.tabHead, glyphs.space})
        characters += QChar(glyphCharacter(notation));
    view->setProperty("vandrelSpecialSymbols", characters);
    // The control draws tabs as arrows and blanks as dots: the dot's size
    // follows the glyph (a middle dot is smaller than a bullet operator).
    view->SendScintilla(QsciScintillaBase::SCI_SETWHITESPACESIZE,
                        static_cast<unsigned long>(glyphCharacter(glyphs.space) == 0xB7 ? 1 : 2));
}

QString specialSymbolGlyphsOf(const EditView *view)
{
    return view ? view->property("vandrelSpecialSymbols").toString() : QString();
}

// Starts from the application's font, which is also the answer without options. A configured name
// replaces just the family, so the size stays the application's unless 0x40 adds a point.
QFont resultsWindowFont()
{
    QFont font = QApplication::font();
    if (!haveOptions())
        return font;
    const QString name = iface().ResultsWindowFontName.toQString();
    if (!name.isEmpty())
        font.setFamily(name);
    if (iface().Flags4 & 0x40)
        growByOnePoint(font);
    return font;
}

// Bit 0x4 gives the target the results window's look and returns, so 0x1 in the same call has no
// effect. Bit 0x1 gives the editor's look and needs an EditView; other widgets are left alone.
void ApplyEditorColors(QWidget *target, int flags, const QFont *resultsFont)
{
    if (!target || !haveOptions())
        return;
    const QColor paper = vandrel::colorFromBgr(config().EditorBackgroundColor);
    const QColor text = vandrel::colorFromBgr(config().EditorFontColor);
    auto *view = qobject_cast<EditView *>(target);
    if (flags & 0x4) {
        // Works on a copy, so the caller's font is unchanged. From an application font of 9 points
        // the result is 10, or 11 when 0x40 has already added one in resultsWindowFont.
        QFont font = resultsFont ? *resultsFont : resultsWindowFont();
        growByOnePoint(font);
        if (view) {
            applyFontAndColours(view, font, text, paper);
        } else {
            // A plain-text pane: its palette, in every state (it is read-only
            // and often without the focus).
            target->setFont(font);
            QPalette colours = target->palette();
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                colours.setColor(group, QPalette::Base, paper);
                colours.setColor(group, QPalette::Text, text);
            }
            target->setPalette(colours);
        }
        return;
    }
    if (!(flags & 0x1) || !view)
        return;
    const QFont font = config().EditorFont;
    applyFontAndColours(view, font, text, paper);
    SetSpecialSymbolGlyphs(view, font.family());
    // Under the text; on a message or flash line only a frame
    // (EditView::showCaretLine).
    view->setCaretLineColour(vandrel::colorFromBgr(config().EditorSelectedLineBgColor));
    view->setMarginsForegroundColor(vandrel::colorFromBgr(config().EditorLineNumberColor));
    setFoldBarLines(view);
    // The number bar's width follows the font.
    if (iface().Flags40 & 0x80)
        view->setMarginWidth(kNumberMargin, lineNumberBarWidth(view));
    // The new font may have changed the width of a space as well as that of the number bar.
    fitTextToMarginColumn(view);
}

void applyDocumentOptions(EditView *view)
{
    if (!view || !haveOptions())
        return;
    // The result can be dropped, because refused widths have already been replaced by the
    // fallback.
    ApplyGutterSettings(view, 3);
    view->setBackspaceUnindents(iface().Flags40 & 0x4000000);
    view->setIndentationsUseTabs(iface().Flags40 & 0x20000000);
}

void applyViewOptions(EditView *view)
{
    if (!view || !haveOptions())
        return;
    const uint32_t flags40 = iface().Flags40;
    view->setEdgeMode(flags40 & 0x200 ? QsciScintilla::EdgeLine : QsciScintilla::EdgeNone);
    view->setEdgeColumn(std::max(1, config().RightMargin));
    applyDocumentOptions(view);
    // With the bit set the caret stays within the text of a line; 3 combines virtual space for
    // rectangular selections (1) and for the caret (2).
    view->SendScintilla(QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS,
                        static_cast<unsigned long>(flags40 & 0x20000 ? 0 : 3));
    view->setAutoIndent(flags40 & 0x800000);
    view->setKeepTrailingBlanks(iface().Flags3 & 0x1);
    view->showCaretLine(iface().Flags4 & 0x100000);
    ApplyGutterSettings(view, 0);
    if (!(flags40 & 0x2))
        view->setWrapMode(QsciScintilla::WrapNone);
    else
        view->setWrapMode(QsciScintilla::WrapWord);
    followViewSize(view);
    // Done last, with the margins at their final widths; later resizes reach the follower.
    fitTextToMarginColumn(view);
}

} // namespace vandrel::mainwindow
