/*
 * Turns bytes into UTF-16 units in one pass and searches such units for zero or line breaks. Both
 * decoders let widenAscii take whole ASCII blocks and handle the bytes between them singly, by bit
 * arithmetic for UTF-8 or by table lookup for single-byte code pages. The tables come from
 * singleByteTable, which asks ICU on first use and shares the answer between threads under a lock.
 * No decoder writes more units than it reads bytes, which is why room for n units is enough.
 */
#include "FastDecoding.h"

#include "foundation/CodePages.h"

#include <unicode/ucnv.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vandrel::detail {

namespace {

// Widens the run of ASCII bytes at bytes[i] into out[o], sixteen at a time
// while whole blocks of sixteen are ASCII; i and o move past what it took.
inline void widenAscii(const unsigned char *bytes, std::size_t n, char16_t *out, std::size_t &i, std::size_t &o)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        // The mask collects the top bit of each byte, so one byte of 0x80 or more leaves the whole
        // block to the caller.
        if (_mm_movemask_epi8(v) != 0)
            return;
        // Interleaving with zero puts each byte in the low half of a little-endian unit: 0x41
        // becomes 0x0041.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + o), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + o + 8), _mm_unpackhi_epi8(v, zero));
        i += 16;
        o += 16;
    }
#else
    while (i + 8 <= n) {
        std::uint64_t block;
        std::memcpy(&block, bytes + i, 8);
        if (block & 0x8080808080808080ull)
            return;
        for (int k = 0; k < 8; ++k)
            out[o + std::size_t(k)] = char16_t(bytes[i + std::size_t(k)]);
        i += 8;
        o += 8;
    }
#endif
}

struct ConverterCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
};

// Asks the code page's converter for all 256 bytes at once and keeps the
// answer when every byte gave exactly one unit of its own.
std::unique_ptr<std::array<char16_t, 256>> buildTable(unsigned codePage)
{
    const CodePageInfo *info = findCodePage(codePage);
    if (!info || !info->icuName || info->unicode || !canDecodeCodePage(codePage))
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> cnv(ucnv_open(info->icuName, &status));
    if (U_FAILURE(status) || !cnv)
        return nullptr;
    const UConverterType type = ucnv_getType(cnv.get());
    // Multi-byte converters are turned away here, since their lead bytes mean nothing without the
    // bytes that follow.
    if (type != UCNV_SBCS && type != UCNV_LATIN_1 && type != UCNV_US_ASCII)
        return nullptr;
    char bytes[256];
    for (int b = 0; b < 256; ++b)
        bytes[b] = static_cast<char>(b);
    UChar units[512];
    int32_t offsets[512];
    UChar *target = units;
    const char *source = bytes;
    status = U_ZERO_ERROR;
    ucnv_toUnicode(cnv.get(), &target, units + 512, &source, bytes + 256, offsets, true, &status);
    if (U_FAILURE(status) || target - units != 256)
        return nullptr;
    auto table = std::make_unique<std::array<char16_t, 256>>();
    for (int k = 0; k < 256; ++k) {
        // The total of 256 alone would also fit one byte giving two units and another none; the
        // offsets show which byte each unit came from.
        if (offsets[k] != k)
            return nullptr;
        (*table)[std::size_t(k)] = static_cast<char16_t>(units[k]);
    }
    return table;
}

// Where the next unit a or b stands in text[from, n), or n; eight units at
// a time.
std::size_t findEither(const char16_t *text, std::size_t from, std::size_t n, char16_t a, char16_t b)
{
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(static_cast<short>(a)), wantB = _mm_set1_epi16(static_cast<short>(b));
    while (i + 8 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, wantA), _mm_cmpeq_epi16(v, wantB)));
        // The mask has two bits per unit, so the bit position is halved: a first match at unit 3
        // sets bits 6 and 7, and 6 / 2 gives 3.
        if (mask != 0)
            return i + std::size_t(__builtin_ctz(unsigned(mask)) / 2);
        i += 8;
    }
#endif
    // Takes the last units that fill no block of eight, or the whole range without SSE2.
    while (i < n && text[i] != a && text[i] != b)
        ++i;
    return i;
}

bool asciiIsItself(const char16_t *table)
{
    for (int b = 0; b < 128; ++b)
        if (table[b] != char16_t(b))
            return false;
    return true;
}

} // namespace

