#include "HtmlElementTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

namespace zntengine {

namespace {

// Every tag of a page is looked up: a name's length and three of its
// letters pick a slot of a small open-addressed table, and the few names
// met on the way are compared in place.
constexpr size_t kLookupSlots = 1024; // a power of two, well above the element count
constexpr size_t kLongestName = 16;

size_t slotOf(std::string_view name)
{
    const size_t n = name.size();
    return (n * 131 + size_t(uint8_t(name[0])) * 31 + size_t(uint8_t(name[n - 1])) * 7 + size_t(uint8_t(name[n / 2]))) &
           (kLookupSlots - 1);
}

struct ElementSlots {
    const HtmlElementInfo *element[kLookupSlots] = {};
    uint8_t length[kLookupSlots] = {};
};

const ElementSlots &elementSlots()
{
    static const ElementSlots *const slots = [] {
        auto *made = new ElementSlots;
        for (const HtmlElementInfo &e : kHtmlElements) {
            const std::string_view name(e.name);
            if (name.empty() || name.size() >= kLongestName)
                continue;
            size_t slot = slotOf(name);
            while (made->element[slot])
                slot = (slot + 1) & (kLookupSlots - 1);
            made->element[slot] = &e;
            made->length[slot] = uint8_t(name.size());
        }
        return made;
    }();
    return *slots;
}

} // namespace

const HtmlElementInfo *findHtmlElement(std::string_view lowerName)
{
    const size_t n = lowerName.size();
    if (n == 0 || n >= kLongestName)
        return nullptr;
    const ElementSlots &slots = elementSlots();
    for (size_t slot = slotOf(lowerName); const HtmlElementInfo *e = slots.element[slot];
         slot = (slot + 1) & (kLookupSlots - 1)) {
        if (slots.length[slot] != n)
            continue;
        size_t i = 0;
        while (i < n && e->name[i] == lowerName[i])
            ++i;
        if (i == n)
            return e;
    }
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
