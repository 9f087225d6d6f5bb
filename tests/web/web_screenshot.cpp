// Saves pictures of the open-from-the-web dialog and of the progress window
// of a finished transfer for docs/; not a test. The transfer goes to a test
// server of its own on 127.0.0.1. Run under Xvfb with a registry store of
// its own (one command):
//   VANDREL_REGISTRY_DIR=$(mktemp -d) xvfb-run -a -s "-screen 0 1280x800x24"
//     build/tests/web_screenshot docs/open-from-web.png docs/web-progress.png
#include "http_test_server.h"

#include "core/MessageSink.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "mainwindow/TZNTQEForm.h"
#include "web/TOpenFromWebForm.h"
#include "web/TUpdateCheckForm.h"
#include "web/fileinfoextraclass.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {

int g_module = 0;
int standInEngine(QWidget *)
{
    prgptr->vol->engineModule = &g_module;
    return 0;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: web_screenshot <dialog.png> <progress.png>\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vandrel Lite"));
    QApplication::setQuitOnLastWindowClosed(false);
    new prgclass(prgptr);
    prgptr->vol->configHandle = 1; // no engine configuration: no proxy
    TZNTQEForm::loadEngine = &standInEngine;
    auto *form = new TZNTQEForm();
    form->show();
    form->scheduler().ApplicationEvents1Idle();
    prgptr->vol->ready = 1;
    prgptr->iface->Flags4 &= ~0x8u; // the progress window stays open

    vandrel::test::HttpTestServer server;
    server.setHandler([](const vandrel::test::HttpTestRequest &request) {
        if (request.target == "/start")
            return vandrel::test::HttpTestReply::redirect(302, "/articles/page.html",
                                                          {"Set-Cookie: session=4f2a9c; Path=/; HttpOnly"});
        return vandrel::test::HttpTestReply::page(200, "OK", "text/html; charset=utf-8",
                                                  "<!DOCTYPE html>\n<html lang=\"en\">\n<title>Page</title>\n"
                                                  "<p>Hello</p>\n</html>\n",
                                                  {"Server: test", "Cache-Control: no-cache"});
    });

    fileinfoextraclass *record = nullptr;
    bool first = false;
    {
        TOpenFromWebForm dialog(form);
        dialog.prepareToShow();
        dialog.URLCombo->setEditText(server.url("/start"));
        dialog.UseCredentialsCheck->setChecked(true);
        dialog.UsernameCombo->setEditText(QStringLiteral("editor"));
        dialog.PasswordEdit->setText(QStringLiteral("secret"));
        dialog.show();
        settle(500);
        first = dialog.grab().save(QString::fromLocal8Bit(argv[1]));
        record = dialog.BuildRequest();
    }

    form->startWebOpen(record, u"ZNTOpenFromWeb.txt", 0);
    settle(1500);
    bool second = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *progress = dynamic_cast<TUpdateCheckForm *>(w); progress && progress->isVisible())
            second = progress->grab().save(QString::fromLocal8Bit(argv[2]));
    delete form;
    delete prgptr;
    prgptr = nullptr;
    return first && second ? 0 : 1;
}
