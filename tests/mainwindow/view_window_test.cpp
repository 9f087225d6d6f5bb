// The view half of the main window, offscreen: flashing lines on a manual
// clock (from the first paint to the end of the focus time, one view of a
// document and not the other), the places that flash (a message, Find
// Matching Tag, Go to Line), the Go to Line/Char dialog and the status-bar
// shortcuts, the view toggles and what they do to the views, and the editor
// views' settings (gutter padding, glyphs, tab widths, scroll bars, message
// lines), and a key shown before the wrapping of the rest of a long page.
#include "mainwindow/TZNTQEForm.h"

#include "../../mainwindow/src/GoToLineDialog.h"
#include "../../mainwindow/src/InsertionCommands.h"
#include "core/Colors.h"
#include "core/MessageSink.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/DocumentHost.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/EditorViewSettings.h"
#include "mainwindow/FlashLines.h"
#include "mainwindow/StatusLine.h"
#include "mainwindow/ViewHelpers.h"
#include "manual_time.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/MessageLineColors.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

using namespace vandrel::mainwindow;

namespace {

struct Box {
    std::u16string title, instruction, content;
};
std::vector<Box> g_boxes;

int recordBox(void *, const char16_t *content, const char16_t *title, unsigned, const char16_t *instruction,
              QVTDInfo *)
{
    g_boxes.push_back({title ? title : u"", instruction ? instruction : u"", content ? content : u""});
    return 1;
}

std::string narrow(const std::u16string &s) { return QString::fromStdU16String(s).toStdString(); }

class ViewWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("view_window_test"); }
    void SetUp() override
    {
        g_boxes.clear();
        vandrel::setMessageBoxHandler(&recordBox);
        useFlashTimers(&timers);
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        TZNTQEForm::loadEngine = &vandrel::test::standInEngine;
        form = new TZNTQEForm();
        form->scheduler().ApplicationEvents1Idle();
        prgptr->vol->ready = 1;
        form->resize(900, 700);
        form->show();
        ASSERT_TRUE(temp.isValid());
    }
    void TearDown() override
    {
        TZNTQEForm::runGoToLineForm = nullptr;
        vandrel::test::closeWindowAndProgram();
        useFlashTimers(nullptr);
    }
    EditView *openText(const QString &name, const QByteArray &bytes)
    {
        const QString path = temp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_EQ(vandrel::test::openInWindow(form, path), 0);
        return form->ActiveEditView;
    }
    static int caretLine(EditView *view)
    {
        int column = 0, line = 0;
        GetCaretColumnLine(column, line, view);
        return line;
    }
    static int caretColumn(EditView *view)
    {
        int column = 0, line = 0;
        GetCaretColumnLine(column, line, view);
        return column;
    }
    // The view paints now (as it does when it comes into sight).
    static void paint(EditView *view)
    {
        view->viewport()->repaint();
        QApplication::processEvents();
    }
    static std::vector<int> flashing(EditView *view) { return view->flashLines(); }
    FlashLineList &list() { return *prgptr->vol->flashLines; }
    void trigger(const char *name)
    {
        QAction *action = form->commands().action(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    std::string status() const { return form->statusText().toStdString(); }

    vandrel::test::ManualTimers timers;
    TZNTQEForm *form = nullptr;
    QTemporaryDir temp;
};

const QByteArray kPage = "<html>\n<body>\n<div>\n<p>one</p>\n</div>\n</body>\n</html>\n";

TEST_F(ViewWindowTest, FlashStartsAtFirstPaintAndEndsAfterTheFocusTime)
{
    for (int focusTime : {500, 2000}) {
        SCOPED_TRACE(focusTime);
        prgptr->config->EditorFocusTime = focusTime;
        EditView *view = openText(QStringLiteral("page%1.html").arg(focusTime), kPage);
        form->setUpdatesEnabled(false); // nothing is painted yet
        ASSERT_TRUE(MoveCaretToOffset(view, view->editDocument()->lineStart(3) + 2, kMoveFlash));
        ASSERT_EQ(list().count, 1u);
        FlashLineClass *entry = list().at(0);
        EXPECT_EQ(entry->timer, nullptr);
        EXPECT_EQ(flashing(view), std::vector<int>{3});
        timers.advance(5000); // no paint, no clock
        EXPECT_FALSE(entry->expired);
        EXPECT_EQ(flashing(view), std::vector<int>{3});

        form->setUpdatesEnabled(true);
        paint(view);
        ASSERT_NE(entry->timer, nullptr);
        timers.advance(focusTime - 1);
        EXPECT_EQ(flashing(view), std::vector<int>{3});
        paint(view); // later paints do not start the time again
        timers.advance(1);
        EXPECT_TRUE(entry->expired);
        EXPECT_TRUE(flashing(view).empty());
        EXPECT_EQ(findFlashLineAtLine(list(), view, 3), nullptr);
        EXPECT_EQ(list().count, 0u); // the expired entry left at that search
    }
}

TEST_F(ViewWindowTest, FlashShowsOnlyInTheViewTheCaretMovedIn)
{
    EditView *view = openText(QStringLiteral("page.html"), kPage);
    EditView *other = form->LMDEdit2;
    form->setViewDocument(other, view->editDocument());
    ASSERT_EQ(other->editDocument(), view->editDocument());
    ASSERT_NE(view->flashMarker(), other->flashMarker());

    MoveCaretToOffset(view, view->editDocument()->lineStart(2), kMoveFlash);
    EXPECT_EQ(flashing(view), std::vector<int>{2});
    EXPECT_TRUE(flashing(other).empty());
    // The shared text carries the first view's marker; the other view draws
    // nothing for it.
    EXPECT_TRUE(other->markersAtLine(2) & (1u << view->flashMarker()));
    EXPECT_EQ(other->SendScintilla(QsciScintillaBase::SCI_MARKERSYMBOLDEFINED,
                                   static_cast<unsigned long>(view->flashMarker())),
              QsciScintillaBase::SC_MARK_EMPTY);
    EXPECT_EQ(view->SendScintilla(QsciScintillaBase::SCI_MARKERSYMBOLDEFINED,
                                  static_cast<unsigned long>(view->flashMarker())),
              QsciScintillaBase::SC_MARK_BACKGROUND);

    // Both views flash their own lines; each keeps its own.
    MoveCaretToOffset(other, view->editDocument()->lineStart(4), kMoveFlash);
    EXPECT_EQ(flashing(view), std::vector<int>{2});
    EXPECT_EQ(flashing(other), std::vector<int>{4});
}

TEST_F(ViewWindowTest, FlashEntriesAreReplacedAndRemoved)
{
    EditView *view = openText(QStringLiteral("page.html"), kPage);
    const int offset = view->editDocument()->lineStart(1);
    MoveCaretToOffset(view, offset, kMoveFlash);
    MoveCaretToOffset(view, offset, kMoveFlash);
    EXPECT_EQ(list().count, 1u); // the same place twice: one entry
    EXPECT_NE(findFlashLine(list(), view, offset), nullptr);

    // Another document in the view: its flashes go, and are not painted later.
    EditView *second = openText(QStringLiteral("second.html"), kPage);
    ASSERT_EQ(second, view);
    EXPECT_EQ(list().count, 0u);
    EXPECT_TRUE(flashing(view).empty());

    // A document loaded again loses its flashes.
    MoveCaretToOffset(view, offset, kMoveFlash);
    ASSERT_EQ(list().count, 1u);
    DocumentHost::beforeLoad(view->editDocument());
    DocumentHost::afterLoad(view->editDocument());
    EXPECT_EQ(list().count, 0u);
    EXPECT_TRUE(flashing(view).empty());
}

TEST_F(ViewWindowTest, AnotherDocumentInTheViewForgetsWhatWasTyped)
{
    EditView *view = openText(QStringLiteral("page.html"), kPage);
    emit view->SCN_CHARADDED('<');
    ASSERT_EQ(form->insertion().typedChars(), u"<");
    openText(QStringLiteral("second.html"), kPage);
    EXPECT_TRUE(form->insertion().typedChars().empty());
}

TEST_F(ViewWindowTest, FlashOptionOffMakesNoEntry)
{
    EditView *view = openText(QStringLiteral("page.html"), kPage);
    prgptr->iface->Flags4 &= ~0x400000u;
    EXPECT_TRUE(MoveCaretToOffset(view, view->editDocument()->lineStart(2), kMoveFlash));
    EXPECT_EQ(caretLine(view), 2);
    EXPECT_EQ(list().count, 0u);
    EXPECT_TRUE(flashing(view).empty());
}

TEST_F(ViewWindowTest, CaretHelpersKeepToTheText)
{
    EditView *view = openText(QStringLiteral("crlf.html"), "abc\r\ndefgh\r\n\r\nxyz");
    const EditDocument *document = view->editDocument();
    struct Move {
        int offset;
        bool moved;
        int line, column;
    };
    const Move moves[] = {{-1, false, 0, 0}, {4, true, 1, 0},  // inside the line break: the next line
                          {7, true, 1, 2},   {17, true, 3, 3}, // the end of the text
                          {18, false, 3, 3}};
    for (const Move &m : moves) {
        EXPECT_EQ(MoveCaretToOffset(view, m.offset, kMoveCancelSelection), m.moved) << m.offset;
        EXPECT_EQ(caretLine(view), m.line) << m.offset;
        EXPECT_EQ(caretColumn(view), m.column) << m.offset;
    }
    EXPECT_EQ(lineStartOffset(document, 2), 12);
    EXPECT_EQ(lineStartOffset(document, 4), -1);
    EXPECT_EQ(lineStartOffset(nullptr, 0), -1);

    struct Go {
        int line, column;
        int wantLine, wantColumn;
    };
    const Go goes[] = {{1, 99, 1, 5}, {1, -3, 1, 0}, {-1, 2, 1, 2}, {9, 1, 1, 2}};
    for (const Go &g : goes) {
        EXPECT_TRUE(TryGoToLineChar(view, g.column, g.line, kGoNoFocus)) << g.line;
        EXPECT_EQ(caretLine(view), g.wantLine) << g.line << "," << g.column;
        EXPECT_EQ(caretColumn(view), g.wantColumn) << g.line << "," << g.column;
    }
    EXPECT_FALSE(TryGoToLineChar(nullptr, 0, 0, 0));
    EXPECT_FALSE(TrySetTopLine(view, -1));
    EXPECT_FALSE(TrySetTopLine(nullptr, 0));

    view->selectRange(7, 2); // made backwards
    normaliseSelection(view);
    EXPECT_EQ(view->selectionAnchor(), 2);
    EXPECT_EQ(view->caretPosition(), 7);
}

TEST_F(ViewWindowTest, GoToLineDialogMovesTheCaretOrSaysWhatIsWrong)
{
    EditView *view = openText(QStringLiteral("page.html"), "0123456789\nab\ncd\nef\nghijk\n");
    struct Case {
        const char *line, *character;
        int startLine;
        int wantLine, wantColumn;
        const char16_t *box; // the instruction of the box that follows, or none
    };
    const Case cases[] = {
        {"5", "0", 0, 4, 0, u"The character position is invalid."},
        {"1", "1000", 3, 0, 10, nullptr},
        {"0", "2", 2, 2, 1, u"The line number entered is invalid."},
        {"99", "2", 1, 1, 1, u"The line number entered is invalid."},
        {"", "", 3, 3, 0, nullptr},
        {"4", "", 0, 3, 0, nullptr},
    };
    QString label;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line) + "/" + c.character);
        g_boxes.clear();
        GoToLineChar(view, c.startLine, 0, kGoNoFocus);
        TZNTQEForm::runGoToLineForm = [&](TGoToLineForm &dialog) {
            label = dialog.GoToLineLabel->text();
            dialog.GoToLineEdit->setText(QString::fromLatin1(c.line));
            dialog.GoToCharEdit->setText(QString::fromLatin1(c.character));
            return true;
        };
        trigger("EditGoToLine");
        EXPECT_EQ(caretLine(view), c.wantLine);
        EXPECT_EQ(caretColumn(view), c.wantColumn);
        if (c.box) {
            ASSERT_EQ(g_boxes.size(), 1u);
            EXPECT_EQ(narrow(g_boxes[0].instruction), narrow(c.box));
        } else {
            EXPECT_TRUE(g_boxes.empty());
        }
    }
    EXPECT_EQ(label, QStringLiteral("Go to &line (1-6):"));

    // The lines reached flash (none was painted yet, so all still do).
    const std::vector<int> lines = flashing(view);
    EXPECT_NE(std::find(lines.begin(), lines.end(), 3), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), 4), lines.end());

    // A cancelled dialog changes nothing; digits only are taken.
    TZNTQEForm::runGoToLineForm = [](TGoToLineForm &dialog) {
        dialog.GoToLineEdit->setText(QStringLiteral("-2"));
        EXPECT_FALSE(dialog.GoToLineEdit->hasAcceptableInput());
        dialog.GoToLineEdit->setText(QStringLiteral("1"));
        return false;
    };
    trigger("EditGoToLine");
    EXPECT_EQ(caretLine(view), 3);
}

