// Idle passes and the main window's timers, on test timers: no waiting.
#include "manual_time.h"

#include "mainwindow/IdleScheduler.h"

#include <QString>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace vandrel::mainwindow;
using vandrel::test::ManualTimers;

namespace {

// Stands in for the window. Queries return plain fields that a test sets beforehand; actions
// append their name to one shared log, so an expectation checks the order of the calls as well as
// their presence.
struct FakeHost : IdleHost {
    bool guardPasses() const override { return guard; }
    bool ready() const override { return isReady; }
    bool quitRequested() const override { return quit; }
    bool engineLoadFailed() const override { return engineFailed; }
    bool modalDialogOpen() const override { return modal; }
    void closeMainWindow() override { log.push_back("close"); }

    // Sets isReady, the answer of ready(), so the pass after this one finds the start finished and
    // does not call it again.
    void FinishStartup() override
    {
        log.push_back("FinishStartup");
        isReady = true;
    }
    void LoadEngineConfigOnIdle() override { log.push_back("LoadEngineConfigOnIdle"); }
    void PrepareSystemImagesAndWelcome() override { log.push_back("PrepareSystemImagesAndWelcome"); }
    void ShowOsNoticeAndCheckUpdates() override { log.push_back("ShowOsNoticeAndCheckUpdates"); }

    std::size_t commandQueueSize() const override { return queue.size(); }
    // Like the command processor: runs entries until the queue is empty or
    // an entry stops the run; does nothing while "another thread" holds
    // the lock.
    void ProcessQueuedCommands() override
    {
        // Logged before the lock is looked at, so a run that could do nothing still shows as
        // "process" in the log.
        log.push_back("process");
        if (lockHeldElsewhere)
            return;
        while (!queue.empty()) {
            // Copied, not referenced: pop_front destroys the element that the comparisons below
            // still need.
            const std::u16string entry = queue.front();
            queue.pop_front();
            // Stops with the remaining entries left in the queue. The pass that ran it sees the
            // change through quitRequested().
            if (entry == u"-Quit") {
                quit = true;
                return;
            }
            if (entry == u"-PAUSE")
                return;
        }
    }
    // Logs the line and the mode as one entry: u"-CheckForUpdates" with mode 0 becomes "queue
    // -CheckForUpdates 0". The size is passed along because a view need not end in a null
    // character.
    void queueCommand(std::u16string_view line, int mode) override
    {
        log.push_back("queue " + QString::fromUtf16(line.data(), qsizetype(line.size())).toStdString() + " " +
                      std::to_string(mode));
        queue.emplace_back(line);
    }

    bool hasViewToJudge() const override { return view; }
    void enableCommands() override { log.push_back("enable"); }
    void refreshResultsIfLinesChanged() override { log.push_back("results"); }
    void updateInserters() override { log.push_back("inserters"); }
    void checkLongLines() override { log.push_back("longLines"); }
    void disposeLeftovers() override { log.push_back("dispose"); }

    void saveRecentLists() override { log.push_back("recent"); }
    void SaveOpenDocumentList(int flags) override { log.push_back("openList " + std::to_string(flags)); }
    void SaveSearchHistory() override { log.push_back("searchHistory"); }
    void closeRegistryKey() override { log.push_back("closeKey"); }
    bool updateDue() const override { return due; }
    bool askToCheckForNewVersion() const override { return ask; }
    bool quietStart() const override { return quiet; }
    bool CanRunHourlyUpdateCheck() const override { return canRunHourly; }

    bool userIsInAnEditor() const override { return inEditor; }
    void ShowWelcomeDialog() override { log.push_back("welcome"); }

    // The defaults describe a window that has not finished its start. In the next group due, ask
    // and canRunHourly are true and quiet is false, the one combination that leads to the update
    // question, so a test changes a single field to rule it out.
    bool guard = true, isReady = false, quit = false, engineFailed = false, modal = false, view = true;
    bool lockHeldElsewhere = false;
    bool due = true, ask = true, quiet = false, canRunHourly = true, inEditor = false;
    std::deque<std::u16string> queue;
    std::vector<std::string> log;