std::ptrdiff_t decodeWellFormedUtf8(const unsigned char *bytes, std::size_t n, char16_t *out)
{
    std::size_t i = 0, o = 0;
    while (i < n) {
        widenAscii(bytes, n, out, i, o);
        if (i >= n)
            break;
        const unsigned b = bytes[i];
        // ASCII still turns up here, from a block that also holds other bytes or from a tail too
        // short for a block.
        if (b < 0x80) {
            out[o++] = char16_t(b);
            ++i;
            continue;
        }
        // The same judgement as isValidUtf8: no overlongs, no surrogates,
        // nothing above U+10FFFF, no sequence cut short.
        if (b >= 0xC2 && b <= 0xDF) {
            // The length is tested before the following bytes are read, here and in the longer
            // forms, so a sequence cut off at the end never reads past n.
            if (n - i < 2 || (bytes[i + 1] & 0xC0) != 0x80)
                return -1;
            out[o++] = char16_t(((b & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (n - i < 3)
                return -1;
            const unsigned c1 = bytes[i + 1], c2 = bytes[i + 2];
            // Only the second byte has a narrowed range: after E0 it starts at A0, as lower values
            // would fit two bytes, and after ED it ends at 9F, as higher ones are surrogates.
            const unsigned lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
            if (c1 < lo || c1 > hi || (c2 & 0xC0) != 0x80)
                return -1;
            out[o++] = char16_t(((b & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F));
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (n - i < 4)
                return -1;
            const unsigned c1 = bytes[i + 1], c2 = bytes[i + 2], c3 = bytes[i + 3];
            const unsigned lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
            if (c1 < lo || c1 > hi || (c2 & 0xC0) != 0x80 || (c3 & 0xC0) != 0x80)
                return -1;
            // F0 9F 98 80 is U+1F600; less 0x10000 that leaves 0xF600, whose upper ten bits give
            // D83D and lower ten DE00.
            const unsigned cp = (((b & 0x07) << 18) | ((c1 & 0x3F) << 12) | ((c2 & 0x3F) << 6) | (c3 & 0x3F)) - 0x10000;
            out[o++] = char16_t(0xD800 + (cp >> 10));
            out[o++] = char16_t(0xDC00 + (cp & 0x3FF));
            i += 4;
        } else {
            return -1;
        }
    }
    return std::ptrdiff_t(o);
}

const char16_t *singleByteTable(unsigned codePage)
{
    static std::mutex lock;
    static std::map<unsigned, std::unique_ptr<std::array<char16_t, 256>>> tables;
    // Held while a table is built too, so threads asking for the same code page build it once.
    std::lock_guard<std::mutex> hold(lock);
    auto it = tables.find(codePage);
    // A refusal is stored as null and not tried again. Entries are never removed, so the pointer
    // handed out stays good after the lock is released.
    if (it == tables.end())
        it = tables.emplace(codePage, buildTable(codePage)).first;
    return it->second ? it->second->data() : nullptr;
}

void decodeSingleByte(const unsigned char *bytes, std::size_t n, const char16_t *table, char16_t *out)
{
    std::size_t i = 0, o = 0;
    // widenAscii bypasses the table, which is right only if the table maps the lower 128 bytes to
    // themselves; otherwise every byte is looked up.
    if (!asciiIsItself(table)) {
        for (; i < n; ++i)
            out[i] = table[bytes[i]];
        return;
    }
    while (i < n) {
        widenAscii(bytes, n, out, i, o);
        // up to the next block of sixteen that may be ASCII
        const std::size_t stop = i + 16 < n ? i + 16 : n;
        // Going through the table for up to sixteen bytes guarantees progress when widenAscii took
        // nothing, before the fast path is tried again.
        for (; i < stop; ++i, ++o)
            out[o] = table[bytes[i]];
    }
}

std::size_t findZeroUnit(const char16_t *text, std::size_t n)
{
    // With a single unit to look for, both wanted values are the same.
    return findEither(text, 0, n, 0, 0);
}

std::size_t findLineBreak(const char16_t *text, std::size_t from, std::size_t n)
{
    return findEither(text, from, n, u'\r', u'\n');
}

} // namespace vandrel::detail
