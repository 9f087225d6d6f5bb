// The main window offscreen: construction with and without the engine, the
// status line and caption wired to the window, the message box's echo, the
// hand-over receiver, and the idle pass and timers that end the program.
#include "mainwindow/TZNTQEForm.h"

#include "dialogs/WelcomeDialog.h"

#include "core/MessageSink.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/DocumentHost.h"
#include "documents/DocumentSchemes.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "instance/RuntimeFolder.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "startup/StartupChecks.h"
#include "foundation/Exception.h"
#include "foundation/QVRegistryExW.h"
#include "foundation/StringArrayStoreW.h"
#include "mainwindow/Caption.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/OpenRequestLog.h"
#include "instance/SingleInstance.h"
#include "test_env.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QPointer>
#include <QTest>

using namespace vandrel::mainwindow;

namespace {

using vandrel::test::standInEngine;

// The start-up tips window, while it shows.
QWidget *shownTips()
{
    // Hidden windows are in this list as well, hence the visibility test: a closed tips window
    // that still exists must not count as shown.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle().startsWith(QStringLiteral("Tip #")))
            return top;
    return nullptr;
}

// One message box as the window asked for it. The strings are copies, so tests can read them after
// the call that passed the pointers has returned.
struct Box {
    std::u16string title, instruction, content;
    unsigned style = 0;
    bool overTips = false; // the start-up tips were up when it showed
};
std::vector<Box> g_boxes;
// Must be set before the action that brings up the box, because the handler answers at once. SetUp
// puts it back to 1.
int g_answer = 1; // the button a box is answered with

// Takes the place of the real message box, so nothing waits for a click. Null texts are stored as
// empty strings, since building a string from a null pointer is undefined.
int recordBox(void *, const char16_t *content, const char16_t *title, unsigned style, const char16_t *instruction,
              QVTDInfo *)
{
    g_boxes.push_back({title ? title : u"", instruction ? instruction : u"", content ? content : u"", style,
                       shownTips() != nullptr});
    return g_answer;
}

// Each test gets a fresh program object and makes its own window with build(). The window, the
// program and the hooks are globals, so TearDown has to put back whatever a test may have set, or
// it would reach the next test.
class MainWindowTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, because a process can have only one QApplication at a time.
    static void SetUpTestSuite()
    {
        vandrel::test::startOffscreenApplication("main_window_test");
    }
    void SetUp() override
    {
        g_boxes.clear();
        g_answer = 1;
        vandrel::setMessageBoxHandler(&recordBox);
        // The result is not kept: the constructor is given prgptr, and through that global the
        // window and the tests reach the object and later delete it.
        new prgclass(prgptr);
        // The window loads the shipped schemes from the program folder.
        vandrel::test::pointProgramFolderAtBuild();
    }
    void TearDown() override
    {
        // Comes before the hooks are cleared, since closing a window may still call them: the exit
        // sequence writes the engine configuration through pfnZNTWriteToRegistry.
        vandrel::test::closeWindowAndProgram();
        TZNTQEForm::loadEngineConfig = nullptr;
        pfnZNTSetInteger3 = nullptr;
        pfnZNTWriteToRegistry = nullptr;
        pfnZNTOpenValidatorOptions = nullptr;
    }
    // loadEngine is static and used during construction, so it is set before the window is made.
    // Null means a start without the engine. The caller does not delete the window; TearDown
    // closes it.
    TZNTQEForm *build(bool engine)
    {
        TZNTQEForm::loadEngine = engine ? &standInEngine : nullptr;
        return new TZNTQEForm();
    }
    QLabel *messageItem(TZNTQEForm *form)
    {
        return form->findChild<QLabel *>(QStringLiteral("StatusTextStatusBarLabel"));
    }
};

// The constructor itself reports the missing library and queues "-Quit". The first pass then runs
// that entry, which sets QuitRequested, and closes without ever finishing the start.
TEST_F(MainWindowTest, WithoutTheEngineTheWindowStaysHiddenAndTheFirstPassClosesIt)
{
    TZNTQEForm *form = build(false);
    EXPECT_EQ(ZNTQEForm, form);
    EXPECT_FALSE(form->isVisible());
    // An ASSERT, because the lines below index the box; with an EXPECT an empty list would be read
    // out of bounds.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Can't Load Required Library");
    EXPECT_EQ(g_boxes[0].instruction, u"Can't load a required library.");
    EXPECT_EQ(g_boxes[0].content, u"Is \"zntvalidatorliteV150.so\" or \"zntvalidator.so\" on your system?\n\n"
                                  u"Reinstalling this software may correct the problem.");
    EXPECT_NE(prgptr->vol->flags & RunFlag::EngineNotLoaded, 0u);
    ASSERT_EQ(prgptr->vol->commandQueue.count, 1u);
    EXPECT_EQ(prgptr->vol->commandQueue.at(0)->text.toQString(), QStringLiteral("-Quit"));

    form->scheduler().ApplicationEvents1Idle();
    EXPECT_NE(prgptr->vol->flags & RunFlag::QuitRequested, 0u);
    EXPECT_FALSE(prgptr->vol->ready);
    // Nothing of the run was saved: the exit sequence stopped at once.
    EXPECT_EQ(prgptr->vol->exiting, 0);
    // A pass that ends the program over a missing engine is not counted, the same rule the
    // scheduler's own test checks.
    EXPECT_EQ(form->scheduler().idlePassCount(), 0u);
}

