// The main window offscreen: construction with and without the engine, the
// status line and caption wired to the window, the message box's echo, the
// hand-over receiver, and the idle pass and timers that end the program.
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "mainwindow/Caption.h"
#include "mainwindow/OpenRequestLog.h"
#include "instance/SingleInstance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>

using namespace vandrel::mainwindow;

namespace {

struct Box {
    std::u16string title, instruction, content;
    unsigned style = 0;
};
std::vector<Box> g_boxes;

int recordBox(void *, const char16_t *content, const char16_t *title, unsigned style, const char16_t *instruction,
              QVTDInfo *)
{
    g_boxes.push_back({title ? title : u"", instruction ? instruction : u"", content ? content : u"", style});
    return 1;
}

int g_module = 0;
int standInEngine(QWidget *)
{
    prgptr->vol->engineModule = &g_module;
    return 0;
}

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "main_window_test";
        static char *argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void SetUp() override
    {
        g_boxes.clear();
        vandrel::setMessageBoxHandler(&recordBox);
        new prgclass(prgptr);
    }
    void TearDown() override
    {
        delete ZNTQEForm;
        ZNTQEForm = nullptr;
        delete prgptr;
        prgptr = nullptr;
        TZNTQEForm::loadEngine = nullptr;
        vandrel::setMessageBoxHandler(nullptr);
    }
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

TEST_F(MainWindowTest, WithoutTheEngineTheWindowStaysHiddenAndTheFirstPassClosesIt)
{
    TZNTQEForm *form = build(false);
    EXPECT_EQ(ZNTQEForm, form);
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Can't Load Required DLL");
    EXPECT_EQ(g_boxes[0].instruction, u"Can't load a required DLL.");
    EXPECT_EQ(g_boxes[0].content, u"Is \"zntvalidatorliteV150.so\" or \"zntvalidator.so\" on your system?\n\n"
                                  u"Reinstalling this software using the setup program may correct the problem.");
    EXPECT_NE(prgptr->vol->flags & RunFlag::EngineNotLoaded, 0u);
    ASSERT_EQ(prgptr->vol->commandQueue.count, 1u);
    EXPECT_EQ(prgptr->vol->commandQueue.at(0)->text.toQString(), QStringLiteral("-Quit"));

    form->scheduler().ApplicationEvents1Idle();
    EXPECT_NE(prgptr->vol->flags & RunFlag::QuitRequested, 0u);
    EXPECT_FALSE(prgptr->vol->ready);
    // Nothing of the run was saved: the exit sequence stopped at once.
    EXPECT_EQ(prgptr->vol->exiting, 0);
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
    for (const char *name : {"DocLocationStatusBarLabel", "EditorStatusBarInsOvrLabel", "DocModifiedStatusBarLabel",
                             "StatusTextStatusBarLabel"})
        EXPECT_NE(form->findChild<QLabel *>(QString::fromLatin1(name)), nullptr) << name;
    for (const char *name : {"FileToolbarSPX", "MainToolbarSPX", "EditorToolbarSPX", "ResultsPanel",
                             "LMDTabControl1", "LMDTabControl2", "EditorMainMenuSPX", "TBXStatusBar"})
        EXPECT_NE(form->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    // Queued by the constructor for the first passes.
    ASSERT_EQ(prgptr->vol->commandQueue.count, 1u);
    EXPECT_EQ(prgptr->vol->commandQueue.at(0)->text.toQString(), QStringLiteral("-ShowStartupTips"));
}

TEST_F(MainWindowTest, TheStatusLineItemShowsColoursAndKeepsPlainTextBehindAnError)
{
    TZNTQEForm *form = build(true);
    QLabel *item = messageItem(form);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(form->SetStatusMessage(u"Saved\n\nfile & co.", StatusError), StatusLine::kHandled);
    EXPECT_EQ(form->statusText(), QStringLiteral("Saved file & co."));
    EXPECT_EQ(item->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(item->font().bold());
    EXPECT_EQ(form->SetStatusMessage(u"a menu hint", 0), StatusLine::kSuppressed);
    EXPECT_EQ(form->statusText(), QStringLiteral("Saved file & co."));
    // A hint of an action reaches the same rule.
    QStatusTipEvent tip(QStringLiteral("another hint"));
    QApplication::sendEvent(form, &tip);
    EXPECT_EQ(form->statusText(), QStringLiteral("Saved file & co."));
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());

    EXPECT_EQ(form->SetStatusMessage(u"title too", StatusError | StatusCaption), StatusLine::kHandled);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("title too"));
}

TEST_F(MainWindowTest, TheMessageBoxEchoesItsTextOnTheStatusLine)
{
    TZNTQEForm *form = build(true);
    EXPECT_EQ(form->ShowMessageBox(u"Line one\nline two", u"", nullptr, u"Something failed.", MessageBoxError), 0);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel Lite");
    EXPECT_EQ(g_boxes[0].style, 0x10010u);
    EXPECT_EQ(form->statusText(), QStringLiteral("Line one line two"));
    EXPECT_EQ(messageItem(form)->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    EXPECT_EQ(form->ShowMessageBox(u"", u"Caption", nullptr, u"Only the instruction.", MessageBoxNoBox), 0);
    EXPECT_EQ(g_boxes.size(), 1u);
    form->ShowStandardNotice(0x1);
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[1].content, u"There are no messages available.");
}

TEST_F(MainWindowTest, TheFirstPassFinishesTheStartAndTheQuitTimerEndsTheProgram)
{
    TZNTQEForm *form = build(true);
    auto &scheduler = form->scheduler();
    EXPECT_TRUE(scheduler.Timer1().isActive());
    EXPECT_EQ(scheduler.Timer1().interval(), 2000);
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

    form->ReceiveCommand(u"-Quit");
    EXPECT_EQ(form->statusText(), QStringLiteral("Quit signal received."));
    scheduler.ApplicationEvents1Idle(); // runs "-Quit"
    EXPECT_NE(prgptr->vol->flags & RunFlag::QuitRequested, 0u);
    EXPECT_TRUE(form->isVisible());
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
    EXPECT_EQ(scheduler.idlePassCount(), 3u);
}

} // namespace
