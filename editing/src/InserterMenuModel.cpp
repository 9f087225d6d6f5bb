/*
 * Builds the inserter menu from the flat item list and works out what choosing an item inserts.
 * buildInserterMenu places each item under its menu and submenu path, creating levels through
 * findOrCreateSubmenuPath and childMenu as they are first named. The nodes keep plain pointers to
 * the items, so the list must outlive the tree. planInserterInsertion is independent of the tree
 * and needs only the item and the state of the editor.
 */
#include "editing/InserterMenuModel.h"

#include "editing/TextInsertion.h"
#include "foundation/Exception.h"

#include "foundation/TextUnits.h"

#include <QChar>

namespace vandrel::editing {

namespace {

bool sameNoCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && compareNoCaseN(a.data(), b.data(), a.size()) == 0;
}

// Captions must match exactly, case included. The children are held by unique_ptr, so the returned
// pointer stays valid when the vector grows; buildInserterMenu relies on that for lastParent.
InserterMenuNode *childMenu(InserterMenuNode &parent, std::u16string_view caption)
{
    for (auto &child : parent.children)
        if (child->kind == InserterMenuNode::Kind::Menu && child->caption == caption)
            return child.get();
    auto node = std::make_unique<InserterMenuNode>();
    node->caption = caption;
    parent.children.push_back(std::move(node));
    return parent.children.back().get();
}

void replaceLast(std::u16string &text, std::u16string_view find, std::u16string_view with)
{
    const std::size_t at = text.rfind(find);
    if (at != std::u16string::npos)
        text.replace(at, find.size(), with);
}

} // namespace

// For "A->B" the first pass takes "A" and leaves "->B", the second drops the arrow and the third
// takes "B". Leading, trailing or doubled arrows therefore create no empty level, and an empty
// path returns parent itself.
InserterMenuNode *findOrCreateSubmenuPath(InserterMenuNode &parent, std::u16string_view path)
{
    InserterMenuNode *node = &parent;
    while (!path.empty()) {
        if (path.substr(0, 2) == u"->") {
            path.remove_prefix(2);
            continue;
        }
        const std::size_t split = path.find(u"->");
        const std::u16string_view level = path.substr(0, split);
        node = childMenu(*node, level);
        path = split == std::u16string_view::npos ? std::u16string_view() : path.substr(split);
    }
    return node;
}

std::unique_ptr<InserterMenuNode> buildInserterMenu(const PointerArrayManagerT<ticlass> *items)
{
    if (!items)
        throw Exception(u"ticlass::ConstructMenu2(): array is NULL");
    auto root = std::make_unique<InserterMenuNode>();
    std::u16string lastMenu, lastSubmenu;
    InserterMenuNode *lastParent = nullptr;
    for (uint32_t i = 0; i < items->extent(); ++i) {
        const ticlass *item = items->at(i);
        if (!item)
            continue;
        InserterMenuNode *parent = nullptr;
        // A run of items with the same menu and submenu reuses the last parent without a new
        // search. This comparison ignores case, unlike childMenu, so within a run a submenu
        // spelled with other capitals joins the one before it.
        if (lastParent && !item->submenuText().empty() && sameNoCase(item->menuText(), lastMenu) &&
            sameNoCase(item->submenuText(), lastSubmenu)) {
            parent = lastParent;
        } else {
            parent = childMenu(*root, item->menuText());
            if (!item->submenuText().empty())
                parent = findOrCreateSubmenuPath(*parent, item->submenuText());
            lastMenu = item->menuText();
            lastSubmenu = item->submenuText();
            lastParent = parent;
        }
        if (item->isSeparator()) {
            auto node = std::make_unique<InserterMenuNode>();
            node->kind = InserterMenuNode::Kind::Separator;
            node->item = item;
            parent->children.push_back(std::move(node));
        } else if (!item->captionText().empty()) {
            auto node = std::make_unique<InserterMenuNode>();
            node->kind = InserterMenuNode::Kind::Item;
            node->caption = inserterItemCaption(*item);
            node->hint = inserterItemHint(*item);
            node->item = item;
            node->image = item->image;
            parent->children.push_back(std::move(node));
        } else {
            // An item with no caption adds no entry but describes the menu it lies in: its hint
            // and image go to the parent node. An empty hint or a zero image leaves the parent's
            // earlier value.
            if (!item->hintText().empty()) {
                parent->hint = item->displayHint();
                parent->item = item;
            }
            if (item->image)
                parent->image = item->image;
        }
    }
    return root;
}

// The first "|" in the text divides what goes in the start from what goes in the end; later ones
// stay in the end as ordinary characters.
InserterInsertion planInserterInsertion(const ticlass &item, bool shiftDown, bool hasSelection, bool xhtml)
{
    InserterInsertion plan;
    std::u16string text(item.insertTextView());
    if (shiftDown)
        text.insert(0, item.shiftPrepend());
    bool replaced = false;
    if (!hasSelection) {
        // Without a selection, an "x" is put before the "|" where it stands alone on its line, and
        // InsertBackspaceAfter is set further down to go with it. The search resumes behind each
        // replacement, and once the first pattern has matched the second is not tried.
        for (std::u16string_view from : {std::u16string_view(u"\t|\r\b"), std::u16string_view(u"\r|\r")}) {
            const std::u16string to = from.substr(0, 1) == u"\t" ? u"\tx|\r\b" : u"\rx|\r";
            for (std::size_t at = text.find(from); at != std::u16string::npos;
                 at = text.find(from, at + to.size())) {
                text.replace(at, from.size(), to);
                replaced = true;
            }
            if (replaced)
                break;
        }
    }
    // Only the bits 0x80, 0x02 and 0x01 of the item's flags are carried over unchanged.
    plan.flags = uint8_t((item.flags & 0x80) | (item.flags & 0x03));
    if ((item.flags & ticlass::NoUpperCaseInXhtml) && xhtml)
        plan.flags |= InsertNeverUpperCase;
    const bool emptyElement = (item.flags & ticlass::XhtmlEmptyElement) && xhtml;
    const std::size_t split = text.find(u'|');
    if (split == std::u16string::npos) {
        if (emptyElement)
            replaceLast(text, u">", u" />");
        // Returning here cannot lose the replaced flag: both patterns contain "|", so a text that
        // was changed always has a split.
        plan.start = text;
        return plan;
    }
    plan.start = text.substr(0, split);
    plan.end = text.substr(split + 1);
    // The last ">" of the whole text is the one to close, so the end is tried first and the start
    // only when the end has none. An end of ")>" becomes ") />".
    if (emptyElement) {
        if (plan.end.find(u'>') != std::u16string::npos)
            replaceLast(plan.end, u">", u" />");
        else
            replaceLast(plan.start, u">", u" />");
    }
    if (replaced)
        plan.flags |= InsertBackspaceAfter;
    plan.passItem = true;
    return plan;
}

// A doubled "&" gives one and a single "&" is dropped, also at the end of the text: "R&&D &Tools"
// becomes "R&D Tools".
std::u16string withoutMnemonics(std::u16string_view caption)
{
    std::u16string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out.push_back(u'&');
                ++i;
            }
            continue;
        }
        out.push_back(caption[i]);
    }
    return out;
}

} // namespace vandrel::editing
