/*
 * Converts text between byte code pages and UTF-16 and answers which code pages can be read or
 * written. A constant table maps each number to an ICU converter name and refusal flags; decoding
 * and encoding start with the permission checks, which consult it, so their own later table
 * lookups cannot miss. UTF-16 is converted by hand, the rest through ICU. Number 0 has no row and
 * the conversions treat it as UTF-8, which is why it is tested before any lookup.
 */
#include "foundation/CodePages.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>

namespace {

// Windows code page, ICU converter name, description, Unicode, decode refused,
// encode refused.
constexpr CodePageInfo kCodePages[] = {
    {65001, "UTF-8", u"Unicode (UTF-8)", true, false, false},
    {1200, "UTF-16LE", u"Unicode", true, false, false},
    {1201, "UTF-16BE", u"Unicode (Big-Endian)", true, false, false},
    {12000, "UTF-32LE", u"Unicode (UTF-32)", true, true, true},
    {12001, "UTF-32BE", u"Unicode (UTF-32 Big-Endian)", true, true, true},
    {65000, "UTF-7", u"Unicode (UTF-7)", true, true, false},
    {20127, "US-ASCII", u"US-ASCII", false, false, false},
    {1252, "windows-1252", u"Western European (Windows)", false, false, false},
    {28591, "ISO-8859-1", u"Western European (ISO)", false, false, false},
    {28605, "ISO-8859-15", u"Latin 9 (ISO)", false, false, false},
    {850, "ibm-850", u"Western European (DOS)", false, false, false},
    {10000, "macintosh", u"Western European (Mac)", false, false, false},
    {437, "ibm-437", u"OEM United States", false, false, false},
    {858, "ibm-858", u"OEM Multilingual Latin I", false, false, false},
    {861, "ibm-861", u"Icelandic (DOS)", false, false, false},
    {860, "ibm-860", u"Portuguese (DOS)", false, false, false},
    {863, "ibm-863", u"French Canadian (DOS)", false, false, false},
    {865, "ibm-865", u"Nordic (DOS)", false, false, false},
    {1250, "windows-1250", u"Central European (Windows)", false, false, false},
    {28592, "ISO-8859-2", u"Central European (ISO)", false, false, false},
    {852, "ibm-852", u"Central European (DOS)", false, false, false},
    {10029, "x-mac-centraleurroman", u"Central European (Mac)", false, false, false},
    {28593, "ISO-8859-3", u"Latin 3 (ISO)", false, false, false},
    {1257, "windows-1257", u"Baltic (Windows)", false, false, false},
    {28594, "ISO-8859-4", u"Baltic (ISO)", false, false, false},
    {775, "ibm-775", u"Baltic (DOS)", false, false, false},
    {28603, "ISO-8859-13", u"Estonian (ISO)", false, false, false},
    {1251, "windows-1251", u"Cyrillic (Windows)", false, false, false},
    {28595, "ISO-8859-5", u"Cyrillic (ISO)", false, false, false},
    {20866, "KOI8-R", u"Cyrillic (KOI8-R)", false, false, false},
    {21866, "KOI8-U", u"Cyrillic (KOI8-U)", false, false, false},
    {866, "ibm-866", u"Cyrillic (DOS)", false, false, false},
    {855, "ibm-855", u"OEM Cyrillic", false, false, false},
    {10007, "x-mac-cyrillic", u"Cyrillic (Mac)", false, false, false},
    {1253, "windows-1253", u"Greek (Windows)", false, false, false},
    {28597, "ISO-8859-7", u"Greek (ISO)", false, false, false},
    {737, "ibm-737", u"Greek (DOS)", false, false, false},
    {869, "ibm-869", u"Greek, Modern (DOS)", false, false, false},
    {10006, "x-mac-greek", u"Greek (Mac)", false, false, false},
    {1254, "windows-1254", u"Turkish (Windows)", false, false, false},
    {28599, "ISO-8859-9", u"Turkish (ISO)", false, false, false},
    {857, "ibm-857", u"Turkish (DOS)", false, false, false},
    {10081, "x-mac-turkish", u"Turkish (Mac)", false, false, false},
    {1255, "windows-1255", u"Hebrew (Windows)", false, false, false},
    {28598, "ISO-8859-8", u"Hebrew (ISO-Visual)", false, false, false},
    {38598, "ISO-8859-8-I", u"Hebrew (ISO-Logical)", false, false, false},
    {862, "ibm-862", u"Hebrew (DOS)", false, false, false},
    {1256, "windows-1256", u"Arabic (Windows)", false, false, false},
    {28596, "ISO-8859-6", u"Arabic (ISO)", false, false, false},
    {708, "ISO-8859-6", u"Arabic (ASMO 708)", false, false, false},
    {720, "ibm-720", u"Arabic (DOS)", false, false, false},
    {864, "ibm-864", u"Arabic (864)", false, false, false},
    {1258, "windows-1258", u"Vietnamese (Windows)", false, false, false},
    {874, "windows-874", u"Thai (Windows)", false, false, false},
    {932, "windows-31j", u"Japanese (Shift-JIS)", false, false, false},
    {51932, "EUC-JP", u"Japanese (EUC)", false, false, false},
    {936, "windows-936", u"Chinese Simplified (GB2312)", false, false, false},
    {950, "windows-950", u"Chinese Traditional (Big5)", false, false, false},
    {949, "windows-949", u"Korean", false, false, false},
    {51949, "EUC-KR", u"Korean (EUC)", false, false, false},
    {37, "ibm-37", u"IBM EBCDIC (US-Canada)", false, false, false},
    {500, "ibm-500", u"IBM EBCDIC (International)", false, false, false},
    {870, "ibm-870", u"IBM EBCDIC (Multilingual Latin-2)", false, false, false},
    {875, "ibm-875", u"IBM EBCDIC (Greek Modern)", false, false, false},
    {1026, "ibm-1026", u"IBM EBCDIC (Turkish Latin-5)", false, false, false},
    {1047, "ibm-1047", u"IBM Latin-1", false, false, false},
    {1140, "ibm-1140", u"IBM EBCDIC (US-Canada-Euro)", false, false, false},
    {1141, "ibm-1141", u"IBM EBCDIC (Germany-Euro)", false, false, false},
    {1142, "ibm-1142", u"IBM EBCDIC (Denmark-Norway-Euro)", false, false, false},
    {1143, "ibm-1143", u"IBM EBCDIC (Finland-Sweden-Euro)", false, false, false},
    {1144, "ibm-1144", u"IBM EBCDIC (Italy-Euro)", false, false, false},
    {1145, "ibm-1145", u"IBM EBCDIC (Spain-Euro)", false, false, false},
    {1146, "ibm-1146", u"IBM EBCDIC (UK-Euro)", false, false, false},
    {1147, "ibm-1147", u"IBM EBCDIC (France-Euro)", false, false, false},
    {1148, "ibm-1148", u"IBM EBCDIC (International-Euro)", false, false, false},
    {1149, "ibm-1149", u"IBM EBCDIC (Icelandic-Euro)", false, false, false},
};

// Code pages that the original platform refuses to decode with the
// precomposed flag, whether or not the table lists them.
bool decodeRefusedByNumber(unsigned cp)
{
    // canDecodeCodePage also demands a table row, so numbers here without one, such as 42 or
    // 54936, are refused twice over; the list keeps refusing them if a row is added.
    return cp == 42 || cp == 12000 || cp == 12001 || cp == 65000 || cp == 52936 ||
           cp == 54936 || (cp >= 50220 && cp <= 50229) || (cp >= 57002 && cp <= 57011);
}

struct ConverterCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Returns null if ICU does not know the name or cannot load its data; the conversions turn that
// into a false result.
Converter openConverter(const char *name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(name, &status));
    // Ambiguous-alias warnings (windows-125x) are not failures.
    if (U_FAILURE(status))
        return nullptr;
    return c;
}