TEST_F(ViewWindowTest, GoToLineInAnEmptyDocumentSaysSo)
{
    openText(QStringLiteral("empty.html"), "");
    g_boxes.clear();
    bool asked = false;
    TZNTQEForm::runGoToLineForm = [&](TGoToLineForm &) { return asked = true; };
    trigger("EditGoToLine");
    EXPECT_FALSE(asked);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(narrow(g_boxes[0].title), "Vandrel: Document Empty");
    EXPECT_EQ(narrow(g_boxes[0].content), "This document is empty. Can't go to a line.");
}

TEST_F(ViewWindowTest, StatusBarClicksGoToALineAndSwitchOverwrite)
{
    EditView *view = openText(QStringLiteral("page.html"), kPage);
    bool asked = false;
    TZNTQEForm::runGoToLineForm = [&](TGoToLineForm &) { return !(asked = true); };
    auto click = [this](const char *name) {
        auto *label = form->findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &release);
    };
    click("DocLocationStatusBarLabel");
    EXPECT_TRUE(asked);
    ASSERT_FALSE(view->overwriteMode());
    click("EditorStatusBarInsOvrLabel");
    EXPECT_TRUE(view->overwriteMode());
    click("EditorStatusBarInsOvrLabel");
    EXPECT_FALSE(view->overwriteMode());
}

