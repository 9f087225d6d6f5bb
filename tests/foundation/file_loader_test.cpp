/*
 * Checks how a file on disk becomes text: which code page is chosen, how the bytes are decoded and
 * split into lines, and what is recorded on failure. The tests give loadFileEx a path, a code page
 * or -1, and flags, then read the outcome from the FileStoreW. detectFileCodePage is checked
 * beside it because the two may disagree about the same file. decodeCodePage, encodeCodePage and
 * isValidUtf8 serve as the reference for the loader's own decoding and for writing the text back.
 * A load returns 1 on success and -1000000000 on failure.
 */
#include "foundation/FileLoader.h"

#include "foundation/CodePages.h"
#include "foundation/FileStoreW.h"

#include "test_env.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using vandrel::test::fixture;

std::u16string pathOf(const std::filesystem::path &p)
{
    // Returned by value, so a caller may pass c_str() of the temporary straight into a call: it
    // lives until that full expression ends.
    const std::u16string s = p.u16string();
    return s;
}

std::u16string fixturePath(const std::string &name)
{
    return pathOf(fixture("foundation/fixtures/" + name));
}

std::vector<std::u16string> linesOf(const FileStoreW &store)
{
    std::vector<std::u16string> lines;
    for (uint32_t i = 0; i < store.count; ++i)
        lines.emplace_back(store.at(i)->view());
    return lines;
}

struct LoadCase {
    const char *file;
    int codePage;       // passed in (-1: decide)
    // Bits that combine, so 6 is 4 + 2 and 0x14 is 0x10 + 4. 4 turns on the search for
    // declarations, while a byte-order mark is honoured without it.
    int flags;
    // 0 stands for UTF-8 that neither a mark nor a declaration announced; 65001 means it was
    // announced or asked for.
    int expectedCodePage;
    // -1 when neither a mark nor a usable declaration was found, even where the loader then
    // settles on a code page from the content.
    int detected;       // detectFileCodePage in mode 0
    std::vector<std::u16string> lines;
};

