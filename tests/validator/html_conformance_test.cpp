// HTML checks against the rules of the HTML standard: the corpus of seeded
// faults (one fault per page, its line and character recorded in
// fixtures/html_seeded/faults.tsv) must each give an error there (a warning
// where the Nu checker only warns), the same
// page without the fault gives no message; named references of XHTML pages,
// carriage returns and NUL characters inside lines, and a tag with tens of
// thousands of attributes.
#include "engine_client.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace vandrel::test;

namespace {

// One row of faults.tsv. The three numbers are what a message must carry to count as the fault's
// own: its line, its character and its type, 1 for an error or 2 for a warning.
struct SeededFault {
    std::string page, kind;
    int32_t line = 0, character = 0, type = 0;
};

std::vector<SeededFault> seededFaults()
{
    // A file that can't be opened yields no rows, and so an empty list instead of a failure here.
    // The test that calls this asserts that the list isn't empty.
    std::ifstream in(fixture("validator/fixtures/html_seeded/faults.tsv"));
    std::vector<SeededFault> out;
    std::string row;
    while (std::getline(in, row)) {
        // Empty rows and rows that begin with "#" hold no fault. The test for emptiness comes
        // first, since row[0] must be a real character.
        if (row.empty() || row[0] == '#')
            continue;
        std::istringstream fields(row);
        SeededFault f;
        // Page and kind are read up to the tab, so a kind may contain spaces. The numbers are then
        // read with the stream operator, which skips the tabs between them; a number missing at
        // the end of a row stays 0 from the struct's defaults.
        std::getline(fields, f.page, '\t');
        std::getline(fields, f.kind, '\t');
        fields >> f.line >> f.character >> f.type;
        out.push_back(f);
    }
    return out;
}

// Unlike a plain list of errors, this one takes the messages of every type and shows the type as a
// number, so a failed check also tells when the expected message came with another type or at
// another place.
std::string listed(const JobOutcome &o)
{
    std::string out;
    for (const auto &m : o.messages)
        out += "  {" + std::to_string(m.type) + ", " + std::to_string(m.line) + ", " + std::to_string(m.character) +
               "} " + utf8of(m.text) + "\n";
    return out;
}

class HtmlConformance : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so no test calls the engine
    // through a client whose library didn't load.
    void SetUp() override { ASSERT_TRUE(engine.loaded()) << engine.loadError(); }

    // Validates a page of the seeded corpus. The file's bytes are split into lines and handed over
    // as text, together with the full path as the document's name.
    JobOutcome page(const std::string &name)
    {
        const auto path = fixture("validator/fixtures/html_seeded/" + name);
        return engine.run(ENGINE_JOB_VALIDATE, linesOf(readBytes(path)), u16of(path.string()));
    }

    // gtest builds a new fixture object for each test, so each one works with its own client and
    // not with one left over from the test before.
    EngineClient engine{engineLibraryPath()};
};

TEST_F(HtmlConformance, EverySeededFaultIsAnErrorOnItsLineAndCharacter)
{
    const std::vector<SeededFault> faults = seededFaults();
    // An empty corpus would let the loop below pass without checking a single page. This stops the
    // test first, also when faults.tsv couldn't be read.
    ASSERT_FALSE(faults.empty());
    for (const SeededFault &f : faults) {
        SCOPED_TRACE(f.kind);
        const JobOutcome o = page(f.page);
        // Being an ASSERT inside the loop, this ends the whole test at the first page the engine
        // fails to run, and the faults after it are not tried.
        ASSERT_GE(o.runResult, 0) << utf8of(o.errorText);
        // Type, line and character must all agree in one and the same message. A message at the
        // right place with another type, or the right type one character off, does not count;
        // further messages on the page do no harm here.
        const bool found = std::any_of(o.messages.begin(), o.messages.end(), [&](const EngineMessage &m) {
            return m.type == f.type && m.line == f.line && m.character == f.character;
        });
        EXPECT_TRUE(found) << f.page << ": expected type " << f.type << " at " << f.line << ":" << f.character
                           << "; got\n"
                           << listed(o);
        // Only the fault's own messages: nothing on the ordinary lines before
        // it (an element left open is also reported where it is closed).
        for (const EngineMessage &m : o.messages) {
            if (m.type == 1 && f.line == 11) {
                EXPECT_TRUE(m.line == f.line || m.line >= 12) << f.page << " has an error elsewhere:\n" << listed(o);
            }
        }
    }
}

TEST_F(HtmlConformance, ThePageWithoutAFaultGivesNoMessage)
{
    // The counterpart of the corpus: if the engine reported something on this page too, a match in
    // the test above could come from the page's frame and not from the seeded fault.
    const JobOutcome o = page("clean.html");
    ASSERT_GE(o.runResult, 0);
    for (const EngineMessage &m : o.messages)
        EXPECT_EQ(m.type, 4) << listed(o); // tidy's note on the HTML version only
    // The outcome's own counters are checked besides its message list, so a count that disagrees
    // with the list is noticed as well.
    EXPECT_EQ(o.errors, 0);
    EXPECT_EQ(o.warnings, 0);
}

TEST_F(HtmlConformance, ValidMarkupTidyDislikesGivesNoWarning)
{
    // Empty paragraphs and elements, text straight in the body, unquoted
    // values, custom elements: all valid HTML.
    const std::string doc = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head>\n<body>\n"
                            "<p></p><div></div><span></span>\n"
                            "Some text in the body.\n"
                            "<img src=a.png alt=\"\">\n"
                            "<my-widget>x</my-widget>\n"
                            "<table><tr><td>1</td></tr></table>\n"
                            "</body></html>\n";
    // The text goes in as lines, and the path is the name given for it; the test itself writes no
    // file there. The other tests with a path under /tmp and lines of text work in the same way.
    const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(doc), u"/tmp/valid.html");
    // Both counters have to be zero for the sum to be zero. Notes of other types are not looked
    // at, since they don't make the markup invalid.
    EXPECT_EQ(o.errors + o.warnings, 0) << listed(o);
}

