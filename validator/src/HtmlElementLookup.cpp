#include "HtmlElementTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

namespace zntengine {

const HtmlElementInfo *findHtmlElement(std::string_view lowerName)
{
    // Every tag of a page is looked up: the few elements of the name's
    // first letter and length are compared, nothing is hashed.
    constexpr size_t kLongest = 16;
    using Bucket = std::vector<const HtmlElementInfo *>;
    static const auto *const buckets = [] {
        auto *made = new std::array<Bucket, 26 * kLongest>;
        for (const HtmlElementInfo &e : kHtmlElements) {
            const std::string_view name(e.name);
            if (!name.empty() && name[0] >= 'a' && name[0] <= 'z' && name.size() < kLongest)
                (*made)[size_t(name[0] - 'a') * kLongest + name.size()].push_back(&e);
        }
        return made;
    }();
    if (lowerName.empty() || lowerName[0] < 'a' || lowerName[0] > 'z' || lowerName.size() >= kLongest)
        return nullptr;
    for (const HtmlElementInfo *e : (*buckets)[size_t(lowerName[0] - 'a') * kLongest + lowerName.size()])
        if (std::memcmp(e->name, lowerName.data(), lowerName.size()) == 0)
            return e;
    return nullptr;
}

bool findAttributeRule(const char *list, std::string_view lowerName, std::string_view &rule)
{
    std::string_view rest(list);
    while (!rest.empty()) {
        const size_t space = rest.find(' ');
        const std::string_view item = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        const size_t equals = item.find('=');
        if (item.substr(0, equals) == lowerName) {
            rule = equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
            return true;
        }
    }
    return false;
}

bool listHolds(const char *list, std::string_view word)
{
    std::string_view rest(list);
    while (!rest.empty()) {
        const size_t space = rest.find(' ');
        if (rest.substr(0, space) == word)
            return true;
        if (space == std::string_view::npos)
            break;
        rest.remove_prefix(space + 1);
    }
    return false;
}

} // namespace zntengine
