// Documents that are no proper text: each gives a result or a clear failure,
// never a crash, and leaves no handle behind.
#include "engine_client.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace vandrel::test;

namespace {

class BadInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.loaded()) << engine.loadError();
        handlesAtStart = engine.ZNTGetNumberOfHandles();
    }
    void TearDown() override { EXPECT_EQ(engine.ZNTGetNumberOfHandles(), handlesAtStart); }

    EngineClient engine{engineLibraryPath()};
    int32_t handlesAtStart = 0;
};

void expectSaneMessages(const JobOutcome &o, size_t lineCount)
{
    ASSERT_GE(o.runResult, 0) << utf8of(o.errorText);
    EXPECT_EQ(o.count, int32_t(o.messages.size()));
    for (const auto &m : o.messages) {
        EXPECT_GE(m.type, 1);
        EXPECT_LE(m.type, 4);
        EXPECT_GE(m.line, 0);
        EXPECT_LE(m.line, int32_t(lineCount));
        EXPECT_FALSE(m.text.empty());
        if (m.line > 0) {
            EXPECT_GE(m.character, 1);
        }
    }
}

TEST_F(BadInput, DeeplyNestedElementsAreRefusedWithAClearMessage)
{
    std::string doc = "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n";
    for (int i = 0; i < 100000; ++i)
        doc += "<div>";
    const auto lines = linesOf(doc);
    for (int32_t type : {ENGINE_JOB_VALIDATE, ENGINE_JOB_TIDY}) {
        const JobOutcome o = engine.run(type, lines);
        expectSaneMessages(o, lines.size());
        ASSERT_FALSE(o.messages.empty());
        const EngineMessage &m = o.messages.front();
        EXPECT_EQ(m.type, 1);
        EXPECT_NE(m.text.find(u"nested more than 1000 levels"), std::u16string::npos) << utf8of(m.text);
        if (type == ENGINE_JOB_VALIDATE) {
            // With <html> and <body> open, the 999th <div> goes past the limit.
            EXPECT_EQ(m.line, 3);
            EXPECT_EQ(m.character, 998 * 5 + 1);
            EXPECT_EQ(m.length, 5);
        } else {
            EXPECT_TRUE(o.toolError);
            EXPECT_TRUE(o.noOutput);
        }
    }
}

// Runs work on a thread whose stack is only so large, and waits for it.
void onSmallStack(size_t stackBytes, const std::function<void()> &work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    auto body = [](void *arg) -> void * {
        (*static_cast<const std::function<void()> *>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, const_cast<std::function<void()> *>(&work)), 0);
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
}

TEST_F(BadInput, NestedPagesFromACallerWithASmallStack)
{
    // Small pages may be parsed on the caller's own thread: one nested deep
    // enough to need more stack than the caller has must still be checked.
    for (int depth : {10, 330, 9000}) { // 990 open elements: just within the limit
        std::string doc = "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n";
        for (int i = 0; i < depth; ++i)
            doc += "<table><tr><td>";
        doc += "x\n</body></html>";
        const auto lines = linesOf(doc);
        JobOutcome o;
        onSmallStack(size_t(256) * 1024, [&] { o = engine.run(ENGINE_JOB_VALIDATE, lines); });
        expectSaneMessages(o, lines.size());
        EXPECT_GE(o.errors, 1) << depth << ": the tables are never closed";
    }
}

TEST_F(BadInput, NestingWithImpliedEndTagsIsNotDepth)
{
    // Long lists and tables whose items are never closed are ordinary HTML.
    std::string doc = "<!DOCTYPE html>\n<html><head><title>t</title></head><body><ul>\n";
    for (int i = 0; i < 30000; ++i)
        doc += "<li>item <p>text\n";
    doc += "</ul><table>\n";
    for (int i = 0; i < 20000; ++i)
        doc += "<tr><td>a<td>b\n";
    doc += "</table></body></html>\n";
    const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(doc));
    ASSERT_GE(o.runResult, 0);
    for (const auto &m : o.messages)
        EXPECT_EQ(m.text.find(u"nested more than"), std::u16string::npos);
}

