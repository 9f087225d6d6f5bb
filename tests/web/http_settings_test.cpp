// The HTTP settings: the proxy from the engine's configuration or the
// environment's (the system proxy on Linux), the product's agent text and
// the POST body.
#include "web_test_support.h"

#include "http/HttpClient.h"
#include "web/EnvironmentProxy.h"
#include "web/HttpSettings.h"

#include "core/prgclass.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace vandrel::test;

namespace {

class HttpSettings : public testing::Test {
protected:
    void SetUp() override
    {
        setUpWebWorld();
        for (const char *name : kNames) {
            saved.insert(name, qgetenv(name));
            qunsetenv(name);
        }
    }
    void TearDown() override
    {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            if (it.value().isNull())
                qunsetenv(it.key());
            else
                qputenv(it.key(), it.value());
        tearDownWebWorld();
    }
    static constexpr const char *kNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy",
                                             "NO_PROXY"};
    QMap<const char *, QByteArray> saved;
};

TEST(ProxyParsing, EntriesForEachKindOfAddress)
{
    struct Case {
        const char16_t *value;
        const char16_t *url;
        bool found;
        const char16_t *host;
        int port;
    };
    const Case cases[] = {
        {u"proxy.invalid:8080", u"http://a.invalid/", true, u"proxy.invalid", 8080},
        {u"proxy.invalid:8080", u"gopher://a.invalid/", true, u"proxy.invalid", 8080},
        {u"proxy", u"http://a.invalid/", true, u"proxy", -1},
        {u"proxy:", u"http://a.invalid/", true, u"proxy", 0},
        {u"http=web.invalid:80;https=secure.invalid:443", u"http://a.invalid/", true, u"web.invalid", 80},
        {u"http=web.invalid:80;https=secure.invalid:443", u"HTTPS://a.invalid/", true, u"secure.invalid", 443},
        {u"HTTP=web.invalid:81", u"", true, u"web.invalid", 81},
        {u"ftp=files.invalid:21;plain.invalid:3128", u"http://a.invalid/", true, u"plain.invalid", 3128},
        {u"ftp=files.invalid:21;;  plain.invalid:3128 ;", u"http://a.invalid/", true, u"plain.invalid", 3128},
        {u"ftp=files.invalid:21", u"http://a.invalid/", false, nullptr, -1},
        {u"http=:80;x.invalid:1", u"http://a.invalid/", true, u"x.invalid", 1},
        {u"http=web.invalid:80", u"mailto:a@b.invalid", false, nullptr, -1},
        {u":8080", u"http://a.invalid/", false, nullptr, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.value).toStdString());
        QVProxyStoreClass store;
        EXPECT_EQ(parseProxyForUrl(store, c.value, c.url), c.found);
        if (c.found) {
            ASSERT_TRUE(store.host);
            EXPECT_EQ(store.host->toQString(), QString::fromUtf16(c.host));
            EXPECT_EQ(store.port, c.port);
        }
    }
}

