// Validation through the entry points: each language's fixture with known
// faults gives exactly these messages, at 1-based lines and 1-based UTF-16
// characters (a tab counts one, a character above U+FFFF counts two).
#include "engine_client.h"
#include "test_env.h"

#include <gtest/gtest.h>

using namespace vandrel::test;

namespace {

class Validation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.loaded()) << engine.loadError();
        handlesAtStart = engine.ZNTGetNumberOfHandles();
    }
    void TearDown() override { EXPECT_EQ(engine.ZNTGetNumberOfHandles(), handlesAtStart); }

    JobOutcome validateFixture(const std::string &name, int32_t type = ENGINE_JOB_VALIDATE)
    {
        const auto path = fixture("validator/fixtures/" + name);
        return engine.run(type, linesOf(readBytes(path)), u16of(path.string()));
    }

    EngineClient engine{engineLibraryPath()};
    int32_t handlesAtStart = 0;
};

std::string describe(const std::vector<EngineMessage> &messages)
{
    std::string out;
    for (const auto &m : messages)
        out += "{" + std::to_string(m.type) + ", " + std::to_string(m.line) + ", " + std::to_string(m.character) +
               ", " + std::to_string(m.length) + ", " + std::to_string(m.category) + ", \"" + utf8of(m.text) +
               "\"}\n";
    return out;
}

void expectCountsAgree(const JobOutcome &o)
{
    int32_t byType[5] = {};
    for (const auto &m : o.messages)
        if (m.type >= 1 && m.type <= 4)
            ++byType[m.type];
    EXPECT_EQ(o.count, int32_t(o.messages.size()));
    EXPECT_EQ(o.errors, byType[1]);
    EXPECT_EQ(o.warnings, byType[2]);
    EXPECT_EQ(o.comments, byType[3]);
    EXPECT_EQ(o.messageKind, byType[4]);
}

TEST_F(Validation, HtmlMessagesSitOnTheirCharacters)
{
    const JobOutcome o = validateFixture("faults.html");
    ASSERT_GE(o.runResult, 0) << utf8of(o.errorText);
    const std::vector<EngineMessage> expected = {
        {4, 0, 0, 0, 0, u"Document content looks like HTML5"},
        // "\t<p>x<img src=a.png>": the tab is one character.
        {1, 5, 6, 15, 0, u"<img> lacks the attribute \"alt\": give every image a text alternative (empty for a decoration)."},
        // "<p>😀 café <b>bold</i></p>": the emoji takes two units, "é" one.
        {1, 6, 12, 3, 0, u"Element <b> is never closed."},
        {1, 6, 19, 4, 0, u"Stray end tag </i>: no such element is open."},
        {1, 6, 23, 4, 0, u"End tag </p> while <b> was still open."},
        // As a browser reads it, the <b> left open goes on after the paragraph.
        {1, 7, 1, 3, 0, u"Element <p> is not allowed as a child of <b> here (a <b> left open earlier goes on here, "
                        u"as browsers read it)."},
        {1, 7, 5, 12, 0, u"<unknowntag> is not recognized!"},
        {1, 8, 1, 7, 0, u"End tag </body> while <b> was still open."},
    };
    EXPECT_EQ(o.messages, expected) << describe(o.messages);
    expectCountsAgree(o);
    EXPECT_EQ(o.errors, 7);
    EXPECT_EQ(o.warnings, 0);
    EXPECT_EQ(o.messageKind, 1);
}

TEST_F(Validation, CrLfAndLfFilesGiveTheSameMessages)
{
    const JobOutcome lf = engine.runFile(ENGINE_JOB_VALIDATE, fixture("validator/fixtures/faults.html"));
    const JobOutcome crlf = engine.runFile(ENGINE_JOB_VALIDATE, fixture("validator/fixtures/faults_crlf.html"));
    ASSERT_GE(lf.runResult, 0) << utf8of(lf.errorText);
    ASSERT_GE(crlf.runResult, 0) << utf8of(crlf.errorText);
    EXPECT_EQ(lf.messages, crlf.messages) << describe(crlf.messages);
    EXPECT_EQ(lf.messages, validateFixture("faults.html").messages);
}

