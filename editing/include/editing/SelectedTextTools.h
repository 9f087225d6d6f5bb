// The tools of the editor pop-up menu's "Selection" submenu, and the two
// case changes of the same submenu: each takes the selected text, gives the
// new text and the report for the status line.
//
// The selection comes in with its lines joined by CR LF (the window turns
// the document's own line breaks into CR LF and back), so the tools match
// the line breaks they look for in that form.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vandrel::editing {

enum class TextTool {
    Capitalize,
    InvertCase,
    EncloseInLi,
    EncloseInP,
    EncloseInCustom,
    RemoveAllBlankLines,
    RemoveDoubleLineBreaks,
    RemoveDuplicateLines,
    RemoveExtraBlankLines,
    JoinLines,
    RemoveTags,
    WhitespaceAtLineEnds,
    RemoveWhitespace,
    SortCaseAscending,
    SortCaseDescending,
    SortNoCaseAscending,
    SortNoCaseDescending,
    NonAsciiToReferences,
    AllToReferences,
    ToEntities,
    ReferencesToChars,
    EndLinesInBr,
    Help,
};

// One menu item of the submenu, in menu order.
struct TextToolItem {
    const char *name;    // the item's name: "EditorPopupCapitalize"
    const char *caption; // with "&" before the access key
    const char *submenu; // "ChangeCase", "EncloseLines", "Remove", "SortLines", or nullptr
    TextTool tool;
    bool repeatable;     // registers as the Repeat Last command
};

std::span<const TextToolItem> textToolItems();

struct TextToolContext {
    bool xhtml = false;        // the document is XHTML ("End Lines in <br>" writes " />")
    std::u16string element;    // the element of "in a Custom Element"
    bool endsAtLineEnd = true; // the selection ends where its line ends
};

struct TextToolResult {
    bool changed = false;   // replace the selection with text
    std::u16string text;
    std::u16string report;  // for the status line
};

// Runs one tool (Help does nothing here).
TextToolResult runTextTool(TextTool tool, std::u16string_view selection, const TextToolContext &context = {});

// Encloses (flags 0) or ends (flags bit 0) each line in element.
TextToolResult encloseLines(std::u16string_view selection, std::u16string_view element, int flags, bool xhtml);

// Sorts the lines: flags bit 0 case-sensitive, bit 1 descending.
TextToolResult sortLines(std::u16string_view selection, int flags);

// "Change to Lowercase" / "Change to Uppercase".
TextToolResult changeCase(std::u16string_view selection, bool upper);

// Every line break (CR LF, LF or CR) as lineBreak.
std::u16string withLineBreaks(std::u16string_view text, std::u16string_view lineBreak);

} // namespace vandrel::editing