TEST_F(ViewWindowTest, MessagesAndMatchingTagsFlashTheirLines)
{
    EditView *view = openText(QStringLiteral("page.html"), kPage);
    fileinfoclass *document = form->getCurrentFileInfo();
    ASSERT_NE(document, nullptr);
    const int position = view->editDocument()->lineStart(3) + 1;
    DocumentHost::showMessagePosition(document, position, position + 1, false);
    EXPECT_EQ(view->caretPosition(), position);
    EXPECT_EQ(flashing(view), std::vector<int>{3});

    // Find Matching Tag from "</div>" lands on "<div>" and flashes it.
    view->setCaretPosition(view->editDocument()->lineStart(4) + 2);
    trigger("SearchFindMatchingTag");
    EXPECT_EQ(caretLine(view), 2);
    EXPECT_NE(std::find(flashing(view).begin(), flashing(view).end(), 2), flashing(view).end());
}

TEST_F(ViewWindowTest, ViewTogglesFlipTheirBitsAndChangeTheViews)
{
    EditView *view = openText(QStringLiteral("page.html"), kPage);
    struct Toggle {
        const char *command;
        uint32_t *word;
        uint32_t bit;
        std::function<bool(EditView *)> shown; // the effect on the view
    };
    interfaceclass &ui = *prgptr->iface;
    const Toggle toggles[] = {
        {"ViewLineNumbers", &ui.Flags40, 0x80, [](EditView *v) { return v->marginWidth(0) > 0; }},
        {"ViewBookmarkGutter", &ui.Flags4, 0x800, [](EditView *v) { return v->marginWidth(1) > 0; }},
        {"ViewFoldBar", &ui.Flags4, 0x400, [](EditView *v) { return v->marginWidth(2) > 0; }},
        {"ViewRightMargin", &ui.Flags40, 0x200,
         [](EditView *v) { return v->edgeMode() == QsciScintilla::EdgeLine; }},
        {"ViewWordWrap", &ui.Flags40, 0x2, [](EditView *v) { return v->wrapMode() != QsciScintilla::WrapNone; }},
        {"OptionsWordWrap", &ui.Flags40, 0x2,
         [](EditView *v) { return v->wrapMode() != QsciScintilla::WrapNone; }},
        {"ViewSpecialSymbols", &ui.Flags2V45, 0x8,
         [](EditView *v) { return v->whitespaceVisibility() == QsciScintilla::WsVisible && v->eolVisibility(); }},
    };
    for (const Toggle &t : toggles) {
        SCOPED_TRACE(t.command);
        const bool before = *t.word & t.bit;
        EXPECT_EQ(t.shown(view), before);
        EXPECT_EQ(t.shown(form->LMDEdit2), before);
        trigger(t.command);
        EXPECT_EQ(bool(*t.word & t.bit), !before);
        EXPECT_EQ(t.shown(view), !before);
        EXPECT_EQ(t.shown(form->LMDEdit2), !before);
        EXPECT_EQ(form->commands().action(t.command)->isChecked(), !before);
        trigger(t.command);
        EXPECT_EQ(t.shown(view), before);
    }

    // All gutter bars come back at once.
    ui.Flags4 &= ~0xc00u;
    ui.Flags40 &= ~0x80u;
    trigger("ViewAllGutterBars");
    EXPECT_EQ(ui.Flags4 & 0xc00, 0xc00u);
    EXPECT_TRUE(ui.Flags40 & 0x80);
    EXPECT_GT(view->marginWidth(0), 0);
    EXPECT_GT(view->marginWidth(1), 0);
    EXPECT_GT(view->marginWidth(2), 0);

    // The gutter's bit puts the wrap marks on the number bar.
    const bool marks = ui.Flags40 & 0x100;
    form->ViewGutterClick(nullptr);
    EXPECT_NE(bool(ui.Flags40 & 0x100), marks);
}

