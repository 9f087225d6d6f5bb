// Fetching a document with its request record against the test server:
// result, boxes, log, cookies, credentials and the received file.
#include "web_test_support.h"

#include "http_test_server.h"
#include "web/TUpdateCheckForm.h"
#include "web/fileinfoextraclass.h"
#include "web/WebHost.h"

#include "core/prgclass.h"
#include "core/volatileclass.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vandrel::test;

namespace {

// Runs real fetches against a local HTTP server and compares three views of each: what the server
// received, what the record holds, and what the user saw in boxes and log. A test fills a
// fileinfoextraclass and passes it to the fixture's fetch(), which spins an event loop until the
// record's Done flag is set. On the way the finishOpenFromWeb hook copies the received file into
// one shared Finished value and deletes the file. That value, the box list and the fake engine
// outlive a single fetch, so tests that loop over cases reset what they check.
struct Finished {
    bool called = false;
    QByteArray file;
    bool fileExisted = false;
};

class WebFetch : public testing::Test {
protected:
    void SetUp() override
    {
        setUpWebWorld();
        // The hook reads the file while it still exists and then deletes it, so no test using it
        // has to clean up. Existence is noted apart from the content because an empty file and a
        // missing one would both give empty bytes.
        WebHost::finishOpenFromWeb = [](fileinfoextraclass *record) {
            Finished &f = finished();
            f.called = true;
            QFile file(record->receivePath.toQString());
            f.fileExisted = file.exists();
            if (file.open(QIODevice::ReadOnly))
                f.file = file.readAll();
            QFile::remove(record->receivePath.toQString());
        };
        finished() = Finished{};
    }
    void TearDown() override
    {
        WebHost::finishOpenFromWeb = nullptr;
        // The wait-mode test points this hook at a widget on its own stack, which is gone by now.
        // Left in place, the hook would hand a dangling pointer to the next fetch.
        WebHost::mainWindow = nullptr;
        tearDownWebWorld();
    }
    static Finished &finished()
    {
        // One value for the whole process, so the hook can reach it without capturing the fixture.
        // SetUp resets it for the next test.
        static Finished f;
        return f;
    }
    // Fetches and waits for the end (at most limitMs); whileRunning runs
    // every 20 ms meanwhile.
    static int fetch(fileinfoextraclass &record, int limitMs = 10000, std::function<void()> whileRunning = {})
    {
        // Any value but 0 means the fetch never started, so there is no Done to wait for and the
        // code goes straight back to the caller.
        const int started = record.Fetch();
        if (started != 0)
            return started;
        QEventLoop loop;
        QTimer poll;
        // The connection has no context object, but it ends with poll, which is destroyed on
        // return together with the locals the lambda refers to.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (whileRunning)
                whileRunning();
            // Checked after whileRunning, so the callback also runs on the poll that sees the end.
            if (record.flags & fileinfoextraclass::Done)
                loop.quit();
        });
        poll.start(20);
        // The loop is the context here, so the time limit is dropped if the fetch ends first.
        // Running into the limit also returns 0, which is why tests check Done or the result
        // afterwards.
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
        return 0;
    }
    static QString log(const fileinfoextraclass &record)
    {
        return record.progressForm ? record.progressForm->logText() : QString();
    }
};

