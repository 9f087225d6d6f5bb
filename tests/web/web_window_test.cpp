// Opening documents from the web in the main window, offscreen: an "http:"
// name handed over like a command-line name, File > Open from the Web
// through its dialog, replies that open nothing, and File > Reload of a page
// from the web with the real engine: fetched again, in the reply's charset,
// with its messages back.
#include "http_test_server.h"
#include "window_test_support.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "http/CurlLibrary.h"
#include "platform/EditDocument.h"
#include "web/TOpenFromWebForm.h"
#include "web/fileinfoextraclass.h"
#include "mainwindow/DocumentTabStrip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vandrel::test;

namespace {

// recordBox adds one entry to each list per box. SetUp clears only this one; a test that reads
// g_texts clears it itself.
QStringList g_instructions;
QStringList g_texts;

// Stands in for the box and answers OK at once, so nothing modal blocks the offscreen run.
int recordBox(void *, const char16_t *content, const char16_t *, unsigned, const char16_t *instruction, QVTDInfo *info)
{
    g_texts << (content ? QString::fromUtf16(content) : QString());
    QString text = instruction ? QString::fromUtf16(instruction) : QString();
    // A non-empty instruction in the info wins over the one passed as an argument.
    if (info && info->instruction.length > 0)
        text = info->instruction.toQString();
    // An empty instruction is added as well, so the length of the list is the number of boxes.
    g_instructions << text;
    return vandrel::taskbox::Ok;
}

// Turns the event loop in 10 ms slices until done() holds or the limit has passed. With a
// condition that is never true it serves as a plain pause of limitMs.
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

// The files received from the web and still lying in the private folders.
QStringList receivedFiles()
{
    // Looks into every vandrel-web-* folder under the temporary directory, whichever process made
    // it, and returns bare file names. A file left there by another run would count as well.
    QStringList files;
    for (const QString &dir : QDir(QDir::tempPath()).entryList({"vandrel-web-*"}, QDir::Dirs))
        files += QDir(QDir::tempPath() + "/" + dir).entryList(QDir::Files);
    return files;
}

// The window with the real engine of the program folder.
int realEngine(QWidget *owner)
{
    return loadDLL(owner, 0);
}

class WebWindow : public testing::Test {
protected:
    static void SetUpTestSuite() { startOffscreenApplication("web_window_test"); }
    void SetUp() override
    {
        g_instructions.clear();
        // Installed before the window starts, so that boxes raised during start-up are recorded as
        // well.
        vandrel::setMessageBoxHandler(&recordBox);
        if (usesRealEngine()) {
            form = startWindowAndProgram(&realEngine);
            // A fatal failure here makes GoogleTest skip the test body, yet TearDown still runs.
            ASSERT_NE(prgptr->vol->engineModule, nullptr);
        } else {
            form = startWindowAndProgram(&standInEngine);
            prgptr->vol->configHandle = 1; // no engine configuration to ask
        }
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
        // The handle 1 set in SetUp was not issued by an engine, so it is withdrawn before
        // closing. A handle from the real engine is left as it is.
        if (!usesRealEngine())
            prgptr->vol->configHandle = -1;
        closeWindowAndProgram();
    }
    // Asked from SetUp and not from a constructor, so the override of a derived fixture takes
    // effect.
    virtual bool usesRealEngine() const { return false; }
    DocumentTabStrip *strip() const { return form->findChild<DocumentTabStrip *>(QStringLiteral("LMDTabControl1")); }
    QString caption() const { return strip()->tabText(strip()->currentIndex()); }

    TZNTQEForm *form = nullptr;
    // As a member it is destroyed after TearDown, so the server is still there while the window
    // closes.
    HttpTestServer server;
};

TEST_F(WebWindow, AnHttpNameOpensInATabThatKnowsItsOrigin)
{
    const QString url = server.url("/site/page.html");
    ASSERT_EQ(openInWindow(form, url, 0x10), 0);
    // The 0 above is not taken to mean that the page is open; the test waits for the tab. The
    // caption is the last part of the path: "/site/page.html" gives "page.html".
    ASSERT_TRUE(waitUntil([&] { return caption() == "page.html"; })) << caption().toStdString();
    fileinfoclass *document = form->getCurrentFileInfo();
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->isWebDocument());
    ASSERT_TRUE(document->webOrigin);
    EXPECT_EQ(document->webOrigin->charset.toQString(), "utf-8");
    StrStoreW name;
    EXPECT_EQ(document->getName(name, 10).toQString(), url);
    EXPECT_EQ(document->fileType, 1);
    // The bytes C3 A9 must arrive as the single character U+00E9, with the LF line breaks
    // unchanged.
    EXPECT_EQ(document->document->text(), QString::fromUtf8("<!DOCTYPE html>\n<title>caf\xc3\xa9</title>\n").toStdU16String());
    EXPECT_FALSE(document->document->isModified());
    EXPECT_TRUE(receivedFiles().isEmpty());
    EXPECT_EQ(strip()->count(), 1); // the blank document gave way
}

