// Where the main window's items sit: the menu bar's menus, their items in
// order with separators and submenus, and the toolbars' buttons. Only items
// whose command exists are shown; a submenu shows when something in it does.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace vandrel::mainwindow {

// One place in the layout. parent is the menu bar (EditorMainMenuSPX), a menu,
// a submenu or a toolbar (FileToolbarSPX ...); name is an item or button name,
// or "-" for a separator. An entry with a caption is a menu or submenu whose
// items are the entries naming it as their parent.
struct MenuLayoutEntry {
    const char *parent;
    const char *name;
    const char *caption = nullptr;
};

std::span<const MenuLayoutEntry> menuLayout();

inline constexpr std::string_view kMenuBar = "EditorMainMenuSPX";
inline constexpr std::string_view kToolbars[] = {"FileToolbarSPX", "MainToolbarSPX", "EditorToolbarSPX"};
// Pop-up menus made elsewhere that take items of the layout
// (CommandSet::buildPopup).
inline constexpr std::string_view kPopupMenus[] = {"ResultsPopupMenu", "ResultsPopup"};

struct PlannedItem {
    enum Kind { Command, Separator, Submenu };
    Kind kind;
    std::string_view name;    // the item (Command) or submenu name
    std::string_view caption; // a submenu's caption
    std::vector<PlannedItem> items; // a submenu's items
};

// The items of one parent that show when exists(name) tells which commands
// exist: submenus without anything shown are left out, and so are separators
// at either end or next to another separator.
std::vector<PlannedItem> planMenu(std::string_view parent, const std::function<bool(std::string_view)> &exists);

// The menu, submenu or toolbar that lists name; empty when none does.
std::string_view layoutParentOf(std::string_view name);

} // namespace vandrel::mainwindow