    int count(const std::string &entry) const { return int(std::count(log.begin(), log.end(), entry)); }
    // Hands over the log and starts a new one, so each expectation covers only the calls since the
    // last take(). The clear() is needed because a moved-from vector is valid but its content is
    // unspecified.
    std::vector<std::string> take()
    {
        auto out = std::move(log);
        log.clear();
        return out;
    }
};

using Log = std::vector<std::string>;

// The scheduler is declared last because it is built from the other members: it is constructed
// after them and destroyed before them. Its draw function holds this, so a Fixture must stay where
// it was made.
struct Fixture {
    FakeHost host;
    ManualTimers timers;
    std::vector<quint32> draws; // what the 1-in-100 draw returns, in turn
    IdleScheduler scheduler{host, timers, [this](quint32 bound) {
                                EXPECT_EQ(bound, 100u);
                                // With no draw prepared the answer is 50. Only a draw of 0
                                // disposes of leftovers, so tests that don't care about the draw
                                // never see "dispose".
                                if (draws.empty())
                                    return quint32(50);
                                const quint32 d = draws.front();
                                draws.erase(draws.begin());
                                return d;
                            }};
};

} // namespace

// Sixty passes on a host that starts out not ready. The four entries that every full pass logs are
// filtered out, which leaves the one-shot work together with the number of the pass that did it.
TEST(IdlePass, TheFirstPassesFinishTheStartUp)
{
    Fixture f;
    f.scheduler.ApplicationEvents1Idle();
    EXPECT_EQ(f.host.take(), (Log{"FinishStartup", "enable", "results", "inserters", "longLines"}));
    EXPECT_EQ(f.scheduler.idlePassCount(), 1u);

    // Keeping the pass number makes a step that runs a pass early or late fail, and one that runs
    // twice shows up as an extra pair.
    std::vector<std::pair<unsigned, std::string>> oneShots;
    for (unsigned pass = 2; pass <= 60; ++pass) {
        f.scheduler.ApplicationEvents1Idle();
        for (const std::string &entry : f.host.take()) {
            if (entry != "enable" && entry != "results" && entry != "inserters" && entry != "longLines")
                oneShots.emplace_back(pass, entry);
        }
    }
    EXPECT_EQ(oneShots, (std::vector<std::pair<unsigned, std::string>>{
                            {2, "LoadEngineConfigOnIdle"},
                            {3, "PrepareSystemImagesAndWelcome"},
                            {10, "ShowOsNoticeAndCheckUpdates"}}));
    // The count stops at the limit instead of following the passes, and sixty passes must be
    // enough to get there.
    EXPECT_EQ(f.scheduler.idlePassCount(), IdleScheduler::kPassCountLimit);
}

// The queue runs before the window closes, so a queued "-Quit" still takes effect. The host is not
// ready here, yet FinishStartup is not called and the pass is not counted.
TEST(IdlePass, AFailedEngineLoadRunsTheQueueAndCloses)
{
    Fixture f;
    f.host.engineFailed = true;
    f.host.queue = {u"-Quit"};
    f.scheduler.ApplicationEvents1Idle();
    EXPECT_EQ(f.host.take(), (Log{"process", "close"}));
    EXPECT_TRUE(f.host.quit);
    EXPECT_EQ(f.scheduler.idlePassCount(), 0u);
}

TEST(IdlePass, QuitClosesTheWindowButNeverBeneathAModalDialog)
{
    Fixture f;
    f.host.isReady = true;
    f.host.quit = true;
    f.host.modal = true;
    // Gives a wrongly running pass something to do: it would log "process" and fail the empty-log
    // check below.
    f.host.queue = {u"doc.html"};
    f.scheduler.ApplicationEvents1Idle();
    f.scheduler.Timer1Timer();
    EXPECT_EQ(f.host.take(), Log{}) << "nothing runs while the quit waits";
    f.host.modal = false;
    f.scheduler.ApplicationEvents1Idle();
    EXPECT_EQ(f.host.take(), Log{"close"});
    // The timer closes on its own account, without a pass. The fake only logs the call and keeps
    // quit set, which is why a second "close" can appear.
    f.scheduler.Timer1Timer();
    EXPECT_EQ(f.host.take(), Log{"close"});
}

