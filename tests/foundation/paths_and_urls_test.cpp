/*
 * Path and URL operations are run from tables of inputs with expected results. Most are methods of
 * StrStoreW that write their result into the string itself, so a string can be used again from one
 * call to the next. combinePath and normalizeDots empty the string when they fail, whereas
 * fileUrlToPath leaves text it cannot convert as it was. A call without a usable separator choice
 * throws an Exception instead of returning a code.
 */
#include "foundation/PathsAndUrls.h"

#include "foundation/Exception.h"
#include "foundation/StrStoreW.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Used for failure messages only. Each UTF-16 unit outside ASCII becomes "?", so an emoji prints
// as two.
std::string narrow(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? char(c) : '?';
    return out;
}

struct CombineCase {
    const char16_t *base;
    const char16_t *relative;
    int flags;
    int result;
    const char16_t *expected;
};

TEST(CombinePath, RelativeNamesAgainstPathsAndUrls)
{
    // Flag 1 works with backslashes, flag 2 with slashes, and 0x80 takes the separator from the
    // base. Flag 4 says that the base ends in a file name to be dropped: with it
    // "/home/ann/site/index.html" loses "index.html", without it "/home/ann/site" is kept whole.
    // Flag 8 turns the slashes of the relative part into backslashes. With 0x20 a bare fragment is
    // put behind the full base, query included. With 0x10 the base comes back unchanged. Result -1
    // means ".." went above the root or host, -3 that the base itself does.
    const CombineCase cases[] = {
        // Backslash paths, as the text operation keeps them.
        {u"C:\\site\\pages\\index.html", u"..\\img\\a.png", 5, 0, u"C:\\site\\img\\a.png"},
        {u"C:\\site\\pages\\index.html", u"\\x.html", 5, 0, u"C:\\x.html"},
        {u"C:\\site\\pages\\index.html", u"..\\..\\..\\x", 5, -1, u""},
        // Linux paths ("/" separators: flags 6).
        {u"/home/ann/site/index.html", u"img/a.png", 6, 0, u"/home/ann/site/img/a.png"},
        {u"/home/ann/site/index.html", u"./img/../b.png", 6, 0, u"/home/ann/site/b.png"},
        {u"/home/ann/site/index.html", u"../../x", 6, 0, u"/home/x"},
        {u"/home/ann/site/index.html", u"../../../x", 6, 0, u"/x"},
        {u"/home/ann/site/index.html", u"../../../../x", 6, -1, u""},   // ".." above the root
        {u"/home/ann/site/index.html", u"/etc/x", 6, 0, u"/etc/x"},
        {u"/home/ann/site/", u"a.html", 6, 0, u"/home/ann/site/a.html"},
        {u"/home/ann/site", u"a.html", 2, 0, u"/home/ann/site/a.html"},
        {u"/home/ann/site", u"  a.html  ", 2, 0, u"/home/ann/site/a.html"},
        {u"/home//ann/site", u"../x", 2, 0, u"/home//ann/x"},             // empty part kept
        {u"/home/ann/site", u"", 2, 0, u"/home/ann/site/"},                // empty reference
        {u"/a/b/index.html", u"#top", 0x26, 0, u"/a/b/index.html#top"},
        // URLs.
        {u"http://host/dir/page.html?x=1", u"#top", 0x26, 0, u"http://host/dir/page.html?x=1#top"},
        {u"http://host/dir/page.html?x=1", u"#top", 6, 0, u"http://host/dir/#top"},
        {u"http://host/dir/page.html?x=1", u"other.html", 6, 0, u"http://host/dir/other.html"},
        {u"http://host/dir/page.html", u"../up.html", 6, 0, u"http://host/up.html"},
        {u"http://host/dir/page.html", u"../../up.html", 6, -1, u""},
        {u"http://host/dir/page.html", u"/root.html", 6, 0, u"http://host/root.html"},
        {u"http://host/dir/page.html", u"//other.org/x", 6, 0, u"http://other.org/x"},
        {u"https://host/dir/", u"//other.org", 6, 0, u"https://other.org/"},
        {u"C:\\site\\a.html", u"//server/x", 5, 0, u"file://server/x"},
        {u"http://host/dir/page.html", u"mailto:x@y", 6, 0, u"mailto:x@y"},
        {u"http://host/dir/page.html", u"https://o.org/a/./b", 6, 0, u"https://o.org/a/b"},
        {u"http://host/dir/page.html", u"b.html", 0x16, 0, u"http://host/dir/page.html"},
        {u"C:\\a\\b\\c.html", u"x/y.html", 0x0D, 0, u"C:\\a\\b\\x\\y.html"},
        {u"/a/b/c.html", u"d.html", 0x84, 0, u"/a/b/d.html"},
        {u"C:\\a\\c.html", u"d.html", 0x84, 0, u"C:\\a\\d.html"},
        {u"/a/../../b", u"c", 2, -3, u""},                                   // base cannot be normalised
    };
    for (const auto &c : cases) {
        // The old content shows that a failed call really empties the string and does not just
        // leave it alone.
        StrStoreW s(u"previous");
        EXPECT_EQ(s.combinePath(c.base, c.relative, c.flags), c.result) << narrow(c.base) << " + " << narrow(c.relative);
        EXPECT_EQ(s.view(), std::u16string_view(c.expected)) << narrow(c.base) << " + " << narrow(c.relative);
    }
    StrStoreW s;
    try {
        // Flag 4 alone names no separator. 0x84 in the table is accepted because 0x80 finds one in
        // the base.
        s.combinePath(u"/a", u"b", 4);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u"2012121100: flag 1 or 2 is required");
    }
}

