// The checks of style sheets, scripts and PHP through the entry points:
// what valid CSS and JavaScript the checkers take, the first fault they
// report with its place and words, the code inside pages, and PHP through
// the php program (or its hint when there is none).
#include "engine_client.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vandrel::test;

namespace {

// A new fixture object is built for each TEST_F, so every test works on an EngineClient of its own
// and an option it sets goes to that client's configuration.
class ScriptStylePhp : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test calls an entry point of
    // a library that did not load.
    void SetUp() override { ASSERT_TRUE(engine.loaded()) << engine.loadError(); }

    // Has to run before engine.run(), since the options are read from the configuration during the
    // job. The last argument of ZNTSetFlag sets the bit with 1 and clears it with 0; the other
    // bits of the word are not named in the call.
    void enableEmbedded()
    {
        engine.ZNTSetFlag(engine.config(), 1022, 0x1, 1);
        engine.ZNTSetFlag(engine.config(), 1032, 0x10000, 1);
    }

    EngineClient engine{engineLibraryPath()};
};

// Prints the messages in the field order of Expected, for example {1, 2, 5, 5, u"Missing variable
// name."}, so a failure can be held line by line against the tables below. Quotes inside a text
// are printed without backslashes.
std::string listed(const JobOutcome &o)
{
    std::string out;
    for (const auto &m : o.messages)
        out += "  {" + std::to_string(m.type) + ", " + std::to_string(m.line) + ", " + std::to_string(m.character) +
               ", " + std::to_string(m.length) + ", u\"" + utf8of(m.text) + "\"}\n";
    return out;
}

// One row of a table: the place counts lines and characters from 1, and length is the extent of
// the marked text. The type is 1 or 2, the two values the tests take for a reported fault.
struct Expected {
    int32_t type, line, character, length;
    const char16_t *text;
};

// Compares the whole list, so order and number count as well: one extra message fails the case,
// and an empty list demands silence. The check is an EXPECT, so a loop over a table goes on after
// a failing row and shows all the failures in one run.
void expectMessages(const JobOutcome &o, const std::vector<Expected> &expected, const std::string &what)
{
    std::vector<EngineMessage> want;
    // EngineMessage has a field between length and text that Expected leaves out; it must be 0 in
    // every message compared here.
    for (const Expected &e : expected)
        want.push_back({e.type, e.line, e.character, e.length, 0, e.text});
    EXPECT_EQ(o.messages, want) << what << "\ngave:\n" << listed(o);
}

TEST_F(ScriptStylePhp, ValidStyleSheetsPass)
{
    // Each entry is a job of its own, so a message names the sheet it came from. The parentheses
    // around the entry of two literals show that they are joined on purpose and no comma was
    // forgotten between them.
    const char *sheets[] = {
        // At-rules with their preludes and blocks.
        "@media screen and (min-width: 40em) { a { color: red } }\n@supports (display: grid) { b { display: grid } }",
        "@font-face { font-family: X; src: url(x.woff2) format(\"woff2\"), local(X); font-display: swap }",
        "@keyframes k { from { opacity: 0 } 50% { opacity: .5 } to { opacity: 1 } }",
        ("@import url(a.css) layer(base) supports(display: grid) screen;\n@layer base, theme;\n"
         "@layer base { a { color: red } }"),
        "@container card (min-width: 30em) { a { inline-size: 50% } }\n@page :first { margin: 1in }",
        // Custom properties, var(), math functions, !important, vendor prefixes.
        "a { --x: { any } ; --y: 1px 2px; width: var(--w, 10px); margin: calc(1px + 2em * 3) !important }",
        "a { width: min(100%, 40rem); height: clamp(1rem, 2vw + 1rem, 3rem); -webkit-box-flex: 1 }",
        "a { display: -webkit-box; background: -webkit-linear-gradient(top, #fff, #000); -moz-tab-size: 4 }",
        // Values the definitions name.
        "a { color: rgb(0 0 0 / 50%); color: rgba(0, 0, 0, .5); color: #abcd; color: currentcolor }",
        "a { grid-template-columns: repeat(auto-fill, minmax(10rem, 1fr)); grid-area: 1 / 2 / 3 / 4 }",
        "a { font: italic small-caps bold 12px/1.5 \"A B\", serif; transition: all .2s, color 1s ease-in 2ms }",
        "a { background: url(a.png) no-repeat 0 0 / cover, linear-gradient(45deg, red 0 50%, blue 50%) }",
        // Nesting and selectors.
        "a { color: red; &:hover { color: blue } .b & { color: green } > p { margin: 0 } }",
        "a:not(.b):is(:hover, :focus-visible)::before, input[type=\"text\" i]:nth-child(2n + 1) { content: '' }",
        "<!-- a { color: red } -->",
    };
    for (const char *sheet : sheets)
        expectMessages(engine.run(ENGINE_JOB_VALIDATE_CSS, linesOf(sheet)), {}, sheet);
}