// The editor views make their tables of measured pieces (what keeps typing
// on a line of megabytes quick) once the window is up: the first view on the
// third idle pass, the second when the window is split and it is first
// shown. A large page shown before then has its table at once.
TEST_F(ViewWindowTest, TheViewsHaveTheirMeasuredPiecesOnceTheWindowIsUpOrSplit)
{
    const auto pieces = [](EditView *v) { return v->SendScintilla(QsciScintillaBase::SCI_GETPOSITIONCACHE); };
    const long whole = long(EditView::kMeasuredPieces);
    ASSERT_FALSE(prgptr->iface->Flags40 & 0x8000);
    EXPECT_LT(pieces(form->LMDEdit1), whole);
    form->scheduler().ApplicationEvents1Idle();
    EXPECT_LT(pieces(form->LMDEdit1), whole);
    form->scheduler().ApplicationEvents1Idle();
    EXPECT_EQ(pieces(form->LMDEdit1), whole);
    EXPECT_LT(pieces(form->LMDEdit2), whole);
    trigger("ViewSplitView");
    ASSERT_TRUE(form->LMDEdit2->isVisible());
    EXPECT_EQ(pieces(form->LMDEdit2), whole);
    trigger("ViewSplitView");
    EXPECT_FALSE(form->LMDEdit2->isVisible());
    EXPECT_EQ(pieces(form->LMDEdit2), whole);
}