TEST(FileLoader, DetectionAndLoadingCases)
{
    // The three texts mix two-byte, three-byte and four-byte UTF-8 characters, so a wrong code
    // page or a split surrogate pair shows up in the comparison.
    const std::u16string text1 = u"h\u00e9llo w\u00f6rld \u20ac";
    const std::u16string text2 = u"second \u4e2d line";
    const std::u16string text3 = u"\U0001F600 last";
    // A declaration counts only in the accepted form: single quotes, an unclosed XML declaration
    // and a capital @CHARSET are passed over. Without a mark, an even-sized file with zero bytes
    // may be taken for UTF-16LE: in nul-bytes-even the bytes 61 62 become U+6261, and the final 0D
    // 0A becomes the single unit U+0A0D, which is no line break. The odd-sized file is read as
    // bytes and ends at its zero byte.
    const LoadCase cases[] = {
        {"loader/utf8-bom.txt", -1, 4, 65001, 65001, {text1, text2, text3}},
        {"loader/utf16le-bom.txt", -1, 4, 1200, 1200, {text1, text2, text3}},
        {"loader/utf16be-bom.txt", -1, 4, 1201, 1201, {text1, text2, text3}},
        {"loader/utf8-bom.txt", -1, 0, 65001, 65001, {text1, text2, text3}},    // mark without detection
        {"loader/utf16be-bom.txt", -1, 0, 1201, 1201, {text1, text2, text3}},
        {"loader/utf8-plain.txt", -1, 4, 0, -1, {text1, text2, text3}},
        {"loader/utf16le-nomark-ascii.txt", -1, 4, 1200, -1, {u"<html>", u"<p>hi</p>", u"</html>"}},
        {"loader/utf16le-nomark.txt", -1, 4, 1200, -1, {u"caf\u00e9 \u0101", u"x"}},
        {"loader/utf16le-nomark.txt", -1, 6, 0, -1, {u"c"}},                  // flag 2: no UTF-16 test
        {"loader/xml-iso-8859-2.xml", -1, 4, 28592, 28592,
         {u"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>", u"<a>\u017elu\u0165ou\u010dk\u00fd k\u016f\u0148</a>"}},
        {"loader/xml-single-quotes.xml", -1, 4, 0, -1,
         {u"<?xml version='1.0' encoding='ISO-8859-2'?>", u"<a>x</a>"}},
        {"loader/xml-broken-declaration.xml", -1, 4, 0, -1,
         {u"<?xml version=\"1.0\"", u" encoding=\"ISO-8859-2\"?>", u"<a>x</a>"}},
        {"loader/xml-whitespace-first.xml", -1, 4, 1250, 1250,
         {u" \t", u"<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\u0161</a>"}},
        {"loader/css-charset-1251.css", -1, 4, 1251, 1251,
         {u"@charset \"windows-1251\";", u"b:before { content: \"\u041f\u0440\u0438\u0432\u0435\u0442\" }"}},
        {"loader/css-charset-capitals.css", -1, 4, 0, -1, {u"@CHARSET \"windows-1251\";", u"b { color: red }"}},
        {"loader/html-meta-utf8.html", -1, 4, 65001, 65001,
         {u"<!DOCTYPE html>", u"<html><head><meta charset=\"utf-8\"><title>\u00e9</title></head></html>"}},
        {"loader/html-meta-content-1252.html", -1, 4, 1252, 1252,
         {u"<!DOCTYPE html>", u"<html><head>",
          u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">",
          u"</head><body>caf\u00e9 \u2013 \u20ac</body></html>"}},
        {"loader/html-meta-1255.html", -1, 4, 1252, -1,                        // unknown name; 0xE0 is not UTF-8
         {u"<!DOCTYPE html>", u"<meta charset=\"windows-1255\">", u"<p>\u00e0</p>"}},
        // A windows-1252 file declaring UTF-8: its bytes are not UTF-8, so it
        // reads as windows-1252 and keeps every byte.
        {"loader/html-1252-declares-utf8.html", -1, 4, 1252, 65001,
         {u"<!DOCTYPE html>", u"<meta charset=\"utf-8\">", u"<p>caf\u00e9 na\u00efve</p>"}},
        // The user's explicit choice of UTF-8 still stands.
        {"loader/html-1252-declares-utf8.html", 65001, 4, 65001, 65001,
         {u"<!DOCTYPE html>", u"<meta charset=\"utf-8\">", u"<p>caf\uFFFD na\uFFFDve</p>"}},
        {"loader/invalid-utf8-1252.txt", -1, 4, 1252, -1,
         {u"caf\u00e9 na\u00efve \u2013 \u00a9 \u0081\u008d", u"second line"}},
        {"loader/invalid-utf8-1252.txt", -1, 0x14, 65001, -1,                   // flag 0x10: UTF-8 with U+FFFD
         {u"caf\uFFFD na\uFFFDve \uFFFD \uFFFD \uFFFD\uFFFD", u"second line"}},
        {"loader/empty.txt", -1, 4, 0, -1, {}},
        {"loader/nul-bytes-odd.txt", -1, 4, 0, -1, {u"abc"}},                  // read up to the zero byte
        {"loader/nul-bytes-even.txt", -1, 4, 1200, -1, {u"\u6261\u6300\u6564\u6766\u0a0d"}},
        {"loader/odd-size-ascii16.txt", -1, 4, 0, -1, {u"<"}},
        {"loader/mixed-breaks.txt", -1, 4, 0, -1, {u"a", u"b", u"c", u"d", u"", u"e"}},
        {"loader/last-line-break.txt", -1, 4, 0, -1, {u"one", u"two"}},
        {"loader/last-line-nobreak.txt", -1, 4, 0, -1, {u"one", u"two"}},
        {"loader/crcrlf.txt", -1, 4, 0, -1, {u"a", u"", u"b", u"", u"c"}},
        {"loader/crcrlf.txt", -1, 5, 0, -1, {u"a", u"b", u"c"}},               // flag 1: CR CR LF -> CR
        {"loader/xml-iso-8859-2.xml", 1250, 4, 1250, 28592,                     // the caller's code page wins
         {u"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>", u"<a>\u013elu\u00bbou\u010dk\u00fd k\u016f\u0148</a>"}},
    };
    for (const auto &c : cases) {
        FileStoreW store;
        const std::u16string path = fixturePath(c.file);
        // The ASSERT ends the test at the first file that doesn't load, since the checks below
        // would be pointless on a failed store.
        ASSERT_EQ(loadFileEx(store, path.c_str(), "rb", c.codePage, c.flags), 1) << c.file;
        EXPECT_EQ(store.codePage, c.expectedCodePage) << c.file;
        EXPECT_EQ(linesOf(store), c.lines) << c.file;
        EXPECT_EQ(store.name.view(), path) << c.file;
        // Detection gets neither the case's code page nor its flags, so its answer is the same for
        // each case that uses the same file.
        EXPECT_EQ(detectFileCodePage(path.c_str(), 0), c.detected) << c.file;
    }
}

