// The named character references of HTML (HtmlEntityTable.cpp, made by
// validator/tools/gen_html_entities.py) and the longest-match look-up the
// tokenizer does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zntengine {

struct HtmlEntity {
    const char *name; // with its ";" where it has one
    uint32_t first, second; // code points; second is 0 for a single one
};

extern const HtmlEntity kHtmlEntities[2231];

// The longest name of the table that the text starts with, or null.
const HtmlEntity *longestHtmlEntity(std::u16string_view text);

} // namespace zntengine
