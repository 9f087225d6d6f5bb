// The ARIA checks of one start tag: its role, the states and properties it
// carries and their values, those its role needs or forbids, and where the
// element's own semantics already say what an attribute would.
#include "AriaTables.h"
#include "HtmlConformance.h"
#include "HtmlValueSyntax.h"
#include "Text.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zntengine {
namespace {

std::u16string tagName(std::string_view lowerName)
{
    return u"<" + u16(lowerName) + u">";
}

// The words of a space-separated table entry, or of a value separated by
// ASCII white space.
template <typename Char, typename Each>
void forEachWord(std::basic_string_view<Char> list, const Each &each)
{
    // Hands each word and its offset in the list to the callback: " a  b" gives "a" at 1 and "b"
    // at 4. For an empty or all-white list the callback is not called, which callers use to notice
    // a value without words.
    size_t p = 0;
    while (p < list.size()) {
        while (p < list.size() && isSpace(char16_t(list[p])))
            ++p;
        size_t end = p;
        while (end < list.size() && !isSpace(char16_t(list[end])))
            ++end;
        if (end > p)
            each(list.substr(p, end - p), p);
        p = end;
    }
}

bool wordIn(const char *list, std::string_view word)
{
    bool found = false;
    forEachWord(std::string_view(list), [&](std::string_view w, size_t) { found = found || w == word; });
    return found;
}

bool wordIn(const char *list, std::u16string_view word)
{
    // Ignores case, as the word comes from the page as it was typed. An empty word matches
    // nothing, since forEachWord passes on none.
    bool found = false;
    forEachWord(std::string_view(list), [&](std::string_view w, size_t) { found = found || equalsIgnoreCase(word, w); });
    return found;
}

// A role token as a name of the table: ASCII lower case (roles compare
// without case), "" for one that cannot be a role.
std::string roleName(std::u16string_view token)
{
    std::string out;
    for (char16_t c : token) {
        // One character outside ASCII rejects the whole token. Narrowed to char it would keep just
        // its low byte: U+0162 would become 0x62, "b", and that character followed by "utton"
        // would pass for "button".
        if (c >= 0x80)
            return {};
        out.push_back(char(asciiLower(c)));
    }
    return out;
}

bool isInteger(std::u16string_view v, bool allowSign)
{
    // Where a sign is allowed, "-1" is an integer, while "-", "+1" and "" are not. Digits are read
    // as text, so a number of any length fits and nothing overflows.
    if (allowSign && !v.empty() && v[0] == u'-')
        v.remove_prefix(1);
    return !v.empty() && std::all_of(v.begin(), v.end(), [](char16_t c) { return isAsciiDigit(c); });
}

// Why a value does not fit its state's or property's type ("" when it fits).
std::u16string ariaValueFault(const AriaAttributeInfo &info, std::u16string_view value)
{
    const std::u16string_view v = value;
    // Several states take "undefined" besides their values (aria-hidden,
    // aria-expanded, aria-pressed ...): it is never a fault.
    if (equalsIgnoreCase(v, "undefined") && info.type != AriaValue::Integer && info.type != AriaValue::Number)
        return u"";
    switch (info.type) {
    case AriaValue::Boolean:
        return equalsIgnoreCase(v, "true") || equalsIgnoreCase(v, "false") ? u"" : u"\"true\" or \"false\" is expected";
    case AriaValue::Tristate:
        return equalsIgnoreCase(v, "true") || equalsIgnoreCase(v, "false") || equalsIgnoreCase(v, "mixed")
                   ? u""
                   : u"\"true\", \"false\" or \"mixed\" is expected";
    case AriaValue::Token:
        // The value is compared as one word, so "true false", or a value with white space around
        // it, does not fit even when each of its words is in the list.
        if (wordIn(info.values, v))
            return u"";
        return u"one of \"" + u16(info.values) + u"\" is expected";
    case AriaValue::TokenList: {
        // The flag any catches the empty value, for which fits would still be true at the end.
        bool fits = true, any = false;
        forEachWord(v, [&](std::u16string_view w, size_t) {
            any = true;
            fits = fits && wordIn(info.values, w);
        });
        return fits && any ? u"" : u"one or more of \"" + u16(info.values) + u"\" are expected";
    }
    case AriaValue::IdReference:
    case AriaValue::IdReferences: {
        bool any = false, several = false;
        forEachWord(v, [&](std::u16string_view, size_t p) { several = several || any || p > 0; any = true; });
        if (!any)
            return info.type == AriaValue::IdReference ? u"an id is expected" : u"one or more ids are expected";
        // A single reference takes no white space, not even at its ends: " a" and "a b" are
        // refused here, though both fit a list of ids.
        if (info.type == AriaValue::IdReference && v.find_first_of(u" \t\n\r\f") != std::u16string_view::npos)
            return u"one id is expected, without white space";
        return u"";
    }
    case AriaValue::Integer: return isInteger(v, true) ? u"" : u"a whole number is expected";
    case AriaValue::Number: return isFloatingPointNumber(v) ? u"" : u"a number is expected";
    case AriaValue::String: return u"";
    }
    return u"";
}

// The row of the element-role table that applies to this start tag, or null.
const AriaElementRoles *elementRoles(std::string_view lowerName, const std::vector<std::pair<std::string, std::u16string_view>> &attrs)
{
    // The pointer tells an attribute without a value (an empty view) from a missing one (null), a
    // difference the conditions below depend on.
    auto value = [&](std::string_view name) -> const std::u16string_view * {
        for (const auto &[n, v] : attrs)
            if (n == name)
                return &v;
        return nullptr;
    };
    const std::u16string_view *typeValue = value("type");
    std::u16string type = typeValue ? asciiLower(*typeValue) : std::u16string();
    // The first row whose condition holds wins, so an element's rows with a condition must stand
    // before its row without one; in the other order they would not be reached.
    for (const AriaElementRoles &row : kAriaElementRoles) {
        if (lowerName != row.element)
            continue;
        const std::string_view c = row.condition;
        // For href, multiple and list, presence is enough, even with an empty value. "alt" wants
        // some text and "alt=" an empty value; a missing alt meets neither, so the search goes on
        // to later rows.
        bool holds = true;
        if (c.empty())
            holds = true;
        else if (c == "href" || c == "multiple" || c == "list")
            holds = value(c) != nullptr;
        else if (c == "alt")
            holds = value("alt") && !value("alt")->empty();
        else if (c == "alt=")
            holds = value("alt") && value("alt")->empty();
        else if (c == "size>1") {
            // A valid non-negative integer above 1.
            const std::u16string_view *size = value("size");
            // Works on the digits, so a long number cannot overflow. What counts is the part from
            // the first digit that is not 0: "02" leaves "2", one digit above 1, and holds; "10"
            // leaves two digits and holds; "01" and "000" do not.
            holds = size && isInteger(*size, false) && size->find_first_not_of(u'0') != std::u16string_view::npos &&
                    (size->size() - size->find_first_not_of(u'0') > 1 || size->back() > u'1');
        } else if (c.starts_with("type=")) {
            // A word after the type asks for a list attribute as well. In "type=text list" the
            // space is at 9, so wanted is the 4 characters from 5, "text". A missing type
            // attribute is compared as an empty string.
            const size_t space = c.find(' ');
            const std::string_view wanted = c.substr(5, space == std::string_view::npos ? std::string_view::npos : space - 5);
            holds = equalsIgnoreCase(type, wanted) && (space == std::string_view::npos || value("list") != nullptr);
        }
        if (holds)
            return &row;
    }
    return nullptr;
}

// Roles whose elements may not be named by aria-label and the like, where
// the element has the role of its own (a role given explicitly is checked
// against its own prohibited properties).
bool namingProhibitedImplicitly(std::string_view implicit)
{
    for (const char *r : {"generic", "code", "deletion", "emphasis", "insertion", "paragraph", "strong",
                          "subscript", "superscript", "caption"})
        if (implicit == r)
            return true;
    return false;
}

// Form controls and other elements whose own attributes carry the states a
// role would need (a checkbox is checked, a heading has its level).
bool nativeStates(std::string_view lowerName)
{
    // Goes by the element name alone: an <input> is exempt whatever its type and whichever role it
    // is given.
    for (const char *n : {"input", "select", "textarea", "option", "meter", "progress", "h1", "h2", "h3", "h4", "h5",
                          "h6", "hr", "details", "summary", "dialog", "button"})
        if (lowerName == n)
            return true;
    return false;
}

} // namespace