bool isUtf8CodePage(unsigned cp)
{
    return cp == 0 || cp == 65001;
}

} // namespace

std::span<const CodePageInfo> codePageTable()
{
    return kCodePages;
}

const CodePageInfo *findCodePage(unsigned codePage)
{
    for (const CodePageInfo &row : kCodePages)
        if (row.codePage == codePage)
            return &row;
    return nullptr;
}

bool canDecodeCodePage(unsigned codePage)
{
    if (codePage == 0)
        return true;
    const CodePageInfo *row = findCodePage(codePage);
    return row && !row->decodeRefused && !decodeRefusedByNumber(codePage);
}

bool canEncodeCodePage(unsigned codePage)
{
    if (codePage == 0)
        return true;
    const CodePageInfo *row = findCodePage(codePage);
    // 65000 passes here although decoding refuses it: UTF-7 can be written but not read.
    return row && !row->encodeRefused && codePage != 12000 && codePage != 12001;
}

// Plain classification by number, independent of whether the page can be converted: 12000 and
// 12001 count as Unicode but are refused both ways. 0 is not counted.
bool isUnicodeCodePage(unsigned codePage)
{
    switch (codePage) {
    case 1200: case 1201: case 12000: case 12001: case 65000: case 65001:
        return true;
    default:
        return false;
    }
}

