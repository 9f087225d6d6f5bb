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
    // A name holds neither a space nor "=", which end an item's name.
    if (lowerName.empty() || lowerName.find_first_of(" =") != std::string_view::npos)
        return false;
    const std::string_view items(list);
    for (size_t at = items.find(lowerName); at != std::string_view::npos; at = items.find(lowerName, at + 1)) {
        const size_t after = at + lowerName.size();
        if ((at > 0 && items[at - 1] != ' ') || (after < items.size() && items[after] != ' ' && items[after] != '='))
            continue; // inside another item
        rule = std::string_view();
        if (after < items.size() && items[after] == '=') {
            const size_t end = items.find(' ', after);
            rule = items.substr(after + 1, end == std::string_view::npos ? std::string_view::npos : end - after - 1);
        }
        return true;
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