TEST(FileLoader, LateDeclarationsAndLengths)
{
    // The document detection sees 1023 bytes; the loader sees the whole file.
    const std::u16string late = fixturePath("loader/html-meta-late.html");
    // The declaration stands beyond the part that detection reads, so the two functions rightly
    // differ: -1 here, 28605 from the loader below.
    EXPECT_EQ(detectFileCodePage(late.c_str(), 0), -1);
    FileStoreW store;
    ASSERT_EQ(loadFileEx(store, late.c_str(), "rb", -1, 4), 1);
    EXPECT_EQ(store.codePage, 28605);
    EXPECT_EQ(linesOf(store).back(), u"</head><body>\u20ac</body></html>");

    // The loaded length: bytes for code page 0, units for UTF-16, characters otherwise.
    struct Length {
        const char *file;
        int length;
    };
    // The three marked files hold the same text, so they give the same 36 although their sizes in
    // bytes differ. nul-bytes-odd gives 13 although its text stops after abc: the length follows
    // the file, not the text kept.
    const Length lengths[] = {
        {"loader/utf8-plain.txt", int(vandrel::test::readBytes(fixture("foundation/fixtures/loader/utf8-plain.txt")).size())},
        {"loader/utf16le-bom.txt", 36},
        {"loader/utf16be-bom.txt", 36},
        {"loader/utf8-bom.txt", 36},
        {"loader/empty.txt", 0},
        {"loader/nul-bytes-odd.txt", 13},
    };
    for (const auto &l : lengths) {
        FileStoreW s;
        ASSERT_EQ(loadFileEx(s, fixturePath(l.file).c_str(), "rb", -1, 4), 1);
        EXPECT_EQ(s.info[0], l.length) << l.file;
    }
}

