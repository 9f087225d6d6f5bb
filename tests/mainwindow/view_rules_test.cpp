// What Go to Line/Char makes of its two entries, the glyphs of the special
// symbols by font, and the line-number bar's padding: no widgets.
#include "mainwindow/GoToLine.h"
#include "mainwindow/ViewSettingsRules.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

using namespace vandrel::mainwindow;

namespace {

// Lines of 10, 3 and 0 characters, each with a one-unit line break.
GoToLineDocument threeLines(int caretLine)
{
    static const std::vector<int> lengths{10, 3, 0};
    return {3, caretLine, [](int line) {
                int start = 0;
                for (int l = 0; l < line; ++l)
                    start += lengths[size_t(l)] + 1;
                return start;
            },
            [](int line) { return lengths[size_t(line)]; }};
}

} // namespace

TEST(GoToLineEntries, TargetsAndErrors)
{
    struct Case {
        const char16_t *line, *character;
        int caretLine;
        int target;
        bool invalidLine, invalidCharacter;
    };
    const Case cases[] = {
        {u"2", u"", 0, 11, false, false},     // a line alone: its start
        {u"2", u"2", 0, 12, false, false},    // line and character
        {u"", u"4", 1, 14, false, false},     // a character on the caret's line
        {u"1", u"1000", 2, 10, false, false}, // beyond the line: its end
        {u"3", u"5", 0, 15, false, false},    // an empty line: its end is its start
        {u"2", u"0", 0, 11, false, true},     // character 0 is invalid, the line still taken
        {u"0", u"2", 1, 12, true, false},     // line 0: the character on the caret's line
        {u"4", u"2", 0, 1, true, false},      // beyond the last line, likewise
        {u"", u"", 0, -1, false, false},      // nothing entered: nothing to do
        {u"99999999999", u"", 0, -1, true, false},
        {u"", u"99999999999", 0, 10, false, false},
        {u"1x", u"", 0, -1, true, false},
    };
    for (const Case &c : cases) {
        const GoToLineAnswer answer = evaluateGoToLine(c.line, c.character, threeLines(c.caretLine));
        const std::string what = std::string(QString::fromStdU16String(c.line).toStdString()) + "/" +
                                 QString::fromStdU16String(c.character).toStdString();
        EXPECT_EQ(answer.target, c.target) << what;
        EXPECT_EQ(answer.invalidLine, c.invalidLine) << what;
        EXPECT_EQ(answer.invalidCharacter, c.invalidCharacter) << what;
    }
}

TEST(GoToLineEntries, LabelNamesTheRange)
{
    EXPECT_EQ(goToLineLabel(1000), u"Go to &line (1-1000):");
}

TEST(SpecialSymbols, GlyphsFollowTheFont)
{
    struct Case {
        const char16_t *font;
        char16_t tabTail, tabHead, space;
    };
    const Case cases[] = {
        {u"Courier New", 0x2500, 0x25BA, 0x2219}, {u"lucida console", 0x2500, 0x25BA, 0x2219},
        {u"Consolas", 0x2015, 0x00BB, 0x2219},    {u"SEGOE UI", 0x2015, 0x00BB, 0x2219},
        {u"Verdana", 0x2015, 0x00BB, 0x2219},     {u"Courier", 0x00BB, 0x00BB, 0x00B7},
        {u"DejaVu Sans Mono", 0x00BB, 0x00BB, 0x2219}, {u"", 0x00BB, 0x00BB, 0x2219},
    };
    for (const Case &c : cases) {
        const SpecialSymbolGlyphs glyphs = specialSymbolGlyphs(c.font);
        const std::string font = QString::fromStdU16String(c.font).toStdString();
        EXPECT_EQ(glyphCharacter(glyphs.tabTail), c.tabTail) << font;
        EXPECT_EQ(glyphCharacter(glyphs.tabHead), c.tabHead) << font;
        EXPECT_EQ(glyphCharacter(glyphs.space), c.space) << font;
    }
}

TEST(SpecialSymbols, NotationsAreReadStrictly)
{
    struct Case {
        const char16_t *notation;
        char16_t character;
    };
    const Case cases[] = {{u"#9472", 0x2500}, {u"#$BB", 0xBB}, {u"#$b7", 0xB7}, {u"#", 0},
                          {u"#$", 0},        {u"9472", 0},    {u"#x12", 0},    {u"#99999", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(glyphCharacter(c.notation), c.character) << QString::fromStdU16String(c.notation).toStdString();
}

TEST(LineNumberBar, PaddingMakesRoomWithoutTheFoldBar)
{
    EXPECT_EQ(lineNumberPadding(true).left, 4);
    EXPECT_EQ(lineNumberPadding(true).right, 0);
    EXPECT_EQ(lineNumberPadding(false).left, 4);
    EXPECT_EQ(lineNumberPadding(false).right, 7);
}