TEST_F(Validation, PhpBlocksAreBlankedWithColumnsKept)
{
    const JobOutcome o = validateFixture("page.php");
    const std::vector<EngineMessage> expected = {
        {4, 0, 0, 0, 0, u"Document content looks like HTML5"},
        // After "<?= htmlspecialchars($user) ?>" on the same line.
        {1, 6, 43, 3, 0, u"Element <b> is never closed."},
        {1, 6, 51, 4, 0, u"Stray end tag </i>: no such element is open."},
        {1, 6, 55, 4, 0, u"End tag </p> while <b> was still open."},
        // The PHP in the src value neither hides the value nor counts as spaces.
        {1, 10, 2, 30, 0, u"<img> lacks the attribute \"alt\": give every image a text alternative (empty for a decoration)."},
        {1, 11, 1, 7, 0, u"End tag </body> while <b> was still open."},
    };
    EXPECT_EQ(o.messages, expected) << describe(o.messages);
    EXPECT_EQ(o.infoFlags & 0x20, 0x20) << "a page with PHP asks for the PHP hint";
    expectCountsAgree(o);
    // Plain HTML does not.
    EXPECT_EQ(validateFixture("faults.html").infoFlags & 0x20, 0);
}

TEST_F(Validation, XmlIsCheckedForWellFormedness)
{
    const JobOutcome o = validateFixture("faults.xml");
    const std::vector<EngineMessage> expected = {
        // "\t<title>😀 Café</titel>": flagged from the "<" of the end tag.
        {1, 4, 16, 8, 0, u"Opening and ending tag mismatch: title line 4 and titel"},
        {1, 6, 12, 1, 0, u"AttValue: \" or ' expected"},
        {1, 6, 12, 1, 0, u"attributes construct error"},
        {1, 6, 12, 1, 0, u"Couldn't find end of Start Tag book line 6"},
    };
    EXPECT_EQ(o.messages, expected) << describe(o.messages);
    expectCountsAgree(o);
}

TEST_F(Validation, XhtmlGetsTidyAndWellFormedness)
{
    const JobOutcome o = validateFixture("faults.xhtml");
    const std::vector<EngineMessage> expected = {
        {4, 0, 0, 0, 0, u"Document content looks like XHTML 1.0 Strict"},
        {1, 6, 11, 4, 0, u"Opening and ending tag mismatch: br line 6 and p"},
        {1, 7, 1, 7, 0, u"Opening and ending tag mismatch: p line 6 and body"},
        {1, 8, 1, 7, 0, u"Opening and ending tag mismatch: body line 5 and html"},
        {1, 9, 1, 0, 0, u"Premature end of data in tag html line 3"},
    };
    EXPECT_EQ(o.messages, expected) << describe(o.messages);
}

TEST_F(Validation, XmlNeverFetchesOrExpandsEntities)
{
    const auto secret = std::filesystem::temp_directory_path() / "vandrel-xxe-secret.txt";
    writeBytes(secret, "TOPSECRET");
    const std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret.string() +
                            "\"><!ENTITY y SYSTEM \"http://127.0.0.1:9/x\">]>\n<r>&x;&y;</r>\n";
    const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(doc), u"/tmp/doc.xml");
    ASSERT_GE(o.runResult, 0);
    for (const auto &m : o.messages)
        EXPECT_EQ(utf8of(m.text).find("TOPSECRET"), std::string::npos);
    std::filesystem::remove(secret);
}

TEST_F(Validation, StyleSheetMessages)
{
    const JobOutcome o = validateFixture("faults.css", ENGINE_JOB_VALIDATE_CSS);
    const std::vector<EngineMessage> expected = {
        {2, 3, 2, 4, 0, u"Unknown property \"colr\"."},
        {1, 4, 3, 6, 0, u"Expected ':' after the property name \"margin\"."},
        {1, 5, 3, 7, 0, u"The property \"padding\" has no value."},
        {1, 12, 3, 1, 0, u"The block opened here is not closed: '}' is missing."},
    };
    EXPECT_EQ(o.messages, expected) << describe(o.messages);
    expectCountsAgree(o);
}

TEST_F(Validation, ScriptMessages)
{
    const JobOutcome o = validateFixture("faults.js", ENGINE_JOB_VALIDATE_JAVASCRIPT);
    const std::vector<EngineMessage> expected = {
        // The parser stops at the first syntax error.
        {1, 5, 17, 1, 0, u"String literal contains an unescaped line break."},
    };
    EXPECT_EQ(o.messages, expected) << describe(o.messages);
}