TEST_F(MainWindowTest, TheWindowShowsWithTheProductCaptionAndItsStatusBarItems)
{
    TZNTQEForm *form = build(true);
    vandrel::instance::SingleInstance instance;
    form->InitMainWindowExtras(instance);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Vandrel Lite v15.06"));
    // The lookup needs both the class and the object name to match, so renaming an item or
    // changing its type fails here.
    for (const char *name : {"DocLocationStatusBarLabel", "EditorStatusBarInsOvrLabel", "DocModifiedStatusBarLabel",
                             "StatusTextStatusBarLabel"})
        EXPECT_NE(form->findChild<QLabel *>(QString::fromLatin1(name)), nullptr) << name;
    for (const char *name : {"FileToolbarSPX", "MainToolbarSPX", "EditorToolbarSPX", "ResultsPanel",
                             "LMDTabControl1", "LMDTabControl2", "EditorMainMenuSPX", "TBXStatusBar"})
        EXPECT_NE(form->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    // The end tags that typing completes.
    EXPECT_EQ(prgptr->vol->autoEndTags.extent(), 111u);
    // Finding an entry by name shows that the table is filled and searchable, not merely of the
    // right size.
    EXPECT_NE(FindAutoEndTag(&prgptr->vol->autoEndTags, u"textarea"), nullptr);
    // Queued by the constructor for the first passes.
    ASSERT_EQ(prgptr->vol->commandQueue.count, 1u);
    EXPECT_EQ(prgptr->vol->commandQueue.at(0)->text.toQString(), QStringLiteral("-ShowStartupTips"));
}

// An error stays on the status line until something of its own rank comes: plain text with flags 0
// is refused with kSuppressed, whichever way it arrives, while the second error replaces the
// first.
TEST_F(MainWindowTest, TheStatusLineItemShowsColoursAndKeepsPlainTextBehindAnError)
{
    TZNTQEForm *form = build(true);
    QLabel *item = messageItem(form);
    ASSERT_NE(item, nullptr);
    // The two line breaks become a single space and the "&" is kept, so "Saved\n\nfile & co."
    // reads "Saved file & co." on the line.
    EXPECT_EQ(form->SetStatusMessage(u"Saved\n\nfile & co.", StatusError), StatusLine::kHandled);
    EXPECT_EQ(form->statusText(), QStringLiteral("Saved file & co."));
    EXPECT_EQ(item->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(item->font().bold());
    EXPECT_EQ(form->SetStatusMessage(u"a menu hint", 0), StatusLine::kSuppressed);
    EXPECT_EQ(form->statusText(), QStringLiteral("Saved file & co."));
    // A hint of an action reaches the same rule.
    QStatusTipEvent tip(QStringLiteral("another hint"));
    // sendEvent delivers before it returns, so the text can be checked right away.
    QApplication::sendEvent(form, &tip);
    EXPECT_EQ(form->statusText(), QStringLiteral("Saved file & co."));
    // QMainWindow normally hands a status tip to the status bar as a temporary message, which
    // would cover the window's own items. An empty message shows that the tip was dealt with
    // before that.
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());

    // StatusCaption sends the same text to the window's title as well.
    EXPECT_EQ(form->SetStatusMessage(u"title too", StatusError | StatusCaption), StatusLine::kHandled);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("title too"));
}

TEST_F(MainWindowTest, TheMessageBoxEchoesItsTextOnTheStatusLine)
{
    TZNTQEForm *form = build(true);
    // The box was answered with 1 but the call returns 0, so the result is not the plain button
    // number. The empty caption is replaced by the product name.
    EXPECT_EQ(form->ShowMessageBox(u"Line one\nline two", u"", nullptr, u"Something failed.", MessageBoxError), 0);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel Lite");
    EXPECT_EQ(g_boxes[0].style, 0x10010u);
    // The content goes to the status line, its line break turned into a space; the instruction is
    // left to the box.
    EXPECT_EQ(form->statusText(), QStringLiteral("Line one line two"));
    EXPECT_EQ(messageItem(form)->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // MessageBoxNoBox suppresses the box itself, so the number of recorded boxes stays at 1.
    EXPECT_EQ(form->ShowMessageBox(u"", u"Caption", nullptr, u"Only the instruction.", MessageBoxNoBox), 0);
    EXPECT_EQ(g_boxes.size(), 1u);
    form->ShowStandardNotice(0x1);
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[1].content, u"There are no messages available.");
}

// What the splash paints at the end of the start, and when the main window is
// first painted: "Running..." and then "Finishing up..." go up before it, so
// the splash never waits for the X server to take the window's first image;
// the first pass puts the text on the status line and leaves the splash as it
// is until it goes: hidden at the end of that pass, freed on the next one
// (after the keys typed meanwhile).
TEST_F(MainWindowTest, TheSplashShowsItsLastTextBeforeTheWindowIsFirstPainted)
{
    // Set before build(), because the splash has to exist by the time the constructor returns.
    prgptr->iface->Flags5 |= 0x100;
    TZNTQEForm *form = build(true);
    ASSERT_NE(SplashForm, nullptr);
    auto *status = SplashForm->findChild<QLabel *>(QStringLiteral("StatusLabel"));
    ASSERT_NE(status, nullptr);
    std::vector<std::string> painted;
    // Notes each paint in order: for the label the text it holds at that moment, for the window a
    // fixed mark. A filter sees an event before its target does, so the text is the one about to
    // be painted.
    struct Recorder : QObject {
        std::vector<std::string> &painted;
        QLabel *status;
        Recorder(std::vector<std::string> &p, QLabel *s) : painted(p), status(s) {}
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted.push_back(watched == status ? status->text().toStdString() : "(window)");
            // False lets the event go on to the widget; true would swallow the paint.
            return false;
        }
    } recorder(painted, status);
    status->installEventFilter(&recorder);
    form->installEventFilter(&recorder);

    form->ShowLastStartupStatuses();
    // Waits at most 50 times 10 ms for the window's first paint and stops as soon as it is
    // recorded, so the list can be compared exactly.
    for (int i = 0; i < 50 && std::count(painted.begin(), painted.end(), "(window)") == 0; ++i)
        QTest::qWait(10);
    EXPECT_EQ(painted, (std::vector<std::string>{"Running...", "Finishing up...", "(window)"}));

    painted.clear();
    // The first pass changes the status line and may repaint the window; from here on only paints
    // of the splash label matter.
    form->removeEventFilter(&recorder);
    // Taken before the pass, which sets SplashForm to null. A QPointer turns null when its widget
    // is deleted, and this tells a splash that is only hidden from one that is freed.
    const QPointer<QWidget> splash(SplashForm);
    form->scheduler().ApplicationEvents1Idle();
    EXPECT_EQ(form->statusText(), QStringLiteral("Finishing up..."));
    EXPECT_TRUE(painted.empty()) << "the splash was painted again";
    EXPECT_EQ(SplashForm, nullptr);
    // After the first pass the global is already null, but the widget still exists, hidden. Only
    // the second pass frees it.
    ASSERT_FALSE(splash.isNull());
    EXPECT_FALSE(splash->isVisible());
    EXPECT_TRUE(form->isVisible());
    form->scheduler().ApplicationEvents1Idle();
    EXPECT_TRUE(splash.isNull());
    EXPECT_TRUE(form->isVisible());
}