TEST_F(BadInput, ElementsInsideSvgAndMathAreDeepAsTidyNestsThem)
{
    // Inside svg and math tidy closes nothing implicitly: each "<p>x" line
    // nests in the one before, and tens of thousands of them kept it busy
    // for seconds. Past the limit tidy is left out as for any deep page, on
    // a small page (measured beside the own checks' tree, where <p> leaves
    // the svg) and on a large one alike.
    for (const char *open : {"<svg>", "<math>"})
        for (int lineCount : {2000, 60000}) {
            std::string doc = "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n";
            doc += open;
            doc += "\n";
            for (int i = 0; i < lineCount; ++i)
                doc += i % 2 ? "<p>x\n" : "<br>x\n";
            doc += "</body></html>\n";
            const auto lines = linesOf(doc);
            const std::string what = std::string(open) + " " + std::to_string(lineCount);
            for (int32_t type : {ENGINE_JOB_VALIDATE, ENGINE_JOB_TIDY}) {
                const JobOutcome o = engine.run(type, lines);
                expectSaneMessages(o, lines.size());
                ASSERT_FALSE(o.messages.empty()) << what;
                const EngineMessage &m = o.messages.front();
                EXPECT_EQ(m.type, 1) << what;
                EXPECT_NE(m.text.find(u"nested more than 1000 levels"), std::u16string::npos)
                    << what << ": " << utf8of(m.text);
                if (type == ENGINE_JOB_VALIDATE) {
                    // <html>, <body> and the foreign element are open: the
                    // 998th line inside goes past the limit, and nothing else
                    // is said.
                    EXPECT_EQ(o.messages.size(), 1u) << what;
                    EXPECT_EQ(m.line, 4 + 997) << what;
                    EXPECT_EQ(m.character, 1) << what;
                } else {
                    EXPECT_TRUE(o.toolError) << what;
                    EXPECT_TRUE(o.noOutput) << what;
                }
            }
        }
}

TEST_F(BadInput, MuchOfAPageNestedDeepIsLeftToTheOwnChecks)
{
    // Tidy's time on a start tag grows with the elements open around it: a
    // megabyte of paragraphs inside 990 divs, or inside 990 elements of an
    // svg, kept it busy for seconds though no element goes past the limit.
    // Tidy is left out, on a page checked beside tidy and on a small one.
    // A page opening `open` and then `inner` 989 times, with lineCount
    // lines of `line` inside.
    auto deepPage = [](const std::string &open, const std::string &inner, const std::string &line, int lineCount) {
        std::string doc = "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n" + open;
        for (int i = 0; i < 989; ++i)
            doc += inner;
        doc += "\n";
        for (int i = 0; i < lineCount; ++i)
            doc += line;
        return doc + "</body></html>\n";
    };
    for (const std::string open : {"<div>", "<svg>"})
        for (int lineCount : {25000, 130000}) {
            const bool divs = open == "<div>";
            const auto lines = linesOf(deepPage(open, divs ? "<div>" : "<g>", "<p></p>\n", lineCount));
            const std::string what = open + " " + std::to_string(lineCount);
            for (int32_t type : {ENGINE_JOB_VALIDATE, ENGINE_JOB_TIDY}) {
                const JobOutcome o = engine.run(type, lines);
                expectSaneMessages(o, lines.size());
                const auto said = std::find_if(o.messages.begin(), o.messages.end(), [](const EngineMessage &m) {
                    return m.text.find(u"nested deep") != std::u16string::npos;
                });
                ASSERT_NE(said, o.messages.end()) << what;
                EXPECT_EQ(said->type, 1) << what;
                if (type == ENGINE_JOB_VALIDATE) {
                    EXPECT_EQ(said->line, 4) << what << ": the first paragraph is the deepest element";
                    EXPECT_NE(said->text.find(u"the other checks ran"), std::u16string::npos) << utf8of(said->text);
                    if (divs) {
                        // The own checks still see the divs left open.
                        EXPECT_GE(o.errors, 2) << what;
                    }
                } else {
                    EXPECT_TRUE(o.toolError) << what;
                    EXPECT_TRUE(o.noOutput) << what;
                }
            }
        }
    // As deep, with little inside: tidy reads it.
    const auto lines = linesOf(deepPage("<div>", "<div>", "<p>x</p>\n", 2000));
    for (int32_t type : {ENGINE_JOB_VALIDATE, ENGINE_JOB_TIDY}) {
        const JobOutcome o = engine.run(type, lines);
        expectSaneMessages(o, lines.size());
        for (const auto &m : o.messages) {
            EXPECT_EQ(m.text.find(u"nested deep"), std::u16string::npos) << m.line << ": " << utf8of(m.text);
        }
        if (type == ENGINE_JOB_TIDY) {
            EXPECT_FALSE(o.toolError);
        }
    }
}