// Walks the bytes sequence by sequence: the lead byte fixes how many continuation bytes follow and
// the range the first of them may take. Empty input is valid. The result is false at the first
// malformed, overlong, surrogate or truncated sequence.
bool isValidUtf8(const char *bytes, std::size_t byteCount)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    std::size_t i = 0;
    while (i < byteCount) {
        unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        // Only the first continuation byte can need a narrower range; the ones after it span 0x80
        // to 0xBF.
        unsigned char lo = 0x80, hi = 0xBF;
        // 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which must
        // take one byte.
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F
            // would encode a surrogate, as ED A0 80 does for U+D800.
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            // After 0xF0 a second byte below 0x90 would be overlong, and after 0xF4 one above 0x8F
            // would pass U+10FFFF.
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        // Comparing the bytes left avoids an overflow and catches truncation: E2 82 at the end has
        // 2 left and needs 3, so 2 <= 2 rejects it.
        if (byteCount - i <= extra)
            return false;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        i += extra + 1;
    }
    return true;
}

// Decodes into out, which is cleared first, so bytes must not point into it. False means a refused
// page, too much input or an ICU failure, and leaves out empty. Malformed input is not a failure:
// by default ICU puts in a substitute character.
bool decodeCodePage(unsigned codePage, const char *bytes, std::size_t byteCount,
                    std::u16string &out)
{
    out.clear();
    if (!canDecodeCodePage(codePage))
        return false;
    if (byteCount == 0 || !bytes)
        return true;
    // Units are copied as they come, so a byte order mark stays in the text and unpaired
    // surrogates survive. For 1200 the bytes AC 20 give 0x20AC; 1201 needs 20 AC.
    if (codePage == 1200 || codePage == 1201) {
        const auto *p = reinterpret_cast<const unsigned char *>(bytes);
        out.resize(byteCount / 2);
        for (std::size_t i = 0; i < byteCount / 2; ++i) {
            unsigned a = p[2 * i], b = p[2 * i + 1];
            out[i] = char16_t(codePage == 1200 ? (a | (b << 8)) : ((a << 8) | b));
        }
        // An odd last byte cannot form a unit and is marked by one replacement character.
        if (byteCount % 2)
            out.push_back(u'\uFFFD');
        return true;
    }
    if (byteCount > std::size_t(INT32_MAX))
        return false;
    // Code page 0 must not reach the lookup, which would return null for it; for the others
    // canDecodeCodePage has proved that a row exists.
    const char *name = isUtf8CodePage(codePage) ? "UTF-8" : findCodePage(codePage)->icuName;
    Converter cnv = openConverter(name);
    if (!cnv)
        return false;
    // Every converter of the table gives at most two units per byte.
    std::size_t room = byteCount * 2 + 1;
    if (room > std::size_t(INT32_MAX))
        room = std::size_t(INT32_MAX);
    out.resize(room);
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(cnv.get(), out.data(), int32_t(room), bytes, int32_t(byteCount),
                              &status);
    // On overflow ICU still returns the full length needed, so one retry with that size, plus one
    // for the terminator, is enough. The status must be cleared, since ICU calls do nothing when
    // handed a failed one.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(std::size_t(n) + 1);
        status = U_ZERO_ERROR;
        ucnv_reset(cnv.get());
        n = ucnv_toUChars(cnv.get(), out.data(), n + 1, bytes, int32_t(byteCount), &status);
    }
    if (U_FAILURE(status)) {
        out.clear();
        return false;
    }
    out.resize(std::size_t(n));
    return true;
}

