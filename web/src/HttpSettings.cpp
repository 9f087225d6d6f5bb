/*
 * Readies an HttpClient for a request: its proxy, its agent text and its body. Proxy settings come
 * from the engine configuration, whose mode bits choose between the environment's proxy and the
 * engine's own. The environment's choice depends on the request's address, so client.url must be
 * set before applyProxySettings runs. The proxy list parser stands apart from that path and fills
 * a small store instead of a client.
 */
#include "web/HttpSettings.h"

#include "web/EnvironmentProxy.h"

#include "engine/EngineBinding.h"
#include "foundation/StringArrayStoreW.h"
#include "foundation/TextOperations.h"
#include "foundation/TextUnits.h"
#include "http/HttpClient.h"
#include "secrets/SecretStore.h"

#include <QString>

namespace {

QString qs(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// "host[:port]" up to the end, ";" or "=": false for an empty host or one
// that ends at "=".
bool parseEntry(QVProxyStoreClass &store, std::u16string_view entry)
{
    size_t end = 0;
    while (end < entry.size() && entry[end] != u':' && entry[end] != u';' && entry[end] != u'=')
        ++end;
    // Ending at "=" means the text before it is a protocol name such as "http", not a host. The
    // store is still untouched here, so a failed parse keeps its former contents.
    if (end == 0 || (end < entry.size() && entry[end] == u'='))
        return false;
    // The store owns its host, so the old one is freed before it is replaced.
    delete store.host;
    store.host = new StrStoreW(std::u16string(entry.substr(0, end)).c_str());
    store.port = -1;
    if (end < entry.size() && entry[end] == u':') {
        int port = 0;
        // Reading stops once the number reaches 100000, which keeps a long run of digits from
        // overflowing: "99999999" ends as 999999.
        for (size_t i = end + 1; i < entry.size() && entry[i] >= u'0' && entry[i] <= u'9' && port < 100000; ++i)
            port = port * 10 + (entry[i] - u'0');
        store.port = port;
    }
    return true;
}

bool startsNoCase(std::u16string_view text, std::u16string_view start)
{
    return text.size() >= start.size() && compareNoCaseN(text.data(), start.data(), start.size()) == 0;
}

} // namespace

const char16_t *makerHomePage()
{
    // Being static, the string outlives the call, so the returned pointer stays valid while the
    // program runs.
    static const std::u16string page = QStringLiteral(VANDREL_MAKER_HOME_PAGE).toStdU16String();
    return page.c_str();
}

const char16_t *firstWebAddress()
{
    static const std::u16string address = QStringLiteral(VANDREL_FIRST_WEB_ADDRESS).toStdU16String();
    return address.c_str();
}

bool parseProxyForUrl(QVProxyStoreClass &store, const char16_t *value, const char16_t *url)
{
    const std::u16string_view text = value ? std::u16string_view(value) : std::u16string_view();
    // Without ";" and "=" the value is a single entry that serves every protocol, so the URL is
    // not looked at.
    if (text.find(u';') == std::u16string_view::npos && text.find(u'=') == std::u16string_view::npos)
        return parseEntry(store, text);
    const std::u16string_view address = url ? std::u16string_view(url) : std::u16string_view();
    std::u16string protocol;
    if (address.empty() || startsNoCase(address, u"http:"))
        protocol = u"http=";
    else if (startsNoCase(address, u"https:"))
        protocol = u"https=";
    else if (startsNoCase(address, u"ftp:"))
        protocol = u"ftp=";
    else
        return false;
    const std::u16string whole(text);
    // The "=" is part of the search, so "http=" does not hit "https=". For an https URL,
    // "http=a:80;https=b:443" matches at 10, and parsing from 16 gives host b and port 443.
    const int at = findNoCase(whole.c_str(), protocol.c_str());
    if (at >= 0 && parseEntry(store, text.substr(size_t(at) + protocol.size())))
        return true;
    StringArrayStoreW parts;
    // With no usable entry for the protocol, the first part without "=" decides: "ftp=a:21;b:8080"
    // gives b and 8080 for an http URL.
    parts.addSplit(std::u16string(text).c_str(), u';', 1 | 2 | 4);
    for (uint32_t i = 0; i < parts.extent(); ++i) {
        const StringArrayStoreObject *part = parts.at(i);
        if (part && part->text.view().find(u'=') == std::u16string_view::npos)
            return parseEntry(store, part->text.view());
    }
    return false;
}

void applyProxySettings(vandrel::http::HttpClient &client, int configHandle)
{
    // Reset first, so that each early return below leaves a reused client without its former
    // proxy.
    client.proxy = {};
    if (configHandle < 0 || !pfnZNTGetIntegerEZ)
        return;
    const int mode = pfnZNTGetIntegerEZ(configHandle, ENGINE_CFG_INT_PROXY_MODE);
    if (mode < 0)
        return;
    // Bit 4 is tested first and returns, so it wins when bit 1 is set as well, even if the
    // environment names no proxy.
    if (mode & 4) {
        // The system's proxy: on Linux the environment's, with no_proxy.
        if (const auto proxy = vandrel::web::proxyFromEnvironment(client.url))
            client.proxy = *proxy;
        return;
    }
    if (mode & 1) {
        if (!pfnZNTGetStringW)
            return;
        client.proxy.host = qs(pfnZNTGetStringW(configHandle, ENGINE_CFG_STR_PROXY_HOST)).trimmed();
        bool ok = false;
        const int port = qs(pfnZNTGetStringW(configHandle, ENGINE_CFG_STR_PROXY_PORT)).trimmed().toInt(&ok);
        // Text that is no number, or one outside 0 to 65535, becomes -1.
        client.proxy.port = ok && port >= 0 && port <= 65535 ? port : -1;
        client.proxy.user = qs(pfnZNTGetStringW(configHandle, ENGINE_CFG_STR_PROXY_USER));
        // The proxy password never leaves the keyring but for the request.
        if (!client.proxy.user.isEmpty()) {
            // The keyring is asked only when there is a user name. If the read fails, the host,
            // port and user still stand and the password stays as the reset left it.
            const vandrel::SecretReadResult secret =
                vandrel::SecretStore().read(QString::fromUtf16(vandrel::SecretNames::proxyPassword));
            if (secret.status == vandrel::SecretStatus::Ok)
                client.proxy.password = secret.secret;
        }
    }
}

void userAgentText(StrStoreW &out, int flags)
{
    out.clear();
    if (!(flags & 1))
        return;
    out.setString((flags & 2) ? u"Vandrel Lite (" : u"Vandrel Lite 15.06 (");
    out.append(makerHomePage());
    out.append(u")");
}

void setPostData(vandrel::http::HttpClient &client, const char16_t *body, int flags)
{
    // Only a null body means GET; an empty text is still sent as a POST.
    if (!body) {
        client.setGet();
        return;
    }
    client.setPost(QString::fromUtf16(body).toUtf8(), !(flags & 1));
}