// The pass compares the queue's size around the run. From two entries to one, or one to none, it
// ends before enabling commands; if the size stays the same, it goes on.
TEST(IdlePass, TheQueueRunsAndAShrunkQueueEndsThePass)
{
    Fixture f;
    f.host.isReady = true;
    f.host.queue = {u"-PAUSE", u"doc.html"};
    f.scheduler.ApplicationEvents1Idle();
    // "-PAUSE" is taken off and stops the run, so the size falls from 2 to 1. This was pass 1,
    // though it ended early, so the one-shot work of pass 2 comes next.
    EXPECT_EQ(f.host.take(), Log{"process"});
    EXPECT_EQ(f.host.queue.size(), 1u);
    // The one-shot work of a pass comes before its queue run.
    f.scheduler.ApplicationEvents1Idle();
    EXPECT_EQ(f.host.take(), (Log{"LoadEngineConfigOnIdle", "process"}));
    f.scheduler.ApplicationEvents1Idle();
    // Pass 3 finds an empty queue, so there is no "process" entry and the rest of the pass runs.
    EXPECT_EQ(f.host.take(), (Log{"PrepareSystemImagesAndWelcome", "enable", "results", "inserters", "longLines"}));

    // A processor that finds its lock held leaves the queue; the pass goes on.
    f.host.queue = {u"doc.html"};
    f.host.lockHeldElsewhere = true;
    f.scheduler.ApplicationEvents1Idle();
    EXPECT_EQ(f.host.take(), (Log{"process", "enable", "results", "inserters", "longLines"}));
}

TEST(IdlePass, GuardViewAndTheOneInAHundredDraw)
{
    Fixture f;
    f.host.isReady = true;
    f.host.guard = false;
    f.scheduler.ApplicationEvents1Idle();
    EXPECT_EQ(f.host.take(), Log{});
    EXPECT_EQ(f.scheduler.idlePassCount(), 0u);

    f.host.guard = true;
    f.host.view = false;
    // A draw of 0 would dispose of leftovers, so the empty log also shows that a pass without a
    // view ends before that step.
    f.draws = {0};
    f.scheduler.ApplicationEvents1Idle();
    EXPECT_EQ(f.host.take(), Log{}) << "no view: the pass ends before enabling";

    f.host.view = true;
    // Replaces the whole list, so a draw left over from the pass above can't shift these three.
    f.draws = {5, 0, 99};
    int disposals = 0;
    for (int i = 0; i < 3; ++i) {
        f.scheduler.ApplicationEvents1Idle();
        // Counts instead of comparing whole logs, because these are passes 2 to 4 and the first
        // two also log their one-shot work.
        disposals += f.host.count("dispose");
        if (i == 1) {
            EXPECT_EQ(f.host.log.back(), "dispose");
        }
        // Without emptying the log, the "dispose" of the second round would be counted again in
        // the third and give 2.
        f.host.take();
    }
    EXPECT_EQ(disposals, 1);
}

TEST(Timers, TheQuitTimerRunsOnlyWhileAQuitWaitsAndClosesWithinTwoSeconds)
{
    Fixture f;
    f.host.isReady = true;
    f.host.view = true;
    // No quit pending: passes leave no timer to wake the program.
    f.scheduler.ApplicationEvents1Idle();
    EXPECT_FALSE(f.scheduler.Timer1().isActive());
    // The pass that runs "-Quit" starts it; it closes two seconds later.
    f.host.queue = {u"-Quit"};
    f.scheduler.ApplicationEvents1Idle();
    ASSERT_TRUE(f.scheduler.Timer1().isActive());
    EXPECT_EQ(f.scheduler.Timer1().interval(), 2000);
    // One millisecond short of the interval, then the last one: this pins the close to exactly
    // 2000 ms after the pass that ran "-Quit".
    f.timers.advance(1999);
    EXPECT_EQ(f.host.count("close"), 0);
    f.timers.advance(1);
    EXPECT_EQ(f.host.count("close"), 1);
    EXPECT_FALSE(f.scheduler.Timer1().isActive());

    // Beneath a modal dialog the quit waits, the timer ticking, until the
    // dialog is gone.
    Fixture g;
    g.host.isReady = true;
    g.host.quit = true;
    g.host.modal = true;
    g.scheduler.ApplicationEvents1Idle();
    ASSERT_TRUE(g.scheduler.Timer1().isActive());
    // Three ticks of 2000 ms go by under the dialog without closing and without stopping the
    // timer; the next tick after the dialog is gone closes.
    g.timers.advance(6000);
    EXPECT_EQ(g.host.count("close"), 0);
    g.host.modal = false;
    g.timers.advance(2000);
    EXPECT_EQ(g.host.count("close"), 1);
    EXPECT_FALSE(g.scheduler.Timer1().isActive());
}

