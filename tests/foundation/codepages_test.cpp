// The code-page table and its conversions.
#include "foundation/CodePages.h"

#include <unicode/ucnv.h>

#include <gtest/gtest.h>

#include <set>

// Walks the table row by row. A row needs an ICU name that opens, a description and a unicode flag
// that agrees with isUnicodeCodePage. Where both directions are supported, a short ASCII text must
// also survive encoding and decoding.
TEST(CodePages, EveryRowOpensInIcuAndRoundTripsAscii)
{
    std::set<unsigned> seen;
    for (const CodePageInfo &row : codePageTable()) {
        SCOPED_TRACE(row.codePage);
        EXPECT_TRUE(seen.insert(row.codePage).second) << "listed twice";
        UErrorCode status = U_ZERO_ERROR;
        UConverter *cnv = ucnv_open(row.icuName, &status);
        EXPECT_FALSE(U_FAILURE(status)) << row.icuName;
        // A failed open leaves cnv null, which ucnv_close accepts, so the remaining checks of the
        // row still run.
        ucnv_close(cnv);
        EXPECT_NE(row.description[0], 0);
        EXPECT_EQ(row.unicode, isUnicodeCodePage(row.codePage));
        // A row may be listed although a direction is refused: 12000 refuses both and 65000
        // refuses decoding. Without this skip such a row would fail an ASSERT and end the test
        // before the later rows.
        if (!canDecodeCodePage(row.codePage) || !canEncodeCodePage(row.codePage))
            continue;
        std::string bytes;
        ASSERT_TRUE(encodeCodePage(row.codePage, u"Hello, 123", 10, bytes));
        std::u16string back;
        ASSERT_TRUE(decodeCodePage(row.codePage, bytes.data(), bytes.size(), back));
        EXPECT_EQ(back, u"Hello, 123");
    }
}

TEST(CodePages, TableCoversTheCharsetNamesAndDialogRows)
{
    // Every code page a charset name can give, plus the usual 8-bit ones.
    const unsigned required[] = {65001, 1200, 1201, 28591, 28592, 28593, 28594, 28595, 28596,
                                 28597, 28598, 28599, 28605, 20127, 932, 12000, 12001, 65000,
                                 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
    for (unsigned cp : required)
        EXPECT_NE(findCodePage(cp), nullptr) << cp;
    // 0 has no row, although the conversion functions accept it and treat it as UTF-8, so a null
    // result here doesn't mean that a code page can't be converted.
    EXPECT_EQ(findCodePage(0), nullptr);
    EXPECT_EQ(findCodePage(4242), nullptr);
}

TEST(CodePages, RefusalLists)
{
    struct Case {
        unsigned codePage;
        bool decode;
        bool encode;
    };
    // Being listed and being convertible are separate: 12000 and 12001 have rows but are refused
    // both ways, and 65000 can be written but not read.
    const Case cases[] = {
        {0, true, true},       {65001, true, true},  {1200, true, true},
        {1201, true, true},    {1252, true, true},   {932, true, true},
        {12000, false, false}, {12001, false, false}, {65000, false, true},
        {42, false, false},    {50220, false, false}, {54936, false, false},
        {57002, false, false}, {4242, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(canDecodeCodePage(c.codePage), c.decode);
        EXPECT_EQ(canEncodeCodePage(c.codePage), c.encode);
        // The old content shows that a refused decode empties the output instead of leaving what
        // was there.
        std::u16string out = u"stale";
        EXPECT_EQ(decodeCodePage(c.codePage, "ab", 2, out), c.decode);
        if (!c.decode) {
            EXPECT_TRUE(out.empty());
        }
        std::string bytes = "stale";
        EXPECT_EQ(encodeCodePage(c.codePage, u"ab", 2, bytes), c.encode);
    }
}

TEST(CodePages, Decoding)
{
    struct Case {
        const char *name;
        unsigned codePage;
        std::string bytes;
        std::u16string text;
    };
    // Bad input still returns true and leaves U+FFFD in the text, one for a sequence cut short or
    // for the odd last byte of UTF-16. Code page 1252 maps its unassigned bytes to the control
    // characters of the same value, 0x81 to U+0081. The literals are split before a b because a
    // hex escape would take it as another digit.
    const Case cases[] = {
        {"1252 every byte", 1252, "\x80\x81\x8d\x8f\x90\x9d\xff", u"\u20ac\u0081\u008d\u008f\u0090\u009d\u00ff"},
        {"utf-8 bad bytes", 0, "a\xff" "b\xc3", u"a\ufffdb\ufffd"},
        {"utf-8 NUL kept", 65001, std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"utf-8 supplementary", 65001, "\xf0\x9f\x98\x80", u"\U0001F600"},
        {"utf-16le odd byte", 1200, std::string("a\0b", 3), u"a\ufffd"},
        {"ascii high byte", 20127, "a\xe9", u"a\ufffd"},
        {"iso-8859-15 euro", 28605, "\xa4", u"\u20ac"},
        {"thai", 874, "\xa1", u"\u0e01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string out;
        ASSERT_TRUE(decodeCodePage(c.codePage, c.bytes.data(), c.bytes.size(), out));
        EXPECT_EQ(out, c.text);
    }
}

TEST(CodePages, Encoding)
{
    struct Case {
        const char *name;
        unsigned codePage;
        std::u16string text;
        std::string bytes;
    };
    // A character the code page lacks becomes a question mark, so fullwidth U+FF0F isn't turned
    // into a plain slash. In UTF-8 a lone surrogate is written as EF BF BD, which is U+FFFD.
    const Case cases[] = {
        {"1252 substitutes ?", 1252, u"\u20ac\u0101", "\x80?"},
        {"1252 no best fit", 1252, u"\uff0f\uff3c\uff02", "???"},
        {"ascii", 20127, u"a\u00e9", "a?"},
        {"utf-8 lone surrogate", 0, u"a\xd800" "b", "a\xef\xbf\xbd" "b"},
        {"utf-8 pair", 65001, u"\U0001F600", "\xf0\x9f\x98\x80"},
        {"utf-16le", 1200, u"a\u20ac", std::string("a\0\xac\x20", 4)},
        {"utf-16be", 1201, u"a\u20ac", std::string("\0a\x20\xac", 4)},
        {"shift-jis lone surrogate", 932, u"\xdc00", "?"},
        {"1252 round trip of the undefined bytes", 1252, u"\u0081\u008d\u008f\u0090\u009d", "\x81\x8d\x8f\x90\x9d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        ASSERT_TRUE(encodeCodePage(c.codePage, c.text.data(), c.text.size(), out));
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(CodePages, Utf8Validation)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    // ED A0 80 would decode to U+D800 and F4 90 80 80 to U+110000, so checking lead and
    // continuation bytes alone isn't enough. A zero byte doesn't end the check.
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xc3\xa9", true},
        {"\xf0\x9f\x98\x80", true},
        {"\xc3", false},           // cut short
        {"\xc0\xaf", false},       // overlong
        {"\xe0\x80\xaf", false},   // overlong
        {"\xed\xa0\x80", false},   // surrogate
        {"\xf4\x90\x80\x80", false}, // above U+10FFFF
        {"caf\xe9", false},        // windows-1252
        {std::string("a\0b", 3), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes.data(), c.bytes.size()), c.valid) << c.bytes;
}