TEST_F(HtmlConformance, ValidTablesAndHeadingsGiveNoMessage)
{
    // Each body has to add up to equal row widths. In the first table the column markup gives 2 +
    // 1 = 3 columns. The first body row has 1 + 2 = 3; in the second, column 1 is still held by
    // the rowspan, so the cells "3" and "4" fill columns 2 and 3; the foot's single cell spans 3.
    // Changing one span means changing the others with it.
    const char *const bodies[] = {
        // Row groups, a caption, column markup, spans that fit.
        "<table><caption>c</caption><colgroup><col span=\"2\"><col></colgroup>\n"
        "<thead><tr><th>a</th><th>b</th><th>c</th></tr></thead>\n"
        "<tbody><tr><td rowspan=\"2\">1</td><td colspan=\"2\">2</td></tr><tr><td>3</td><td>4</td></tr></tbody>\n"
        "<tfoot><tr><td colspan=\"3\">f</td></tr></tfoot></table>",
        // A <colgroup span> without <col>; rows without row group; end tags left out.
        "<table><colgroup span=\"2\"></colgroup><tr><td>1<td>2<tr><td>3<td>4</table>",
        // rowspan="0" reaches to the end of its row group.
        "<table><tr><td rowspan=\"0\">a</td><td>b</td></tr><tr><td>c</td></tr><tr><td>d</td></tr></table>",
        // A table in a cell has its own columns.
        ("<table><tr><td><table><tr><td>1</td><td>2</td><td>3</td></tr></table></td><td>x</td></tr>\n"
         "<tr><td>y</td><td>z</td></tr></table>"),
        // Headings with text, with an image's text, a top-level <h1>.
        "<h1>Title</h1><section><h2><span>Part</span></h2><h3><img src=\"a.png\" alt=\"Logo\"></h3></section>",
    };
    for (const char *body : bodies) {
        const std::string doc = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head>\n<body>\n" +
                                std::string(body) + "\n</body></html>\n";
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(doc), u"/tmp/valid.html");
        EXPECT_EQ(o.errors + o.warnings, 0) << body << "\n" << listed(o);
    }
}

TEST_F(HtmlConformance, CellsBelowSpanningCellsTakeTheNextFreeColumn)
{
    // Spans across whole blocks of columns and parts of them, a cell that
    // runs into a spanning one, and a span that ends: the row widths and the
    // overlap tell where each cell was placed.
    struct Case {
        const char *table;
        std::vector<std::string> expected; // "type line:character text" of the errors and warnings
    };
    // In the first case row one is 256 + 256 + 1 = 513 columns wide. Both wide cells reach into
    // row two, so "d" lands in column 513 and "e" in 514, one too many. Cells start only in
    // columns 1, 257, 513 and 514, which leaves 2 to 256 and 258 to 512 without a start. A cell
    // placed in a wrong column would change these numbers.
    const std::vector<Case> cases = {
        {"<table><tr><td colspan=\"256\" rowspan=\"2\">a</td><td colspan=\"256\" rowspan=\"2\">b</td><td>c</td></tr>\n"
         "<tr><td>d</td><td>e</td></tr></table>",
         {"2 4:25 This table row is 514 columns wide, more than the 513 columns of the table's first row.",
          "1 4:30 Columns 2 to 256 of this table (made by <td>) have no cell that starts in them.",
          "1 4:30 Columns 258 to 512 of this table (made by <td>) have no cell that starts in them."}},
        {"<table><tr><td colspan=\"255\" rowspan=\"2\">a</td><td>b</td></tr>\n<tr><td>c</td><td>d</td></tr></table>",
         {"2 4:25 This table row is 257 columns wide, more than the 256 columns of the table's first row.",
          "1 4:30 Columns 2 to 255 of this table (made by <td>) have no cell that starts in them."}},
        {"<table><tr><td>a</td><td colspan=\"300\" rowspan=\"2\">b</td></tr>\n<tr><td colspan=\"2\">c</td></tr></table>",
         {"1 4:5 This cell covers a place of the table that a cell spanning rows from above covers too.",
          "1 4:32 Columns 3 to 301 of this table (made by <td>) have no cell that starts in them."}},
        {"<table><tr><td colspan=\"1000\" rowspan=\"3\">a</td><td>b</td></tr>\n<tr><td>c</td></tr>\n<tr><td>d</td></tr>\n"
         "<tr><td>e</td></tr></table>",
         {"2 6:15 This table row is 1 columns wide, fewer than the 1001 columns of the table's first row.",
          "1 6:20 Columns 2 to 1000 of this table (made by <td>) have no cell that starts in them."}},
    };
    for (const Case &c : cases) {
        // In the third case "b" holds columns 2 to 301 of both rows. The cell "c" starts in the
        // free column 1 but spans two, so it runs into column 2 and overlaps. In the last case the
        // span ends after three rows: "c" and "d" stand in column 1001, while "e" is back in
        // column 1 and its row is 1 wide.
        SCOPED_TRACE(c.table);
        const std::string doc = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n" +
                                std::string(c.table) + "\n</body></html>\n";
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(doc), u"/tmp/table.html");
        std::vector<std::string> found;
        // Positions in the messages are those of the tag they are about: a width is reported at
        // the row's end tag, an overlap at the cell, and columns without a start at the table's
        // end tag.
        for (const EngineMessage &m : o.messages)
            if (m.type == 1 || m.type == 2)
                found.push_back(std::to_string(m.type) + " " + std::to_string(m.line) + ":" +
                                std::to_string(m.character) + " " + utf8of(m.text));
        // The whole list is compared in order. A missing message, an extra one, a changed word or
        // two messages swapped each make the case fail.
        EXPECT_EQ(found, c.expected) << listed(o);
    }
}

