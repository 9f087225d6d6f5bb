// The selected-text tools: (tool, selection) -> new selection and status text.
#include "editing/SelectedTextTools.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace vandrel::editing;

namespace {

// Makes a UTF-16 string printable, so a failed comparison shows where a line break differs. CR, LF
// and tab become backslash escapes, and units from 0x80 up become a backslash, a u and the unit in
// decimal: U+00E9 comes out with 233, not E9. It works unit by unit, so a character beyond the
// 16-bit range gives two such escapes.
std::string show(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s) {
        if (c == u'\r')
            out += "\\r";
        else if (c == u'\n')
            out += "\\n";
        else if (c == u'\t')
            out += "\\t";
        else if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "\\u" + std::to_string(static_cast<int>(c));
    }
    return out;
}

// One row of the table test. A new row needs the first five values; the context comes last with a
// default so that just the rows that depend on it have to name one.
struct ToolCase {
    const char *name;
    TextTool tool;
    std::u16string selection;
    std::u16string result; // equal to selection: left untouched
    std::u16string report;
    TextToolContext context = {};
};

} // namespace

// Runs each row through runTextTool and checks three things: the new text, the status text and the
// changed flag, whose expected value is worked out from the row rather than stored in it.
TEST(SelectedTextTools, Table)
{
    // Four contexts that differ from the default in one field each. The default is tested too: the
    // rows without a context get a plain br and have the blanks at the end of the last line
    // trimmed.
    TextToolContext xhtml;
    xhtml.xhtml = true;
    TextToolContext custom;
    custom.element = u"span";
    TextToolContext blankName;
    blankName.element = u"  ";
    TextToolContext midLine;
    midLine.endsAtLineEnd = false;

    // Counts follow what was removed or altered. For extra blank lines, a and b stand around three
    // blank lines; the first stays, so 2 are reported. For double line breaks, a CR CR LF anywhere
    // is the sole thing collapsed, and the ordinary CRLF pair later in that row stays; without
    // one, four CRLFs become two. Duplicate lines compares with case and spares blank lines: of a,
    // blank, b, a, blank, b, A just the second a and b go. U+1F600 is the pair D83D DE00, hence
    // the references 55357 and 56832.
    const ToolCase cases[] = {
        {"capitalize", TextTool::Capitalize, u"hello wORLD", u"Hello World",
         u"Each word of the selected text was capitalized."},
        {"capitalize, already so", TextTool::Capitalize, u"Hello World", u"Hello World",
         u"No characters were changed."},
        {"invert case", TextTool::InvertCase, u"aB1c", u"Ab1C", u"3 characters inverted."},
        {"invert case, one letter", TextTool::InvertCase, u"1a", u"1A", u"1 character inverted."},
        {"invert case, no letters", TextTool::InvertCase, u"123", u"123", u"No characters were inverted."},
        {"entities leave quotes", TextTool::ToEntities, u"a<b>&\"c\"", u"a&lt;b&gt;&amp;\"c\"",
         u"3 characters changed to entities."},
        {"entities, nothing to do", TextTool::ToEntities, u"plain", u"plain",
         u"No characters were changed to entities."},
        {"non-ASCII to references", TextTool::NonAsciiToReferences, u"caf\u00e9", u"caf&#233;",
         u"1 character was changed to a character reference."},
        {"non-ASCII to references, all ASCII", TextTool::NonAsciiToReferences, u"abc", u"abc",
         u"No characters were changed to character references."},
        {"all to references", TextTool::AllToReferences, u"a\u00e9", u"&#97;&#233;",
         u"2 characters were changed to character references."},
        {"all to references, one unit per half of a pair", TextTool::AllToReferences, u"\U0001F600",
         u"&#55357;&#56832;", u"2 characters were changed to character references."},
        {"references to chars", TextTool::ReferencesToChars, u"&lt;&#233;&#x41;", u"<\u00e9A",
         u"3 character references were changed to characters."},
        {"one reference to a char", TextTool::ReferencesToChars, u"a&amp;b", u"a&b",
         u"1 character reference was changed to a character."},
        {"unknown references stay", TextTool::ReferencesToChars, u"&zzz; & b", u"&zzz; & b",
         u"No character references were changed to characters."},
        {"tags", TextTool::RemoveTags, u"<p class=\"a>b\">x</p>", u"x", u"2 tags removed."},
        {"no tags", TextTool::RemoveTags, u"a > b", u"a > b", u"No tags removed."},
        {"all blank lines", TextTool::RemoveAllBlankLines, u"a\r\n\r\n\r\nb\r\n\r\n", u"a\r\nb\r\n",
         u"3 blank lines removed."},
        {"all blank lines, none", TextTool::RemoveAllBlankLines, u"a\r\nb", u"a\r\nb", u"No blank lines removed."},
        {"extra blank lines", TextTool::RemoveExtraBlankLines, u"a\r\n\r\n\r\n\r\nb", u"a\r\n\r\nb",
         u"2 blank lines removed."},
        {"double line breaks, CR CR LF first", TextTool::RemoveDoubleLineBreaks, u"a\r\r\nb\r\n\r\nc",
         u"a\r\nb\r\n\r\nc", u"1 blank line removed."},
        {"double line breaks, four become two", TextTool::RemoveDoubleLineBreaks, u"a\r\n\r\n\r\n\r\nb",
         u"a\r\n\r\nb", u"2 blank lines removed."},
        {"join lines, end break kept", TextTool::JoinLines, u"a\r\nb\r\nc\r\n", u"a b c\r\n",
         u"2 line breaks removed (changed to spaces)."},
        {"join lines at LF only", TextTool::JoinLines, u"a\nb\nc", u"a b c",
         u"2 line breaks removed (changed to spaces)."},
        {"join lines, one line", TextTool::JoinLines, u"abc\r\n", u"abc\r\n", u"No line breaks removed."},
        {"whitespace characters", TextTool::RemoveWhitespace, u" a b\t\r\nc ", u"abc",
         u"Whitespace characters removed."},
        {"whitespace at line ends", TextTool::WhitespaceAtLineEnds, u"a  \r\nb\t\r\n  c ", u"a\r\nb\r\n  c",
         u"Whitespace characters removed."},
        {"whitespace at line ends, selection ends mid-line", TextTool::WhitespaceAtLineEnds, u"a \r\nb ",
         u"a\r\nb ", u"Whitespace characters removed.", midLine},
        {"whitespace at line ends, none", TextTool::WhitespaceAtLineEnds, u"a\r\n\r\nb", u"a\r\n\r\nb",
         u"No lines changed."},
        {"duplicate lines", TextTool::RemoveDuplicateLines, u"a\r\n\r\nb\r\na\r\n\r\nb\r\nA\r\n",
         u"a\r\n\r\nb\r\n\r\nA\r\n", u"2 duplicate lines removed."},
        {"duplicate lines, none", TextTool::RemoveDuplicateLines, u"a\r\nb", u"a\r\nb",
         u"0 duplicate lines removed."},
        {"sort no case Z-A", TextTool::SortNoCaseDescending, u"b\r\nA\r\nc", u"c\r\nb\r\nA", u"3 lines sorted."},
        {"sort no case A-Z", TextTool::SortNoCaseAscending, u"b\r\nA\r\nc\r\n", u"A\r\nb\r\nc\r\n",
         u"3 lines sorted."},
        {"sort case A-Z", TextTool::SortCaseAscending, u"b\r\nA\r\na", u"A\r\na\r\nb", u"3 lines sorted."},
        {"sort case Z-A", TextTool::SortCaseDescending, u"b\r\nA\r\na", u"b\r\na\r\nA", u"3 lines sorted."},
        {"sort one line", TextTool::SortCaseAscending, u"x", u"x", u"1 line sorted."},
        {"enclose in li keeps a blank line", TextTool::EncloseInLi, u"a\r\n\r\nc\r\n",
         u"<li>a</li>\r\n\r\n<li>c</li>\r\n", u"2 out of 3 lines enclosed."},
        {"enclose in p, no end break", TextTool::EncloseInP, u"a\r\nb", u"<p>a</p>\r\n<p>b</p>",
         u"2 out of 2 lines enclosed."},
        {"enclose in a custom element", TextTool::EncloseInCustom, u"x", u"<span>x</span>",
         u"1 out of 1 line enclosed.", custom},
        {"enclose in a blank element is a cancel", TextTool::EncloseInCustom, u"x", u"x", u"Cancelled.",
         blankName},
        {"end lines in br", TextTool::EndLinesInBr, u"a\r\nb\r\n", u"a<br>\r\nb<br>\r\n",
         u"2 out of 2 lines affected."},
        {"end lines in br, XHTML", TextTool::EndLinesInBr, u"a\r\n\r\nb", u"a<br />\r\n\r\nb<br />",
         u"2 out of 3 lines affected.", xhtml},
    };
    for (const ToolCase &c : cases) {
        // Puts the row's name into failure messages; without it a failed check would point at the
        // same source line for all rows.
        SCOPED_TRACE(c.name);
        const TextToolResult r = runTextTool(c.tool, c.selection, c.context);
        EXPECT_EQ(show(r.text), show(c.result));
        EXPECT_EQ(show(r.report), show(c.report));
        // A differing text must set the flag. Whitespace removal, duplicate removal and the four
        // sorts must set it even when the text comes out the same: sorting the single line x gives
        // x with changed true, while joining the single line abc gives changed false. A new tool
        // that replaces unconditionally has to be added to this list, or its no-change row fails.
        const bool replaced = c.result != c.selection || c.tool == TextTool::RemoveWhitespace ||
                              c.tool == TextTool::RemoveDuplicateLines || c.tool == TextTool::SortCaseAscending ||
                              c.tool == TextTool::SortCaseDescending || c.tool == TextTool::SortNoCaseAscending ||
                              c.tool == TextTool::SortNoCaseDescending;
        EXPECT_EQ(r.changed, replaced);
    }
}

