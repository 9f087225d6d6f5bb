/*
 * Keeps cookies in a list and picks those that fit a request. Storing parses the URL and the
 * header value, fills in a default domain and path, then replaces a cookie with the same name,
 * domain and path. Reading parses the request URL in the same way, filters the list by expiry,
 * scheme, host and path, and sorts what is left. The caller passes the current time to both, in
 * seconds since the epoch, so no clock is read here.
 */
#include "Cookies.h"

#include "Text.h"

#include <algorithm>
#include <string_view>

namespace zntengine {
namespace {

// As parseUrl fills it: scheme and host in lower case, the host without port or trailing dots, the
// path without query or fragment and at least "/".
struct UrlParts {
    std::u16string scheme, host, path;
};

bool parseUrl(std::u16string_view url, UrlParts &out)
{
    const size_t colon = url.find(u"://");
    if (colon == std::u16string_view::npos)
        return false;
    out.scheme = asciiLower(url.substr(0, colon));
    if (out.scheme != u"http" && out.scheme != u"https")
        return false;
    std::u16string_view rest = url.substr(colon + 3);
    const size_t end = rest.find_first_of(u"/?#");
    std::u16string_view authority = rest.substr(0, end);
    // User information goes first, since its own ":" would otherwise be taken for the start of the
    // port.
    if (const size_t at = authority.rfind(u'@'); at != std::u16string_view::npos)
        authority = authority.substr(at + 1);
    // A bracketed IPv6 address holds colons itself, so it is cut after its "]" and not at a ":".
    if (!authority.empty() && authority.front() == u'[') {
        const size_t close = authority.find(u']');
        authority = authority.substr(0, close == std::u16string_view::npos ? authority.size() : close + 1);
    } else if (const size_t port = authority.find(u':'); port != std::u16string_view::npos) {
        authority = authority.substr(0, port);
    }
    out.host = asciiLower(authority);
    // "example.com." and "example.com" become the same host, so that their cookies compare equal.
    while (!out.host.empty() && out.host.back() == u'.')
        out.host.pop_back();
    if (out.host.empty())
        return false;
    std::u16string_view path = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end);
    path = path.substr(0, path.find_first_of(u"?#"));
    out.path = path.empty() ? u"/" : std::u16string(path);
    return true;
}

// Digits and dots alone count as an IPv4 address, with no check of its form. domainMatches uses
// this to keep addresses from matching by suffix.
bool isIpAddress(std::u16string_view host)
{
    if (!host.empty() && host.front() == u'[')
        return true;
    return std::all_of(host.begin(), host.end(), [](char16_t c) { return isAsciiDigit(c) || c == u'.'; });
}

bool domainMatches(std::u16string_view host, std::u16string_view domain)
{
    if (host == domain)
        return true;
    return !isIpAddress(host) && host.size() > domain.size() &&
           host.substr(host.size() - domain.size()) == domain && host[host.size() - domain.size() - 1] == u'.';
}

// Cookie path "/docs" fits "/docs" and "/docs/a" but not "/docsold". cookiePath must not be empty,
// as its last unit is read; set() stores "/" at the least.
bool pathMatches(std::u16string_view requestPath, std::u16string_view cookiePath)
{
    if (requestPath == cookiePath)
        return true;
    if (requestPath.size() > cookiePath.size() && requestPath.substr(0, cookiePath.size()) == cookiePath)
        return cookiePath.back() == u'/' || requestPath[cookiePath.size()] == u'/';
    return false;
}

// The directory of the request path, without its final slash: "/a/b/c" gives "/a/b", and "/a"
// gives "/".
std::u16string defaultPath(std::u16string_view path)
{
    if (path.empty() || path.front() != u'/')
        return u"/";
    const size_t last = path.rfind(u'/');
    return last == 0 ? u"/" : std::u16string(path.substr(0, last));
}

std::u16string_view trim(std::u16string_view s)
{
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t'))
        s.remove_suffix(1);
    return s;
}

// Days from 1970-01-01 in the Gregorian calendar. Years are counted from March, which puts the
// leap day last. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080
// - 719468 is 0.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Cookie date of RFC 6265 section 5.1.1; -1 when it does not parse.
int64_t parseCookieDate(std::u16string_view text)
{
    static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                    "jul", "aug", "sep", "oct", "nov", "dec"};
    // Each field stays -1 until a token fills it, and the first token that fits wins.
    int hour = -1, minute = -1, second = -1, day = -1, month = -1, year = -1;
    size_t i = 0;
    while (i < text.size()) {
        // Anything but letters, digits and ":" separates tokens, so "06-Nov-94" splits into three.
        while (i < text.size() && !(isAsciiAlpha(text[i]) || isAsciiDigit(text[i]) || text[i] == u':'))
            ++i;
        const size_t start = i;
        while (i < text.size() && (isAsciiAlpha(text[i]) || isAsciiDigit(text[i]) || text[i] == u':'))
            ++i;
        const std::u16string_view token = text.substr(start, i - start);
        if (token.empty())
            continue;
        auto digitsAt = [&](size_t &p, size_t maxDigits) {
            int value = 0;
            size_t n = 0;
            while (p < token.size() && isAsciiDigit(token[p]) && n < maxDigits) {
                value = value * 10 + (token[p] - u'0');
                ++p;
                ++n;
            }
            return n ? value : -1;
        };
        // The three parts of the time are set together or not at all, which lets the final check
        // test only the hour for being absent.
        if (hour < 0 && token.find(u':') != std::u16string_view::npos) {
            size_t p = 0;
            const int h = digitsAt(p, 2);
            if (h >= 0 && p < token.size() && token[p] == u':') {
                ++p;
                const int mi = digitsAt(p, 2);
                if (mi >= 0 && p < token.size() && token[p] == u':') {
                    ++p;
                    const int s = digitsAt(p, 2);
                    if (s >= 0) {
                        hour = h;
                        minute = mi;
                        second = s;
                        continue;
                    }
                }
            }
        }
        // This test comes before the year's, so the first number of one or two digits is the day
        // and a later one can be the year: "06-Nov-94" gives day 6 and year 1994.
        if (day < 0 && isAsciiDigit(token[0]) && token.size() <= 2) {
            size_t p = 0;
            day = digitsAt(p, 2);
            continue;
        }
        // Three letters decide, so "November" is read like "Nov".
        if (month < 0 && token.size() >= 3) {
            const std::u16string lower = asciiLower(token.substr(0, 3));
            for (int m = 0; m < 12; ++m)
                if (equalsIgnoreCase(lower, kMonths[m]))
                    month = m + 1;
            if (month > 0)
                continue;
        }
        if (year < 0 && isAsciiDigit(token[0]) && token.size() >= 2 && token.size() <= 4) {
            size_t p = 0;
            year = digitsAt(p, 4);
            if (year >= 70 && year <= 99)
                year += 1900;
            else if (year >= 0 && year <= 69)
                year += 2000;
        }
    }
    if (day < 1 || day > 31 || month < 1 || year < 1601 || hour < 0 || hour > 23 || minute > 59 || second > 59)
        return -1;
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

} // namespace

