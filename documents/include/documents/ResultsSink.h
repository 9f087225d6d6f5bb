// The results list as documents see it: the list that shows one document's
// messages, its notice panel and the detail pane. The results window
// implements it with its widgets; tests implement it with plain records.
//
// A document fills the list through fileinfoclass::fillMessageList and keeps
// it current through refreshResults, clearResults and sortMessageList; the
// list only shows what it is given and tells which document it shows.
#pragma once

#include <string>

class fileinfoclass;
class msginfoclass;

class ResultsSink {
public:
    virtual ~ResultsSink() = default;

    // The document whose messages the list shows (null: none). Documents set
    // it; the list never changes it by itself.
    fileinfoclass *shownDocument = nullptr;

    // Around a refill: no repaint in between.
    virtual void beginUpdate() {}
    virtual void endUpdate() {}
    // Removes every item.
    virtual void clearItems() = 0;
    // Appends one item for the message: caption its typeLabel, first column
    // its lineText, second column its text, image its imageIndex (none when
    // negative). The message stays owned by its document; the item points
    // at it until the next clearItems.
    virtual void addItem(msginfoclass *message) = 0;
    // Sorts the items by documents::compareMessages with the order.
    virtual void sortItems(int order) = 0;
    // No result: the list is hidden and the notice "You must first validate
    // the document (F6 or click here) to see the messages." fills its place.
    // With a result the notice is hidden and the list shown.
    virtual void showNotice(bool noResult) = 0;
    // The detail pane's whole text (empty: the pane is emptied).
    virtual void setDetailText(const std::u16string &text) = 0;
    // Whether the list's page is the results window's active page.
    virtual bool messagesPageActive() const { return true; }
    // The message of the list's selected item; null when none.
    virtual msginfoclass *selectedMessage() const { return nullptr; }
    // Selects the message's item and brings it into sight, without going to
    // the message (no selection handler runs); nothing when it is not listed.
    virtual void showSelected(msginfoclass *message) { (void)message; }
};