TEST_F(WebFetch, RepliesGiveTheirResultBoxAndFile)
{
    struct Case {
        const char *name;
        HttpTestReply reply;
        int result;
        QString instruction; // of the one box, empty: no box
        QString footerStart;
        QByteArray file;     // what the finish sees; null: no file
        QString charset;
    };
    // The byte e9 is é in ISO-8859-1 and isn't valid UTF-8 at this place. The file must hold it
    // unchanged, with the charset recorded beside it rather than applied to it.
    const QByteArray latin1 = "<p>caf\xe9</p>";
    HttpTestReply midBody = HttpTestReply::page(200, "OK", "text/html", QByteArray(5000, 'a'));
    // The connection closes well short of the 5000 bytes the header promises, so the 200 status
    // must not count as success.
    midBody.closeAfter = 1000;
    HttpTestReply wrongLength = HttpTestReply::page(200, "OK", "text/html", "short");
    // The body has 5 bytes but the header now announces 900, so the transfer ends 895 bytes short.
    // The text to replace must match what page() writes, or the reply stays valid.
    wrongLength.head.replace("Content-Length: 5", "Content-Length: 900");
    const Case cases[] = {
        {"page in a declared charset", HttpTestReply::page(200, "OK", "text/html; charset=\"iso-8859-1\"", latin1), 0,
         "", "", latin1, "iso-8859-1"},
        {"not found", HttpTestReply::page(404, "Not Found", "text/html", "<p>gone</p>"), -1, "Failed: 404 Not Found",
         "Check the URL", "<p>gone</p>", ""},
        {"server error", HttpTestReply::page(500, "Internal Server Error", "text/plain", "x"), -1,
         "Failed: 500 Internal Server Error; You may want to check your network connection and proxy settings.", "", "x",
         ""},
        {"binary media type", HttpTestReply::page(200, "OK", "image/png", "\x89PNG"), 0,
         "Sorry, can't open \"image/png\" documents in the editor.", "This appears to be a media type", "\x89PNG", ""},
        {"closed mid-body", midBody, -1, "", "", QByteArray(), ""},
        {"wrong Content-Length", wrongLength, -1, "", "", QByteArray(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so boxes and the finish state of the case before
        // are cleared by hand.
        shownBoxes().clear();
        finished() = Finished{};
        HttpTestServer server;
        server.setHandler([&](const HttpTestRequest &) { return c.reply; });
        fileinfoextraclass record;
        // The fragment belongs to the client: the record's address has #part, while the server
        // must be asked for /doc.html.
        record.url = StrStoreW(server.url("/doc.html#part").toStdU16String().c_str());
        record.flags = fileinfoextraclass::OpenWhenDone;
        ASSERT_EQ(fetch(record), 0);
        ASSERT_TRUE(record.flags & fileinfoextraclass::Done);
        EXPECT_EQ(record.result, c.result);
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].target, "/doc.html");
        EXPECT_TRUE(finished().called);
        // Null and empty differ here. The two broken transfers expect QByteArray(), meaning no
        // file at all, whereas error pages such as the 404 do leave their body as a file.
        EXPECT_EQ(finished().fileExisted, !c.file.isNull());
        EXPECT_EQ(finished().file, c.file);
        EXPECT_EQ(record.charset.toQString(), c.charset);
        // No box is expected for a plain success. The image also ends with result 0 but names an
        // instruction, so it takes the other branch and must show its box.
        if (c.instruction.isEmpty() && c.result == 0) {
            EXPECT_TRUE(shownBoxes().isEmpty());
        } else {
            ASSERT_EQ(shownBoxes().size(), 1);
            // The broken transfers leave the instruction empty in the table although they do show
            // a box. Its bracketed reason isn't fixed, so only the start is compared.
            if (!c.instruction.isEmpty())
                EXPECT_EQ(shownBoxes()[0].instruction, c.instruction);
            else
                EXPECT_TRUE(shownBoxes()[0].instruction.startsWith("Failed: 200 OK ("))
                    << shownBoxes()[0].instruction.toStdString();
            if (c.footerStart.isEmpty())
                EXPECT_TRUE(shownBoxes()[0].footer.isEmpty());
            else
                EXPECT_TRUE(shownBoxes()[0].footer.startsWith(c.footerStart));
        }
        // Refusing to open an image isn't a failed transfer: the result stays 0, the file still
        // reaches the finish, and this flag alone marks the case.
        EXPECT_EQ(bool(record.flags & fileinfoextraclass::BinaryRefused), QString(c.name) == "binary media type");
        EXPECT_TRUE(log(record).contains("-- Request Done --"));
    }
    EXPECT_EQ(fileinfoextraclass().GetCodePage(-1), -1);
}

