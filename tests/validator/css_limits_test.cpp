// Style sheets at the limits of the value matcher, through the entry points
// as the editor runs a validation: long comma lists, math functions nested
// deep, and brackets and blocks nested as deep as a megabyte allows, in a
// sheet and in a style attribute. Each must be checked (or left unchecked)
// without exhausting the stack and without taking long; where the value is
// still checked, a fault at its very end is still found.
#include "engine_client.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <string>

using namespace vandrel::test;

namespace {

class CssLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.loaded()) << engine.loadError();
        engine.ZNTSetFlag(engine.config(), 1022, 0x1, 1); // style attributes and embedded sheets
        engine.ZNTSetFlag(engine.config(), 1032, 0x10000, 1);
    }

    // The messages of a sheet that is checked on its own.
    JobOutcome sheet(const std::string &text) { return engine.run(ENGINE_JOB_VALIDATE_CSS, linesOf(text)); }

    // The messages about a style attribute of a page (line 3 of it).
    std::vector<EngineMessage> styleAttribute(const std::string &declarations)
    {
        const std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n"
                                 "<p style=\"" +
                                 declarations + "\">x</p>\n</body></html>";
        std::vector<EngineMessage> own;
        for (const EngineMessage &m : engine.run(ENGINE_JOB_VALIDATE, linesOf(page), u"/site/page.html").messages)
            if (m.line == 3)
                own.push_back(m);
        return own;
    }

    EngineClient engine{engineLibraryPath()};
};

std::string repeated(const std::string &item, const std::string &separator, int count)
{
    std::string out;
    out.reserve((item.size() + separator.size()) * size_t(count));
    for (int i = 0; i < count; ++i) {
        if (i)
            out += separator;
        out += item;
    }
    return out;
}

std::string nested(const std::string &open, const std::string &inner, const std::string &close, int depth)
{
    std::string out;
    out.reserve((open.size() + close.size()) * size_t(depth) + inner.size());
    for (int i = 0; i < depth; ++i)
        out += open;
    out += inner;
    for (int i = 0; i < depth; ++i)
        out += close;
    return out;
}

std::string texts(const std::vector<EngineMessage> &messages)
{
    std::string out;
    for (const EngineMessage &m : messages)
        out += "  " + std::to_string(m.line) + ":" + std::to_string(m.character) + " " + utf8of(m.text) + "\n";
    return out;
}

// Long comma lists: each item is matched in turn, none on the stack of the
// one before, so the whole list is checked and a bad last item is found.
TEST_F(CssLimits, LongCommaListsAreCheckedToTheirEnd)
{
    struct Case {
        const char *property;
        std::string item; // a valid item
        int count;
        const char *bad;     // ", " and a bad last item
        const char *named;   // what the message names: the bad item, or the comma before it
        const char16_t *message;
    };
    const Case cases[] = {
        {"font-family", "Arial", 3500, ", 12px", ",", u"\",\" is not a valid value of \"font-family\" here."},
        {"transition", "opacity .2s ease-in 1ms", 5000, ", opacity 2", "2",
         u"\"2\" is not a valid value of \"transition\" here."},
        {"background-image", "url(a.png)", 5000, ", red", ",", u"\",\" is not a valid value of \"background-image\" here."},
        {"background-image", "linear-gradient(45deg, red 0 50%, blue 50%)", 5000, ", 12px", ",",
         u"\",\" is not a valid value of \"background-image\" here."},
    };
    for (const Case &c : cases) {
        const std::string declaration = std::string(c.property) + ": " + repeated(c.item, ", ", c.count);
        EXPECT_EQ(sheet("a { " + declaration + " }").messages, std::vector<EngineMessage>()) << c.property;
        EXPECT_EQ(styleAttribute(declaration), std::vector<EngineMessage>()) << c.property;

        const std::string faulty = declaration + c.bad;
        const int32_t named = int32_t(declaration.size() + std::string(c.bad).rfind(c.named)) + 1;
        const JobOutcome o = sheet("a { " + faulty + " }");
        ASSERT_EQ(o.messages.size(), 1u) << c.property << "\n" << texts(o.messages);
        EXPECT_EQ(o.messages[0].text, c.message);
        EXPECT_EQ(o.messages[0].character, 4 + named) << c.property;
        const std::vector<EngineMessage> inAttribute = styleAttribute(faulty);
        ASSERT_EQ(inAttribute.size(), 1u) << c.property << "\n" << texts(inAttribute);
        EXPECT_EQ(inAttribute[0].text, c.message);
        EXPECT_EQ(inAttribute[0].character, 10 + named) << c.property;
    }
}

