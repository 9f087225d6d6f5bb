// The text tools that change markup in place: case of tag names, quoting of
// attribute values, stripping tags, and wrapping text in a page template.
// Each changes only what it names and copies everything else as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zntengine {

struct ToolOutput {
    std::u16string text;
    bool changed = false;
    int32_t count = 0; // attribute values quoted (quoting only)
};

ToolOutput changeTagCase(std::u16string_view text, bool upper);
ToolOutput quoteAttributeValues(std::u16string_view text);
ToolOutput stripTags(std::u16string_view text);
ToolOutput wrapInTemplate(std::u16string_view text);

} // namespace zntengine
