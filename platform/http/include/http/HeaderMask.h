// What a transfer log shows of a header line: the values of Authorization,
// Proxy-Authorization, Cookie and Set-Cookie are hidden (a cookie keeps its
// name and attributes, credentials their scheme), everything else as it is.
#pragma once

#include <QString>

namespace vandrel::http {

inline constexpr char16_t kHiddenValue[] = u"[hidden]";

// A header line ("Name: value"), as sent or received.
QString maskHeaderLine(const QString &line);
// A Set-Cookie value ("name=value; Path=/") or a Cookie value ("a=1; b=2").
QString maskCookieValue(const QString &value, bool setCookie);

} // namespace vandrel::http
