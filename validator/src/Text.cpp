/*
 * Converts text between UTF-16, UTF-8 and windows-1252, and splits, compares and joins it, keeping
 * no state between calls. Raw file bytes enter through decodeBytes, which tries the encodings in a
 * fixed order and hands UTF-8 to fromUtf8. That function and isValidUtf8 share one sequence
 * decoder, so they agree on what is malformed. The other direction, appendUtf8, measures its
 * output before writing it, and the two passes must count alike.
 */
#include "Text.h"

#include <array>
#include <charconv>

namespace zntengine {

void appendUtf8(std::string &out, std::u16string_view text)
{
    // The bytes are counted first, so that the string grows once and each
    // byte is written straight into it.
    const size_t n = text.size();
    const char16_t *const units = text.data();
    auto isHigh = [](char16_t c) { return (c & 0xFC00) == 0xD800; };
    auto isLow = [](char16_t c) { return (c & 0xFC00) == 0xDC00; };
    // One byte per unit below 0x80, two below 0x800, three above (a lone
    // surrogate becomes U+FFFD, three bytes too), and a pair of surrogates
    // four bytes, not six: loops without jumps, which the compiler widens.
    size_t wide = 0, pairs = 0;
    // A unit such as 0x20AC passes both tests and adds 2 to the one byte already counted in n,
    // giving its three bytes.
    for (size_t i = 0; i < n; ++i)
        wide += size_t(units[i] >= 0x80) + size_t(units[i] >= 0x800);
    // Each half of a pair was counted as three bytes, so a pair takes 2 off the total. Pairs
    // cannot overlap, since no unit is both high and low.
    if (wide > 0)
        for (size_t i = 0; i + 1 < n; ++i)
            pairs += size_t(isHigh(units[i])) & size_t(isLow(units[i + 1]));
    const size_t start = out.size();
    // The size must equal what the loop below writes, because p is never checked against the end.
    // The resize may also move the buffer, so p is taken only afterwards.
    out.resize(start + n + wide - 2 * pairs);
    char *p = out.data() + start;
    for (size_t i = 0; i < n;) {
        // Eight units at a time while they are all ASCII.
        constexpr size_t kRun = 8;
        if (i + kRun <= n) {
            // The OR of the eight units stays below 0x80 only when each of them does, so one
            // comparison covers the run.
            char16_t any = 0;
            for (size_t k = 0; k < kRun; ++k)
                any |= units[i + k];
            if (any < 0x80) {
                for (size_t k = 0; k < kRun; ++k)
                    p[k] = char(units[i + k]);
                p += kRun;
                i += kRun;
                continue;
            }
        }
        // Reached when the run holds a wider unit or fewer than eight remain: one character is
        // encoded, then the fast path is tried again.
        uint32_t c = units[i++];
        if (c < 0x80) {
            *p++ = char(c);
            continue;
        }
        if (isHigh(char16_t(c)) && i < n && isLow(units[i])) {
            // For example, 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    appendUtf8(out, text);
    return out;
}

namespace {

// Decodes one UTF-8 sequence at i; returns the code point or -1 (and the
// number of bytes to skip in len).
int32_t decodeOne(std::string_view b, size_t i, size_t &len)
{
    const unsigned char c0 = static_cast<unsigned char>(b[i]);
    // Stays 1 on every failure, so the caller resumes at the next byte: a text cut off after E2 82
    // yields two U+FFFD.
    len = 1;
    if (c0 < 0x80)
        return c0;
    int need = 0;
    uint32_t cp = 0;
    uint32_t min = 0;
    // C0 and C1 could only begin overlong forms, and F5 upwards would exceed U+10FFFF, so neither
    // is accepted as a lead byte.
    if (c0 >= 0xC2 && c0 <= 0xDF) { need = 1; cp = c0 & 0x1F; min = 0x80; }
    else if (c0 >= 0xE0 && c0 <= 0xEF) { need = 2; cp = c0 & 0x0F; min = 0x800; }
    else if (c0 >= 0xF0 && c0 <= 0xF4) { need = 3; cp = c0 & 0x07; min = 0x10000; }
    else return -1;
    for (int k = 1; k <= need; ++k) {
        if (i + k >= b.size())
            return -1;
        const unsigned char ck = static_cast<unsigned char>(b[i + k]);
        if ((ck & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (ck & 0x3F);
    }
    // The lead byte alone does not rule out E0 80 80 (overlong) or ED A0 80 (a surrogate); both
    // are caught here.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    len = size_t(need) + 1;
    return int32_t(cp);
}

// windows-1252 bytes 0x80-0x9F; the five unassigned ones map to C1 controls.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

void appendCodePoint(std::u16string &out, uint32_t cp)
{
    if (cp >= 0x10000) {
        // For 0x1F600 this leaves 0xF600: the top ten bits, 0x3D, give 0xD83D and the low ten,
        // 0x200, give 0xDE00. A value above 0x10FFFF would not fit a pair.
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(char16_t(cp));
    }
}

char16_t windows1252(uint8_t byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : char16_t(byte);
}

std::u16string fromUtf8(std::string_view bytes)
{
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes, four bytes becoming
    // two units at most.
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t len = 1;
        const int32_t cp = decodeOne(bytes, i, len);
        appendCodePoint(out, cp < 0 ? 0xFFFD : uint32_t(cp));
        i += len;
    }
    return out;
}

bool isValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        size_t len = 1;
        if (decodeOne(bytes, i, len) < 0)
            return false;
        i += len;
    }
    return true;
}

std::u16string u16(std::string_view ascii)
{
    // Each char is widened by itself, so a byte from 0x80 up would not be decoded and could be
    // sign-extended.
    return std::u16string(ascii.begin(), ascii.end());
}

Lines splitLines(std::u16string_view text)
{
    Lines lines;
    size_t start = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lines.emplace_back(text.substr(start, i - start));
            // Skipping the LF makes CR LF one break; otherwise an empty line would appear between
            // them.
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (n > 0)
        lines.emplace_back(text.substr(start)); // after a final line break: an empty last line
    return lines;
}

std::u16string decodeBytes(std::string_view bytes)
{
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        return fromUtf8(bytes.substr(3));
    if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
        const bool little = at(0) == 0xFF;
        std::u16string out;
        out.reserve(bytes.size() / 2);
        // Starts after the two-byte mark; an odd last byte is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            out.push_back(little ? char16_t(at(i) | (at(i + 1) << 8)) : char16_t((at(i) << 8) | at(i + 1)));
        return out;
    }
    // Must come before the fallback, which accepts any bytes and so would never let UTF-8 be
    // recognised.
    if (isValidUtf8(bytes))
        return fromUtf8(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = at(i);
        out.push_back(windows1252(c));
    }
    return out;
}

std::u16string asciiLower(std::u16string_view text)
{
    std::u16string out(text);
    for (auto &c : out)
        c = asciiLower(c);
    return out;
}

bool equalsIgnoreCase(std::u16string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Only a is lowered, so a capital letter in b never matches.
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != char16_t(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool startsWithIgnoreCase(std::u16string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::u16string concat(std::initializer_list<std::u16string_view> parts)
{
    size_t size = 0;
    for (auto p : parts)
        size += p.size();
    std::u16string out;
    out.reserve(size);
    for (auto p : parts)
        out.append(p);
    return out;
}

std::u16string number(int64_t value)
{
    // The longest value, the minimum int64_t, takes 20 characters with its sign, so to_chars
    // cannot run out of room and its error code is not examined.
    char buffer[24];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return u16(std::string_view(buffer, size_t(r.ptr - buffer)));
}

} // namespace zntengine
