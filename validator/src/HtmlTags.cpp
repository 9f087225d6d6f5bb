/*
 * Turns a lower-case tag name into its HtmlTag by finding it in a table whose index is the enum's
 * value. The first lookup builds an index of where each first letter's names begin, and later
 * lookups reuse it, so a name is compared just with those sharing its letter. A name that is not
 * listed, or cannot be by its length or characters, comes back as HtmlTag::Other.
 */
#include "HtmlTags.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace zntengine {

// The position is the enum value, so a name added here needs its enumerator at the same place.
// Names with the same first letter must stay together for the index in htmlTagOf.
const std::string_view kHtmlTagNames[size_t(HtmlTag::Count)] = {
    "",           "a",          "address",    "annotation-xml", "applet",   "area",     "article",  "aside",
    "b",          "base",       "basefont",   "bgsound",        "big",      "blockquote", "body",   "br",
    "button",     "caption",    "center",     "code",           "col",      "colgroup", "dd",       "desc",
    "details",    "dialog",     "dir",        "div",            "dl",       "dt",       "em",       "embed",
    "fieldset",   "figcaption", "figure",     "font",           "footer",   "foreignobject", "form", "frame",
    "frameset",   "h1",         "h2",         "h3",             "h4",       "h5",       "h6",       "head",
    "header",     "hgroup",     "hr",         "html",           "i",        "iframe",   "image",    "img",
    "input",      "keygen",     "li",         "link",           "listing",  "main",     "malignmark", "marquee",
    "math",       "menu",       "meta",       "mglyph",         "mi",       "mn",       "mo",       "ms",
    "mtext",      "nav",        "nobr",       "noembed",        "noframes", "noscript", "object",   "ol",
    "optgroup",   "option",     "p",          "param",          "plaintext", "pre",     "rb",       "rp",
    "rt",         "rtc",        "ruby",       "s",              "script",   "search",   "section",  "select",
    "small",      "source",     "span",       "strike",         "strong",   "style",    "sub",      "summary",
    "sup",        "svg",        "table",      "tbody",          "td",       "template", "textarea", "tfoot",
    "th",         "thead",      "title",      "tr",             "track",    "tt",       "u",        "ul",
    "var",        "wbr",        "xmp",
};

HtmlTag htmlTagOf(std::u16string_view lowerName)
{
    // Every listed name is short ASCII starting with a letter; each letter's
    // names are searched alone.
    constexpr size_t kLongest = 14;
    // The test of the first character also keeps the letter index below within 0 to 25.
    if (lowerName.empty() || lowerName.size() > kLongest || lowerName[0] < u'a' || lowerName[0] > u'z')
        return HtmlTag::Other;
    char ascii[kLongest];
    for (size_t i = 0; i < lowerName.size(); ++i) {
        if (lowerName[i] >= 0x80)
            return HtmlTag::Other;
        ascii[i] = char(lowerName[i]);
    }
    static const auto letters = [] {
        std::array<uint16_t, 27> first{};
        // Entry 0 is the empty name of Other, which has no first character to look at.
        size_t at = 1;
        for (int letter = 0; letter < 26; ++letter) {
            first[size_t(letter)] = uint16_t(at);
            while (at < std::size(kHtmlTagNames) && kHtmlTagNames[at][0] == 'a' + letter)
                ++at;
        }
        first[26] = uint16_t(at);
        return first;
    }();
    const size_t letter = size_t(ascii[0] - 'a');
    const std::string_view name(ascii, lowerName.size());
    const auto from = std::begin(kHtmlTagNames) + letters[letter];
    // For "b" the range is 8 up to 17, "b" to "button"; a letter without names, such as "j", gives
    // an empty range.
    const auto to = std::begin(kHtmlTagNames) + letters[letter + 1];
    for (auto it = from; it != to; ++it)
        if (*it == name)
            return HtmlTag(it - std::begin(kHtmlTagNames));
    return HtmlTag::Other;
}

} // namespace zntengine
