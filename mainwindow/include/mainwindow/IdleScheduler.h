// The main window's idle pass and timers: which start-up work runs on which
// pass, when the queue runs, when the window closes after a quit request,
// the five-minute saves with the hourly update question, and the welcome
// timer.
#pragma once

#include "mainwindow/Clock.h"
#include "mainwindow/IdleHost.h"

#include <memory>

namespace vandrel::mainwindow {

class IdleScheduler {
public:
    static constexpr int kQuitTimerMs = 2000;
    static constexpr int kFiveMinuteTimerMs = 300000;
    static constexpr int kWelcomeFirstMs = 100;
    static constexpr int kWelcomeRetryMs = 10000;
    // idlePassCount stops here.
    static constexpr unsigned kPassCountLimit = 50;
    // The hourly update question comes on this five-minute tick only.
    static constexpr unsigned kHourlyTick = 12;
    // One pass in this many frees what closed documents left behind.
    static constexpr quint32 kDisposalOdds = 100;

    IdleScheduler(IdleHost &host, TimerFactory &timers, RandomBelow random = systemRandom());
    ~IdleScheduler();
    IdleScheduler(const IdleScheduler &) = delete;
    IdleScheduler &operator=(const IdleScheduler &) = delete;

    // One idle pass.
    void ApplicationEvents1Idle();

    // Timer1 runs while a quit request waits: a pass that finds the quit
    // flag set and cannot close the window (a modal dialog is open), or that
    // set it by running the queue, starts it. Nothing else sets the flag, so
    // a program with no quit pending keeps no timer waking it.
    void startQuitTimer();
    // FiveMinuteTimer runs from the end of the start-up (FinishStartup).
    void startFiveMinuteTimer();
    // The welcome timer: made when the welcome dialog is wanted (pass 3).
    void startWelcomeTimer();

    void Timer1Timer();
    void FiveMinuteTimerTimer();
    void WelcomeTimerTick();
    // The main window became active.
    void FormActivate();

    unsigned idlePassCount() const { return idlePassCount_; }
    unsigned fiveMinuteTickCount() const { return fiveMinuteTickCount_; }
    const Timer &Timer1() const { return *timer1_; }
    const Timer &FiveMinuteTimer() const { return *fiveMinuteTimer_; }
    const Timer *welcomeTimer() const { return welcomeTimer_.get(); }

private:
    // Closes the window after a quit request, but never beneath a modal
    // dialog: the flag stays, the quit timer runs, and a later pass or tick
    // closes.
    void closeOnQuit();

    IdleHost &host_;
    TimerFactory &timers_;
    RandomBelow random_;
    std::unique_ptr<Timer> timer1_;
    std::unique_ptr<Timer> fiveMinuteTimer_;
    std::unique_ptr<Timer> welcomeTimer_;
    unsigned idlePassCount_ = 0;
    unsigned fiveMinuteTickCount_ = 0;
};

} // namespace vandrel::mainwindow
