#include "startup/StartupChecks.h"

#include "startup/CommandProcessor.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/Settings.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "foundation/QVRegistryExW.h"
#include "instance/HandOverLine.h"
#include "instance/RuntimeFolder.h"
#include "instance/SingleInstance.h"

#include <QFileInfo>
#include <QLockFile>

namespace vandrel::startup {

QString engineWindowLockPath(const QString &runtimeFolder)
{
    return runtimeFolder + QStringLiteral("/engine-options.lock");
}

bool engineWindowOpen(const QString &runtimeFolder)
{
    if (runtimeFolder.isEmpty())
        return false;
    // A holder always has its file there. Without one nothing is taken:
    // taking the lock writes the file and waits for the disk to have it.
    if (!QFileInfo::exists(engineWindowLockPath(runtimeFolder)))
        return false;
    // A lock left by a process that is gone counts as stale and is taken
    // over here, so only a live holder keeps the start back.
    QLockFile lock(engineWindowLockPath(runtimeFolder));
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
}

EngineWindowLock::EngineWindowLock(const QString &runtimeFolder)
{
    if (runtimeFolder.isEmpty())
        return;
    lock_ = std::make_unique<QLockFile>(engineWindowLockPath(runtimeFolder));
    if (!lock_->tryLock(0))
        lock_.reset();
}

EngineWindowLock::~EngineWindowLock() = default;

bool EngineWindowLock::held() const
{
    return lock_ && lock_->isLocked();
}

} // namespace vandrel::startup

namespace {

using namespace vandrel::startup;
using vandrel::instance::HandOverStatus;
using vandrel::instance::SingleInstance;

void status(const char16_t *text)
{
    if (showStartupStatus)
        showStartupStatus(text, 0);
}

// Hands line (empty: "-BringToFront") to the running instance. A line that
// cannot be delivered is reported; the start ends with 7 either way.
void postToRunningInstance(SingleInstance &instance, const StrStoreW &line)
{
    const std::u16string text = vandrel::instance::absoluteFileNames(line.view(), &isCommandWord);
    const auto result = instance.handOver(text);
    if (result.status == HandOverStatus::Sent)
        return;
    const StrStoreW content(result.error);
    vandrel::showTaskMessage(nullptr, content.text(), u"Vandrel: Command Line Not Handed Over",
                             vandrel::taskbox::StyleError & 0xFFFF, u"The command line was not handed over.",
                             nullptr);
}

bool askToRunAnotherInstance()
{
    QVTDInfo info;
    info.setFooterInfo(
        u"This question can be disabled in the 'Startup' page at 'Options->Editor Options'.", 0);
    const int answer = vandrel::showTaskMessage(
        nullptr,
        u"Another instance of Vandrel is already running.\n\nNote that running another instance is not "
        u"recommended due to potential conflicts among running instances when changing program options and/or "
        u"disabling/enabling flags.\n\nDo you still want to run another instance?",
        u"Vandrel: Run Another Instance?", 0x10024, u"Run another instance?", &info);
    return answer != vandrel::taskbox::No;
}

} // namespace

int RunCommandLineOperation(void *, const StrStoreW &line)
{
    prgptr->vol->hasCommandLine = 1;
    const std::u16string_view view = line.view();
    // Until the associations can be removed, "-x" is no operation and the
    // line is queued like any other.
    if (removeFileAssociationsSilently && view.size() >= 2 && view[0] == u'-' && (view[1] == u'x' || view[1] == u'X')) {
        removeFileAssociationsSilently();
        return 0;
    }
    prgptr->vol->queueCommand(line, 1);
    return 1;
}

int StartupChecks(SingleInstance &instance, bool &stop)
{
    stop = true;
    volatileclass &vol = *prgptr->vol;
    interfaceclass &iface = *prgptr->iface;

    QString folderError;
    if (instance.start(&folderError) == SingleInstance::Role::Secondary) {
        if (!vol.commandLine.isEmpty()) {
            postToRunningInstance(instance, vol.commandLine);
            return ExitHandedOver;
        }
        if (!(iface.Flags2V45 & 0x10000000) || !askToRunAnotherInstance()) {
            postToRunningInstance(instance, StrStoreW());
            return ExitHandedOver;
        }
        // The user wants another instance: it listens beside the first.
        instance.listenAlongside(&folderError);
    }

    QString folder = instance.folder();
    if (folder.isEmpty())
        folder = vandrel::instance::runtimeFolder(&folderError);
    if (engineWindowOpen(folder)) {
        vandrel::showTaskMessage(
            nullptr, u"Before running Vandrel Lite, both the options dialog box and Configuration Editor must be closed.",
            u"Vandrel: Close Window First", 0x10040, u"Please close window.", nullptr);
        return ExitEngineWindowOpen;
    }

    if (vol.hasCommandLine && RunCommandLineOperation(nullptr, vol.commandLine) != 1)
        return ExitCommandLineOperation;

    status(u"Reading settings...");
    if (!LoadConfiguration())
        return ExitSettingsUnreadable;

    QVRegistryExW *registry = prgptr->globalConfig.registry;
    registry->reset(false);
    registry->registry->setRootKey(HKEY_CURRENT_USER);
    registry->openKey(kProductKey, true);
    registry->close();

    ++vol.ProgramRuns;
    iface.Flags40 &= ~0x800u;
    stop = false;
    return ExitNormal;
}