// The window's toolbars paint themselves with a style of their own (the
// application style, with the lines along a top toolbar filled as
// rectangles): each shows the very pixels the application style paints, in
// each row of toolbars (first, last, the only one).
TEST_F(MainWindowTest, TheToolbarsLookAsTheApplicationStylePaintsThem)
{
    TZNTQEForm *form = build(true);
    QTest::qWait(20);
    // the toolbars' own drawing applies to this style at one pixel a point:
    // elsewhere the two images are equal whatever it draws
    ASSERT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    ASSERT_EQ(form->devicePixelRatio(), 1.0);
    const auto bars = form->findChildren<QToolBar *>();
    ASSERT_GE(bars.size(), 4);
    QToolBar *last = nullptr; // the toolbar of the lowest row
    for (QToolBar *bar : bars)
        if (bar->isVisible() && (!last || bar->y() > last->y()))
            last = bar;
    ASSERT_NE(last, nullptr);
    // The first round compares the toolbars as the window lays them out; the second hides the
    // lowest one, so the row above it becomes the only row.
    for (const bool oneRow : {false, true}) {
        SCOPED_TRACE(oneRow ? "one row" : "two rows");
        last->setVisible(!oneRow);
        // Lets the layout settle after the change, so the images show the final geometry.
        QTest::qWait(20);
        for (QToolBar *bar : bars) {
            if (!bar->isVisible())
                continue;
            SCOPED_TRACE(bar->objectName().toStdString());
            QStyle *own = bar->style();
            // If the toolbar had no style of its own, both images would come from the same style
            // and the comparison would prove nothing.
            ASSERT_NE(own, QApplication::style());
            const QImage painted = bar->grab().toImage();
            // A null style makes the toolbar fall back to the application's. setStyle takes no
            // ownership, so the saved pointer stays valid and can be put back.
            bar->setStyle(nullptr);
            const QImage expected = bar->grab().toImage();
            // Restored before the ASSERT below can leave the test, and because the second round
            // looks at the same toolbars again.
            bar->setStyle(own);
            ASSERT_EQ(painted.size(), expected.size());
            EXPECT_TRUE(painted == expected);
        }
    }
}

// Follows one run from start to exit in three counted passes: the first finishes the start, the
// second opens the handed-over document and the third runs "-Quit". The timer then closes the
// window.
TEST_F(MainWindowTest, TheFirstPassFinishesTheStartAndTheQuitTimerEndsTheProgram)
{
    TZNTQEForm *form = build(true);
    auto &scheduler = form->scheduler();
    EXPECT_FALSE(scheduler.Timer1().isActive()) << "no quit waits";
    EXPECT_FALSE(scheduler.FiveMinuteTimer().isActive());

    scheduler.ApplicationEvents1Idle();
    EXPECT_TRUE(prgptr->vol->ready);
    EXPECT_EQ(scheduler.idlePassCount(), 1u);
    EXPECT_TRUE(scheduler.FiveMinuteTimer().isActive());
    EXPECT_EQ(scheduler.FiveMinuteTimer().interval(), 300000);
    EXPECT_EQ(prgptr->vol->commandQueue.count, 0u); // "-ShowStartupTips" ran
    EXPECT_EQ(form->statusText(), QStringLiteral("Finishing up..."));

    // A handed-over line waits for the next pass and then opens its document.
    form->ReceiveCommand(u"\"/tmp/handed over.html\"");
    EXPECT_EQ(prgptr->vol->commandQueue.count, 1u);
    scheduler.ApplicationEvents1Idle();
    EXPECT_EQ(openRequests().back(), QStringLiteral("/tmp/handed over.html"));

    // The message appears on receipt, before any pass has run the command; the quit flag is set
    // only by the pass below.
    form->ReceiveCommand(u"-Quit");
    EXPECT_EQ(form->statusText(), QStringLiteral("Quit signal received."));
    scheduler.ApplicationEvents1Idle(); // runs "-Quit"
    EXPECT_NE(prgptr->vol->flags & RunFlag::QuitRequested, 0u);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(scheduler.Timer1().isActive());
    EXPECT_EQ(scheduler.Timer1().interval(), 2000);
    // Called directly, so the test need not wait the two seconds. Closing hides the window but
    // does not delete it, which is why form and scheduler can still be used below.
    scheduler.Timer1Timer();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(prgptr->vol->exiting, 1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Vandrel - Exiting..."));
    // "Exiting..." does not replace the error shown just before it.
    EXPECT_EQ(form->statusText(), QStringLiteral("Quit signal received--exiting--unsaved changes will be lost."));

    // Once exiting, hand-overs are dropped and passes do nothing.
    form->ReceiveCommand(u"late.html");
    EXPECT_EQ(prgptr->vol->commandQueue.count, 0u);
    scheduler.ApplicationEvents1Idle();
    // Still 3: the pass made after the exit is not counted.
    EXPECT_EQ(scheduler.idlePassCount(), 3u);
}

// The blank document of the start takes keys before its syntax scheme is
// loaded (in the background); once it comes, the text typed meanwhile is
// coloured as a document whose scheme was loaded at once colours it.
TEST_F(MainWindowTest, TheBlankDocumentOfTheStartTakesKeysBeforeItsSchemeAndIsColouredOnceItComes)
{
    TZNTQEForm *form = build(true);
    form->resize(900, 700);
    form->scheduler().ApplicationEvents1Idle();
    EditView *view = form->ActiveEditView;
    ASSERT_NE(view, nullptr);
    // The document's tag leads back to its fileinfoclass. The cast is unchecked, so it is right
    // only for documents that the window itself made.
    auto *blank = static_cast<fileinfoclass *>(view->editDocument()->tag);
    DocumentSchemes *schemes = DocumentSchemes::find(view->editDocument());
    ASSERT_NE(schemes, nullptr);
    // Until the event loop hears that the load is done, none is loaded.
    ASSERT_EQ(blank->pendingSyntaxScheme(), QStringLiteral("HTML"));
    EXPECT_EQ(schemes->parser().syntaxSchemeName(), QString());
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("<p class=\"a\">Smile</p>"));
    EXPECT_EQ(view->editDocument()->text(), u"<p class=\"a\">Smile</p>");
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("*"))) << form->windowTitle().toStdString();

    // Runs the event loop until the name arrives, for at most ten seconds; the finished load is
    // noticed only through that loop.
    QTRY_COMPARE_WITH_TIMEOUT(schemes->parser().syntaxSchemeName(), QStringLiteral("HTML"), 10000);
    EXPECT_EQ(blank->pendingSyntaxScheme(), QString());
    // Returns the style number of each position in the text. Scintilla styles text only as far as
    // it needs to, so the whole document, from 0 to -1 for its end, is coloured first; otherwise
    // positions not yet styled would give old numbers.
    auto styles = [view] {
        view->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        std::vector<long> out;
        const long length = view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        for (long i = 0; i < length; ++i)
            out.push_back(view->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(i)));
        return out;
    };
    const std::vector<long> background = styles();
    // Position 1 is the "p" of the opening tag and position 15 the "i" of "Smile". Equal styles
    // would mean the text was never coloured, and the comparison below would then pass for
    // nothing.
    EXPECT_NE(background.at(1), background.at(15)) << "the tag and the text are coloured apart";
    // Emptying the name first makes the next call a real change of scheme, so the colours compared
    // come from a direct load with the text already there.
    schemes->parser().setSyntaxSchemeName(QString());
    schemes->parser().setSyntaxSchemeName(QStringLiteral("HTML"));
    EXPECT_EQ(styles(), background);
}