TEST_F(WebFetch, CookiesFollowTheRecordsOptionAcrossARedirect)
{
    for (const bool cookiesOn : {true, false}) {
        SCOPED_TRACE(cookiesOn);
        // The cookie store belongs to the engine, not to the record. A cookie left from the first
        // round would make the last check of the second round fail.
        fakeEngine().cookies.clear();
        HttpTestServer server;
        server.setHandler([](const HttpTestRequest &request) {
            if (request.target == "/start")
                return HttpTestReply::redirect(302, "/next", {"Set-Cookie: sid=s3cret; Path=/"});
            return HttpTestReply::page(200, "OK", "text/html", "<p>next</p>", {"X-Last: yes"});
        });
        fileinfoextraclass record;
        record.url = StrStoreW(server.url("/start").toStdU16String().c_str());
        record.requestFlags = cookiesOn ? 0 : fileinfoextraclass::NoCookies;
        ASSERT_EQ(fetch(record), 0);
        EXPECT_EQ(record.result, 0);
        // The fetch reports the redirect in the same word that carries the caller's options, so
        // requestFlags can't be compared as a whole afterwards.
        EXPECT_TRUE(record.requestFlags & fileinfoextraclass::Redirected);
        EXPECT_EQ(record.location.toQString(), server.url("/next"));
        ASSERT_EQ(server.requests().size(), 2);
        EXPECT_FALSE(server.requests()[0].hasHeader("Cookie"));
        EXPECT_EQ(server.requests()[1].header("Cookie"), cookiesOn ? "sid=s3cret" : "");
        // The comparison of values can't tell an empty Cookie header from a missing one, so
        // presence is checked separately.
        EXPECT_EQ(server.requests()[1].hasHeader("Cookie"), cookiesOn);
        // Header lines of the last response only.
        ASSERT_FALSE(record.headerLines.empty());
        EXPECT_EQ(record.headerLines.front().toQString(), "HTTP/1.1 200 OK");
        const QString text = log(record);
        EXPECT_TRUE(text.contains("Location> Changing to: " + server.url("/next")));
        EXPECT_TRUE(text.contains("Cookie> sid=[hidden]; Path=/"));
        // The value must stay hidden in both rounds, even where the log explains that the cookie
        // wasn't stored.
        EXPECT_FALSE(text.contains("s3cret"));
        EXPECT_EQ(text.contains("Note> Cookie not stored because cookies are not enabled."), !cookiesOn);
        // Cookies are kept under the host name without the port, so the server's changing port
        // doesn't matter.
        EXPECT_EQ(fakeEngine().cookies.contains("127.0.0.1"), cookiesOn);
    }
}

TEST_F(WebFetch, CredentialsStayWithTheirOriginAndOutOfTheLog)
{
    HttpTestServer server;
    // The same server on the same port, reached by another host name. That alone makes it a
    // different origin, to which the credentials must not follow.
    const QByteArray other = "http://localhost:" + QByteArray::number(server.port()) + "/other";
    server.setHandler([&](const HttpTestRequest &request) {
        // Each private page answers 401 without credentials, so the chain reaches the last page
        // only if both of the first two requests carry them.
        if (request.target == "/private")
            return request.hasHeader("Authorization") ? HttpTestReply::redirect(302, "/private/2")
                                                      : HttpTestReply::page(401, "Unauthorized", "text/plain", "no");
        if (request.target == "/private/2")
            return request.hasHeader("Authorization") ? HttpTestReply::redirect(302, other)
                                                      : HttpTestReply::page(401, "Unauthorized", "text/plain", "no");
        return HttpTestReply::page(200, "OK", "text/html", "<p>other</p>");
    });
    fileinfoextraclass record;
    record.url = StrStoreW(server.url("/private").toStdU16String().c_str());
    record.auth = new QVAuthStore{StrStoreW(u"ann"), StrStoreW(u"pa55word")};
    record.requestFlags = fileinfoextraclass::SendCredentials;
    ASSERT_EQ(fetch(record), 0);
    EXPECT_EQ(record.result, 0);
    // Three requests for three pages: the credentials go out with the first request instead of
    // after a 401, which would have added a fourth.
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Basic " + QByteArray("ann:pa55word").toBase64());
    EXPECT_EQ(server.requests()[1].header("Authorization"), "Basic " + QByteArray("ann:pa55word").toBase64());
    EXPECT_FALSE(server.requests()[2].hasHeader("Authorization"));
    EXPECT_EQ(record.location.toQString(), QString::fromLatin1(other));
    const QString text = log(record);
    EXPECT_TRUE(text.contains("Location> Changing to: " + server.url("/private/2")));
    EXPECT_FALSE(text.contains("pa55word"));
    EXPECT_TRUE(text.contains("Command> Authorization: Basic [hidden]"));
    // Base64 can be turned back into the password, so the encoded form must be absent from the log
    // as well.
    EXPECT_FALSE(text.contains(QString::fromLatin1(QByteArray("ann:pa55word").toBase64())));
}

