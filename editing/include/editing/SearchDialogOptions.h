// The options shared by every find and replace dialog: the search and
// replace histories (most recent first), the search options, where and in
// which direction a search goes, and the count of the last replace.
#pragma once

#include "editing/TextSearch.h"

#include <string>
#include <vector>

namespace vandrel::editing {

struct SearchDialogOptions {
    std::vector<std::u16string> searchHistory;
    std::vector<std::u16string> replaceHistory;
    SearchFlags flags;
    bool confirmReplace = false;
    bool backward = false;
    bool selectedOnly = false; // scope: the selected text, else the whole text
    bool fromCaret = true;     // origin: the caret, else the start (or end) of the scope
    int lastReplaceCount = -1;

    static constexpr size_t kHistoryLength = 100;
    // Puts text at the front of a history, once.
    static void remember(std::vector<std::u16string> &history, const std::u16string &text);
    // Each document searched as a whole (Replace in All Open Documents).
    void wholeTextScope()
    {
        selectedOnly = false;
        fromCaret = false;
    }
};

} // namespace vandrel::editing
