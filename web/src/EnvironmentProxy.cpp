/*
 * Finds the proxy for a request by reading environment variables through the reader it is given.
 * The URL's scheme selects the variable, the no_proxy list can then veto it for the URL's host and
 * port, and what remains is parsed as a URL into proxy settings. Nothing is cached, so each call
 * sees the variables as they are at that moment.
 */
#include "web/EnvironmentProxy.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace vandrel::web {

namespace {

// A variable holding only blanks counts as unset, so the upper-case name still gets its turn.
QString firstSet(const EnvironmentReader &read, const char *lower, const char *upper)
{
    const QString value = read(lower).trimmed();
    return value.isEmpty() ? read(upper).trimmed() : value;
}

// "name", "name:port", "[v6]" or "[v6]:port"; port -1 when none is given.
void splitEntry(QString entry, QString &name, int &port)
{
    port = -1;
    if (entry.startsWith(QLatin1Char('['))) {
        const qsizetype close = entry.indexOf(QLatin1Char(']'));
        // "[::1]:8080" gives the name "::1" and port 8080; without a closing bracket the entry
        // falls through to the plain split below.
        if (close > 0) {
            const QString rest = entry.mid(close + 1);
            name = entry.mid(1, close - 1);
            if (rest.startsWith(QLatin1Char(':')))
                port = rest.mid(1).toInt();
            return;
        }
    }
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    // Just one colon can set off a port, so a bare IPv6 address such as "::1" stays whole.
    if (colon >= 0 && entry.indexOf(QLatin1Char(':'), colon + 1) < 0) {
        bool ok = false;
        const int value = entry.mid(colon + 1).toInt(&ok);
        if (ok) {
            port = value;
            entry.truncate(colon);
        }
    }
    name = entry;
}

} // namespace

QString readEnvironment(const char *name)
{
    return qEnvironmentVariable(name);
}

bool noProxyNames(const QString &list, const QString &host, int port)
{
    const QString wanted = host.toLower();
    if (wanted.isEmpty())
        return false;
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString &raw : list.split(separators, Qt::SkipEmptyParts)) {
        if (raw == QLatin1String("*"))
            return true;
        QString name;
        int entryPort = -1;
        splitEntry(raw.toLower(), name, entryPort);
        if (name.startsWith(QLatin1String("*.")))
            name.remove(0, 2);
        else if (name.startsWith(QLatin1Char('.')))
            name.remove(0, 1);
        while (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        // Dots alone leave an empty name, which would otherwise match a host ending in a dot.
        if (name.isEmpty() || (entryPort >= 0 && entryPort != port))
            continue;
        // The dot put before the name keeps "example.org" from matching "myexample.org".
        if (wanted == name || wanted.endsWith(QLatin1Char('.') + name))
            return true;
    }
    return false;
}

std::optional<http::ProxySettings> proxyFromEnvironment(const QString &url, const EnvironmentReader &read)
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    QString value;
    if (scheme == QLatin1String("http"))
        value = firstSet(read, "http_proxy", "HTTP_PROXY");
    else if (scheme == QLatin1String("https"))
        value = firstSet(read, "https_proxy", "HTTPS_PROXY");
    if (value.isEmpty())
        return std::nullopt;
    // Needed so that an entry "example.org:443" also covers an https address that states no port.
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    if (noProxyNames(firstSet(read, "no_proxy", "NO_PROXY"), address.host(), address.port(defaultPort)))
        return std::nullopt;
    // Without a scheme in front, QUrl would take the host name in "proxy:3128" for one.
    if (!value.contains(QLatin1String("://")))
        value.prepend(QLatin1String("http://"));
    const QUrl proxy(value);
    // The client speaks to a proxy in plain HTTP only.
    if (!proxy.isValid() || proxy.scheme().toLower() != QLatin1String("http") || proxy.host().isEmpty())
        return std::nullopt;
    http::ProxySettings settings;
    settings.host = proxy.host();
    settings.port = proxy.port(1080);
    settings.user = proxy.userName(QUrl::FullyDecoded);
    settings.password = proxy.password(QUrl::FullyDecoded);
    return settings;
}

} // namespace vandrel::web
