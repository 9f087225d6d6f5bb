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
#include "window_screenshot_support.h"

#include <QApplication>
#include <QDir>

namespace {

bool takePicture(TZNTQEForm *form, const char *path)
{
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
    return vandrel::test::saveWindowPicture(form, path);
}

} // namespace

int main(int argc, char **argv)
{
    return vandrel::test::pictureProgram(argc, argv, "validated_screenshot", takePicture);
}
