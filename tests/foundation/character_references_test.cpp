#include "foundation/CharacterReferences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct OneReference {
    std::u16string afterAmpersand;
    int flags;
    char16_t expected;
    int consumed; // when decoded
};

TEST(CharacterReference, DecodesOneReferenceOrNothing)
{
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
        int report = -1;
        const char16_t got = decodeCharacterReference(c.afterAmpersand.c_str(), &consumed, c.flags, &report);
        EXPECT_EQ(int(got), int(c.expected)) << std::string(c.afterAmpersand.begin(), c.afterAmpersand.end());
        if (c.expected) {
            EXPECT_EQ(consumed, c.consumed);
        }
        EXPECT_EQ(report, 0);
    }
}

TEST(CharacterReference, CheckedReferencesReportFailures)
{
    struct Case {
        const char16_t *text;
        char16_t expected;
        int report;
    };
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
    EXPECT_TRUE(lookupEntity(u"zscr", &v) == false); // U+1D4CF
    EXPECT_TRUE(lookupEntity(u"Lt", &v));            // differs from "lt" by case only
    EXPECT_EQ(v, 0x226A);
    EXPECT_TRUE(lookupEntity(u"LT", &v));
    EXPECT_EQ(v, u'<');
    EXPECT_TRUE(lookupEntity(u"DD", &v));
    EXPECT_EQ(v, 0x2145);
    EXPECT_TRUE(lookupEntity(u"dd", &v));
    EXPECT_EQ(v, 0x2146);
    EXPECT_FALSE(lookupEntity(u"", &v));
    EXPECT_FALSE(lookupEntity(nullptr, &v));
    EXPECT_FALSE(lookupEntity(u"nbs", &v));
    EXPECT_FALSE(lookupEntity(u"nbspx", &v));
}

} // namespace
