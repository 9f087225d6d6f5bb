/*
 * Computes the new indents of a block of lines and picks the command that Tab and its relatives
 * become on a selection. The block is measured by its first line that is not blank, and the other
 * lines move with it. Neither function keeps state.
 */
#include "editing/BlockIndent.h"

#include <algorithm>

namespace vandrel::editing {

std::vector<int> indentBlock(const std::vector<int> &blockIndents, const std::vector<int> &previousIndents,
                             int indentWidth, bool smart, bool unindent)
{
    if (indentWidth < 1)
        indentWidth = 1;
    int first = kBlankLine;
    for (int indent : blockIndents)
        if (indent != kBlankLine) {
            first = indent;
            break;
        }
    std::vector<int> out = blockIndents;
    // A block of nothing but blank lines has no indent to measure from and comes back unchanged.
    if (first == kBlankLine)
        return out;
    if (!smart) {
        for (int &indent : out)
            if (indent != kBlankLine)
                indent = std::max(0, indent + (unindent ? -indentWidth : indentWidth));
        return out;
    }
    int target = unindent ? std::max(0, first - indentWidth) : first + indentWidth;
    if (unindent) {
        // The first smaller entry wins, so their order matters: with first 8 and entries 8, 10, 4
        // the target is 4.
        for (int above : previousIndents)
            if (above < first) {
                target = above;
                break;
            }
    } else if (!previousIndents.empty() && previousIndents.front() > first) {
        target = previousIndents.front();
    }
    // One delta for the whole block keeps its shape, except where the clamp at 0 flattens lines.
    const int delta = target - first;
    for (int &indent : out)
        if (indent != kBlankLine)
            indent = std::max(0, indent + delta);
    return out;
}

EditCommand commandOnSelection(EditCommand command, bool smartIndent, bool shiftHeld)
{
    const EditCommand in = smartIndent ? EditCommand::IndentToPrevious : EditCommand::Indent;
    const EditCommand out = smartIndent ? EditCommand::UnindentToPrevious : EditCommand::Unindent;
    switch (command) {
    case EditCommand::Tab:
    case EditCommand::Indent:
    case EditCommand::IndentToPrevious:
    case EditCommand::TabOrIndent:
        return shiftHeld ? out : in;
    // Shift does not reverse these; they unindent either way.
    case EditCommand::Unindent:
    case EditCommand::UnindentToPrevious:
        return out;
    case EditCommand::Other:
        break;
    }
    return command;
}

} // namespace vandrel::editing
