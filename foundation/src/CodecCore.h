// The codecs over plain UTF-16 texts; the StrStoreW operations wrap them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vandrel::detail {

using ReferenceCallback = bool (*)(void *userData, const char16_t *name);

// Character references. Returns the result of decodeCharacterReferences;
// `changed` tells whether `out` holds a new text (else the input stands).
int decodeReferences(std::u16string_view in, std::u16string &out, bool &changed,
                     ReferenceCallback callback, void *userData, int flags);

// One reference behind "&" in a text of `available` units (no NUL needed).
char16_t decodeOneReference(const char16_t *afterAmpersand, size_t available,
                            int *consumed, int flags, int *report);

bool lookupEntityName(std::u16string_view name, char16_t *value);

std::u16string escapeHtml(std::u16string_view source, int *count, int flags);
std::u16string numericReferences(std::u16string_view source, int *count, int flags);
// "&lt;" (2), "&gt;" (4), "&quot;" (8), then "&amp;" (1), each exact case.
std::u16string decodeBasic(std::u16string_view source, int flags);

// UTF-8 of a UTF-16 text; lone surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);
// UTF-16 of UTF-8 bytes; invalid sequences become U+FFFD.
std::u16string fromUtf8(std::string_view bytes);

std::u16string urlEncodeText(std::u16string_view source, int flags);
// Returns the result of urlDecode; `changed` tells whether `out` is new.
int urlDecodeText(std::u16string_view in, std::u16string &out, bool &changed, int flags);

// Every occurrence of find replaced, scanning on behind each replacement.
void replaceAll(std::u16string &text, std::u16string_view find, std::u16string_view with);

std::u16string escapeControls(std::u16string_view source, int flags);
std::u16string unescapeBackslashPairs(std::u16string_view source, bool quoteAndBackslashOnly);

} // namespace vandrel::detail
