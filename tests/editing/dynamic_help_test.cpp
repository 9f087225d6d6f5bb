// Dynamic help: the word the engine can explain near the caret, with the
// engine library's own lookups and texts, over HTML, CSS inside <style> or
// style="", JavaScript inside <script>, and places where nothing is known.
#include "editing/DynamicHelp.h"

#include "../validator/engine_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vandrel::editing;
using vandrel::test::EngineClient;
using vandrel::test::utf8of;

namespace {

class DynamicHelp : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        client = std::make_unique<EngineClient>(vandrel::test::engineLibraryPath());
        ASSERT_TRUE(client->loaded()) << client->loadError();
        ASSERT_GE(client->config(), 0);
    }
    static void TearDownTestSuite() { client.reset(); }

    static HelpWordKnown known()
    {
        return [](int lookup, std::u16string_view word) {
            const std::u16string name(word);
            return client->ZNTGetInteger4EZW(client->config(), lookup, name.c_str()) > 0;
        };
    }
    static HelpWordText text()
    {
        return [](int id, std::u16string_view word) {
            const std::u16string key(word);
            const char16_t *t = client->ZNTGetString5W(id, key.c_str());
            return t ? std::u16string(t) : std::u16string();
        };
    }

    static inline std::unique_ptr<EngineClient> client;
};

// A line with the caret written as "|".
struct Placed {
    std::u16string line;
    int caret;
};

Placed place(std::u16string_view marked)
{
    const size_t at = marked.find(u'|');
    EXPECT_NE(at, std::u16string_view::npos) << utf8of(std::u16string(marked));
    std::u16string line(marked);
    line.erase(at, 1);
    return {line, int(at)};
}

} // namespace

