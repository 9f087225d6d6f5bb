// Idle passes on a real event loop: one pass each time the loop is about to
// wait after doing something, none while it has nothing to do.
#include "mainwindow/IdleDriver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using vandrel::mainwindow::IdleDriver;

namespace {

QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "idle_driver_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Runs a local loop until ms have passed.
void runLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST(IdleDriver, AQuietLoopWaitsWithoutPasses)
{
    app();
    int passes = 0;
    IdleDriver driver([&] { ++passes; });
    driver.install();
    runLoopFor(300);
    // The first wait after installing runs one pass; then nothing happens
    // until the loop's own quit timer. A loop that spun would count
    // thousands.
    EXPECT_GE(passes, 1);
    EXPECT_LE(passes, 3);
}

TEST(IdleDriver, OnePassFollowsEachWake)
{
    app();
    int passes = 0;
    IdleDriver driver([&] { ++passes; });
    driver.install();
    QEventLoop loop;
    QTimer ticker;
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        if (++ticks == 20)
            loop.quit();
    });
    ticker.start(10);
    loop.exec();
    // One pass after installing, one after each of the first 19 ticks (the
    // 20th ends the loop before it waits again). On a loaded machine a tick
    // may be due before the loop waits, and the passes of two ticks merge;
    // never are there more passes than waits.
    EXPECT_GE(passes, 10);
    EXPECT_LE(passes, 21);
    EXPECT_EQ(driver.passCount(), quint64(passes));
}

TEST(IdleDriver, WhatAPassSendsItselfIsNoNewWork)
{
    app();
    QObject target;
    int passes = 0;
    IdleDriver driver([&] {
        ++passes;
        QEvent ping(QEvent::User);
        QCoreApplication::sendEvent(&target, &ping);
    });
    driver.install();
    runLoopFor(200);
    EXPECT_GE(passes, 1);
    EXPECT_LE(passes, 3);
}

namespace {

// A widget-like object that keeps a timer for itself (as an editor keeps the
// caret's blink) and repaints on each tick.
class Blinker : public QObject {
public:
    int ticks = 0;
    void start() { startTimer(10); }

protected:
    void timerEvent(QTimerEvent *) override
    {
        ++ticks;
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
    }
};

} // namespace

TEST(IdleDriver, AWidgetsOwnTimerAndPaintingMakeNoPasses)
{
    app();
    enum Source { WidgetTimer, ProgramTimer, SingleShot };
    struct Case {
        const char *what;
        Source source;
    } cases[] = {{"a widget's own timer", WidgetTimer}, {"the program's QTimer", ProgramTimer},
                 {"a single-shot timer", SingleShot}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int passes = 0;
        IdleDriver driver([&] { ++passes; });
        Blinker blinker;
        QTimer timer;
        int shots = 0;
        std::function<void()> shoot = [&] {
            if (++shots < 20)
                QTimer::singleShot(10, &blinker, shoot);
        };
        driver.install();
        if (c.source == WidgetTimer)
            blinker.start();
        else if (c.source == ProgramTimer)
            timer.start(10);
        else
            shoot();
        runLoopFor(300);
        if (c.source == WidgetTimer) {
            EXPECT_GE(blinker.ticks, 8);
            EXPECT_LE(passes, 3); // the first wait's, and the loop's own quit timer
        } else {
            EXPECT_GE(passes, 8); // one after most ticks
        }
    }
}

TEST(IdleDriver, PassesRunInsideANestedLoop)
{
    app();
    int passes = 0;
    int nestedPasses = 0;
    bool inNested = false;
    bool opened = false;
    IdleDriver driver([&] {
        ++passes;
        if (inNested)
            ++nestedPasses;
        if (opened)
            return;
        // The first pass opens a "modal dialog": a loop of its own that
        // runs until five ticks went by.
        opened = true;
        QEventLoop modal;
        QTimer ticker;
        int ticks = 0;
        QObject::connect(&ticker, &QTimer::timeout, &modal, [&] {
            if (++ticks == 5)
                modal.quit();
        });
        ticker.start(10);
        inNested = true;
        modal.exec();
        inNested = false;
    });
    driver.install();
    runLoopFor(100);
    EXPECT_GE(nestedPasses, 2);
    EXPECT_LE(nestedPasses, 6);
}

TEST(IdleDriver, NoPassesAfterUninstall)
{
    app();
    int passes = 0;
    IdleDriver driver([&] { ++passes; });
    driver.install();
    runLoopFor(20);
    const int before = passes;
    driver.uninstall();
    QTimer ticker;
    ticker.start(5);
    runLoopFor(50);
    EXPECT_EQ(passes, before);
}
