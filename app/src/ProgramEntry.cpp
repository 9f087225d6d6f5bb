#include "app/ProgramEntry.h"

#include "core/MessageSink.h"
#include "core/TaskBoxModel.h"
#include "core/prgclass.h"
#include "core/ui/TaskMessageBox.h"
#include "core/volatileclass.h"
#include "documents/TFileEncodingDlg.h"
#include "foundation/CharacterTables.h"
#include "foundation/Exception.h"
#include "instance/SingleInstance.h"
#include "engine/EngineBinding.h"
#include "mainwindow/TZNTQEForm.h"
#include "startup/CommandLine.h"
#include "startup/StartupChecks.h"

#include <QApplication>
#include <QFile>

#include <exception>
#include <optional>

namespace {

// What escapes an event handler is reported in an error box, and the program
// carries on.
void reportException(const QString &text)
{
    const std::u16string content = text.toStdU16String();
    vandrel::showTaskMessage(nullptr, content.c_str(), u"Vandrel Lite", vandrel::taskbox::StyleError,
                             u"", nullptr);
}

void reportCurrentException()
{
    try {
        throw;
    } catch (const Exception &error) {
        reportException(QString::fromStdU16String(error.message()));
    } catch (const std::exception &error) {
        reportException(QString::fromUtf8(error.what()));
    } catch (...) {
        reportException(QStringLiteral("Unknown exception."));
    }
}

class VandrelApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            reportCurrentException();
            return false;
        }
    }
};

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

void installMessageBoxes()
{
    g_boxLog = qEnvironmentVariable("VANDREL_MESSAGE_BOX_LOG");
    if (g_boxLog.isEmpty())
        vandrel::installTaskMessageBox();
    else
        vandrel::setMessageBoxHandler(&loggedBox);
    if (qEnvironmentVariable("VANDREL_TEST_ENGINE") == QLatin1String("stand-in"))
        TZNTQEForm::loadEngine = &standInEngine;
    else {
        TZNTQEForm::loadEngine = &loadValidatorEngine;
        TZNTQEForm::loadEngineConfig = &loadDLLConfig;
    }
}

int startupStatus(const char16_t *text, int flags)
{
    return ZNTQEForm ? ZNTQEForm->ShowStartupStatus(text, flags) : 0;
}

} // namespace

int programEntry(int argc, char **argv)
{
    // The toolkit takes the options it knows out of argv: the command line
    // is copied first.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));

    VandrelApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vandrel Lite"));
    QApplication::setQuitOnLastWindowClosed(false);
    installMessageBoxes();
    vandrel::startup::showStartupStatus = &startupStatus;

    int exitCode = vandrel::startup::ExitNormal;
    bool stop = true;
    bool loopRan = false;

    new prgclass(prgptr);
    prgptr->vol->commandLine = vandrel::startup::joinArguments(arguments);
    PreparseCommandLine();
    std::optional<QString> title;
    if (prgptr->vol->msgWindowTitle)
        title = prgptr->vol->msgWindowTitle->toQString();
    vandrel::instance::SingleInstance instance(title);

    TZNTQEForm *form = nullptr;
    try {
        // The help topics are pages in the program folder's Documentation/.
        initCharacterTables();
        ReadEarlyInterfaceFlags();
        exitCode = StartupChecks(instance, stop);
        if (!stop) {
            form = new TZNTQEForm();
            FileEncodingDlg = new TFileEncodingDlg(form);
            form->InitMainWindowExtras(instance);
            form->ShowStartupStatus(u"Running...", 0);
        }
        if (!stop) {
            loopRan = true;
            form->startIdleProcessing();
            QApplication::exec();
        }
    } catch (...) {
        if (!form)
            ZNTQEForm = nullptr; // the constructor did not finish
        reportCurrentException();
    }

    // Not built yet: the splash, closed here.
    if (!loopRan) {
        // What was already posted is handled once; no window is shown.
        try {
            QCoreApplication::processEvents();
        } catch (...) {
            reportCurrentException();
        }
    }
    // Not built yet: the update-check state, closed here.
    instance.server().close();
    delete ZNTQEForm;
    ZNTQEForm = nullptr;
    delete prgptr;
    prgptr = nullptr;
    return exitCode;
}