TEST_F(DynamicHelp, FindsTheWordNearTheCaret)
{
    struct Case {
        const char16_t *text; // "|" marks the caret
        int kind;
        const char16_t *word;
        const char16_t *caption;
    };
    const Case cases[] = {
        // HTML elements.
        {u"<tab|le border=\"1\">", kHelpKindElement, u"table", u"table (F1)"},
        {u"<table bor|der=\"1\">", kHelpKindElement, u"table", u"table (F1)"},
        {u"|<p class=\"intro\">", kHelpKindElement, u"p", u"p (F1)"},
        {u"<p>some te|xt</p>", kHelpKindElement, u"p", u"p (F1)"},
        {u"</DIV>|", kHelpKindElement, u"DIV", u"DIV (F1)"},
        {u"< |img src=\"a.png\" alt=\"\">", kHelpKindElement, u"img", u"img (F1)"},
        {u"<!DOC|TYPE html>", kHelpKindElement, u"!DOCTYPE", u"!DOCTYPE (F1)"},
        {u"<!-- a no|te -->", kHelpKindElement, u"!--", u"!-- (F1)"},
        {u"<blin|k>", kHelpKindElement, u"blink", u"blink (F1)"}, // obsolete, still explained
        // CSS in a style element and in a style attribute.
        {u"<style>p { col|or: red; }</style>", kHelpKindBeforeColon, u"color", u"color (F1)"},
        {u"  margin: 0; pad|ding: 1em;", kHelpKindBeforeColon, u"padding", u"padding (F1)"},
        {u"  |font: 12px serif;", kHelpKindBeforeColon, u"font", u"font (F1)"},
        {u"  background-color  |: #fff;", kHelpKindBeforeColon, u"background-color", u"background-color (F1)"},
        {u"<div style=\"display:| flex\">", kHelpKindBeforeColon, u"display", u"display (F1)"},
        {u"  background: u|rl(a.png) no-repeat;", kHelpKindFunction, u"url", u"url() (F1)"},
        {u"  width: ca|lc(100% - 2em);", kHelpKindFunction, u"calc", u"calc() (F1)"},
        // JavaScript in a script element.
        {u"<script>var n = parse|Int(s, 10);</script>", kHelpKindFunction, u"parseInt", u"parseInt() (F1)"},
        {u"|window.setTimeout(run, 1000);", kHelpKindFunction, u"setTimeout", u"setTimeout() (F1)"},
        {u"  var y = Math.fl|oor (x);", kHelpKindFunction, u"floor", u"floor() (F1)"},
        {u"  var s = JSON.string|ify(data);", kHelpKindFunction, u"stringify", u"stringify() (F1)"},
        {u"  list.pu|sh(item);", kHelpKindFunction, u"push", u"push() (F1)"},
        // Nothing the engine knows.
        {u"|", -1, u"", u"Dynamic Help"},
        {u"Plain words with no mar|kup at all", -1, u"", u"Dynamic Help"},
        {u"<my-wid|get>", -1, u"", u"Dynamic Help"}, // a custom element
        {u"<svg:|rect>", -1, u"", u"Dynamic Help"},
        {u"  colr|: red;", -1, u"", u"Dynamic Help"},
        {u"  result = myOwn|Thing(a);", -1, u"", u"Dynamic Help"},
        // Right of a ";": the ":" to its left belongs to another declaration.
        {u"p { color: red; | }", -1, u"", u"Dynamic Help"},
        // On a ">": the "<" further right starts another tag.
        {u"if (a |> b) x = <em>", -1, u"", u"Dynamic Help"},
        {u"a > |<b>", kHelpKindElement, u"b", u"b (F1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(utf8of(c.text));
        const Placed p = place(c.text);
        HelpToken token;
        const bool found = FindHelpToken(p.line, p.caret, known(), token);
        EXPECT_EQ(found, c.kind != -1);
        EXPECT_EQ(token.kind, c.kind);
        EXPECT_EQ(utf8of(token.word), utf8of(c.word));
        EXPECT_EQ(utf8of(DynamicHelpCaption(token)), utf8of(c.caption));
        const std::u16string status = DynamicHelpStatusText(token, text());
        if (c.kind == -1) {
            EXPECT_TRUE(status.empty());
        } else {
            // Every word found has its text: the engine's tables hold both.
            const std::u16string lead = token.word + (c.kind == kHelpKindFunction ? u"(): " : u": ");
            EXPECT_TRUE(status.starts_with(lead) && status.size() > lead.size()) << utf8of(status);
        }
    }
}

// A declaration "font:" speaks of the property, not of the obsolete element
// of the same name; an element keeps its own text.
TEST_F(DynamicHelp, StatusTextIsTheTextOfTheKindFound)
{
    auto engineText = [](int id, const char16_t *word) { return text()(id, word); };
    const std::u16string fontProperty = engineText(24008, u"font");
    const std::u16string fontElement = engineText(24009, u"font");
    ASSERT_FALSE(fontProperty.empty());
    ASSERT_FALSE(fontElement.empty());
    ASSERT_NE(fontProperty, fontElement);
    struct Case {
        int kind;
        const char16_t *word;
        std::u16string status;
    };
    const Case cases[] = {
        {kHelpKindBeforeColon, u"font", u"font: " + fontProperty},
        {kHelpKindElement, u"font", u"font: " + fontElement},
        {kHelpKindElement, u"!DOCTYPE", u"!DOCTYPE: " + engineText(24009, u"!DOCTYPE")},
        {kHelpKindFunction, u"max", u"max(): " + engineText(24011, u"max")},
        {kHelpKindBeforeColonAlt, u"color", u""}, // the other kind shows no text
        {kHelpKindNone, u"", u""},
    };
    for (const Case &c : cases) {
        const HelpToken token{c.kind, c.word};
        SCOPED_TRACE(utf8of(token.word));
        EXPECT_EQ(utf8of(DynamicHelpStatusText(token, text())), utf8of(c.status));
    }
    // Both texts of a name that CSS and JavaScript share.
    const std::u16string max = engineText(24011, u"max");
    EXPECT_NE(max.find(u"CSS"), std::u16string::npos);
    EXPECT_NE(max.find(u"JavaScript"), std::u16string::npos);
}

// A lookup that fails leaves the last token as it was, and a search over a
// line without anything known does too.
TEST_F(DynamicHelp, NothingFoundKeepsTheLastToken)
{
    HelpToken token{kHelpKindElement, u"table"};
    const HelpWordKnown failing = [](int, std::u16string_view) { return false; };
    EXPECT_FALSE(FindHelpToken(u"<table>", 3, failing, token));
    EXPECT_FALSE(ClassifyHelpToken(u"zz: y", 2, 0, known(), token));
    EXPECT_FALSE(FindHelpToken(u"nothing here", 4, known(), token));
    EXPECT_EQ(token, (HelpToken{kHelpKindElement, u"table"}));
}
