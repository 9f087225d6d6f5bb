/*
 * Describes the menu toggles as table rows and applies them to flag words that the caller
 * supplies. toggleRowFor finds an item's row, applyToggle changes its bits and toggleChecked works
 * out its check mark from the same bits. The row also says what to reapply afterwards, which is
 * left to the caller. The remaining functions are plain calculations for the results panel, the
 * editor split and document navigation.
 */
#include "mainwindow/ViewToggles.h"

#include <cmath>

namespace vandrel::mainwindow {

namespace {

using W = FlagWord;
using R = Reapply;
constexpr ToggleOp Flip = ToggleOp::Flip;

// One row per toggle. The toolbars' All and None set and clear the three
// toolbar bits together.
constexpr ToggleRow kToggles[] = {
    // item, operation, bits, afterwards, argument, only when ready, check mark
    {"ViewFullScreen", Flip, {{W::Flags40, 0x800}}, R::FullScreen, 0, true},
    {"ViewResults", Flip, {{W::Flags40, 0x400}}, R::Results, 0, true},
    {"ViewSplitView", Flip, {{W::Flags40, 0x8000}}, R::ViewSettings, 0, false},
    {"ViewHorzSplit", Flip, {{W::Flags40, 0x400000}}, R::ViewSettings, 0, false},
    {"ViewWrapBookmark", Flip, {{W::Flags3, 0x100}}, R::ViewSettings, 4, false},
    {"ViewMessage", Flip, {{W::Flags3, 0x20}}, R::ViewSettings, 0, true},
    {"ViewStatusBar", Flip, {{W::Flags40, 0x8}}, R::ViewSettings, 0, false},
    {"HideStatusBar", ToggleOp::Clear, {{W::Flags40, 0x8}}, R::ViewSettings, 0, false, false},
    // The results list's pop-up: the editor gets the focus back.
    {"HideResultsWindow", ToggleOp::Clear, {{W::Flags40, 0x400}}, R::FullScreen, 0, true, false},
    // The results panel's pop-up: the results are shown again.
    {"ResultsPopupHideResultsWindow", ToggleOp::Clear, {{W::Flags40, 0x400}}, R::Results, 0, false, false},
    {"ViewToolbarsEditor", Flip, {{W::Flags2V45, 0x8000000}}, R::ViewSettings, 0, false},
    {"ViewToolbarsFile", Flip, {{W::Flags3, 0x4000}}, R::ViewSettings, 0, false},
    {"ViewToolbarsMain", Flip, {{W::Flags40, 0x4}}, R::ViewSettings, 0, false},
    {"ViewToolbarsAll", ToggleOp::Set, {{W::Flags2V45, 0x8000000}, {W::Flags3, 0x4000}, {W::Flags40, 0x4}},
     R::ViewSettings, 0, false},
    {"ViewToolbarsNone", ToggleOp::Clear, {{W::Flags2V45, 0x8000000}, {W::Flags3, 0x4000}, {W::Flags40, 0x4}},
     R::ViewSettings, 0, false},
    {"ViewToolbarsLockToolbars", Flip, {{W::Flags4, 0x4}}, R::Interface, 0x400000, false},
    {"OptionsLiveSpell", Flip, {{W::Flags3, 0x80}}, R::Interface, 0x1000000, false},
    {"OptionsSyntaxHighlighting", Flip, {{W::Options, 0x200000}}, R::SyntaxHighlighting, 0, true},
    {"ViewMultiLineTabs", Flip, {{W::Flags5, 0x4000}}, R::Interface, 0x100000, false},
    {"ViewMenusDragAndDrop", Flip, {{W::Flags4, 0x1}}, R::Interface, 0x80000, false},
    {"ViewMenusTag", Flip, {{W::Flags4, 0x8000000}}, R::Interface, 0x80000, false},
    {"ResultsPopupOptionsShowMessageWindow", Flip, {{W::Flags3, 0x20}}, R::ViewSettings, 0, true},
    {"ResultsPopupOptionsSingleClickFocus", Flip, {{W::Flags2V45, 0x200}}, R::Interface, 0x200, false},
    {"ResultsPopupOptionsSelectText", Flip, {{W::Flags2V45, 0x2000}}, R::Interface, 0x1000, false},
    {"ResultsPopupOptionsJumpToFirst", Flip, {{W::Flags2V45, 0x2000000}}, R::Nothing, 0, false},
    {"ResultsPopupOptionsMsgWindowShowsAll", Flip, {{W::Flags5, 0x2000}}, R::Nothing, 0, false},
    {"SearchDisplayContinueMessage", Flip, {{W::Flags3, 0x8000}}, R::Nothing, 0, false},
    {"ValidateAllMessageItem", Flip, {{W::Flags4, 0x800000}}, R::Nothing, 0, false},
};

} // namespace

// The span refers to the constant table, so it stays valid for the whole run.
std::span<const ToggleRow> toggleRows()
{
    return kToggles;
}

// Names are compared exactly, including case. An unknown item gives null.
const ToggleRow *toggleRowFor(std::string_view item)
{
    for (const ToggleRow &row : kToggles)
        if (item == row.item)
            return &row;
    return nullptr;
}

void applyToggle(const ToggleRow &row, const WordAccess &words)
{
    for (const WordBits &target : row.targets) {
        // Rows fill as many targets as they need; zero bits mark an unused one, and its word is
        // not even asked for.
        if (!target.bits)
            continue;
        // words hands out a reference, so the change lands directly in the caller's flag word.
        std::uint32_t &word = words(target.word);
        switch (row.op) {
        case ToggleOp::Flip: word ^= target.bits; break;
        case ToggleOp::Set: word |= target.bits; break;
        case ToggleOp::Clear: word &= ~target.bits; break;
        }
    }
}

bool toggleChecked(const ToggleRow &row, const WordAccess &words)
{
    for (const WordBits &target : row.targets) {
        if (!target.bits)
            continue;
        const std::uint32_t set = words(target.word) & target.bits;
        // A Clear row is checked when its bits are all off, the others when all are on. With two
        // of the three toolbars showing, neither ViewToolbarsAll nor ViewToolbarsNone is checked.
        if (row.op == ToggleOp::Clear ? set != 0 : set != target.bits)
            return false;
    }
    return true;
}

// Limits a dragged height to at least 150 and at most 85 percent of the area. In an area of 1000,
// 100 becomes 150, 400 stays and 900 becomes 850.
int resultsPanelHeight(int dragged, int area)
{
    if (dragged < 150)
        return 150;
    if (area * 0.85 < dragged)
        return static_cast<int>(area * 0.85);
    return dragged;
}

// No ratio exists for an empty area, which also avoids dividing by zero. The cast keeps the
// fraction: 300 of 1200 gives 0.25, not 0.
std::optional<double> editorSplitRatio(int first, int whole)
{
    if (whole <= 0)
        return std::nullopt;
    return static_cast<double>(first) / whole;
}

// The index counts from 0. The third flag needs a document before it and the fourth one after it:
// with three documents and index 2, the flags are true, true, true, false.
DocumentNavigation documentNavigation(int count, int index)
{
    const bool several = count > 1;
    return {several, several, several && index > 0, several && index < count - 1};
}

} // namespace vandrel::mainwindow
