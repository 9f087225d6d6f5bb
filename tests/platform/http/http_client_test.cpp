// The HTTP client against the test server: what goes out, redirects,
// credentials, cookies, broken and stalled servers, a large body, a proxy and
// TLS. Every server is on 127.0.0.1; every wait is bounded.
#include "http/CurlLibrary.h"
#include "http/HeaderMask.h"
#include "http/HttpClient.h"
#include "http_test_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using vandrel::http::HttpClient;
using vandrel::test::HttpTestReply;
using vandrel::test::HttpTestRequest;
using vandrel::test::HttpTestServer;

namespace {

// Creates the application object on the first call and leaves it in place, so every later call in
// the process finds it and does nothing. QTimer and QEventLoop need it to exist before they are
// used.
void ensureApplication()
{
    // QCoreApplication takes argc by reference and keeps using argc and argv after its constructor
    // returns, so all three have static storage; plain locals would dangle once this function
    // ends.
    static int argc = 1;
    static char name[] = "http_client_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// What one run() collected from the client's callbacks. done stays false when the time limit ended
// the loop or start() failed, so tests assert it before they trust the other fields.
struct Outcome {
    bool done = false;
    QByteArray body;
    QStringList headers;
    QStringList commands;
    QStringList cookies;
    QStringList locations;
    int ticks = 0; // timer events the loop ran meanwhile
};

// Runs the client until onDone, at most limitMs; a 10 ms timer counts how
// often the loop ran other work meanwhile.
Outcome run(HttpClient &client, int limitMs = 10000, std::function<void(Outcome &)> whileRunning = {})
{
    Outcome outcome;
    QEventLoop loop;
    // The callbacks hold references to locals of this function and stay set on the client after it
    // returns. A client that is to be started again therefore needs new callbacks first, as
    // another run() gives it.
    client.onData = [&](const char *data, size_t size) {
        outcome.body.append(data, qsizetype(size));
        return true;
    };
    client.onHeader = [&](const QString &line) { outcome.headers << line; };
    client.onCommand = [&](const QString &line) { outcome.commands << line; };
    client.onCookie = [&](const QString &value) { outcome.cookies << value; };
    // A redirect drops the body and header lines gathered so far, so the redirect's own reply
    // doesn't mix with the final one. Commands, cookies and locations keep growing over the whole
    // chain.
    client.onLocationChange = [&](const QString &location) {
        outcome.locations << location;
        outcome.body.clear();
        outcome.headers.clear();
    };
    client.onDone = [&] {
        outcome.done = true;
        loop.quit();
    };
    QTimer tick;
    // The count goes up before whileRunning is called, so the hook sees 1 on its first call and
    // can pick out a moment by comparing ticks with a number.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++outcome.ticks;
        if (whileRunning)
            whileRunning(outcome);
    });
    tick.start(10);
    // The loop is the context object of this timer: if the transfer ends first and the loop is
    // destroyed, the pending shot is dropped instead of calling quit() on a dead object.
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    // When start() returns false the loop is not entered at all, as waiting would only use up the
    // limit; the reason is then read from the client's error().
    if (client.start())
        loop.exec();
    return outcome;
}

// Tests that need an event loop use this fixture. The header mask and origin tests at the end only
// call functions on strings and do without it.
class HttpClientTest : public testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
};

