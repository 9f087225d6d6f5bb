/*
 * Keeps a search history newest first: a text used again moves to the front, empty texts are
 * ignored, and kHistoryLength limits the length.
 */
#include "editing/SearchDialogOptions.h"

#include <algorithm>

namespace vandrel::editing {

void SearchDialogOptions::remember(std::vector<std::u16string> &history, const std::u16string &text)
{
    if (text.empty())
        return;
    history.erase(std::remove(history.begin(), history.end(), text), history.end());
    history.insert(history.begin(), text);
    if (history.size() > kHistoryLength)
        history.resize(kHistoryLength);
}

} // namespace vandrel::editing
