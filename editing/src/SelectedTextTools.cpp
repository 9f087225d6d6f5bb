/*
 * Runs the menu's text tools on a selection and tells what they did. runTextTool picks the tool:
 * some edit a StrStoreW copy in place, others hand the selection to a helper that goes through it
 * line by line and builds a new text. Each path ends in one result: a flag, the text to use and a
 * report for the user. Nothing is kept between calls, and the selection passed in is only read.
 */
#include "editing/SelectedTextTools.h"

#include "foundation/FileStoreW.h"
#include "foundation/StrStoreW.h"
#include "foundation/TextOperations.h"
#include "foundation/TextUnits.h"

#include <charconv>

namespace vandrel::editing {

namespace {

// In a label "&" marks the access key and "&&" stands for one ampersand. The third column groups
// rows, nullptr meaning no group, and rows of one group stand together. A row whose tool has no
// case in runTextTool would leave the selection as it is.
constexpr TextToolItem kItems[] = {
    {"EditorPopupCapitalize", "Capitalize Words", "ChangeCase", TextTool::Capitalize, true},
    {"EditorPopupInvertCase", "&Invert Case", "ChangeCase", TextTool::InvertCase, true},
    {"EditorPopupEncloseInLI", "in <&li> ... </li>", "EncloseLines", TextTool::EncloseInLi, true},
    {"EditorPopupEncloseInP", "in <&p> ... </p>", "EncloseLines", TextTool::EncloseInP, true},
    {"EditorPopupEncloseInCustomElement", "in a &Custom Element...", "EncloseLines", TextTool::EncloseInCustom,
     true},
    {"EditorPopupRemoveAllBlankLines", "&All Blank Lines", "Remove", TextTool::RemoveAllBlankLines, true},
    {"EditorPopupRemoveEveryOtherLineBreak", "&Double Line Breaks", "Remove", TextTool::RemoveDoubleLineBreaks,
     true},
    {"EditorPopupRemoveDuplicateLines", "D&uplicate Nonempty Lines", "Remove", TextTool::RemoveDuplicateLines,
     true},
    {"EditorPopupRemoveExtraBlankLines", "E&xtra Blank Lines", "Remove", TextTool::RemoveExtraBlankLines, true},
    {"EditorPopupRemoveLineBreaks", "&Line Breaks (Join Lines)", "Remove", TextTool::JoinLines, true},
    {"EditorPopupRemoveTags", "&Tags", "Remove", TextTool::RemoveTags, true},
    {"EditorPopupWhitespaceAtLineEnds", "&Whitespace at Line Ends", "Remove", TextTool::WhitespaceAtLineEnds,
     true},
    {"EditorPopupWhitespaceChars", "W&hitespace Characters", "Remove", TextTool::RemoveWhitespace, true},
    {"EditPopupSortLinesCaseAscending", "Case-Sensitive (A-Z)", "SortLines", TextTool::SortCaseAscending, true},
    {"EditPopupSortLinesCaseDescending", "Case-Sensitive (Z-A)", "SortLines", TextTool::SortCaseDescending, true},
    {"EditPopupSortLinesNoCaseAscending", "Case-Insensitive (A-Z)", "SortLines", TextTool::SortNoCaseAscending,
     true},
    {"EditPopupSortLinesNoCaseDescending", "Case-Insensitive (Z-A)", "SortLines", TextTool::SortNoCaseDescending,
     true},
    {"ConvertNonASCIIToReferences", "Change All Non-ASCII to References", nullptr, TextTool::NonAsciiToReferences,
     true},
    {"ConvertToReferences", "Change All to References", nullptr, TextTool::AllToReferences, true},
    {"EditorPopupConvertToEntities", "&Change <>&& to Entities", nullptr, TextTool::ToEntities, true},
    {"EditorPopupChangeReferencesToChars", "Change References to Chars", nullptr, TextTool::ReferencesToChars,
     true},
    {"EditorPopupEndInBR", "End Lines in <&br>", nullptr, TextTool::EndLinesInBr, false},
    {"EditorPopupHelp", "&Help", nullptr, TextTool::Help, false},
};

std::u16string number(long n)
{
    // 24 chars hold the longest 64-bit long, a sign and 19 digits. to_chars writes no terminating
    // null, so r.ptr marks the end.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::u16string(buf, r.ptr);
}

// The count, the noun made plural unless the count is 1, then the rest.
std::u16string counted(int n, const char16_t *noun, std::u16string_view rest)
{
    // The noun carries its own leading space: 3, " line" and " sorted." give "3 lines sorted."
    std::u16string out = number(n);
    out += pluralize(noun, n).view();
    out += rest;
    return out;
}

// The selection comes back as the text, so a caller that uses the text without looking at the flag
// loses nothing.
TextToolResult unchanged(std::u16string_view selection, std::u16string report)
{
    return {false, std::u16string(selection), std::move(report)};
}

StrStoreW store(std::u16string_view text)
{
    StrStoreW s;
    s.setStringAndStringLength(text.data(), static_cast<int>(text.size()));
    return s;
}

// Replaces find by with until none is left; the number of replacements.
int replaceRepeatedly(StrStoreW &s, const char16_t *find, const char16_t *with)
{
    int total = 0;
    // Taking out one break can bring others together, hence the passes until replace finds
    // nothing. The replacement must be shorter than what it replaces, or the loop might not end.
    // In the calls below each replacement takes away one CR LF: four in a row squeezed to one give
    // 3, however the passes share them.
    for (int n; (n = s.replace(find, with)) > 0;)
        total += n;
    return total;
}

TextToolResult blankLines(std::u16string_view selection, int removed, const StrStoreW &s)
{
    if (removed == 0)
        return unchanged(selection, u"No blank lines removed.");
    return {true, std::u16string(s.view()), counted(removed, u" blank line", u" removed.")};
}

TextToolResult joinLines(std::u16string_view selection)
{
    // A single CR LF makes CR LF the only break looked for; a lone LF counts only in a selection
    // without one.
    const std::u16string_view br = selection.find(u"\r\n") != std::u16string_view::npos ? u"\r\n" : u"\n";
    std::u16string_view body = selection;
    bool endBreak = false;
    // One break at the very end is set aside and put back later, since turning it into a space
    // would pull the following line up. "a\nb\n" becomes "a b\n" with n = 1.
    if (body.size() >= br.size() && body.substr(body.size() - br.size()) == br) {
        body.remove_suffix(br.size());
        endBreak = true;
    }
    std::u16string out;
    int n = 0;
    for (size_t i = 0; i < body.size();) {
        // substr is cut short at the end of body, so the comparison needs no bounds check. Two
        // breaks in a row give two spaces.
        if (body.substr(i, br.size()) == br) {
            out += u' ';
            ++n;
            i += br.size();
        } else {
            out += body[i++];
        }
    }
    if (n == 0)
        return unchanged(selection, u"No line breaks removed.");
    if (endBreak)
        out += br;
    return {true, std::move(out), counted(n, u" line break", u" removed (changed to spaces).")};
}

bool isLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

TextToolResult trailingWhitespace(std::u16string_view selection, bool endsAtLineEnd)
{
    std::u16string out;
    bool any = false;
    size_t i = 0;
    // "<=" rather than "<" lets an empty last piece through, as after a closing break or in an
    // empty selection; the loop then ends where e reaches the size.
    while (i <= selection.size()) {
        size_t e = i;
        while (e < selection.size() && !isLineBreak(selection[e]))
            ++e;
        // keep backs over white space no further than i, so a line of blanks becomes empty while
        // the breaks around it stay.
        size_t keep = e;
        // The last piece ends at a line's end only when the selection does.
        if (e < selection.size() || endsAtLineEnd)
            while (keep > i && isSpaceUnit(selection[keep - 1]))
                --keep;
        any = any || keep != e;
        out.append(selection.substr(i, keep - i));
        if (e == selection.size())
            break;
        size_t b = e + 1;
        if (selection[e] == u'\r' && b < selection.size() && selection[b] == u'\n')
            ++b;
        out.append(selection.substr(e, b - e));
        i = b;
    }
    if (!any)
        return unchanged(selection, u"No lines changed.");
    return {true, std::move(out), u"Whitespace characters removed."};
}

// The selection as lines (CR LF, LF and CR break them).
void splitLines(std::u16string_view selection, FileStoreW &lines)
{
    StrStoreW *text = new StrStoreW(store(selection));
    lines.addText(text, 0);
}

std::u16string linesText(FileStoreW &lines, std::u16string_view selection)
{
    StrStoreW out;
    lines.getText(out, 3);
    std::u16string text(out.view());
    // A selection that closed with CR LF gets one appended, so the text after it stays on its own
    // line. The size test comes first, as size() - 2 would wrap round on a shorter selection.
    if (selection.size() >= 2 && selection.substr(selection.size() - 2) == u"\r\n")
        text += u"\r\n";
    return text;
}

TextToolResult duplicateLines(std::u16string_view selection)
{
    FileStoreW lines;
    splitLines(selection, lines);
    const int removed = lines.removeDuplicateLines();
    return {true, linesText(lines, selection), counted(removed, u" duplicate line", u" removed.")};
}

} // namespace

std::span<const TextToolItem> textToolItems() { return kItems; }

std::u16string withLineBreaks(std::u16string_view text, std::u16string_view lineBreak)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            // The LF of a CR LF is skipped here so that the pair gives one break, not two:
            // "a\r\nb\rc" with "\n" becomes "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += lineBreak;
        } else if (c == u'\n') {
            out += lineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

// In flags, 1 asks for case-sensitive order and 2 for descending order, so 3 means both and 0
// neither.
TextToolResult sortLines(std::u16string_view selection, int flags)
{
    FileStoreW lines;
    splitLines(selection, lines);
    const bool caseSensitive = flags & 1;
    const bool descending = flags & 2;
    if (caseSensitive)
        descending ? lines.sortLinesDescending() : lines.sortLinesAscending();
    else
        descending ? lines.sortLinesDescendingNoCase() : lines.sortLinesAscendingNoCase();
    const int n = static_cast<int>(lines.count);
    return {true, linesText(lines, selection), counted(n, u" line", u" sorted.")};
}

// With 1 in flags the element is put as a lone tag at the end of each nonempty line; otherwise
// start and end tags go round the line. element is written as given, and xhtml matters only to the
// lone tag. "a", an empty line and "b" report "2 out of 3 lines enclosed."
TextToolResult encloseLines(std::u16string_view selection, std::u16string_view element, int flags, bool xhtml)
{
    std::u16string text = withLineBreaks(selection, u"\n");
    const bool endedWithBreak = !text.empty() && text.back() == u'\n';
    FileStoreW lines;
    splitLines(text, lines);
    std::u16string out;
    int nonEmpty = 0;
    for (uint32_t i = 0; i < lines.count; ++i) {
        const StrStoreW *line = lines.at(i);
        if (!line || line->length == 0) {
            out += u"\r\n";
            continue;
        }
        ++nonEmpty;
        if (flags & 1) {
            out.append(line->view());
            out += u'<';
            out += element;
            out += xhtml ? u" />\r\n" : u">\r\n";
        } else {
            out += u'<';
            out += element;
            out += u'>';
            out.append(line->view());
            out += u"</";
            out += element;
            out += u">\r\n";
        }
    }
    // Every line was written with a CR LF, two units, so the last one goes unless the selection
    // closed with a break. No lines at all leave out empty, hence the size test.
    if (!endedWithBreak && out.size() >= 2)
        out.resize(out.size() - 2);
    const int total = static_cast<int>(lines.count);
    std::u16string report = number(nonEmpty) + u" out of " +
                            counted(total, u" line", (flags & 1) ? u" affected." : u" enclosed.");
    return {true, std::move(out), std::move(report)};
}

TextToolResult changeCase(std::u16string_view selection, bool upper)
{
    StrStoreW s = store(selection);
    const int n = upper ? s.toUpper() : s.toLower();
    const char16_t *which = upper ? u" changed to uppercase." : u" changed to lowercase.";
    if (n == 0)
        return unchanged(selection, std::u16string(u"No characters were") + which);
    return {true, std::u16string(s.view()), counted(n, u" character", which)};
}

TextToolResult runTextTool(TextTool tool, std::u16string_view selection, const TextToolContext &context)
{
    StrStoreW s = store(selection);
    int n = 0;
    switch (tool) {
    case TextTool::Capitalize:
        s.capitalizeWords();
        if (s.view() == selection)
            return unchanged(selection, u"No characters were changed.");
        return {true, std::u16string(s.view()), u"Each word of the selected text was capitalized."};
    case TextTool::InvertCase:
        n = s.swapCase();
        if (n == 0)
            return unchanged(selection, u"No characters were inverted.");
        return {true, std::u16string(s.view()), counted(n, u" character", u" inverted.")};
    case TextTool::EncloseInLi:
        return encloseLines(selection, u"li", 0, context.xhtml);
    case TextTool::EncloseInP:
        return encloseLines(selection, u"p", 0, context.xhtml);
    case TextTool::EncloseInCustom: {
        StrStoreW element = store(context.element);
        // Trimmed first, so that a name made of blanks counts as empty too.
        element.trim();
        // Lines enclosed in "<>" and "</>" help nobody: an empty name is a cancel.
        if (element.isEmpty())
            return unchanged(selection, u"Cancelled.");
        return encloseLines(selection, element.view(), 0, context.xhtml);
    }
    case TextTool::EndLinesInBr:
        return encloseLines(selection, u"br", 1, context.xhtml);
    case TextTool::RemoveAllBlankLines:
        // Works on CR LF only. Three in a row, which make two blank lines, come down to one with n
        // = 2.
        n = replaceRepeatedly(s, u"\r\n\r\n", u"\r\n");
        return blankLines(selection, n, s);
    case TextTool::RemoveExtraBlankLines:
        // Runs of three or more come down to two, which keeps one blank line; five give n = 3.
        n = replaceRepeatedly(s, u"\r\n\r\n\r\n", u"\r\n\r\n");
        return blankLines(selection, n, s);
    case TextTool::RemoveDoubleLineBreaks:
        // CR CR LF is tried first, and doubled CR LF only when none was found. replace runs once
        // here and not through replaceRepeatedly, so what a pass leaves is not squeezed again.
        n = s.replace(u"\r\r\n", u"\r\n");
        if (n == 0)
            n = s.replace(u"\r\n\r\n", u"\r\n");
        return blankLines(selection, n, s);
    case TextTool::JoinLines:
        return joinLines(selection);
    case TextTool::RemoveTags:
        n = s.removeTags();
        if (n == 0)
            return unchanged(selection, u"No tags removed.");
        return {true, std::u16string(s.view()), counted(n, u" tag", u" removed.")};
    case TextTool::WhitespaceAtLineEnds:
        // The selection alone cannot tell whether a line ends where it stops, so the context has
        // to say.
        return trailingWhitespace(selection, context.endsAtLineEnd);
    case TextTool::RemoveWhitespace:
        s.collapseWhiteSpace(2);
        return {true, std::u16string(s.view()), u"Whitespace characters removed."};
    case TextTool::RemoveDuplicateLines:
        return duplicateLines(selection);
    case TextTool::SortCaseAscending:
        return sortLines(selection, 1);
    case TextTool::SortCaseDescending:
        return sortLines(selection, 3);
    case TextTool::SortNoCaseAscending:
        return sortLines(selection, 0);
    case TextTool::SortNoCaseDescending:
        return sortLines(selection, 2);
    case TextTool::NonAsciiToReferences:
    case TextTool::AllToReferences: {
        StrStoreW out;
        out.toNumericReferences(s, &n, tool == TextTool::NonAsciiToReferences ? 1 : 0);
        if (n == 0)
            return unchanged(selection, u"No characters were changed to character references.");
        // counted only makes one noun plural, but here the verb and a second noun change as well,
        // so the singular is written out.
        if (n == 1)
            return {true, std::u16string(out.view()), u"1 character was changed to a character reference."};
        return {true, std::u16string(out.view()),
                number(n) + u" characters were changed to character references."};
    }
    case TextTool::ToEntities: {
        StrStoreW out;
        out.escapeHtmlSpecials(s, &n, 4);
        if (n == 0)
            return unchanged(selection, u"No characters were changed to entities.");
        return {true, std::u16string(out.view()), counted(n, u" character", u" changed to entities.")};
    }
    case TextTool::ReferencesToChars:
        n = s.decodeCharacterReferences(nullptr, nullptr, 0x10);
        if (n <= 0)
            return unchanged(selection, u"No character references were changed to characters.");
        if (n == 1)
            return {true, std::u16string(s.view()), u"1 character reference was changed to a character."};
        return {true, std::u16string(s.view()),
                number(n) + u" character references were changed to characters."};
    case TextTool::Help:
        // Help changes no text and leaves by the last return, as would a value that has no case.
        break;
    }
    return unchanged(selection, u"");
}

} // namespace vandrel::editing