TEST_F(BadInput, LongSvgAndMathThatTidyNestsShallowAreChecked)
{
    // Graphics of many closed or self-closed shapes, a formula, and a foreign
    // element closed before thousands of paragraphs: tidy reads them all.
    std::string doc = "<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n<svg viewBox=\"0 0 9 9\">\n";
    for (int i = 0; i < 3000; ++i)
        doc += "<g><path d=\"M0 0L9 9\"/><circle r=\"1\"></circle><text>t</text></g>\n";
    doc += "</svg>\n<math><mrow><mi>x</mi><mo>+</mo><mn>1</mn></mrow></math>\n<svg>\n";
    for (int i = 0; i < 900; ++i)
        doc += "<p>x\n";
    doc += "</svg>\n";
    for (int i = 0; i < 20000; ++i)
        doc += "<p>x\n";
    doc += "</body></html>\n";
    const auto lines = linesOf(doc);
    const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, lines);
    expectSaneMessages(o, lines.size());
    // Neither refusal: not too deep, nor much of the page nested deep.
    for (const auto &m : o.messages) {
        EXPECT_EQ(m.text.find(u"nested more than"), std::u16string::npos) << m.line << ": " << utf8of(m.text);
        EXPECT_EQ(m.text.find(u"nested deep"), std::u16string::npos) << m.line << ": " << utf8of(m.text);
    }
    EXPECT_GE(o.errors + o.warnings, 1) << "the paragraphs inside the second svg are misplaced";
}