TEST_F(ScriptStylePhp, StyleSheetFaultsAndRecovery)
{
    struct Case {
        const char *sheet;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"a { color: #zz0000; width: 10pz }",
         {{1, 1, 12, 7, u"\"#zz0000\" is not a valid value of \"color\" here."},
          {1, 1, 28, 4, u"\"10pz\" is not a valid value of \"width\" here."}}},
        {"a {\n  color: red\n  margin: 0;\n}",
         {{1, 2, 10, 3, u"A ';' is missing after \"red\", before \"margin\"."}}},
        // After a bad declaration the next one is still read and checked.
        {"a { visibility: none; colr: red; float: center }",
         {{1, 1, 17, 4, u"\"none\" is not a valid value of \"visibility\" here."},
          {2, 1, 23, 4, u"Unknown property \"colr\"."},
          {1, 1, 41, 6, u"\"center\" is not a valid value of \"float\" here."}}},
        {"a { width: calc(100% -10px) }",
         {{1, 1, 12, 5, u"The calc() expression in the value of \"width\" is not valid."}}},
        {"a { padding: -1px }", {{1, 1, 14, 4, u"\"-1px\" is not a valid value of \"padding\" here."}}},
        {"a { grid-area: 1 / }", {{1, 1, 16, 1, u"The value of \"grid-area\" is incomplete."}}},
        {"a { color: red !importnt }", {{1, 1, 16, 1, u"Only \"!important\" may follow a value."}}},
        {"a:hovr, b::befor { color: red }", {{1, 1, 2, 5, u"Unknown pseudo-class \":hovr\"."}}},
        {"..a { color: red }", {{1, 1, 1, 1, u"A class selector needs a name right after '.'."}}},
        {"a >, b { color: red }", {{1, 1, 4, 1, u"A selector is missing before ','."}}},
        {"@medai print { a { color: red } }", {{2, 1, 1, 6, u"Unknown at-rule \"@medai\"."}}},
        {"@font-face { font-colour: red }", {{2, 1, 14, 11, u"Unknown descriptor \"font-colour\" in @font-face."}}},
        {"@keyframes k { 50 { opacity: 0 } }",
         {{1, 1, 16, 2, u"A keyframe selector is \"from\", \"to\" or a percentage."}}},
        {"a { width: calc(1px + 2px;\n}\nb { color: red }", {{1, 1, 16, 1, u"The '(' opened here is not closed."}}},
        {"a { *zoom: 1 }", {{1, 1, 5, 1, u"Expected a declaration or a nested rule here."}}},
        {"a { color: red; }\n@charset \"utf-8\";", {{1, 2, 1, 8, u"@charset is ignored here: it must come before all other rules."}}},
    };
    // The full list is compared for each sheet, so this also proves that one fault doesn't set off
    // further messages while the checker recovers.
    for (const Case &c : cases)
        expectMessages(engine.run(ENGINE_JOB_VALIDATE_CSS, linesOf(c.sheet)), c.expected, c.sheet);
}

TEST_F(ScriptStylePhp, DeepNestingIsRefusedOnce)
{
    // Gives 5000 blocks opened and none closed, all on one line, which is far beyond the limit of
    // 200 levels named in the message.
    std::string sheet;
    for (int i = 0; i < 5000; ++i)
        sheet += "a{";
    const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE_CSS, linesOf(sheet));
    int32_t deep = 0;
    // Only the message about the limit is counted. Others, such as those for blocks left open, may
    // come or not, so this test doesn't fix their number.
    for (const auto &m : o.messages)
        if (m.text.find(u"nested more than 200 levels") != std::u16string::npos)
            ++deep;
    EXPECT_EQ(deep, 1);
}

TEST_F(ScriptStylePhp, ScriptsAreParsedNotRun)
{
    struct Case {
        const char *name; // picks script or module
        const char *script;
        std::vector<Expected> expected;
    };
    // Message texts are compared whole, so a change in the parser's wording shows up here. In "x =
    // 1 +* 2;" the '*' is the 8th character. In the emoji row the ']' is at 15; counting whole
    // characters instead of UTF-16 units would give 14. The 'with' row needs its .mjs name:
    // modules are strict code, and a plain script may use that statement.
    const Case cases[] = {
        {"/s/a.js",
         "class A { #x = 1; static { } async *g() { yield await this.#x; } }\nconst v = a?.b ?? c;\n"
         "const r = /(?<y>\\d{4})/u; const t = `${v} ${r}`; label: for (;;) break label;",
         {}},
        // Module syntax in a .js file is read as a module.
        {"/s/b.js", "import x from './x.js';\nexport default x;\nawait x;", {}},
        {"/s/c.mjs", "export const a = 1;", {}},
        // Nothing runs: a script that would throw or loop is only compiled.
        {"/s/d.js", "throw new Error('x'); while (true) {}", {}},
        {"/s/e.js", "let let = 1;", {{1, 1, 5, 3, u"A lexical declaration can't define a 'let' binding."}}},
        {"/s/f.js", "var x = 1;\nvar class = 2;", {{1, 2, 5, 5, u"Missing variable name."}}},
        {"/s/g.js", "x = 1 +* 2;", {{1, 1, 8, 1, u"Expected expression, got '*'."}}},
        {"/s/h.js", "function (a) {}", {{1, 1, 10, 1, u"Function statement requires a name."}}},
        // Characters count UTF-16 units: the emoji takes two.
        {"/s/i.js", "s = '\xF0\x9F\x98\x80'; x = ];", {{1, 1, 15, 1, u"Expected expression, got ']'."}}},
        {"/s/j.mjs", "with (a) {}", {{1, 1, 1, 4, u"Strict mode code may not contain 'with' statements."}}},
    };
    // Goes through the general validate job, not a job for scripts, so the file name passed along
    // is what tells the engine that the lines are JavaScript.
    for (const Case &c : cases)
        expectMessages(engine.run(ENGINE_JOB_VALIDATE, linesOf(c.script), u16of(c.name)), c.expected, c.script);
}

