// The toggle table's rule without a window: which bits a row changes, when
// its item is checked, and the clamps of the splitters.
#include "mainwindow/ViewToggles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace vandrel::mainwindow;

namespace {

// Holds the flag words in memory so the toggle rules can run without a window. The accessor
// captures this object's address, so it must not outlive the Words it came from; the tests below
// use it only while their local Words is alive.
struct Words {
    std::map<FlagWord, std::uint32_t> values;
    WordAccess access()
    {
        // Returning a reference lets applyToggle write straight into the map. A word the case did
        // not list is inserted as 0 when first asked for.
        return [this](FlagWord which) -> std::uint32_t & { return values[which]; };
    }
};

TEST(ViewToggles, RowsChangeTheirBitsAndCheckTheirItemsFromThem)
{
    struct Case {
        const char *what;
        const char *item;
        std::map<FlagWord, std::uint32_t> before;
        std::map<FlagWord, std::uint32_t> after;
        bool checkedAfter;
    };
    const std::uint32_t other = 0x10; // a bit no toolbar row touches
    // For ViewToolbarsAll the editor and file bits start set and 0x4 clear; all three end set, so
    // the row does not flip each bit on its own, which would have hidden two toolbars. The
    // highlighting case puts 0x200000 in two words to show that the word matters as well as the
    // bit.
    const Case cases[] = {
        {"full screen turns on", "ViewFullScreen", {{FlagWord::Flags40, other}},
         {{FlagWord::Flags40, other | 0x800}}, true},
        {"full screen turns off again", "ViewFullScreen", {{FlagWord::Flags40, other | 0x800}},
         {{FlagWord::Flags40, other}}, false},
        {"syntax highlighting is an option, not an interface bit", "OptionsSyntaxHighlighting",
         {{FlagWord::Options, 0x200000}, {FlagWord::Flags40, 0x200000}},
         {{FlagWord::Options, 0}, {FlagWord::Flags40, 0x200000}}, false},
        {"All with the Main toolbar hidden shows all three", "ViewToolbarsAll",
         {{FlagWord::Flags2V45, 0x8000000}, {FlagWord::Flags3, 0x4000}, {FlagWord::Flags40, other}},
         {{FlagWord::Flags2V45, 0x8000000}, {FlagWord::Flags3, 0x4000}, {FlagWord::Flags40, other | 0x4}}, true},
        {"None hides all three and leaves other bits", "ViewToolbarsNone",
         {{FlagWord::Flags2V45, 0x8000000 | other}, {FlagWord::Flags3, 0x4000}, {FlagWord::Flags40, 0x4}},
         {{FlagWord::Flags2V45, other}, {FlagWord::Flags3, 0}, {FlagWord::Flags40, 0}}, true},
        {"Hide Status Bar only clears", "HideStatusBar", {{FlagWord::Flags40, 0}}, {{FlagWord::Flags40, 0}}, true},
        {"the Validate All message bit", "ValidateAllMessageItem", {{FlagWord::Flags4, 0}},
         {{FlagWord::Flags4, 0x800000}}, true},
    };
    for (const Case &c : cases) {
        const ToggleRow *row = toggleRowFor(c.item);
        // The row is dereferenced below, so a missing one has to end the test here.
        ASSERT_NE(row, nullptr) << c.what;
        Words words{c.before};
        applyToggle(*row, words.access());
        // Only words listed in a case's after map are compared, so a word meant to stay unchanged
        // must be listed there too, as Flags40 is for syntax highlighting.
        for (const auto &[which, value] : c.after)
            EXPECT_EQ(words.values[which], value) << c.what;
        EXPECT_EQ(toggleChecked(*row, words.access()), c.checkedAfter) << c.what;
    }
}

TEST(ViewToggles, AllAndNoneAreCheckedOnlyWhenEveryToolbarAgrees)
{
    const ToggleRow *all = toggleRowFor("ViewToolbarsAll");
    const ToggleRow *none = toggleRowFor("ViewToolbarsNone");
    ASSERT_TRUE(all && none);
    struct Case {
        std::uint32_t editor, file, main;
        bool allChecked, noneChecked;
    };
    // No toggle is applied here: the checks are worked out from the words alone, so a mixed state
    // leaves both items unchecked.
    const Case cases[] = {
        {0x8000000, 0x4000, 0x4, true, false},
        {0, 0, 0, false, true},
        {0, 0, 0x4, false, false}, // exactly one shown: neither
        {0x8000000, 0x4000, 0, false, false},
    };
    for (const Case &c : cases) {
        Words words{{{FlagWord::Flags2V45, c.editor}, {FlagWord::Flags3, c.file}, {FlagWord::Flags40, c.main}}};
        EXPECT_EQ(toggleChecked(*all, words.access()), c.allChecked) << c.editor << c.file << c.main;
        EXPECT_EQ(toggleChecked(*none, words.access()), c.noneChecked) << c.editor << c.file << c.main;
    }
}

TEST(ViewToggles, EveryRowNamesItsItemOnceAndChangesSomething)
{
    std::map<std::string, int> seen;
    for (const ToggleRow &row : toggleRows()) {
        // The count is raised before the comparison, so a second row with the same item gives 2
        // and fails.
        EXPECT_EQ(++seen[row.item], 1) << row.item;
        EXPECT_NE(row.targets[0].bits, 0u) << row.item;
    }
    EXPECT_EQ(toggleRowFor("NoSuchItem"), nullptr);
}

TEST(SplitterRules, TheResultsPanelKeepsBetween150PixelsAnd85PercentOfTheArea)
{
    struct Case {
        int dragged, area, expected;
    };
    // With an area of 1001 the upper limit is 850.85, cut to 850, so a drag to 851 gives 850. The
    // lower limit is inclusive: 150 stays 150.
    const Case cases[] = {
        {100, 1000, 150}, // too small
        {950, 1000, 850}, // beyond 85 %
        {400, 1000, 400},
        {150, 1000, 150},
        {851, 1001, 850}, // truncated
    };
    for (const Case &c : cases)
        EXPECT_EQ(resultsPanelHeight(c.dragged, c.area), c.expected) << c.dragged << " of " << c.area;
    EXPECT_DOUBLE_EQ(*editorSplitRatio(300, 1200), 0.25);
    // An area of zero has no ratio, so the result is empty and must be tested before it is
    // dereferenced.
    EXPECT_FALSE(editorSplitRatio(10, 0).has_value());
}

TEST(ViewToggles, DocumentItemsOfTheViewMenuFollowTheTabs)
{
    struct Case {
        int count, index;
        bool next, previous, first, last;
    };
    // With several documents, next and previous stay on even at the ends, while first goes off on
    // index 0 and last on index count - 1. No document is given as index -1.
    const Case cases[] = {
        {0, -1, false, false, false, false},
        {1, 0, false, false, false, false}, // one document: all off
        {3, 0, true, true, false, true},    // the first of three
        {3, 1, true, true, true, true},
        {3, 2, true, true, true, false},
    };
    for (const Case &c : cases) {
        const DocumentNavigation items = documentNavigation(c.count, c.index);
        EXPECT_EQ(items.next, c.next) << c.count << "/" << c.index;
        EXPECT_EQ(items.previous, c.previous) << c.count << "/" << c.index;
        EXPECT_EQ(items.first, c.first) << c.count << "/" << c.index;
        EXPECT_EQ(items.last, c.last) << c.count << "/" << c.index;
    }
}

} // namespace