// The DTD validator lists the open elements with each message it makes: deep
// nesting is refused, and a flood of errors in deep elements is cut short.
TEST_F(BadInput, DtdValidationStopsAtDeepNestingAndFloodsOfErrors)
{
    engine.ZNTSetFlag(engine.config(), 1030, 0x1, 1);
    const std::string xhtml = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x\">\n"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>\n";
    auto repeated = [](const std::string &s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    struct Case {
        const char *what;
        std::string doc;
        const char16_t *stop; // the message the DTD validation stops with
    };
    const Case cases[] = {
        {"100,000 elements deep", xhtml + repeated("<div>", 100000) + "\n</body></html>\n",
         u"Elements are nested more than 1000 levels deep here; the document was not validated against its DTD further."},
        {"errors 900 elements deep", xhtml + repeated("<div>", 900) + "\n" + repeated("<bogus/>\n", 20000) +
                                         repeated("</div>", 900) + "</body></html>\n",
         u"Validation against the DTD stopped here: too many errors in elements nested this deep."},
        {"titles never closed", xhtml + repeated("<head><title>t<\n", 3000) + "</body></html>\n",
         u"Elements are nested more than 1000 levels deep here; the document was not validated against its DTD further."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = linesOf(c.doc);
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, lines, u"/tmp/a.html");
        expectSaneMessages(o, lines.size());
        EXPECT_EQ(std::count_if(o.messages.begin(), o.messages.end(),
                                [&](const EngineMessage &m) { return m.text == c.stop; }),
                  1);
    }
    engine.ZNTSetFlag(engine.config(), 1030, 0x1, 0);
}

// Tidy compares each attribute of a tag with every other one, and reads an
// attribute name again for each of its characters: a page where that adds up
// is checked without it (each of these took it seconds to minutes), the tag
// is named, and the Tidy tool refuses the page.
TEST_F(BadInput, AttributesTidyWouldTakeLongOnAreNamedAndTheRestChecked)
{
    const std::string head = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n";
    const std::string after = "\n<p><tt>after</tt></p>\n</body></html>\n";
    auto repeated = [](const std::string &s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    std::string attributes;
    for (int i = 0; i < 1999; ++i)
        attributes += " data-a" + std::to_string(i);
    struct Case {
        const char *what;
        std::string tags;  // on line 3, the first the one named
        const char *named; // part of the message's text
        const char *tool;  // part of the Tidy tool's refusal
    };
    const Case cases[] = {
        {"one name of 80,000 characters", "<p " + std::string(80000, 'v') + ">x</p>",
         "an attribute name of 80000 characters", "characters long (line 3)"},
        // A page past the size tidy reads beside the engine's own checks.
        {"sixty names of 5,000", repeated("<b title=\"x\" " + std::string(5000, 'n') + "=\"1\">x</b>", 60),
         "an attribute name of 5000 characters", "characters long (line 3)"},
        // The HTML parser keeps one of them; tidy reads all.
        {"one attribute 3,000 times", "<p" + repeated(" title", 3000) + ">x</p>", "3000 attributes, more than 2000",
         "(one on line 3 has 3000)"},
        {"ten tags of 1,999", repeated("<b" + attributes + ">x</b>", 10),
         "1999 attributes, and other tags of the page have many too", "(one on line 3 has 1999)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = linesOf(head + c.tags + after);
        const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, lines, u"/tmp/page.html");
        expectSaneMessages(o, lines.size());
        EXPECT_TRUE(std::any_of(o.messages.begin(), o.messages.end(), [&](const EngineMessage &m) {
            return m.type == 1 && m.line == 3 && m.character == 1 && utf8of(m.text).find(c.named) != std::string::npos;
        })) << "the tag is named";
        EXPECT_TRUE(std::any_of(o.messages.begin(), o.messages.end(), [](const EngineMessage &m) {
            return m.type == 1 && m.line == 4 && m.character == 4;
        })) << "later checks still run";
        const JobOutcome tidied = engine.run(ENGINE_JOB_TIDY, lines, u"/tmp/page.html");
        EXPECT_TRUE(tidied.toolError);
        ASSERT_FALSE(tidied.messages.empty());
        const std::string refusal = utf8of(tidied.messages.front().text);
        EXPECT_NE(refusal.find(c.tool), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("Tidy cannot process the document."), std::string::npos) << refusal;
    }
}

// A "<" that starts no tag is a message each, marking up to the next ">":
// on a line of a megabyte without one, each looked to its end.
TEST_F(BadInput, MessagesOnALineOfAMegabyteMarkAFewCharacters)
{
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body><p>";
    for (int i = 0; i < 350000; ++i)
        page += "< a";
    const auto lines = linesOf(page);
    const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, lines, u"/tmp/page.html");
    expectSaneMessages(o, lines.size());
    EXPECT_GT(o.messages.size(), 1000u);
    for (const EngineMessage &m : o.messages)
        EXPECT_LE(m.length, 1000) << utf8of(m.text);
}

TEST_F(BadInput, TwoMegabyteSingleLine)
{
    std::string line = "<!DOCTYPE html><html><head><title>t</title></head><body>";
    while (line.size() < 2 * 1024 * 1024)
        line += "<p>word <b>bold</b> <img src=x.png></p>";
    line += "</body></html>";
    const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, {u16of(line)});
    expectSaneMessages(o, 1);
    EXPECT_GT(o.errors, 1000) << "every img lacks its alt";
    const JobOutcome css = engine.run(ENGINE_JOB_VALIDATE_CSS, {std::u16string(2 * 1024 * 1024, u'{')});
    expectSaneMessages(css, 1);
    const JobOutcome js = engine.run(ENGINE_JOB_VALIDATE_JAVASCRIPT, {std::u16string(2 * 1024 * 1024, u'(')});
    expectSaneMessages(js, 1);
    EXPECT_GE(js.errors, 1);
    // Only so many messages are kept; the last one says so.
    std::u16string badValues;
    while (badValues.size() < 2 * 1024 * 1024)
        badValues += u"a{color:#zz} ";
    const JobOutcome many = engine.run(ENGINE_JOB_VALIDATE_CSS, {badValues});
    expectSaneMessages(many, 1);
    EXPECT_EQ(many.errors, 10000);
    EXPECT_EQ(many.messages.back().type, 4);
    EXPECT_EQ(many.messages.back().text, u"Only the first 10000 messages of each type are listed.");
}

