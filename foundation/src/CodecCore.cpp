/*
 * Turns character references, URL escapes and backslash escapes into text and back, working on
 * UTF-16 units. References are decoded by scanning for "&" and handing the rest to the
 * single-reference decoder, which reads a number itself or looks a name up in the entity tables;
 * the functions at the end offer these two steps for zero-ended strings. URL coding goes through
 * UTF-8 bytes, because one character may span several escapes. The two decoders with a changed
 * flag set it only when something was decoded, so a caller has to test it before using out.
 */
#include "CodecCore.h"

#include "EntityTables.h"
#include "foundation/CharacterReferences.h"
#include "foundation/CharacterTables.h"

#include "foundation/CodePages.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace vandrel::detail {

namespace {

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isAsciiAlnum(char16_t c) { return isAsciiLetter(c) || isAsciiDigit(c); }

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

char16_t asciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// Compares two names after folding ASCII letters to lower case.
int compareNoCase(std::u16string_view a, std::u16string_view b)
{
    // Only ASCII letters fold; if one name is a prefix of the other, the shorter comes first. The
    // HTML5 table has to be sorted by this same order for the binary search to work.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = asciiLower(a[i]);
        const char16_t y = asciiLower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

size_t html5Count()
{
    static const size_t count = [] {
        size_t n = 0;
        while (html5Entities[n].name[0] != 0)
            ++n;
        return n;
    }();
    return count;
}

struct XmlEntity {
    std::u16string_view name;
    char16_t value;
};
constexpr XmlEntity xmlEntities[] = {
    {u"quot", 34}, {u"amp", 38}, {u"apos", 39}, {u"lt", 60}, {u"gt", 62}, {u"", 0},
};

// The longest name in any table has 31 characters; a longer run cannot match.
constexpr size_t longestEntityName = 40;

void appendDecimal(std::u16string &out, unsigned value)
{
    char digits[16];
    auto res = std::to_chars(digits, digits + sizeof digits, value);
    for (char *p = digits; p != res.ptr; ++p)
        out.push_back(static_cast<char16_t>(*p));
}

const char hexDigits[] = "0123456789ABCDEF";

} // namespace

// Tries the HTML4 names first by linear scan, then the HTML5 table by binary search; both need the
// exact case. value may be null when only existence matters, and is untouched on failure.
bool lookupEntityName(std::u16string_view name, char16_t *value)
{
    if (name.empty())
        return false;
    for (size_t i = 0; html4EntityNames[i][0] != 0; ++i) {
        const char16_t *candidate = html4EntityNames[i];
        if (candidate[0] != name[0])
            continue;
        if (std::u16string_view(candidate) == name) {
            if (value)
                *value = html4EntityValues[i];
            return true;
        }
    }
    // The HTML5 table is sorted ignoring case: names equal but for case sit
    // side by side, so a binary search finds the first of them.
    const Html5Entity *begin = html5Entities;
    const Html5Entity *end = html5Entities + html5Count();
    const Html5Entity *row = std::lower_bound(begin, end, name,
        [](const Html5Entity &e, std::u16string_view n) { return compareNoCase(e.name, n) < 0; });
    // The search ignores case but the match must not, so the run of names differing only in case
    // is walked to find the exact one.
    for (; row != end && compareNoCase(row->name, name) == 0; ++row) {
        if (std::u16string_view(row->name) != name)
            continue;
        std::u16string_view codes(row->codes);
        if (codes.substr(0, 2) == u"U+")
            codes.remove_prefix(2);
        if (codes.find(u' ') != std::u16string_view::npos)
            return false; // two code points: not decoded
        uint32_t code = 0;
        for (char16_t c : codes) {
            const int d = hexValue(c);
            if (d < 0)
                return false;
            code = code * 16 + static_cast<uint32_t>(d);
            if (code > 0xFFFF)
                return false; // above the 16-bit range: not decoded
        }
        if (value)
            *value = static_cast<char16_t>(code);
        return true;
    }
    return false;
}

// p points just after the "&". Returns the character, with consumed counting the units through the
// ";", or 0 with consumed 0 when nothing is decoded. For #65; the result is 65 with 4 consumed.
// report becomes 1 only for a number refused by the 0x40 check.
char16_t decodeOneReference(const char16_t *p, size_t available, int *consumed, int flags, int *report)
{
    if (report)
        *report = 0;
    if (consumed)
        *consumed = 0;
    if (!p || available == 0)
        return 0;
    if (p[0] == u'#') {
        size_t k = 1;
        bool hex = false;
        // Bit 0x80 refuses the capital X, which then fails as a decimal digit below.
        if (k < available && (p[k] == u'x' || (p[k] == u'X' && !(flags & 0x80)))) {
            hex = true;
            k = 2;
        }
        // The value saturates just above 0xFFFF, so a long run of digits can
        // never wrap back into the accepted range.
        uint32_t value = 0;
        size_t digits = 0;
        for (; k < available && p[k] != u';'; ++k) {
            const int d = hex ? hexValue(p[k]) : (isAsciiDigit(p[k]) ? p[k] - u'0' : -1);
            if (d < 0)
                return 0;
            value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
            if (value > 0x10000)
                value = 0x10000;
            ++digits;
        }
        if (k >= available || digits == 0)
            return 0;
        if (value < 1 || value > 0xFFFF)
            return 0;
        // Only bit 0x40 asks for the check against unassigned and control code points; without it
        // any value from 1 to 0xFFFF passes, surrogates included.
        if ((flags & 0x40) && !isAcceptableReferenceCodePoint(value)) {
            if (report)
                *report |= 1;
            return 0;
        }
        if (consumed)
            *consumed = static_cast<int>(k + 1);
        return static_cast<char16_t>(value);
    }
    // Every name in the tables is made of ASCII letters and digits.
    size_t k = 0;
    // The length cap bounds the work for each "&" in text where letters run on without a ";".
    while (k < available && k <= longestEntityName && isAsciiAlnum(p[k]))
        ++k;
    if (k >= available || p[k] != u';')
        return 0;
    const std::u16string_view name(p, k);
    char16_t value = 0;
    // Bit 0x01 limits names to the five XML ones, so &eacute; stays undecoded under it. Value 0
    // stands for no match in both branches.
    if (flags & 0x01) {
        for (const auto &e : xmlEntities) {
            if (e.name.empty())
                break;
            if (e.name == name) {
                value = e.value;
                break;
            }
        }
    } else if (!lookupEntityName(name, &value)) {
        value = 0;
    }
    if (value && consumed)
        *consumed = static_cast<int>(k + 1);
    return value;
}

// Decodes in one pass without rescanning its output, so &amp;lt; becomes &lt; and no more. in must
// not view out, which is cleared before reading. An "&" that cannot be decoded is copied and, if a
// ";" follows somewhere, offered to the callback; unless accepted there, it counts as undecoded.
int decodeReferences(std::u16string_view in, std::u16string &out, bool &changed,
                     ReferenceCallback callback, void *userData, int flags)
{
    changed = false;
    bool candidate = false;
    for (size_t i = in.find(u'&'); i != std::u16string_view::npos; i = in.find(u'&', i + 1)) {
        if (i + 1 < in.size() && (isAsciiAlnum(in[i + 1]) || in[i + 1] == u'#')) {
            candidate = true;
            break;
        }
    }
    // No "&" here could start a reference, so the text is not copied and out keeps its old
    // content.
    if (!candidate)
        return (flags & 0x12) ? 0 : 1;

    out.clear();
    out.reserve(in.size());
    int decoded = 0;
    int undecoded = 0;
    // Only the XML restriction is passed on, so the 0x40 check does not apply here and &#X41; is
    // accepted.
    const int oneFlags = (flags & 0x20) ? 0x01 : 0;
    size_t semicolon = 0; // next ";" after the current "&" (npos: none left)
    bool semicolonKnown = false;
    // The names up to one ";" of the "&"s before it, copied once: each is
    // the end of the first one's, so that thousands of "&" before a far ";"
    // are not each copied to it.
    std::u16string names;
    size_t namesFrom = std::u16string_view::npos; // offset in of names[0]
    for (size_t i = 0; i < in.size();) {
        const char16_t c = in[i];
        if (c != u'&') {
            out.push_back(c);
            ++i;
            continue;
        }
        int consumed = 0;
        char16_t ch = decodeOneReference(in.data() + i + 1, in.size() - i - 1, &consumed, oneFlags, nullptr);
        if (ch) {
            if ((flags & 0x08) && ch == 160)
                ch = u' ';
            out.push_back(ch);
            ++decoded;
            i += 1 + static_cast<size_t>(consumed);
            continue;
        }
        out.push_back(u'&');
        // The cached position is looked up again only once the scan has passed it; npos stays
        // valid, as no later "&" can find a ";" either.
        if (!semicolonKnown || (semicolon != std::u16string_view::npos && semicolon <= i)) {
            semicolon = in.find(u';', i + 1);
            semicolonKnown = true;
            namesFrom = std::u16string_view::npos;
        }
        if (semicolon != std::u16string_view::npos) {
            bool accepted = false;
            if (callback) {
                if (namesFrom == std::u16string_view::npos) {
                    namesFrom = i + 1;
                    names.assign(in.substr(namesFrom, semicolon - namesFrom));
                }
                // The callback gets a zero-ended suffix of names. For &x &y; with y unknown, names
                // is "x &y" and the second call starts at offset 3. The pointer must not be kept,
                // since names is reused for the next ";".
                accepted = callback(userData, names.c_str() + (i + 1 - namesFrom));
            }
            if (!accepted)
                ++undecoded;
        }
        ++i;
    }
    changed = decoded > 0;
    // Bit 0x02 wins over 0x10 if both are set.
    if (flags & 0x02)
        return undecoded;
    if (flags & 0x10)
        return decoded;
    return 0;
}

std::u16string escapeHtml(std::u16string_view source, int *count, int flags)
{
    // Bit 2 spares both angle brackets, bit 8 brings back only the escaping of "<", and bit 4
    // spares the quote; "&" is escaped under every setting.
    const bool lessThan = !(flags & 2) || (flags & 8);
    const bool greaterThan = !(flags & 2);
    const bool quote = !(flags & 4);
    std::u16string out;
    out.reserve(source.size() + source.size() / 8);
    int n = 0;
    for (char16_t c : source) {
        if (c == u'&') {
            out += u"&amp;";
            ++n;
        } else if (c == u'<' && lessThan) {
            out += u"&lt;";
            ++n;
        } else if (c == u'>' && greaterThan) {
            out += u"&gt;";
            ++n;
        } else if (c == u'"' && quote) {
            out += u"&quot;";
            ++n;
        } else {
            out.push_back(c);
        }
    }
    if (count)
        *count = n;
    return out;
}

// Writes each UTF-16 unit as its own decimal reference, so U+1F600 becomes &#55357;&#56832;, which
// decodeReferences restores unit by unit. Bit 1 copies ASCII as it stands and drops NUL. count
// covers the references only.
std::u16string numericReferences(std::u16string_view source, int *count, int flags)
{
    std::u16string out;
    int n = 0;
    for (char16_t c : source) {
        if ((flags & 1) && c < 128) {
            if (c != 0)
                out.push_back(c);
            continue;
        }
        out += u"&#";
        appendDecimal(out, c);
        out.push_back(u';');
        ++n;
    }
    if (count)
        *count = n;
    return out;
}

// find must not be empty: the position would never advance. Replaced text is not searched again,
// as each search starts after the last match in the source.
void replaceAll(std::u16string &text, std::u16string_view find, std::u16string_view with)
{
    size_t pos = text.find(find);
    if (pos == std::u16string::npos)
        return;
    std::u16string out;
    out.reserve(text.size());
    size_t from = 0;
    for (; pos != std::u16string::npos; pos = text.find(find, from)) {
        out.append(text, from, pos - from);
        out += with;
        from = pos + find.size();
    }
    out.append(text, from, std::u16string::npos);
    text.swap(out);
}

std::u16string decodeBasic(std::u16string_view source, int flags)
{
    std::u16string text(source);
    if (flags & 2)
        replaceAll(text, u"&lt;", u"<");
    if (flags & 4)
        replaceAll(text, u"&gt;", u">");
    if (flags & 8)
        replaceAll(text, u"&quot;", u"\"");
    // Ampersands come last, so that &amp;lt; ends as &lt;. Done first, the other replacements
    // would decode it a second time.
    if (flags & 1)
        replaceAll(text, u"&amp;", u"&");
    return text;
}

std::string toUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600, four bytes. A lone half falls to the next branch and becomes U+FFFD, so the
        // output is well-formed UTF-8.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string fromUtf8(std::string_view bytes)
{
    std::u16string out;
    // A failure gives empty text, which callers cannot tell from empty input; malformed bytes do
    // not fail but come back as replacement characters.
    if (!decodeCodePage(65001, bytes.data(), bytes.size(), out))
        out.clear();
    return out;
}

// Escapes the UTF-8 bytes, not the units: U+00E9 becomes %C3%A9. A blank is written as "+", or as
// %20 when bit 1 is set.
std::u16string urlEncodeText(std::u16string_view source, int flags)
{
    const std::string bytes = toUtf8(source);
    std::u16string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char b : bytes) {
        if (b == ' ' && !(flags & 1)) {
            out.push_back(u'+');
        } else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                   b == '.' || b == '_' || b == '~') {
            out.push_back(b);
        } else {
            out.push_back(u'%');
            out.push_back(static_cast<char16_t>(hexDigits[b >> 4]));
            out.push_back(static_cast<char16_t>(hexDigits[b & 15]));
        }
    }
    return out;
}

