// The menus of an inserter toolbar worked out from its items, without
// widgets: top-level buttons in the order their menu is first used,
// submenus found or made by path, separators, clickable items and the
// describing items that give their parent a hint and an image. The toolbar
// builder turns the model into buttons, menus and actions one to one.
#pragma once

#include "editing/ticlass.h"
#include "foundation/PointerArrayManagerT.h"

#include <memory>
#include <string>
#include <vector>

namespace vandrel::editing {

struct InserterMenuNode {
    enum class Kind { Menu, Separator, Item };
    Kind kind = Kind::Menu;
    std::u16string caption;            // as written ("&" mnemonics)
    std::u16string hint;               // display hint ("&" doubled), items and described menus
    const ticlass *item = nullptr;     // the clicked item, or the describing item of a menu
    int image = 0;
    std::vector<std::unique_ptr<InserterMenuNode>> children;
};

// The root's children are the top-level buttons. Throws Exception
// "ticlass::ConstructMenu2(): array is NULL" for a null list.
std::unique_ptr<InserterMenuNode> buildInserterMenu(const PointerArrayManagerT<ticlass> *items);

// The submenu at the end of path below parent ("a->b", leading "->" and
// empty levels skipped), made where missing.
InserterMenuNode *findOrCreateSubmenuPath(InserterMenuNode &parent, std::u16string_view path);

// What a click on an item inserts. Built from the item, the Shift state, the
// selection and the document kind.
struct InserterInsertion {
    std::u16string start;
    std::u16string end;
    uint8_t flags = 0;
    bool passItem = false; // the item goes with the insertion (per-line texts)
};
InserterInsertion planInserterInsertion(const ticlass &item, bool shiftDown, bool hasSelection, bool xhtml);

// The caption shown on a toolbar button or menu: single "&" dropped, "&&"
// shown as "&".
std::u16string withoutMnemonics(std::u16string_view caption);

} // namespace vandrel::editing