// True means the header was accepted, which includes one that deletes a cookie. A refused header
// leaves the list as it was.
bool CookieJar::set(std::u16string_view setCookie, std::u16string_view url, int64_t now)
{
    UrlParts where;
    if (!parseUrl(url, where))
        return false;
    const size_t semicolon = setCookie.find(u';');
    const std::u16string_view pair = setCookie.substr(0, semicolon);
    const size_t equals = pair.find(u'=');
    if (equals == std::u16string_view::npos)
        return false;
    Cookie cookie;
    cookie.name = trim(pair.substr(0, equals));
    // The pair is split at its first "=", so "a=b=c" has the value "b=c".
    cookie.value = trim(pair.substr(equals + 1));
    if (cookie.name.empty())
        return false;
    int64_t maxAgeExpiry = 0;
    bool hasMaxAge = false;
    std::u16string domain;
    std::u16string path;
    std::u16string_view attributes =
        semicolon == std::u16string_view::npos ? std::u16string_view() : setCookie.substr(semicolon + 1);
    while (!attributes.empty()) {
        const size_t next = attributes.find(u';');
        const std::u16string_view attribute = attributes.substr(0, next);
        attributes = next == std::u16string_view::npos ? std::u16string_view() : attributes.substr(next + 1);
        const size_t eq = attribute.find(u'=');
        const std::u16string_view key = trim(attribute.substr(0, eq));
        const std::u16string_view value =
            eq == std::u16string_view::npos ? std::u16string_view() : trim(attribute.substr(eq + 1));
        if (equalsIgnoreCase(key, "expires")) {
            const int64_t when = parseCookieDate(value);
            // Max-Age wins over Expires in whichever order they come. A date that does not parse
            // changes nothing.
            if (when >= 0 && !hasMaxAge)
                cookie.expires = when;
        } else if (equalsIgnoreCase(key, "max-age")) {
            if (value.empty() || !(isAsciiDigit(value[0]) || value[0] == u'-'))
                continue;
            int64_t seconds = 0;
            bool negative = value[0] == u'-';
            // The cap of 2^40 in each round keeps a long row of digits from overflowing.
            for (size_t k = negative ? 1 : 0; k < value.size() && isAsciiDigit(value[k]); ++k)
                seconds = std::min<int64_t>(seconds * 10 + (value[k] - u'0'), int64_t(1) << 40);
            hasMaxAge = true;
            // Zero or a negative age gives expiry 0, which the test against now below treats as
            // past.
            maxAgeExpiry = negative || seconds == 0 ? 0 : now + seconds;
            cookie.expires = maxAgeExpiry;
        } else if (equalsIgnoreCase(key, "domain")) {
            std::u16string_view d = value;
            if (!d.empty() && d.front() == u'.')
                d.remove_prefix(1);
            domain = asciiLower(d);
        } else if (equalsIgnoreCase(key, "path")) {
            // A path without a leading "/" is ignored, so an earlier Path or the default stays in
            // force.
            if (!value.empty() && value.front() == u'/')
                path = value;
        } else if (equalsIgnoreCase(key, "secure")) {
            cookie.secure = true;
        }
    }
    if (!domain.empty()) {
        // A domain without a dot names a whole top-level domain: refused
        // unless it is the host itself.
        if (!domainMatches(where.host, domain) || (domain.find(u'.') == std::u16string::npos && domain != where.host))
            return false;
        cookie.hostOnly = false;
        cookie.domain = domain;
    } else {
        cookie.domain = where.host;
    }
    cookie.path = path.empty() ? defaultPath(where.path) : path;
    // A running number rather than the time, so cookies stored within the same second still have
    // an order.
    cookie.created = ++counter_;
    auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie &c) {
        return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    });
    if (same != cookies_.end()) {
        // A replacement keeps the old number and with it its place among cookies of equal path
        // length. The old entry is erased before the expiry test, which is how an expired cookie
        // deletes it.
        cookie.created = same->created;
        cookies_.erase(same);
    }
    if (cookie.expires >= 0 && cookie.expires <= now)
        return true; // an expiry in the past deletes the cookie
    cookies_.push_back(std::move(cookie));
    return true;
}

// Expired cookies are passed over and not removed, as the method is const.
std::u16string CookieJar::headerFor(std::u16string_view url, int64_t now) const
{
    UrlParts where;
    if (!parseUrl(url, where))
        return {};
    std::vector<const Cookie *> chosen;
    for (const Cookie &c : cookies_) {
        if (c.expires >= 0 && c.expires <= now)
            continue;
        if (c.secure && where.scheme != u"https")
            continue;
        // A cookie set without Domain goes back to its exact host; one with Domain also goes to
        // subdomains.
        if (c.hostOnly ? where.host != c.domain : !domainMatches(where.host, c.domain))
            continue;
        if (!pathMatches(where.path, c.path))
            continue;
        chosen.push_back(&c);
    }
    // Longer paths come first, then the cookie created earlier: "/docs" goes before "/".
    std::stable_sort(chosen.begin(), chosen.end(), [](const Cookie *a, const Cookie *b) {
        if (a->path.size() != b->path.size())
            return a->path.size() > b->path.size();
        return a->created < b->created;
    });
    std::u16string header;
    for (const Cookie *c : chosen) {
        if (!header.empty())
            header += u"; ";
        header += c->name;
        header += u'=';
        header += c->value;
    }
    return header;
}

} // namespace zntengine