TEST_F(ViewWindowTest, ALargeTextBeforeTheWindowIsUpHasItsMeasuredPiecesAtOnce)
{
    const auto pieces = [](EditView *v) { return v->SendScintilla(QsciScintillaBase::SCI_GETPOSITIONCACHE); };
    const long whole = long(EditView::kMeasuredPieces);
    // A small page leaves the first view waiting; text put into it that
    // makes it large counts once it is painted.
    EditView *view = openText(QStringLiteral("small.html"), kPage);
    ASSERT_EQ(view, form->LMDEdit1);
    paint(view);
    EXPECT_LT(pieces(view), whole);
    view->append(QString(int(EditView::kLargeText), u'x'));
    paint(view);
    EXPECT_EQ(pieces(view), whole);
    // A large page given to the hidden second view.
    EditView *large = openText(QStringLiteral("large.html"), "<p>" + QByteArray(EditView::kLargeText, 'x') + "</p>\n");
    EditView *hidden = form->LMDEdit2;
    ASSERT_FALSE(hidden->isVisible());
    EXPECT_LT(pieces(hidden), whole);
    form->setViewDocument(hidden, large->editDocument());
    EXPECT_EQ(pieces(hidden), whole);
}

TEST_F(ViewWindowTest, WrapAtMarginSwitchesWordWrapOnToo)
{
    EditView *view = openText(QStringLiteral("page.html"), kPage);
    interfaceclass &ui = *prgptr->iface;
    ui.Flags40 &= ~(0x2u | 0x200000u);
    form->ApplyViewSettings(0);
    ASSERT_EQ(view->wrapMode(), QsciScintilla::WrapNone);
    form->SetStatusMessage(u"", StatusSuccess); // the opening notice need not be read first
    trigger("OptionsWrapAtMargin");
    EXPECT_TRUE(ui.Flags40 & 0x200000);
    EXPECT_TRUE(ui.Flags40 & 0x2);
    EXPECT_EQ(status(), "Turning on word wrap too.");
    EXPECT_NE(view->wrapMode(), QsciScintilla::WrapNone);
    // The text area is as wide as the margin column: the rest is a margin.
    EXPECT_GT(view->SendScintilla(QsciScintillaBase::SCI_GETMARGINRIGHT), 0);
    trigger("ViewWordWrapAtMargin");
    EXPECT_FALSE(ui.Flags40 & 0x200000);
    EXPECT_EQ(view->SendScintilla(QsciScintillaBase::SCI_GETMARGINRIGHT), 0);
    EXPECT_NE(view->wrapMode(), QsciScintilla::WrapNone);

    // Before start-up has finished the wrap commands do nothing.
    prgptr->vol->ready = 0;
    trigger("OptionsWordWrap");
    EXPECT_TRUE(ui.Flags40 & 0x2);
}

