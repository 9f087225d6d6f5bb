/*
 * Answers what the help and the checks ask about a word: whether it is a known element, CSS
 * property or function, its description, and its MDN address. Nearly all of this rests on
 * findName, a binary search over the sorted help tables, whose null result callers turn into
 * false, an empty text or a default. The page functions first make sure that the word is known,
 * then look for its path in a second table, and pageAddress falls back on a search address. The
 * media type test stands apart and goes by prefixes and a fixed list.
 */
#include "Lookups.h"

#include "HelpPages.h"
#include "HelpTables.h"
#include "Text.h"

#include <algorithm>
#include <string>

namespace zntengine {
namespace {

// The search compares bytes, so a table must be sorted by name in byte order. With ignoreCase only
// the key is lowered, so the table's names must already be in lower case or they are not found.
template <typename T>
const T *findName(const T *table, size_t count, std::u16string_view name, bool ignoreCase)
{
    // The cap keeps the key short whatever the document holds; a name of 65 characters counts as
    // unknown.
    if (name.empty() || name.size() > 64)
        return nullptr;
    std::string key;
    for (char16_t c : name) {
        // This must come before the narrowing to char: U+0161 would otherwise be cut to 0x61 and
        // pass for "a".
        if (c > 0x7F)
            return nullptr;
        key.push_back(char(ignoreCase ? asciiLower(c) : c));
    }
    const T *end = table + count;
    const T *it = std::lower_bound(table, end, key, [](const T &entry, const std::string &k) { return entry.name < k; });
    // lower_bound stops at the first name not less than the key, which may be a different, later
    // one, so equality is still tested.
    return (it != end && it->name == key) ? it : nullptr;
}

const HelpElement *findElement(std::u16string_view name)
{
    return findName(kHelpElements, kHelpElementCount, name, true);
}

constexpr std::string_view kMdnDocs = "https://developer.mozilla.org/docs/";
constexpr std::string_view kMdnSearch = "https://developer.mozilla.org/en-US/search?q=";

// The page of a known word: its own, else MDN's search for it.
std::string pageAddress(const HelpPage *page, std::u16string_view word)
{
    if (page)
        return std::string(kMdnDocs) + std::string(page->path);
    std::string address(kMdnSearch);
    for (char16_t c : word) {
        // Any other ASCII character is written as % and two hex digits: a space (0x20) gives 2 and
        // 0, so "HTML comment" becomes "HTML%20comment".
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'-' || c == u'_' || c == u'.';
        if (plain) {
            address.push_back(char(c));
        } else if (c < 0x80) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 0xF];
        }
    }
    return address;
}

} // namespace

bool isKnownElement(std::u16string_view name) { return findElement(name) != nullptr; }

// An unknown element counts as taking an end tag; only a table entry marked void says otherwise.
bool elementTakesEndTag(std::u16string_view name)
{
    const HelpElement *e = findElement(name);
    return !e || !e->isVoid;
}

std::string_view elementDescription(std::u16string_view name)
{
    if (const HelpElement *e = findElement(name))
        return e->text;
    const HelpEntry *d = findName(kHelpDeclarations, kHelpDeclarationCount, name, true);
    return d ? d->text : std::string_view();
}

// Names starting with a hyphen are judged by form alone, without the table: "--main" and
// "-webkit-box" pass, while "--" and "-moz" (no second hyphen after a prefix) do not.
bool isKnownCssProperty(std::u16string_view name)
{
    if (name.size() > 2 && name[0] == u'-' && name[1] == u'-')
        return true; // custom property
    if (!name.empty() && name[0] == u'-') {
        // Vendor prefixes (-webkit-, -moz-, -ms-, -o-) name browser-specific properties.
        const size_t dash = name.find(u'-', 1);
        return dash != std::u16string_view::npos && dash > 1;
    }
    return findName(kHelpCssProperties, kHelpCssPropertyCount, name, true) != nullptr;
}

std::string_view cssPropertyDescription(std::u16string_view name)
{
    const HelpEntry *e = findName(kHelpCssProperties, kHelpCssPropertyCount, name, true);
    return e ? e->text : std::string_view();
}

// Script names are case-sensitive; CSS functions are written in lower case.
bool isKnownFunction(std::u16string_view name)
{
    // With case kept, this table's order must put upper-case letters before lower-case ones, as
    // their bytes do.
    return findName(kHelpFunctions, kHelpFunctionCount, name, false) != nullptr;
}

std::string_view functionDescription(std::u16string_view name)
{
    const HelpEntry *e = findName(kHelpFunctions, kHelpFunctionCount, name, false);
    return e ? e->text : std::string_view();
}

std::string cssPropertyPage(std::u16string_view name)
{
    if (!isKnownCssProperty(name))
        return {};
    // A name accepted by its form may have no entry here; it then gets the search address.
    return pageAddress(findName(kCssPropertyPages, kCssPropertyPageCount, name, true), name);
}

std::string elementPage(std::u16string_view name)
{
    // The description stands in for a known-word test because it covers both elements and
    // declarations.
    if (elementDescription(name).empty())
        return {};
    const HelpPage *page = findName(kElementPages, kElementPageCount, name, true);
    if (!page)
        page = findName(kDeclarationPages, kDeclarationPageCount, name, true);
    // A comment's own search: "!--" says nothing to a search box.
    return pageAddress(page, name == u"!--" ? std::u16string_view(u"HTML comment") : name);
}

std::string functionPage(std::u16string_view name)
{
    if (!isKnownFunction(name))
        return {};
    return pageAddress(findName(kFunctionPages, kFunctionPageCount, name, false), name);
}

bool isBinaryMediaType(std::u16string_view mediaType)
{
    std::u16string type = asciiLower(mediaType);
    while (!type.empty() && isSpace(type.back()))
        type.pop_back();
    size_t start = 0;
    while (start < type.size() && isSpace(type[start]))
        ++start;
    type.erase(0, start);
    if (type.empty())
        return false;
    // These go first because they overrule the prefixes below: "image/svg+xml" is text although it
    // starts with "image/".
    if (type.ends_with(u"+xml") || type.ends_with(u"+json") || type.starts_with(u"text/"))
        return false;
    for (std::u16string_view prefix : {u"image/", u"audio/", u"video/", u"font/", u"model/"})
        if (type.starts_with(prefix))
            return true;
    static constexpr std::u16string_view kBinary[] = {
        u"application/octet-stream", u"application/pdf", u"application/zip", u"application/gzip",
        u"application/x-gzip", u"application/x-tar", u"application/x-7z-compressed",
        u"application/x-rar-compressed", u"application/vnd.rar", u"application/x-bzip2",
        u"application/msword", u"application/vnd.ms-excel", u"application/vnd.ms-powerpoint",
        u"application/x-shockwave-flash", u"application/java-archive", u"application/x-msdownload",
        u"application/wasm", u"application/ogg", u"application/x-executable"};
    for (std::u16string_view b : kBinary)
        if (type == b)
            return true;
    // Office Open XML and OpenDocument types are whole families, so they are matched by their
    // common start.
    return type.starts_with(u"application/vnd.openxmlformats") || type.starts_with(u"application/vnd.oasis");
}

} // namespace zntengine
