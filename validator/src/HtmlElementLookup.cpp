/*
 * Answers questions about the element table without scanning it: which entry a tag name has, which
 * rule an attribute has in a list, and whether a list holds a word. Elements go into a hash table
 * with linear probing, and the space-separated lists are split into maps keyed by the list's
 * address. Both indexes are built from kHtmlElements on first use and only read afterwards. A list
 * that was not indexed is still answered, by searching its text.
 */
#include "HtmlElementTable.h"
#include "KeptForLife.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zntengine {

namespace {

// Every tag of a page is looked up: a name's length and three of its
// letters pick a slot of a small open-addressed table, and the few names
// met on the way are compared in place.
constexpr size_t kLookupSlots = 1024; // a power of two, well above the element count
// An exclusive bound: names of up to 15 characters are stored and looked up. An element with a
// longer name would be skipped in building and never found, so raise this before adding one.
constexpr size_t kLongestName = 16;

// The name must not be empty, since its first and last characters are read. For "a" (97) the sum
// is 131 + 3007 + 679 + 97 = 3914, and the mask leaves slot 842. The casts give the same value
// whether char is signed or not.
size_t slotOf(std::string_view name)
{
    const size_t n = name.size();
    return (n * 131 + size_t(uint8_t(name[0])) * 31 + size_t(uint8_t(name[n - 1])) * 7 + size_t(uint8_t(name[n / 2]))) &
           (kLookupSlots - 1);
}

// A null element marks a free slot and ends a probe. The lengths stand beside the pointers so that
// most mismatches are settled without reading the name.
struct ElementSlots {
    const HtmlElementInfo *element[kLookupSlots] = {};
    uint8_t length[kLookupSlots] = {};
};

const ElementSlots &elementSlots()
{
    static const ElementSlots *const slots = [] {
        auto *made = keptForLife(new ElementSlots);
        for (const HtmlElementInfo &e : kHtmlElements) {
            const std::string_view name(e.name);
            if (name.empty() || name.size() >= kLongestName)
                continue;
            size_t slot = slotOf(name);
            // On a collision the next slot is tried, wrapping from 1023 to 0. With 144 elements in
            // 1024 slots a free one is always met, which also ends the loop in findHtmlElement.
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
    // Must step through slots just as the building loop does. A free slot proves that the name is
    // not in the table.
    for (size_t slot = slotOf(lowerName); const HtmlElementInfo *e = slots.element[slot];
         slot = (slot + 1) & (kLookupSlots - 1)) {
        if (slots.length[slot] != n)
            continue;
        size_t i = 0;
        // Both names have n characters by now, so the index stays inside e->name.
        while (i < n && e->name[i] == lowerName[i])
            ++i;
        if (i == n)
            return e;
    }
    return nullptr;
}

namespace {

// The space-separated lists of the element table, read once into hashed
// tables: an attribute list's names with their rules (the first item of a
// name holds), and the words of the child and obsolete-attribute lists.
struct ListIndex {
    // The keys are addresses, not text, so an equal list at another address is not found here. The
    // inner views point into the lists' own characters, which must stay in place.
    std::unordered_map<const char *, std::unordered_map<std::string_view, std::string_view>> rules;
    std::unordered_map<const char *, std::unordered_set<std::string_view>> words;
};

template <typename Each>
void forEachItem(std::string_view list, Each each)
{
    while (!list.empty()) {
        const size_t space = list.find(' ');
        each(list.substr(0, space));
        // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the last item
        // would repeat for ever.
        if (space == std::string_view::npos)
            break;
        list.remove_prefix(space + 1);
    }
}

const ListIndex &listIndex()
{
    static const ListIndex *const index = [] {
        auto *made = keptForLife(new ListIndex);
        auto addRules = [&](const char *list) {
            if (!list || made->rules.count(list))
                return;
            auto &rules = made->rules[list];
            forEachItem(list, [&](std::string_view item) {
                const size_t equals = item.find('=');
                // An item "name=rule" is split at its first "="; one without it gets an empty
                // rule.
                rules.try_emplace(item.substr(0, equals),
                                  equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1));
            });
        };
        auto addWords = [&](const char *list) {
            if (!list || made->words.count(list))
                return;
            auto &words = made->words[list];
            forEachItem(list, [&](std::string_view item) { words.insert(item); });
        };
        for (const HtmlElementInfo &e : kHtmlElements) {
            addRules(e.attributes);
            addWords(e.children);
            addWords(e.obsoleteAttributes);
        }
        addRules(kGlobalAttributes);
        return made;
    }();
    return *index;
}

} // namespace

// The list must not be null. rule is set only when the result is true, and an empty rule still
// means the attribute was found.
bool findAttributeRule(const char *list, std::string_view lowerName, std::string_view &rule)
{
    // A name holds neither a space nor "=", which end an item's name.
    if (lowerName.empty() || lowerName.find_first_of(" =") != std::string_view::npos)
        return false;
    const ListIndex &index = listIndex();
    if (const auto known = index.rules.find(list); known != index.rules.end()) {
        const auto it = known->second.find(lowerName);
        if (it == known->second.end())
            return false;
        rule = it->second;
        return true;
    }
    const std::string_view items(list);
    // For lists outside the index, such as requiredAttributes. A hit counts only as a whole item
    // name: searching "src" in "srcset src=x", the hit at 0 is followed by "s" and passed over,
    // and the one at 7 gives the rule "x". The first whole match wins, as in the index.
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

// Items are compared whole, so in a list of "name=rule" items the bare name does not match.
bool listHolds(const char *list, std::string_view word)
{
    const ListIndex &index = listIndex();
    if (const auto known = index.words.find(list); known != index.words.end())
        return known->second.count(word) > 0;
    bool holds = false;
    forEachItem(list, [&](std::string_view item) { holds = holds || item == word; });
    return holds;
}

} // namespace zntengine
