// When the main window's commands are enabled, and where their items sit.
#include "mainwindow/BringToFront.h"
#include "mainwindow/CommandRules.h"
#include "mainwindow/MenuLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace vandrel::mainwindow;

namespace {

// ---- enabling rules ----

std::string show(std::optional<bool> value)
{
    // A rule has three answers: on, off, or no value, which means the command stays as it is. As
    // words they can stand in the table, and a failure prints them readably.
    return value ? (*value ? "on" : "off") : "unchanged";
}

// The common starting point of the cases: an active, writable view with text and the focus, but no
// selection, no clipboard text and no document set here. A case changes only the fields its rule
// is meant to react to.
CommandState editorWithFocus()
{
    CommandState s;
    s.focusInEditor = true;
    s.isActiveView = true;
    s.writable = true;
    s.notBlank = true;
    // Three is the first count at which paste is no longer kept enabled without clipboard text:
    // the base state gives "off", and the same state with 2 gives "on".
    s.pasteAttemptCount = 3;
    return s;
}

struct RuleCase {
    const char *what;
    EnableRule rule;
    CommandState state;
    const char *expected;
};

// The state comes in by value, so the base stays untouched for the next case. The change is a
// plain function pointer, so the lambdas passed here cannot capture anything.
CommandState with(CommandState s, void (*change)(CommandState &))
{
    change(s);
    return s;
}

TEST(CommandRules, EachRuleJudgesTheStateOfTheViewAndTheDocument)
{
    namespace r = rules;
    const CommandState base = editorWithFocus();
    const RuleCase cases[] = {
        {"paste: clipboard text into a writable view", r::paste,
         with(base, [](CommandState &s) { s.clipboardHasText = true; }), "on"},
        {"paste: no text after three pastes", r::paste, base, "off"},
        {"paste: the first three pastes stay enabled", r::paste,
         with(base, [](CommandState &s) { s.pasteAttemptCount = 2; }), "on"},
        {"paste: text into a read-only view", r::paste,
         with(base, [](CommandState &s) { s.clipboardHasText = true; s.writable = false; }), "off"},
        {"paste: focus outside the editors", r::paste,
         with(base, [](CommandState &s) { s.focusInEditor = false; }), "on"},
        {"cut: no selection", r::cut, base, "off"},
        {"cut: selection in a writable view", r::cut, with(base, [](CommandState &s) { s.selection = true; }), "on"},
        {"cut: selection in a read-only view", r::cut,
         with(base, [](CommandState &s) { s.selection = true; s.writable = false; }), "off"},
        {"cut: focus outside the editors", r::cut, with(base, [](CommandState &s) { s.focusInEditor = false; }),
         "on"},
        {"copy: selection in a read-only view", r::copy,
         with(base, [](CommandState &s) { s.selection = true; s.writable = false; }), "on"},
        {"copy: no selection", r::copy, base, "off"},
        {"pop-up cut: focus outside does not help", r::selectionWritable,
         with(base, [](CommandState &s) { s.focusInEditor = false; }), "off"},
        {"select all: blank view with the focus", r::selectAll,
         with(base, [](CommandState &s) { s.notBlank = false; }), "off"},
        {"select all: blank view without the focus", r::selectAll,
         with(base, [](CommandState &s) { s.notBlank = false; s.focusInEditor = false; }), "on"},
        {"external viewer: judged only for the active view", r::notBlankInActiveView,
         with(base, [](CommandState &s) { s.isActiveView = false; s.notBlank = false; }), "unchanged"},
        {"external viewer: blank active view", r::notBlankInActiveView,
         with(base, [](CommandState &s) { s.notBlank = false; }), "off"},
        {"replace: read-only view", r::notBlankWritable, with(base, [](CommandState &s) { s.writable = false; }),
         "off"},
        {"validate: no current document", r::documentNotBlank, base, "off"},
        {"validate: blank current document", r::documentNotBlank,
         with(base, [](CommandState &s) { s.hasDocument = true; }), "off"},
        {"validate: current document with text", r::documentNotBlank,
         with(base, [](CommandState &s) { s.hasDocument = true; s.documentNotBlank = true; }), "on"},
        {"undo: the view can undo", r::undo, with(base, [](CommandState &s) { s.viewCanUndo = true; }), "on"},
        {"undo: the document's previous version", r::undo,
         with(base, [](CommandState &s) { s.hasDocument = true; s.documentHasPreviousVersion = true; }), "on"},
        {"undo: nothing to undo", r::undo, base, "off"},
        {"undo: another view stands in", r::undo,
         with(base, [](CommandState &s) { s.isActiveView = false; s.viewCanUndo = true; }), "off"},
        {"undo: the stand-in can undo", r::undo,
         with(base, [](CommandState &s) { s.isActiveView = false; s.standInCanUndo = true; }), "on"},
        {"redo: the document's next version", r::redo,
         with(base, [](CommandState &s) { s.hasDocument = true; s.documentHasNextVersion = true; }), "on"},
        {"redo: a previous version does not redo", r::redo,
         with(base, [](CommandState &s) { s.hasDocument = true; s.documentHasPreviousVersion = true; }), "off"},
        {"reload: no current document", r::documentCanReload, base, "unchanged"},
        {"reload: a document that cannot be reloaded", r::documentCanReload,
         with(base, [](CommandState &s) { s.hasDocument = true; }), "off"},
        {"save: no current document", r::documentWritable, base, "unchanged"},
        {"save: a writable document", r::documentWritable,
         with(base, [](CommandState &s) { s.hasDocument = true; s.documentWritable = true; }), "on"},
        {"save all: every document unmodified", r::anyDocumentModified, base, "off"},
        {"save all: one document modified", r::anyDocumentModified,
         with(base, [](CommandState &s) { s.allDocumentsUnmodified = false; }), "on"},
    };
    // The left side is a std::string, so the words are compared by their characters and not by
    // address. A failing case does not stop the ones after it.
    for (const RuleCase &c : cases)
        EXPECT_EQ(show(c.rule(c.state)), c.expected) << c.what;
}

// ---- menu layout ----

// One line per plan: items separated by "|", a submenu as caption[items].
std::string describe(const std::vector<PlannedItem> &items)
{
    std::string text;
    for (const PlannedItem &item : items) {
        if (!text.empty())
            text += '|';
        // A submenu is written with its caption and its own items in brackets, so nesting shows in
        // the text: Editor holding Gutter Bars holding one item ends in "]]". Other entries give
        // their name, which for a separator is "-".
        if (item.kind == PlannedItem::Submenu)
            text += std::string(item.caption) + '[' + describe(item.items) + ']';
        else
            text += item.name;
    }
    return text;
}

std::string plan(std::string_view parent, const std::set<std::string, std::less<>> &existing)
{
    // The plan is made for a window in which only the given names exist. The set compares with
    // std::less<>, so it can be searched with a string_view without building a string for each
    // question.
    return describe(planMenu(parent, [&](std::string_view name) { return existing.count(name) > 0; }));
}

TEST(MenuLayout, OnlyMenusAndSubmenusWithCommandsShowWithoutStraySeparators)
{
    struct Case {
        const char *what;
        std::string_view parent;
        std::set<std::string, std::less<>> existing;
        const char *expected;
    };
    // The expected text fixes the order as well as the choice of items. FileNew and FileExit stand
    // in different groups with others between them, yet one separator is left, and there is none
    // at either end. The names in a set have no order of their own, so the order can come only
    // from the layout.
    const Case cases[] = {
        {"no commands, no menus", kMenuBar, {}, ""},
        {"one command shows its menu alone", kMenuBar, {"FileExit"}, "&File[FileExit]"},
        {"menus keep the bar's order", kMenuBar, {"HelpAboutZNT", "ViewNextMessage", "FileNew"},
         "&File[FileNew]|Vie&w[ViewNextMessage]|&Help[HelpAboutZNT]"},
        {"separators between groups collapse to one", "MainFileSubmenu", {"FileNew", "FileExit"},
         "FileNew|-|FileExit"},
        {"no separator inside a group", "MainFileSubmenu", {"FileNew", "FileOpen", "FileOpenFromTheWeb"},
         "FileNew|-|FileOpen|FileOpenFromTheWeb"},
        {"a submenu shows for one of its items", "MainFileSubmenu", {"FilePageSetup"},
         "Pr&int Options[FilePageSetup]"},
        {"separators inside a submenu", "MainFileSubmenu", {"FileClose", "FilePrintLineNumbers", "FilePrinterSetup"},
         "FileClose|-|Pr&int Options[FilePrintLineNumbers|-|FilePrinterSetup]"},
        {"nested submenus", "MainViewSubmenu", {"ViewLineNumbers", "ViewFullScreen"},
         "ViewFullScreen|-|&Editor[&Gutter Bars[ViewLineNumbers]]"},
        {"toolbar buttons in order", "MainToolbarSPX", {"EditPasteBtn", "ValidateBigBtn", "SearchFindBtn"},
         "ValidateBigBtn|EditPasteBtn|SearchFindBtn"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plan(c.parent, c.existing), c.expected) << c.what;
}

TEST(MenuLayout, EveryItemHasOnePlaceAndEveryParentIsAMenuOrAToolbar)
{
    std::set<std::string, std::less<>> names;
    // The parents are collected in a first pass over the layout, because an entry may name a menu
    // that is listed after it. The menu bar, the toolbars and the pop-up menus are added by hand,
    // as places that need no entry with a caption.
    std::set<std::string, std::less<>> menus{std::string(kMenuBar)};
    for (std::string_view toolbar : kToolbars)
        menus.emplace(toolbar);
    for (std::string_view popup : kPopupMenus)
        menus.emplace(popup);
    for (const MenuLayoutEntry &entry : menuLayout())
        if (entry.caption)
            menus.emplace(entry.name);
    for (const MenuLayoutEntry &entry : menuLayout()) {
        EXPECT_TRUE(menus.count(entry.parent)) << entry.name << " sits in unknown " << entry.parent;
        // Separators share the name "-", so they are left out of the check for unique names, but
        // their parent must still be known.
        if (std::string_view(entry.name) != "-") {
            // Adding a name a second time gives false, which is how an item with two places is
            // found.
            EXPECT_TRUE(names.emplace(entry.name).second) << entry.name << " has two places";
        }
    }
    EXPECT_EQ(layoutParentOf("FilePageSetup"), "FilePrintOptionsSubmenu");
    EXPECT_EQ(layoutParentOf("ValidateBtn"), "EditorToolbarSPX");
    // An unknown name gives an empty parent, not a failure.
    EXPECT_EQ(layoutParentOf("NoSuchItem"), "");
}

// ---- bringing a window to the front ----

TEST(BringToFront, FlagOneStandsForTheUsualStepsInTheirOrder)
{
    using S = FrontStep;
    struct Case {
        int flags;
        std::vector<FrontStep> steps;
    };
    // The vectors compare in order, so a right set of steps in a wrong order fails too. Flag 0x80
    // beside 0x1 takes away the restoring of the application, 0x10 adds the activation at the end,
    // and 0x100 alone gives no step. With 0x2 and 0x10 but without 0x1 just the two named steps
    // remain.
    const Case cases[] = {
        {0x1, {S::RestoreApplication, S::Unminimise, S::Show, S::Foreground, S::Focus}},
        {0x81, {S::Unminimise, S::Show, S::Foreground, S::Focus}},
        {0x11, {S::RestoreApplication, S::Unminimise, S::Show, S::Foreground, S::Focus, S::Activate}},
        {0x2 | 0x10, {S::Show, S::Activate}},
        {0x8 | 0x20, {S::Unminimise, S::Foreground}},
        {0x100, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bringToFrontSteps(c.flags), c.steps) << c.flags;
}

} // namespace
