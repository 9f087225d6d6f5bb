// Text helpers of the engine: UTF-8 and UTF-16 conversion, splitting text
// into lines, reading a file on disk into lines.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zntengine {

using Lines = std::vector<std::u16string>;

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD so the result is valid.
std::string toUtf8(std::u16string_view text);
// Appends the UTF-8 form of text to out (as toUtf8).
void appendUtf8(std::string &out, std::u16string_view text);
// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD.
std::u16string fromUtf8(std::string_view bytes);
// True when bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);
// Appends a code point as UTF-16 (a surrogate pair above U+FFFF).
void appendCodePoint(std::u16string &out, uint32_t codePoint);
// The character a windows-1252 byte stands for (the five bytes it leaves
// unassigned stand for the C1 controls of the same number).
char16_t windows1252(uint8_t byte);
// ASCII literal to UTF-16.
std::u16string u16(std::string_view ascii);

// Splits text at CR LF, LF or CR, as an editor shows it: a final line break
// is followed by an empty last line; an empty text has no lines.
Lines splitLines(std::u16string_view text);

// Decodes a file's bytes: a byte-order mark picks UTF-8 or UTF-16; otherwise
// UTF-8 when valid, else windows-1252. The mark itself is dropped.
std::u16string decodeBytes(std::string_view bytes);

// ASCII case helpers; other characters are left alone.
inline char16_t asciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
inline char16_t asciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
std::u16string asciiLower(std::u16string_view text);
bool equalsIgnoreCase(std::u16string_view a, std::string_view asciiLowerB);
bool startsWithIgnoreCase(std::u16string_view text, std::string_view asciiLowerPrefix);

inline bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }
inline bool isAsciiAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
inline bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Joins texts into one (also keeps GCC's -Wrestrict quiet about chains of +).
std::u16string concat(std::initializer_list<std::u16string_view> parts);

// Decimal text of a number (no locale).
std::u16string number(int64_t value);

} // namespace zntengine
