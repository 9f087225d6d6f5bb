/*
 * Checks the codecs for text: character references, HTML escaping, percent encoding and backslash
 * escapes. Single references and name lookup come first, then the StrStoreW calls that apply the
 * same rules, such as the closing semicolon and the limit of U+FFFF, to whole strings. Many tests
 * walk a table of input, flags, expected text and result, so a new case is usually one more row.
 * Text and result are checked together, because what the result means depends on the flags.
 */
#include "foundation/CharacterReferences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text starts after the "&", as the decoder expects it. An expected value of 0 means that
// nothing was decoded, which is why "#0;" cannot yield a character.
struct OneReference {
    std::u16string afterAmpersand;
    int flags;
    char16_t expected;
    // Counts from after the "&" up to and including the semicolon: "eacute;" takes 7, "#65;" takes
    // 4, and leading zeros count too.
    int consumed; // when decoded
};

TEST(CharacterReference, DecodesOneReferenceOrNothing)
{
    // The digit runs are chosen to wrap to 65 or a similar small value: 18446744073709551681 is
    // 2^64 + 65, so even a 64-bit sum would come out as "A". The decoder has to notice the excess
    // while it reads, not from the finished number.
    const OneReference cases[] = {
        {u"eacute;", 0, 0xE9, 7},
        {u"Abreve;", 0, 0x102, 7},         // HTML5 table
        {u"acE;", 0, 0, 0},                // two code points
        {u"Afr;", 0, 0, 0},                // above U+FFFF
        {u"EACUTE;", 0, 0, 0},             // names keep their case
        {u"zzz;", 0, 0, 0},                // unknown
        {u";", 0, 0, 0},                   // empty name
        {u"apos;", 0, 39, 5},
        {u"euro;", 0, 8364, 5},
        {u"eacute", 0, 0, 0},              // no semicolon
        {u"#65;", 0, u'A', 4},
        {u"#x41;", 0, u'A', 5},
        {u"#X41;", 0, u'A', 5},
        {u"#X41;", 0x80, 0, 0},            // upper-case X refused
        {u"#x41;", 0x80, u'A', 5},
        {u"#0;", 0, 0, 0},
        {u"#65536;", 0, 0, 0},
        {u"#x10000;", 0, 0, 0},
        {u"#65535;", 0, 0xFFFF, 7},
        {u"#0000000000065;", 0, u'A', 15},  // leading zeros
        {u"#x;", 0, 0, 0},
        {u"#;", 0, 0, 0},
        {u"#65", 0, 0, 0},
        {u"#6a5;", 0, 0, 0},
        {u"#x4g;", 0, 0, 0},
        // Long digit runs must not wrap back into 1..0xFFFF.
        {u"#4294967361;", 0, 0, 0},         // 2^32 + 65
        {u"#18446744073709551681;", 0, 0, 0},
        {u"#x100000041;", 0, 0, 0},
        {u"#xFFFFFFFFFFFFFFFF0041;", 0, 0, 0},
        // Lone surrogates pass even the check; they are one "assigned" range.
        {u"#xD800;", 0, 0xD800, 7},
        {u"#xDFFF;", 0x40, 0xDFFF, 7},
        {u"#55296;", 0x40, 0xD800, 7},
        // The XML table only.
        {u"amp;", 0x01, u'&', 4},
        {u"eacute;", 0x01, 0, 0},
        {u"#233;", 0x01, 0xE9, 5},
    };
    for (const auto &c : cases) {
        int consumed = -1;
        // Starts at a value the decoder does not use, so the check for 0 below proves that the
        // report is written even when flag 0x40 is not given.
        int report = -1;
        const char16_t got = decodeCharacterReference(c.afterAmpersand.c_str(), &consumed, c.flags, &report);
        EXPECT_EQ(int(got), int(c.expected)) << std::string(c.afterAmpersand.begin(), c.afterAmpersand.end());
        // After a failure the consumed count is left unchecked, so callers should look at the
        // character first.
        if (c.expected) {
            EXPECT_EQ(consumed, c.consumed);
        }
        EXPECT_EQ(report, 0);
    }
}