// Math functions nested in math functions share the sheet's one budget and
// each is matched once: a fault deep inside a few levels is still found,
// and nesting in the hundreds and thousands ends quickly.
TEST_F(CssLimits, NestedMathFunctionsEndQuickly)
{
    const JobOutcome shallow = sheet("a { width: " + nested("calc(1px + ", "2px * ", ")", 12) + " }");
    ASSERT_EQ(shallow.messages.size(), 1u) << texts(shallow.messages);
    EXPECT_NE(shallow.messages[0].text.find(u"calc() expression"), std::u16string::npos) << texts(shallow.messages);

    for (int depth : {201, 1000, 100000}) {
        for (const char *function : {"calc(", "min(1px, ", "clamp(1px, 2px, "}) {
            const std::string value = nested(function, "1px", ")", depth);
            const JobOutcome o = sheet("a { width: " + value + "; height: " + value + " }\nb { width: 10pz }");
            // Whatever the deep value gets, the rule after it is still checked.
            ASSERT_FALSE(o.messages.empty()) << function << depth;
            EXPECT_EQ(o.messages.back().text, u"\"10pz\" is not a valid value of \"width\" here.") << function << depth;
            styleAttribute("width: " + value);
        }
    }
    // Valid nesting a few levels deep stays valid.
    EXPECT_EQ(sheet("a { width: " + nested("calc(1px + ", "2px", ")", 20) + " }").messages, std::vector<EngineMessage>());
}

// A megabyte of opening brackets, parentheses, functions or braces, closed
// or not, inside a value, a selector and a style attribute.
TEST_F(CssLimits, DeepNestingInAMegabyteEndsQuickly)
{
    constexpr int kDepth = 500000;
    for (const char *open : {"(", "[", "{", "f(", "calc("}) {
        const std::string close = std::string(open) == "[" ? "]" : std::string(open) == "{" ? "}" : ")";
        const std::string closed = nested(open, "1px", close, kDepth / 2);
        const std::string unclosed = nested(open, "1px", "", kDepth);
        for (const std::string &value : {closed, unclosed}) {
            sheet("a { width: " + value + " }\nb { width: 10pz }");
            sheet(value + " { color: red }");
            sheet("@media " + value + " { a { color: red } }");
            styleAttribute("width: " + value.substr(0, 200000));
        }
    }
    // The sheet after a deep value is read and checked as before.
    const JobOutcome o = sheet("a { width: " + nested("(", "1px", ")", kDepth / 2) + " }\nb { width: 10pz }");
    ASSERT_FALSE(o.messages.empty());
    EXPECT_EQ(o.messages.back().text, u"\"10pz\" is not a valid value of \"width\" here.");
}

// A declaration whose value holds a block is a nested rule ("a:hover { }").
// Its block is read once, as the rule's, and not first as a value at every
// level it is nested in: a bracket left open deep inside is told once, and a
// megabyte of such rules, each one opening the next, ends quickly.
TEST_F(CssLimits, NestedRulesWrittenLikeDeclarationsAreReadOnce)
{
    const JobOutcome deep =
        sheet("a {\n" + nested("b:c d {\n", "width: f(1px;\n}\n", "}\n", 50) + "}\nb { width: 10pz }");
    int unclosed = 0;
    for (const EngineMessage &m : deep.messages)
        unclosed += m.text == u"The '(' opened here is not closed." ? 1 : 0;
    EXPECT_EQ(unclosed, 1) << texts(deep.messages);
    ASSERT_FALSE(deep.messages.empty());
    EXPECT_EQ(deep.messages.back().text, u"\"10pz\" is not a valid value of \"width\" here.");

    const std::string chained = ".f { padding: 1em 2em; border-top: 1px st { background: #fff; }\n";
    const std::string closed = "a:hover { color: red; ";
    for (const std::string &text : {repeated(chained, "", 16000), nested(closed, "width: 1px;", "}", 40000)}) {
        sheet(text);
        styleAttribute(text.substr(0, 200000));
    }
}

} // namespace