TEST_F(WebFetch, HttpsIsRefusedBeforeAndAfterARedirect)
{
    HttpTestServer server;
    server.setHandler([](const HttpTestRequest &) { return HttpTestReply::redirect(301, "https://127.0.0.1:9/x"); });
    fileinfoextraclass direct;
    // The scheme is in capitals to check that it is recognised whatever its case.
    direct.url = StrStoreW(u"HTTPS://127.0.0.1:9/page");
    // The refusal comes from Fetch itself, before anything runs in the background, so no event
    // loop is needed.
    EXPECT_EQ(direct.Fetch(), -3);
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes()[0].instruction, "Can't open HTTPS links.");
    EXPECT_TRUE(server.requests().isEmpty());

    shownBoxes().clear();
    fileinfoextraclass redirected;
    redirected.url = StrStoreW(server.url("/old").toStdU16String().c_str());
    // The first address is plain HTTP, so the fetch starts and returns 0. The refusal turns up
    // later, in the record's result and flags.
    ASSERT_EQ(fetch(redirected), 0);
    EXPECT_EQ(redirected.result, -1);
    EXPECT_TRUE(redirected.requestFlags & fileinfoextraclass::RedirectedToHttps);
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes()[0].instruction,
              "The URL was redirected to an HTTPS URL but HTTPS is not supported in Vandrel Lite.");
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(WebFetch, ARequestGoesOutAsTheRecordSays)
{
    HttpTestServer server;
    server.setHandler([](const HttpTestRequest &) { return HttpTestReply::page(200, "OK", "text/html", "ok"); });
    fileinfoextraclass record;
    record.url = StrStoreW(server.url("/form").toStdU16String().c_str());
    // An empty agent means that no User-Agent header is sent, not one with an empty value.
    record.agent = poolText(UserAgentPool(), u"");
    record.acceptLanguage = StrStoreW(u"en-gb");
    // The presence of postData turns the request into a POST. The text is already percent-encoded
    // and must arrive byte for byte, not encoded a second time.
    record.postData = new StrStoreW(u"name=J%C3%BCrgen&x=1");
    record.requestFlags = fileinfoextraclass::Http10;
    ASSERT_EQ(fetch(record), 0);
    ASSERT_EQ(server.requests().size(), 1);
    const HttpTestRequest &request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.version, "HTTP/1.0");
    EXPECT_EQ(request.body, "name=J%C3%BCrgen&x=1");
    EXPECT_FALSE(request.hasHeader("User-Agent"));
    EXPECT_EQ(request.header("Accept-Language"), "en-gb");
    EXPECT_EQ(request.header("Connection"), "close");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");

    // A new record sends the product's agent.
    fileinfoextraclass plain;
    plain.url = StrStoreW(server.url("/").toStdU16String().c_str());
    ASSERT_EQ(fetch(plain), 0);
    EXPECT_TRUE(server.requests().last().header("User-Agent").startsWith("Vandrel Lite 15.06 ("));
}

TEST_F(WebFetch, TheEnginesProxyIsUsedAndLogged)
{
    HttpTestServer proxy;
    proxy.setHandler([](const HttpTestRequest &) { return HttpTestReply::page(200, "OK", "text/html", "proxied"); });
    fakeEngine().proxyMode = 1;
    fakeEngine().proxyHost = "127.0.0.1";
    fakeEngine().proxyPort = QString::number(proxy.port());
    fileinfoextraclass record;
    // Names under .invalid never resolve, so a page can only come back if the proxy was asked. A
    // proxy gets the full address in the request line instead of just the path.
    record.url = StrStoreW(u"http://pages.invalid/a.html");
    ASSERT_EQ(fetch(record), 0);
    EXPECT_EQ(record.result, 0);
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests()[0].target, "http://pages.invalid/a.html");
    EXPECT_TRUE(log(record).contains(QString("Proxy> Using proxy '127.0.0.1:%1'").arg(proxy.port())));
    EXPECT_EQ(finished().file, "proxied");
}