// With flag 0x40 there are three outcomes: a character with report 0, a refusal with report 1, and
// no character with report 0. The last is for numbers that fail before the check is reached, such
// as 65536.
TEST(CharacterReference, CheckedReferencesReportFailures)
{
    struct Case {
        const char16_t *text;
        char16_t expected;
        int report;
    };
    // 2043 is refused because it lies in the gap between a range that ends at 2042 and one that
    // begins at 2048. 13 lies in a range of its own but is still refused.
    const Case cases[] = {
        {u"#9;", 9, 0}, {u"#10;", 10, 0}, {u"#13;", 0, 1}, {u"#12;", 0, 1}, {u"#127;", 0, 1},
        {u"#150;", 0, 1}, {u"#2048;", 2048, 0}, {u"#2043;", 0, 1}, {u"#65533;", 65533, 0},
        {u"#xFFFE;", 0, 1}, {u"#65;", u'A', 0},
        {u"#65536;", 0, 0},  // outside the range: no report, just no character
    };
    for (const auto &c : cases) {
        int consumed = 0;
        int report = -1;
        EXPECT_EQ(int(decodeCharacterReference(c.text, &consumed, 0x40, &report)), int(c.expected));
        EXPECT_EQ(report, c.report);
    }
    // Without a report slot the check still refuses.
    EXPECT_EQ(decodeCharacterReference(u"#13;", nullptr, 0x40, nullptr), 0);
}

TEST(CharacterReference, LookupCoversBothTables)
{
    char16_t v = 0;
    EXPECT_TRUE(lookupEntity(u"nbsp", &v));
    EXPECT_EQ(v, 160);
    EXPECT_TRUE(lookupEntity(u"quot", &v));
    EXPECT_EQ(v, 34);
    EXPECT_TRUE(lookupEntity(u"zwj", &v));
    EXPECT_EQ(v, 0x200D);
    EXPECT_TRUE(lookupEntity(u"lsaquo", &v));
    EXPECT_EQ(v, 0x2039);
    // This code point needs two UTF-16 units and the result has room for one, so the name counts
    // as not found.
    EXPECT_TRUE(lookupEntity(u"zscr", &v) == false); // U+1D4CF
    // Four names that differ in case alone lead to different characters, so a search that ignored
    // case would return the wrong one: "Lt" is U+226A, "LT" is "<".
    EXPECT_TRUE(lookupEntity(u"Lt", &v));            // differs from "lt" by case only
    EXPECT_EQ(v, 0x226A);
    EXPECT_TRUE(lookupEntity(u"LT", &v));
    EXPECT_EQ(v, u'<');
    EXPECT_TRUE(lookupEntity(u"DD", &v));
    EXPECT_EQ(v, 0x2145);
    EXPECT_TRUE(lookupEntity(u"dd", &v));
    EXPECT_EQ(v, 0x2146);
    // A match must cover the whole name: "nbsp" is found, but neither its beginning "nbs" nor the
    // longer "nbspx". Empty and null names are plain misses.
    EXPECT_FALSE(lookupEntity(u"", &v));
    EXPECT_FALSE(lookupEntity(nullptr, &v));
    EXPECT_FALSE(lookupEntity(u"nbs", &v));
    EXPECT_FALSE(lookupEntity(u"nbspx", &v));
}

} // namespace

#include "foundation/StrStoreW.h"