TEST_F(ScriptStylePhp, CodeInsidePagesSitsOnItsCharacters)
{
    // Without these two options the style and script faults of the page would not be reported and
    // the list below would come out short.
    enableEmbedded();
    const std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title>\n"
        "<style>p { color: red } b { colour: red }</style>\n"                      // line 3
        "<script>var a = 1; a = a +* 2;</script>\n"                                // line 4
        "<script type=\"module\">import x from './x.js'; x();</script>\n"          // line 5
        "</head><body>\n"
        "<p style=\"margin: 0; display: blok\">x</p>\n"                            // line 7
        "<button onclick=\"if (a &amp;&amp; b) { return go(event) }\">a</button>\n"  // line 8: valid
        "<button onclick=\"go(;\">b</button>\n"                                    // line 9
        "<p style=\"color: &quot;red\">x</p>\n"
        "</body></html>";
    const JobOutcome o = engine.run(ENGINE_JOB_VALIDATE, linesOf(page), u"/site/page.html");
    std::vector<EngineMessage> own;
    for (const auto &m : o.messages)
        if (m.line >= 3 && m.line <= 10)
            own.push_back(m);
    const std::vector<EngineMessage> expected = {
        {2, 3, 29, 6, 0, u"Unknown property \"colour\"."},
        {1, 4, 27, 1, 0, u"Expected expression, got '*'."},
        {1, 7, 31, 4, 0, u"\"blok\" is not a valid value of \"display\" here."},
        {1, 9, 21, 1, 0, u"Expected expression, got ';'."},
        // The value's "&quot;" is a quote in the style sheet too: a string
        // left open.
        {1, 10, 18, 1, 0, u"The string is not closed."},
    };
    EXPECT_EQ(own, expected) << listed(o);
}

TEST_F(ScriptStylePhp, PhpIsCheckedByPhpWhenTheOptionIsOn)
{
    const std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n<?php\n"
                             "$x = 1\necho $x;\n?>\n</body></html>";
    const auto lines = linesOf(page);
    // Off: the PHP is not checked, and the program may offer its hint.
    const JobOutcome off = engine.run(ENGINE_JOB_VALIDATE, lines, u"/site/p.php");
    // Bit 0x20 of infoFlags is how a job says that the hint applies.
    EXPECT_EQ(off.infoFlags & 0x20, 0x20);
    for (const auto &m : off.messages)
        EXPECT_EQ(m.text.find(u"PHP:"), std::u16string::npos) << listed(off);

    // The option stays on in this configuration for the rest of the test, so the clean page and
    // the run without php are checked with it on too. The run just below needs a php program on
    // the search path.
    engine.ZNTSetFlag(engine.config(), 1031, 0x1, 1);
    const JobOutcome on = engine.run(ENGINE_JOB_VALIDATE, lines, u"/site/p.php");
    bool found = false;
    // Other messages about the page may stand beside this one, so the test looks for the exact
    // text and then checks its place.
    for (const auto &m : on.messages)
        if (m.text == u"PHP: syntax error, unexpected token \"echo\".") {
            found = true;
            EXPECT_EQ(m.type, 1);
            EXPECT_EQ(m.line, 5);
            EXPECT_EQ(m.character, 1);
        }
    EXPECT_TRUE(found) << listed(on);
    EXPECT_EQ(on.infoFlags & 0x20, 0) << "php did the check: no hint";

    // A clean PHP page gives no PHP message.
    const JobOutcome clean = engine.run(ENGINE_JOB_VALIDATE, linesOf("<p><?php echo 'x'; ?></p>"), u"/site/q.php");
    for (const auto &m : clean.messages)
        EXPECT_EQ(m.text.find(u"PHP:"), std::u16string::npos) << listed(clean);

    // Without php on the search path the hint stays.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The old value was copied into a string first, because setenv may invalidate the pointer
    // getenv returned. The last argument 1 is needed to overwrite a variable that already exists.
    // The engine must look for php anew in each run for this to have an effect.
    setenv("PATH", "/nonexistent-folder", 1);
    const JobOutcome missing = engine.run(ENGINE_JOB_VALIDATE, lines, u"/site/p.php");
    // Put back before anything is checked, so a failing check can't leave later tests without
    // their search path.
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(missing.infoFlags & 0x20, 0x20);
    for (const auto &m : missing.messages)
        EXPECT_EQ(m.text.find(u"PHP:"), std::u16string::npos) << listed(missing);
}

} // namespace
