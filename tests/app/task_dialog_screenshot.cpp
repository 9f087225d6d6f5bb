// Saves a picture of a message box as the program shows it: the question
// that File > Close asks about a changed page (docs/task-dialog.png), for
// people to look at; not a test. Run under Xvfb:
//   HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1280x800x24"
//     build/tests/task_dialog_screenshot tests/mainwindow/fixtures/journey.html docs/task-dialog.png
#include "core/ui/WindowHelpers.h"
#include "mainwindow/TZNTQEForm.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "window_screenshot_support.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdio>

namespace {

bool takePicture(TZNTQEForm *form, const char *path)
{
    vandrel::installCoreUserInterface();
    form->activateWindow();
    form->ActiveEditView->editDocument()->insertText(0, u"<!-- changed -->\n");
    bool saved = false;
    // The question is modal: it is taken, then cancelled, from inside its loop.
    QTimer::singleShot(1200, [&saved, path] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box) {
            std::fputs("no question came\n", stderr);
            return;
        }
        saved = box->grab().save(QString::fromLocal8Bit(path));
        box->reject();
    });
    QAction *close = form->commands().action("FileClose");
    if (!close) {
        std::fputs("no File > Close\n", stderr);
        return false;
    }
    close->trigger();
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    return vandrel::test::pictureProgram(argc, argv, "task_dialog_screenshot", takePicture);
}
