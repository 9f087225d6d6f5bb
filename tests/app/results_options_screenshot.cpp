// Saves a picture of a validated page with the results list's pop-up menu
// open on its Options submenu (docs/results-options.png), for people to look
// at; not a test. Run under Xvfb:
//   HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1280x800x24"
//     build/tests/results_options_screenshot tests/mainwindow/fixtures/journey.html docs/results-options.png
#include "core/prgclass.h"
#include "instance/SingleInstance.h"
#include "mainwindow/ResultsWindow.h"
#include "mainwindow/TZNTQEForm.h"
#include "window_screenshot_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>

#include <cstdio>

namespace {

bool takePicture(TZNTQEForm *form, const char *path)
{
    form->ToolsValidateClick(nullptr);
    vandrel::test::settle(300);
    form->activateWindow();
    form->SetStatusMessage(u"", 0x1);

    vandrel::mainwindow::ResultsWindow *results = form->resultsWindow();
    QMenu *options = form->commands().menu("ResultsPopupOptionsPopup");
    if (!results || !options || results->rowCount() == 0) {
        std::fputs("no results or no Options submenu\n", stderr);
        return false;
    }
    // A taller results panel, so that the pop-up and its submenu open below
    // the first row and still fit inside the window's picture.
    if (auto *split = form->findChild<QSplitter *>(QStringLiteral("EditorAndResultsPanel"))) {
        const int whole = split->height();
        split->setSizes({whole - 330, 330});
        vandrel::test::settle(200);
    }
    results->selectRow(0);
    // The pop-up opens where a right-click on the list's first row would.
    QTreeWidget *list = results->ResultsListView;
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    const QPoint at = list->viewport()->mapToGlobal(QPoint(row.left() + 200, row.center().y()));
    emit list->customContextMenuRequested(list->viewport()->mapFromGlobal(at));
    vandrel::test::settle(300);
    QMenu *popup = results->ResultsPopupMenu;
    popup->setActiveAction(options->menuAction());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(popup, &right);
    vandrel::test::settle(800);
    const bool saved = vandrel::test::saveWindowPicture(form, path);
    options->hide();
    popup->hide();
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    return vandrel::test::pictureProgram(argc, argv, "results_options_screenshot", takePicture);
}
