// Saves a picture of the main window after start-up for people to look at
// (docs/main-window.png), its first menu open; not a test. Run under Xvfb
// with a registry store of its own, so that the window takes the default
// bounds of the screen:
//   VANDREL_REGISTRY_DIR=$(mktemp -d) xvfb-run -a -s "-screen 0 1280x800x24"
//     build/tests/main_window_screenshot docs/main-window.png (one command)
// The engine counts as loaded through the stand-in of unattended runs.
#include "core/MessageSink.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "instance/SingleInstance.h"
#include "mainwindow/TZNTQEForm.h"
#include "screenshot_support.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>

#include <cstdio>

namespace {
int g_module = 0;
int standInEngine(QWidget *)
{
    prgptr->vol->engineModule = &g_module;
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: main_window_screenshot <file.png>\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    vandrel::instance::SingleInstance instance;
    if (!vandrel::test::startLikeTheProgram(instance))
        return 1;
    TZNTQEForm::loadEngine = &standInEngine;
    auto *form = new TZNTQEForm();
    form->InitMainWindowExtras(instance);
    form->ShowLastStartupStatuses();
    form->startIdleProcessing();
    vandrel::test::settle(1500);
    // The first menu of the menu bar is shown open.
    if (QMenuBar *bar = form->menuBar(); bar && !bar->actions().isEmpty()) {
        QAction *first = bar->actions().constFirst();
        bar->setActiveAction(first);
        vandrel::test::settle(500);
    }
    const bool saved = vandrel::test::saveWindowPicture(form, argv[1]);
    delete form;
    delete prgptr;
    prgptr = nullptr;
    return saved ? 0 : 1;
}
