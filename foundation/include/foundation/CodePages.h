// Windows code-page numbers and their conversions.
//
// Code pages travel through the program as Windows numbers (settings, recent
// files, the encoding dialog, charset detection). This is the one table from
// those numbers to ICU converters, and the one place that converts bytes in a
// code page to UTF-16 and back.
//
// Rules shared by every caller:
// - Code page 0 (the system code page) is UTF-8. decodeCodePage treats it as
//   UTF-8 with U+FFFD for bad bytes; a caller that wants the windows-1252
//   fallback for text that is not valid UTF-8 tests isValidUtf8 first.
// - Decoding never fails on bad bytes: they become replacement characters.
// - Encoding to an 8-bit or multi-byte code page writes "?" for a character
//   the code page cannot hold; ICU's best-fit fallbacks are off, so no
//   look-alike ("/", "\" ...) is ever forged. UTF-8 (0, 65001) writes U+FFFD
//   for a lone surrogate.
// - 1200 is UTF-16LE and 1201 UTF-16BE, copied unit by unit.
// - Refused, as on the original platform: decoding 12000/12001 (UTF-32),
//   65000 (UTF-7), 42, 50220-50229, 52936, 54936 and 57002-57011; encoding
//   12000/12001; and any number missing from the table.
#pragma once

#include <cstddef>
#include <span>
#include <string>

struct CodePageInfo {
    unsigned codePage;         // Windows number
    const char *icuName;       // converter name for ucnv_open
    const char16_t *description; // text for lists, e.g. u"Western European (Windows)"
    bool unicode;              // a Unicode encoding (may carry a byte-order mark)
    bool decodeRefused;        // bytes in it cannot be read
    bool encodeRefused;        // text cannot be written in it
};

// Every code page the program knows, in the order a list shows them.
std::span<const CodePageInfo> codePageTable();

// The row of a code page, or null when the table does not hold it. Code page 0
// has no row (it is UTF-8 without being listed).
const CodePageInfo *findCodePage(unsigned codePage);

// Whether decodeCodePage / encodeCodePage accept the code page (0 included).
bool canDecodeCodePage(unsigned codePage);
bool canEncodeCodePage(unsigned codePage);

// Whether the code page is 1200, 1201, 12000, 12001, 65000 or 65001.
bool isUnicodeCodePage(unsigned codePage);

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isValidUtf8(const char *bytes, std::size_t byteCount);

// Decodes byteCount bytes in the code page and stores the UTF-16 result in
// out. NUL bytes decode to NUL units. Returns false (out emptied) when the
// code page is refused or the conversion fails.
bool decodeCodePage(unsigned codePage, const char *bytes, std::size_t byteCount,
                    std::u16string &out);

// Encodes length UTF-16 units in the code page. Returns false (out emptied)
// when the code page is refused or the conversion fails.
bool encodeCodePage(unsigned codePage, const char16_t *text, std::size_t length,
                    std::string &out);
