// Saves a picture of the drag-and-drop window beside a page, with its menu
// open (docs/drop-window.png), for people to look at; not a test. Run under
// Xvfb:
//   HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1280x800x24"
//     build/tests/drop_window_screenshot tests/mainwindow/fixtures/journey.html docs/drop-window.png
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "instance/SingleInstance.h"
#include "mainwindow/DropWindows.h"
#include "mainwindow/TZNTQEForm.h"
#include "window_screenshot_support.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>

#include <cstdio>

namespace {

bool takePicture(TZNTQEForm *form, const char *path)
{
    form->move(0, 0);
    form->resize(1000, 640);
    // Both choices on, the window shown at the right of the page.
    prgptr->config->Flags40 |= 0x3;
    prgptr->iface->Flags40 |= 0x1000;
    prgptr->iface->DragDropWindowLeft = 600;
    prgptr->iface->DragDropWindowTop = 170;
    form->ToggleDragDropWindow();
    vandrel::test::settle(400);
    auto *drop = form->DragDropForm;
    if (!drop || !drop->isVisible()) {
        std::fputs("no drop window\n", stderr);
        return false;
    }
    drop->popupMenuOpening();
    drop->popupMenu()->popup(drop->mapToGlobal(QPoint(drop->width() / 2, drop->height())));
    vandrel::test::settle(600);
    const QPixmap picture = form->screen()->grabWindow(0, 0, 0, 1000, 640);
    const bool saved = picture.save(QString::fromLocal8Bit(path));
    drop->popupMenu()->hide();
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    return vandrel::test::pictureProgram(argc, argv, "drop_window_screenshot", takePicture);
}
