// Opening documents from the web in the main window, offscreen: an "http:"
// name handed over like a command-line name, File > Open from the Web
// through its dialog, and replies that open nothing.
#include "http_test_server.h"
#include "window_test_support.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "platform/EditDocument.h"
#include "web/TOpenFromWebForm.h"
#include "web/fileinfoextraclass.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vandrel::test;

namespace {

QStringList g_instructions;

int recordBox(void *, const char16_t *, const char16_t *, unsigned, const char16_t *instruction, QVTDInfo *info)
{
    QString text = instruction ? QString::fromUtf16(instruction) : QString();
    if (info && info->instruction.length > 0)
        text = info->instruction.toQString();
    g_instructions << text;
    return vandrel::taskbox::Ok;
}

bool waitUntil(const std::function<bool()> &done, int limitMs = 8000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

class WebWindow : public testing::Test {
protected:
    static void SetUpTestSuite() { startOffscreenApplication("web_window_test"); }
    void SetUp() override
    {
        g_instructions.clear();
        vandrel::setMessageBoxHandler(&recordBox);
        new prgclass(prgptr);
        pointProgramFolderAtBuild();
        prgptr->vol->configHandle = 1; // no engine configuration to ask
        TZNTQEForm::loadEngine = &standInEngine;
        form = new TZNTQEForm();
        form->scheduler().ApplicationEvents1Idle();
        prgptr->vol->ready = 1;
        server.setHandler([](const HttpTestRequest &request) {
            if (request.target == "/empty")
                return HttpTestReply::page(200, "OK", "text/html", "");
            if (request.target == "/missing")
                return HttpTestReply::page(404, "Not Found", "text/html", "");
            return HttpTestReply::page(200, "OK", "text/html; charset=utf-8",
                                       "<!DOCTYPE html>\n<title>caf\xc3\xa9</title>\n");
        });
    }
    void TearDown() override
    {
        prgptr->vol->configHandle = -1;
        closeWindowAndProgram();
    }
    QTabBar *strip() const { return form->findChild<QTabBar *>(QStringLiteral("LMDTabControl1")); }
    QString caption() const { return strip()->tabText(strip()->currentIndex()); }
    QStringList receivedFiles() const
    {
        QStringList files;
        for (const QString &dir : QDir(QDir::tempPath()).entryList({"vandrel-web-*"}, QDir::Dirs))
            files += QDir(QDir::tempPath() + "/" + dir).entryList(QDir::Files);
        return files;
    }

    TZNTQEForm *form = nullptr;
    HttpTestServer server;
};

TEST_F(WebWindow, AnHttpNameOpensInATabThatKnowsItsOrigin)
{
    const QString url = server.url("/site/page.html");
    ASSERT_EQ(openInWindow(form, url, 0x10), 0);
    ASSERT_TRUE(waitUntil([&] { return caption() == "page.html"; })) << caption().toStdString();
    fileinfoclass *document = form->getCurrentFileInfo();
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->isWebDocument());
    ASSERT_TRUE(document->webOrigin);
    EXPECT_EQ(document->webOrigin->charset.toQString(), "utf-8");
    StrStoreW name;
    EXPECT_EQ(document->getName(name, 10).toQString(), url);
    EXPECT_EQ(document->fileType, 1);
    EXPECT_EQ(document->document->text(), QString::fromUtf8("<!DOCTYPE html>\n<title>caf\xc3\xa9</title>\n").toStdU16String());
    EXPECT_FALSE(document->document->isModified());
    EXPECT_TRUE(receivedFiles().isEmpty());
    EXPECT_EQ(strip()->count(), 1); // the blank document gave way
}

TEST_F(WebWindow, OpenFromTheWebAsksThenOpens)
{
    bool dialogSeen = false;
    QTimer::singleShot(50, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = dynamic_cast<TOpenFromWebForm *>(w)) {
                dialogSeen = true;
                dialog->URLCombo->setEditText(server.url("/form/index.htm"));
                dialog->OkButton->click();
            }
        }
    });
    QAction *action = form->commands().action("FileOpenFromTheWeb");
    ASSERT_TRUE(action);
    action->trigger();
    EXPECT_TRUE(dialogSeen);
    ASSERT_TRUE(waitUntil([&] { return caption() == "index.htm"; })) << caption().toStdString();
    EXPECT_TRUE(form->getCurrentFileInfo()->isWebDocument());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].header("User-Agent").startsWith("Vandrel Lite ("));
    EXPECT_EQ(prgptr->iface->webAddresses.at(0)->text.toQString(), server.url("/form/index.htm"));
    // No box of the dialog or of the transfer.
    for (const QString &instruction : g_instructions)
        EXPECT_TRUE(instruction != "URL needed." && instruction != "Error!" && !instruction.startsWith("Failed"))
            << instruction.toStdString();
}

TEST_F(WebWindow, EmptyAndFailedRepliesOpenNothing)
{
    struct Case {
        const char *path;
        QStringList instructions;
    };
    const Case cases[] = {
        {"/empty", {"Document is empty."}},
        {"/missing", {"Failed: 404 Not Found"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        g_instructions.clear();
        const int before = strip()->count();
        const std::u16string url = server.url(c.path).toStdU16String();
        ASSERT_EQ(openInWindow(form, QString::fromStdU16String(url), 0x10), 0);
        ASSERT_TRUE(waitUntil([&] { return !g_instructions.isEmpty(); }));
        waitUntil([] { return false; }, 200);
        EXPECT_EQ(g_instructions, c.instructions);
        EXPECT_EQ(strip()->count(), before);
        EXPECT_TRUE(receivedFiles().isEmpty());
        EXPECT_EQ(prgptr->vol->pendingWebRequest, nullptr);
    }
}

} // namespace