TEST_F(ViewWindowTest, GutterGlyphsWidthsAndScrollBarsFollowTheOptions)
{
    EditView *view = openText(QStringLiteral("page.html"), kPage);
    prgconfigclass &options = *prgptr->config;
    interfaceclass &ui = *prgptr->iface;

    // Without the fold bar the number bar gets 7 more pixels on its right.
    ui.Flags4 |= 0x400;
    form->ApplyViewSettings(4);
    const int withFoldBar = view->marginWidth(0);
    ui.Flags4 &= ~0x400u;
    form->ApplyViewSettings(4);
    EXPECT_EQ(view->marginWidth(0), withFoldBar + 7);
    EXPECT_EQ(lineNumberBarWidth(view), withFoldBar + 7);

    // The glyphs follow the font at once.
    options.EditorFont.setFamily(QStringLiteral("Consolas"));
    form->UpdateInterface(0x8);
    EXPECT_EQ(specialSymbolGlyphsOf(view), QString::fromUtf16(u"\u2015\u00BB\u2219"));
    options.EditorFont.setFamily(QStringLiteral("Courier"));
    form->UpdateInterface(0x8);
    EXPECT_EQ(specialSymbolGlyphsOf(view), QString::fromUtf16(u"\u00BB\u00BB\u00B7"));
    EXPECT_EQ(specialSymbolGlyphsOf(form->LMDEdit2), QString::fromUtf16(u"\u00BB\u00BB\u00B7"));

    // Widths the view takes stay; a width it refuses resets both.
    options.TabWidth = 8;
    options.IndentWidth = 2;
    EXPECT_TRUE(ApplyGutterSettings(view, 3));
    EXPECT_EQ(view->tabWidth(), 8);
    options.TabWidth = 0;
    options.IndentWidth = 3;
    EXPECT_FALSE(ApplyGutterSettings(view, 3));
    EXPECT_EQ(options.TabWidth, 4);
    EXPECT_EQ(options.IndentWidth, 1);
    EXPECT_EQ(view->tabWidth(), 4);

    // Precise scroll bars only up to the configured size.
    ui.EditorPreciseScrollbarsMaxSize = 200000;
    EditView *big = openText(QStringLiteral("big.html"), QByteArray(200001, 'x'));
    EXPECT_EQ(big->SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTHTRACKING), 0);
    EditView *small = openText(QStringLiteral("small.html"), QByteArray(200000, 'x'));
    EXPECT_EQ(small->SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTHTRACKING), 1);
}

TEST_F(ViewWindowTest, BothViewsStartWithTheStoredFontColoursAndBars)
{
    struct Start {
        const char *family;
        quint32 paper, text; // as stored: 0xBBGGRR
        bool numbers;
        int rightMargin;
        std::u16string_view glyphs; // the special symbols the font gets
    };
    const Start starts[] = {
        {"Courier", 0x403020, 0xE0F0D0, true, 100, u"\u00BB\u00BB\u00B7"},
        {"Consolas", 0xFFFFFF, 0x102030, false, 72, u"\u2015\u00BB\u2219"},
    };
    for (const Start &start : starts) {
        SCOPED_TRACE(start.family);
        // A new window built on settings stored before it.
        vandrel::test::closeWindowAndProgram();
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        TZNTQEForm::loadEngine = &vandrel::test::standInEngine;
        prgconfigclass &options = *prgptr->config;
        options.EditorFont.setFamily(QString::fromLatin1(start.family));
        options.EditorBackgroundColor = start.paper;
        options.EditorFontColor = start.text;
        options.RightMargin = start.rightMargin;
        if (start.numbers)
            prgptr->iface->Flags40 |= 0x80;
        else
            prgptr->iface->Flags40 &= ~0x80u;
        form = new TZNTQEForm();
        for (EditView *view : {form->LMDEdit1, form->LMDEdit2}) {
            SCOPED_TRACE(view->objectName().toStdString());
            EXPECT_EQ(view->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::STYLE_DEFAULT),
                      long(start.paper));
            EXPECT_EQ(view->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, QsciScintillaBase::STYLE_DEFAULT),
                      long(start.text));
            EXPECT_EQ(specialSymbolGlyphsOf(view), QString::fromUtf16(start.glyphs.data(), start.glyphs.size()));
            EXPECT_EQ(view->marginWidth(0), start.numbers ? lineNumberBarWidth(view) : 0);
            EXPECT_EQ(view->edgeColumn(), start.rightMargin);
        }
    }
}

