// Saves a picture of a page validated in the main window, with the results
// window open and a message selected, for people to look at
// (docs/validated.png); not a test. Run under Xvfb:
//   HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1280x800x24"
//     build/tests/validated_screenshot tests/mainwindow/fixtures/validate-faults.html docs/validated.png
// The validator engine is the real one beside the program.
#include "core/MessageSink.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "engine/EngineBinding.h"
#include "instance/SingleInstance.h"
#include "mainwindow/ResultsWindow.h"
#include "mainwindow/TZNTQEForm.h"
#include "startup/StartupChecks.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

int realEngine(QWidget *owner)
{
    return loadDLL(owner, 0);
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: validated_screenshot <page.html> <file.png>\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vandrel Lite"));
    QApplication::setQuitOnLastWindowClosed(false);
    new prgclass(prgptr);
    vandrel::instance::SingleInstance instance;
    bool stop = true;
    if (StartupChecks(instance, stop) != 0)
        return 1;
    // The program folder (engine, schemes) is build/bin beside build/tests.
    const QString programDir = qEnvironmentVariableIsSet("VANDREL_PROGRAM_DIR")
                                   ? qEnvironmentVariable("VANDREL_PROGRAM_DIR")
                                   : QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
    prgptr->globalConfig.programFolder = StrStoreW(programDir.toStdU16String().c_str());
    TZNTQEForm::loadEngine = &realEngine;
    auto *form = new TZNTQEForm();
    if (!prgptr->vol->engineModule)
        return 1;
    form->InitMainWindowExtras(instance);
    form->resize(1200, 760);
    form->startIdleProcessing();
    settle(1500);

    const std::u16string page = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toStdU16String();
    AddNewFileTabParmClass parms(page.c_str(), -1, 0);
    if (form->AddNewFileTab(parms) != 0)
        return 1;
    form->ToolsValidateClick(nullptr);
    settle(300);
    vandrel::mainwindow::ResultsWindow *results = form->resultsWindow();
    // With the option "select text" the flagged text shows selected.
    prgptr->iface->Flags2V45 |= 0x2000;
    if (results->rowCount() > 2)
        results->selectRow(2);
    // The editor takes the focus, as after Next Message, so the caret shows.
    form->activateWindow();
    if (form->ActiveEditView)
        form->ActiveEditView->setFocus();
    settle(200); // the line's flash is over when the picture is taken
    const QPixmap picture = form->screen()->grabWindow(0, form->x(), form->y(), form->width(), form->height());
    const bool saved = picture.save(QString::fromLocal8Bit(argv[2]));
    delete form;
    delete prgptr;
    prgptr = nullptr;
    return saved ? 0 : 1;
}
