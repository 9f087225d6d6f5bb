// Saves a picture of the HTML inserter toolbar with one of its menus open over
// a page (docs/inserter-toolbar.png), for people to look at; not a test. Run
// under Xvfb:
//   HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1280x800x24"
//     build/tests/inserter_screenshot tests/mainwindow/fixtures/journey.html docs/inserter-toolbar.png
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "engine/EngineBinding.h"
#include "instance/SingleInstance.h"
#include "mainwindow/TZNTQEForm.h"
#include "window_screenshot_support.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>

namespace {

bool takePicture(TZNTQEForm *form, const char *path)
{
    form->activateWindow();
    vandrel::test::settle(300);

    QToolBar *html = nullptr;
    for (QToolBar *bar : form->findChildren<QToolBar *>())
        if (bar->objectName().contains(QStringLiteral("HTML"), Qt::CaseInsensitive) ||
            bar->objectName().contains(QStringLiteral("Tag"), Qt::CaseInsensitive))
            html = bar;
    if (!html) {
        std::fputs("no HTML inserter toolbar\n", stderr);
        return false;
    }
    html->show();
    vandrel::test::settle(300);
    QToolButton *withMenu = nullptr;
    // The fullest menu shows the most of what the toolbar offers (each menu
    // gets its items when it first opens).
    for (QToolButton *button : html->findChildren<QToolButton *>())
        if (button->menu())
            emit button->menu()->aboutToShow();
    for (QToolButton *button : html->findChildren<QToolButton *>())
        if (button->menu() && button->isVisible() &&
            (!withMenu || button->menu()->actions().size() > withMenu->menu()->actions().size()))
            withMenu = button;
    if (!withMenu) {
        std::fputs("no inserter menu\n", stderr);
        return false;
    }
    withMenu->menu()->popup(withMenu->mapToGlobal(QPoint(0, withMenu->height())));
    vandrel::test::settle(600);
    const bool saved = vandrel::test::saveWindowPicture(form, path);
    withMenu->menu()->hide();
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    return vandrel::test::pictureProgram(argc, argv, "inserter_screenshot", takePicture);
}
