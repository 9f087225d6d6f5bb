/*
 * Holds UTF-16 text beside a table of line starts and lengths that maps a position to its line.
 * Replacing, inserting or removing text rebuilds the whole table through index(), so lookups match
 * the text once an edit returns.
 */
#include "schemes/ParserTextSource.h"

#include <algorithm>

namespace vandrel::schemes {

void U16TextSource::setText(std::u16string text)
{
    text_ = std::move(text);
    index();
}

// Lengths leave out the line break, and CRLF counts as one: "a\r\nb" gives starts 0, 3 and lengths
// 1, 1. Empty text still has one line.
void U16TextSource::index()
{
    starts_.clear();
    lengths_.clear();
    int start = 0;
    const int n = static_cast<int>(text_.size());
    for (int i = 0; i < n; ++i) {
        char16_t c = text_[static_cast<size_t>(i)];
        if (c == u'\r' || c == u'\n') {
            starts_.push_back(start);
            lengths_.push_back(i - start);
            if (c == u'\r' && i + 1 < n && text_[static_cast<size_t>(i + 1)] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    starts_.push_back(start);
    lengths_.push_back(n - start);
}

int U16TextSource::lineFromPosition(int position) const
{
    auto it = std::upper_bound(starts_.begin(), starts_.end(), position);
    return it == starts_.begin() ? 0 : static_cast<int>(it - starts_.begin()) - 1;
}

int U16TextSource::insert(int position, const std::u16string &what, bool *withinLine)
{
    position = std::clamp(position, 0, static_cast<int>(text_.size()));
    // Count and line must be read before the edit, because index() overwrites the table.
    const int before = lineCount();
    const int line = lineFromPosition(position);
    text_.insert(static_cast<size_t>(position), what);
    index();
    if (withinLine)
        *withinLine = before == lineCount();
    return line;
}

int U16TextSource::remove(int position, int count, bool *withinLine)
{
    position = std::clamp(position, 0, static_cast<int>(text_.size()));
    // Needs the clamped position, so that the range ends within the text.
    count = std::clamp(count, 0, static_cast<int>(text_.size()) - position);
    const int before = lineCount();
    const int line = lineFromPosition(position);
    text_.erase(static_cast<size_t>(position), static_cast<size_t>(count));
    index();
    if (withinLine)
        *withinLine = before == lineCount();
    return line;
}

} // namespace vandrel::schemes
