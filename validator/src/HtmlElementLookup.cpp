#include "HtmlElementTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>

namespace zntengine {

const HtmlElementInfo *findHtmlElement(std::string_view lowerName)
{
    // Every tag of a page is looked up: by hash, not by comparing names.
    static const auto *const index = [] {
        auto *made = new std::unordered_map<std::string_view, const HtmlElementInfo *>;
        made->reserve(std::size(kHtmlElements));
        for (const HtmlElementInfo &e : kHtmlElements)
            made->emplace(e.name, &e);
        return made;
    }();
    const auto it = index->find(lowerName);
    return it == index->end() ? nullptr : it->second;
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
