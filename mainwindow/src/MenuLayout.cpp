// Which of the layout's items show, given the commands that exist.
#include "mainwindow/MenuLayout.h"

namespace vandrel::mainwindow {

namespace {

// Separators share the one name "-", so a name lookup has to leave them out.
bool isSeparator(std::string_view name)
{
    return name == "-";
}

} // namespace

// Walks the whole flat layout, keeps the entries of this parent and calls itself for submenus. An
// entry's name serves as the parent of the next level, so a submenu must not lie below itself in
// the layout.
std::vector<PlannedItem> planMenu(std::string_view parent, const std::function<bool(std::string_view)> &exists)
{
    std::vector<PlannedItem> items;
    bool separatorPending = false;
    auto add = [&](PlannedItem item) {
        // A separator waits until an item follows it, so none comes first, last or twice in a row:
        // "-", A, "-", "-", B, "-" gives A, "-", B.
        if (separatorPending && !items.empty())
            items.push_back({PlannedItem::Separator, "-", {}, {}});
        separatorPending = false;
        items.push_back(std::move(item));
    };
    for (const MenuLayoutEntry &entry : menuLayout()) {
        if (parent != entry.parent)
            continue;
        if (isSeparator(entry.name)) {
            separatorPending = true;
        } else if (entry.caption) {
            // A submenu with nothing to show is dropped, and a separator before it stays pending
            // for the next item.
            std::vector<PlannedItem> inner = planMenu(entry.name, exists);
            if (!inner.empty())
                add({PlannedItem::Submenu, entry.name, entry.caption, std::move(inner)});
        } else if (exists(entry.name)) {
            add({PlannedItem::Command, entry.name, {}, {}});
        }
    }
    return items;
}

std::string_view layoutParentOf(std::string_view name)
{
    for (const MenuLayoutEntry &entry : menuLayout())
        if (name == entry.name && !isSeparator(name))
            return entry.parent;
    return {};
}

} // namespace vandrel::mainwindow