TEST_F(Validation, SmallCasesOfTheOwnCheckers)
{
    struct Case {
        int32_t type;
        const char *text;
        std::vector<EngineMessage> expected;
    };
    const Case cases[] = {
        {ENGINE_JOB_VALIDATE_CSS, "a { color: red }", {}},
        {ENGINE_JOB_VALIDATE_CSS, "/* open", {{1, 1, 1, 2, 0, u"The comment is not closed: '*/' is missing."}}},
        {ENGINE_JOB_VALIDATE_CSS, "}", {{1, 1, 1, 1, 0, u"Unexpected '}': no block is open here."}}},
        {ENGINE_JOB_VALIDATE_CSS, "a { content: \"x; }\n}",
         {{1, 1, 14, 1, 0, u"The string is not closed before the end of the line."}}},
        {ENGINE_JOB_VALIDATE_CSS, "@media print { a { color: red; } }\n@import url(x.css);\n"
                                  "a { background: url(data:image/png;base64,AA); }",
         {{1, 2, 1, 7, 0, u"@import is ignored here: it must come before all other rules."}}},
        {ENGINE_JOB_VALIDATE_CSS, "a { -moz-box-sizing: border-box; --x: 1; Color: red; }", {}},
        {ENGINE_JOB_VALIDATE_CSS, "a { &:hover { color: red; } }", {}},
        {ENGINE_JOB_VALIDATE_JAVASCRIPT, "var a = b / c / d; var r = /x\\/y[/]/i.test(s);", {}},
        {ENGINE_JOB_VALIDATE_JAVASCRIPT, "x = `a ${`b ${c}`} d`;", {}},
        {ENGINE_JOB_VALIDATE_JAVASCRIPT, "x = `never closed",
         {{1, 1, 18, 1, 0, u"Template literal not terminated before end of script."}}},
        {ENGINE_JOB_VALIDATE_JAVASCRIPT, "/* a\n b", {{1, 2, 3, 1, 0, u"Unterminated comment."}}},
        {ENGINE_JOB_VALIDATE_JAVASCRIPT, "function f(a) {\n  if (a) return /[/;\n}\n",
         {{1, 2, 21, 1, 0, u"Unterminated regular expression literal."}}},
        {ENGINE_JOB_VALIDATE_JAVASCRIPT, "f());", {{1, 1, 4, 1, 0, u"Unexpected token: ')'."}}},
        {ENGINE_JOB_VALIDATE_JAVASCRIPT, "s = 'a\\\nb';", {}},
    };
    for (const Case &c : cases) {
        const JobOutcome o = engine.run(c.type, linesOf(c.text));
        EXPECT_EQ(o.messages, c.expected) << c.text << "\n" << describe(o.messages);
    }
}

TEST_F(Validation, LanguageFollowsJobTypeNameAndContentType)
{
    const auto lines = linesOf("a { colr: red; }");
    // The same text as a style sheet (type 10, or by name) and as HTML.
    EXPECT_EQ(engine.run(ENGINE_JOB_VALIDATE_CSS, lines).warnings, 1);
    EXPECT_EQ(engine.run(ENGINE_JOB_VALIDATE, lines, u"/site/style.css").warnings, 1);
    EXPECT_EQ(engine.run(ENGINE_JOB_VALIDATE, lines, u"http://example.org/s", u"text/css; charset=utf-8").warnings, 1);
    const JobOutcome asHtml = engine.run(ENGINE_JOB_VALIDATE, lines, u"/site/page.html");
    for (const auto &m : asHtml.messages)
        EXPECT_EQ(m.text.find(u"colr"), std::u16string::npos);
    // XML by its declaration, by name, by content type.
    const auto xml = linesOf("<?xml version=\"1.0\"?>\n<a><b></a>");
    EXPECT_EQ(engine.run(ENGINE_JOB_VALIDATE, xml).errors, 2);
    EXPECT_GE(engine.run(ENGINE_JOB_VALIDATE, linesOf("<a><b></a>"), u"/x/feed.rss").errors, 1);
    EXPECT_GE(engine.run(ENGINE_JOB_VALIDATE, linesOf("<a><b></a>"), u"http://x/", u"application/atom+xml").errors, 1);
}

TEST_F(Validation, EmbeddedStyleAndScriptFollowTheOptions)
{
    const auto lines = linesOf("<!DOCTYPE html>\n<html><head><title>t</title>\n<style>\n p { colr: red; }\n</style>\n"
                               "<script>\n  if (a) { f(;\n</script>\n<script type=\"text/template\">{{</script>\n"
                               "</head><body><p>x</p></body></html>");
    auto ownMessages = [](const JobOutcome &o) {
        std::vector<EngineMessage> own;
        for (const auto &m : o.messages)
            if (m.line == 4 || m.line == 7)
                own.push_back(m);
        return own;
    };
    EXPECT_TRUE(ownMessages(engine.run(ENGINE_JOB_VALIDATE, lines)).empty());
    engine.ZNTSetFlag(engine.config(), 1022, 0x1, 1);
    engine.ZNTSetFlag(engine.config(), 1032, 0x10000, 1);
    const std::vector<EngineMessage> expected = {
        {2, 4, 6, 4, 0, u"Unknown property \"colr\"."},
        {1, 7, 14, 1, 0, u"Expected expression, got ';'."},
    };
    const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, lines);
    EXPECT_EQ(ownMessages(o), expected) << describe(o.messages);
}

