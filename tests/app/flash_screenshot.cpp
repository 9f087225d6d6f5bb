// Saves a picture of a validated page with its message lines coloured and
// the line of the selected message flashing (docs/flash.png), for people to
// look at; not a test. Run under Xvfb:
//   HOME=$(mktemp -d) xvfb-run -a -s "-screen 0 1280x800x24"
//     build/tests/flash_screenshot tests/mainwindow/fixtures/journey.html docs/flash.png
// The validator engine is the real one beside the program.
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "instance/SingleInstance.h"
#include "mainwindow/ResultsWindow.h"
#include "mainwindow/TZNTQEForm.h"
#include "window_screenshot_support.h"

#include <QApplication>

namespace {

bool takePicture(TZNTQEForm *form, const char *path)
{
    form->ToolsValidateClick(nullptr);
    // The flash of the first problem's line, where validation put the caret,
    // is over before a message is chosen; that message's flash lasts long
    // enough for the picture.
    vandrel::test::settle(1500);
    prgptr->config->EditorFocusTime = 60000;
    vandrel::mainwindow::ResultsWindow *results = form->resultsWindow();
    if (results->rowCount() > 3)
        results->selectRow(3);
    form->activateWindow();
    if (form->ActiveEditView)
        form->ActiveEditView->setFocus();
    vandrel::test::settle(300);
    return vandrel::test::saveWindowPicture(form, path);
}

} // namespace

int main(int argc, char **argv)
{
    return vandrel::test::pictureProgram(argc, argv, "flash_screenshot", takePicture);
}
