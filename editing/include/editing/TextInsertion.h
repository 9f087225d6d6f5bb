// The one routine that puts markup and text into an editor view: a start
// text and an end text around the selection, control characters in them run
// as the editor's own commands (CR a new line with auto-indent, TAB a tab,
// BS backspace-or-unindent), optionally upper-cased, as one undoable edit.
#pragma once

#include "editing/InsertionTarget.h"

#include <cstdint>
#include <string>
#include <string_view>

class ticlass;

namespace vandrel::editing {

// Insertion flags.
enum InsertionFlags : uint8_t {
    InsertNewLineAfter = 0x01,  // a new line at the caret afterwards
    InsertNeverUpperCase = 0x02,
    InsertBackspaceAfter = 0x04, // backspace-or-unindent at the caret afterwards
    InsertBlankBefore = 0x80,    // a blank first unless white space precedes the caret
};

// Results of InsertAroundSelection.
enum class InsertionResult { Done, ReadOnly };

// Inserts start and end around the selection of target. item (or null) is
// the inserter item whose per-line texts wrap each selected line.
// upperCaseTags is the option to insert tags in upper case.
InsertionResult InsertAroundSelection(InsertionTarget &target, std::u16string_view start, std::u16string_view end,
                                      uint8_t flags, const ticlass *item, bool upperCaseTags);

// Inserts one text at the caret, control characters as commands. Of flags
// only InsertBlankBefore is read.
void insertTextWithKeys(InsertionTarget &target, uint8_t flags, std::u16string_view text);
// Re-inserts a wrapped selection; true when the item's per-line texts were
// applied.
bool insertMultilineText(InsertionTarget &target, std::u16string_view text, const ticlass *item);

// "#rrggbb" in lower-case hexadecimal, as Insert Color inserts a colour.
std::u16string colorInsertionText(int red, int green, int blue);

// Upper-cases a text unit by unit (lengths stay the same).
std::u16string upperCased(std::u16string_view text);

} // namespace vandrel::editing
