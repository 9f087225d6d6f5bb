// Text operations of StrStoreW and the free text functions.
#include "foundation/TextOperations.h"
#include "test_env.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Takes the text by its stored length, so units behind an embedded NUL would show up in a
// comparison.
std::u16string str(const StrStoreW &s)
{
    return std::u16string(s.view());
}

// Runs an in-place operation on a fresh string and returns the text, which lets one expectation
// cover construction, change and result.
template <typename Op>
std::u16string applied(const char16_t *text, Op op)
{
    StrStoreW s(text);
    op(s);
    return str(s);
}

} // namespace

// ---- The same results under every locale ----

namespace {

void expectLocaleIndependentResults()
{
    struct CaseRow {
        const char16_t *text;
        const char16_t *upper;
        const char16_t *lower;
        int upperCount;
    };
    // upperCount is the number of units toUpper() changes, not the length. In the second row "t"
    // and the last e-acute change and the sharp s stays, which makes 2; in the third only the
    // dotless i changes.
    const CaseRow caseRows[] = {
        {u"istanbul", u"ISTANBUL", u"istanbul", 8},             // no dotted capital I
        {u"\u00c9t\u00e9 \u00df", u"\u00c9T\u00c9 \u00df", u"\u00e9t\u00e9 \u00df", 2}, // no SS
        {u"\u0130I\u0131", u"\u0130I\u0049", u"\u0130i\u0131", 1}, // simple mappings only
        {u"\xd83d\xde00x", u"\xd83d\xde00X", u"\xd83d\xde00x", 1}, // surrogates have no case
    };
    for (const CaseRow &row : caseRows) {
        // Two strings from the same text, because both conversions work in place.
        StrStoreW up(row.text), down(row.text);
        EXPECT_EQ(up.toUpper(), row.upperCount);
        EXPECT_EQ(str(up), row.upper);
        down.toLower();
        EXPECT_EQ(str(down), row.lower);
    }
    // White space: no-break space, U+3000 and U+0085 are white space; the
    // same under "C" and "C.UTF-8".
    EXPECT_EQ(applied(u"\u00a0\u3000 a b\u0085\t", [](StrStoreW &s) { s.trim(); }), u"a b");
    EXPECT_EQ(applied(u"x\u00a0\u00a0y", [](StrStoreW &s) { s.collapseWhiteSpace(0); }), u"x y");
    // Comparing ignoring case folds to lower case: "_" sorts before letters.
    EXPECT_LT(compareNoCase(u"a_b", u"ABC"), 0);
    EXPECT_EQ(compareNoCase(u"\u00c9COLE", u"\u00e9cole"), 0);
    EXPECT_EQ(findNoCase(u"CAF\u00c9", u"\u00e9"), 3);
    EXPECT_TRUE(isLetterUnit(u'\u00e9'));
    EXPECT_FALSE(isLetterUnit(u'1'));
    // The first letter of a word is raised and the others are lowered. A word that begins with a
    // digit or a quote is not capitalized: "1st" and "quote" stay as they are.
    EXPECT_EQ(applied(u"hello wORLD 1st \"quote\"", [](StrStoreW &s) { s.capitalizeWords(); }),
              u"Hello World 1st \"quote\"");
}

} // namespace

TEST(TextOperations, SameResultsUnderEveryLocale)
{
    const char *saved = std::setlocale(LC_ALL, nullptr);
    // The pointer from setlocale() may be overwritten by a later call, so the name is copied
    // before the loop changes the locale.
    std::string restore = saved ? saved : "C";
    QLocale savedDefault;
    const char *cLocales[] = {"C", "C.UTF-8", "tr_TR.UTF-8", "de_DE.UTF-8"};
    const QLocale qtLocales[] = {QLocale(QLocale::Turkish, QLocale::Turkey),
                                 QLocale(QLocale::German, QLocale::Germany)};
    // The C locale and Qt's default locale are separate settings that can each influence text
    // functions, so they are tried in all combinations.
    for (const char *name : cLocales) {
        for (const QLocale &qt : qtLocales) {
            SCOPED_TRACE(testing::Message() << name << " / " << qt.name().toStdString());
            std::setlocale(LC_ALL, name); // may be missing: then the previous one stays
            QLocale::setDefault(qt);
            expectLocaleIndependentResults();
        }
    }
    // Both settings are process-wide and would otherwise carry over into tests that run later.
    std::setlocale(LC_ALL, restore.c_str());
    QLocale::setDefault(savedDefault);
}

// ---- Searching ----