// The window closed while the blank document's scheme still loads waits for
// the load, and what it made goes nowhere.
TEST_F(MainWindowTest, ClosingTheWindowWhileTheBlankDocumentsSchemeLoadsIsSafe)
{
    TZNTQEForm *form = build(true);
    form->scheduler().ApplicationEvents1Idle();
    auto *blank = static_cast<fileinfoclass *>(form->ActiveEditView->editDocument()->tag);
    // Makes sure the load is still under way when the window goes; otherwise the test would close
    // an ordinary window.
    EXPECT_FALSE(blank->pendingSyntaxScheme().isEmpty());
    // TearDown calls this once more, so it has to cope with a window and program that are already
    // gone.
    vandrel::test::closeWindowAndProgram();
    // Gives a late result of the load its chance to be delivered while the window no longer
    // exists.
    QCoreApplication::processEvents();
    EXPECT_EQ(ZNTQEForm, nullptr);
}

// A first start: the start-up tips show at once; the welcome dialog waits
// while they are up, even with the user's focus in the editor behind them,
// and comes on a later tick once they are closed.
TEST_F(MainWindowTest, TheWelcomeDialogWaitsUntilTheStartupTipsAreClosed)
{
    TZNTQEForm *form = build(true);
    vandrel::instance::SingleInstance instance;
    form->InitMainWindowExtras(instance);
    auto &scheduler = form->scheduler();
    // Three passes are needed: the first runs the queued "-ShowStartupTips", and the third
    // prepares the welcome, which creates the timer.
    for (int pass = 1; pass <= 3; ++pass)
        scheduler.ApplicationEvents1Idle();
    ASSERT_NE(scheduler.welcomeTimer(), nullptr) << "the welcome dialog is on by default";
    QWidget *tips = shownTips();
    ASSERT_NE(tips, nullptr);
    ASSERT_NE(form->ActiveEditView, nullptr);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->ActiveEditView->setFocus();
    // With the focus in the editor, the open tips are the only thing left that can hold the dialog
    // back in the ticks below.
    ASSERT_TRUE(form->ActiveEditView->hasFocus()) << "the tips take no activation";

    const auto welcomes = [] {
        return std::count_if(g_boxes.begin(), g_boxes.end(), [](const Box &box) { return box.title == u"Vandrel: Welcome!"; });
    };
    // Ticks are called directly, so no interval has to pass. Two in a row show that a refused tick
    // leaves the timer ready for another try.
    for (int tick = 0; tick < 2; ++tick) {
        scheduler.WelcomeTimerTick();
        EXPECT_EQ(welcomes(), 0);
        EXPECT_TRUE(scheduler.welcomeTimer()->isActive());
        EXPECT_EQ(scheduler.welcomeTimer()->interval(), IdleScheduler::kWelcomeRetryMs);
    }
    tips->close();
    ASSERT_EQ(shownTips(), nullptr);
    // The focus is put back into the editor after the tips have closed, since the dialog also
    // waits for that.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->ActiveEditView->setFocus();
    scheduler.WelcomeTimerTick();
    EXPECT_EQ(welcomes(), 1);
    EXPECT_FALSE(scheduler.welcomeTimer()->isActive());
    // Checks all boxes recorded in the test, not only the welcome: overTips was noted at the
    // moment each one showed.
    for (const Box &box : g_boxes)
        EXPECT_FALSE(box.overTips) << QString::fromStdU16String(box.title).toStdString();
}

// ---- commands ----

