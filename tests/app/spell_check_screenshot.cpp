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
#include "window_screenshot_support.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

namespace {

bool takePicture(TZNTQEForm *form, const char *path)
{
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
        saved = vandrel::test::saveWindowPicture(form, path);
        dialog.cancel();
    };
    form->QVSpellCheckInForm(nullptr, 0x5); // no end message
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    return vandrel::test::pictureProgram(argc, argv, "spell_check_screenshot", takePicture);
}