namespace {

// Makes text printable for failure messages. Each unit outside ASCII becomes one "?", so the
// length stays the same.
std::string narrow(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? char(c) : '?';
    return out;
}

// The result changes its meaning with the flags. With 0x10 it counts decoded references, with 0x02
// unknown names. Without either, 0 does not prove a change: "&acE; &Afr; &EACUTE;" gives 0 and
// stays as it was, while "no refs & here" gives 1.
TEST(CharacterReferences, DecodeInText)
{
    struct Case {
        const char16_t *text;
        int flags;
        const char16_t *expected;
        int result;
    };
    // An unknown name is whatever stands between "&" and the next ";". In "x &zzz; &amp; & y;"
    // these are "zzz" and " y", which makes 2. Flag 0x08 turns a no-break space into a blank, and
    // 0x20 leaves names outside the XML table as they are.
    const Case cases[] = {
        {u"caf&eacute; &Abreve;", 0, u"caf\u00e9 \u0102", 0},
        {u"&acE; &Afr; &EACUTE;", 0, u"&acE; &Afr; &EACUTE;", 0},
        {u"&#65;&#x41;&#0;&#65536;&#x;&#65", 0, u"AA&#0;&#65536;&#x;&#65", 0},
        {u"&amp;lt;", 0, u"&lt;", 0},               // each reference once
        {u"a &amp; b &amp; c", 0x10, u"a & b & c", 2},
        {u"x &zzz; y", 0x02, u"x &zzz; y", 1},
        {u"x &zzz; &amp; & y;", 0x02, u"x &zzz; & & y;", 2},
        {u"no refs & here", 0, u"no refs & here", 1},
        {u"no refs & here", 0x10, u"no refs & here", 0},
        {u"a&nbsp;b", 0x08, u"a b", 0},
        {u"a&nbsp;b", 0, u"a\u00a0b", 0},
        {u"&eacute;&amp;&#233;", 0x20, u"&eacute;&\u00e9", 0},
        {u"&#xD83D;&#xDE00;", 0x10, u"\xD83D\xDE00", 2},  // never paired, but each unit kept
        {u"&#99999999999999999999;", 0x10, u"&#99999999999999999999;", 0},
        {u"&", 0, u"&", 1},
        {u"&#", 0, u"&#", 0},
    };
    for (const auto &c : cases) {
        StrStoreW s(c.text);
        EXPECT_EQ(s.decodeCharacterReferences(nullptr, nullptr, c.flags), c.result) << narrow(c.text);
        EXPECT_EQ(s.view(), std::u16string_view(c.expected)) << narrow(c.text);
    }
}

// The callback is asked about names the tables do not hold. Accepting one keeps it out of the
// count but leaves its text as it stands.
TEST(CharacterReferences, CallbackAcceptsUnknownNames)
{
    struct Seen {
        std::u16string names;
    } seen;
    // Captures nothing, so it converts to a plain function pointer; what it sees travels through
    // userData.
    auto callback = [](void *userData, const char16_t *name) {
        auto *s = static_cast<Seen *>(userData);
        s->names += name;
        s->names += u'|';
        return std::u16string_view(name) == u"mine";
    };
    StrStoreW s(u"&mine; &other; &amp; & x;");
    // Three names are asked about and "mine" is accepted, which leaves 2. "amp" is decoded without
    // a question, and " x" keeps its blank because the name is taken as written.
    EXPECT_EQ(s.decodeCharacterReferences(callback, &seen, 0x02), 2);
    EXPECT_EQ(seen.names, u"mine|other| x|");
    EXPECT_EQ(s.view(), u"&mine; &other; & & x;");
}

// Thousands of "&" before one far ";": each is still asked about its name
// up to the ";", and the text is read in proportion to its length (each
// name was copied on its own: a megabyte took minutes).
TEST(CharacterReferences, CallbackNamesBeforeAFarSemicolon)
{
    // Makes a text of 200000 * 3 + 6 = 600006 units with a single ";" at its end, so nearly every
    // name runs to the far end.
    constexpr int kCount = 200000;
    std::u16string text;
    for (int i = 0; i < kCount; ++i)
        text += u"& a";
    text += u"&mine;";
    struct Seen {
        int calls = 0;
        size_t firstLength = 0, secondLength = 0;
        std::u16string last;
    } seen;
    auto callback = [](void *userData, const char16_t *name) {
        // Only the first two names are measured: each is as long as the
        // text after it.
        auto *s = static_cast<Seen *>(userData);
        // Measuring a name walks its whole length. Doing so for all 200000 would make the test
        // itself quadratic and hide what it is meant to show.
        if (++s->calls <= 2)
            (s->calls == 1 ? s->firstLength : s->secondLength) = std::char_traits<char16_t>::length(name);
        // Returns before the copy below, so just the short last name is copied.
        if (name[0] == u' ')
            return false;
        s->last = name;
        return s->last == u"mine";
    };
    StrStoreW s(text.c_str());
    EXPECT_EQ(s.decodeCharacterReferences(callback, &seen, 0x02), kCount);
    EXPECT_EQ(seen.calls, kCount + 1);
    // The first name lacks the leading "&" and the final ";", so it is 600004 units long. The
    // second starts one "& a" later and is 3 shorter.
    EXPECT_EQ(seen.firstLength, text.size() - 2);
    EXPECT_EQ(seen.secondLength, text.size() - 5);
    EXPECT_EQ(seen.last, u"mine");
    EXPECT_EQ(s.view(), text);
}

TEST(CharacterReferences, EscapesAndNumericForms)
{
    struct Case {
        const char16_t *text;
        int flags;
        const char16_t *expected;
        int count;
    };
    // Flag 0 replaces all four characters, 4 spares the quote, 2 takes "&" alone, and 0x0A takes
    // "&" and "<". The "&" of an existing reference is escaped again, so "&lt;" becomes
    // "&amp;lt;". The count is of characters replaced, not of units added.
    const Case escapes[] = {
        {u"a&b<c>d\"e", 4, u"a&amp;b&lt;c&gt;d\"e", 3},
        {u"a&b<c>d", 2, u"a&amp;b<c>d", 1},
        {u"a&b<c>d", 0x0A, u"a&amp;b&lt;c>d", 2},
        {u"\"&lt;\"", 0, u"&quot;&amp;lt;&quot;", 3},
        {u"plain", 0, u"plain", 0},
    };
    for (const auto &c : escapes) {
        StrStoreW out;
        int count = -1;
        out.escapeHtmlSpecials(StrStoreW(c.text), &count, c.flags);
        EXPECT_EQ(out.view(), std::u16string_view(c.expected)) << narrow(c.text);
        EXPECT_EQ(count, c.count) << narrow(c.text);
    }
    StrStoreW out;
    int count = 0;
    // Flag 1 leaves ASCII alone; with 0 each unit is converted. A character beyond U+FFFF is two
    // units and gives two references, hence 4 for "ab" and one emoji.
    out.toNumericReferences(StrStoreW(u"ab\u00e9"), &count, 1);
    EXPECT_EQ(out.view(), u"ab&#233;");
    EXPECT_EQ(count, 1);
    out.toNumericReferences(StrStoreW(u"ab\U0001F600"), &count, 0);
    EXPECT_EQ(out.view(), u"&#97;&#98;&#55357;&#56832;");
    EXPECT_EQ(count, 4);

    StrStoreW *target = nullptr;
    // With 0x10 a null target is replaced by a new object, which the caller must delete.
    // "&amp;lt;" ends as "&lt;" because decoded text is not read a second time.
    decodeBasicReferences(&target, StrStoreW(u"&amp;lt; &lt;&gt;&quot;"), 0x10 | 0x0F);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->view(), u"&lt; <>\"");
    EXPECT_EQ(target->capacity, target->length + 1);
    // The object made above is used again and its text replaced. Flag 2 decodes "&lt;" and leaves
    // "&amp;".
    decodeBasicReferences(&target, StrStoreW(u"&lt;&amp;"), 2);
    EXPECT_EQ(target->view(), u"<&amp;");
    delete target;
    StrStoreW *none = nullptr;
    // Without 0x10 nothing is created, so a null target stays null.
    decodeBasicReferences(&none, StrStoreW(u"&lt;"), 2);
    EXPECT_EQ(none, nullptr);
}