TEST_F(MainWindowTest, EveryCommandRowIsSoundAndItsActionSitsWhereTheLayoutPlacesIt)
{
    TZNTQEForm *form = build(true);
    // The results window's pop-up menus come with the window.
    form->resultsWindow();
    std::set<std::string> names;
    std::set<QKeySequence> keys;
    // Walks the window's whole command table, so a new row is checked without a change here. The
    // two sets catch duplicates, because insert reports false for a value already present.
    for (const CommandRow &row : TZNTQEForm::commandRows()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(names.insert(row.name).second) << "two rows with one name";
        EXPECT_NE(row.handler, nullptr);
        EXPECT_STRNE(row.caption, "");
        QAction *action = form->commands().action(row.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->objectName(), QString::fromLatin1(row.name));
        EXPECT_EQ(action->text(), QString::fromUtf8(row.caption));
        if (row.shortcut) {
            EXPECT_FALSE(action->shortcut().isEmpty());
            // Qt treats a key that two enabled actions share as ambiguous and triggers neither, so
            // a duplicate would disable both commands' keys.
            EXPECT_TRUE(keys.insert(action->shortcut()).second) << "shortcut taken twice";
        }
        // Commands outside the menus still answer their keys from the window.
        EXPECT_TRUE(form->actions().contains(action));
        // The layout is looked up by the command's name. An empty result means the command sits in
        // no menu, which is allowed, so only placed commands are checked against their menu.
        const std::string_view parent = layoutParentOf(row.name);
        if (!parent.empty()) {
            QMenu *menu = form->commands().menu(parent);
            ASSERT_NE(menu, nullptr) << parent;
            EXPECT_TRUE(menu->actions().contains(action));
        }
        // Each button it names has a place on a toolbar.
        for (const QString &button : QString::fromLatin1(row.buttons ? row.buttons : "").split(u',', Qt::SkipEmptyParts)) {
            // Names may be followed by a blank after the comma: "ValidateBigBtn, ValidateBtn"
            // splits into two parts, and the second would not be found untrimmed.
            const std::string name = button.trimmed().toStdString();
            const std::string_view toolbar = layoutParentOf(name);
            EXPECT_TRUE(toolbar.ends_with("ToolbarSPX")) << name;
        }
    }
    // The menu bar holds only menus that have items.
    for (QAction *top : form->findChild<QMenuBar *>(QStringLiteral("EditorMainMenuSPX"))->actions()) {
        ASSERT_NE(top->menu(), nullptr);
        EXPECT_FALSE(top->menu()->actions().isEmpty()) << top->text().toStdString();
    }
}

TEST_F(MainWindowTest, ExitInTheFileMenuClosesTheWindowThroughTheExitSequence)
{
    TZNTQEForm *form = build(true);
    QMenu *file = form->commands().menu("MainFileSubmenu");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title(), QStringLiteral("&File"));
    // Exit has to be the last item of the menu, so appending a command after it fails here.
    QAction *exitItem = file->actions().constLast();
    EXPECT_EQ(exitItem->objectName(), QStringLiteral("FileExit"));
    EXPECT_EQ(exitItem->shortcut(), QKeySequence(QStringLiteral("Alt+F4")));
    EXPECT_EQ(exitItem->text(), QStringLiteral("E&xit"));

    form->scheduler().ApplicationEvents1Idle();
    // trigger() runs the handler before it returns, so the window is already closed on the next
    // line.
    exitItem->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(prgptr->vol->exiting, 1);
    // Once shutting down the command does nothing.
    exitItem->trigger();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowTest, ToolbarButtonsAndEnablingFollowTheRowsRules)
{
    TZNTQEForm *form = build(true);
    // A small table of its own keeps the test apart from the window's real commands. The rows
    // share one handler because no action is triggered here; only captions, rules and button names
    // matter.
    static const CommandRow rows[] = {
        COMMAND(EditPaste, FileExitClick, "&Paste (Ctrl+V)", nullptr, rules::paste, "EditPasteBtn"),
        COMMAND(FileReload, FileExitClick, "&Reload", nullptr, rules::documentCanReload, "FileReloadBtn"),
        COMMAND(ValidateMenuItem, FileExitClick, "Validate &Current Document", nullptr, rules::documentNotBlank,
                "ValidateBigBtn, ValidateBtn"),
        COMMAND(FileNew, FileExitClick, "&New", nullptr, nullptr, nullptr),
    };
    CommandSet set(*form, rows);
    // Declared after the set, so these toolbars are destroyed before it and never show actions
    // that are gone.
    QToolBar file(QStringLiteral("file")), main(QStringLiteral("main")), editor(QStringLiteral("editor"));
    // The names must be in place before buildToolbars, as the layout refers to toolbars by them.
    file.setObjectName(QStringLiteral("FileToolbarSPX"));
    main.setObjectName(QStringLiteral("MainToolbarSPX"));
    editor.setObjectName(QStringLiteral("EditorToolbarSPX"));
    QToolBar *const toolbars[] = {&file, &main, &editor};
    set.buildToolbars(toolbars);
    EXPECT_EQ(file.actions(), QList<QAction *>{set.action("FileReload")});
    // The table lists Paste first, yet Validate comes first here: the order is the layout's, not
    // the table's. Validate names two buttons, so the same action appears on this toolbar and on
    // the editor's.
    EXPECT_EQ(main.actions(), (QList<QAction *>{set.action("ValidateMenuItem"), set.action("EditPaste")}));
    EXPECT_EQ(editor.actions(), QList<QAction *>{set.action("ValidateMenuItem")});
    // The button carries its own name, not the command's, which lets one command have differently
    // named buttons.
    EXPECT_EQ(main.widgetForAction(set.action("EditPaste"))->objectName(), QStringLiteral("EditPasteBtn"));
    EXPECT_EQ(editor.widgetForAction(set.action("ValidateMenuItem"))->objectName(), QStringLiteral("ValidateBtn"));

    CommandState state;
    state.focusInEditor = true;
    state.pasteAttemptCount = 3;
    state.hasDocument = true;
    state.documentCanReload = false;
    set.applyRules(state);
    EXPECT_FALSE(set.action("EditPaste")->isEnabled());
    EXPECT_FALSE(set.action("FileReload")->isEnabled());
    // documentNotBlank was left at its default, false, so Validate is off. FileNew has no rule and
    // stays enabled whatever the state.
    EXPECT_FALSE(set.action("ValidateMenuItem")->isEnabled());
    EXPECT_TRUE(set.action("FileNew")->isEnabled());

    // Without a current document Reload keeps its state; the others follow.
    state.hasDocument = false;
    // The text on the clipboard and a writable view together switch Paste on, although there is no
    // current document.
    state.clipboardHasText = true;
    state.writable = true;
    set.applyRules(state);
    EXPECT_TRUE(set.action("EditPaste")->isEnabled());
    EXPECT_FALSE(set.action("FileReload")->isEnabled());
    // With a document again, Reload and Validate follow their own fields and both become enabled.
    state.hasDocument = true;
    state.documentCanReload = true;
    state.documentNotBlank = true;
    set.applyRules(state);
    EXPECT_TRUE(set.action("FileReload")->isEnabled());
    EXPECT_TRUE(set.action("ValidateMenuItem")->isEnabled());
}

