// The text tools through the entry points: they change only what they name.
#include "engine_client.h"
#include "test_env.h"

#include <gtest/gtest.h>

using namespace vandrel::test;

namespace {

// Compares the number of open engine handles before and after each test, so a job that leaves a
// handle behind fails the test that ran it.
class Tools : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.loaded()) << engine.loadError();
        // Counted once the library is loaded, so handles the client already holds are part of the
        // starting number.
        handlesAtStart = engine.ZNTGetNumberOfHandles();
    }
    void TearDown() override { EXPECT_EQ(engine.ZNTGetNumberOfHandles(), handlesAtStart); }

    // Runs one tool and checks what holds for all of them: the run didn't fail, and the reported
    // line count matches the lines received. Pass outcome to see the flags and counts as well.
    std::vector<std::u16string> output(int32_t type, const std::string &text, JobOutcome *outcome = nullptr)
    {
        const JobOutcome o = engine.run(type, linesOf(text));
        EXPECT_GE(o.runResult, 0) << utf8of(o.errorText);
        EXPECT_EQ(o.outputLines, int32_t(o.output.size()));
        if (outcome)
            *outcome = o;
        return o.output;
    }

    EngineClient engine{engineLibraryPath()};
    int32_t handlesAtStart = 0;
};

// Besides real tags it holds text that only looks like one: in a comment, in "a<B" of the script
// and in a PHP string. The tools must leave those alone. Its attributes mix values without quotes,
// in single quotes and in double quotes.
const std::string kPage = "<!DOCTYPE HTML>\n"
                          "<HTML><Head><TITLE>T</TITLE></Head>\n"
                          "<BODY CLASS=Main onload='Go()'>\n"
                          "<!-- <B>keep</B> -->\n"
                          "<SCRIPT>if (a<B) x();</SCRIPT>\n"
                          "<P ALIGN=center>Text <?php echo '<B>'; ?> <Img SRC=a.png ALT=\"x\"/></P>\n"
                          "</BODY></HTML>\n";

TEST_F(Tools, CaseOfTagNamesOnly)
{
    JobOutcome o;
    EXPECT_EQ(output(ENGINE_JOB_LOWERCASE_TAGS, kPage, &o),
              linesOf("<!DOCTYPE HTML>\n"
                      "<html><head><title>T</title></head>\n"
                      "<body CLASS=Main onload='Go()'>\n"
                      "<!-- <B>keep</B> -->\n"
                      "<script>if (a<B) x();</script>\n"
                      "<p ALIGN=center>Text <?php echo '<B>'; ?> <img SRC=a.png ALT=\"x\"/></p>\n"
                      "</body></html>\n"));
    EXPECT_FALSE(o.unchanged);
    // Names with a hyphen are changed like any other, and the slash of "<br/>" stays where it was.
    EXPECT_EQ(output(ENGINE_JOB_UPPERCASE_TAGS, "<p>a<br/>b</p>\n<my-widget>x</my-widget>"),
              linesOf("<P>a<BR/>b</P>\n<MY-WIDGET>x</MY-WIDGET>"));
    output(ENGINE_JOB_LOWERCASE_TAGS, "<p>already</p>", &o);
    EXPECT_TRUE(o.unchanged);
}

TEST_F(Tools, QuotingCountsEveryValueItQuotes)
{
    JobOutcome o;
    EXPECT_EQ(output(ENGINE_JOB_QUOTE_ATTRIBUTES, kPage, &o),
              linesOf("<!DOCTYPE HTML>\n"
                      "<HTML><Head><TITLE>T</TITLE></Head>\n"
                      "<BODY CLASS=\"Main\" onload='Go()'>\n"
                      "<!-- <B>keep</B> -->\n"
                      "<SCRIPT>if (a<B) x();</SCRIPT>\n"
                      "<P ALIGN=\"center\">Text <?php echo '<B>'; ?> <Img SRC=\"a.png\" ALT=\"x\"/></P>\n"
                      "</BODY></HTML>\n"));
    // The three are Main, center and a.png. Go() and x have quotes already, so they are neither
    // changed nor counted.
    EXPECT_EQ(o.quoted, 3);
    // A value that contains a double quote is put in single quotes, because double ones would end
    // it early; href gets the usual double quotes, which makes 2.
    output(ENGINE_JOB_QUOTE_ATTRIBUTES, "<a title=say\"hi\" href=x>", &o);
    EXPECT_EQ(o.output, linesOf("<a title='say\"hi\"' href=\"x\">"));
    EXPECT_EQ(o.quoted, 2);
    // An attribute without a value has nothing to quote, so the count stays 0.
    output(ENGINE_JOB_QUOTE_ATTRIBUTES, "<a href=\"x\" hidden>", &o);
    EXPECT_EQ(o.quoted, 0);
    EXPECT_TRUE(o.unchanged);
}

TEST_F(Tools, StrippingRemovesMarkupAndKeepsText)
{
    // Line breaks outside the markup stay, so the removed doctype leaves an empty first line. The
    // text of a CDATA section is kept without its wrapper, "&amp;" is not decoded, and the '<' in
    // "2 < 3" starts no tag.
    EXPECT_EQ(output(ENGINE_JOB_STRIP_TAGS, "<!DOCTYPE html>\n<p>Hello <b>world</b>!</p>\n<!-- note -->"
                                            "<![CDATA[a<b]]> &amp; 2 < 3\n"),
              linesOf("\nHello world!\na<b &amp; 2 < 3\n"));
    // A tag over several lines takes its line breaks with it.
    EXPECT_EQ(output(ENGINE_JOB_STRIP_TAGS, "a<img\n src=x>b"), linesOf("ab"));
}

