// Feeds arbitrary UTF-16 text to the character-reference decoders.
#include "foundation/CharacterReferences.h"
#include "foundation/StrStoreW.h"

#include <cstdint>
#include <cstring>
#include <string>

// The first byte supplies the flags and the rest is read as UTF-16 units; an odd last byte is
// dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int flags = data[0];
    std::u16string text((size - 1) / 2, u'\0');
    // Copied, because data + 1 need not be aligned for char16_t.
    std::memcpy(text.data(), data + 1, text.size() * 2);
    // Texts are NUL-terminated: a NUL unit ends them.
    text.resize(std::char_traits<char16_t>::length(text.c_str()));

    StrStoreW s(text.c_str());
    auto callback = [](void *, const char16_t *name) { return name[0] == u'x'; };
    s.decodeCharacterReferences((flags & 1) ? +callback : nullptr, nullptr, flags & 0x3A);

    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        int consumed = 0;
        int report = 0;
        const char16_t c = decodeCharacterReference(text.c_str() + i + 1, &consumed, flags & 0xC1, &report);
        // A decoded character must have used at least two units and must not reach past the text:
        // for "&#65;" consumed may be at most 4. The trap reports a violation as a crash.
        if (c && (consumed < 2 || i + 1 + size_t(consumed) > text.size()))
            __builtin_trap();
    }
    // Escapes the decoded text and decodes it again; the results are not compared.
    StrStoreW escaped;
    escaped.escapeHtmlSpecials(s, nullptr, flags & 0x0E);
    StrStoreW *basic = nullptr;
    decodeBasicReferences(&basic, escaped, 0x1F);
    delete basic;
    return 0;
}
