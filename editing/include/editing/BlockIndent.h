// Indent and Unindent of a block of lines, plain or smart.
//
// Plain moves each line one indentation width in or out. Smart moves the
// block so that its first line lines up with the lines above: in, to the
// indentation of the line above when that is deeper, else one width; out,
// to the nearest shallower indentation above, else one width. The other
// lines of the block move by the same amount; blank lines stay as they are.
#pragma once

#include <vector>

namespace vandrel::editing {

inline constexpr int kBlankLine = -1;

// blockIndents: the indentation (in columns) of each line of the block,
// kBlankLine for a blank one. previousIndents: the lines above the block,
// nearest first (blank lines left out). Returns the new indentation of each
// line (kBlankLine for blank ones).
std::vector<int> indentBlock(const std::vector<int> &blockIndents, const std::vector<int> &previousIndents,
                             int indentWidth, bool smart, bool unindent);

// What an editor command becomes before it runs on a selection: Tab and the
// indent commands become the indent command of the smart-indent setting, the
// unindent commands its unindent command, and an indent command with Shift
// held the matching unindent command.
enum class EditCommand { Other, Tab, TabOrIndent, Indent, Unindent, IndentToPrevious, UnindentToPrevious };
EditCommand commandOnSelection(EditCommand command, bool smartIndent, bool shiftHeld);

} // namespace vandrel::editing