TEST(TextOperations, Searching)
{
    struct Row {
        const char *name;
        int actual;
        int expected;
    };
    StrStoreW hay(u"Index.HTML");
    StrStoreW sub(u"ab");
    // In the member find(), flag 2 accepts a match only at the end of the text and 4 ignores case;
    // 6 combines them. Results are offsets in units, or -1. The list searches also return an
    // offset, not an entry number: "htm" in "HTML,htm" is at 5.
    const Row rows[] = {
        {"find", hay.find(u"HTML"), 6},
        {"find with case", hay.find(u"html"), -1},
        {"find ignoring case", hay.find(u"html", 4), 6},
        {"find ending", hay.find(u".HTML", 2), 5},
        {"find ending missed", hay.find(u"Index", 2), -1},
        {"find ending no case", hay.find(u".html", 6), 5},
        {"find empty", hay.find(u""), -1},
        {"findString", findString(u"abcabc", u"ca", 0), 2},
        {"findString null", findString(nullptr, u"a", 0), -1},
        {"findNoCase", findNoCase(u"xxABxx", u"ab"), 2},
        {"findNoCaseFrom", findNoCaseFrom(u"abxxAB", sub, 1), 4},
        {"findNoCaseFrom beyond", findNoCaseFrom(u"ab", sub, 5), -1},
        {"findNoCaseN prefix", findNoCaseN(u"xx-vEOfile", u"-veo", 0, 4), 2},
        {"findNoCaseN partial sub", findNoCaseN(u"xx-vX", u"-vEOfile", 0, 2), 2},
        {"findFrom with case", findFrom(u"aAaA", u"A", 2, 0), 3},
        {"findNoCaseA", findNoCaseA("xxHeLLo", "hello"), 2},
        {"findLast no case", findLast(u"a-A-a", u"A", 0), 4},
        {"findLast with case", findLast(u"a-A-a", u"A", 2), 2},
        {"findLast empty", findLast(u"", u"A", 0), -1},
        {"findChar", findChar(u"a=b=c", u'=', 2), 3},
        {"findChar past end", findChar(u"ab", u'b', 5), -1},
        {"member findLastChar", StrStoreW(u"a/b/c").findLastChar(u'/'), 3},
        {"findInCommaList", StrStoreW(u"htm").findInCommaList(StrStoreW(u"HTML,htm"), 1), 5},
        {"findInCommaList part", StrStoreW(u"htm").findInCommaList(StrStoreW(u"xhtm"), 1), -1},
        {"findInCommaList needs flag", StrStoreW(u"htm").findInCommaList(StrStoreW(u"htm"), 0), -1},
        {"findDelimited", findDelimited(u"abc;ab;x", u"AB", u';', 0), 4},
        {"findDelimited exact first", findDelimited(u"ab;Ab", u"ab", u';', 1), 3},
        {"containsWord", containsWord(u"run -Quiet now", u"-quiet"), 1},
        {"containsWord inside", containsWord(u"run -quieter", u"-quiet"), 0},
        {"containsWord quoted", containsWord(u"x \"-quiet\" y", u"-quiet"), 1},
        {"containsWord later occurrence", containsWord(u"/tmp/-quiet/a.htm -quiet", u"-quiet"), 1},
        {"containsWord empty", containsWord(u"", u"x"), 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;

    const char16_t *findings = u"a.b.c";
    // The free findLastChar() returns a pointer into the text, or null, whereas the member of the
    // same name returns an offset.
    EXPECT_EQ(findLastChar(findings, u'.'), findings + 3);
    EXPECT_EQ(findLastChar(findings, u'x'), nullptr);
    EXPECT_TRUE(containsChar(u"abc", u'c'));
    // The terminating NUL does not count as a character of the text.
    EXPECT_FALSE(containsChar(u"abc", 0));
    // Trailing white space is skipped; a text of blanks alone gives 0, not a blank.
    EXPECT_EQ(StrStoreW(u"ab  \t").lastNonSpaceChar(), u'b');
    EXPECT_EQ(StrStoreW(u"  ").lastNonSpaceChar(), 0);
    EXPECT_TRUE(StrStoreW(u"file.HTM").endsWith(u".htm", true));
    EXPECT_FALSE(StrStoreW(u"file.HTM").endsWith(u".htm"));
    // A string without a buffer ends with nothing, not even the empty text.
    EXPECT_FALSE(StrStoreW_NoPreAlloc().endsWith(u""));
    EXPECT_TRUE(endsWithNoCase(u"a.HTML", u".html"));

    const char16_t *list[] = {u"htm", u"HTML", u"", u"php"};
    EXPECT_TRUE(isStringInList(u"html", list));
    EXPECT_FALSE(isStringInList(u"php", list)); // the list ends at the empty entry
    EXPECT_FALSE(isStringInList(nullptr, list));
    EXPECT_TRUE(StrStoreW(u"HTM").isInListNoCase(list));
    EXPECT_TRUE(startsWithAnyInList(u"HTMLX", list));
    EXPECT_TRUE(StrStoreW(u"AbC").isEqualNoCase(StrStoreW(u"aBc")));
    EXPECT_FALSE(StrStoreW(u"AbC").isEqualNoCase(StrStoreW(u"aBcd")));

    // Entries are tried from the front and the last one must be empty. "v" is also a prefix of the
    // text, but "veofile" stands before it, so the index is 1; longer names have to come before
    // their own prefixes.
    const char16_t *options[] = {u"quit", u"veofile", u"v", u""};
    int index = -1;
    EXPECT_TRUE(matchOption(u"VEOFILE x", options, &index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(matchOption(u"x", options, &index));
}

TEST(TextOperations, XmlNameCharacters)
{
    // The casts keep every element a char16_t; with mixed types the braced list would not compile.
    // The values lie on both sides of the range borders, such as 0x37F inside and 0x37E outside.
    for (char16_t c : {u'a', u'Z', u':', u'_', char16_t(0xC0), char16_t(0x37F), char16_t(0xFFFD)})
        EXPECT_TRUE(isXmlNameStartCharExt(c)) << int(c);
    for (char16_t c : {u'-', u'.', u'5', char16_t(0xB7), char16_t(0xD7), char16_t(0x37E), char16_t(0xD800)})
        EXPECT_FALSE(isXmlNameStartCharExt(c)) << int(c);
    // "-", ".", digits and U+00B7 were refused above as first character but are allowed later in a
    // name. Surrogates stay excluded in both functions.
    for (char16_t c : {u'-', u'.', u'5', char16_t(0xB7), char16_t(0x300), char16_t(0x2040)})
        EXPECT_TRUE(isXmlNameChar(c)) << int(c);
    for (char16_t c : {u' ', u'<', char16_t(0xD7), char16_t(0xDC00), char16_t(0xFFFE)})
        EXPECT_FALSE(isXmlNameChar(c)) << int(c);
}

// ---- Changing the text ----

TEST(TextOperations, Replacing)
{
    struct Row {
        const char *name;
        const char16_t *text;
        const char16_t *find;
        const char16_t *with;
        bool caseSensitive;
        bool firstOnly;
        int count;
        const char16_t *result;
    };
    // The scan continues behind the inserted text. Otherwise replacing "a" with "aa" would find
    // its own output for ever; here "aaa" gives three replacements and six units. A null
    // replacement removes the match, a null or empty search text changes nothing.
    const Row rows[] = {
        {"doubling", u"aaa", u"a", u"aa", true, false, 3, u"aaaaaa"},
        {"first only", u"aaa", u"a", u"aa", true, true, 1, u"aaaa"},
        {"with case", u"aAa", u"A", u"x", true, false, 1, u"axa"},
        {"ignoring case", u"aAa", u"A", u"x", false, false, 3, u"xxx"},
        {"no overlap", u"aaaa", u"aa", u"b", true, false, 2, u"bb"},
        {"remove", u"a-b-c", u"-", nullptr, true, false, 2, u"abc"},
        {"none", u"abc", u"x", u"y", true, false, 0, u"abc"},
        {"empty find", u"abc", u"", u"y", true, false, 0, u"abc"},
        {"null find", u"abc", nullptr, u"y", true, false, 0, u"abc"},
        {"empty text", u"", u"a", u"y", true, false, 0, u""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        StrStoreW s(row.text);
        EXPECT_EQ(s.replace(row.find, row.with, row.caseSensitive, row.firstOnly), row.count);
        EXPECT_EQ(str(s), row.result);
    }

    StrStoreW from(u"a.a.a");
    // Starts at offset 1, so the "a" at 0 stays and those at 2 and 4 are replaced. The false means
    // that "A" matches "a".
    EXPECT_EQ(from.replaceFrom(StrStoreW(u"A"), StrStoreW(u"b"), false, 1), 2);
    EXPECT_EQ(str(from), u"a.b.b");

    StrStoreW last(u"one Two two");
    // Case is ignored, so both "Two" and "two" match and the later one is replaced. The result is
    // 1 for a replacement, 0 for no match and -1 for an empty search text.
    EXPECT_EQ(last.replaceLast(u"TWO", u"2"), 1);
    EXPECT_EQ(str(last), u"one Two 2");
    EXPECT_EQ(last.replaceLast(u"x", u"2"), 0);
    EXPECT_EQ(last.replaceLast(u"", u"2"), -1);
    EXPECT_EQ(last.replaceLast(u"one", nullptr), 1);
    EXPECT_EQ(str(last), u" Two 2");
    EXPECT_EQ(StrStoreW(u"").replaceLast(u"a", u"b"), 0);

    StrStoreW chars(u"a/b/c");
    EXPECT_EQ(chars.replaceChar(u'/', u'\\'), 2);
    EXPECT_EQ(str(chars), u"a\\b\\c");

    // Replacing with a text taken from the string itself.
    StrStoreW self(u"abc");
    // Both arguments point into the string that is being changed: "bc" is replaced by "abc", which
    // gives "aabc". They have to be preserved before the buffer is written or moved.
    EXPECT_EQ(self.replace(self.buffer + 1, self.buffer, true, false), 1);
    EXPECT_EQ(str(self), u"aabc");
}

TEST(TextOperations, CaseAndWhiteSpace)
{
    StrStoreW swap(u"aB1\u00e9");
    // Counts the units that changed: "a", "B" and e-acute, but not the digit.
    EXPECT_EQ(swap.swapCase(), 3);
    EXPECT_EQ(str(swap), u"Ab1\u00c9");

    struct Row {
        const char *name;
        const char16_t *text;
        int flags;
        const char16_t *result;
    };
    // Flag 1 leaves white space inside single or double quotes alone, and flag 2 removes white
    // space instead of leaving one blank per run. A quote that is not closed protects the rest of
    // the text.
    const Row collapse[] = {
        {"runs", u" a  \t b ", 0, u" a b "},
        {"removed", u" a  b ", 2, u"ab"},
        {"quotes kept", u"a  \"b  c\"  'd  e'", 1, u"a \"b  c\" 'd  e'"},
        {"quotes ignored", u"\"b  c\"", 0, u"\"b c\""},
        {"unclosed quote", u"a \"b  c", 1, u"a \"b  c"},
    };
    for (const Row &row : collapse) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(applied(row.text, [&](StrStoreW &s) { s.collapseWhiteSpace(row.flags); }),
                  row.result);
    }
    EXPECT_EQ(applied(u" \t x y \n", [](StrStoreW &s) { s.trimRight(); }), u" \t x y");
    EXPECT_EQ(applied(u"   ", [](StrStoreW &s) { s.trim(); }), u"");
}

TEST(TextOperations, RemoveTagsAndFilters)
{
    // A ">" inside quotes does not end a tag. The opening tag, "</a>" and the unclosed "<br",
    // which is removed up to the end of the text, make three.
    StrStoreW tags(u"a<a href=\"x>y\" title='>'>link</a> b<br");
    EXPECT_EQ(tags.removeTags(), 3);
    EXPECT_EQ(str(tags), u"alink b");
    StrStoreW none(u"plain");
    EXPECT_EQ(none.removeTags(), 0);

    StrStoreW alpha(u"a1-\u00e9\u0141 b");
    EXPECT_TRUE(alpha.removeNonAlpha());
    // Letters outside ASCII are kept; digits, punctuation and blanks go.
    EXPECT_EQ(str(alpha), u"a\u00e9\u0141b");

    struct Row {
        const char16_t *text;
        bool changed;
        const char16_t *result;
    };
    // Text behind the closing quote is dropped along with the quotes. Without a closing quote
    // nothing is changed and the result is false.
    const Row unquotes[] = {
        {u"\"a b\" c", true, u"a b"},
        {u"\"open", false, u"\"open"},
        {u"plain", false, u"plain"},
        {u"\"\"", true, u""},
    };
    for (const Row &row : unquotes) {
        StrStoreW s(row.text);
        EXPECT_EQ(s.unquote(), row.changed) << str(s).size();
        EXPECT_EQ(str(s), row.result);
    }
}

TEST(TextOperations, SubstringsAndTokens)
{
    StrStoreW s(u"0123456789");
    StrStoreW out;
    // First and last offset are both inclusive, and -1 as last offset means up to the end. A last
    // offset before the first gives an empty string.
    out.setSubstring(s, 2, 4);
    EXPECT_EQ(str(out), u"234");
    out.setSubstring(s, 7, -1);
    EXPECT_EQ(str(out), u"789");
    out.setSubstring(s, 5, 2);
    EXPECT_EQ(str(out), u"");
    // Source and destination are the same object, so the units must be read before the text is
    // overwritten.
    s.setSubstring(s, 1, 3);
    EXPECT_EQ(str(s), u"123");

    struct Row {
        const char *name;
        const char16_t *source;
        int flags;
        const char16_t *token;
        const char16_t *rest;
    };
    // Flag 1 removes the token from the source, 2 lets a quoted part contain blanks and 4 drops
    // its quotes. A tab ends the token even inside quotes. The blank behind the token stays in the
    // rest, while outer white space goes.
    const Row rows[] = {
        {"plain", u"  -open file.htm ", 1, u"-open", u" file.htm"},
        {"source kept", u"word rest", 0, u"word", u"word rest"},
        {"quote is ordinary", u"\"a b\" c", 1, u"\"a", u" b\" c"},
        {"quoted", u"\"a b\" c", 3, u"\"a b\"", u" c"},
        {"quoted and unquoted", u"\"a b\" c", 7, u"a b", u" c"},
        {"tab ends a quoted part", u"\"a\tb\" c", 3, u"\"a", u"\tb\" c"},
        {"empty", u"   ", 1, u"", u""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The token starts with old text, so the row of blanks shows that a missing token leaves
        // it empty.
        StrStoreW source(row.source), token(u"old");
        token.getFirstToken(source, row.flags);
        EXPECT_EQ(str(token), row.token);
        if (row.flags & 1) {
            EXPECT_EQ(str(source), row.rest);
        }
    }
}

TEST(TextOperations, Cutting)
{
    struct Row {
        const char *name;
        const char16_t *text;
        unsigned n;
        int flags;
        int result;
        const char16_t *after;
    };
    // Flag 1 cuts n units from the end and 4 from the start, limited to the length: 5 of 3 gives
    // 3. Flag 2 ignores n and cuts leading blanks and bars, but leaves a text made of nothing else
    // unchanged.
    const Row rows[] = {
        {"last", u"abcdef", 2, 1, 2, u"abcd"},
        {"first", u"abcdef", 2, 4, 2, u"cdef"},
        {"all", u"abc", 5, 1, 3, u""},
        {"none", u"abc", 0, 1, 0, u"abc"},
        {"leading bars", u" | |x|", 0, 2, 4, u"x|"},
        {"only bars", u" | ", 0, 2, 0, u" | "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        StrStoreW s(row.text);
        EXPECT_EQ(s.cutChars(row.n, row.flags), row.result);
        EXPECT_EQ(str(s), row.after);
    }

    StrStoreW url(u"page.html#top#end");
    StrStoreW fragment;
    // The cut is made at the last "#", so "#top" stays. The result counts the "#" itself: "#end"
    // is 4 units. The output argument may be left out.
    EXPECT_EQ(url.cutFragment(&fragment), 4);
    EXPECT_EQ(str(url), u"page.html#top");
    EXPECT_EQ(str(fragment), u"#end");
    EXPECT_EQ(StrStoreW(u"none").cutFragment(), 0);

    StrStoreW t(u"a=b=c");
    // Cuts at the first match and returns its offset, here 1. A missing character gives -1 and
    // leaves the text alone, which keeps it apart from a match at offset 0.
    EXPECT_EQ(t.truncateAtChar(u'='), 1);
    EXPECT_EQ(str(t), u"a");
    EXPECT_EQ(t.truncateAtChar(u'='), -1);
    StrStoreW slash(u"dir/");
    EXPECT_EQ(slash.removeTrailingChar(u'/'), 1);
    EXPECT_EQ(slash.removeTrailingChar(u'/'), 0);
    StrStoreW suffix(u"name.HTML");
    EXPECT_EQ(suffix.removeSuffixNoCase(u".html"), 5);
    EXPECT_EQ(str(suffix), u"name");
    EXPECT_EQ(suffix.removeSuffixNoCase(StrStoreW(u"")), 0);
    StrStoreW back(u"C:\\dir\\file");
    // With 0 the last backslash is kept, with 1 it goes too. The second call therefore meets the
    // backslash left by the first one and removes just that.
    EXPECT_TRUE(back.truncateAtLastBackslash(0));
    EXPECT_EQ(str(back), u"C:\\dir\\");
    EXPECT_TRUE(back.truncateAtLastBackslash(1));
    EXPECT_EQ(str(back), u"C:\\dir");
    EXPECT_FALSE(StrStoreW(u"x").truncateAtLastBackslash(0));
}

TEST(TextOperations, PathPartsAndExtensions)
{
    struct PartRow {
        const char16_t *text;
        int flags;
        int result;
        const char16_t *after;
    };
    const PartRow parts[] = {
        {u"http://host", 2, 0, u"http://host"},
        {u" http://host/ ", 2, 0, u"http://host"},
        {u"http://host/dir/page", 2, 1, u"http://host/dir"},
        {u"/home/user/", 2, 1, u"/home"},
        {u"file", 2, 0, u"file"},
        {u"a\\b", 1, 1, u"a"},
        {u"a/b", 0, -1, u"a/b"},
        {u"x//y//z", 2, 1, u"x//y/"},
    };
    for (const PartRow &row : parts) {
        StrStoreW s(row.text);
        EXPECT_EQ(s.removeLastPathPart(row.flags), row.result) << str(s).size();
        EXPECT_EQ(str(s), row.after);
    }

    struct ExtRow {
        const char16_t *path;
        int flags;
        const char16_t *ext;
    };
    // Flag 2 ends the search at "/", 1 at "\", and 4 leaves out query and fragment. Flag 8 steps
    // over a language suffix, but only if another extension stands before it: "index.html.en"
    // gives "html", "readme.en" still gives "en".
    const ExtRow exts[] = {
        {u"index.html", 0, u"html"},
        {u"a.b/c", 0, u"b/c"},
        {u"a.b/c", 2, u""},
        {u"a.b\\c", 1, u""},
        {u"index.html.pt-br", 8 | 2, u"html"},
        {u"index.html.en", 8, u"html"},
        {u"readme.en", 8, u"en"},
        {u"index.html.en", 0, u"en"},
        {u"http://h/x.php?a=b.c#f.g", 4 | 2, u"php"},
        {u"http://h/dir/?q=1.2", 4 | 2, u""},
        {u"noext", 2, u""},
    };
    for (const ExtRow &row : exts) {
        StrStoreW out(u"old");
        out.extractExtension(StrStoreW(row.path), row.flags);
        EXPECT_EQ(str(out), row.ext) << row.flags;
    }

    StrStoreW charset;
    // The parameter name is matched ignoring case, the value keeps its own case and ends at the
    // semicolon.
    EXPECT_EQ(std::u16string(charset.extractCharset(u"text/html; Charset=UTF-8; x")), u"UTF-8");
    charset.extractCharset(u"text/html; charset=Shift_JIS");
    EXPECT_EQ(str(charset), u"Shift_JIS");
    charset.extractCharset(u"text/html");
    // Without a charset parameter the old value is cleared, so a name from an earlier header is
    // not reused.
    EXPECT_EQ(str(charset), u"");
    // Quoted names and the punctuation of registered names.
    charset.extractCharset(u"text/html; charset=\"utf-8\"");
    EXPECT_EQ(str(charset), u"utf-8");
    charset.extractCharset(u"text/plain; charset='ISO_8859-1:1987'");
    EXPECT_EQ(str(charset), u"ISO_8859-1:1987");
    charset.extractCharset(u"text/plain;charset=ANSI_X3.4-1968");
    EXPECT_EQ(str(charset), u"ANSI_X3.4-1968");

    EXPECT_EQ(str(pluralize(u"file", 2)), u"files");
    EXPECT_EQ(str(pluralize(u"file", 1)), u"file");
    EXPECT_EQ(str(pluralize(nullptr, 2)), u"");

    // The extension is added only if the last path part has none. A final dot is used and not
    // doubled, and the dot in "dir.d" does not count because it belongs to a directory.
    EXPECT_EQ(str(addDefaultExtension(u"/tmp/page", u"htm", 0)), u"/tmp/page.htm");
    EXPECT_EQ(str(addDefaultExtension(u"/tmp/page.", u"htm", 0)), u"/tmp/page.htm");
    EXPECT_EQ(str(addDefaultExtension(u"/tmp/page.css", u"htm", 0)), u"/tmp/page.css");
    EXPECT_EQ(str(addDefaultExtension(u"/tmp/dir.d/page", u"htm", 0)), u"/tmp/dir.d/page.htm");
    EXPECT_EQ(str(addDefaultExtension(u"/tmp/page", u"", 0)), u"/tmp/page");
    vandrel::test::FreshEnvironment env;
    std::string existing = (env.root() / "README").string();
    vandrel::test::writeBytes(existing, "x");
    // Widens byte by byte, which gives the right path as long as it is plain ASCII.
    std::u16string existing16(existing.begin(), existing.end());
    // With 1 the path of a file that exists is left as it is, so "README" stays reachable. With 0
    // the extension is added whether or not the file exists.
    EXPECT_EQ(str(addDefaultExtension(existing16.c_str(), u"txt", 1)), existing16);
    EXPECT_EQ(str(addDefaultExtension(existing16.c_str(), u"txt", 0)), existing16 + u".txt");
}

// ---- Switches ----

TEST(TextOperations, TakeSwitch)
{
    // The order matters: "open" must stand before "o", or "-openfile.htm" would be taken as "o"
    // with the value "penfile.htm". The empty entry ends the list.
    const char16_t *names[] = {u"open", u"o", u"veofile", u""};
    struct Row {
        const char *name;
        const char16_t *text;
        int flags;
        int result;
        const char16_t *switchName;
        const char16_t *value;
        const char16_t *rest;
    };
    // A value may follow the name directly or after white space, quoted or not; an unclosed quote
    // reaches to the end. Flag 1 also removes the white space before the rest. If no switch
    // matches, the text stays as it was.
    const Row rows[] = {
        {"bare value", u"  -OPEN file.htm  more", 1, 1, u"open", u"file.htm", u"more"},
        {"rest keeps white space", u"-open file.htm  more", 0, 1, u"open", u"file.htm", u"  more"},
        {"double quoted", u"-open \"a b.htm\" x", 1, 1, u"open", u"a b.htm", u"x"},
        {"single quoted", u"-open 'a b.htm'", 1, 1, u"open", u"a b.htm", u""},
        {"unclosed quote", u"-open \"a b", 1, 1, u"open", u"a b", u""},
        {"value directly after", u"-openfile.htm", 1, 1, u"open", u"file.htm", u""},
        {"prefix of the name", u"-ofile x", 1, 1, u"o", u"file", u"x"},
        {"no value", u"-veofile", 1, 1, u"veofile", u"", u""},
        {"no dash", u"open x", 1, 0, u"", u"", u"open x"},
        {"unknown", u"-zzz x", 1, 0, u"", u"", u"-zzz x"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Name and value hold text beforehand, so the rows with result 0 show that both are
        // emptied when nothing is found.
        StrStoreW text(row.text), name(u"n"), value(u"v");
        EXPECT_EQ(text.takeSwitch(name, value, names, row.flags), row.result);
        EXPECT_EQ(str(name), row.switchName);
        EXPECT_EQ(str(value), row.value);
        EXPECT_EQ(str(text), row.rest);
    }
}

TEST(TextOperations, ParseToken)
{
    struct Row {
        const char16_t *text;
        int result;
        const char16_t *token;
        const char16_t *next;
    };
    // The result tells how the token was written: 0 plain, 1 in double quotes, 2 in single quotes,
    // -1 if there is none. An unclosed quote ends with the text.
    const Row rows[] = {
        {u"  word rest", 0, u"word", u" rest"},
        {u"\"two words\" x", 1, u"two words", u" x"},
        {u"'open", 2, u"open", u""},
        {u"\"\" x", 1, u"", u" x"},
        {u"   ", -1, nullptr, nullptr},
    };
    for (const Row &row : rows) {
        const char16_t *position = row.text, *last = nullptr, *next = nullptr;
        EXPECT_EQ(parseToken(&position, &last, &next), row.result);
        // The expected texts are null in the row without a token and must not be used to build
        // strings.
        if (row.result < 0)
            continue;
        // last points to the final unit of the token, not behind it. For an empty quoted token it
        // stands one unit before position, which gives length 0.
        EXPECT_EQ(std::u16string(position, std::size_t(last + 1 - position)), row.token);
        EXPECT_EQ(std::u16string(next), row.next);
    }
}

TEST(TextOperations, RemoveSwitchTakesTheWholeWord)
{
    struct Row {
        const char *name;
        const char16_t *text;
        int result;
        const char16_t *after;
    };
    // The result is 2 for a removed switch and 1 if none was found. White space behind the word
    // goes with it, white space before it stays, so a switch at the end leaves "a.htm ".
    const Row rows[] = {
        {"plain", u"a.htm -Quiet b.htm", 2, u"a.htm b.htm"},
        {"quoted", u"a.htm \"-quiet\" b.htm", 2, u"a.htm b.htm"},
        {"at the start", u"-quiet a.htm", 2, u"a.htm"},
        {"at the end", u"a.htm -quiet", 2, u"a.htm "},
        // A path holding the word comes first; the real switch goes.
        {"path first", u"/tmp/-quiet/a.htm -quiet", 2, u"/tmp/-quiet/a.htm "},
        {"only inside a path", u"/tmp/-quiet/a.htm", 1, u"/tmp/-quiet/a.htm"},
        {"absent", u"a.htm", 1, u"a.htm"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        StrStoreW s(row.text);
        // containsWord() and removeSwitch() must agree on what a whole word is; otherwise a switch
        // could be detected but not taken out.
        EXPECT_EQ(containsWord(row.text, u"-quiet"), row.result == 2 ? 1 : 0);
        EXPECT_EQ(s.removeSwitch(u"-quiet", 1), row.result);
        EXPECT_EQ(str(s), row.after);
    }
}

// ---- Numbers ----

TEST(TextOperations, ValidateNumber)
{
    struct Row {
        const char16_t *text;
        int flags;
        int result;
    };
    // Without 0x100 the result is 1 for a number and 0 for none. With it, 0 means valid and a
    // negative code tells why not: -2 misplaced minus, -3 second point, -4, -5 and -6 a required
    // minus, point or percent sign missing, -7 text left over, -8 no digit.
    const Row rows[] = {
        {u"123", 0, 1},
        {u"12a", 0, 0},
        {u"", 0, 0},
        {u"-1", 0, 0},
        {u"12.5%", 0x154, 0},
        {u"1-2", 0x154, -2},
        {u"--1", 0x154, -2},
        {u"1.2.3", 0x154, -3},
        {u"150%", 0x354, 1},
        {u"50%", 0x354, 0},
        {u"-150%", 0x354, 0},
        {u"150", 0x354, 0},
        {u"5", 0x108, -4},
        {u"-5", 0x108, 0},
        {u"5", 0x120, -5},
        {u"5.5", 0x120, 0},
        {u"5", 0x180, -6},
        {u"5%", 0x1C0, 0},
        {u"-", 0x104, -8},
        {u"%", 0x140, -8},
        {u"5 x", 0x100, -7},
        {u"5 x", 0x500, 0},
        {u" \t5\r\n", 0x103, 0},
        {u"\v5", 0x101, -7},
        {u"5%  ", 0x142, 0},
        {u"abc", 0x100, -7}, // no digit, then text left: the later code wins
    };
    for (const Row &row : rows)
        EXPECT_EQ(validateNumber(row.text, row.flags), row.result)
            << std::string(row.text, row.text + textLength(row.text)) << " flags " << row.flags;

    const char16_t *text = u"  42 rest";
    const char16_t *end = nullptr;
    EXPECT_EQ(validateNumber(text, 0x401, &end), 1);
    // The end pointer stands behind the number: two blanks and two digits make offset 4. If the
    // text is refused it is set to null, so it must be checked before use.
    EXPECT_EQ(end, text + 4);
    EXPECT_EQ(validateNumber(u"x", 0, &end), 0);
    EXPECT_EQ(end, nullptr);
}

// ---- Date and time ----

namespace {

// 7 March 2026, 15:04:09.
SystemTime sampleTime()
{
    // Month, day, minute and second have one digit, which makes padding visible, and hour 15 tells
    // the 12-hour forms from the 24-hour ones: "h" gives 3 and "HH" gives 15.
    SystemTime t;
    t.year = 2026;
    t.month = 3;
    t.day = 7;
    t.hour = 15;
    t.minute = 4;
    t.second = 9;
    return t;
}

} // namespace

TEST(TextOperations, DateAndTimePictures)
{
    const SystemTime t = sampleTime();
    struct Row {
        bool date;
        const char16_t *picture;
        const char16_t *result;
    };
    // Quoted text is copied, with two quotes inside it standing for one. Letters of the other kind
    // are literal: a date picture leaves "h:m" alone and a time picture leaves "d". The era "gg"
    // gives nothing, but the blank behind it stays.
    const Row rows[] = {
        {true, u"dd/MM/yyyy", u"07/03/2026"},
        {true, u"d.M.yy", u"7.3.26"},
        {true, u"y", u"26"},
        {true, u"'Day' d 'of' M", u"Day 7 of 3"},
        {true, u"'it''s' d", u"it's 7"},
        {true, u"gg yyyy", u" 2026"},
        {true, u"d h:m", u"7 h:m"},
        {false, u"HH:mm:ss", u"15:04:09"},
        {false, u"h:mm", u"3:04"},
        {false, u"hh 'o''clock'", u"03 o'clock"},
        {false, u"H d", u"15 d"},
    };
    for (const Row &row : rows) {
        StrStoreW out;
        if (row.date)
            formatDate(out, row.picture, &t);
        else
            formatTime(out, row.picture, &t);
        EXPECT_EQ(str(out), row.result);
    }
    StrStoreW out;
    // Values outside their range raise nothing. The message is put into the output in place of the
    // date, so a caller who needs to tell the two apart has to compare the text.
    SystemTime bad = t;
    bad.month = 13;
    EXPECT_EQ(str(formatDate(out, u"dd", &bad)), u"error getting date or in date format");
    bad = t;
    bad.hour = 25;
    EXPECT_EQ(str(formatTime(out, u"HH", &bad)), u"error getting time or in time format");
    // The picture itself is valid, being one quoted text; it is refused for its length alone.
    std::u16string tooLong(300, u'x');
    EXPECT_EQ(str(formatDate(out, (u"'" + tooLong + u"'").c_str(), &t)),
              u"error getting date or in date format");
    // Null picture: the locale's long form; null time: now.
    EXPECT_GT(formatDate(out, nullptr, nullptr).length, 0u);
    EXPECT_NE(str(out), u"error getting date or in date format");
    EXPECT_GT(formatTime(out, nullptr, &t).length, 0u);
}

TEST(TextOperations, DateAndTimeWithoutPictureTakeTheSystemsDefaultForms)
{
    // The long date and the time with seconds, never a time-zone name.
    const SystemTime t = sampleTime();
    const QDateTime moment(QDate(2026, 3, 7), QTime(15, 4, 9));
    StrStoreW out;
    formatTime(out, nullptr, &t);
    // Copied before the next call, because the same output string is then overwritten with the
    // date.
    const QString time = out.toQString();
    formatDate(out, nullptr, &t);
    const QString date = out.toQString();
    // Looks for minute and second only: the hour may be written as 15 or as 3, depending on the
    // system's locale.
    EXPECT_TRUE(time.contains(QStringLiteral("04")) && time.contains(QStringLiteral("09"))) << time.toStdString();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (QTimeZone::NameType type : {QTimeZone::LongName, QTimeZone::ShortName, QTimeZone::OffsetName}) {
        const QString name = zone.displayName(moment, type);
        // Qt may have no name of a given type, and contains() is true for an empty string, so an
        // empty name would fail the check without cause.
        if (!name.isEmpty()) {
            EXPECT_FALSE(time.contains(name)) << time.toStdString();
        }
    }
    EXPECT_FALSE(time.contains(moment.timeZoneAbbreviation())) << time.toStdString();
    // No blank may be left at either end, for example where a zone name was taken off.
    EXPECT_EQ(time, time.trimmed());
    EXPECT_EQ(date, QLocale::system().toString(QDate(2026, 3, 7), QLocale::LongFormat));
    EXPECT_TRUE(date.contains(QStringLiteral("2026"))) << date.toStdString();
}

TEST(TextOperations, FileWriteTime)
{
    vandrel::test::FreshEnvironment env;
    std::string file = (env.root() / "f.txt").string();
    vandrel::test::writeBytes(file, "hello");
    std::u16string path(file.begin(), file.end());
    // Starts at 99 and ok at false, so the expected values show that the call has written both.
    uint32_t high = 99;
    bool ok = false;
    FileTime t = getFileWriteTime(path.c_str(), &high, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(high, 0u);
    // After 2020-01-01 (132223104000000000) in 100-ns units since 1601.
    EXPECT_GT(t, 132223104000000000ull);
    // Set to true first, so that the failing call has to clear it. The null pointer shows that the
    // high part may be left out; the time returned is then 0.
    ok = true;
    EXPECT_EQ(getFileWriteTime(u"/nonexistent/x", nullptr, &ok), 0u);
    EXPECT_FALSE(ok);
}
