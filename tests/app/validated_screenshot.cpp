// Saves a picture of a page validated in the main window, with the results
// window open and a message selected, for people to look at
// (docs/validated.png); not a test. Run under Xvfb:
//   HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1280x800x24"
//     build/tests/validated_screenshot tests/mainwindow/fixtures/journey.html docs/validated.png
// The validator engine is the real one beside the program.
#include "core/MessageSink.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "engine/EngineBinding.h"
#include "instance/SingleInstance.h"
#include "mainwindow/ResultsWindow.h"
#include "mainwindow/TZNTQEForm.h"
#include "screenshot_support.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

int realEngine(QWidget *owner)
{
    return loadDLL(owner, 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: validated_screenshot <page.html> <file.png>\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    vandrel::instance::SingleInstance instance;
    if (!vandrel::test::startLikeTheProgram(instance))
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
    vandrel::test::settle(1500);

    const std::u16string page = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toStdU16String();
    AddNewFileTabParmClass parms(page.c_str(), -1, 0);
    if (form->AddNewFileTab(parms) != 0)
        return 1;
    form->ToolsValidateClick(nullptr);
    vandrel::test::settle(300);
    vandrel::mainwindow::ResultsWindow *results = form->resultsWindow();
    // With the option "select text" the flagged text shows selected.
    prgptr->iface->Flags2V45 |= 0x2000;
    if (results->rowCount() > 2)
        results->selectRow(2);
    // The editor takes the focus, as after Next Message, so the caret shows.
    form->activateWindow();
    if (form->ActiveEditView)
        form->ActiveEditView->setFocus();
    vandrel::test::settle(200); // the line's flash is over when the picture is taken
    const bool saved = vandrel::test::saveWindowPicture(form, argv[2]);
    delete form;
    delete prgptr;
    prgptr = nullptr;
    return saved ? 0 : 1;
}