TEST_F(HtmlConformance, XhtmlNamedReferencesAreKnown)
{
    const std::string head = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                              "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" xml:lang=\"en\">\n"
                              "<head><title>t</title></head>\n<body>\n";
    struct Case {
        std::u16string name;
        std::string body;
        int32_t errorLine; // 0: no error at all
    };
    // The first two cases have the same body and differ in the extension of the name alone, so the
    // references must be known whether the page is named as HTML or as XHTML.
    const std::vector<Case> cases = {
        {u"/tmp/page.html", "<p>a&mdash;b &nbsp; &eacute; &hellip; &rsquo;</p>\n", 0},
        {u"/tmp/page.xhtml", "<p>a&mdash;b &nbsp; &eacute; &hellip; &rsquo;</p>\n", 0},
        // A name no DTD declares stays an error.
        {u"/tmp/page.xhtml", "<p>a &bogusname; b</p>\n", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(head + c.body + "</body>\n</html>\n"), c.name);
        // Without an expected line the error counter must be zero. Otherwise one error on that
        // line is enough, whatever its text and character, and further errors elsewhere are
        // accepted.
        if (c.errorLine == 0)
            EXPECT_EQ(o.errors, 0) << listed(o);
        else
            EXPECT_TRUE(std::any_of(o.messages.begin(), o.messages.end(), [&](const EngineMessage &m) {
                // The lambda takes the case by reference, which is sound because it is used up
                // within this statement.
                return m.type == 1 && m.line == c.errorLine;
            })) << listed(o);
    }
}

TEST_F(HtmlConformance, CarriageReturnAndNulInsideLinesKeepLaterLinesInPlace)
{
    // Line 5 holds the fault; the lines before it carry a lone CR or a NUL
    // (the NUL ends the line as the entry point receives it).
    struct Case {
        const char *name;
        // Given to the engine as one element of the line list and not through linesOf, so a
        // carriage return stays inside its line and can't be split off before the engine sees it.
        std::u16string line3;
    };
    // The NUL is joined on as a single character: a literal with a NUL in it would be cut off
    // there when turned into a string. What remains of that line, an open paragraph holding "one",
    // is still valid, since the next paragraph start closes it.
    const std::vector<Case> cases = {
        {"lone CR", u"<p>one\rtwo</p>"},
        {"CR at the end", u"<p>one</p>\r"},
        {"two CRs", u"<p>\r\rone</p>"},
        {"NUL", std::u16string(u"<p>one") + char16_t(0) + u"two</p>"},
        {"plain", u"<p>one</p>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::u16string> lines = {u"<!DOCTYPE html>",
                                                   u"<html lang=\"en\"><head><title>t</title></head><body>",
                                                   c.line3,
                                                   u"<p>two</p>",
                                                   u"<p><tt>x</tt><img src=\"a.png\"></p>",
                                                   u"</body></html>"};
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, lines, u"/tmp/page.html");
        ASSERT_GE(o.runResult, 0);
        // Filters the errors in the order they were reported, which the indexed checks below rely
        // on. The lambda is called at once so that the list can be const.
        const std::vector<EngineMessage> errors = [&] {
            std::vector<EngineMessage> e;
            for (const EngineMessage &m : o.messages)
                if (m.type == 1)
                    e.push_back(m);
            return e;
        }();
        // Has to be an ASSERT: the lines below read elements 0 and 1, which must exist.
        ASSERT_EQ(errors.size(), 2u) << listed(o);
        EXPECT_EQ(errors[0].line, 5);
        EXPECT_EQ(errors[0].character, 4); // <tt>
        // Counting from 1, the paragraph's tag takes characters 1 to 3, the tt element 4 to 13
        // with its end tag, and so the image starts at 14.
        EXPECT_EQ(errors[1].line, 5);
        EXPECT_EQ(errors[1].character, 14); // <img> without alt
        for (const EngineMessage &m : o.messages)
            EXPECT_TRUE(m.type > 2 || m.line == 5) << listed(o);
    }
}

TEST_F(HtmlConformance, ATagWithFiftyThousandAttributesIsNamedAndTheRestChecked)
{
    std::string tag = "<p";
    // The number makes every name different, data-a0 to data-a49999, so the tag has no duplicate
    // attributes and its sheer size is the one thing to report.
    for (int i = 0; i < 50000; ++i)
        tag += " data-a" + std::to_string(i) + "=\"v\"";
    tag += ">x</p>";
    const std::string doc = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n" + tag +
                            "\n<p><tt>after</tt></p>\n</body></html>\n";
    // (How long it takes is measured by the accuracy benchmark.)
    const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(doc), u"/tmp/page.html");
    ASSERT_GE(o.runResult, 0);
    // The count in the text must be exact: an engine that gave up reading the tag early would name
    // a smaller number.
    EXPECT_TRUE(std::any_of(o.messages.begin(), o.messages.end(), [](const EngineMessage &m) {
        return m.type == 1 && m.line == 3 && utf8of(m.text).find("50000 attributes") != std::string::npos;
    })) << "the tag is named";
    // The tt element stands behind a three-character paragraph tag, hence character 4. Finding it
    // proves that giving a message about the huge tag doesn't end the checks for the rest of the
    // page.
    EXPECT_TRUE(std::any_of(o.messages.begin(), o.messages.end(), [](const EngineMessage &m) {
        return m.type == 1 && m.line == 4 && m.character == 4;
    })) << "later checks still run";
}

} // namespace

