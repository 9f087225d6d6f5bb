// The system proxy of a Linux desktop: the environment's http_proxy,
// https_proxy and no_proxy (or their upper-case forms), as curl and wget
// read them.
#pragma once

#include "http/HttpClient.h"

#include <QString>

#include <functional>
#include <optional>

namespace vandrel::web {

// Reads one environment variable; empty when it is not set.
using EnvironmentReader = std::function<QString(const char *name)>;
QString readEnvironment(const char *name);

// The proxy for a request to url: http_proxy for an http address,
// https_proxy for an https one (the lower-case name first), unless no_proxy
// names the address's host. The value is "host:port" or an http:// address
// that may carry a user name and password; a value without a port means
// port 1080, as for curl. None for any other scheme, an empty or unusable
// value, or a host that no_proxy names.
std::optional<http::ProxySettings> proxyFromEnvironment(const QString &url,
                                                        const EnvironmentReader &read = readEnvironment);

// Whether a no_proxy list (names separated by commas or blanks) names host:
// "*" names every host; "example.org", ".example.org" and "*.example.org"
// name that host and every host under it; an entry with ":port" names only
// that port. Names compare without case.
bool noProxyNames(const QString &list, const QString &host, int port);

} // namespace vandrel::web
