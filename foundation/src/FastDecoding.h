// The loader's decoders for the common cases: well-formed UTF-8 and the
// single-byte code pages (windows-1252 and the like). Each gives exactly the
// units ICU's converter gives for the same bytes, in one pass, with runs of
// ASCII taken sixteen bytes at a time.
#pragma once

#include <cstddef>

namespace vandrel::detail {

// Decodes n bytes of UTF-8 into out, which has room for n units. Returns the
// number of units, or -1 when the bytes are not well-formed UTF-8 (as
// isValidUtf8 judges them); out then holds nothing of use.
std::ptrdiff_t decodeWellFormedUtf8(const unsigned char *bytes, std::size_t n, char16_t *out);

// The unit each of the 256 bytes stands for in a code page whose every byte
// is one unit on its own (its ICU converter asked once), or null for any
// other code page.
const char16_t *singleByteTable(unsigned codePage);

// Decodes n bytes through such a table into out (room for n units).
void decodeSingleByte(const unsigned char *bytes, std::size_t n, const char16_t *table, char16_t *out);

// Where the first zero unit stands in text[0, n), or n.
std::size_t findZeroUnit(const char16_t *text, std::size_t n);

// Where the next CR or LF stands in text[from, n), or n.
std::size_t findLineBreak(const char16_t *text, std::size_t from, std::size_t n);

} // namespace vandrel::detail
