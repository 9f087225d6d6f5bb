#include "app/ProgramHooks.h"

#include "core/FileAssociations.h"
#include "core/MessageSink.h"
#include "core/TaskBoxModel.h"
#include "core/prgclass.h"
#include "core/ui/WindowHelpers.h"
#include "core/volatileclass.h"
#include "engine/EngineBinding.h"
#include "mainwindow/TZNTQEForm.h"
#include "startup/StartupChecks.h"

#include <QFile>
#include <QString>

namespace {

// ---- Seams for unattended runs (tests, screenshots) ----
//
// VANDREL_MESSAGE_BOX_LOG=<file>: no message box is shown; each is appended
// to the file (title, instruction, content, then a line "----") and answered
// with its first standard button, as a user pressing Enter would.
// VANDREL_TEST_ENGINE=stand-in: the engine counts as loaded without a
// library, for runs that need a running window before the engine binding
// exists.

QString g_boxLog;

int loggedBox(void *, const char16_t *content, const char16_t *title, unsigned style, const char16_t *instruction,
              QVTDInfo *)
{
    QFile log(g_boxLog);
    if (log.open(QIODevice::Append | QIODevice::WriteOnly)) {
        auto line = [&log](const char16_t *text) {
            log.write(QString::fromUtf16(text ? text : u"").toUtf8());
            log.write("\n");
        };
        line(title);
        line(instruction);
        line(content);
        log.write("----\n");
    }
    const auto buttons = vandrel::taskbox::standardButtonsForStyle(style);
    return buttons.empty() ? vandrel::taskbox::Ok : buttons.front();
}

int standInEngine(QWidget *)
{
    static int module = 0;
    prgptr->vol->engineModule = &module;
    return 0;
}

// The validator engine from the program folder; a failure has shown its box
// and queued the quit.
int loadValidatorEngine(QWidget *owner)
{
    return loadDLL(owner, 0);
}

int startupStatus(const char16_t *text, int flags)
{
    return ZNTQEForm ? ZNTQEForm->ShowStartupStatus(text, flags) : 0;
}

// Help addresses go to the engine while its entry point is bound.
std::optional<bool> engineHelp(QWidget *owner, int command, const char16_t *address)
{
    if (!pfnZNTDisplayHelpW)
        return std::nullopt;
    return pfnZNTDisplayHelpW(owner, command, address, 0) >= 0;
}

} // namespace

void preloadEngine()
{
    if (TZNTQEForm::loadEngine == &loadValidatorEngine)
        preloadEngineLibrary();
}

void installProgramHooks()
{
    vandrel::installCoreUserInterface();
    engineDisplayHelp = &engineHelp;
    vandrel::startup::showStartupStatus = &startupStatus;
    vandrel::startup::removeFileAssociationsSilently = [] { RemoveFileAssociations(nullptr, false); };
    g_boxLog = qEnvironmentVariable("VANDREL_MESSAGE_BOX_LOG");
    if (!g_boxLog.isEmpty())
        vandrel::setMessageBoxHandler(&loggedBox);
    if (qEnvironmentVariable("VANDREL_TEST_ENGINE") == QLatin1String("stand-in"))
        TZNTQEForm::loadEngine = &standInEngine;
    else {
        TZNTQEForm::loadEngine = &loadValidatorEngine;
        TZNTQEForm::loadEngineConfig = &loadDLLConfig;
    }
}