// ---- the engine at construction ----

std::vector<std::pair<int32_t, int32_t>> g_engineGlobals;
// Takes the place of pfnZNTSetInteger3 and notes each id and value, so a test can tell what the
// window told the engine and how often.
int32_t recordGlobal(int32_t id, int32_t value)
{
    g_engineGlobals.emplace_back(id, value);
    return 0;
}

// Reports success with 0 but loads nothing, unlike standInEngine, so the window must check for the
// engine itself and not trust the result alone.
int loadedWithoutModule(QWidget *)
{
    return 0;
}

TEST_F(MainWindowTest, AfterTheEngineLoadsItLearnsTheWindow)
{
    g_engineGlobals.clear();
    // Installed before build(), because the call is made during construction, and removed right
    // after it so nothing later is recorded.
    pfnZNTSetInteger3 = &recordGlobal;
    TZNTQEForm *form = build(true);
    pfnZNTSetInteger3 = nullptr;
    ASSERT_EQ(g_engineGlobals.size(), 1u);
    EXPECT_EQ(g_engineGlobals[0].first, 16008);
    EXPECT_EQ(g_engineGlobals[0].second, static_cast<int32_t>(form->winId()));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, ALoadReportedAsDoneWithoutTheEngineStopsTheStart)
{
    g_engineGlobals.clear();
    pfnZNTSetInteger3 = &recordGlobal;
    TZNTQEForm::loadEngine = &loadedWithoutModule;
    std::u16string message;
    try {
        // An exception from the constructor means the window's own destructor never runs. The
        // globals checked below must therefore have been cleared by the failing construction
        // itself.
        TZNTQEForm form;
    } catch (const Exception &error) {
        message = error.message();
    }
    pfnZNTSetInteger3 = nullptr;
    // The message stays empty if nothing is thrown, so this line fails in that case as well.
    EXPECT_EQ(message, u"Cannot continue - cannot load required library - please try reinstalling");
    EXPECT_TRUE(g_engineGlobals.empty());
    EXPECT_EQ(ZNTQEForm, nullptr);
    // Documents made from now on find no results list of the window that
    // was never finished.
    EXPECT_EQ(DocumentHost::resultsList, nullptr);
}

int g_configLoads = 0;
// Acts as loadEngineConfig: it stores the handle where the program looks for it and returns the
// same value. The counter shows in which pass it was called, and that it was called once.
int makeConfig()
{
    ++g_configLoads;
    prgptr->vol->configHandle = 4;
    return 4;
}

std::vector<std::pair<void *, int32_t>> g_writes;
// Records the owner window and the configuration handle of each write; the third argument is not
// looked at.
int32_t recordWrite(ZNTWindow owner, int32_t config, int32_t)
{
    g_writes.emplace_back(owner, config);
    return 0;
}

TEST_F(MainWindowTest, TheSecondPassMakesTheEngineConfigurationAndTheExitWritesIt)
{
    g_configLoads = 0;
    g_writes.clear();
    TZNTQEForm::loadEngineConfig = &makeConfig;
    pfnZNTWriteToRegistry = &recordWrite;
    TZNTQEForm *form = build(true);
    form->scheduler().ApplicationEvents1Idle();
    // The first pass is busy finishing the start; making the configuration is the one-shot work of
    // the second.
    EXPECT_EQ(g_configLoads, 0);
    form->scheduler().ApplicationEvents1Idle();
    EXPECT_EQ(g_configLoads, 1);
    EXPECT_EQ(prgptr->vol->configHandle, 4);

    form->commands().action("FileExit")->trigger();
    ASSERT_EQ(g_writes.size(), 1u);
    // The recorded owner is an untyped pointer. With several base classes the QWidget part may
    // have another address than the whole form, so the form is converted to QWidget before the two
    // are compared.
    EXPECT_EQ(g_writes[0].first, static_cast<QWidget *>(form));
    EXPECT_EQ(g_writes[0].second, 4);
    EXPECT_EQ(prgptr->vol->flashLines, nullptr);
}

TEST_F(MainWindowTest, WithoutTheEngineTheExitWritesNoEngineConfiguration)
{
    g_writes.clear();
    pfnZNTWriteToRegistry = &recordWrite;
    TZNTQEForm *form = build(false);
    // A handle is put in by hand, so that the missing write below comes from the missing engine
    // and not from a missing configuration.
    prgptr->vol->configHandle = 4;
    form->scheduler().ApplicationEvents1Idle(); // runs the queued quit
    EXPECT_EQ(prgptr->vol->exiting, 0); // the sequence ended at once
    EXPECT_TRUE(g_writes.empty());
}