// Mirrors decodeCodePage: out is cleared first and is empty after a false result. Characters the
// page lacks are substituted rather than reported.
bool encodeCodePage(unsigned codePage, const char16_t *text, std::size_t length,
                    std::string &out)
{
    out.clear();
    if (!canEncodeCodePage(codePage))
        return false;
    if (length == 0 || !text)
        return true;
    if (length > std::size_t(INT32_MAX) / 4)
        return false;
    if (codePage == 1200 || codePage == 1201) {
        out.resize(length * 2);
        for (std::size_t i = 0; i < length; ++i) {
            char lo = char(text[i] & 0xFF), hi = char(text[i] >> 8);
            out[2 * i] = codePage == 1200 ? lo : hi;
            out[2 * i + 1] = codePage == 1200 ? hi : lo;
        }
        return true;
    }
    if (isUtf8CodePage(codePage)) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t n = 0;
        // The first call has no buffer and only measures, so an overflow status is the expected
        // outcome; the second writes exactly n bytes. An unpaired surrogate becomes U+FFFD in
        // both, which keeps the two lengths equal.
        u_strToUTF8WithSub(nullptr, 0, &n, text, int32_t(length), 0xFFFD, nullptr, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
            return false;
        out.resize(std::size_t(n));
        status = U_ZERO_ERROR;
        // The buffer has no room for ICU's terminator; that gives a warning, which U_FAILURE does
        // not count.
        u_strToUTF8WithSub(out.data(), n, &n, text, int32_t(length), 0xFFFD, nullptr, &status);
        if (U_FAILURE(status)) {
            out.clear();
            return false;
        }
        return true;
    }
    Converter cnv = openConverter(findCodePage(codePage)->icuName);
    if (!cnv)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // Without fallbacks ICU does not settle for a one-way approximate mapping, and the character
    // goes to the substitute set below.
    ucnv_setFallback(cnv.get(), false);
    // Replaces the converter's own substitute with the single byte of "?"; 65000 keeps its own.
    if (codePage != 65000)
        ucnv_setSubstChars(cnv.get(), "?", 1, &status);
    if (U_FAILURE(status))
        return false;
    int32_t room = int32_t(length) * 4 + 16;
    out.resize(std::size_t(room));
    int32_t n = ucnv_fromUChars(cnv.get(), out.data(), room, text, int32_t(length), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        ucnv_reset(cnv.get());
        out.resize(std::size_t(n) + 1);
        n = ucnv_fromUChars(cnv.get(), out.data(), n + 1, text, int32_t(length), &status);
    }
    if (U_FAILURE(status)) {
        out.clear();
        return false;
    }
    out.resize(std::size_t(n));
    return true;
}
