// Saves pictures of the options dialog (on its Fonts and Colors page, with
// the preview's message lines) and of the welcome dialog, for people to look
// at (docs/options.png, docs/welcome.png); not a test. Run under Xvfb:
//   HOME=$(mktemp -d) VANDREL_PROGRAM_DIR=build/bin xvfb-run -a -s "-screen 0 1280x800x24"
//     build/tests/option_dialogs_screenshot docs/options.png docs/welcome.png
#include "dialogs/EditorOptionsForm.h"
#include "dialogs/WelcomeDialog.h"

#include "core/Settings.h"
#include "core/prgclass.h"
#include "core/ui/WindowHelpers.h"
#include "documents/DocumentSchemes.h"
#include "schemes/parserclass.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool savePicture(QWidget *window, const char *file)
{
    const QPixmap picture =
        window->screen()->grabWindow(0, window->x(), window->y(), window->frameGeometry().width(),
                                     window->frameGeometry().height());
    return picture.save(QString::fromLocal8Bit(file));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: option_dialogs_screenshot <options.png> <welcome.png>\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vandrel Lite"));
    new prgclass(prgptr);
    LoadConfiguration();
    vandrel::installCoreUserInterface();
    const QString programDir = qEnvironmentVariableIsSet("VANDREL_PROGRAM_DIR")
                                   ? qEnvironmentVariable("VANDREL_PROGRAM_DIR")
                                   : QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
    DocumentSchemes::initFileTypeTable(programDir);

    bool saved = true;
    {
        TEditorOptionsForm form(nullptr);
        form.resize(860, 520);
        form.move(60, 60);
        form.show();
        form.selectPage(QStringLiteral("Fonts and Colors"));
        settle(800);
        saved = savePicture(&form, argv[1]) && saved;
    }
    // The welcome dialog is modal: the picture is taken while it waits.
    QTimer::singleShot(800, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible()) {
                saved = savePicture(dialog, argv[2]) && saved;
                dialog->reject();
            }
    });
    ShowWelcomeDialog(nullptr, WelcomeActions{});
    delete prgptr;
    prgptr = nullptr;
    return saved ? 0 : 1;
}