TEST_F(ViewWindowTest, MessageLinesHideWhileAFlashStillShows)
{
    EditView *view = openText(QStringLiteral("page.html"), kPage);
    view->editDocument()->setLineKind(3, 1);
    MoveCaretToOffset(view, view->editDocument()->lineStart(3), kMoveFlash);

    // The results window open: message lines coloured.
    prgptr->iface->Flags40 |= 0x400;
    form->UpdateMessageLineHighlighting();
    EXPECT_TRUE(form->HighlightMessageLines);
    EXPECT_TRUE(view->messageLinesShown());

    // Closed, with the option to colour them only while it shows.
    prgptr->iface->Flags5 |= 0x10000;
    prgptr->iface->Flags40 &= ~0x400u;
    form->UpdateMessageLineHighlighting();
    EXPECT_FALSE(form->HighlightMessageLines);
    EXPECT_FALSE(view->messageLinesShown());
    EXPECT_EQ(view->SendScintilla(QsciScintillaBase::SCI_MARKERSYMBOLDEFINED,
                                  static_cast<unsigned long>(EditDocument::kLineKindMarkerBase)),
              QsciScintillaBase::SC_MARK_EMPTY);
    EXPECT_EQ(flashing(view), std::vector<int>{3});

    // The option itself: the toggle turns highlighting off and the flash stays.
    prgptr->iface->Flags40 |= 0x400;
    form->UpdateMessageLineHighlighting();
    ASSERT_TRUE(view->messageLinesShown());
    trigger("ViewLineHighlighting");
    EXPECT_FALSE(prgptr->config->Flags40 & 0x20000000);
    EXPECT_FALSE(view->messageLinesShown());
    EXPECT_EQ(flashing(view), std::vector<int>{3});
    trigger("ViewLineHighlighting");
    EXPECT_TRUE(view->messageLinesShown());
}

// The caret's line is painted in its own colour under the text; on a line
// that shows a message's or a flash's colours it is only a frame, so that
// line keeps its background and its text stays readable.
TEST_F(ViewWindowTest, TheCaretLineKeepsMessageLineColoursAndNeverFadesText)
{
    EditView *view = openText(QStringLiteral("lines.html"), "<p>plain text line</p>\n<p>warning text line</p>\n"
                                                           "<p>error text line</p>\n<p>note text line</p>\n"
                                                           "<p>flash text line</p>\n<p>last</p>\n");
    ASSERT_TRUE(prgptr->iface->Flags4 & 0x100000) << "the caret line is highlighted by default";
    // The results window open: message lines coloured.
    prgptr->iface->Flags40 |= 0x400;
    form->UpdateMessageLineHighlighting();
    ASSERT_TRUE(view->messageLinesShown());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    view->setFocus();
    ASSERT_TRUE(view->hasFocus());
    EditDocument *text = view->editDocument();
    text->setLineKind(1, 2);
    text->setLineKind(2, 1);
    text->setLineKind(3, 3);
    const QColor flash(0x90, 0xEE, 0x90);
    view->setFlashLines({4}, flash, Qt::black);

    // What a line looks like with the caret on it: the colour past its text
    // (inside the frame) and how far its text stands from that colour (the
    // largest difference of one channel over the text's pixels).
    struct Look {
        QColor background;
        int contrast = 0;
        bool framed = false;
    };
    auto look = [&](int line) {
        view->setCaretPosition(text->lineStart(line));
        const QImage picture = view->viewport()->grab().toImage();
        const long start = view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long end = view->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        const int top = static_cast<int>(view->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, start));
        const int height = view->textHeight(line);
        const int left = static_cast<int>(view->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, start));
        const int right = static_cast<int>(view->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, end));
        Look seen;
        seen.background = picture.pixelColor(picture.width() - 20, top + height / 2);
        seen.framed = view->caretLineFramed();
        for (int y = top + EditView::kCaretLineFrameWidth + 1; y < top + height - EditView::kCaretLineFrameWidth - 1; ++y)
            for (int x = left + 4; x < right; ++x) { // past the caret at the line's start
                const QColor pixel = picture.pixelColor(x, y);
                seen.contrast = std::max({seen.contrast, std::abs(pixel.red() - seen.background.red()),
                                          std::abs(pixel.green() - seen.background.green()),
                                          std::abs(pixel.blue() - seen.background.blue())});
            }
        return seen;
    };
    const QColor caretLine = vandrel::colorFromBgr(prgptr->config->EditorSelectedLineBgColor);
    const struct {
        int line;
        QColor background;
        bool framed;
    } cases[] = {
        {0, caretLine, false},
        {1, messageLineColors(2).background, true},
        {2, messageLineColors(1).background, true},
        {3, messageLineColors(3).background, true},
        {4, flash, true},
        {5, caretLine, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line + 1);
        const Look seen = look(c.line);
        ASSERT_EQ(flashing(view), std::vector<int>{4});
        EXPECT_EQ(seen.background.name().toStdString(), c.background.name().toStdString());
        EXPECT_EQ(seen.framed, c.framed);
        // Black on yellow, white on maroon or navy, the page's own colours
        // elsewhere: nothing greyed by a colour laid over the text.
        EXPECT_GE(seen.contrast, 200);
    }

    // Message lines hidden: the caret line fills the warning line again.
    view->setMessageLinesShown(false);
    const Look hidden = look(1);
    EXPECT_EQ(hidden.background.name().toStdString(), caretLine.name().toStdString());
    EXPECT_FALSE(hidden.framed);
    EXPECT_GE(hidden.contrast, 200);
}

