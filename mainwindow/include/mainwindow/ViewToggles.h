// The View, Options and Search items that switch one setting: each row names
// its items, the bits it flips, sets or clears, and what the window applies
// again afterwards. The menus take their check marks from the same rows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace vandrel::mainwindow {

// The flag words a toggle may change: the interface words of the same names
// and the options word Flags40 (Options).
enum class FlagWord : std::uint8_t { Flags40, Flags2V45, Flags3, Flags4, Flags5, TextInserterFlags, Options };

enum class ToggleOp : std::uint8_t { Flip, Set, Clear };

// What the window applies again once the bits changed.
enum class Reapply : std::uint8_t {
    Nothing,
    ViewSettings,       // ApplyViewSettings(argument)
    Interface,          // UpdateInterface(argument)
    FullScreen,         // view settings, then the active editor view gets the focus
    Results,            // view settings, then the current document's results again
    SyntaxHighlighting, // every open document's scheme assigned again
};

struct WordBits {
    FlagWord word;
    std::uint32_t bits;
};

struct ToggleRow {
    const char *item;       // the menu item; its toolbar buttons run the same command
    ToggleOp op;
    WordBits targets[3];    // unused places have no bits
    Reapply after;
    int argument;
    bool needsReady;        // nothing happens before start-up finished
    bool checkMark = true;  // false for the Hide items, which only act
};

std::span<const ToggleRow> toggleRows();
const ToggleRow *toggleRowFor(std::string_view item);

// The words a row reads and writes, found by the caller.
using WordAccess = std::function<std::uint32_t &(FlagWord)>;

// Changes the row's bits as its operation says.
void applyToggle(const ToggleRow &row, const WordAccess &words);

// The item's check mark: a flipping row is checked while its bits are set, a
// row that sets bits while all of them are set, a row that clears bits while
// none is.
bool toggleChecked(const ToggleRow &row, const WordAccess &words);

// The results panel's height after its splitter moved: at least 150, at most
// 85 % of the area that holds the editors and the results (whole pixels).
int resultsPanelHeight(int dragged, int area);

// The editors' split ratio from the first strip's size and the panel's; none
// when the panel has no size.
std::optional<double> editorSplitRatio(int first, int whole);

// The View menu's document items for a tab strip of count tabs with index
// selected: Next and Previous need two tabs, First a tab before the selected
// one, Last a tab after it.
struct DocumentNavigation {
    bool next, previous, first, last;
};
DocumentNavigation documentNavigation(int count, int index);

} // namespace vandrel::mainwindow