// Settles the explicit role and the element's row in the role table, then tests each aria-
// attribute against them, then looks for what the role needs. The order matters, since the later
// steps read role and implicit. With htmlElement false, the rules that rest on the element's own
// role are left out. Positions in tag are offsets into text.
void checkAriaAttributes(std::u16string_view text, const MarkupToken &tag, std::string_view lowerName,
                         bool htmlElement, ConformanceReport &report)
{
    // Most tags have neither a role nor a state or property.
    if (!std::any_of(tag.attributes.begin(), tag.attributes.end(), [&](const MarkupAttribute &a) {
            const std::u16string_view name = text.substr(a.nameBegin, a.nameEnd - a.nameBegin);
            return equalsIgnoreCase(name, "role") || startsWithIgnoreCase(name, "aria-");
        }))
        return;
    // The attributes that decide an element's roles, by lower-case name (the
    // first of each): a handful, however many the tag has.
    std::vector<std::pair<std::string, std::u16string_view>> attrs;
    const MarkupAttribute *roleAttribute = nullptr;
    for (const MarkupAttribute &a : tag.attributes) {
        const std::u16string_view rawName = text.substr(a.nameBegin, a.nameEnd - a.nameBegin);
        // 8 is the length of "multiple", the longest name wanted below; longer names are dropped
        // before the cost of a lower-case copy. A longer name added to the list needs a higher
        // limit here.
        if (rawName.size() > 8)
            continue;
        const std::string name = lowerAsciiName(rawName);
        if ((name != "role" && name != "type" && name != "href" && name != "alt" && name != "multiple" &&
             name != "size" && name != "list") ||
            std::any_of(attrs.begin(), attrs.end(), [&](const auto &p) { return p.first == name; }))
            continue;
        // The views point into text, which must outlive them. An attribute written without a value
        // gets an empty view, so a bare "alt" counts as an empty one.
        attrs.emplace_back(name, a.hasValue ? text.substr(a.valueBegin, a.valueEnd - a.valueBegin)
                                            : std::u16string_view());
        if (name == "role")
            roleAttribute = &a;
    }
    const size_t tagLength = tag.end - tag.begin;

    // The role: each token must be a role of WAI-ARIA; the first one that is
    // (the one browsers take) must be one the element may have.
    const AriaRoleInfo *role = nullptr;
    if (roleAttribute) {
        const std::u16string_view value =
            text.substr(roleAttribute->valueBegin, roleAttribute->valueEnd - roleAttribute->valueBegin);
        const std::u16string decoded = decodedValue(value);
        bool any = false;
        // Each unknown token gets its own report and the first known one becomes role: "foo
        // button" reports "foo" and goes on as "button". The whole value is marked, since an
        // offset in the decoded text need not match one in the source.
        forEachWord(std::u16string_view(decoded), [&](std::u16string_view token, size_t) {
            any = true;
            const AriaRoleInfo *r = findAriaRole(roleName(token));
            if (!r)
                report.add(1, roleAttribute->valueBegin, std::max<size_t>(1, value.size()),
                           u"Bad value \"" + std::u16string(value) + u"\" for attribute \"role\" of " +
                               tagName(lowerName) + u": \"" + std::u16string(token) +
                               (wordIn(kAriaAbstractRoles, std::string_view(roleName(token)))
                                    ? u"\" is an abstract role of WAI-ARIA, which pages may not use."
                                    : u"\" is not a role of WAI-ARIA."));
            else if (!role)
                role = r;
        });
        if (roleAttribute->hasValue && !any)
            report.add(1, roleAttribute->nameBegin, roleAttribute->nameEnd - roleAttribute->nameBegin,
                       u"Attribute \"role\" of " + tagName(lowerName) + u" may not be empty.");
    }
    const AriaElementRoles *roles = htmlElement ? elementRoles(lowerName, attrs) : nullptr;
    // "*" lets the element take any role, and an empty list none. A report here does not reset
    // role, so the checks below still judge the tag by the role it was given.
    if (role && roles && std::strcmp(roles->allowed, "*") != 0 && !wordIn(roles->allowed, std::string_view(role->name)))
        report.add(1, roleAttribute->valueBegin, roleAttribute->valueEnd - roleAttribute->valueBegin,
                   u"Bad value \"" + std::u16string(text.substr(roleAttribute->valueBegin,
                                                               roleAttribute->valueEnd - roleAttribute->valueBegin)) +
                       u"\" for attribute \"role\" of " + tagName(lowerName) + u": " + tagName(lowerName) +
                       (*roles->allowed ? u" may only take the roles \"" + u16(roles->allowed) + u"\"."
                                        : std::u16string(u" may not take a role.")));

    // The states and properties: known ones, with values of their type, that
    // the role (given or the element's own) supports.
    const std::string_view implicit = roles ? std::string_view(roles->implicit) : std::string_view();
    // A role attribute that holds nothing but unknown tokens leaves role null and so counts as no
    // role. <body> is exempt here and in the naming test below.
    const bool generic = htmlElement && !role && (implicit == "generic") && lowerName != "body";
    for (const MarkupAttribute &a : tag.attributes) {
        const std::u16string_view rawName = text.substr(a.nameBegin, a.nameEnd - a.nameBegin);
        const std::string name = lowerAsciiName(rawName);
        if (!name.starts_with("aria-"))
            continue;
        const AriaAttributeInfo *info = findAriaAttribute(name);
        if (!info) {
            report.add(1, a.nameBegin, a.nameEnd - a.nameBegin,
                       u"Attribute \"" + std::u16string(rawName) + u"\" is not allowed on " + tagName(lowerName) +
                           u": it is not a state or property of WAI-ARIA.");
            continue;
        }
        const std::u16string_view value =
            a.hasValue ? text.substr(a.valueBegin, a.valueEnd - a.valueBegin) : std::u16string_view();
        // The decoded value is tested, but the message and the marked range use the raw text, as
        // that is what stands at those offsets. A state without a value is tested as "", which a
        // string type accepts and a boolean does not.
        const std::u16string fault = ariaValueFault(*info, decodedValue(value));
        if (!fault.empty()) {
            report.add(1, a.hasValue ? a.valueBegin : a.nameBegin,
                       a.hasValue ? std::max<size_t>(1, value.size()) : a.nameEnd - a.nameBegin,
                       u"Bad value \"" + std::u16string(value) + u"\" for attribute \"" + std::u16string(rawName) +
                           u"\" of " + tagName(lowerName) + u": " + fault + u".");
            continue;
        }
        // The tests form one chain, so an attribute gets at most one report from it. What the role
        // prohibits is tested before what it supports, because the support test skips global
        // attributes and would let a prohibited global one pass.
        const bool naming = name == "aria-label" || name == "aria-labelledby" || name == "aria-braillelabel";
        if (role && wordIn(role->prohibited, std::string_view(name)))
            report.add(1, a.nameBegin, a.nameEnd - a.nameBegin,
                       u"Attribute \"" + std::u16string(rawName) + u"\" is not allowed on " + tagName(lowerName) +
                           u" with the role \"" + u16(role->name) + u"\", which may not be named.");
        else if (!role && naming && htmlElement && lowerName != "body" && namingProhibitedImplicitly(implicit))
            report.add(1, a.nameBegin, a.nameEnd - a.nameBegin,
                       u"Attribute \"" + std::u16string(rawName) + u"\" is not allowed on " + tagName(lowerName) +
                           u" without a \"role\": its own role (\"" + u16(implicit) + u"\") may not be named.");
        else if (!info->global && role && !wordIn(role->supported, std::string_view(name)))
            report.add(1, a.nameBegin, a.nameEnd - a.nameBegin,
                       u"Attribute \"" + std::u16string(rawName) + u"\" is not allowed on " + tagName(lowerName) +
                           u": the role \"" + u16(role->name) + u"\" does not support it.");
        else if (!info->global && generic)
            report.add(1, a.nameBegin, a.nameEnd - a.nameBegin,
                       u"Attribute \"" + std::u16string(rawName) + u"\" is not allowed on " + tagName(lowerName) +
                           u" without a \"role\" that supports it.");
        else if (name == "aria-checked" && lowerName == "input") {
            // Reached also when the tag has a role that supports aria-checked. attrs holds type at
            // most once, so there is one report at most.
            for (const auto &[n, v] : attrs)
                if (n == "type" && (equalsIgnoreCase(v, "checkbox") || equalsIgnoreCase(v, "radio")))
                    report.add(1, a.nameBegin, a.nameEnd - a.nameBegin,
                               u"Attribute \"aria-checked\" is not allowed on <input type=\"" + std::u16string(v) +
                                   u"\">: use its \"checked\" attribute.");
        }
    }

    // What the role needs, where the element's own attributes do not give it.
    if (role && *role->required && !(htmlElement && nativeStates(lowerName))) {
        // Presence is enough: a needed state whose value was reported above does not count as
        // missing. The missing names share one report on the whole tag.
        std::u16string missing;
        forEachWord(std::string_view(role->required), [&](std::string_view needed, size_t) {
            if (!std::any_of(tag.attributes.begin(), tag.attributes.end(), [&](const MarkupAttribute &a) {
                    return equalsIgnoreCase(text.substr(a.nameBegin, a.nameEnd - a.nameBegin), needed);
                }))
                missing += (missing.empty() ? u"\"" : u", \"") + u16(needed) + u"\"";
        });
        if (!missing.empty())
            report.add(1, tag.begin, tagLength,
                       tagName(lowerName) + u" with the role \"" + u16(role->name) + u"\" lacks " + missing +
                           u", which the role needs.");
    }
}

const AriaAttributeInfo *findAriaAttribute(std::string_view name)
{
    // The binary search relies on kAriaAttributes being sorted by name in byte order; a row out of
    // place could be missed and its attribute reported as unknown. The comparison is exact, so
    // name must be in lower case already.
    const auto *end = std::end(kAriaAttributes);
    const auto *it = std::lower_bound(std::begin(kAriaAttributes), end, name,
                                      [](const AriaAttributeInfo &a, std::string_view n) { return std::string_view(a.name) < n; });
    // lower_bound gives the first row not below name, which may be the end or a later name. The
    // end is tested first, as it must not be read.
    return it != end && it->name == name ? it : nullptr;
}

const AriaRoleInfo *findAriaRole(std::string_view name)
{
    // The same search, with the same demand on the order of kAriaRoles. The "" that roleName gives
    // for a token outside ASCII lands on the first row and yields null as long as that row has a
    // name.
    const auto *end = std::end(kAriaRoles);
    const auto *it = std::lower_bound(std::begin(kAriaRoles), end, name,
                                      [](const AriaRoleInfo &r, std::string_view n) { return std::string_view(r.name) < n; });
    return it != end && it->name == name ? it : nullptr;
}

} // namespace zntengine