TEST_F(WebWindow, OpenFromTheWebAsksThenOpens)
{
    bool dialogSeen = false;
    // Set up before the command is triggered, because trigger() returns only once the dialog has
    // closed. The timer fires inside the dialog's own event loop and fills it in from there.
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
    // Exactly one request: the page is fetched once, with no probe before it.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].header("User-Agent").startsWith("Vandrel Lite ("));
    EXPECT_EQ(prgptr->iface->webAddresses.at(0)->text.toQString(), server.url("/form/index.htm"));
    // No box of the dialog or of the transfer.
    for (const QString &instruction : g_instructions)
        EXPECT_TRUE(instruction != "URL needed." && instruction != "Error!" && !instruction.startsWith("Failed"))
            << instruction.toStdString();
}

// The HTTP library is opened when the first page is fetched. When it cannot
// be, File > Open from the Web says so in its box and opens nothing; once it
// can, the same command opens the page.
TEST_F(WebWindow, WithoutTheHttpLibraryOpenFromTheWebSaysSoAndOpensNothing)
{
    const QString usual = vandrel::http::curlLibraryFile();
    // The assertion inside leaves only this lambda, so the test that calls it carries on after a
    // failure.
    auto openThroughTheDialog = [&] {
        QTimer::singleShot(50, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = dynamic_cast<TOpenFromWebForm *>(w)) {
                    dialog->URLCombo->setEditText(server.url("/form/index.htm"));
                    dialog->OkButton->click();
                }
        });
        QAction *action = form->commands().action("FileOpenFromTheWeb");
        ASSERT_TRUE(action);
        action->trigger();
    };
    const int before = strip()->count();
    g_texts.clear();
    vandrel::http::setCurlLibraryFile(QStringLiteral("libvandrel-no-such-http-library.so"));
    openThroughTheDialog();
    // The setting is global, so it goes back before any assertion can end the test and leave the
    // wrong name to later ones. This relies on the load having been tried by the time trigger()
    // returns.
    vandrel::http::setCurlLibraryFile(usual);
    ASSERT_TRUE(waitUntil([&] { return !g_instructions.isEmpty(); }));
    // The absence of something can't be waited for, so this pause gives a second box or an
    // unwanted tab time to appear before the checks.
    waitUntil([] { return false; }, 200);
    // Comparing the whole list also proves that there was just one box.
    ASSERT_EQ(g_instructions, QStringList{"Failed."});
    EXPECT_TRUE(g_texts.value(0).startsWith("Failed: The HTTP library could not be loaded ("))
        << g_texts.value(0).toStdString();
    EXPECT_EQ(strip()->count(), before);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(receivedFiles().isEmpty());
    EXPECT_EQ(prgptr->vol->pendingWebRequest, nullptr);

    g_instructions.clear();
    // Runs in the same window, which shows that a failed load is not remembered. The single
    // request counted below is this attempt's, as the first never reached the server.
    openThroughTheDialog();
    ASSERT_TRUE(waitUntil([&] { return caption() == "index.htm"; })) << caption().toStdString();
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(g_instructions.isEmpty()) << g_instructions.join(" | ").toStdString();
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
        // Without this, the box of the previous case would end the wait below at once.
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

// Reloading a page with the real engine, its messages read from the results.
class WebReloadWindow : public WebWindow {
protected:
    void SetUp() override
    {
        // The base class must go first: it starts the window and installs its own handler, which
        // is then replaced. The new one reads reply at each request, so a test changes the page by
        // assigning to reply.
        WebWindow::SetUp();
        server.setHandler([this](const HttpTestRequest &) { return reply; });
    }
    bool usesRealEngine() const override { return true; }
    // The page as the server has it now: a stray end tag (an error) in text
    // whose "é" is one byte, as ISO 8859-1 writes it.
    static HttpTestReply page(const QByteArray &contentType, const QByteArray &word)
    {
        return HttpTestReply::page(200, "OK", contentType,
                                   "<!DOCTYPE html>\n<html><head><title>t</title></head>\n<body><p>" + word +
                                       "</b></p></body></html>\n");
    }
    void choose(const char *name)
    {
        form->scheduler().ApplicationEvents1Idle();
        QAction *command = form->commands().action(name);
        // An unknown command name ends only choose(), not the test that called it.
        ASSERT_TRUE(command) << name;
        command->trigger();
    }
    // Opens the page the server gives now and validates it (F6's command).
    fileinfoclass *openAndValidatePage(const HttpTestReply &first)
    {
        // Must be set before the page is opened, as the server answers with whatever reply holds
        // at that moment.
        reply = first;
        EXPECT_EQ(openInWindow(form, server.url("/site/page.html"), 0x10), 0);
        EXPECT_TRUE(waitUntil([&] { return caption() == "page.html"; }));
        fileinfoclass *document = form->getCurrentFileInfo();
        choose("ValidateMenuItem");
        // ASSERT macros need a function that returns void, so EXPECT is used here and the callers
        // assert the handle again before they go on.
        EXPECT_GE(document->resultHandle, 0);
        EXPECT_GT(problems(document), 0);
        return document;
    }
    int problems(const fileinfoclass *document) const { return document->getInteger(4096); }