namespace {

TEST_F(HtmlConformance, SgmlOptionValidatesAgainstTheDoctypesDtd)
{
    // Set on this client's configuration, so it holds for each run in the loop below. The last
    // line of the test clears the same bit again.
    engine.ZNTSetFlag(engine.config(), 1030, 0x1, 1);
    struct Case {
        const char *what;
        std::string doc;
        std::u16string name;
        int32_t line;        // of the DTD's error; 0: none
        const char *message; // part of its text
    };
    const std::string html401 = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\n"
                                "  \"http://www.w3.org/TR/html4/strict.dtd\">\n"
                                "<html><head><title>t</title></head>\n<body>\n";
    const std::string xhtml10 = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                                "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                                "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>\n<body>\n";
    // The attribute is written "bogus" but expected as "BOGUS": HTML 4.01 is SGML and folds names
    // to upper case. XHTML is XML, which keeps case, so "center" is looked for as it is written.
    const std::vector<Case> cases = {
        {"HTML 4.01, valid", html401 + "<p>caf\xC3\xA9</p>\n</body></html>\n", u"/tmp/a.html", 0, ""},
        {"HTML 4.01, attribute not in the DTD", html401 + "<p>x</p>\n<p bogus=\"1\">y</p>\n</body></html>\n",
         u"/tmp/a.html", 6, "BOGUS"},
        {"HTML 4.01, text straight in the body", html401 + "text\n</body></html>\n", u"/tmp/a.html", 5, ""},
        {"XHTML 1.0, valid", xhtml10 + "<p>x &mdash; y</p>\n</body></html>\n", u"/tmp/a.xhtml", 0, ""},
        {"XHTML 1.0, element not in the DTD", xhtml10 + "<p><center>x</center></p>\n</body></html>\n",
         u"/tmp/a.xhtml", 4, "center"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(c.doc), c.name);
        ASSERT_GE(o.runResult, 0);
        // The DTD's messages are the parser's own: lower-case words after a colon.
        const bool found = std::any_of(o.messages.begin(), o.messages.end(), [&](const EngineMessage &m) {
            return m.type == 1 && m.line == c.line && utf8of(m.text).find(c.message) != std::string::npos;
        });
        if (c.line > 0)
            EXPECT_TRUE(found) << listed(o);
        else
            for (const EngineMessage &m : o.messages)
                EXPECT_NE(m.type, 1) << listed(o);
    }
    engine.ZNTSetFlag(engine.config(), 1030, 0x1, 0);
}

} // namespace

namespace {

TEST_F(HtmlConformance, ChildrenThatTransparentElementsTakeAreAllowed)
{
    // Each of these children is allowed only inside certain parents: source and track in media
    // elements, param in object, area in a map. They are placed in their proper parents here,
    // beside foreign SVG content with self-closing tags, to catch a check that rejects them too
    // broadly.
    const std::string doc = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title>\n"
                            "<meta property=\"og:title\" content=\"t\"></head><body>\n"
                            "<div><video controls><source src=\"a.webm\" type=\"video/webm\">"
                            "<track src=\"a.vtt\" kind=\"captions\"></video></div>\n"
                            "<div><audio><source src=\"a.ogg\"></audio></div>\n"
                            "<object data=\"a.swf\"><param name=\"q\" value=\"high\"></object>\n"
                            "<map name=\"m\"><area alt=\"x\" href=\"a\"></map>\n"
                            "<svg viewBox=\"0 0 1 1\"><circle r=\"1\"/><g/></svg>\n"
                            "</body></html>\n";
    const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(doc), u"/tmp/valid.html");
    // Errors alone are ruled out. A warning would not fail this test, so it doesn't promise that
    // the page gives no message at all.
    EXPECT_EQ(o.errors, 0) << listed(o);
}

} // namespace

namespace {

TEST_F(HtmlConformance, ForbiddenControlCharactersAreFoundWhereverTheyStand)
{
    // Long runs of printable characters are passed over several at a time:
    // a character just outside the printable range, at any place in such a
    // run or in its tail, is still found on its own character.
    struct Case {
        char16_t c;
        bool forbidden;
    };
    // The values stand on both sides of each border: 1F is forbidden and 20 is not, 7E is allowed
    // and 7F is not, 9F is forbidden and A0 is not. Tab and form feed are allowed although they
    // lie among forbidden ones; 0B, between them, is not.
    const std::vector<Case> cases = {{0x01, true},  {0x0B, true},  {0x1F, true},   {0x7F, true},
                                     {0x80, true},  {0x9F, true},  {0x20, false},  {0x7E, false},
                                     {0x09, false}, {0x0C, false}, {0xA0, false},  {0xFFFD, false}};
    for (const Case &c : cases) {
        // The places lie around multiples of 8 and 16, where a scan that takes several characters
        // at a time goes from one block to the next, and at both ends of the run of 40: 0 is its
        // first character and 39 its last.
        for (size_t at : {0, 1, 6, 7, 8, 9, 15, 16, 17, 31, 38, 39}) {
            // The cast to int makes the trace show the code of the character in hexadecimal; the
            // place is printed in decimal again.
            SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(c.c) << std::dec << " at " << at);
            std::u16string line = u"<p>" + std::u16string(40, u'a') + u"</p>";
            // Index 3 is the first "a", behind the paragraph's tag. With at = 39 the index is 42,
            // the last "a", so the end tag is never touched.
            line[3 + at] = c.c;
            const std::vector<std::u16string> lines = {u"<!DOCTYPE html>",
                                                       u"<html lang=\"en\"><head><title>t</title></head><body>",
                                                       line, u"</body></html>"};
            const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, lines, u"/tmp/page.html");
            ASSERT_GE(o.runResult, 0);
            std::vector<std::pair<int32_t, int32_t>> found;
            // Picked by the start of the text, because a strange character may lead to other
            // messages too, and these don't matter here.
            for (const EngineMessage &m : o.messages)
                if (utf8of(m.text).starts_with("Forbidden control character"))
                    found.emplace_back(m.line, m.character);
            // Messages count characters from 1 while the index counts from 0, hence 4 + at: the
            // place 0 is character 4 and the place 39 is character 43. A forbidden character must
            // give exactly one such message, an allowed one none.
            const std::vector<std::pair<int32_t, int32_t>> expected =
                c.forbidden ? std::vector<std::pair<int32_t, int32_t>>{{3, int32_t(4 + at)}}
                            : std::vector<std::pair<int32_t, int32_t>>{};
            EXPECT_EQ(found, expected) << listed(o);
        }
    }
}