TEST(EnvironmentProxy, TheVariablesOfEachScheme)
{
    struct Case {
        const char *name;
        QMap<QString, QString> environment;
        QString url;
        QString host; // empty: no proxy
        int port;
        QString credentials = {}; // "user:password"
    };
    const Case cases[] = {
        {"http address", {{"http_proxy", "http://proxy.invalid:3128/"}}, "http://a.invalid/", "proxy.invalid", 3128},
        {"bare host and port", {{"http_proxy", "proxy.invalid:8080"}}, "http://a.invalid/", "proxy.invalid", 8080},
        {"no port: curl's 1080", {{"http_proxy", "proxy.invalid"}}, "http://a.invalid/", "proxy.invalid", 1080},
        {"upper case", {{"HTTP_PROXY", "upper.invalid:1"}}, "http://a.invalid/", "upper.invalid", 1},
        {"lower case first", {{"http_proxy", "lower.invalid:1"}, {"HTTP_PROXY", "upper.invalid:2"}}, "http://a.invalid/",
         "lower.invalid", 1},
        {"https has its own", {{"http_proxy", "web.invalid:1"}, {"https_proxy", "secure.invalid:2"}},
         "https://a.invalid/", "secure.invalid", 2},
        {"https without its own", {{"http_proxy", "web.invalid:1"}}, "https://a.invalid/", "", -1},
        {"credentials", {{"http_proxy", "http://me:s%40cret@proxy.invalid:3128"}}, "http://a.invalid/",
         "proxy.invalid", 3128, "me:s@cret"},
        {"a socks proxy is not spoken", {{"http_proxy", "socks5://proxy.invalid:1080"}}, "http://a.invalid/", "", -1},
        {"nothing set", {}, "http://a.invalid/", "", -1},
        {"no_proxy names the host", {{"http_proxy", "p.invalid:1"}, {"no_proxy", "localhost, a.invalid"}},
         "http://a.invalid/x", "", -1},
        {"no_proxy names the domain", {{"http_proxy", "p.invalid:1"}, {"NO_PROXY", ".example.invalid"}},
         "http://www.example.invalid/", "", -1},
        {"no_proxy's domain is no suffix of another", {{"http_proxy", "p.invalid:1"}, {"no_proxy", "example.invalid"}},
         "http://badexample.invalid/", "p.invalid", 1},
        {"no_proxy with another port", {{"http_proxy", "p.invalid:1"}, {"no_proxy", "a.invalid:8080"}},
         "http://a.invalid/", "p.invalid", 1},
        {"no_proxy with the port", {{"http_proxy", "p.invalid:1"}, {"no_proxy", "a.invalid:8080"}},
         "http://A.invalid:8080/", "", -1},
        {"no_proxy star", {{"http_proxy", "p.invalid:1"}, {"no_proxy", "*"}}, "http://a.invalid/", "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto proxy = vandrel::web::proxyFromEnvironment(
            c.url, [&](const char *name) { return c.environment.value(QString::fromLatin1(name)); });
        ASSERT_EQ(proxy.has_value(), !c.host.isEmpty());
        if (proxy) {
            EXPECT_EQ(proxy->host, c.host);
            EXPECT_EQ(proxy->port, c.port);
            EXPECT_EQ(proxy->user + (proxy->user.isEmpty() ? "" : ":") + proxy->password, c.credentials);
        }
    }
}

TEST_F(HttpSettings, TheClientsProxyFollowsTheEnginesMode)
{
    struct Case {
        int mode;
        QString host;
        int port;
    };
    const Case cases[] = {
        {0, "", -1},
        {1, "engine.invalid", 8081},
        {4, "sys.invalid", 3128},
        {4 | 1, "sys.invalid", 3128},
    };
    fakeEngine().proxyHost = "engine.invalid";
    fakeEngine().proxyPort = "8081";
    qputenv("http_proxy", "http://sys.invalid:3128");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        fakeEngine().proxyMode = c.mode;
        vandrel::http::HttpClient client;
        client.url = "http://page.invalid/";
        client.proxy.host = "left.over";
        applyProxySettings(client, 1);
        EXPECT_EQ(client.proxy.host, c.host);
        if (!c.host.isEmpty()) {
            EXPECT_EQ(client.proxy.port, c.port);
        }
    }
    // The system's choice of none: no proxy, whatever the engine holds.
    qputenv("no_proxy", "page.invalid");
    fakeEngine().proxyMode = 4 | 1;
    vandrel::http::HttpClient direct;
    direct.url = "http://page.invalid/";
    applyProxySettings(direct, 1);
    EXPECT_TRUE(direct.proxy.host.isEmpty());
    // No configuration: no proxy.
    vandrel::http::HttpClient client;
    client.proxy.host = "left.over";
    applyProxySettings(client, -1);
    EXPECT_TRUE(client.proxy.host.isEmpty());
}

TEST(AgentText, TheProductsAgent)
{
    StrStoreW text(u"old");
    userAgentText(text, 0);
    EXPECT_TRUE(text.isEmpty());
    userAgentText(text, 1);
    EXPECT_EQ(text.toQString(), QString("Vandrel Lite 15.06 (") + QString::fromUtf16(makerHomePage()) + ")");
    userAgentText(text, 1 | 2);
    EXPECT_EQ(text.toQString(), QString("Vandrel Lite (") + QString::fromUtf16(makerHomePage()) + ")");
}

} // namespace