TEST_F(BadInput, ManyLinesKeepTheirPlaces)
{
    // Enough lines that the engine gathers them in several pieces before it
    // joins them; every message must still sit on its own line, and a tool's
    // output must give every line back.
    std::vector<std::u16string> lines = {u"<!DOCTYPE html>", u"<html><head><title>t</title></head><body>"};
    for (int i = 0; i < 20000; ++i)
        lines.push_back(i % 5000 == 4999 ? u"<p>x</i>" + std::u16string(30, u'y') + u"</p>"
                                         : u"<p>" + std::u16string(36, u'x') + u"</p>");
    lines.push_back(u"</body></html>");
    const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, lines);
    expectSaneMessages(o, lines.size());
    std::vector<int32_t> where;
    for (const auto &m : o.messages)
        if (m.text == u"Stray end tag </i>: no such element is open.") {
            where.push_back(m.line);
            EXPECT_EQ(m.character, 5);
        }
    EXPECT_EQ(where, (std::vector<int32_t>{5002, 10002, 15002, 20002}));
    const JobOutcome upper = engine.run(ENGINE_JOB_UPPERCASE_TAGS, lines);
    ASSERT_EQ(upper.output.size(), lines.size());
    EXPECT_EQ(upper.output[10001], u"<P>x</I>" + std::u16string(30, u'y') + u"</P>");
    EXPECT_EQ(upper.output.back(), u"</BODY></HTML>");
}

TEST_F(BadInput, NulCharactersAreReportedAndChecked)
{
    // A NUL cannot travel in a sent line (texts end at NUL); it comes with files.
    const auto file = std::filesystem::temp_directory_path() / "vandrel-nul.html";
    writeBytes(file, std::string("<!DOCTYPE html>\n<p>a\0b <img src=x></p>\n", 39));
    for (int32_t type : {ENGINE_JOB_VALIDATE, ENGINE_JOB_VALIDATE_CSS, ENGINE_JOB_VALIDATE_JAVASCRIPT}) {
        const JobOutcome o = engine.runFile(type, file);
        expectSaneMessages(o, 3); // the final line break ends with an empty line
        const auto nul = std::find_if(o.messages.begin(), o.messages.end(),
                                      [](const EngineMessage &m) { return m.text.find(u"NUL") != std::u16string::npos; });
        ASSERT_NE(nul, o.messages.end());
        EXPECT_EQ(nul->type, 1);
        EXPECT_EQ(nul->line, 2);
        EXPECT_EQ(nul->character, 5);
    }
    writeBytes(file, std::string("<?xml version=\"1.0\"?>\n<a>\0</a>\n", 31));
    expectSaneMessages(engine.runFile(ENGINE_JOB_VALIDATE, file), 3);
    std::filesystem::remove(file);
}

TEST_F(BadInput, LoneSurrogatesKeepColumnsStraight)
{
    // A high surrogate without its partner, and a low one alone: one unit each.
    std::u16string line = u"<p>";
    line.push_back(char16_t(0xD800));
    line += u"y";
    line.push_back(char16_t(0xDC05));
    line += u"x</i></p>";
    const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, {u"<!DOCTYPE html>", u"<title>t</title>", line});
    expectSaneMessages(o, 3);
    bool found = false;
    for (const auto &m : o.messages)
        if (m.text == u"Stray end tag </i>: no such element is open.") {
            found = true;
            EXPECT_EQ(m.line, 3);
            EXPECT_EQ(m.character, 8);
        }
    EXPECT_TRUE(found);
    std::u16string swapped = u"a {";
    swapped.push_back(char16_t(0xDC00));
    swapped.push_back(char16_t(0xD800));
    // "a {" and a name of two lone surrogates: no colon, no closing brace.
    EXPECT_EQ(engine.run(ENGINE_JOB_VALIDATE_CSS, {swapped}).errors, 2);
    EXPECT_GE(engine.run(ENGINE_JOB_VALIDATE, {u"<?xml version=\"1.0\"?>", u"<a>" + swapped + u"</a>"}).runResult, 0);

    // The page's text goes to tidy and comes back for the checks after it:
    // the style sheet checker still sees the lone surrogate itself.
    engine.ZNTSetFlag(engine.config(), 1022, 0x1, 1);
    std::u16string rule = u" p { ";
    rule.push_back(char16_t(0xD800));
    rule += u"olor: red; }";
    const JobOutcome styled = engine.run(
        ENGINE_JOB_VALIDATE, {u"<!DOCTYPE html>", u"<html><head><title>t</title><style>", rule, u"</style></head>",
                              u"<body><p>x</p></body></html>"});
    engine.ZNTSetFlag(engine.config(), 1022, 0x1, 0);
    expectSaneMessages(styled, 5);
    std::u16string unknown = u"Unknown property \"";
    unknown.push_back(char16_t(0xD800));
    unknown += u"olor\".";
    const std::vector<EngineMessage> expected = {{2, 3, 6, 5, 0, unknown}};
    std::vector<EngineMessage> onLine3;
    for (const auto &m : styled.messages)
        if (m.line == 3)
            onLine3.push_back(m);
    EXPECT_EQ(onLine3, expected);
}