TEST_F(HtmlConformance, ACharsetThatTheBytesContradictIsReported)
{
    struct Case {
        const char *what;
        std::string charset, body;
        std::vector<int32_t> errorLines;
    };
    const std::vector<Case> cases = {
        {"UTF-8 bytes, UTF-8 declared", "utf-8", "<p>caf\xC3\xA9</p>\n<p>na\xC3\xAFve</p>\n", {}},
        {"Latin-1 bytes, UTF-8 declared", "utf-8", "<p>caf\xE9</p>\n<p>plain</p>\n<p>na\xEFve</p>\n", {4, 6}},
        {"Latin-1 bytes, Latin-1 declared", "iso-8859-1", "<p>caf\xE9</p>\n", {3}},
    };
    // A real file is needed because the raw bytes are what is tested; text handed over as lines
    // would already be decoded. Every case overwrites the same file, and it is removed after the
    // loop.
    const auto file = std::filesystem::temp_directory_path() / "vandrel-charset.html";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // When changing the sample words, mind that a hexadecimal escape takes in each hex digit
        // that follows it. The "v" and the "<" behind the escapes above end them; a letter from
        // "a" to "f" would not.
        writeBytes(file, "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title>\n<meta charset=\"" + c.charset +
                             "\"></head><body>\n" + c.body + "</body></html>\n");
        const JobOutcome o = engine.runFile(ENGINE_JOB_VALIDATE, file);
        std::vector<int32_t> lines;
        for (const EngineMessage &m : o.messages)
            if (m.type == 1)
                lines.push_back(m.line);
        // Compares the lines of all errors on the page, so an error with another cause would fail
        // the case as well.
        EXPECT_EQ(lines, c.errorLines) << listed(o);
    }
    std::filesystem::remove(file);
}