// laterStartRefused holds the answer obtained while the options call was still running, which
// can't be asked again afterwards.
struct OptionsCall {
    int page;
    bool laterStartRefused;
};
std::vector<OptionsCall> g_optionsCalls;
// Asks from inside the call, in the place where the real options window would be open, whether
// another start would be held off.
int32_t recordOptions(ZNTWindow, int32_t, int32_t page)
{
    QString error;
    g_optionsCalls.push_back({page, vandrel::startup::engineWindowOpen(vandrel::instance::runtimeFolder(&error))});
    return 0;
}

TEST_F(MainWindowTest, TheEngineOptionsCommandHoldsOffLaterStartsWhileItsWindowIsOpen)
{
    g_optionsCalls.clear();
    pfnZNTOpenValidatorOptions = &recordOptions;
    TZNTQEForm *form = build(true);
    // No loadEngineConfig is installed in this test, so the handle the command works with is set
    // directly.
    prgptr->vol->configHandle = 4;
    form->scheduler().ApplicationEvents1Idle();
    // The number after the dash selects the page: "-1" arrives as page 1.
    form->ReceiveCommand(u"-1");
    form->scheduler().ApplicationEvents1Idle();
    ASSERT_EQ(g_optionsCalls.size(), 1u);
    EXPECT_EQ(g_optionsCalls[0].page, 1);
    EXPECT_TRUE(g_optionsCalls[0].laterStartRefused);
    QString error;
    // Asked again after the call has returned: the hold must end together with the window, or
    // later starts would go on being refused.
    EXPECT_FALSE(vandrel::startup::engineWindowOpen(vandrel::instance::runtimeFolder(&error)));
}

TEST_F(MainWindowTest, BringingToTheFrontShowsAMinimisedWindowAgain)
{
    TZNTQEForm *form = build(true);
    form->scheduler().ApplicationEvents1Idle();
    form->showMinimized();
    ASSERT_TRUE(form->isMinimized());
    form->ReceiveCommand(u"-BringToFront");
    // The command is only queued on receipt; the window comes back in the pass that runs it.
    form->scheduler().ApplicationEvents1Idle();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, CommandsAreJudgedByTheEditorViewThatHasTheFocus)
{
    TZNTQEForm *form = build(true);
    QApplication::setActiveWindow(form);
    EditDocument document;
    auto *view = new EditView(form);
    view->setEditDocument(&document);
    view->show();
    // The window's own editor views take the focus when it activates.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();

    // The view exists and has a document, but without the focus it does not count. The state is a
    // snapshot, so it is gathered anew after each change below.
    CommandState state = form->gatherCommandState();
    EXPECT_FALSE(state.focusInEditor);
    EXPECT_FALSE(state.notBlank);

    // Blanks, a line break and a tab: text that exists but counts as blank, while the view is
    // writable all the same.
    document.loadText(u"  \n\t");
    view->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view);
    state = form->gatherCommandState();
    EXPECT_TRUE(state.focusInEditor);
    EXPECT_TRUE(state.writable);
    EXPECT_FALSE(state.notBlank); // only white space
    EXPECT_FALSE(state.selection);

    document.loadText(u"<p>text</p>");
    view->selectRange(0, 3);
    state = form->gatherCommandState();
    EXPECT_TRUE(state.notBlank);
    EXPECT_TRUE(state.selection);
    // Loading text leaves nothing to undo; the insertion on the next line is the first step that
    // does.
    EXPECT_FALSE(state.viewCanUndo);
    view->insert(QStringLiteral("x"));
    EXPECT_TRUE(form->gatherCommandState().viewCanUndo);
    // Set on the document, not on the view, and still seen in the state of the focused view.
    document.setReadOnly(true);
    EXPECT_FALSE(form->gatherCommandState().writable);
    // The document is a local that ends with this function, while the form, the view's parent,
    // lives until TearDown. Without this the view would outlast its document.
    delete view;
}

TEST_F(MainWindowTest, AltWOpensTheViewMenuAndClosesNoDocument)
{
    // Alt+W was once also Close Complete's key, which closed every document
    // without problems where the user meant to open the View menu.
    TZNTQEForm *form = build(true);
    form->scheduler().ApplicationEvents1Idle();
    prgptr->vol->ready = 1;
    // Zero means the file was opened. Two real documents are needed, so that a command closing
    // them would show in the tab count.
    ASSERT_EQ(vandrel::test::openInWindow(form, vandrel::test::fixturePath("page.html")), 0);
    ASSERT_EQ(vandrel::test::openInWindow(form, vandrel::test::fixturePath("style.css")), 0);
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(form->isVisible());
    auto *view = form->findChild<QMenu *>(QStringLiteral("MainViewSubmenu"));
    ASSERT_NE(view, nullptr);
    // The key goes to the widget that has the focus, as a typed one would, or to the form if there
    // is none.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_W, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), view);
    // An open popup takes the keyboard and mouse for itself, so it is closed before the test goes
    // on.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // Two tabs, not three: the blank document of the start gave way to the first file opened, and
    // Alt+W closed neither file.
    EXPECT_EQ(form->findChild<DocumentTabStrip *>(QStringLiteral("LMDTabControl1"))->count(), 2);
}

TEST_F(MainWindowTest, CommandsAreJudgedByTheCurrentDocumentToo)
{
    TZNTQEForm *form = build(true);
    form->scheduler().ApplicationEvents1Idle(); // each strip gets a blank document
    fileinfoclass *current = form->getCurrentFileInfo();
    ASSERT_NE(current, nullptr);
    CommandState state = form->gatherCommandState();
    EXPECT_TRUE(state.hasDocument);
    EXPECT_FALSE(state.documentNotBlank);
    EXPECT_FALSE(state.documentCanReload); // never saved
    EXPECT_FALSE(state.documentHasPreviousVersion);
    EXPECT_EQ(rules::documentNotBlank(state), false);

    // Only the text changes, not the document's file, which is enough to make it count as not
    // blank.
    current->document->loadText(u"<p>text</p>");
    state = form->gatherCommandState();
    EXPECT_TRUE(state.documentNotBlank);
    EXPECT_EQ(rules::documentNotBlank(state), true);
    // Compared with the document's own answer instead of a fixed value, so the check holds
    // whatever that answer is.
    EXPECT_EQ(state.documentWritable, current->isWritable());
}

