// How every HTTP client of the program is set up: the proxy from the
// validator engine's configuration (or the system's, which on Linux is the
// environment's), the program's own User-Agent text and the POST body.
#pragma once

#include "foundation/StrStoreW.h"

namespace vandrel::http {
class HttpClient;
}

// A proxy host and port while the system proxy is parsed.
class QVProxyStoreClass {
public:
    StrStoreW *host = nullptr;
    int port = -1;
    QVProxyStoreClass() = default;
    ~QVProxyStoreClass() { delete host; }
    QVProxyStoreClass(const QVProxyStoreClass &) = delete;
    QVProxyStoreClass &operator=(const QVProxyStoreClass &) = delete;
};

// Clears the client's proxy, then takes it from the engine's configuration
// (integer 4003: bit 4 the system's proxy, which on Linux is the
// environment's http_proxy, https_proxy and no_proxy; bit 1 the engine's own
// host 7002, port 7003, user 7006 and the password kept in the keyring).
void applyProxySettings(vandrel::http::HttpClient &client, int configHandle);

// Parses a proxy list ("host:port", or "http=host:port;https=...") for a
// URL, as the Windows edition read its system proxy; true when a host was
// found.
bool parseProxyForUrl(QVProxyStoreClass &store, const char16_t *value, const char16_t *url);

// Flag 1: the product's agent, "Vandrel Lite 15.06 (<home page>)" (flag 2
// without the version); without flag 1 the text is empty.
void userAgentText(StrStoreW &out, int flags);

// The maker's home page (a build setting).
const char16_t *makerHomePage();
// The address Open from the Web offers while its history is empty (a build
// setting): an http page, since the fetch refuses https.
const char16_t *firstWebAddress();

// Sets the client's POST body (UTF-8), or GET for a null body; unless flag 1
// the body goes as "application/x-www-form-urlencoded".
void setPostData(vandrel::http::HttpClient &client, const char16_t *body, int flags);