TEST(FileLoader, FailuresAreRecorded)
{
    FileStoreW store;
    const std::u16string missing = fixturePath("loader/no-such-file.txt");
    EXPECT_EQ(loadFileEx(store, missing.c_str(), "rb", -1, 4), -1000000000);
    ASSERT_NE(store.errors, nullptr);
    EXPECT_EQ(store.errors->code, 2006040600);
    // The message carries the path as given, the number of tries and the error number of the open;
    // 2 is the one for a missing file.
    EXPECT_EQ(store.errors->text->view(),
              u"loadFileEx() can't open \"" + missing + u"\" in 1 try(ies); _wfopen_s() error 2");

    // Quotes around the name are dropped.
    FileStoreW quoted;
    const std::u16string name = u"\"" + fixturePath("loader/last-line-break.txt") + u"\"";
    EXPECT_EQ(loadFileEx(quoted, name.c_str(), "rb", -1, 4), 1);
    EXPECT_EQ(quoted.count, 2u);
    // A null path is reported as a failed load, here on a store that already holds lines.
    EXPECT_EQ(loadFileEx(quoted, nullptr, "rb", -1, 4), -1000000000);

    // A declared code page that cannot be read: the record is dropped by the
    // reset of a failed load, but loadWholeFile itself records it.
    FileStoreW utf32;
    const std::u16string declared = fixturePath("loader/xml-utf32le.xml");
    EXPECT_EQ(loadFileEx(utf32, declared.c_str(), "rb", -1, 4), -1000000000);
    EXPECT_EQ(utf32.count, 0u);
    // The name survives the reset of a failed load, so the caller can still tell which file it
    // was.
    EXPECT_EQ(utf32.name.view(), declared);
    std::FILE *f = std::fopen(fixture("foundation/fixtures/loader/xml-utf32le.xml").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    FileStoreW direct;
    // loadWholeFile works on a file the caller has opened and leaves it open, so the test closes
    // it. Called directly, it isn't followed by the reset, and the error record can be read.
    EXPECT_EQ(loadWholeFile(direct, f, -1, 4), -1000000000);
    std::fclose(f);
    ASSERT_NE(direct.errors, nullptr);
    EXPECT_EQ(direct.errors->code, 2012072400);
    EXPECT_EQ(direct.errors->text->view(),
              u"setStringFromCodePage() failed in loadWholeFile(), unsupported codepage 12000?");

    // The starting value shows that a failed call writes 0 rather than leaving the variable alone.
    // The size 8 is "one" and "two" with a one-byte break after each.
    unsigned size = 99;
    EXPECT_TRUE(getFileSize(fixturePath("loader/last-line-break.txt").c_str(), size));
    EXPECT_EQ(size, 8u);
    EXPECT_FALSE(getFileSize(missing.c_str(), size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(detectFileCodePage(missing.c_str(), 0), -1);
    EXPECT_EQ(detectFileCodePage(u"", 0), -1);
}

// The loader decodes UTF-8 and the single-byte code pages itself; what it
// gives must be exactly what the code page's converter gives (decodeCodePage),
// unit for unit, on every byte value, at every place in a block of sixteen,
// for well-formed and broken UTF-8 alike.
TEST(FileLoader, DecodesExactlyAsTheConverter)
{
    // The fixed seed gives the same texts on each run, so a reported text number can be
    // reproduced.
    std::mt19937 random(20240611);
    // Gives 0 to n - 1; n must not be 0.
    auto pick = [&random](unsigned n) { return unsigned(random() % n); };
    // UTF-8 of a code point
    auto utf8 = [](char32_t c) {
        std::string s;
        if (c < 0x80) {
            s += char(c);
        } else if (c < 0x800) {
            s += char(0xC0 | (c >> 6));
            s += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += char(0xE0 | (c >> 12));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        } else {
            s += char(0xF0 | (c >> 18));
            s += char(0x80 | ((c >> 12) & 0x3F));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        }
        return s;
    };
    // Runs of ASCII of every length up to 40 between other characters, so
    // that each lands at every place of a block of sixteen.
    auto wellFormed = [&] {
        std::string s = "<"; // never a byte-order mark first
        // Mostly edges: 0x7FF and 0x800 lie where two bytes become three, 0xD7FF and 0xE000
        // enclose the surrogates, and 0x10FFFF is the last code point. 0xFEFF inside the text must
        // stay a character and not be dropped as a mark.
        const char32_t others[] = {0xE9, 0x7FF, 0x800, 0xFEFF, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF, 0x1F600};
        for (int run = 0; run <= 40; ++run) {
            for (int k = 0; k < run; ++k)
                s += char('a' + pick(26));
            s += utf8(others[pick(sizeof others / sizeof others[0])]);
            // Breaks follow runs 0, 7, 14 and so on, CR LF after odd lengths and LF after even
            // ones, so both kinds occur.
            if (run % 7 == 0)
                s += run % 2 ? "\r\n" : "\n";
        }
        for (int k = 0; k < 2000; ++k) {
            // One kind for each encoded length from one to four bytes. The ranges start at 1 to
            // avoid a zero byte and take three-byte characters from 0xE000 up to avoid surrogates.
            const unsigned kind = pick(4);
            s += utf8(kind == 0 ? char32_t(1 + pick(0x7F)) : kind == 1 ? char32_t(0x80 + pick(0x780))
                      : kind == 2 ? char32_t(0xE000 + pick(0x2000)) : char32_t(0x10000 + pick(0x100000)));
        }
        return s;
    };
    std::vector<std::string> texts;
    std::string everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += char(b == 0 ? ' ' : b); // a zero byte ends a text read as code page 0
    // Dropping 1 and then 7 leading bytes shifts the copies against blocks of sixteen: byte b
    // stands at b, at 255 + b and at 504 + b, which are three different places in a block.
    texts.push_back(everyByte + everyByte.substr(1) + everyByte.substr(7));
    texts.push_back(wellFormed());
    // well-formed but for one sequence: overlong, a surrogate, above U+10FFFF,
    // cut short, a stray continuation byte, a byte UTF-8 never has
    for (const char *broken : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82",
                               "\x80", "\xF5\x80\x80\x80", "\xFF"}) {
        for (bool atEnd : {false, true}) {
            std::string t = wellFormed();
            // At the end nothing follows the broken sequence, so a decoder that looks ahead must
            // stop at the last byte. The middle may fall inside a character, which is then split
            // as well.
            t.insert(atEnd ? t.size() : t.size() / 2, broken);
            texts.push_back(t);
        }
    }
    for (int k = 0; k < 4; ++k) {
        std::string noise;
        // Values 1 to 255: zero is left out because it would end the text in the undecided load
        // below.
        for (int i = 0; i < 3000; ++i)
            noise += char(1 + pick(255));
        texts.push_back(noise);
    }
    // The process number keeps test processes that run at the same time from sharing a file. The
    // same file is overwritten for each text and removed at the end.
    const auto file = std::filesystem::temp_directory_path() / ("vandrel-loader-decode-" + std::to_string(::getpid()));
    for (size_t t = 0; t < texts.size(); ++t) {
        const std::string &bytes = texts[t];
        vandrel::test::writeBytes(file, bytes);
        for (int cp : {65001, 1252, 1250, 1251, 1253, 874, 20127, 28591, 28592, 28595, 28605, 932}) {
            if (!canDecodeCodePage(unsigned(cp)))
                continue;
            std::u16string expected;
            // The converter's output is the reference. It must succeed on malformed bytes too,
            // since it replaces them instead of refusing.
            ASSERT_TRUE(decodeCodePage(unsigned(cp), bytes.data(), bytes.size(), expected));
            FileStoreW store;
            // (flag 2: no test for UTF-16 without a mark)
            ASSERT_EQ(loadFileEx(store, pathOf(file).c_str(), "rb", cp, 2), 1);
            // Compares the undivided text, so line splitting can't hide a difference in the break
            // characters.
            EXPECT_TRUE(store.wholeText.view() == expected) << "text " << t << " code page " << cp;
        }
        // Nothing decided: UTF-8 when it is UTF-8, else windows-1252.
        FileStoreW store;
        ASSERT_EQ(loadFileEx(store, pathOf(file).c_str(), "rb", -1, 2), 1);
        const bool isUtf8 = isValidUtf8(bytes.data(), bytes.size());
        // The choice rests on the whole content: a single malformed sequence turns the file into
        // windows-1252. Valid UTF-8 is recorded as 0, but the reference has to be decoded as UTF-8
        // either way.
        EXPECT_EQ(store.codePage, isUtf8 ? 0 : 1252) << "text " << t;
        std::u16string expected;
        ASSERT_TRUE(decodeCodePage(isUtf8 ? 65001u : 1252u, bytes.data(), bytes.size(), expected));
        EXPECT_TRUE(store.wholeText.view() == expected) << "text " << t;
    }
    // UTF-16 is read up to its first zero unit, wherever that stands.
    for (size_t zeroAt : {size_t(0), size_t(3), size_t(8), size_t(13), size_t(19), size_t(20)}) {
        std::string bytes = "\xFF\xFE";
        std::u16string expected;
        for (size_t i = 0; i < 20; ++i) {
            // Every third unit is small, 0x0D + 7 * i, and the others lie from 0x4E00 up: i = 0
            // gives 0x0D, i = 1 gives 0x4E07. Small units have a zero high byte, which must not be
            // taken for the end. Units after the zero are still written, so the loader has to stop
            // by itself.
            const char16_t unit = i == zeroAt ? 0 : char16_t(0x4E00 + i * 7 + (i % 3 == 0 ? 0x0D - 0x4E00 : 0));
            // Low byte first, to match the FF FE mark the text begins with.
            bytes += char(unit & 0xFF);
            bytes += char(unit >> 8);
            if (i < zeroAt)
                expected += unit;
        }
        vandrel::test::writeBytes(file, bytes);
        FileStoreW store;
        ASSERT_EQ(loadFileEx(store, pathOf(file).c_str(), "rb", -1, 4), 1);
        EXPECT_EQ(store.codePage, 1200);
        EXPECT_TRUE(store.wholeText.view() == expected) << "zero unit at " << zeroAt;
    }
    std::filesystem::remove(file);
}

TEST(FileLoader, RetriedOpenNamesFiveTries)
{
    FileStoreW store;
    const std::u16string missing = fixturePath("loader/still-missing.txt");
    // Flag 8 makes the loader retry the open; without it the message speaks of one try.
    EXPECT_EQ(loadFileEx(store, missing.c_str(), "rb", -1, 8), -1000000000);
    ASSERT_NE(store.errors, nullptr);
    EXPECT_NE(store.errors->text->view().find(u"in 5 try(ies)"), std::u16string_view::npos);
}

// Loading and writing back in the recorded code page gives the same bytes.
TEST(FileLoader, RoundTripOverEveryCodePage)
{
    struct Trip {
        const char *file;
        int codePage; // given to the loader (-1: decide)
        // The loader leaves the mark out of the text, so it is put back before the bytes are
        // compared.
        std::string mark;
    };
    std::vector<Trip> trips = {
        {"roundtrip/cp0.txt", -1, ""},
        {"roundtrip/cp65001.txt", -1, "\xEF\xBB\xBF"},
        {"roundtrip/cp1200.txt", -1, "\xFF\xFE"},
        {"roundtrip/cp1201.txt", -1, "\xFE\xFF"},
        {"loader/invalid-utf8-1252.txt", -1, ""},
        {"loader/html-meta-content-1252.html", -1, ""},
        {"loader/html-1252-declares-utf8.html", -1, ""},
        {"loader/xml-iso-8859-2.xml", -1, ""},
        {"loader/css-charset-1251.css", -1, ""},
        {"loader/mixed-breaks.txt", -1, ""},
        {"loader/crcrlf.txt", -1, ""},
        {"loader/utf16le-nomark.txt", -1, ""},
    };
    // These files carry no declaration that could be relied on here, so the code page is given to
    // the loader and the file name is built from it below.
    for (int cp : {874, 932, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 20127, 28591, 28592, 28593,
                   28594, 28595, 28596, 28597, 28598, 28599, 28605})
        trips.push_back({nullptr, cp, ""});
    std::vector<std::string> names;
    // The trips keep pointers into these strings. Without the reserve, push_back could move the
    // strings to new storage and leave the earlier pointers dangling. The number of trips is an
    // upper bound.
    names.reserve(trips.size());
    for (auto &t : trips) {
        if (!t.file) {
            names.push_back("roundtrip/cp" + std::to_string(t.codePage) + ".txt");
            t.file = names.back().c_str();
        }
    }
    for (const auto &t : trips) {
        const auto path = fixture(std::string("foundation/fixtures/") + t.file);
        const std::string original = vandrel::test::readBytes(path);
        FileStoreW store;
        ASSERT_EQ(loadFileEx(store, pathOf(path).c_str(), "rb", t.codePage, 4), 1) << t.file;
        // Text recorded as code page 0 was read as UTF-8, so it is written back as 65001.
        const unsigned cp = store.codePage == 0 ? 65001u : unsigned(store.codePage);
        std::string written;
        // The undivided text is encoded, because the separate lines no longer tell which breaks
        // stood between them, as in mixed-breaks. For the windows-1252 files this works because
        // the code page's unassigned bytes also map back to themselves.
        ASSERT_TRUE(encodeCodePage(cp, store.wholeText.text(), store.wholeText.length, written)) << t.file;
        // firstDifference gives an empty string when both sides agree; otherwise its text appears
        // in the failure message.
        EXPECT_EQ(vandrel::test::firstDifference(original, t.mark + written), "") << t.file << " cp " << cp;
    }
}

} // namespace
