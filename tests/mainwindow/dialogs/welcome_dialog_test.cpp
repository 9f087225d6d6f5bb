// The welcome dialog's choices and its start-up option, and when the splash
// shows and what its status line says.
#include "test_env.h"

#include "dialogs/WelcomeDialog.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QWindow>
#include <QStringList>

#include "foundation/StringArrayStoreW.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_events;
int g_answer = 0;
bool g_tick = true;

int recordBox(void *, const char16_t *content, const char16_t *title, unsigned, const char16_t *instruction,
              QVTDInfo *info)
{
    const QString caption = QString::fromUtf16(title);
    if (caption == QLatin1String("Vandrel: Welcome!")) {
        EXPECT_EQ(QString::fromUtf16(instruction), QStringLiteral("What would you like to do?"));
        QStringList links;
        info->customButtons->toStringArray(links);
        EXPECT_EQ(links, (QStringList{QStringLiteral("&Continue using Vandrel Lite"),
                                      QStringLiteral("View &Getting Started Documentation"),
                                      QStringLiteral("Validate a &URL"), QStringLiteral("Validate a &local document")}));
        EXPECT_NE(info->displayFlags & vandrel::taskbox::CommandLinks, 0u);
        // The box shows the option as stored; the user leaves it or flips it.
        const bool shown = info->displayFlags & vandrel::taskbox::VerifyChecked;
        g_events.push_back(shown ? "welcome (ticked)" : "welcome (unticked)");
        info->result = g_tick ? 1 : 0;
        return g_answer;
    }
    g_events.push_back(QString::fromUtf16(content).toStdString());
    return vandrel::taskbox::Ok;
}

class WelcomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "welcome_dialog_test";
        static char *argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
        new prgclass(prgptr);
        g_events.clear();
        vandrel::setMessageBoxHandler(&recordBox);
        actions.helpTopic = [](const char16_t *topic) {
            g_events.push_back("help " + QString::fromUtf16(topic).toStdString());
        };
        actions.openFromWeb = [] { g_events.push_back("open from the web"); };
        actions.openFile = [] { g_events.push_back("open"); };
    }
    void TearDown() override
    {
        HideSplash().reset();
        vandrel::setMessageBoxHandler(nullptr);
        delete prgptr;
    }
    WelcomeActions actions;
};

const std::string kReminder = "Don't forget, after the document is opened, just press F6 to validate it.";

TEST_F(WelcomeTest, EachChoiceStartsItsStepAndTheOptionFollowsTheBox)
{
    const struct {
        int answer;
        bool tick;
        std::vector<std::string> after; // what follows the dialog
    } cases[] = {
        {100, true, {}},
        {101, true, {"help getting_started.htm"}},
        {102, false, {kReminder, "open from the web"}},
        {103, true, {kReminder, "open"}},
        {vandrel::taskbox::Cancel, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        g_events.clear();
        g_answer = c.answer;
        g_tick = c.tick;
        const bool before = prgptr->iface->Flags5 & 0x40000;
        EXPECT_EQ(ShowWelcomeDialog(nullptr, actions), c.answer);
        std::vector<std::string> expected{before ? "welcome (ticked)" : "welcome (unticked)"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(g_events, expected);
        EXPECT_EQ((prgptr->iface->Flags5 & 0x40000) != 0, c.tick);
    }
}

// The splash's window made ahead by PrepareSplash: built, hidden, with no
// text yet (the fonts may not be loaded).
QWidget *preparedSplash()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("SplashForm") && widget != SplashForm)
            return widget;
    return nullptr;
}

