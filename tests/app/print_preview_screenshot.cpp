// Saves a picture of the print preview of a page (docs/print-preview.png),
// for people to look at; not a test. Run under Xvfb:
//   HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1280x800x24"
//     build/tests/print_preview_screenshot tests/mainwindow/fixtures/journey.html docs/print-preview.png
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "instance/SingleInstance.h"
#include "mainwindow/TZNTQEForm.h"
#include "platform/EditView.h"
#include "window_screenshot_support.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

bool takePicture(TZNTQEForm *form, const char *path)
{
    form->activateWindow();
    form->ActiveEditView->setFocus();
    vandrel::test::settle(300);
    prgptr->config->PrintFlags = 0x3; // line numbers and folded text
    bool saved = false;
    QTimer::singleShot(1500, [&] {
        QWidget *preview = QApplication::activeModalWidget();
        if (!preview)
            return;
        preview->move(0, 0);
        preview->resize(1100, 760);
        vandrel::test::settle(800);
        saved = vandrel::test::saveWindowPicture(preview, path);
        preview->close();
    });
    form->FilePrintPreviewClick(nullptr);
    if (!saved)
        std::fputs("no preview\n", stderr);
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    return vandrel::test::pictureProgram(argc, argv, "print_preview_screenshot", takePicture);
}
