#include "app/ProgramEntry.h"

#include "app/ProgramHooks.h"
#include "app/SessionBusAddress.h"

#include "core/MessageSink.h"
#include "core/TaskBoxModel.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "dialogs/WelcomeDialog.h"
#include "documents/DocumentSchemes.h"
#include "engine/EngineBinding.h"
#include "foundation/CharacterTables.h"
#include "foundation/Exception.h"
#include "instance/SingleInstance.h"
#include "mainwindow/InserterPreload.h"
#include "mainwindow/TZNTQEForm.h"
#include "platform/RegistryStore.h"
#include "startup/CommandLine.h"
#include "startup/StartupChecks.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>

#include <fontconfig/fontconfig.h>

#include <exception>
#include <optional>
#include <thread>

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

// The font configuration and its caches are read while the program reads
// its settings, not on the first text the window measures (fontconfig sets
// itself up once however many threads ask). Not earlier: beside the
// toolkit's own start (the display plugin and its libraries loaded) it only
// slows that down.
void setUpFontConfiguration()
{
    FcInit();
}

// The menu bar's constructor looks for its extension button's image among
// every image format's plugin, and asks the session bus whether the desktop
// shows the menus itself: the plugins are loaded and the bus connected here,
// while the settings are read. The toolkit hands plugins loaded on any
// thread over to the main one.
void prepareMenuBar(bool sessionBus)
{
    QImageReader::supportedImageFormats();
    if (sessionBus)
        QDBusConnection::sessionBus();
}

// The fonts the first texts are drawn in, the application's own and its bold
// (the splash's and the window's): the font database is filled and both are
// loaded here, while the session bus is still being reached. The window's
// first text waits for the bus's first answer; the fonts loaded after it.
void loadFirstFonts()
{
    const QString sample = QStringLiteral("Loading");
    QFont font = QApplication::font();
    QFontMetrics(font).horizontalAdvance(sample);
    font.setBold(true);
    QFontMetrics(font).horizontalAdvance(sample);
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
} // namespace

int programEntry(int argc, char **argv)
{
    // The toolkit takes the options it knows out of argv: the command line
    // is copied first.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));

    // It may set the environment: before the toolkit starts its threads.
    vandrel::app::adoptSessionBusFromDisplay();
    VandrelApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vandrel Lite"));
    QApplication::setQuitOnLastWindowClosed(false);
    installProgramHooks();
    // Work the first screen needs, each on a thread of its own while this
    // thread does other start-up work; waited for when the threads go.
    std::jthread fonts(setUpFontConfiguration);
    std::jthread menuBarNeeds(
        [sessionBus = QGuiApplication::platformName() == QLatin1String("xcb")] { prepareMenuBar(sessionBus); });

    int exitCode = vandrel::startup::ExitNormal;
    bool stop = true;
    bool loopRan = false;

    // The settings read from here until the window is up see one state of
    // the settings store (a write of ours or the end brings it up to date).
    std::optional<vandrel::RegistryReadBurst> settingsBurst(std::in_place);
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
            preloadEngine();
            vandrel::mainwindow::preloadInserterFiles();
            // While the font configuration is still being read.
            DocumentSchemes::prepareFileTypeTable(prgptr->globalConfig.programFolder.toQString());
            PrepareSplash();
            fonts.join();
            loadFirstFonts();
            form = new TZNTQEForm();
            // The encoding dialog is made when a save first asks for it.
            form->InitMainWindowExtras(instance);
            settingsBurst.reset();
            form->ShowLastStartupStatuses();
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

    settingsBurst.reset();
    DropPreparedSplash();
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
    finishEnginePreload();
    vandrel::mainwindow::discardInserterPreload();
    delete ZNTQEForm;
    ZNTQEForm = nullptr;
    delete prgptr;
    prgptr = nullptr;
    return exitCode;
}