// ---- reopening the last documents ----

TEST_F(MainWindowTest, TheFirstPassReopensTheDocumentsOfTheLastRun)
{
    struct Case {
        const char *what;
        bool option;
        bool stored;
        int tabs;
        const char *status;
    };
    const Case cases[] = {
        {"two stored documents", true, true, 2, nullptr}, // each opening reports itself
        {"nothing stored", true, false, 1, "Finishing up..."},
        {"option off", false, true, 1, "Finishing up..."},
    };
    const QString page = vandrel::test::fixturePath("page.html");
    const QString css = vandrel::test::fixturePath("style.css");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts the program anew. The window goes first because it uses the program
        // object, and its global is cleared so nothing reaches the deleted window before build()
        // makes the next one.
        delete ZNTQEForm;
        ZNTQEForm = nullptr;
        delete prgptr;
        new prgclass(prgptr);
        QVRegistryExW *registry = prgptr->globalConfig.registry;
        StringArrayStoreW list;
        if (c.stored) {
            const std::u16string first = page.toStdU16String(), second = css.toStdU16String();
            list.addStringEx2(first.c_str(), StringArrayStoreW::WideText, nullptr, 0x20);
            list.addStringEx2(second.c_str(), StringArrayStoreW::WideText, nullptr, 0x20);
            list.setItemValue(1, 0, 65001);
        }
        // Saved even when the list is empty: this overwrites the two documents the case before it
        // stored, so "nothing stored" does not depend on the order of the cases.
        list.saveToRegistry(registry, HKEY_CURRENT_USER, u"Software\\Orvane\\Vandrel Lite v6\\Editor\\LastOpenFiles", -2,
                            0);
        registry->close();
        // Both branches write the bit, so the result does not rest on the option's default. It is
        // set before the window is built and its first pass reads it.
        if (c.option)
            prgptr->config->Flags40 |= 0x400000;
        else
            prgptr->config->Flags40 &= ~0x400000u;

        TZNTQEForm *form = build(true);
        form->scheduler().ApplicationEvents1Idle();
        auto *strip = form->findChild<DocumentTabStrip *>(QStringLiteral("LMDTabControl1"));
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->count(), c.tabs);
        if (c.tabs == 2) {
            // The first stored document is the current one, although the second was opened after
            // it.
            EXPECT_EQ(strip->currentIndex(), 0);
            EXPECT_EQ(strip->tabText(0), QStringLiteral("page.html"));
            EXPECT_EQ(strip->tabText(1), QStringLiteral("style.css"));
        } else {
            // The single tab is the blank document. With nothing reopened, no other message has
            // replaced the text of the start.
            EXPECT_EQ(form->statusText(), QString::fromLatin1(c.status));
        }
    }
}

TEST_F(MainWindowTest, TheDragAndDropMenuShowsOnlyWhileItsOptionIsOn)
{
    for (const bool on : {false, true}) {
        delete ZNTQEForm;
        ZNTQEForm = nullptr;
        delete prgptr;
        new prgclass(prgptr);
        // Chosen between making the program and building the window, so the window finds the
        // option already set; both values are written explicitly.
        if (on)
            prgptr->iface->Flags4 |= 0x1;
        else
            prgptr->iface->Flags4 &= ~0x1u;
        TZNTQEForm *form = build(true);
        QMenu *menu = form->commands().menu("DragAndDropMenu");
        ASSERT_NE(menu, nullptr);
        // menuAction() is the menu's entry in its parent. Hiding that entry takes the menu out of
        // sight without touching the commands inside it.
        EXPECT_EQ(menu->menuAction()->isVisible(), on);
        // Its commands' keys work either way.
        EXPECT_TRUE(form->actions().contains(menu->actions().value(0)));
    }
}

TEST_F(MainWindowTest, ClosingOffersChangedDocumentsForSavingUnlessAQuitWasSignalled)
{
    struct Case {
        const char *what;
        bool quit;
        // The button the box is answered with, if one shows at all: Cancel, or FirstCustom + 1 for
        // the second of the box's own buttons.
        int answer;
        bool closes;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"Cancel keeps the window", false, vandrel::taskbox::Cancel, false, 1},
        {"Don't Save closes it", false, vandrel::taskbox::FirstCustom + 1, true, 1},
        {"a quit asks nothing", true, vandrel::taskbox::Cancel, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        delete ZNTQEForm;
        ZNTQEForm = nullptr;
        delete prgptr;
        new prgclass(prgptr);
        TZNTQEForm *form = build(true);
        form->scheduler().ApplicationEvents1Idle();
        fileinfoclass *current = form->getCurrentFileInfo();
        ASSERT_NE(current, nullptr);
        current->document->loadText(u"<p>unsaved</p>");
        // Marked as changed explicitly, so the test does not depend on whether loading text does
        // that.
        current->document->setModified(true);
        // The flag is set directly; sending "-Quit" would need another pass and could close the
        // window before the command under test.
        if (c.quit)
            prgptr->vol->flags |= RunFlag::QuitRequested;
        // Drops anything shown during the start, so the count below covers the exit command alone.
        g_boxes.clear();
        g_answer = c.answer;
        form->commands().action("FileExit")->trigger();
        EXPECT_EQ(form->isVisible(), !c.closes);
        // A cancelled exit must leave exiting at 0; otherwise the window would stay open while its
        // passes and hand-overs were already switched off.
        EXPECT_EQ(prgptr->vol->exiting, c.closes ? 1 : 0);
        ASSERT_EQ(g_boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(g_boxes[0].title, u"Vandrel: Save Changes?");
        }
    }
}

} // namespace
