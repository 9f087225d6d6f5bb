/*
 * Text goes into a store through addText, is cut into lines, and comes back as lines, joined text,
 * tokens or pieces delimited by the cursor. Each test builds its own stores with add and compares
 * their content through linesOf. The line calls at and getLine count from 0, while the cursor
 * counts lines and columns from 1. Reading calls move the cursor, so the order of the checks in
 * the tokenizer and cursor test matters.
 */
#include "foundation/FileStoreW.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> linesOf(const FileStoreW &store)
{
    std::vector<std::u16string> lines;
    for (uint32_t i = 0; i < store.count; ++i)
        lines.emplace_back(store.at(i)->view());
    return lines;
}

// addText takes the pointer by reference and sets it to null, so the caller must neither use nor
// delete the string afterwards. A null text is passed on as a null string, which the store accepts
// as one empty line.
void add(FileStoreW &store, const char16_t *text, int flags)
{
    StrStoreW *s = text ? new StrStoreW(text) : nullptr;
    store.addText(s, flags);
    EXPECT_EQ(s, nullptr);
}

TEST(FileStore, AddTextCutsAndJoins)
{
    struct Case {
        std::vector<std::pair<const char16_t *, int>> calls;
        std::vector<std::u16string> lines;
    };
    // One line end after the last line adds nothing: "a\n\n" gives "a" and "", not three lines.
    // Flag 1 leaves the last line open for the next call, where 0x10 puts in a space unless one is
    // there and 0x20 starts a new line anyway. Flag 4 joins only if the text did not end in a line
    // end. Flag 2 turns "&amp;lt;" all the way into "<", flag 8 stops at "&lt;".
    const Case cases[] = {
        {{{u"a\r\nb\n\rc\rd", 0}}, {u"a", u"b", u"c", u"d"}},
        {{{u"a\n\n", 0}}, {u"a", u""}},
        {{{u"", 0}}, {u""}},
        {{{nullptr, 0}}, {u""}},
        {{{u"abc", 1}, {u"def", 0}}, {u"abcdef"}},
        {{{u"abc", 1}, {u"def", 0x10}}, {u"abc def"}},
        {{{u"abc ", 1}, {u"def", 0x10}}, {u"abc def"}},
        {{{u"abc", 1}, {u"def", 0x20}}, {u"abc", u"def"}},
        {{{u"abc", 4}, {u"def", 0}}, {u"abcdef"}},
        {{{u"abc\n", 4}, {u"def", 0}}, {u"abc", u"def"}},
        {{{u"a &amp;lt; &gt;", 2}}, {u"a < >"}},
        {{{u"a &amp;lt; &eacute;", 8}}, {u"a &lt; \u00e9"}},
        {{{u"x\ny", 1}, {u"z", 0}}, {u"x", u"yz"}},
    };
    for (const auto &c : cases) {
        FileStoreW store;
        for (auto [text, flags] : c.calls)
            add(store, text, flags);
        EXPECT_EQ(linesOf(store), c.lines);
    }
}

TEST(FileStore, LineOperations)
{
    FileStoreW store;
    add(store, u"x\n\ny\nx\n\ny", 0);
    // Of x, "", y, x, "", y only the second x and the second y go, because empty lines never count
    // as duplicates. The result is the number of lines removed.
    EXPECT_EQ(store.removeDuplicateLines(), 2);
    EXPECT_EQ(linesOf(store), (std::vector<std::u16string>{u"x", u"", u"y", u""}));

    FileStoreW joined;
    add(joined, u"a\n\nb", 0);
    StrStoreW out(u"old");
    EXPECT_EQ(joined.getText(out, 0), nullptr);
    EXPECT_EQ(out.view(), u"a\n\nb");
    // With these flags the text is appended to what the call above left in out, with CR LF between
    // the lines, and the result is no longer null.
    EXPECT_NE(joined.getText(out, 2 | 4 | 8), nullptr);
    EXPECT_EQ(out.view(), u"a\n\nba\r\n\r\nb");

    FileStoreW sorted;
    // Order goes by UTF-16 unit, so the emoji, whose first unit is 0xD83D, sorts before U+E000
    // although its code point is higher.
    add(sorted, u"b\nB\na\n_\n\U0001F600\n\uE000", 0);
    sorted.sortLinesAscending();
    EXPECT_EQ(linesOf(sorted), (std::vector<std::u16string>{u"B", u"_", u"a", u"b", u"\U0001F600", u"\uE000"}));
    sorted.sortLinesDescendingNoCase();
    EXPECT_EQ(sorted.at(0)->view(), u"\uE000");
    // "_" (0x5F) comes last because letters are compared in lower case, from 0x61 up. Compared in
    // upper case, "a" and "b" would sort below it.
    EXPECT_EQ(sorted.at(5)->view(), u"_");
    FileStoreW trimmed;
    add(trimmed, u"  a \n\tb\u00a0\n", 0);
    trimmed.trimLines();
    EXPECT_EQ(linesOf(trimmed), (std::vector<std::u16string>{u"a", u"b"}));

    EXPECT_EQ(store.getLine(2, nullptr)->view(), u"y");
    // A found line sets info[1] to its index plus one, here 2 + 1. The failed lookup of index 9
    // leaves that value alone.
    EXPECT_EQ(store.info[1], 3);
    EXPECT_EQ(store.getLine(9, nullptr), nullptr);
    EXPECT_EQ(store.info[1], 3);
}

