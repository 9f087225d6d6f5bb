// The engine's cookie store: cookies received with web documents, given back
// for later requests by the domain and path rules of RFC 6265.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zntengine {

class CookieJar {
public:
    // Stores the cookie of one Set-Cookie header value received from url.
    // Returns false when the cookie is refused (bad syntax, foreign domain).
    bool set(std::u16string_view setCookie, std::u16string_view url, int64_t now);
    // The Cookie header value for a request to url; empty when none.
    std::u16string headerFor(std::u16string_view url, int64_t now) const;

private:
    struct Cookie {
        std::u16string name, value, domain, path;
        bool hostOnly = true;
        bool secure = false;
        int64_t expires = -1; // seconds since the epoch, -1 = session
        int64_t created = 0;
    };
    std::vector<Cookie> cookies_;
    int64_t counter_ = 0;
};

} // namespace zntengine