TEST_F(HtmlConformance, APageFromTheWebIsInTheCharsetItsHeaderNames)
{
    // The page's text as the program read it, in the code page the header's
    // charset gave; the page itself names none.
    const std::string page = "<!DOCTYPE html>\n<html lang=\"fr\"><head><title>t</title></head><body>\n"
                             "<p>caf\xC3\xA9</p>\n</body></html>\n";
    struct Case {
        const char *what;
        int32_t codePage;
        std::u16string contentType, charset;
        std::vector<int32_t> errorLines;
    };
    const Case cases[] = {
        {"Latin-1 by the header's charset", 28591, u"text/html; charset=iso-8859-1", u"iso-8859-1", {}},
        {"Latin-1 by the Content-Type alone", 28591, u"text/html;charset=\"ISO-8859-1\"", u"", {}},
        {"windows-1252 by the header", 1252, u"text/html; charset=windows-1252", u"windows-1252", {}},
        // The header says UTF-8 and the text was not: the bytes were not UTF-8.
        {"UTF-8 by the header, bytes that were not", 1252, u"text/html; charset=utf-8", u"utf-8", {3}},
        {"no charset anywhere", 1252, u"text/html", u"", {3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const JobOutcome o = engine.runFromWeb(ENGINE_JOB_VALIDATE, linesOf(page), u"http://127.0.0.1/page.html",
                                               c.codePage, c.contentType, c.charset);
        std::vector<int32_t> lines;
        // Other errors are passed over on purpose: the question is only whether the page is said
        // not to be UTF-8, and on which lines.
        for (const EngineMessage &m : o.messages)
            if (m.type == 1 && m.text.find(u"not UTF-8") != std::u16string::npos)
                lines.push_back(m.line);
        EXPECT_EQ(lines, c.errorLines) << listed(o);
    }
}

} // namespace

// The second corpus: ARIA, typed attribute values and content models, one
// fault per page on line 11 (the family in the sixth column).
TEST_F(HtmlConformance, EveryFaultOfTheBreadthCorpusIsAnErrorOnItsLine)
{
    // As with the first corpus, a file that can't be opened gives no rows. The counter then stays
    // 0 and the check after the loop fails.
    std::ifstream in(fixture("validator/fixtures/html_breadth/faults.tsv"));
    std::string row;
    int checked = 0;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#')
            continue;
        std::istringstream fields(row);
        std::string page, kind, line, character, type, family;
        // All six columns are read as text, tab by tab, through a list of pointers to the
        // variables, so the order in that list must be the order of the columns.
        for (std::string *field : {&page, &kind, &line, &character, &type, &family})
            std::getline(fields, *field, '\t');
        SCOPED_TRACE(kind);
        const auto path = fixture("validator/fixtures/html_breadth/" + page);
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(readBytes(path)), u16of(path.string()));
        // Looser than the test of the first corpus: an error with any text at any character of the
        // row's line is enough. The line is turned into a number inside the lambda, when a message
        // is an error; a row whose line is no number makes std::stoi throw, which gtest reports as
        // a failure.
        const bool found = std::any_of(o.messages.begin(), o.messages.end(),
                                       [&](const EngineMessage &m) { return m.type == 1 && m.line == std::stoi(line); });
        EXPECT_TRUE(found) << page << "\n" << listed(o);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(HtmlConformance, ValidAriaAndTypedValuesGiveNoError)
{
    // Many values sit at the edge of their rule. 2024 is a leap year and so has February 29; 2020
    // began on a Wednesday and was a leap year, so it has a week 53; "--02-29" is a date without a
    // year. Candidates with widths in srcset need the sizes attribute beside them.
    const char *const lines[] = {
        // Roles the elements may take, names where they may be given,
        // states their roles support or need.
        "<nav role=\"doc-toc\" aria-label=\"Contents\"><a href=\"#a\" role=\"doc-backlink\">a</a></nav>",
        "<div role=\"button\" tabindex=\"0\" aria-pressed=\"mixed\" aria-label=\"Play\">b</div>",
        "<div role=\"slider\" aria-valuenow=\"3.5\" aria-valuemin=\"0\" aria-valuemax=\"1e1\">s</div>",
        "<span role=\"checkbox\" aria-checked=\"false\" aria-describedby=\"h i\">c</span>",
        "<input type=\"checkbox\" role=\"switch\"><select multiple role=\"listbox\"><option>o</option></select>",
        "<img src=\"a.png\" alt=\"\" role=\"presentation\"><ul role=\"directory\"><li>x</li></ul>",
        "<div aria-live=\"polite\" aria-relevant=\"additions text\" aria-hidden=\"undefined\">x</div>",
        "<button aria-haspopup=\"menu\" aria-expanded=\"true\" aria-controls=\"m\">x</button>",
        // Numbers, dates, times and durations.
        "<ol start=\"-3\" reversed><li value=\"7\">x</li></ol><div tabindex=\"-1\">x</div>",
        "<meter value=\"-.5\" min=\"-1\" max=\"1E2\">m</meter><progress value=\"0.25\" max=\"1\">p</progress>",
        "<input type=\"number\" value=\"-1.5e3\" step=\"any\" min=\"-10\"><input type=\"range\" step=\"0.5\">",
        "<input type=\"date\" value=\"2024-02-29\"><input type=\"month\" value=\"2020-12\">",
        "<input type=\"week\" value=\"2020-W53\"><input type=\"time\" value=\"23:59:59.999\">",
        "<input type=\"datetime-local\" value=\"2020-01-01T10:00\"><input type=\"color\" value=\"#A0b1C2\">",
        "<time datetime=\"2011-11-18T14:54:39.929-06:00\">t</time><time datetime=\"PT5M3.5S\">t</time>",
        "<time datetime=\"5h 3m\">t</time><time datetime=\"--02-29\">t</time><time datetime=\"2011\">t</time>",
        "<time datetime=\"+05:30\">t</time><del datetime=\"2020-01-01\">d</del><ins datetime=\"2020-01-01T10:00Z\">i</ins>",
        // URLs, types, languages, images, media, the rest.
        "<a href=\"http://[::1]:8080/a%20b?q=1#top\" hreflang=\"zh-Hant-TW\" type=\"text/html; charset=utf-8\">u</a>",
        "<a href=\"mailto:a@example.org\" target=\"_blank\" ping=\"/p /q\">m</a><a href=\"c:d\" target=\"frame1\">r</a>",
        "<p lang=\"\">x</p><p lang=\"x-klingon\">x</p><p xml:lang=\"en-GB\" lang=\"en-gb\">x</p>",
        "<p lang=\"de-CH-1996\">x</p><p lang=\"i-klingon\">x</p><p lang=\"zh-yue-HK\">x</p><p lang=\"es-419\">x</p>",
        "<p lang=\"qaa\">x</p><p lang=\"en-Qaaa-XY\">x</p><p lang=\"en-u-ca-x-priv\">x</p><p lang=\"EN-us\">x</p>",
        "<input type=\"file\" accept=\".png,image/*, application/pdf\"><input disabled=\"disabled\" required>",
        "<img src=\"a.png\" alt=\"\" srcset=\"a.png 1x, b.png 2x\" usemap=\"#m\"><span accesskey=\"a b\">k</span>",
        "<img src=\"a.png\" alt=\"\" srcset=\"a.png 100w, b.png 200w\" sizes=\"(max-width: 600px) 100vw, calc(50vw - 10px)\">",
        "<div hidden=\"until-found\">h</div><details open><summary>s</summary>d</details>",
        // Values are read with their character references decoded.
        "<a href=\"mailto:nas&#37;&#52;&#48;debian&#46;org\" role=\"butt&#111;n\" aria-pressed=\"tru&#101;\">m</a>",
        "<input autocomplete=\"section-a shipping street-address\"><input autocomplete=\"work email webauthn\">",
        "<select autocomplete=\"off\"><option>o</option></select><iframe sandbox=\"allow-scripts allow-forms\"></iframe>",
        "<meta property=\"og:title\" content=\"t\"><meta itemprop=\"name\" content=\"n\">",
    };
    // Holds what the lines refer to: the ids "h" and "i" for aria-describedby, "m" for
    // aria-controls, and the map "m" for usemap. A line that names another id needs it added here.
    // The head also carries valid values of its own, for refresh, content type and media.
    const std::string head = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title>\n"
                             "<meta http-equiv=\"refresh\" content=\"5; url='page.html'\">\n"
                             "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n"
                             "<link rel=\"stylesheet\" href=\"a.css\" media=\"screen and (min-width: 10px), print\">\n"
                             "</head><body><p id=\"h\">h</p><p id=\"i\">i</p><map name=\"m\"></map><div id=\"m\"></div>\n";
    for (const char *line : lines) {
        // One page for each line, so ids and names in different lines can't clash, and a failure
        // names the line that caused it.
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(head + line + "\n</body></html>\n"), u"/tmp/valid.html");
        EXPECT_EQ(o.errors, 0) << line << "\n" << listed(o);
    }
}

