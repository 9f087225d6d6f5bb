/*
 * Runs the main window's background work from idle passes and three timers, acting through
 * IdleHost. An idle pass handles quitting first, then the startup steps, then the queued commands,
 * and it refreshes commands and inserters only if the queue did not shrink. Passes and ticks that
 * find guardPasses false do nothing. A quit noticed by a pass or by the quit timer ends in
 * closeOnQuit, which waits while a modal dialog is open.
 */
#include "mainwindow/IdleScheduler.h"

namespace vandrel::mainwindow {

IdleScheduler::IdleScheduler(IdleHost &host, TimerFactory &timers, RandomBelow random)
    : host_(host), timers_(timers), random_(std::move(random)),
      timer1_(timers.makeTimer([this] { Timer1Timer(); })),
      fiveMinuteTimer_(timers.makeTimer([this] { FiveMinuteTimerTimer(); }))
{
}

IdleScheduler::~IdleScheduler() = default;

void IdleScheduler::closeOnQuit()
{
    // The window is not closed under an open dialog; the quit timer brings control back here
    // later.
    if (host_.modalDialogOpen()) {
        startQuitTimer();
        return;
    }
    timer1_->stop();
    host_.closeMainWindow();
}

void IdleScheduler::ApplicationEvents1Idle()
{
    if (!host_.guardPasses())
        return;
    if (host_.quitRequested()) {
        closeOnQuit();
        return;
    }
    if (!host_.ready()) {
        if (host_.engineLoadFailed()) {
            // The loader queued "-Quit"; running it sets the quit flag.
            host_.ProcessQueuedCommands();
            host_.closeMainWindow();
            return;
        }
        host_.FinishStartup();
    }

    // Startup work is spread over counted passes: pass 1 does nothing here, passes 2, 3 and 10
    // each do one step. The count stops at kPassCountLimit, so no step runs twice.
    if (idlePassCount_ < kPassCountLimit) {
        ++idlePassCount_;
        switch (idlePassCount_) {
        case 2:
            host_.LoadEngineConfigOnIdle();
            break;
        case 3:
            host_.PrepareSystemImagesAndWelcome();
            break;
        case 10:
            host_.ShowOsNoticeAndCheckUpdates();
            break;
        default:
            break;
        }
    }

    // The size before the run shows whether a command left the queue: if 3 became 2, the pass ends
    // and the refresh below waits for a later one.
    const std::size_t queued = host_.commandQueueSize();
    if (queued > 0) {
        host_.ProcessQueuedCommands();
        // A "-Quit" just run closes the window on the next pass or tick.
        if (host_.quitRequested())
            startQuitTimer();
        if (host_.commandQueueSize() < queued)
            return;
    }

    if (!host_.hasViewToJudge())
        return;
    host_.enableCommands();
    host_.refreshResultsIfLinesChanged();
    host_.updateInserters();
    host_.checkLongLines();
    if (random_(kDisposalOdds) == 0)
        host_.disposeLeftovers();
}

void IdleScheduler::startQuitTimer()
{
    // A running timer is left alone, so that frequent passes do not keep pushing its tick back.
    if (!timer1_->isActive())
        timer1_->start(kQuitTimerMs);
}

void IdleScheduler::startFiveMinuteTimer()
{
    fiveMinuteTimer_->start(kFiveMinuteTimerMs);
}

void IdleScheduler::startWelcomeTimer()
{
    if (!welcomeTimer_)
        welcomeTimer_ = timers_.makeTimer([this] { WelcomeTimerTick(); });
    welcomeTimer_->start(kWelcomeFirstMs);
}

void IdleScheduler::Timer1Timer()
{
    if (host_.guardPasses() && host_.quitRequested())
        closeOnQuit();
}

void IdleScheduler::FiveMinuteTimerTimer()
{
    if (!host_.guardPasses())
        return;
    ++fiveMinuteTickCount_;
    host_.saveRecentLists();
    host_.SaveOpenDocumentList(2);
    if (fiveMinuteTickCount_ % 2 == 0)
        host_.SaveSearchHistory();
    host_.closeRegistryKey();
    // The user is asked only after the tick and due tests pass, so the question cannot come on
    // other ticks.
    if (fiveMinuteTickCount_ == kHourlyTick && host_.updateDue() && host_.askToCheckForNewVersion() &&
        !host_.quietStart() && host_.CanRunHourlyUpdateCheck())
        host_.queueCommand(u"-CheckForUpdates", 0);
}

void IdleScheduler::WelcomeTimerTick()
{
    if (!host_.guardPasses() || !welcomeTimer_)
        return;
    if (host_.ready() && host_.userIsInAnEditor()) {
        welcomeTimer_->stop();
        host_.ShowWelcomeDialog();
    } else {
        welcomeTimer_->setInterval(kWelcomeRetryMs);
    }
}

void IdleScheduler::FormActivate()
{
    if (!host_.guardPasses())
        return;
    host_.updateInserters();
    host_.queueCommand(u"-CheckForFileTimeChange", 2);
}

} // namespace vandrel::mainwindow
