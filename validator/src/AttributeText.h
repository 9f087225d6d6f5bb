// Code taken out of a document to be checked on its own: its text, and for
// each of its UTF-16 units the offset in the document it came from, so that
// messages land on the document's own lines and characters. An attribute's
// value is read as a browser reads it, character references decoded.
#pragma once

#include "Text.h"

#include <string>
#include <vector>

namespace zntengine {

struct MappedText {
    std::u16string code;
    std::vector<size_t> origin;
};

// text[begin, end) as it stands.
MappedText plainText(const std::u16string &text, size_t begin, size_t end);
// An attribute value: "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and
// numeric references become their characters.
MappedText attributeText(const std::u16string &text, size_t begin, size_t end);

} // namespace zntengine