TEST_F(HtmlConformance, AttributeFaultsSitAtTheirValueOrName)
{
    struct Case {
        const char *line;
        int32_t character;
        const char *text;
    };
    // A bad value is reported at its first character behind the quote. In the first case the tag's
    // name ends at 4, two spaces follow, "role" takes 7 to 10, and the value starts at 13. With
    // "button widget" it is still the start of the whole value, 12, not the word at fault. An
    // attribute that isn't allowed is placed at its name, a missing one at the element.
    const std::vector<Case> cases = {
        {"<div  role=\"foo\">x</div>", 13,
         "Bad value \"foo\" for attribute \"role\" of <div>: \"foo\" is not a role of WAI-ARIA."},
        {"<div role=\"button widget\">x</div>", 12,
         "Bad value \"button widget\" for attribute \"role\" of <div>: \"widget\" is an abstract role of WAI-ARIA, "
         "which pages may not use."},
        {"<p>x</p><span aria-foo=\"x\">x</span>", 15,
         "Attribute \"aria-foo\" is not allowed on <span>: it is not a state or property of WAI-ARIA."},
        {"<input type=\"date\" value=\"2021-02-29\">", 27,
         "Bad value \"2021-02-29\" for attribute \"value\" of <input>: that month has no such day."},
        {"<div role=\"slider\">s</div>", 1, "<div> with the role \"slider\" lacks \"aria-valuenow\", which the role needs."},
    };
    for (const Case &c : cases) {
        const std::string doc =
            "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n" + std::string(c.line) + "\n</body></html>\n";
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(doc), u"/tmp/page.html");
        // The whole text has to be equal, not just a part of it, so a changed wording in the
        // engine must be changed here too. More messages on the page are accepted.
        const bool found = std::any_of(o.messages.begin(), o.messages.end(), [&](const EngineMessage &m) {
            return m.type == 1 && m.line == 3 && m.character == c.character && utf8of(m.text) == c.text;
        });
        EXPECT_TRUE(found) << c.line << "\n" << listed(o);
    }
}
namespace {

// The errors and warnings of a page, as "line:character text".
std::vector<std::string> faultsOf(const JobOutcome &o)
{
    std::vector<std::string> out;
    // The type is dropped from the text, so a case that compares this list can't tell an error
    // from a warning. The order of the messages is kept.
    for (const EngineMessage &m : o.messages)
        if (m.type == 1 || m.type == 2)
            out.push_back(std::to_string(m.line) + ":" + std::to_string(m.character) + " " + utf8of(m.text));
    return out;
}

TEST_F(HtmlConformance, MarkupIsReadAsTheStandardsParserReadsIt)
{
    // The body starts on line 3; each case gives every error and warning of
    // its page.
    struct Case {
        const char *what;
        const char *body;
        std::vector<std::string> expected;
    };
    // Each case also shows how far one fault reaches. After the misnested end tag of "b", the
    // parser opens the "i" again for the "y", so the end tag of "i" finds its element and gives no
    // second message. An unclosed span gives two: at 6 where it starts, and at 13 where the end
    // tag of the div closes it.
    const std::vector<Case> cases = {
        {"an <li> after a <p> left open in a <ul> opens the item",
         "<ul><p>para\n<li>item</li></ul>",
         {"3:5 Element <p> is not allowed as a child of <ul> here."}},
        {"</h3> closes the open <h5>: what follows is not inside it",
         "<h5>title</h3>\n<p>after</p>\n<h4>x</h4>",
         {"3:10 End tag </h3> closes the heading <h5>: write </h5>."}},
        {"a \"<\" before a space or \"%\" in text starts no tag",
         "<p>a < b and 5 <% c %></p>",
         {"3:6 \"<\" followed by a space starts no tag: write \"&lt;\" for a \"<\" in text.",
          "3:16 \"<\" followed by \"%\" starts no tag: write \"&lt;\" for a \"<\" in text."}},
        {"a <div> in a table is put before it",
         "<table><tr><td>1</td></tr><div>x</div></table>",
         {"3:27 Element <div> is not allowed as a child of <table> here."}},
        {"text in a table is put before it",
         "<table><tr><td>1</td></tr> x </table>",
         {"3:28 Text is not allowed in <table> here."}},
        {"misnested formatting is untangled",
         "<p><b><i>x</b>y</i></p>",
         {"3:11 End tag </b> while <i> inside it is still open: close elements in the order they were opened."}},
        {"a second <a> closes the first",
         "<p><a href=\"a\">1<a href=\"b\">2</a></p>",
         {"3:17 Start tag <a> while another <a> is still open: close the first one before."}},
        {"an element left open is named where it starts and where it is closed",
         "<div><span>x</div>",
         {"3:6 Element <span> is never closed.", "3:13 End tag </div> while <span> was still open."}},
        {"a block closes an open paragraph, and </p> then opens an empty one",
         "<p>x<div>y</div></p>",
         {"3:17 End tag </p> while no <p> is open (an empty paragraph is made)."}},
        {"character references",
         "<p>a &amp b &#128; c &bogus; d &notin e</p>",
         {"3:6 The character reference \"&amp\" does not end in \";\" (or an \"&\" here should be written \"&amp;\").",
          "3:13 The character reference \"&#128;\" stands for a C1 control character (a windows-1252 number was "
          "probably meant).",
          "3:22 \"&bogus;\" is no character reference: write \"&amp;\" for an \"&\".",
          // "&notin" without its ";" is read as the legacy "&not" and "in".
          "3:32 The character reference \"&not\" does not end in \";\" (or an \"&\" here should be written \"&amp;\")."}},
        {"a duplicate attribute",
         "<p class=\"a\" class=\"b\">x</p>",
         {"3:14 Duplicate attribute \"class\" on <p>."}},
        {"an unterminated comment",
         "<p>x</p>\n<!-- note",
         {"4:9 The document ends inside a comment: close it with \"-->\"."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // An open comment would swallow the closing tags, and the document would end on a later
        // line. A body that contains a comment start therefore gets nothing added, not even a line
        // break, and the end falls on the last character of the note, 4:9. This applies to every
        // body with a comment start, closed or not.
        const std::string doc = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n" +
                                std::string(c.body) + (std::string(c.body).find("<!--") == std::string::npos
                                                           ? "\n</body></html>\n"
                                                           : "");
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(doc), u"/tmp/page.html");
        ASSERT_GE(o.runResult, 0);
        // As the list must be equal, a follow-up message caused by the first fault fails the case,
        // too.
        EXPECT_EQ(faultsOf(o), c.expected) << listed(o);
    }
}

} // namespace

TEST_F(HtmlConformance, ContentModelsPastTheParentAreCheckedOverTheParsedTree)
{
    struct Case {
        const char *line;
        std::vector<std::string> expected; // "character text" of the errors on the line
    };
    // The ancestor counts, not just the parent: in the second case the button's parent is a span,
    // but the link around both makes it wrong, and the message is at the button, character 12 + 6
    // + 1 = 19. An id that exists is not enough either: the second label names "p", which belongs
    // to a paragraph. Of two controls in a label, the second is reported.
    const std::vector<Case> cases = {
        {"<button><a href=\"x\">in</a></button>",
         {"9 The element <a> may not stand inside <button>: interactive content may not hold interactive content."}},
        {"<a href=\"x\"><span><button>in</button></span></a>",
         {"19 The element <button> may not stand inside <a>: interactive content may not hold interactive content."}},
        {"<a href=\"x\"><span tabindex=\"0\">t</span></a>",
         {"13 The element <span> with \"tabindex\" may not stand inside <a>: interactive content may not hold "
          "interactive content."}},
        {"<label for=\"nothere\">L</label><p id=\"p\">p</p><label for=\"p\">P</label>",
         {"13 The \"for\" attribute of <label> names \"nothere\", which is not the id of a form control (one that is "
          "not hidden).",
          "58 The \"for\" attribute of <label> names \"p\", which is not the id of a form control (one that is not "
          "hidden)."}},
        {"<label>A <input> B <select><option>x</option></select></label>",
         {"20 The element <select> is the second form control inside one <label>: a label is for one control."}},
        {"<input list=\"nothere\">", {"14 The \"list\" attribute of <input> names \"nothere\", which is not the id of a <datalist>."}},
        {"<table><tr><td>x</td></tr><caption>late</caption></table>",
         {"27 Element <caption> is out of place in its <table>: the caption comes first."}},
        {"<table><tfoot><tr><td>f</td></tr></tfoot><tbody><tr><td>x</td></tr></tbody><thead></thead></table>",
         {"42 Element <tbody> is out of place in its <table>: a table holds a caption, column groups, a head, "
          "bodies or rows, and a foot, in that order.",
          "76 Element <thead> is out of place in its <table>: a table holds a caption, column groups, a head, "
          "bodies or rows, and a foot, in that order."}},
        {"<input autofocus><input autofocus>",
         {"18 A second element with \"autofocus\": only one element of a page (or of a <dialog>) may have it."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const std::string doc = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n" +
                                std::string(c.line) + "\n</body></html>\n";
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(doc), u"/tmp/page.html");
        // Errors are collected from the whole page, not just from the line of the case, so one in
        // the lines around it would fail the comparison. Warnings are left out.
        std::vector<std::string> found;
        for (const EngineMessage &m : o.messages)
            if (m.type == 1)
                found.push_back(std::to_string(m.character) + " " + utf8of(m.text));
        EXPECT_EQ(found, c.expected) << listed(o);
    }
}

TEST_F(HtmlConformance, ContentModelsThatHoldGiveNoError)
{
    // These are the near misses of the test above. A hidden input counts neither as a control of
    // its label nor as interactive content in a link. Script and template may stand anywhere in a
    // table. Several bodies are fine as long as they come before the foot. Each dialog may have
    // its own element with autofocus, next to the one of the page.
    const char *const lines[] = {
        "<label for=\"a\">A</label><input id=\"a\"><label>B <input type=\"hidden\"> <textarea></textarea></label>",
        "<input list=\"d\"><datalist id=\"d\"><option value=\"x\"></datalist>",
        "<a href=\"x\"><span>s</span><input type=\"hidden\" name=\"h\"><img src=\"a.png\" alt=\"\"></a>",
        "<button><span>b</span><img src=\"a.png\" alt=\"\"></button><a id=\"n\">a</a>",
        ("<table><caption>c</caption><colgroup><col></colgroup><thead><tr><th>h</th></tr></thead>"
         "<tbody><tr><td>1</td></tr></tbody><tbody><tr><td>2</td></tr></tbody><tfoot><tr><td>f</td></tr></tfoot></table>"),
        "<table><script></script><tr><td>x</td></tr><template></template></table>",
        "<input autofocus><dialog><input autofocus></dialog><dialog><button autofocus>b</button></dialog>",
    };
    for (const char *line : lines) {
        const std::string doc = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n" +
                                std::string(line) + "\n</body></html>\n";
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(doc), u"/tmp/page.html");
        EXPECT_EQ(o.errors, 0) << line << "\n" << listed(o);
    }
    // A title with nothing but white space is empty.
    const JobOutcome o = engine.run(
        ENGINE_JOB_VALIDATE, linesOf("<!DOCTYPE html>\n<html lang=\"en\"><head><title> </title></head><body></body></html>\n"),
        u"/tmp/page.html");
    EXPECT_TRUE(std::any_of(o.messages.begin(), o.messages.end(), [](const EngineMessage &m) {
        return m.type == 1 && m.line == 2 && utf8of(m.text) == "Element <title> may not be empty: give the page a title.";
    })) << listed(o);
}

TEST_F(HtmlConformance, APieceOfAPageNeedsNoTitleButAPageWithADoctypeDoes)
{
    struct Case {
        const char *text;
        bool titleMissing;
    };
    // Either a doctype or an html tag makes the text a whole page, as the second and the fourth
    // case show; the first has neither and counts as a piece. In the third no head tag is written,
    // but the parser puts the title into the head it makes itself, so nothing is missing.
    const std::vector<Case> cases = {
        {"<p>A piece of a page.</p>\n", false},
        {"<!DOCTYPE html>\n<p>A page without its head.</p>\n", true},
        {"<!DOCTYPE html>\n<title>t</title>\n<p>A page.</p>\n", false},
        {"<html lang=\"en\"><p>A page.</p></html>\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(c.text), u"/tmp/page.html");
        const bool missing = std::any_of(o.messages.begin(), o.messages.end(), [](const EngineMessage &m) {
            return m.type == 1 && utf8of(m.text) == "<head> has no <title>: every document needs one.";
        });
        // Checked in both directions: the message must appear where it is expected and must not
        // appear in the other cases. Other messages on the page play no part.
        EXPECT_EQ(missing, c.titleMissing) << listed(o);
    }
}