// Collects bytes first and converts them once at the end, since %C3%A9 is a single character. out
// is written only when changed becomes true; with bit 4 set, a bad escape or a unit of 256 or more
// returns 0 and leaves it alone.
int urlDecodeText(std::u16string_view in, std::u16string &out, bool &changed, int flags)
{
    changed = false;
    const bool plusIsBlank = !(flags & 1);
    if (in.find(u'%') == std::u16string_view::npos && (!plusIsBlank || in.find(u'+') == std::u16string_view::npos))
        return (flags & 2) ? 0 : 1;

    std::string bytes;
    bytes.reserve(in.size());
    int decoded = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        if (c == u'+' && plusIsBlank) {
            bytes.push_back(' ');
            ++decoded;
        } else if (c == u'%') {
            const int hi = i + 1 < in.size() ? hexValue(in[i + 1]) : -1;
            const int lo = i + 2 < in.size() ? hexValue(in[i + 2]) : -1;
            // %00 counts as malformed, so a NUL never enters through an escape; without bit 4 the
            // percent sign is kept and the characters after it are read normally.
            if (hi >= 0 && lo >= 0 && (hi | lo) != 0) {
                bytes.push_back(static_cast<char>(hi * 16 + lo));
                ++decoded;
                i += 2;
            } else {
                if (flags & 4)
                    return 0;
                bytes.push_back('%');
            }
        } else if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else {
            // Written as UTF-8, so that the conversion below gives it back.
            if (c >= 256 && (flags & 4))
                return 0;
            // Both halves of a surrogate pair go to toUtf8 together; singly each would become
            // U+FFFD.
            size_t n = 1;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF)
                n = 2;
            bytes += toUtf8(in.substr(i, n));
            i += n - 1;
        }
    }
    if (decoded > 0) {
        out = fromUtf8(bytes);
        changed = true;
    }
    if (flags & 2)
        return decoded;
    return ((flags & 4) || decoded == 0) ? 1 : 0;
}