// "Use the system proxy settings" takes the environment's proxy, and goes
// straight to a host that no_proxy names.
TEST_F(WebFetch, TheSystemProxyIsTheEnvironments)
{
    // The environment is shared by the whole process, so both variables are saved here and put
    // back at the end.
    const QByteArray keptProxy = qgetenv("http_proxy"), keptNoProxy = qgetenv("no_proxy");
    HttpTestServer proxy, site;
    proxy.setHandler([](const HttpTestRequest &) { return HttpTestReply::page(200, "OK", "text/html", "proxied"); });
    site.setHandler([](const HttpTestRequest &) { return HttpTestReply::page(200, "OK", "text/html", "direct"); });
    fakeEngine().proxyMode = 4;
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1/").arg(proxy.port()).toLatin1());
    struct Case {
        const char *noProxy;
        QByteArray file;
        int proxied, direct;
    };
    // The counts are running totals, because both servers live through the two cases. The second
    // case goes direct, so the proxy stays at 1 from the first case and the site rises from 0 to
    // 1.
    const Case cases[] = {{"", "proxied", 1, 0}, {"localhost,127.0.0.1", "direct", 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.noProxy);
        qputenv("no_proxy", c.noProxy);
        finished() = Finished{};
        fileinfoextraclass record;
        record.url = StrStoreW(site.url("/a.html").toStdU16String().c_str());
        ASSERT_EQ(fetch(record), 0);
        EXPECT_EQ(record.result, 0);
        EXPECT_EQ(finished().file, c.file);
        ASSERT_EQ(proxy.requests().size(), c.proxied);
        // Index 0 is the request of the first case in both rounds.
        EXPECT_EQ(proxy.requests()[0].target, site.url("/a.html").toLatin1());
        EXPECT_EQ(site.requests().size(), c.direct);
    }
    qputenv("http_proxy", keptProxy);
    qputenv("no_proxy", keptNoProxy);
    // qputenv with a null array leaves an empty variable behind, which isn't the same as none. A
    // variable that wasn't set before is therefore removed again.
    if (keptProxy.isNull())
        qunsetenv("http_proxy");
    if (keptNoProxy.isNull())
        qunsetenv("no_proxy");
}

TEST_F(WebFetch, CancellingAStalledTransferLeavesNothingBehind)
{
    HttpTestServer server;
    server.setHandler([](const HttpTestRequest &) {
        HttpTestReply reply;
        reply.stall = true;
        return reply;
    });
    fileinfoextraclass record;
    record.url = StrStoreW(server.url("/stall").toStdU16String().c_str());
    int polls = 0;
    ASSERT_EQ(fetch(record, 10000,
                    [&] {
                        // Polls come every 20 ms, so the tenth is about 200 ms in, when the
                        // request is under way. Testing for equality presses the button once only.
                        if (++polls == 10 && record.progressForm)
                            record.progressForm->cancelButton()->click();
                    }),
              0);
    // fetch() also returns 0 when its time limit runs out, so Done is what shows that the cancel
    // ended the transfer.
    EXPECT_TRUE(record.flags & fileinfoextraclass::Done);
    EXPECT_TRUE(record.flags & fileinfoextraclass::Aborted);
    EXPECT_EQ(record.result, -1);
    // Under 100 polls is roughly 2 seconds, far from the 10 second limit.
    EXPECT_LT(polls, 100);
    EXPECT_FALSE(finished().fileExisted);
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes()[0].instruction,
              "[no reason given]; You may want to check your network connection and proxy settings.");
    ASSERT_TRUE(record.progressForm);
    EXPECT_TRUE(record.progressForm->closeButton()->isEnabled());
    EXPECT_TRUE(record.progressForm->isVisible()); // a failure keeps the window open
}

TEST_F(WebFetch, WaitModeReturnsTheResultWithTheMainWindowDisabledMeanwhile)
{
    QWidget main;
    main.show();
    // Being static, the pointer can be read by the hook's lambda without a capture.
    static QWidget *mainWindow = nullptr;
    mainWindow = &main;
    WebHost::mainWindow = [] { return mainWindow; };
    HttpTestServer server;
    bool disabledDuring = false;
    bool progressEnabledDuring = false;
    fileinfoextraclass record;
    // The handler runs while Fetch is still waiting, so it can see the state of the windows in the
    // middle of the transfer. The main window must be blocked, but the progress window has to stay
    // usable for its cancel button.
    server.setHandler([&](const HttpTestRequest &) {
        disabledDuring = !main.isEnabled();
        progressEnabledDuring = record.progressForm && record.progressForm->isEnabled();
        HttpTestReply reply = HttpTestReply::page(200, "OK", "text/html", "<p>again</p>");
        reply.delayMs = 100;
        return reply;
    });
    record.url = StrStoreW(server.url("/again").toStdU16String().c_str());
    record.flags = fileinfoextraclass::WaitMode;
    // Called directly, not through fetch(): in wait mode Fetch runs its own wait, and its return
    // value is the final result, with Done already set.
    EXPECT_EQ(record.Fetch(), 0);
    EXPECT_TRUE(record.flags & fileinfoextraclass::Done);
    EXPECT_TRUE(disabledDuring);
    EXPECT_TRUE(progressEnabledDuring);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(finished().called); // the caller goes on in wait mode
    // The finish hook wasn't called, so the received file is still there and the test has to
    // delete it.
    QFile received(record.receivePath.toQString());
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_EQ(received.readAll(), "<p>again</p>");
    received.remove();
}

} // namespace