TEST_F(WelcomeTest, SplashShowsOnlyWhenItsOptionIsOnAndTheStartIsNotMinimised)
{
    const struct {
        bool option;
        bool minimised;
        bool prepared; // its window made ahead
        bool shown;
    } cases[] = {{true, false, false, true}, {false, false, false, false}, {true, true, false, false},
                 {true, false, true, true},  {false, false, true, false},  {true, true, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.option) + std::to_string(c.minimised) + std::to_string(c.prepared));
        HideSplash().reset();
        prgptr->iface->Flags5 = c.option ? (prgptr->iface->Flags5 | 0x100) : (prgptr->iface->Flags5 & ~0x100u);
        prgptr->vol->flags = c.minimised ? (prgptr->vol->flags | RunFlag::StartMinimised)
                                         : (prgptr->vol->flags & ~RunFlag::StartMinimised);
        QWidget *ahead = nullptr;
        if (c.prepared) {
            PrepareSplash();
            ahead = preparedSplash();
            EXPECT_EQ(ahead != nullptr, c.shown);
            if (ahead) {
                EXPECT_FALSE(ahead->isVisible());
                EXPECT_TRUE(ahead->testAttribute(Qt::WA_WState_Created));
                EXPECT_EQ(ahead->windowTitle(), QStringLiteral("Vandrel Lite v15.0600"));
            }
        }
        ShowSplash();
        EXPECT_EQ(SplashForm != nullptr, c.shown);
        EXPECT_EQ(preparedSplash(), nullptr); // taken, or freed
        if (ahead) {
            EXPECT_EQ(SplashForm, ahead);
        }
        EXPECT_EQ(ShowSplashStatus(u"Initializing syntax parsers..."), c.shown);
        if (c.shown) {
            EXPECT_TRUE(SplashForm->isVisible());
            EXPECT_EQ(SplashForm->status(), QStringLiteral("Initializing syntax parsers..."));
            EXPECT_EQ(SplashForm->windowTitle(), QStringLiteral("Vandrel Lite v15.0600"));
            for (const char *label : {"LoadingLabel", "Copyright", "ZNTHomeLinkLabel"})
                EXPECT_FALSE(SplashForm->findChild<QLabel *>(QLatin1String(label))->text().isEmpty()) << label;
            TSplashForm *first = SplashForm;
            ShowSplash(); // one at a time
            EXPECT_EQ(SplashForm, first);
        }
    }
    HideSplash().reset();
    EXPECT_EQ(SplashForm, nullptr);
}

// A start that ends before the main window is built frees the window made
// ahead; a start that goes on builds a splash of its own.
TEST_F(WelcomeTest, ASplashMadeAheadAndNotShownIsFreed)
{
    HideSplash().reset();
    prgptr->iface->Flags5 |= 0x100;
    prgptr->vol->flags &= ~RunFlag::StartMinimised;
    PrepareSplash();
    QPointer<QWidget> ahead = preparedSplash();
    ASSERT_NE(ahead, nullptr);
    PrepareSplash(); // one at a time
    EXPECT_EQ(preparedSplash(), ahead.data());
    DropPreparedSplash();
    EXPECT_TRUE(ahead.isNull());
    ShowSplash();
    ASSERT_NE(SplashForm, nullptr);
    EXPECT_TRUE(SplashForm->isVisible());
    HideSplash().reset();
}

// Until the program is ready, a status runs the waiting events of the
// window system (the start runs on this thread) unless another text follows
// at once; once it is ready the event loop runs them, and a status only
// repaints the splash, when its text is new: events run there would leave
// the keys typed meanwhile waiting, and a repaint waits for the X server.
TEST_F(WelcomeTest, ASplashStatusRunsWaitingEventsOnlyUntilTheProgramIsReady)
{
    prgptr->iface->Flags5 |= 0x100;
    prgptr->vol->flags &= ~RunFlag::StartMinimised;
    ShowSplash();
    ASSERT_NE(SplashForm, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (!(SplashForm->windowHandle() && SplashForm->windowHandle()->isExposed()) && clock.elapsed() < 5000)
        QApplication::processEvents();
    ASSERT_TRUE(SplashForm->windowHandle()->isExposed());
    int paints = 0;
    struct PaintCounter : QObject {
        int &paints;
        explicit PaintCounter(int &p) : paints(p) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter(paints);
    auto *label = SplashForm->findChild<QWidget *>(QStringLiteral("StatusLabel"));
    ASSERT_NE(label, nullptr);
    label->installEventFilter(&counter);
    const struct {
        bool ready;
        bool runEvents;
        const char16_t *text;
        bool ran;
        bool painted;
    } cases[] = {
        {false, true, u"Running...", true, true},
        {false, false, u"Finishing up...", false, true}, // another text follows at once
        {true, true, u"Finishing up...", false, false},  // on the screen already
        {true, true, u"Done.", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + (c.ready ? " ready" : " starting"));
        prgptr->vol->ready = c.ready ? 1 : 0;
        bool ran = false;
        paints = 0;
        QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        EXPECT_TRUE(ShowSplashStatus(c.text, c.runEvents));
        EXPECT_EQ(SplashForm->status(), QString::fromUtf16(c.text));
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(paints > 0, c.painted);
        QApplication::processEvents();
        EXPECT_TRUE(ran);
    }
}

} // namespace
