// The checks at start-up that decide whether this process runs on: hand the
// command line to a running instance (7), refuse while the engine's options
// window is open (10), run the command-line operation (6), read the settings
// (1); else 0 and the start goes on.
#pragma once

#include "foundation/StrStoreW.h"

#include <QString>
#include <memory>

class QLockFile;

namespace vandrel::instance {
class SingleInstance;
}

namespace vandrel::startup {

// Exit codes of the program.
enum ExitCode : int {
    ExitNormal = 0,
    ExitSettingsUnreadable = 1,
    ExitCommandLineOperation = 6,
    ExitHandedOver = 7,
    ExitEngineWindowOpen = 10,
};

// While the engine's options window or its configuration editor is open,
// whoever opens it holds a QLockFile at this path in the instances' runtime
// folder ("engine-options.lock").
QString engineWindowLockPath(const QString &runtimeFolder);
// True when a live process holds that lock.
bool engineWindowOpen(const QString &runtimeFolder);

// Held while this process shows the engine's options window. A folder that
// cannot be used holds nothing.
class EngineWindowLock {
public:
    explicit EngineWindowLock(const QString &runtimeFolder);
    ~EngineWindowLock();
    EngineWindowLock(const EngineWindowLock &) = delete;
    EngineWindowLock &operator=(const EngineWindowLock &) = delete;
    bool held() const;

private:
    std::unique_ptr<QLockFile> lock_;
};

// How a start tells the user what it is doing (the splash, later the status
// line); installed by the window layer. Null: nothing is shown.
inline int (*showStartupStatus)(const char16_t *text, int flags) = nullptr;
// Removes the file associations silently; installed by the layer that adds
// them. Null: the program cannot remove them, and "-x" is no operation.
inline void (*removeFileAssociationsSilently)() = nullptr;

} // namespace vandrel::startup

// The second start's run: with stop set on entry, cleared only when the start
// goes on (result 0). instance is started here: it finds the running
// instance or becomes the one later starts find.
int StartupChecks(vandrel::instance::SingleInstance &instance, bool &stop);

// "-x"/"-X" as the first two characters, while the program can remove the
// associations: they are removed and the start ends (0). Anything else is
// queued at the front (1).
int RunCommandLineOperation(void *owner, const StrStoreW &line);