TEST_F(HttpClientTest, SendsOnlyTheHeadersItIsGiven)
{
    // An entry of present with a colon must match in name and value, one without a colon only has
    // to exist. absent holds bare header names.
    struct Case {
        const char *name;
        std::function<void(HttpClient &)> setUp;
        QByteArray requestLineEnd;
        QList<QByteArray> present;
        QList<QByteArray> absent;
    };
    const Case cases[] = {
        {"plain GET", [](HttpClient &) {}, "HTTP/1.1", {"Host"},
         {"User-Agent", "Accept", "Accept-Language", "Cookie", "Authorization", "Connection", "Expect", "Accept-Encoding"}},
        {"agent, language, close, cookie",
         [](HttpClient &c) {
             c.userAgent = "Agent/1.0";
             c.acceptLanguage = "de";
             c.connectionClose = true;
             c.cookie = "a=1; b=2";
         },
         "HTTP/1.1", {"User-Agent: Agent/1.0", "Accept-Language: de", "Connection: close", "Cookie: a=1; b=2"}, {"Accept"}},
        {"HTTP/1.0", [](HttpClient &c) { c.http10 = true; }, "HTTP/1.0", {"Host"}, {"User-Agent"}},
        {"POST form", [](HttpClient &c) { c.setPost("a=1&b=%20x"); }, "HTTP/1.1",
         {"Content-Type: application/x-www-form-urlencoded", "Content-Length: 10"}, {"Expect"}},
        {"POST without content type", [](HttpClient &c) { c.setPost(QByteArray(200000, 'x'), false); }, "HTTP/1.1",
         {"Content-Length: 200000"}, {"Content-Type", "Expect"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new server and a new client, so the request count below is exactly 1 and
        // no setting carries over from the row before.
        HttpTestServer server;
        server.setHandler([](const HttpTestRequest &) { return HttpTestReply::page(200, "OK", "text/html", "hi"); });
        HttpClient client;
        client.url = server.url("/page#fragment-is-not-sent");
        c.setUp(client);
        const Outcome outcome = run(client);
        // An ASSERT leaves the whole test function, so the remaining rows are skipped too. It is
        // used where the later checks would mean nothing or would read from an empty list; the
        // EXPECT checks let the row go on.
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(client.error(), QString());
        EXPECT_EQ(client.status(), 200);
        ASSERT_EQ(server.requests().size(), 1);
        const HttpTestRequest &request = server.requests().first();
        EXPECT_EQ(request.version, c.requestLineEnd);
        EXPECT_EQ(request.target, "/page");
        EXPECT_EQ(request.method, client.isPost() ? "POST" : "GET");
        for (const QByteArray &line : c.present) {
            // For "Content-Length: 10" the colon is at 14: left(14) is the name and mid(16) is
            // "10". The + 2 skips the colon and one space, so entries must be written with exactly
            // one space.
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) {
                EXPECT_TRUE(request.hasHeader(line)) << line.constData();
            } else {
                EXPECT_EQ(request.header(line.left(colon)), line.mid(colon + 2)) << line.constData();
            }
        }
        for (const QByteArray &name : c.absent)
            EXPECT_FALSE(request.hasHeader(name)) << name.constData();
        if (client.isPost()) {
            EXPECT_EQ(request.body.size(), request.header("Content-Length").toInt());
        }
        EXPECT_EQ(outcome.body, "hi");
        ASSERT_FALSE(outcome.commands.isEmpty());
        // The space after /page makes this check the end of the target as well: a fragment left in
        // the request line would fail it.
        EXPECT_TRUE(outcome.commands.first().startsWith(QString::fromLatin1(request.method) + " /page "));
        ASSERT_FALSE(outcome.headers.isEmpty());
        EXPECT_EQ(outcome.headers.first(), "HTTP/1.1 200 OK");
    }
}

// libcurl is opened when the first transfer starts: a library that cannot be
// opened, or that is not libcurl, fails that start with words for the user,
// and the next start opens the library again.
TEST_F(HttpClientTest, ALibraryThatCannotBeUsedFailsTheStartAndTheNextStartTriesAgain)
{
    struct Case {
        const char *file;
        const char *errorStart;
    };
    // The first name is meant not to exist, so loading itself fails. The second is zlib, a real
    // shared library that loads but lacks libcurl's functions, so the failure comes at the symbol
    // lookup.
    const Case cases[] = {
        {"libvandrel-no-such-http-library.so", "The HTTP library could not be loaded ("},
        {"libz.so.1", "The HTTP library libz.so.1 has no curl_global_init."},
    };
    // The library file is set through a free function and not per client, so the usual value is
    // kept here to be put back for the second client and for later tests.
    const QString usual = vandrel::http::curlLibraryFile();
    HttpTestServer server;
    server.setHandler([](const HttpTestRequest &) { return HttpTestReply::page(200, "OK", "text/html", "hi"); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        vandrel::http::setCurlLibraryFile(QString::fromLatin1(c.file));
        HttpClient client;
        client.url = server.url("/page");
        // The failure is reported by start() itself, before any event loop runs, so no callbacks
        // are needed here.
        EXPECT_FALSE(client.start());
        EXPECT_FALSE(client.busy());
        EXPECT_TRUE(client.error().startsWith(QString::fromLatin1(c.errorStart))) << client.error().toStdString();
        EXPECT_TRUE(server.requests().isEmpty());

        // Put back before the second client runs, so that a failed ASSERT further down cannot
        // leave the wrong library set for the other tests.
        vandrel::http::setCurlLibraryFile(usual);
        HttpClient again;
        again.url = server.url("/page");
        const Outcome outcome = run(again);
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(again.error(), QString());
        EXPECT_EQ(outcome.body, "hi");
        // Both rows share this server. Without clearing, the next row's check that no request
        // arrived would see the successful one from this row.
        server.clearRequests();
    }
}

TEST_F(HttpClientTest, FollowsEachKindOfRedirectWithTheRightMethod)
{
    struct Case {
        int status;
        QByteArray methodAfter;
        bool bodyAfter;
    };
    // Every row starts as a POST with the body "k=v". After 301, 302 and 303 the client goes on
    // with a GET without a body; 307 and 308 repeat the method and the body.
    const Case cases[] = {{301, "GET", false}, {302, "GET", false}, {303, "GET", false},
                          {307, "POST", true}, {308, "POST", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        HttpTestServer server;
        server.setHandler([&](const HttpTestRequest &request) {
            if (request.target == "/start")
                return HttpTestReply::redirect(c.status, "/end");
            // The reply echoes what the second request carried: "end GET " with a trailing space
            // when the body was dropped, "end POST k=v" when it was repeated.
            return HttpTestReply::page(200, "OK", "text/plain", "end " + request.method + " " + request.body);
        });
        HttpClient client;
        client.url = server.url("/start");
        client.setPost("k=v");
        const Outcome outcome = run(client);
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(client.error(), QString());
        EXPECT_EQ(client.status(), 200);
        EXPECT_EQ(client.redirects(), 1);
        // The server sends the relative address "/end", but the owner is told the full URL it
        // resolves to.
        EXPECT_EQ(outcome.locations, QStringList{server.url("/end")});
        ASSERT_EQ(server.requests().size(), 2);
        EXPECT_EQ(server.requests()[1].method, c.methodAfter);
        EXPECT_EQ(server.requests()[1].body, c.bodyAfter ? "k=v" : "");
        EXPECT_EQ(outcome.body, "end " + c.methodAfter + (c.bodyAfter ? " k=v" : " "));
        // Only the last response's header lines remain with the owner.
        EXPECT_EQ(outcome.headers.first(), "HTTP/1.1 200 OK");
    }
}

TEST_F(HttpClientTest, ARedirectLoopEndsAsAFailureAfterTheLimit)
{
    HttpTestServer server;
    server.setHandler([](const HttpTestRequest &) { return HttpTestReply::redirect(302, "/again"); });
    HttpClient client;
    client.url = server.url("/again");
    const Outcome outcome = run(client);
    ASSERT_TRUE(outcome.done);
    EXPECT_FALSE(client.error().isEmpty());
    EXPECT_EQ(client.status(), 302);
    // The first request is not a redirect, hence the + 1: with a limit of 5 the server would see 6
    // requests, and the sixth reply's 302 would be the status that remains.
    EXPECT_EQ(server.requests().size(), client.maxRedirects + 1);
}

TEST_F(HttpClientTest, CredentialsGoOnlyToTheFirstOrigin)
{
    HttpTestServer server;
    server.setHandler([&](const HttpTestRequest &request) {
        if (request.target == "/private") {
            // The password has four characters but five bytes, as the a-umlaut takes two in UTF-8.
            // The comparison is on bytes, so a client that encoded it as Latin-1 would get the
            // 401.
            if (request.header("Authorization") != "Basic " + QByteArray("user:p\xc3\xa4ss").toBase64())
                return HttpTestReply::page(401, "Unauthorized", "text/plain", "no",
                                           {"WWW-Authenticate: Basic realm=\"test\""});
            return HttpTestReply::redirect(302, "http://localhost:" + QByteArray::number(server.port()) + "/elsewhere");
        }
        return HttpTestReply::page(200, "OK", "text/plain", "elsewhere");
    });
    HttpClient client;
    client.url = server.url("/private");
    client.useCredentials = true;
    client.user = "user";
    client.password = QString::fromUtf8("p\xc3\xa4ss");
    const Outcome outcome = run(client);
    ASSERT_TRUE(outcome.done);
    EXPECT_EQ(client.status(), 200);
    // Two requests in all, the first already with Authorization: the credentials go out at once
    // and not only in answer to a 401.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests()[0].hasHeader("Authorization"));
    EXPECT_EQ(server.requests()[1].header("Host"), "localhost:" + QByteArray::number(server.port()));
    EXPECT_FALSE(server.requests()[1].hasHeader("Authorization"));

    // Without the option nothing is sent, and the server's 401 is the outcome.
    HttpClient plain;
    plain.url = server.url("/private");
    plain.user = "user";
    plain.password = "secret";
    run(plain);
    EXPECT_EQ(plain.status(), 401);
    EXPECT_FALSE(server.requests().last().hasHeader("Authorization"));
}

TEST_F(HttpClientTest, ARedirectToAnHttpsAddressIsNotFollowedForPlainFetches)
{
    HttpTestServer server;
    server.setHandler([](const HttpTestRequest &) { return HttpTestReply::redirect(301, "https://127.0.0.1:1/x"); });
    HttpClient client;
    client.url = server.url("/start");
    const Outcome outcome = run(client);
    ASSERT_TRUE(outcome.done);
    EXPECT_FALSE(client.error().isEmpty());
    EXPECT_EQ(client.status(), 301);
    // location() still gives the target that was not followed, so the owner can tell where the
    // server pointed. The status stays that of the redirect.
    EXPECT_EQ(client.location(), "https://127.0.0.1:1/x");
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(HttpClientTest, BrokenRepliesEndAsFailures)
{
    struct Case {
        const char *name;
        HttpTestReply reply;
        bool failed;
        QByteArray body; // what arrived
    };
    HttpTestReply midBody = HttpTestReply::page(200, "OK", "text/html", QByteArray(10000, 'a'));
    // The head still announces 10000 bytes while 4000 of the body are sent, so the client can tell
    // that the reply is incomplete.
    midBody.closeAfter = 4000;
    HttpTestReply longLength = HttpTestReply::page(200, "OK", "text/html", "short");
    // This relies on page() having written exactly this header text for the five bytes of "short";
    // replace() changes nothing when the text is not found, and the row would then test an
    // ordinary reply.
    longLength.head.replace("Content-Length: 5", "Content-Length: 500");
    HttpTestReply shortLength = HttpTestReply::page(200, "OK", "text/html", "0123456789");
    // Here the client reads the announced 4 bytes, "0123", and counts the reply as complete; the
    // other 6 bytes do not reach the owner.
    shortLength.head.replace("Content-Length: 10", "Content-Length: 4");
    const Case cases[] = {
        {"closed mid-body", midBody, true, QByteArray(4000, 'a')},
        {"Content-Length beyond the body", longLength, true, "short"},
        {"Content-Length short of the body", shortLength, false, "0123"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server;
        server.setHandler([&](const HttpTestRequest &) { return c.reply; });
        HttpClient client;
        client.url = server.url("/x");
        const Outcome outcome = run(client);
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(!client.error().isEmpty(), c.failed) << client.error().toStdString();
        // Bytes that came before the failure have been handed to the owner all the same, so a
        // failed transfer can leave a partial body.
        EXPECT_EQ(outcome.body, c.body);
    }
}

TEST_F(HttpClientTest, AStalledServerTimesOutOrIsCancelledWhileTheLoopRuns)
{
    HttpTestServer server;
    server.setHandler([](const HttpTestRequest &) {
        HttpTestReply reply;
        reply.stall = true;
        return reply;
    });
    HttpClient timedOut;
    timedOut.url = server.url("/stall");
    timedOut.stallTimeoutMs = 1000;
    // The limit of 8000 ms is well above the stall timeout of 1000 ms, so done can only be true if
    // the client gave up by itself.
    const Outcome first = run(timedOut, 8000);
    ASSERT_TRUE(first.done);
    EXPECT_FALSE(timedOut.error().isEmpty());
    EXPECT_FALSE(timedOut.aborted());
    // One second of 10 ms ticks is about 100; asking for more than 30 leaves room for a slow
    // machine and still shows that the loop was not blocked.
    EXPECT_GT(first.ticks, 30);

    HttpClient cancelled;
    cancelled.url = server.url("/stall");
    const Outcome second = run(cancelled, 8000, [&](Outcome &o) {
        // About 200 ms into the stall. Ticks rise one at a time, so the equality holds once and
        // abort() is called a single time, from inside the running loop.
        if (o.ticks == 20)
            cancelled.abort();
    });
    ASSERT_TRUE(second.done);
    EXPECT_TRUE(cancelled.aborted());
    EXPECT_FALSE(cancelled.busy());
    // 300 ticks are about 3 seconds, far from the 800 or so that the 8000 ms limit allows, so a
    // pass means the abort ended the wait.
    EXPECT_LT(second.ticks, 300);

    // Nothing listens: the connection is refused at once.
    auto gone = std::make_unique<HttpTestServer>();
    // The port is read before the server is destroyed; it was in use a moment ago, so it is very
    // likely free now.
    const quint16 port = gone->port();
    gone.reset();
    HttpClient refused;
    refused.url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    const Outcome third = run(refused, 8000);
    ASSERT_TRUE(third.done);
    EXPECT_FALSE(refused.error().isEmpty());
    // No response arrived, so there is no status to report and it stays 0.
    EXPECT_EQ(refused.status(), 0);
}

TEST_F(HttpClientTest, FiftyMegabytesArriveWhileTheLoopKeepsRunning)
{
    // 52428800 bytes. This test sets its own callbacks instead of using run(), so that the data is
    // counted and not gathered in a second buffer.
    const QByteArray big(50 * 1024 * 1024, 'z');
    HttpTestServer server;
    server.setHandler([&](const HttpTestRequest &) { return HttpTestReply::page(200, "OK", "text/plain", big); });
    HttpClient client;
    client.url = server.url("/big");
    qsizetype received = 0;
    int ticks = 0;
    QEventLoop loop;
    client.onData = [&](const char *, size_t size) {
        received += qsizetype(size);
        return true;
    };
    client.onDone = [&] { loop.quit(); };
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(1);
    // If this guard ends the loop, nothing records it directly; it shows as a received count below
    // big.size().
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    ASSERT_TRUE(client.start());
    loop.exec();
    EXPECT_EQ(client.error(), QString());
    EXPECT_EQ(received, big.size());
    EXPECT_GT(ticks, 5);
}

TEST_F(HttpClientTest, AProxyReceivesTheAbsoluteAddress)
{
    HttpTestServer proxy;
    proxy.setHandler([](const HttpTestRequest &) { return HttpTestReply::page(200, "OK", "text/html", "via proxy"); });
    HttpClient client;
    // The top-level name .invalid is reserved and never resolves, so the page can only arrive if
    // the client leaves the host name to the proxy.
    client.url = "http://site.invalid/page?q=1";
    client.proxy.host = "127.0.0.1";
    client.proxy.port = proxy.port();
    client.proxy.user = "pu";
    client.proxy.password = "pp";
    const Outcome outcome = run(client);
    ASSERT_TRUE(outcome.done);
    EXPECT_EQ(client.error(), QString());
    EXPECT_EQ(outcome.body, "via proxy");
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests()[0].target, "http://site.invalid/page?q=1");
    // libcurl adds this header by itself when it talks to an HTTP proxy, so its absence has to be
    // arranged by the client.
    EXPECT_FALSE(proxy.requests()[0].hasHeader("Proxy-Connection"));
    EXPECT_EQ(proxy.requests()[0].header("Proxy-Authorization"), "Basic " + QByteArray("pu:pp").toBase64());
}

TEST_F(HttpClientTest, TlsCertificatesAreChecked)
{
    HttpTestServer server(true);
    ASSERT_TRUE(server.ok());
    server.setHandler([](const HttpTestRequest &) { return HttpTestReply::page(200, "OK", "text/plain", "secure"); });

    HttpClient untrusted;
    untrusted.url = server.url("/x");
    // https has to be allowed here, or start() would refuse the address and the certificate would
    // never be looked at.
    untrusted.schemes = {"http", "https"};
    const Outcome refused = run(untrusted);
    ASSERT_TRUE(refused.done);
    EXPECT_TRUE(untrusted.error().contains("certificate", Qt::CaseInsensitive)) << untrusted.error().toStdString();
    EXPECT_TRUE(refused.body.isEmpty());

    HttpClient trusted;
    trusted.url = server.url("/x");
    trusted.schemes = {"http", "https"};
    // The server's own certificate file serves as the additional authority; apart from this line
    // the client is set up like the one before, so it alone decides the result.
    trusted.extraCaFile = server.certificateFile();
    const Outcome accepted = run(trusted);
    EXPECT_EQ(trusted.error(), QString());
    EXPECT_EQ(accepted.body, "secure");

    // A client for plain HTTP only makes no https request at all.
    HttpClient plainOnly;
    plainOnly.url = server.url("/x");
    // The refusal comes from start() itself, with the error already set, so no loop is needed.
    EXPECT_FALSE(plainOnly.start());
    EXPECT_FALSE(plainOnly.error().isEmpty());
}

TEST(HeaderMask, HidesSecretValuesOnly)
{
    struct Case {
        const char *line;
        const char *shown;
    };
    // The rows fix these rules: header names match in any case and keep their spelling; the scheme
    // word and cookie names stay visible; Set-Cookie hides only the first pair's value and keeps
    // attributes such as Path; a cookie without "=" is hidden whole. Status and request lines pass
    // unchanged, even with a colon in the path.
    const Case cases[] = {
        {"Authorization: Basic dXNlcjpwYXNz", "Authorization: Basic [hidden]"},
        {"proxy-authorization: Basic cHU6cHA=", "proxy-authorization: Basic [hidden]"},
        {"Cookie: a=1; b=2", "Cookie: a=[hidden]; b=[hidden]"},
        {"Set-Cookie: sid=abc; Path=/; HttpOnly", "Set-Cookie: sid=[hidden]; Path=/; HttpOnly"},
        {"SET-COOKIE: token", "SET-COOKIE: [hidden]"},
        {"Content-Type: text/html; charset=utf-8", "Content-Type: text/html; charset=utf-8"},
        {"HTTP/1.1 200 OK", "HTTP/1.1 200 OK"},
        {"GET /a:b HTTP/1.1", "GET /a:b HTTP/1.1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vandrel::http::maskHeaderLine(QString::fromLatin1(c.line)).toStdString(), c.shown);
}

TEST(HttpOrigins, OriginsAndLocations)
{
    EXPECT_EQ(HttpClient::originOf("http://Example.COM/a"), "http://example.com:80");
    EXPECT_EQ(HttpClient::originOf("http://example.com:80/"), HttpClient::originOf("http://example.com/b"));
    EXPECT_NE(HttpClient::originOf("http://example.com/"), HttpClient::originOf("https://example.com/"));
    // Hosts are compared as text and not by the address they resolve to. The credentials test
    // depends on this difference.
    EXPECT_NE(HttpClient::originOf("http://127.0.0.1:8080/"), HttpClient::originOf("http://localhost:8080/"));
    // An address without an HTTP origin gives an empty string, so two such addresses would compare
    // as equal; callers have to treat empty as no origin.
    EXPECT_EQ(HttpClient::originOf("file:///etc/passwd"), "");
}

} // namespace