TEST(NormalizeDots, SegmentsAndFailures)
{
    struct Case {
        const char16_t *text;
        int mode;
        const char16_t *expected;
        int outcome;
    };
    // Mode 1 handles backslashes and mode 2 slashes; the other kind is ordinary text. A ".."
    // removes itself and the segment before it, so "/a/b/../c" becomes "/a/c". The first segment
    // of a relative path cannot be removed, so "a/../b" fails with -2. A dot segment counts only
    // with a separator behind it, which is why a trailing "." or ".." stays.
    const Case cases[] = {
        {u"a/./b", 2, u"a/b", 0},
        {u"a/../b", 2, u"", -2},
        {u"/a/b/../c", 2, u"/a/c", 0},
        {u"/a/b/..", 2, u"/a/b/..", 0},          // trailing ".." stays
        {u"/a/b/.", 2, u"/a/b/.", 0},
        {u"/../x", 2, u"", -2},                   // above the root
        {u"http://h/../x", 2, u"", -2},           // the scheme's "//" is never removed
        {u"http://h/a/../x", 2, u"http://h/x", 0},
        {u"a\\.\\b\\..\\c", 1, u"a\\c", 0},
        {u"a/./b", 1, u"a/./b", 0},               // other separator: untouched
        {u"//./", 2, u"//", 0},
        {u"", 2, u"", 0},
    };
    for (const auto &c : cases) {
        StrStoreW s;
        // No case expects 99, so the check also proves that the outcome is written on success.
        int outcome = 99;
        s.normalizeDots(c.text, c.mode, &outcome);
        EXPECT_EQ(s.view(), std::u16string_view(c.expected)) << narrow(c.text);
        EXPECT_EQ(outcome, c.outcome) << narrow(c.text);
    }
    StrStoreW s;
    try {
        s.normalizeDots(u"a", 3, nullptr);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u"2012121102");
    }
}

TEST(PathsAndUrls, NamesQueriesAndFragments)
{
    StrStoreW s;
    s.extractUrlFileName(u"http://h/dir/page.html?x=1", 0);
    EXPECT_EQ(s.view(), u"page.html");
    s.extractUrlFileName(u"http://h/dir/", 0);
    // With nothing behind the last slash, the last directory is returned together with its slash.
    // The query is cut off even with flag 0, the fragment only with flag 2.
    EXPECT_EQ(s.view(), u"dir/");
    s.extractUrlFileName(u"http://h/dir/page.html#top", 2);
    EXPECT_EQ(s.view(), u"page.html");
    s.extractUrlFileName(u"http://h/dir/page.html#top", 0);
    EXPECT_EQ(s.view(), u"page.html#top");
    s.extractUrlFileName(u"", 0);
    EXPECT_EQ(s.view(), u"");

    // The result is 1 if a separator was found and 0 if the whole text was taken. The second
    // argument makes ":" a separator too.
    EXPECT_EQ(s.extractFileName(u"/home/ann/a.html", false), 1);
    EXPECT_EQ(s.view(), u"a.html");
    EXPECT_EQ(s.extractFileName(u"odd:name.txt", false), 0);   // ":" is a file-name character
    EXPECT_EQ(s.view(), u"odd:name.txt");
    EXPECT_EQ(s.extractFileName(u"mailto:x", true), 1);
    EXPECT_EQ(s.view(), u"x");
    EXPECT_EQ(s.extractFileName(nullptr, true), 0);
    EXPECT_EQ(s.view(), u"");

    // The fragment is cut at the last "#" and the query at the first "?", so "p?q=1?r" loses
    // everything from "?q" on.
    s.setWithoutFragment(u"a#b#c");
    EXPECT_EQ(s.view(), u"a#b");
    // Source and target are the same memory here, so the method must not clear the string before
    // reading it.
    s.setWithoutFragment(s.buffer); // in place
    EXPECT_EQ(s.view(), u"a");
    s.setWithoutQuery(u"p?q=1?r");
    EXPECT_EQ(s.view(), u"p");

    // A colon counts when no slash comes before it, and leading blanks are skipped. A drive letter
    // therefore passes as a scheme, and isDrivePath is needed to tell the two apart.
    EXPECT_TRUE(hasScheme(u" http://x"));
    EXPECT_TRUE(hasScheme(u"C:\\x"));
    EXPECT_FALSE(hasScheme(u"/a:b"));
    EXPECT_FALSE(hasScheme(u"a/b"));
    EXPECT_FALSE(hasScheme(nullptr));
    // Mode 1 asks for a backslash behind the colon, while mode 2 also takes "C:x".
    EXPECT_TRUE(isDrivePath(u"C:\\x", 1));
    EXPECT_FALSE(isDrivePath(u"C:x", 1));
    EXPECT_TRUE(isDrivePath(u"C:x", 2));
    EXPECT_FALSE(isDrivePath(u"/x", 2));
    EXPECT_FALSE(isDrivePath(u"C:\\x", 0));
}