TEST(FileStore, Sniffers)
{
    struct Case {
        const char16_t *text;
        bool html, css, js;
    };
    // Leading blank lines are skipped, and a lone p tag is not enough for HTML. A function on a
    // later line counts as JavaScript after a var line, but not after the line holding '<'.
    const Case cases[] = {
        {u"\n  <!DOCTYPE html>", true, false, false},
        {u"body {\n color: red }", false, true, false},
        {u"<p>x</p>", false, false, false},
        {u"\n@media print", false, true, false},
        {u"function f() {\n}", false, false, true},
        {u"var x = 1;\nfunction f()", false, false, true},
        {u"x = '<';\nfunction f()", false, false, false},
        {u"/* c */", false, true, false},
    };
    for (const auto &c : cases) {
        FileStoreW store;
        add(store, c.text, 0);
        EXPECT_EQ(store.looksLikeHtml(), c.html);
        EXPECT_EQ(store.looksLikeCss(), c.css);
        EXPECT_EQ(store.looksLikeJavaScript(), c.js);
    }
    bool decided = false;
    EXPECT_TRUE(FileStoreW::looksLikeCssText(u"@media x", decided, 1));
    EXPECT_TRUE(decided);
    // A false result with decided still true is a firm no. Empty text sets decided back to false,
    // meaning that nothing could be told.
    EXPECT_FALSE(FileStoreW::looksLikeCssText(u"p { }", decided, 1));
    EXPECT_TRUE(decided);
    EXPECT_FALSE(FileStoreW::looksLikeCssText(u"", decided, 1));
    EXPECT_FALSE(decided);
    // Letter case and the parameters after ";" are ignored. Plain text and a null type both give
    // 7.
    EXPECT_EQ(FileStoreW::fileTypeFromContentType(u"TEXT/HTML; charset=x"), 1);
    EXPECT_EQ(FileStoreW::fileTypeFromContentType(u"text/plain"), 7);
    EXPECT_EQ(FileStoreW::fileTypeFromContentType(nullptr), 7);
}

TEST(FileStore, TokenizerAndCursor)
{
    FileStoreW store;
    add(store, u"h1 class=\"x\" xml:lang='a\nb' />", 0);
    // If reset left the old text in place, the second add would append to it and every token would
    // appear twice.
    store.reset();
    add(store, u"h1 class=\"x\" xml:lang='a\nb' />", 0);
    std::vector<std::u16string> tokens;
    StrStoreW token;
    for (;;) {
        store.readToken(token, 1);
        if (token.length == 0)
            break;
        tokens.emplace_back(token.view());
    }
    // Quotes are dropped, and the line end inside the quoted value becomes a space. A colon stays
    // part of the name.
    EXPECT_EQ(tokens, (std::vector<std::u16string>{u"h1", u"class", u"=", u"x", u"xml:lang", u"=", u"a b", u"/", u">"}));
    EXPECT_TRUE(store.atEnd());

    FileStoreW text;
    add(text, u"ab\ncd<e", 0);
    text.reset();
    add(text, u"ab\ncd<e", 0);
    FileStoreW out;
    EXPECT_EQ(text.readUntilChar(&out, u'<', 1), 0);
    EXPECT_EQ(linesOf(out), (std::vector<std::u16string>{u"ab", u"cd"}));
    EXPECT_EQ(text.peekChar(), u'<');
    EXPECT_EQ(text.cursor.line, 2);
    // This looks past the "<" without moving the cursor, as the later match of "<e" shows. The
    // search with offset 1 also starts behind the "<" and so does not find it.
    EXPECT_EQ(text.nextCharAfter(0), u'e');
    EXPECT_FALSE(text.lineHasCharAhead(u'<', 1));
    EXPECT_TRUE(text.lineHasCharAhead(u'e', 1));
    EXPECT_TRUE(text.matchAtCursor(u"<e", 2));
    EXPECT_TRUE(text.atEnd());

    FileStoreW comment;
    add(comment, u"<!-- a\nb --> c", 0);
    // Column 5 is the space right after "<!--", which is why the first line read is " a".
    comment.setCursor(1, 5);
    EXPECT_EQ(comment.readUntilString(&out, u"-->", 1), 0);
    EXPECT_EQ(linesOf(out), (std::vector<std::u16string>{u" a", u"b "}));
    EXPECT_EQ(comment.peekChar(), u' ');
    // Here 0 means found and negative values are failures. readThroughString below differs: it
    // gives 1 for found and 0 for not found.
    EXPECT_EQ(comment.readUntilString(&out, u"zz", 1), -3);
    EXPECT_EQ(comment.readUntilString(nullptr, u"zz", 1), -1);
    EXPECT_EQ(comment.readUntilString(&out, nullptr, 1), -2);

    FileStoreW through;
    add(through, u"a  b\nc  d?>e", 0);
    through.setCursor(1, 1);
    StrStoreW got;
    // The line end and each run of blanks shrink to one space, and the cursor ends up behind "?>".
    EXPECT_EQ(through.readThroughString(got, u"?>", 4 | 2), 1);
    EXPECT_EQ(got.view(), u"a b c d");
    EXPECT_EQ(through.peekChar(), u'e');
    EXPECT_EQ(through.readThroughString(got, u"zz", 1), 0);
    EXPECT_EQ(through.readThroughString(got, nullptr, 1), -2);

    FileStoreW never;
    EXPECT_TRUE(never.atEnd());
    EXPECT_EQ(never.peekChar(), 0);
    EXPECT_EQ(never.cursorText(), nullptr);
    never.readToken(token, 0);
    EXPECT_EQ(token.length, 0u);
}

} // namespace