std::u16string escapeControls(std::u16string_view source, int flags)
{
    std::u16string out;
    out.reserve(source.size() + 8);
    // With bit 1 unset the JSON form applies, which escapes the double quote and the slash; the
    // other form leaves those and writes 7 as \a, which JSON lacks.
    const bool json = !(flags & 1);
    for (char16_t c : source) {
        switch (c) {
        case u'\\': out += u"\\\\"; break;
        case 8: out += u"\\b"; break;
        case 12: out += u"\\f"; break;
        case 10: out += u"\\n"; break;
        case 13: out += u"\\r"; break;
        case 9: out += u"\\t"; break;
        case u'"':
            if (json)
                out += u"\\\"";
            else
                out.push_back(c);
            break;
        case u'/':
            if (json)
                out += u"\\/";
            else
                out.push_back(c);
            break;
        case 7:
            if (!json)
                out += u"\\a";
            else
                out.push_back(c);
            break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Reads left to right in pairs, so an escaped backslash cannot also begin the next escape: the
// three characters \\n give a backslash and an n, not a line feed.
std::u16string unescapeBackslashPairs(std::u16string_view source, bool quoteAndBackslashOnly)
{
    std::u16string out;
    out.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        const char16_t c = source[i];
        if (c != u'\\' || i + 1 >= source.size()) {
            out.push_back(c);
            continue;
        }
        const char16_t next = source[i + 1];
        char16_t result = 0;
        switch (next) {
        case u'\\': result = u'\\'; break;
        case u'\'': result = u'\''; break;
        case u'b': result = 8; break;
        case u'f': result = 12; break;
        case u'n': result = 10; break;
        case u'r': result = 13; break;
        case u't': result = 9; break;
        case u'"': result = u'"'; break;
        case u'/': result = u'/'; break;
        case u'a': result = 7; break;
        default: break;
        }
        if (quoteAndBackslashOnly && next != u'\\' && next != u'\'')
            result = 0;
        // An unknown pair, or one the restricted mode excludes, is copied whole.
        if (result) {
            out.push_back(result);
        } else {
            out.push_back(c);
            out.push_back(next);
        }
        ++i;
    }
    return out;
}

} // namespace vandrel::detail

// Works on a zero-ended string, the huge length meaning no limit; null gives 0 and consumed 0.
char16_t decodeCharacterReference(const char16_t *afterAmpersand, int *consumed, int flags, int *report)
{
    // The scans stop at the terminating NUL, which is never ";", a digit or
    // a name character.
    return vandrel::detail::decodeOneReference(afterAmpersand, static_cast<size_t>(-1) / 4, consumed, flags, report);
}

bool lookupEntity(const char16_t *name, char16_t *value)
{
    if (!name)
        return false;
    return vandrel::detail::lookupEntityName(std::u16string_view(name), value);
}