TEST(UrlCodec, EncodeAndDecodeCases)
{
    // One object serves for all calls: each replaces the text of the one before. Flag 0 writes a
    // blank as "+", flag 1 as "%20", and other characters go out as their UTF-8 bytes.
    StrStoreW s;
    EXPECT_EQ(s.urlEncode(u"a b/c", 0).view(), u"a+b%2Fc");
    EXPECT_EQ(s.urlEncode(u"a b/c", 1).view(), u"a%20b%2Fc");
    EXPECT_EQ(s.urlEncode(u"\u00e9-._~Zz09", 0).view(), u"%C3%A9-._~Zz09");
    EXPECT_EQ(s.urlEncode(u"\U0001F600", 0).view(), u"%F0%9F%98%80");
    EXPECT_EQ(s.urlEncode(u"\xD800", 0).view(), u"%EF%BF%BD");   // lone surrogate
    EXPECT_EQ(s.urlEncode(nullptr, 0).view(), u"");

    struct Case {
        const char16_t *text;
        int flags;
        const char16_t *expected;
        int result;
    };
    // The result depends on the flags. With 0 or 1, 0 means something was decoded and 1 that
    // nothing was. Flag 2 returns the number of replacements: "a+b+%41" gives 3. Flag 4 returns 1
    // for success and 0 when it stops, and then the text stays whole: "%zz+" keeps its "+".
    const Case cases[] = {
        {u"a+b%2Fc%C3%A9", 0, u"a b/c\u00e9", 0},
        {u"a+b%2fc", 1, u"a+b/c", 0},
        {u"100%", 0, u"100%", 1},                 // nothing decoded
        {u"100%+", 0, u"100% ", 0},
        {u"%00%41", 0, u"%00A", 0},               // %00 stays
        {u"%00%41", 4, u"%00%41", 0},             // flag 4 stops
        {u"%zz+", 4, u"%zz+", 0},
        {u"a+b", 4, u"a b", 1},
        {u"a+b+%41", 2, u"a b A", 3},
        {u"plain", 2, u"plain", 0},
        {u"plain", 0, u"plain", 1},
        // Non-ASCII characters survive a decode (they used to become U+FFFD).
        {u"caf\u00e9+%C3%A9", 0, u"caf\u00e9 \u00e9", 0},
        {u"\u4e2d+\U0001F600%21", 0, u"\u4e2d \U0001F600!", 0},
        {u"\u4e2d+x", 4, u"\u4e2d+x", 0},          // flag 4: above 255 stops
        {u"\u00e9+x", 4, u"\u00e9 x", 1},
        {u"%FF+", 0, u"\uFFFD ", 0},              // bad UTF-8 becomes U+FFFD
        {u"%C3", 0, u"\uFFFD", 0},
    };
    for (const auto &c : cases) {
        StrStoreW t(c.text);
        EXPECT_EQ(t.urlDecode(c.flags), c.result) << narrow(c.text);
        EXPECT_EQ(t.view(), std::u16string_view(c.expected)) << narrow(c.text);
    }
}

