// The HTTP settings: the proxy from the engine's configuration or the
// user's Internet settings, the product's agent text and the POST body.
#include "web_test_support.h"

#include "http/HttpClient.h"
#include "web/HttpSettings.h"

#include "core/prgclass.h"
#include "foundation/QVRegistryExW.h"

#include <gtest/gtest.h>

using namespace vandrel::test;

namespace {

class HttpSettings : public testing::Test {
protected:
    void SetUp() override { setUpWebWorld(); }
    void TearDown() override { tearDownWebWorld(); }
    static void internetSettings(int enabled, const char16_t *server)
    {
        QVRegistryExW registry(false);
        registry.registry->setRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.openKey(kInternetSettingsKey, true));
        registry.writeInteger(u"ProxyEnable", enabled);
        registry.writeString(u"ProxyServer", server);
        registry.close();
    }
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

TEST_F(HttpSettings, TheClientsProxyFollowsTheEnginesMode)
{
    struct Case {
        int mode;
        int enabled;
        const char16_t *server;
        QString host;
        int port;
    };
    const Case cases[] = {
        {0, 1, u"sys.invalid:3128", "", -1},
        {1, 1, u"sys.invalid:3128", "engine.invalid", 8081},
        {4, 1, u"sys.invalid:3128", "sys.invalid", 3128},
        {4 | 1, 1, u"sys.invalid:3128", "sys.invalid", 3128},
        {4, 0, u"sys.invalid:3128", "", -1},
        {4, 1, u"sys.invalid", "", -1},
        {4, 1, u"", "", -1},
    };
    fakeEngine().proxyHost = "engine.invalid";
    fakeEngine().proxyPort = "8081";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        internetSettings(c.enabled, c.server);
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
