// The engine's own data tables: elements, CSS properties, functions, media
// types, and the names it gives to job and message types.
#pragma once

#include <cstdint>
#include <string_view>

namespace zntengine {

// Element table (21003, 21007, 24009; 24009 also knows "!DOCTYPE" and "!--").
// Names compare without ASCII case.
bool isKnownElement(std::u16string_view name);
// False only for elements that never take an end tag (void elements).
bool elementTakesEndTag(std::u16string_view name);
// Description of an element; empty when unknown.
std::string_view elementDescription(std::u16string_view name);

// CSS property table (21006, 21008, 24008, and the style-sheet checker).
bool isKnownCssProperty(std::u16string_view name);
std::string_view cssPropertyDescription(std::u16string_view name);

// Function table (21010, 24011): CSS and JavaScript functions.
bool isKnownFunction(std::u16string_view name);
std::string_view functionDescription(std::u16string_view name);

// Help pages (24108, 24109, 24111): the address of the word's entry in the
// MDN Web Docs reference, or of MDN's search for a word the tables know
// without a page of its own; empty for a word the table does not know.
std::string cssPropertyPage(std::u16string_view name);
std::string elementPage(std::u16string_view name);
std::string functionPage(std::u16string_view name);

// 25013: nonzero when a media type names binary content.
bool isBinaryMediaType(std::u16string_view mediaType);

} // namespace zntengine
