// What each element of HTML is, what it may hold and which attributes it
// takes: the generated table (HtmlElementTable.cpp, made by
// validator/tools/gen_html_elements.py) and its look-ups.
#pragma once

#include <cstdint>
#include <string_view>

namespace zntengine {

enum class HtmlModel : uint8_t {
    Any,          // not checked
    Flow,         // flow content
    Phrasing,     // phrasing content
    Empty,        // nothing
    Text,         // text only
    Transparent,  // what its parent may hold
    List,         // only the children named (and script-supporting elements); no text
    FlowPlus,     // flow content and the children named
    PhrasingPlus, // phrasing content and the children named
};

enum HtmlElementFlag : uint32_t {
    kElementVoid = 0x1,
    kElementObsolete = 0x2,
    kElementForeign = 0x4,
    kElementOptionalEnd = 0x8,
    kElementClosesP = 0x10,
    kElementRawText = 0x20,
    kCategoryFlow = 0x100,
    kCategoryPhrasing = 0x200,
    kCategoryHeading = 0x400,
    kCategoryMetadata = 0x800,
    kCategoryScriptSupporting = 0x1000,
};

struct HtmlElementInfo {
    const char *name;
    uint32_t flags;
    HtmlModel model;
    const char *children;   // space-separated element names
    const char *attributes; // space-separated, sorted; "name", or "name=rule" (see the generator)
    const char *obsoleteAttributes;
    const char *requiredAttributes;
};

extern const char *const kGlobalAttributes;
extern const HtmlElementInfo kHtmlElements[144];

// The element of a lower-case name, or null for one HTML does not define.
const HtmlElementInfo *findHtmlElement(std::string_view lowerName);

// An attribute in a space-separated list: its rule ("" when it has none),
// and whether it was found.
bool findAttributeRule(const char *list, std::string_view lowerName, std::string_view &rule);

// True when a space-separated list holds the word.
bool listHolds(const char *list, std::string_view word);

} // namespace zntengine