TEST(Timers, FiveMinuteTicksSaveAndAskForUpdatesOnTheTwelfthOnly)
{
    Fixture f;
    f.host.isReady = true;
    f.scheduler.startFiveMinuteTimer();
    EXPECT_EQ(f.scheduler.FiveMinuteTimer().interval(), 300000);
    std::vector<unsigned> updateTicks;
    // Thirty ticks pass tick 24 too, so a question repeated every twelve ticks, not asked just
    // once, would be caught.
    for (unsigned tick = 1; tick <= 30; ++tick) {
        f.timers.advance(300000);
        ASSERT_EQ(f.scheduler.fiveMinuteTickCount(), tick);
        const Log log = f.host.take();
        // The search history is saved on even ticks only, between the open-document list and the
        // closing of the registry key.
        const Log expected = tick % 2 == 0 ? Log{"recent", "openList 2", "searchHistory", "closeKey"}
                                           : Log{"recent", "openList 2", "closeKey"};
        if (tick == 12) {
            Log withQuestion = expected;
            withQuestion.push_back("queue -CheckForUpdates 0");
            EXPECT_EQ(log, withQuestion);
        } else {
            EXPECT_EQ(log, expected) << "tick " << tick;
        }
    }

    // Each condition of the question, on its own.
    struct Case {
        bool due, ask, quiet, canRun, asks;
    };
    // The first row meets all conditions; each further row breaks exactly one of them, so a
    // failure names the condition that is not looked at.
    const Case cases[] = {{true, true, false, true, true},   {false, true, false, true, false},
                          {true, false, false, true, false}, {true, true, true, true, false},
                          {true, true, false, false, false}};
    for (const Case &c : cases) {
        Fixture g;
        g.host.due = c.due;
        g.host.ask = c.ask;
        g.host.quiet = c.quiet;
        g.host.canRunHourly = c.canRun;
        g.scheduler.startFiveMinuteTimer();
        // A single jump of one hour must deliver all twelve ticks, since the question belongs to
        // the twelfth.
        g.timers.advance(12 * 300000);
        EXPECT_EQ(g.host.count("queue -CheckForUpdates 0"), c.asks ? 1 : 0)
            << c.due << c.ask << c.quiet << c.canRun;
    }

    // Ticks during shut-down do nothing and are not counted.
    Fixture h;
    h.host.guard = false;
    h.scheduler.startFiveMinuteTimer();
    h.timers.advance(300000);
    EXPECT_EQ(h.scheduler.fiveMinuteTickCount(), 0u);
    EXPECT_EQ(h.host.take(), Log{});
}

TEST(Timers, TheWelcomeDialogWaitsUntilTheUserIsInAnEditor)
{
    Fixture f;
    f.host.isReady = true;
    // The first try comes after 100 ms. A try that finds the user elsewhere changes the interval
    // to 10000 ms and leaves the timer running; a try that shows the dialog stops it.
    f.scheduler.startWelcomeTimer();
    ASSERT_NE(f.scheduler.welcomeTimer(), nullptr);
    EXPECT_EQ(f.scheduler.welcomeTimer()->interval(), 100);
    f.timers.advance(100);
    EXPECT_EQ(f.host.count("welcome"), 0);
    EXPECT_TRUE(f.scheduler.welcomeTimer()->isActive());
    EXPECT_EQ(f.scheduler.welcomeTimer()->interval(), 10000);
    f.host.inEditor = true;
    f.timers.advance(9999);
    EXPECT_EQ(f.host.count("welcome"), 0);
    f.timers.advance(1);
    EXPECT_EQ(f.host.count("welcome"), 1);
    EXPECT_FALSE(f.scheduler.welcomeTimer()->isActive());
    // Six retry intervals more, to show that the stopped timer brings no second dialog.
    f.timers.advance(60000);
    EXPECT_EQ(f.host.count("welcome"), 1);
}

// Each activation updates the inserters first and then queues the check with mode 2. With the
// guard failing, activation does neither.
TEST(Timers, ActivationQueuesOneFileTimeCheck)
{
    Fixture f;
    f.scheduler.FormActivate();
    EXPECT_EQ(f.host.take(), (Log{"inserters", "queue -CheckForFileTimeChange 2"}));
    f.host.guard = false;
    f.scheduler.FormActivate();
    EXPECT_EQ(f.host.take(), Log{});
}
