#include "HtmlElementTable.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zntengine {

const HtmlElementInfo *findHtmlElement(std::string_view lowerName)
{
    const auto end = std::end(kHtmlElements);
    const auto it = std::lower_bound(std::begin(kHtmlElements), end, lowerName,
                                     [](const HtmlElementInfo &e, std::string_view n) { return e.name < n; });
    return it != end && it->name == lowerName ? it : nullptr;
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
