// The tag scanner and the commands on it, as tables over small documents.
// "^" marks the caret.
#include "editing/QVFindTagClass.h"
#include "editing/TagCommands.h"

#include <QString>
#include <gtest/gtest.h>

#include <set>

using namespace vandrel::editing;

namespace {

// The length is passed because a view need not end in a null; the result is what a failed
// comparison prints.
std::string utf8(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())).toStdString(); }

// A parsed table text with its caret, both numbers counted from 0.
struct Document {
    VectorLineSource lines;
    int line = 0, column = 0;
};

Document document(std::u16string_view marked)
{
    std::u16string text(marked);
    const std::size_t caret = text.find(u'^');
    int line = 0, column = 0;
    if (caret != std::u16string::npos) {
        text.erase(caret, 1);
        for (std::size_t i = 0; i < caret; ++i) {
            // Only LF moves to the next line here, so a CR before the caret would count as a
            // column. Texts given to this function should break their lines with LF.
            if (text[i] == u'\n') {
                ++line;
                column = 0;
            } else {
                ++column;
            }
        }
    }
    return {VectorLineSource::fromText(text), line, column};
}

TEST(TagScanner, FindMatchingTag)
{
    struct Case {
        const char *what;
        std::u16string text;
        std::u16string status;
        bool found;
        // The position expected is the first letter of the matching tag's name, after "<" or "</".
        // In "<b><b><b></b></b></b>" the last end tag opens at 17, so its name is at 19.
        int line, column;
    } cases[] = {
        {"nested same-name element skipped", u"<d^iv class=\"x\">\n<div>inner</div>\n</div>",
         u"Found possible matching end tag - </div> - skipped 1 contained \"div\" element.", true, 2, 2},
        {"two levels skipped", u"<b^><b><b></b></b></b>",
         u"Found possible matching end tag - </b> - skipped 2 contained \"b\" elements.", true, 0, 19},
        {"end tag back to its start", u"<ul><li><ul></ul></li></u^l>",
         u"Found possible matching start tag - <ul> - skipped 1 contained \"ul\" element.", true, 0, 1},
        {"empty element", u"<b^r />", u"This tag has no end tag. It is in the form <br ... />", false, 0, 0},
        {"no tag before the caret", u"plain ^text", u"Can't find tag to search for.", false, 0, 0},
        {"quoted > over two lines", u"<p tit^le=\"a\n>b\">x</p>", u"Found possible matching end tag - </p>.", true,
         1, 7},
        {"comment skipped backwards", u"<p>\n<!-- <p> -->\ntext</p^>", u"Found possible matching start tag - <p>.",
         true, 0, 1},
        {"comment skipped forwards", u"<^p>\n<!-- </p> -->\n</p>", u"Found possible matching end tag - </p>.", true,
         2, 2},
        {"quoted > skipped backwards", u"<a title=\">\">x</a^>", u"Found possible matching start tag - <a>.", true,
         0, 1},
        {"names compared without case", u"<P>x</p^>", u"Found possible matching start tag - <p>.", true, 0, 1},
        {"end of document", u"<p>te^xt", u"Can't find matching </p> end tag - reached end of document.", false, 0,
         0},
        {"top of document", u"text</p^>", u"Can't find matching <p> start tag - reached top of document.", false, 0,
         0},
        {"end tag opening its line, top reached", u"</^p>",
         u"Can't find matching <p> start tag - reached top of document.", false, 0, 0},
        {"tag never ends", u"<p cla^ss=\"x\"",
         u"Can't find end of tag to search for - reached end of document.", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Document d = document(c.text);
        const MatchingTagResult r = findMatchingTag(d.lines, d.line, d.column);
        EXPECT_EQ(utf8(r.status), utf8(c.status));
        EXPECT_EQ(r.found, c.found);
        // The flags have no column of their own in the table: they must agree with found in every
        // row.
        EXPECT_EQ(r.statusFlags, c.found ? kTagStatusFound : kTagStatusFailure);
        // In the rows that fail, line and column are only filler and are not compared.
        if (c.found) {
            EXPECT_EQ(r.line, c.line);
            EXPECT_EQ(r.column, c.column);
        }
    }
}

TEST(TagScanner, AutoEndTag)
{
    // The scanner has no list of its own in this test: the caller's function decides which
    // elements can be left open.
    const std::set<std::u16string> noEndTag = {u"area", u"base", u"br", u"col", u"embed", u"hr", u"img",
                                               u"input", u"link", u"meta", u"param", u"source", u"track", u"wbr"};
    // True means the element needs an end tag. The name is lowered before the lookup, so <IMG
    // src=x> is passed over just like <img>.
    const TakesEndTag engine = [&](std::u16string_view name) {
        return !noEndTag.count(QString::fromUtf16(name.data(), qsizetype(name.size())).toLower().toStdU16String());
    };
    struct Case {
        const char *what;
        std::u16string text;
        // With 1 the caller says that "</" is already typed. The same text is tried with 0 and 1,
        // and both must give "p>", without a second "</".
        int flags;
        bool insert;
        std::u16string result; // the text or the status
    } cases[] = {
        {"open li inside ul", u"<ul>\n<li>some text^", 0, true, u"</li>"},
        {"after a typed </", u"<p>text</^", 0, true, u"p>"},
        {"typed </ given by the caller", u"<p>text</^", 1, true, u"p>"},
        {"closed elements are passed", u"<div><p>a</p>^", 0, true, u"</div>"},
        {"elements without end tag are passed", u"<p>text<br>more<IMG src=x>^", 0, true, u"</p>"},
        {"empty-element form is passed", u"<div><span/>^", 0, true, u"</div>"},
        {"script content is not looked at", u"<div><script>if (a<b) x=\"</p>\";</script>^", 0, true, u"</div>"},
        {"comments are not looked at", u"<em><!-- <b> -->^", 0, true, u"</em>"},
        {"name as written", u"<DIV>x^", 0, true, u"</DIV>"},
        {"caret inside a tag", u"<p cl^ass=\"x\">", 0, false,
         u"The caret cannot be in a tag when auto-inserting end tags."},
        {"nothing open", u"<p>a</p>\ntext^", 0, false, u"Unable to auto-insert end tag. Can a valid end tag be here?"},
        {"declarations are not elements", u"<!DOCTYPE html>^", 0, false,
         u"Unable to auto-insert end tag. Can a valid end tag be here?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Document d = document(c.text);
        const AutoEndTagResult r = autoEndTag(d.lines, d.line, d.column, c.flags, engine);
        EXPECT_EQ(r.insert, c.insert);
        // One column serves both outcomes: the text to insert when insert is true, otherwise the
        // message explaining the refusal.
        EXPECT_EQ(utf8(c.insert ? r.text : r.status), utf8(c.result));
    }
}

TEST(TagScanner, EndTagTypedAfterGreaterThan)
{
    // Accepts p and b in either case, and nothing else. That is why "<custom" and "<p-x" give no
    // name: the whole name has to be listed, not just its first letter.
    const auto listed = [](std::u16string_view name) {
        return QString::fromUtf16(name.data(), qsizetype(name.size())).compare("p", Qt::CaseInsensitive) == 0 ||
               QString::fromUtf16(name.data(), qsizetype(name.size())).compare("b", Qt::CaseInsensitive) == 0;
    };
    struct Case {
        // The text up to the place where ">" is being typed, without that character. "<p>"
        // therefore stands for a tag that is already closed, and gives nothing.
        std::u16string before;
        // The name keeps the case it was written in, so "<P" gives "P". Empty means that no end
        // tag is to be added.
        std::u16string name;
    } cases[] = {
        {u"<p", u"p"},          {u"text <P class=\"a\"", u"P"}, {u"<p>x<b", u"b"}, {u"<br /", u""},
        {u"<!-- x --", u""},    {u"<p>", u""},                  {u"<custom", u""}, {u"<p-x", u""},
        {u"no tag", u""},       {u"<", u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(utf8(c.before));
        EXPECT_EQ(utf8(endTagAfterGreaterThan(c.before, listed)), utf8(c.name));
    }
}

TEST(TagScanner, WalksTagByTagBothWays)
{
    const VectorLineSource lines = VectorLineSource::fromText(u"<a>\r\n<!-- <x> -->\n<b/><c d='>'>\r</c>");
    QVFindTagClass forward(lines, 0, 0);
    std::string seen;
    while (forward.findNextTag())
        seen += (forward.isEndTag() ? "/" : "") + utf8(forward.name()) + " ";
    EXPECT_EQ(seen, "a b c /c ");

    // Column 3 of the last line lies between the name and the ">" of </c>, so the tag around the
    // caret is the first one reported going backwards.
    QVFindTagClass backward(lines, 3, 3);
    seen.clear();
    while (backward.findPreviousTag())
        seen += (backward.isEndTag() ? "/" : "") + utf8(backward.name()) + (backward.isEmptyElement() ? "(/>)" : "") +
                " ";
    EXPECT_EQ(seen, "/c c b(/>) a ");
}

} // namespace