TEST_F(Validation, AccessibilityChecksAreMarkedWithTheirCategory)
{
    const auto lines = linesOf("<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head>\n"
                               "<body><img src=\"a.png\"></body></html>");
    const JobOutcome off = engine.run(ENGINE_JOB_VALIDATE, lines);
    for (const auto &m : off.messages)
        EXPECT_EQ(m.category, 0);
    engine.ZNTSetFlag(engine.config(), 1021, 0x100000, 1);
    const JobOutcome on = engine.run(ENGINE_JOB_VALIDATE, lines);
    int32_t accessibility = 0;
    for (const auto &m : on.messages)
        if (m.category == 2) {
            ++accessibility;
            EXPECT_EQ(m.type, 2);
        }
    EXPECT_GT(accessibility, 0) << describe(on.messages);
    expectCountsAgree(on);
}

} // namespace

TEST_F(Validation, ALargePageGivesTheMessagesOfTheSameFaultsInASmallOne)
{
    // The same faults (tidy's and the engine's own) after a few lines and
    // after enough lines that the two run side by side: the same messages
    // in the same order, on lines moved by the lines added.
    auto page = [](int fillerLines) {
        std::vector<std::u16string> lines = {u"<!DOCTYPE html>",
                                             u"<html lang=\"en\"><head><title>t</title></head><body>"};
        for (int i = 0; i < fillerLines; ++i)
            lines.push_back(u"<p id=\"p" + u16of(std::to_string(i)) + u"\">" + std::u16string(40, u'x') + u"</p>");
        lines.push_back(u"\t<p>x<img src=a.png>");
        lines.push_back(u"<p>caf\u00e9 <b>bold</i></p>");
        lines.push_back(u"<unknowntag>y</unknowntag> <p id=\"p0\">again</p>");
        lines.push_back(u"</body></html>");
        return lines;
    };
    const int small = 3, large = 20000;
    const JobOutcome a = engine.run(ENGINE_JOB_VALIDATE, page(small));
    const JobOutcome b = engine.run(ENGINE_JOB_VALIDATE, page(large));
    ASSERT_GE(a.runResult, 0) << utf8of(a.errorText);
    ASSERT_GE(b.runResult, 0) << utf8of(b.errorText);
    std::vector<EngineMessage> moved = a.messages;
    for (EngineMessage &m : moved)
        if (m.line > 2)
            m.line += large - small;
    ASSERT_EQ(b.messages.size(), moved.size()) << describe(b.messages);
    for (size_t i = 0; i < moved.size(); ++i) {
        EXPECT_EQ(b.messages[i].type, moved[i].type) << describe(b.messages);
        EXPECT_EQ(b.messages[i].line, moved[i].line) << describe(b.messages);
        EXPECT_EQ(b.messages[i].character, moved[i].character) << describe(b.messages);
    }
    bool tidyMessage = false, ownMessage = false;
    for (const auto &m : b.messages) {
        tidyMessage = tidyMessage || m.text == u"<unknowntag> is not recognized!";
        ownMessage = ownMessage || m.text == u"Stray end tag </i>: no such element is open.";
    }
    EXPECT_TRUE(tidyMessage && ownMessage) << describe(b.messages);
}

TEST_F(Validation, ValidatingAgainGivesTheSameMessages)
{
    // Memory and threads kept from one validation for the next must not
    // leak anything from one document into another.
    const auto faults = linesOf(readBytes(fixture("validator/fixtures/faults.html")));
    std::vector<std::u16string> other = {u"<!DOCTYPE html>", u"<html><head><title>t</title></head><body>"};
    for (int i = 0; i < 30000; ++i)
        other.push_back(u"<div><span>" + std::u16string(20, u'z') + u"</div>");
    other.push_back(u"</body></html>");
    const JobOutcome first = engine.run(ENGINE_JOB_VALIDATE, faults);
    const JobOutcome big = engine.run(ENGINE_JOB_VALIDATE, other);
    const JobOutcome again = engine.run(ENGINE_JOB_VALIDATE, faults);
    const JobOutcome bigAgain = engine.run(ENGINE_JOB_VALIDATE, other);
    EXPECT_EQ(again.messages, first.messages) << describe(again.messages);
    EXPECT_EQ(bigAgain.messages, big.messages);
    EXPECT_GT(big.errors, 1000) << "every <span> is left open";
}