TEST_F(ViewWindowTest, ReadOnlyViewsGiveWayOrRefuse)
{
    EditView *view = openText(QStringLiteral("page.html"), kPage);
    EditView *target = view;
    EXPECT_TRUE(form->EnsureWritableView(target, 0x1));
    EXPECT_EQ(target, view);

    view->editDocument()->setReadOnly(true);
    EXPECT_FALSE(form->EnsureWritableView(target, 0x1));
    EXPECT_EQ(status(), "Cannot do this with a read-only document or view.");
    view->editDocument()->setReadOnly(false);

    // A read-only view that is not the active one gives way to it.
    EditView *other = form->LMDEdit2;
    form->setViewDocument(other, form->MasterEditDocument);
    form->MasterEditDocument->setReadOnly(true);
    target = other;
    EXPECT_TRUE(form->EnsureWritableView(target, 0x1));
    EXPECT_EQ(target, view);
    form->MasterEditDocument->setReadOnly(false);
    target = nullptr;
    EXPECT_FALSE(form->EnsureWritableView(target, 0));
}

// The editors' background passes over a page not yet wrapped whole, seen from
// outside: how many ran, and whether the view has been painted since a key.
class BackgroundPasses : public QObject {
public:
    explicit BackgroundPasses(QWidget *viewport) : viewport_(viewport)
    {
        QApplication::instance()->installEventFilter(this);
    }
    ~BackgroundPasses() override { QApplication::instance()->removeEventFilter(this); }
    int count = 0;
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == viewport_)
            painted = true;
        if (event->type() == QEvent::Timer && qobject_cast<QTimer *>(watched) && watched->parent() &&
            qstrcmp(watched->parent()->metaObject()->className(), "QsciScintillaQt") == 0)
            ++count;
        return false;
    }

private:
    QWidget *viewport_;
};

// Runs the event loop until the view has been painted and the loop is about
// to wait for more events (at most five seconds); the passes that ran until
// then.
int untilShownAndQuiet(BackgroundPasses &passes)
{
    QEventLoop loop;
    int ran = -1;
    const auto blocking = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                           &loop, [&] {
                                               if (passes.painted && ran < 0) {
                                                   ran = passes.count;
                                                   loop.quit();
                                               }
                                           });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(blocking);
    return ran;
}

TEST_F(ViewWindowTest, AKeyIsShownBeforeTheRestOfThePageIsWrappedAndTheWrappingGoesOn)
{
    // Long lines, each wrapped into several rows: the view wraps the lines in
    // sight at once and the rest pass after pass in the background.
    QByteArray page;
    for (int line = 0; line < 30000; ++line) {
        page += "<p class=\"c" + QByteArray::number(line % 97) + "\">";
        for (int word = 0; word < 40; ++word)
            page += QByteArray::number((qint64(line) * 40 + word) * 7919 % 100003) +
                    (word % 3 ? " alpha " : " <b>beta</b> ");
        page += "</p>\n";
    }
    EditView *view = openText(QStringLiteral("long.html"), page);
    ASSERT_NE(view, nullptr);
    view->setWrapMode(QsciScintilla::WrapWord);
    view->setFocus();
    {
        BackgroundPasses passes(view->viewport());
        untilShownAndQuiet(passes);
    }
    const long last = view->lines() - 1;
    auto rowsBeforeLast = [&] {
        return view->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(last));
    };
    const long rowsBefore = rowsBeforeLast();
    ASSERT_LT(rowsBefore, 2 * last) << "the page was wrapped whole already";

    struct Key {
        Qt::Key key;
        const char *text;   // the text afterwards
        bool paints;        // the view shows a change
    };
    const Key keys[] = {{Qt::Key_X, "x<p ", true}, {Qt::Key_Backspace, "<p ", true}, {Qt::Key_Shift, "<p ", false}};
    for (const Key &key : keys) {
        BackgroundPasses passes(view->viewport());
        QTimer::singleShot(0, view, [&] { QTest::keyClick(view, key.key); });
        if (key.paints) {
            EXPECT_EQ(untilShownAndQuiet(passes), 0) << key.text;
        }
        EXPECT_EQ(view->text(0).left(static_cast<int>(qstrlen(key.text))).toStdString(), key.text);
        // Afterwards the passes go on, a key that showed nothing included.
        QTest::qWait(300);
        EXPECT_GT(passes.count, 0) << key.text;
    }
    // Each key near the top makes the editor wrap again from there, so on a
    // busy machine the wrapping may take a while to pass where it stood; it
    // must get there all the same.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowsBeforeLast() > rowsBefore; }, 30000));
}

} // namespace