    HttpTestReply reply;
};

TEST_F(WebReloadWindow, ReloadFetchesThePageAgainInTheRepliesCharsetAndValidatesItAgain)
{
    fileinfoclass *document = openAndValidatePage(page("text/html", "cafe"));
    ASSERT_GE(document->resultHandle, 0);

    // The page changed on the server and now says its charset.
    reply = page("text/html; charset=iso-8859-1", "caf\xe9");
    // Forgets the request of the first opening, so that the count below is the reload's alone.
    server.clearRequests();
    g_instructions.clear();
    choose("FileReload");
    // Checked without waiting: the reload has finished by the time trigger() returns, unlike the
    // first opening.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(g_instructions.isEmpty()) << g_instructions.join(" | ").toStdString();
    // The lone byte E9 is not valid UTF-8, so finding U+00E9 here shows that the charset of the
    // new reply was used.
    EXPECT_NE(document->document->text().find(u"caf\u00e9</b>"), std::u16string::npos);
    // 28591 is the Windows code page number of ISO 8859-1, shown in the status text as "Western
    // European (ISO)".
    EXPECT_EQ(document->codePage, 28591);
    EXPECT_EQ(document->webOrigin->charset.toQString(), "iso-8859-1");
    EXPECT_FALSE(document->document->isModified());
    EXPECT_EQ(form->statusText(),
              "Reloaded \"page.html\" [" + server.url("/site/page.html") + "] [Western European (ISO)].");
    // The messages are back, for the new text.
    EXPECT_GE(document->resultHandle, 0);
    EXPECT_GT(problems(document), 0);
    EXPECT_TRUE(receivedFiles().isEmpty());

    // A reply without a charset keeps the code page the document has.
    reply = page("text/html", "caf\xe9!");
    choose("FileReload");
    EXPECT_EQ(document->codePage, 28591);
    // The "!" tells this text from the one loaded before, which had the same word without it.
    EXPECT_NE(document->document->text().find(u"caf\u00e9!"), std::u16string::npos);

    // With the option off the messages stay cleared.
    prgptr->iface->Flags2V45 &= ~0x20000000u;
    reply = page("text/html", "again");
    choose("FileReload");
    // The page still has its stray end tag, so a validation would have left a result; the negative
    // handle shows that there is none.
    EXPECT_LT(document->resultHandle, 0);
}

TEST_F(WebReloadWindow, AFailedReloadSaysSoAndKeepsTheTextAndItsMessages)
{
    fileinfoclass *document = openAndValidatePage(page("text/html; charset=utf-8", "mine"));
    ASSERT_GE(document->resultHandle, 0);
    const std::u16string before = document->document->text();

    struct Case {
        const char *what;
        HttpTestReply reply;
    };
    // Both replies carry a body, so the checks also show that the text of an error page does not
    // replace the document's.
    const Case cases[] = {
        {"server error", HttpTestReply::page(500, "Internal Server Error", "text/html", "<p>oops</p>")},
        {"not found", HttpTestReply::page(404, "Not Found", "text/html", "<p>gone</p>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reply = c.reply;
        g_instructions.clear();
        choose("FileReload");
        // The fetch said why; the reload said that it failed.
        ASSERT_FALSE(g_instructions.isEmpty());
        EXPECT_TRUE(g_instructions.front().startsWith("Failed: ")) << g_instructions.front().toStdString();
        // Since the first and last entries differ, at least two boxes were shown, the reason first
        // and the outcome last.
        EXPECT_EQ(g_instructions.back(), "Can't reload document.");
        EXPECT_EQ(document->document->text(), before);
        EXPECT_FALSE(document->document->isModified());
        EXPECT_GE(document->resultHandle, 0);
        EXPECT_FALSE(form->statusText().startsWith("Reloaded"));
        EXPECT_TRUE(receivedFiles().isEmpty());
    }
}

} // namespace
