// Saves a picture of the spell-check dialog over a page in the main window,
// for people to look at (docs/spell-check.png); not a test. Run under Xvfb:
//   HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1280x800x24"
//     build/tests/spell_check_screenshot tests/editing/fixtures/spelling_page.html docs/spell-check.png
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "engine/EngineBinding.h"
#include "instance/SingleInstance.h"
#include "mainwindow/SpellCheckDialog.h"
#include "mainwindow/TZNTQEForm.h"
#include "screenshot_support.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <cstdio>

namespace {

int realEngine(QWidget *owner) { return loadDLL(owner, 0); }

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: spell_check_screenshot <page.html> <file.png>\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    vandrel::instance::SingleInstance instance;
    if (!vandrel::test::startLikeTheProgram(instance))
        return 1;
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
    // Only the window and the dialog in the picture (the start-up tips go).
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != form && window->isVisible())
            window->hide();
    form->activateWindow();
    if (form->ActiveEditView) {
        form->ActiveEditView->setFocus();
        form->ActiveEditView->setCaretPosition(0);
    }
    vandrel::test::settle(300);
    bool saved = false;
    // The dialog shows its second question (the first was ignored), then the
    // picture of the screen around the window is taken and the check ends.
    vandrel::mainwindow::SpellCheckDialog::execHook = [&](vandrel::mainwindow::SpellCheckDialog &dialog) {
        dialog.ignore();
        dialog.show();
        dialog.move(form->x() + 420, form->y() + 250);
        vandrel::test::settle(600);
        saved = vandrel::test::saveWindowPicture(form, argv[2]);
        dialog.cancel();
    };
    form->QVSpellCheckInForm(nullptr, 0x5); // no end message
    delete form;
    delete prgptr;
    prgptr = nullptr;
    return saved ? 0 : 1;
}
