/*
 * Rewrites header lines so that credentials and cookie values are replaced by a fixed marker.
 * maskHeaderLine picks the treatment by header name and passes cookie headers to maskCookieValue,
 * which treats the pairs through hiddenPair.
 */
#include "http/HeaderMask.h"

#include <QStringList>

namespace vandrel::http {

namespace {

// Without an equals sign, name and value cannot be told apart, so the whole text is hidden.
QString hiddenPair(const QString &pair)
{
    const qsizetype equals = pair.indexOf(u'=');
    if (equals < 0)
        return QString::fromUtf16(kHiddenValue);
    return pair.left(equals + 1) + QString::fromUtf16(kHiddenValue);
}

} // namespace

QString maskCookieValue(const QString &value, bool setCookie)
{
    QStringList parts = value.split(u';');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Set-Cookie: only the first pair is the cookie; the rest are its
        // attributes. Cookie: every pair is a cookie.
        if (i == 0 || !setCookie) {
            const bool blank = parts[i].startsWith(u' ');
            // Trimming keeps the blank out of the name and one is put back: a=1; b=2 becomes
            // a=[hidden]; b=[hidden].
            parts[i] = (blank ? QStringLiteral(" ") : QString()) + hiddenPair(parts[i].trimmed());
        }
    }
    return parts.join(u';');
}

QString maskHeaderLine(const QString &line)
{
    const qsizetype colon = line.indexOf(u':');
    // A status line such as HTTP/1.1 200 OK has no colon and passes unchanged.
    if (colon <= 0)
        return line;
    const QString name = line.left(colon).trimmed();
    const QString value = line.mid(colon + 1).trimmed();
    QString masked;
    if (name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Proxy-Authorization"), Qt::CaseInsensitive) == 0) {
        const qsizetype blank = value.indexOf(u' ');
        // Basic abc becomes Basic [hidden]; a value without a blank is hidden whole, since it may
        // be the credentials themselves.
        masked = (blank > 0 ? value.left(blank + 1) : QString()) + QString::fromUtf16(kHiddenValue);
    } else if (name.compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0) {
        masked = maskCookieValue(value, false);
    } else if (name.compare(QLatin1String("Set-Cookie"), Qt::CaseInsensitive) == 0 ||
               name.compare(QLatin1String("Set-Cookie2"), Qt::CaseInsensitive) == 0) {
        masked = maskCookieValue(value, true);
    } else {
        return line;
    }
    return line.left(colon) + QStringLiteral(": ") + masked;
}

} // namespace vandrel::http
