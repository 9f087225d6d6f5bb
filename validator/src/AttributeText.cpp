// Text of a document's range with the source offset of each unit.
#include "AttributeText.h"

namespace zntengine {

// The code is copied as it stands, so entry k of origin is begin + k: for begin 20, the third unit
// came from offset 22.
MappedText plainText(const std::u16string &s, size_t begin, size_t end)
{
    MappedText t;
    t.code.assign(s, begin, end - begin);
    // Sized from the copied text rather than from end - begin, because assign stops at the end of
    // s; the two members keep equal lengths.
    t.origin.resize(t.code.size());
    for (size_t k = 0; k < t.origin.size(); ++k)
        t.origin[k] = begin + k;
    return t;
}

// An attribute value: "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and
// numeric references become their characters.
MappedText attributeText(const std::u16string &s, size_t begin, size_t end)
{
    MappedText t;
    size_t k = begin;
    // Appends to both members at once, so they stay in step.
    auto put = [&](char16_t c, size_t from) {
        t.code += c;
        t.origin.push_back(from);
    };
    while (k < end) {
        if (s[k] == u'&') {
            const size_t semi = s.find(u';', k);
            // The ";" must lie before end and at most 10 units after the "&". "&#x10FFFF;" has it
            // at 9.
            if (semi != std::u16string::npos && semi < end && semi - k <= 10) {
                const std::u16string_view name(s.data() + k + 1, semi - k - 1);
                char32_t cp = 0;
                if (name == u"amp")
                    cp = u'&';
                else if (name == u"lt")
                    cp = u'<';
                else if (name == u"gt")
                    cp = u'>';
                else if (name == u"quot")
                    cp = u'"';
                else if (name == u"apos")
                    cp = u'\'';
                else if (name.size() > 1 && name[0] == u'#') {
                    const bool hex = name[1] == u'x' || name[1] == u'X';
                    // Stopping above 0x10FFFF keeps cp from overflowing on a long row of digits.
                    for (size_t d = hex ? 2 : 1; d < name.size() && cp <= 0x10FFFF; ++d) {
                        const char16_t c = asciiLower(name[d]);
                        const int v = isAsciiDigit(c) ? c - u'0' : (hex && c >= u'a' && c <= u'f') ? c - u'a' + 10 : -1;
                        if (v < 0) {
                            cp = 0;
                            break;
                        }
                        cp = cp * (hex ? 16 : 10) + char32_t(v);
                    }
                    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                        cp = 0xFFFD;
                }
                // Zero stands for an unknown name, a bad digit or "&#0;": the "&" is then copied
                // as plain text.
                if (cp != 0) {
                    if (cp > 0xFFFF) {
                        // U+1F600 gives 0xD83D and 0xDE00, both mapped to the offset of the "&".
                        put(char16_t(0xD800 + ((cp - 0x10000) >> 10)), k);
                        put(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)), k);
                    } else {
                        put(char16_t(cp), k);
                    }
                    k = semi + 1;
                    continue;
                }
            }
        }
        put(s[k], k);
        ++k;
    }
    return t;
}

} // namespace zntengine