TEST_F(Tools, TemplateWrapsAFragmentOnly)
{
    JobOutcome o;
    const auto wrapped = output(ENGINE_JOB_TEMPLATE, "<p>Fragment</p>", &o);
    // Fatal, because front() on an empty list is undefined. The other lines of the template are
    // left open, so its wording may change.
    ASSERT_GT(wrapped.size(), 3u);
    EXPECT_EQ(wrapped.front(), u"<!DOCTYPE html>");
    EXPECT_NE(std::find(wrapped.begin(), wrapped.end(), u"<p>Fragment</p>"), wrapped.end());
    EXPECT_FALSE(o.unchanged);
    output(ENGINE_JOB_TEMPLATE, "<html><body></body></html>", &o);
    EXPECT_TRUE(o.unchanged);
}

TEST_F(Tools, OutputKeepsEmptyLines)
{
    // Passed as a list and not split from a text, so the empty line at the end is surely there and
    // must be counted: 4 lines in, 4 lines out.
    const std::vector<std::u16string> lines = {u"<P>", u"", u"x", u""};
    const JobOutcome o = engine.run(ENGINE_JOB_LOWERCASE_TAGS, lines);
    EXPECT_EQ(o.output, (std::vector<std::u16string>{u"<p>", u"", u"x", u""}));
    EXPECT_EQ(o.outputLines, 4);
}

TEST_F(Tools, TidyCleansUpOrReportsItsErrors)
{
    JobOutcome o;
    const auto cleaned = output(ENGINE_JOB_TIDY, "<title>t</title><p>one<p>two", &o);
    EXPECT_FALSE(o.toolError);
    EXPECT_FALSE(o.unchanged);
    EXPECT_EQ(cleaned.front(), u"<!DOCTYPE html>");
    EXPECT_NE(std::find(cleaned.begin(), cleaned.end(), u"<p>one</p>"), cleaned.end());
    // The output ends in a line break, which shows as an empty last line.
    EXPECT_EQ(cleaned.back(), u"");
    EXPECT_GT(o.count, 0) << "tidy's warnings come with the output";
    EXPECT_EQ(o.runResult >= 0, true);
    // Tidy treats an unknown element as an error and gives no cleaned page. The run itself still
    // counts as done, since output() also checks that its result isn't negative; toolError carries
    // the news.
    output(ENGINE_JOB_TIDY_DIALOG, "<title>t</title><p>x</p><unknowntag>", &o);
    EXPECT_TRUE(o.toolError);
    EXPECT_TRUE(o.noOutput);
    EXPECT_GE(o.errors, 1);
}

// Adds a folder on disk for tools that rewrite files. It is removed before the handle check of the
// base class, so it goes even when that check fails.
class FileTools : public Tools {
protected:
    void SetUp() override
    {
        Tools::SetUp();
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("vandrel-tools-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        Tools::TearDown();
    }
    std::filesystem::path dir;
};

TEST_F(FileTools, ToolsRewriteUtf8FilesKeepingLineBreaksAndMark)
{
    const auto file = dir / "page.html";
    writeBytes(file, "\xEF\xBB\xBF<P>caf\xC3\xA9</P>\r\n<BR>\r\n");
    // Narrower than the usual rights of a new file, so a rewrite that swaps in another file
    // without copying the rights would be noticed.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const JobOutcome o = engine.runFile(ENGINE_JOB_LOWERCASE_TAGS, file);
    ASSERT_GE(o.runResult, 0) << utf8of(o.errorText);
    EXPECT_EQ(firstDifference("\xEF\xBB\xBF<p>caf\xC3\xA9</p>\r\n<br>\r\n", readBytes(file)), "");
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Running the tool on its own result must find nothing left to do.
    EXPECT_TRUE(engine.runFile(ENGINE_JOB_LOWERCASE_TAGS, file).unchanged);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary file is left";
}

TEST_F(FileTools, OtherEncodingsAreNotRewrittenButConverted)
{
    const auto file = dir / "old.html";
    // The byte E9 is an é in Latin-1. In UTF-8 it would need two more bytes of its character after
    // it, and '<' isn't one, so the file can't pass as UTF-8.
    const std::string latin = "<P>caf\xE9</P>\r\n";
    writeBytes(file, latin);
    const JobOutcome refused = engine.runFile(ENGINE_JOB_LOWERCASE_TAGS, file);
    EXPECT_LT(refused.runResult, 0);
    EXPECT_NE(refused.errorText.find(u"is not a UTF-8 file"), std::u16string::npos);
    EXPECT_EQ(readBytes(file), latin) << "the file is left as it was";
    // Converting gives UTF-8 with LF line breaks.
    const JobOutcome converted = engine.runFile(ENGINE_JOB_CONVERT_FORMAT, file);
    ASSERT_GE(converted.runResult, 0) << utf8of(converted.errorText);
    // E9 has become the two bytes C3 A9, and the CR is gone. The tag keeps its capital letter,
    // because converting touches only the encoding and the line breaks.
    EXPECT_EQ(readBytes(file), "<P>caf\xC3\xA9</P>\n");
    EXPECT_TRUE(engine.runFile(ENGINE_JOB_CONVERT_FORMAT, file).unchanged);
}

} // namespace