TEST(SelectedTextTools, ChangeCase)
{
    struct Case {
        bool upper;
        std::u16string selection, result, report;
    };
    // The report counts characters that really changed, not the length of the selection: aB to
    // lowercase counts 1. In the sharp s row six letters go in and five change, because the sharp
    // s has no single-unit uppercase form here and stays as it is.
    const Case cases[] = {
        {true, u"abc", u"ABC", u"3 characters changed to uppercase."},
        {true, u"ABC", u"ABC", u"No characters were changed to uppercase."},
        {false, u"aB", u"ab", u"1 character changed to lowercase."},
        {false, u"ab", u"ab", u"No characters were changed to lowercase."},
        // One unit each: the length never changes.
        {true, u"stra\u00dfe", u"STRA\u00dfE", u"5 characters changed to uppercase."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(show(c.selection));
        const TextToolResult r = changeCase(c.selection, c.upper);
        EXPECT_EQ(show(r.text), show(c.result));
        EXPECT_EQ(show(r.report), show(c.report));
        // Unlike some tools in the table above, changeCase has no exception: the flag is set
        // exactly when the text differs.
        EXPECT_EQ(r.changed, c.result != c.selection);
    }
}

TEST(SelectedTextTools, MenuTableHasTheTwentyThreeItemsOnce)
{
    std::set<std::string> names;
    std::set<int> tools;
    for (const TextToolItem &item : textToolItems()) {
        // The second member of insert's result is false for a name already in the set, so a
        // repeated menu name is reported by name at once.
        EXPECT_TRUE(names.insert(item.name).second) << item.name;
        tools.insert(static_cast<int>(item.tool));
    }
    // With the names known to be distinct, 23 names mean 23 items, and 23 distinct tools then mean
    // that no tool is listed twice. Adding a menu item means raising both numbers.
    EXPECT_EQ(names.size(), 23u);
    EXPECT_EQ(tools.size(), 23u);
    for (const TextToolItem &item : textToolItems()) {
        if (item.tool == TextTool::EndLinesInBr || item.tool == TextTool::Help) {
            EXPECT_FALSE(item.repeatable);
        }
    }
}

TEST(SelectedTextTools, LineBreaksBothWays)
{
    // LF, a lone CR and CRLF each count as one break. The CRLF before d must come out as one CRLF;
    // handling its two halves separately would give two.
    EXPECT_TRUE(withLineBreaks(u"a\nb\rc\r\nd", u"\r\n") == u"a\r\nb\r\nc\r\nd");
    EXPECT_TRUE(withLineBreaks(u"a\r\nb\r\n", u"\n") == u"a\nb\n");
}