TEST(PathsAndUrls, FileUrlsBecomeDecodedPaths)
{
    struct Case {
        const char16_t *url;
        int result;
        const char16_t *expected;
    };
    // The scheme may be in any letter case, but a slash must follow the colon, so "file:x" is left
    // alone. Escapes are decoded as UTF-8 bytes: "%C3%A9" gives one letter. "+" is not a blank
    // here, and "%00" stays as written, since a NUL would end the path early for code that reads
    // up to the terminator.
    const Case cases[] = {
        {u"file:///home/ann/a%20b.html", 1, u"/home/ann/a b.html"},
        {u"FILE:/home/ann/caf%C3%A9+x.html", 1, u"/home/ann/caf\u00e9+x.html"},
        {u"file:///tmp/%E4%B8%AD/%00x", 1, u"/tmp/\u4e2d/%00x"},
        {u"file:///tmp/plain", 1, u"/tmp/plain"},
        {u"http://x/y", 0, u"http://x/y"},
        {u"file:x", 0, u"file:x"},
    };
    for (const auto &c : cases) {
        StrStoreW s(c.url);
        EXPECT_EQ(s.fileUrlToPath(), c.result) << narrow(c.url);
        EXPECT_EQ(s.view(), std::u16string_view(c.expected)) << narrow(c.url);
    }
}

TEST(PathsAndUrls, FullPathAndLinks)
{
    StrStoreW s(u"http://host/a/../b");
    s.makeFullPath();
    // A URL is left as it is, even with ".." in it. Only the relative path below is joined to the
    // current directory and cleaned.
    EXPECT_EQ(s.view(), u"http://host/a/../b");
    s.setString(u"a/./b/../c.txt");
    s.makeFullPath();
    // Worked out at run time, because the result depends on the directory the test is started
    // from.
    const QString expected = QDir::cleanPath(QDir::currentPath() + "/a/c.txt");
    EXPECT_EQ(s.toQString(), expected);

    struct Case {
        const char16_t *text;
        bool escape;
        const char16_t *expected;
    };
    // A full stop or comma behind the address stays outside the link, and so does a second "#". A
    // valid escape such as "%2F" belongs to the address, but "%zz" ends it. With escape on, "&"
    // becomes "&amp;" in the href alone, and the visible text keeps the plain "&". A scheme with
    // nothing behind it is not linked.
    const Case cases[] = {
        {u"See http://x.org/a.", true, u"See <a href=\"http://x.org/a\">http://x.org/a</a>."},
        {u"HTTPS://x.org/?a=1&b=2#f#g", true,
         u"<a href=\"HTTPS://x.org/?a=1&amp;b=2#f\">HTTPS://x.org/?a=1&b=2#f</a>#g"},
        {u"https://x.org/?a=1&b=2", false, u"<a href=\"https://x.org/?a=1&b=2\">https://x.org/?a=1&b=2</a>"},
        {u"only http:// here", true, u"only http:// here"},
        {u"(http://x.org/a%2Fb%zz)", true, u"(<a href=\"http://x.org/a%2Fb\">http://x.org/a%2Fb</a>%zz)"},
        {u"http://a.org, http://b.org\U0001F600", true,
         u"<a href=\"http://a.org\">http://a.org</a>, <a href=\"http://b.org\">http://b.org</a>\U0001F600"},
        {u"no links", true, u"no links"},
        {u"x\"http://a.org/\"y", true, u"x\"<a href=\"http://a.org/\">http://a.org/</a>\"y"},
    };
    for (const auto &c : cases) {
        StrStoreW t(c.text);
        t.linkifyUrls(c.escape);
        EXPECT_EQ(t.view(), std::u16string_view(c.expected)) << narrow(c.text);
    }
}

} // namespace
