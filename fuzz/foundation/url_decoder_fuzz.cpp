// Feeds arbitrary UTF-16 text to the URL decoder, and checks that encoding
// then decoding gives the text back (lone surrogates become U+FFFD).
#include "foundation/StrStoreW.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int flags = data[0] & 7;
    std::u16string text((size - 1) / 2, u'\0');
    std::memcpy(text.data(), data + 1, text.size() * 2);
    text.resize(std::char_traits<char16_t>::length(text.c_str()));

    StrStoreW s(text.c_str());
    s.urlDecode(flags);

    StrStoreW encoded;
    encoded.urlEncode(text.c_str(), flags & 1);
    encoded.urlDecode(flags & 1);
    std::u16string expected;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            expected += c;
            expected += text[++i];
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            expected += u'\uFFFD';
        } else {
            expected += c;
        }
    }
    if (encoded.view() != expected)
        __builtin_trap();
    return 0;
}