TEST(UrlCodec, RoundTripsTheWhole16BitRange)
{
    // Every unit alone and beside ASCII, with either blank form.
    for (uint32_t u = 1; u <= 0xFFFF; ++u) {
        const char16_t unit = static_cast<char16_t>(u);
        const bool surrogate = u >= 0xD800 && u <= 0xDFFF;
        // The blank and the "%" go along each time because both have a meaning in encoded text and
        // must survive beside any unit.
        const char16_t text[] = {u'a', unit, u' ', u'%', 0};
        // Encoder and decoder get the same flag. With 0 a bare "+" comes back as a blank, so a
        // real plus has to travel as "%2B".
        for (int flags : {0, 1}) {
            StrStoreW s;
            s.urlEncode(text, flags);
            for (char16_t c : s.view())
                ASSERT_TRUE(c < 128 && c != u' ') << u;
            const std::u16string encoded(s.view());
            EXPECT_GE(s.urlDecode(flags), 0) << u;
            // A surrogate alone has no UTF-8 form, so it is encoded as U+FFFD and cannot be
            // restored.
            const char16_t expectedUnit = surrogate ? char16_t(0xFFFD) : unit;
            const char16_t expected[] = {u'a', expectedUnit, u' ', u'%', 0};
            ASSERT_EQ(s.view(), std::u16string_view(expected)) << u << " flags " << flags;
        }
        // Decoding a text that holds the unit itself keeps it.
        if (!surrogate && u != u'%' && u != u'+') {
            const char16_t raw[] = {unit, u'%', u'4', u'1', 0};
            StrStoreW t(raw);
            t.urlDecode(0);
            const char16_t expected[] = {unit, u'A', 0};
            ASSERT_EQ(t.view(), std::u16string_view(expected)) << u;
        }
    }
    // Surrogate pairs travel as one code point.
    for (uint32_t cp : {0x10000u, 0x1F600u, 0x10FFFFu}) {
        // Splits the code point into its pair: for 0x1F600 the rest is 0xF600, whose upper bits
        // give 0xD83D and whose lower ten give 0xDE00.
        const char16_t pair[] = {char16_t(0xD800 + ((cp - 0x10000) >> 10)), char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)), 0};
        StrStoreW s;
        s.urlEncode(pair, 0);
        s.urlDecode(0);
        EXPECT_EQ(s.view(), std::u16string_view(pair));
    }
}

TEST(BackslashCodec, EscapeAndUnescape)
{
    StrStoreW s(u"a\tb\"c/d\\e\r\n\b\f\a");
    // Flag 0 escapes quotes and slashes but leaves the bell character; flag 1 does the opposite.
    // Unescaping takes both forms without being told which was used.
    s.escapeControlChars(0);
    EXPECT_EQ(s.view(), u"a\\tb\\\"c\\/d\\\\e\\r\\n\\b\\f\a");
    s.unescapeBackslashes(false);
    EXPECT_EQ(s.view(), u"a\tb\"c/d\\e\r\n\b\f\a");

    StrStoreW bell(u"\a\"/\\");
    bell.escapeControlChars(1);
    EXPECT_EQ(bell.view(), u"\\a\"/\\\\");
    bell.unescapeBackslashes(false);
    EXPECT_EQ(bell.view(), u"\a\"/\\");

    // An unknown escape such as "\q" keeps its backslash, and so does one at the very end with
    // nothing after it.
    StrStoreW other(u"\\q \\' \\\\ \\n end\\");
    other.unescapeBackslashes(false);
    EXPECT_EQ(other.view(), u"\\q ' \\ \n end\\");
    StrStoreW only(u"\\q \\' \\\\ \\n \\t");
    // With true, quotes and backslashes are unescaped while "\n" and "\t" stay as two characters.
    only.unescapeBackslashes(true);
    EXPECT_EQ(only.view(), u"\\q ' \\ \\n \\t");
    StrStoreW pairs(u"\\\\n");   // an escaped backslash, then n
    // The text must be read once from left to right. Replacing the double backslash first and
    // looking for "\n" afterwards would produce a line feed.
    pairs.unescapeBackslashes(false);
    EXPECT_EQ(pairs.view(), u"\\n");
}

} // namespace
