// Saves a picture of the main window with the whole menu bar and the Edit
// menu open over a page (docs/menus.png), for people to look at; not a test.
// Run under Xvfb:
//   HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1280x800x24"
//     build/tests/menus_screenshot tests/mainwindow/fixtures/journey.html docs/menus.png
#include "core/prgclass.h"
#include "instance/SingleInstance.h"
#include "mainwindow/TZNTQEForm.h"
#include "window_screenshot_support.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <cstdio>

namespace {

bool takePicture(TZNTQEForm *form, const char *path)
{
    form->activateWindow();
    // A fresh home has no inserter files yet; the picture is of the menus.
    form->SetStatusMessage(u"", 0x1);
    vandrel::test::settle(300);

    QMenu *edit = form->commands().menu("Edit1");
    if (!edit) {
        std::fputs("no Edit menu\n", stderr);
        return false;
    }
    form->menuBar()->setActiveAction(edit->menuAction());
    vandrel::test::settle(800);
    const bool saved = vandrel::test::saveWindowPicture(form, path);
    edit->hide();
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    return vandrel::test::pictureProgram(argc, argv, "menus_screenshot", takePicture);
}