TEST_F(BadInput, EmptyDocuments)
{
    for (const auto &lines : {std::vector<std::u16string>{}, std::vector<std::u16string>{u""},
                              std::vector<std::u16string>{u"  ", u"\t"}}) {
        for (int32_t type : {ENGINE_JOB_VALIDATE, ENGINE_JOB_VALIDATE_CSS, ENGINE_JOB_VALIDATE_JAVASCRIPT}) {
            const JobOutcome o = engine.run(type, lines);
            expectSaneMessages(o, lines.size());
            ASSERT_EQ(o.count, 1);
            EXPECT_EQ(o.messages[0], (EngineMessage{2, 0, 0, 0, 0, u"The document is empty: there is nothing to check."}));
        }
        for (int32_t tool : {ENGINE_JOB_LOWERCASE_TAGS, ENGINE_JOB_QUOTE_ATTRIBUTES, ENGINE_JOB_STRIP_TAGS}) {
            const JobOutcome o = engine.run(tool, lines);
            ASSERT_GE(o.runResult, 0);
            EXPECT_TRUE(o.unchanged);
        }
    }
    // An empty file on disk.
    const auto empty = std::filesystem::temp_directory_path() / "vandrel-empty.html";
    writeBytes(empty, "");
    EXPECT_EQ(engine.runFile(ENGINE_JOB_VALIDATE, empty).count, 1);
    std::filesystem::remove(empty);
}

TEST_F(BadInput, BinaryFilesAndMissingFiles)
{
    std::mt19937 random(42);
    std::string bytes(200000, '\0');
    for (auto &b : bytes)
        b = char(random());
    const auto file = std::filesystem::temp_directory_path() / "vandrel-binary.html";
    writeBytes(file, bytes);
    for (int32_t type : {ENGINE_JOB_VALIDATE, ENGINE_JOB_VALIDATE_CSS, ENGINE_JOB_VALIDATE_JAVASCRIPT}) {
        const JobOutcome o = engine.runFile(type, file);
        ASSERT_GE(o.runResult, 0) << utf8of(o.errorText);
        EXPECT_NE(std::find_if(o.messages.begin(), o.messages.end(),
                               [](const EngineMessage &m) { return m.text.find(u"NUL") != std::u16string::npos; }),
                  o.messages.end());
    }
    std::filesystem::remove(file);
    // Failures with a text: no such file, a folder.
    const JobOutcome missing = engine.runFile(ENGINE_JOB_VALIDATE, "/nonexistent/vandrel/x.html");
    EXPECT_LT(missing.runResult, 0);
    EXPECT_EQ(missing.errorText, u"The file \"/nonexistent/vandrel/x.html\" could not be opened.");
    const JobOutcome folder = engine.runFile(ENGINE_JOB_VALIDATE, std::filesystem::temp_directory_path());
    EXPECT_LT(folder.runResult, 0);
    EXPECT_NE(folder.errorText.find(u"is not a regular file"), std::u16string::npos);
}

} // namespace
