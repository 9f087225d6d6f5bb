// What idle passes and the main window's timers read and do: the main
// window implements this; the order and the counting live in IdleScheduler.
#pragma once

#include <cstddef>
#include <string_view>

namespace vandrel::mainwindow {

class IdleHost {
public:
    virtual ~IdleHost() = default;

    // The common guard: the program object and the run-time state exist,
    // the program is not exiting and the application not terminating.
    virtual bool guardPasses() const = 0;
    virtual bool ready() const = 0;
    virtual bool quitRequested() const = 0;    // run-time flag 0x8
    virtual bool engineLoadFailed() const = 0; // run-time flag 0x100
    // A modal dialog is open: its loop is running this pass or timer.
    virtual bool modalDialogOpen() const = 0;
    // Closing runs the exit sequence.
    virtual void closeMainWindow() = 0;

    // Start-up work of the first passes.
    virtual void FinishStartup() = 0; // sets ready
    virtual void LoadEngineConfigOnIdle() = 0;
    virtual void PrepareSystemImagesAndWelcome() = 0;
    virtual void ShowOsNoticeAndCheckUpdates() = 0;

    // The command queue.
    virtual std::size_t commandQueueSize() const = 0;
    virtual void ProcessQueuedCommands() = 0;
    virtual void queueCommand(std::u16string_view line, int mode) = 0;

    // The rest of a pass, in order; a pass without an editor view to judge
    // ends before enabling the commands.
    virtual bool hasViewToJudge() const = 0;
    virtual void enableCommands() = 0;             // and remembers the window bounds
    virtual void refreshResultsIfLinesChanged() = 0;
    virtual void updateInserters() = 0;
    virtual void checkLongLines() = 0;             // the one-time long-line hint
    virtual void disposeLeftovers() = 0;           // closed documents, finished transfers

    // Five-minute work.
    virtual void saveRecentLists() = 0;
    virtual void SaveOpenDocumentList(int flags) = 0;
    virtual void SaveSearchHistory() = 0;
    virtual void closeRegistryKey() = 0;
    virtual bool updateDue() const = 0;              // run-time flag 0x2
    virtual bool askToCheckForNewVersion() const = 0; // option Flags40 0x8000000
    virtual bool quietStart() const = 0;             // run-time flag 0x40
    virtual bool CanRunHourlyUpdateCheck() const = 0;

    // The welcome dialog waits until the user is in an editor: ready, the
    // focus inside the main window and an editor view its active control,
    // with neither the start-up tips nor a modal window up.
    virtual bool userIsInAnEditor() const = 0;
    virtual void ShowWelcomeDialog() = 0;
};

} // namespace vandrel::mainwindow
