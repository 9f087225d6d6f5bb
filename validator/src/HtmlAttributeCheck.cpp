// Attribute checks of one start tag.
#include "HtmlConformance.h"
#include "HtmlElementTable.h"
#include "HtmlValueSyntax.h"
#include "AttributeText.h"
#include "Text.h"

#include <algorithm>
#include <unordered_set>

namespace zntengine {
namespace {

std::u16string tagName(std::string_view lowerName)
{
    return u"<" + u16(lowerName) + u">";
}

bool isAsciiWhite(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// True when two names are the same as lowerAsciiName gives them.
bool sameLowerName(std::u16string_view a, std::u16string_view b)
{
    // Compares without building lower-case copies. A character outside ASCII folds to "?", so two
    // such characters count as equal. checkTagAttributes uses either this or a set of
    // lowerAsciiName results, and both must agree on what a repeat is.
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        const char16_t x = a[k] < 0x80 ? asciiLower(a[k]) : u'?';
        const char16_t y = b[k] < 0x80 ? asciiLower(b[k]) : u'?';
        if (x != y)
            return false;
    }
    return true;
}

std::u16string_view trimmed(std::u16string_view v)
{
    while (!v.empty() && isAsciiWhite(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && isAsciiWhite(v.back()))
        v.remove_suffix(1);
    return v;
}

bool isDigits(std::u16string_view v)
{
    if (v.empty())
        return false;
    for (char16_t c : v)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Checks a value against a rule of the element table; returns a reason when
// it does not fit ("" for a plain mismatch), or nothing when it fits.
bool valueFits(std::string_view rule, std::u16string_view attribute, std::u16string_view value, std::u16string &reason)
{
    // A rule is empty, which accepts any value, or starts with "#" and stands for a syntax, or
    // lists keywords parted by "|". The syntaxes handled here must come before the general "#"
    // test, which passes the rest to microsyntaxFits.
    if (rule.empty())
        return true;
    if (rule == "#int" || rule == "#pint") {
        if (!isDigits(value)) {
            reason = u"a non-negative whole number is expected";
            return false;
        }
        // Read as text, so a long number cannot overflow: "000" has no digit but 0 and fails,
        // while "010" passes.
        if (rule == "#pint" && value.find_first_not_of(u'0') == std::u16string_view::npos) {
            reason = u"the number must be greater than zero";
            return false;
        }
        return true;
    }
    if (rule == "#id") {
        if (value.empty()) {
            reason = u"an id may not be empty";
            return false;
        }
        for (char16_t c : value)
            if (isAsciiWhite(c)) {
                reason = u"an id may not hold white space";
                return false;
            }
        return true;
    }
    if (rule.starts_with('#'))
        return microsyntaxFits(rule, attribute, value, reason);
    // One of the keywords, ignoring ASCII case.
    const std::u16string lower = asciiLower(value);
    // For "ltr|rtl|auto" and the value "RTL", "ltr" fails, the rest becomes "rtl|auto", and "rtl"
    // matches. With no bar left, substr takes the whole rest as the last keyword. A rule that
    // starts or ends with a bar holds an empty keyword and so accepts an empty value.
    std::string_view rest = rule;
    while (true) {
        const size_t bar = rest.find('|');
        if (equalsIgnoreCase(lower, rest.substr(0, bar)))
            return true;
        if (bar == std::string_view::npos)
            break;
        rest.remove_prefix(bar + 1);
    }
    return false;
}

} // namespace

std::u16string decodedValue(std::u16string_view value)
{
    // Stands outside the unnamed namespace because checkAriaAttributes calls it too. Without a "&"
    // there is no character reference to decode, and the value is copied as it is.
    if (value.find(u'&') == std::u16string_view::npos)
        return std::u16string(value);
    const std::u16string raw(value);
    return attributeText(raw, 0, raw.size()).code;
}

namespace {

std::u16string obsoleteHint(std::string_view lowerName, std::string_view attribute)
{
    // Each text opens with ": " and has no full stop, as the caller puts it between "is obsolete"
    // and ".". The first match decides, so "name" on an element not listed here falls through to
    // the CSS advice.
    if (attribute == "name" && (lowerName == "a" || lowerName == "img" || lowerName == "embed"))
        return u": put an \"id\" on the element instead";
    if (attribute == "language" || attribute == "charset" || attribute == "event" || attribute == "for" ||
        attribute == "type" || attribute == "version" || attribute == "profile" || attribute == "scheme")
        return u": leave it out";
    if (attribute == "longdesc")
        return u": link to the description instead";
    if (attribute == "summary")
        return u": describe the table in a <caption> or beside it instead";
    return u": use CSS instead";
}

// "charset=" in a content value, and the encoding that follows it.
bool charsetInContent(std::u16string_view content, std::u16string &encoding)
{
    const std::u16string lower = asciiLower(content);
    const size_t at = lower.find(u"charset=");
    if (at == std::u16string::npos)
        return false;
    // In "text/html; charset=UTF-8" the match is at 11, so p starts at 19 and the encoding becomes
    // "utf-8", in the lower case that checkMeta compares with.
    size_t p = at + 8;
    while (p < lower.size() && (lower[p] == u'"' || lower[p] == u'\''))
        ++p;
    size_t end = p;
    while (end < lower.size() && !isAsciiWhite(lower[end]) && lower[end] != u';' && lower[end] != u'"' &&
           lower[end] != u'\'')
        ++end;
    // When nothing usable follows "charset=", the encoding is empty and the result still true: a
    // declaration is there, and checkMeta reports it as not being utf-8.
    encoding = lower.substr(p, end - p);
    return true;
}

void checkMeta(std::u16string_view text, const MarkupToken &tag, ConformanceReport &report)
{
    // Collected before any test, because what content must look like depends on http-equiv, which
    // may stand on either side of it. The second loop then judges attributes that need no partner.
    const MarkupAttribute *httpEquiv = nullptr, *content = nullptr, *property = nullptr;
    for (const MarkupAttribute &a : tag.attributes) {
        const std::u16string_view name = text.substr(a.nameBegin, a.nameEnd - a.nameBegin);
        if (equalsIgnoreCase(name, "http-equiv"))
            httpEquiv = &a;
        else if (equalsIgnoreCase(name, "content"))
            content = &a;
        else if (equalsIgnoreCase(name, "property"))
            property = &a;
    }
    const size_t tagLength = tag.end - tag.begin;
    if (property && !content)
        report.add(1, tag.begin, tagLength, u"<meta> with \"property\" lacks the attribute \"content\", which it needs.");
    if (httpEquiv && content) {
        const std::u16string kind = asciiLower(trimmed(text.substr(httpEquiv->valueBegin, httpEquiv->valueEnd - httpEquiv->valueBegin)));
        const std::u16string_view value = text.substr(content->valueBegin, content->valueEnd - content->valueBegin);
        if (kind == u"refresh") {
            const std::u16string fault = refreshFault(decodedValue(value));
            if (!fault.empty())
                report.add(1, content->valueBegin, std::max<size_t>(1, value.size()),
                           u"Bad value \"" + std::u16string(value) + u"\" for attribute \"content\" of <meta>: " + fault +
                               u".");
        } else if (kind == u"x-ua-compatible") {
            if (!equalsIgnoreCase(trimmed(value), "ie=edge"))
                report.add(1, content->valueBegin, std::max<size_t>(1, value.size()),
                           u"Bad value \"" + std::u16string(value) +
                               u"\" for attribute \"content\" of <meta http-equiv=\"X-UA-Compatible\">: \"IE=edge\" "
                               u"is expected.");
        } else if (kind == u"content-type") {
            std::u16string encoding;
            // Tests the form alone: "text/html; charset=iso-8859-1" passes here, and the loop
            // below reports its encoding, so the same value is not reported twice.
            if (!startsWithIgnoreCase(trimmed(value), "text/html;") || !charsetInContent(value, encoding))
                report.add(1, content->valueBegin, std::max<size_t>(1, value.size()),
                           u"Bad value \"" + std::u16string(value) +
                               u"\" for attribute \"content\" of <meta>: an encoding declaration is written "
                               u"\"text/html; charset=utf-8\".");
        }
    }
    for (const MarkupAttribute &a : tag.attributes) {
        const std::u16string_view name = text.substr(a.nameBegin, a.nameEnd - a.nameBegin);
        const std::u16string_view value = text.substr(a.valueBegin, a.valueEnd - a.valueBegin);
        std::u16string encoding;
        if (equalsIgnoreCase(name, "charset") && !equalsIgnoreCase(trimmed(value), "utf-8"))
            report.add(1, tag.begin, tag.end - tag.begin,
                       u"The character encoding is declared as \"" + std::u16string(value) +
                           u"\": an HTML document must be encoded in UTF-8 and declare \"utf-8\".");
        if (equalsIgnoreCase(name, "content") && charsetInContent(value, encoding) && encoding != u"utf-8")
            report.add(1, tag.begin, tag.end - tag.begin,
                       u"The character encoding is declared as \"" + encoding +
                           u"\": an HTML document must be encoded in UTF-8 and declare \"charset=utf-8\".");
        // A mismatch with a keyword rule leaves the reason argument untouched, so encoding merely
        // fills that place in the call.
        if (equalsIgnoreCase(name, "http-equiv") &&
            !valueFits("content-type|default-style|refresh|x-ua-compatible|content-security-policy|"
                       "content-language|origin-trial",
                       name, trimmed(value), encoding))
            report.add(1, tag.begin, tag.end - tag.begin,
                       u"Bad value \"" + std::u16string(value) + u"\" for attribute \"http-equiv\" of <meta>.");
    }
}

} // namespace

// Checks the attributes one by one, then the ARIA rules, then what the tag as a whole lacks.
// lowerName must be in lower case, as it is compared exactly. ids belongs to the caller and maps
// an id to the offset where it was first seen; it must be kept from tag to tag, in document order,
// for "first given" to be right. info is null for an unknown element.
void checkTagAttributes(std::u16string_view text, const MarkupToken &tag, std::string_view lowerName,
                        const HtmlElementInfo *info, std::unordered_map<std::u16string, size_t> &ids,
                        const Source &source, ConformanceReport &report, bool xmlSyntax)
{
    // These elements get the checks for repeated names and ids, but none that read the element's
    // attribute tables.
    const bool foreignOrUnknown = !info || (info->flags & kElementForeign);
    const size_t tagLength = tag.end - tag.begin;
    // Names seen on this tag: the earlier attributes themselves, or a set
    // once the tag has many.
    std::unordered_set<std::string> seenSet;
    // Up to 16 attributes, comparing pairs takes at most 120 steps (16 * 15 / 2) and needs no set;
    // beyond that, the set keeps the cost from growing with the square of the count.
    const bool many = tag.attributes.size() > 16;
    auto rawNameOf = [&](const MarkupAttribute &a) { return text.substr(a.nameBegin, a.nameEnd - a.nameBegin); };
    // Found before the main loop, as href may come after the name attribute whose report depends
    // on it.
    bool hasHref = false;
    for (const MarkupAttribute &a : tag.attributes)
        if (equalsIgnoreCase(rawNameOf(a), "href"))
            hasHref = true;
    for (size_t i = 0; i < tag.attributes.size(); ++i) {
        const MarkupAttribute &a = tag.attributes[i];
        const std::u16string_view rawName = rawNameOf(a);
        if (rawName.empty())
            continue;
        const std::string name = lowerAsciiName(rawName);
        bool repeated = false;
        if (many)
            repeated = !seenSet.insert(name).second;
        else
            for (size_t j = 0; j < i && !repeated; ++j)
                repeated = sameLowerName(rawNameOf(tag.attributes[j]), rawName);
        if (repeated) {
            report.add(1, a.nameBegin, a.nameEnd - a.nameBegin,
                       u"Duplicate attribute \"" + std::u16string(rawName) + u"\" on " + tagName(lowerName) + u".");
            // An HTML parser drops a repeated attribute, so its value is not checked and a
            // repeated id does not enter ids.
            continue;
        }
        const std::u16string_view value =
            a.hasValue ? text.substr(a.valueBegin, a.valueEnd - a.valueBegin) : std::u16string_view();
        if (name == "id") {
            if (!value.empty()) {
                // emplace leaves an existing entry alone, so a third use of an id still points at
                // the first. Ids are compared in exact case: "Top" and "top" are two ids.
                const auto [it, fresh] = ids.emplace(std::u16string(value), a.nameBegin);
                if (!fresh)
                    report.add(1, a.nameBegin, a.nameEnd - a.nameBegin,
                               u"Duplicate id \"" + std::u16string(value) + u"\" (first given on line " +
                                   number(source.lineOf(it->second)) + u").");
            }
        }
        // Comes after the id check, because the ids of foreign and unknown elements count in the
        // document as well.
        if (foreignOrUnknown)
            continue;
        // These names are not looked up in the tables: checkAriaAttributes tests the aria- ones,
        // and xml:lang has its own check at the end. The size test leaves a bare "on" to the
        // tables.
        if (name.starts_with("data-") || name.starts_with("aria-") || name.find(':') != std::string::npos ||
            (name.size() > 2 && name.starts_with("on")))
            continue;
        std::string_view rule;
        // The element's own table is asked first, so it can give a global attribute a rule of its
        // own. The obsolete list matters once neither table has the name.
        if (!findAttributeRule(info->attributes, name, rule) && !findAttributeRule(kGlobalAttributes, name, rule)) {
            if (listHolds(info->obsoleteAttributes, name)) {
                if (name == "name" && lowerName == "a" && !hasHref)
                    report.add(1, a.nameBegin, a.nameEnd - a.nameBegin,
                               u"<a> has the obsolete attribute \"name\" and no \"href\": mark the target with an "
                               u"\"id\" on its element instead.");
                else
                    report.add(2, a.nameBegin, a.nameEnd - a.nameBegin,
                               u"The attribute \"" + std::u16string(rawName) + u"\" of " + tagName(lowerName) +
                                   u" is obsolete" + obsoleteHint(lowerName, name) + u".");
            } else {
                report.add(1, a.nameBegin, a.nameEnd - a.nameBegin,
                           u"Attribute \"" + std::u16string(rawName) + u"\" is not allowed on " + tagName(lowerName) +
                               u".");
            }
            continue;
        }
        // Stays empty on a plain keyword mismatch, and the message then ends after the tag name.
        // Where an <input> has no type attribute, the rule from the table stays in force.
        std::u16string reason;
        // An <input>'s value, min and max take the syntax of its type.
        if (lowerName == "input" && (name == "value" || name == "min" || name == "max") && !value.empty())
            for (const MarkupAttribute &other : tag.attributes)
                if (equalsIgnoreCase(rawNameOf(other), "type"))
                    rule = inputValueRule(text.substr(other.valueBegin, other.valueEnd - other.valueBegin), name);
        // Filled for a value with a "&", which spares the others a copy. The test reads the
        // decoded text, while the message quotes the source.
        std::u16string decoded;
        if (a.hasValue && value.find(u'&') != std::u16string_view::npos)
            decoded = decodedValue(value);
        // These tests exclude each other, so an attribute gets at most one report here. One
        // without a value skips the first and is a fault in the second if its rule names a syntax
        // that needs text: a bare "#bool" attribute passes, a bare "#int" one does not. The last
        // catches a blank src that its rule let through. An empty value is marked with length 1.
        if (a.hasValue && !valueFits(rule, rawName, decoded.empty() ? value : std::u16string_view(decoded), reason))
            report.add(1, a.valueBegin, std::max<size_t>(1, value.size()),
                       u"Bad value \"" + std::u16string(value) + u"\" for attribute \"" + std::u16string(rawName) +
                           u"\" of " + tagName(lowerName) + (reason.empty() ? u"." : u": " + reason + u"."));
        else if (!a.hasValue && rule.starts_with('#') && rule != "#bool" && rule != "#lang" && rule != "#url" &&
                 rule != "#urls" && rule != "#target" && rule != "#media" && rule != "#mimes")
            report.add(1, a.nameBegin, a.nameEnd - a.nameBegin,
                       u"Attribute \"" + std::u16string(rawName) + u"\" of " + tagName(lowerName) +
                           u" needs a value.");
        else if (name == "src" && a.hasValue && trimmed(value).empty() && lowerName != "iframe")
            report.add(1, a.nameBegin, a.nameEnd - a.nameBegin,
                       u"Attribute \"src\" of " + tagName(lowerName) + u" may not be empty.");
    }
    // Unknown elements are checked too, with htmlElement false, which is why this stands before
    // the return.
    if (!info || !(info->flags & kElementForeign))
        checkAriaAttributes(text, tag, lowerName, info != nullptr, report);
    if (foreignOrUnknown)
        return;
    auto has = [&](std::string_view wanted) {
        for (const MarkupAttribute &a : tag.attributes)
            if (equalsIgnoreCase(text.substr(a.nameBegin, a.nameEnd - a.nameBegin), wanted))
                return true;
        return false;
    };
    // Each missing name gets its own report. In a list such as "name content" the space is at 4:
    // "name" is tested, then the rest, "content", which has no space and so is the last. Names
    // must be parted by single spaces, as a second one would yield an empty name.
    std::string_view required(info->requiredAttributes);
    while (!required.empty()) {
        const size_t space = required.find(' ');
        const std::string_view r = required.substr(0, space);
        if (!has(r))
            report.add(1, tag.begin, tagLength,
                       tagName(lowerName) + u" lacks the attribute \"" + u16(r) + u"\", which it needs.");
        required = space == std::string_view::npos ? std::string_view() : required.substr(space + 1);
    }
    // Presence is what counts, so an empty alt passes.
    if (lowerName == "img" && !has("alt"))
        report.add(1, tag.begin, tagLength,
                   u"<img> lacks the attribute \"alt\": give every image a text alternative (empty for a "
                   u"decoration).");
    if (lowerName == "meta")
        checkMeta(text, tag, report);
    // The first attribute of a name, or null.
    auto first = [&](std::string_view wanted) -> const MarkupAttribute * {
        for (const MarkupAttribute &a : tag.attributes)
            if (equalsIgnoreCase(text.substr(a.nameBegin, a.nameEnd - a.nameBegin), wanted))
                return &a;
        return nullptr;
    };
    auto valueOf = [&](const MarkupAttribute &a) { return text.substr(a.valueBegin, a.valueEnd - a.valueBegin); };
    if (lowerName == "img")
        if (const MarkupAttribute *srcset = first("srcset"); srcset && !has("sizes") && srcsetHasWidths(valueOf(*srcset)))
            report.add(1, tag.begin, tagLength,
                       u"<img> gives its images widths in \"srcset\" and lacks the attribute \"sizes\", which "
                       u"then tells how wide the image is shown.");
    // In HTML syntax xml:lang is only allowed beside a lang of the same value.
    if (const MarkupAttribute *xmlLang = xmlSyntax ? nullptr : first("xml:lang")) {
        // The main loop skips names with a colon, so xml:lang is tested here. The values are
        // compared without ASCII case: "EN" beside "en" passes. In XML syntax xmlLang is null and
        // the check does not run.
        const MarkupAttribute *lang = first("lang");
        if (!lang || asciiLower(valueOf(*lang)) != asciiLower(valueOf(*xmlLang)))
            report.add(1, xmlLang->nameBegin, xmlLang->nameEnd - xmlLang->nameBegin,
                       u"Attribute \"xml:lang\" of " + tagName(lowerName) +
                           u" needs a \"lang\" attribute with the same value beside it.");
    }
}

} // namespace zntengine
