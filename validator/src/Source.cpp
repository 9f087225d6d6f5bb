#include "Source.h"

#include <algorithm>

namespace zntengine {

Source::Source(const Lines &lines)
{
    size_t total = 0;
    for (const auto &l : lines)
        total += l.size() + 1;
    text_.reserve(total);
    lineStarts_.reserve(lines.size() + 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        lineStarts_.push_back(text_.size());
        text_ += lines[i];
        if (i + 1 < lines.size())
            text_ += u'\n';
    }
    if (lineStarts_.empty())
        lineStarts_.push_back(0);
}

Source::Source(Lines &&lines)
{
    size_t total = 0;
    for (const auto &l : lines)
        total += l.size() + 1;
    text_.reserve(total);
    lineStarts_.reserve(lines.size() + 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        lineStarts_.push_back(text_.size());
        text_ += lines[i];
        std::u16string().swap(lines[i]);
        if (i + 1 < lines.size())
            text_ += u'\n';
    }
    Lines().swap(lines);
    if (lineStarts_.empty())
        lineStarts_.push_back(0);
}

int32_t Source::lineOf(size_t offset) const
{
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    return int32_t(it - lineStarts_.begin());
}

int32_t Source::characterOf(size_t offset) const
{
    const int32_t line = lineOf(offset);
    return int32_t(offset - lineStarts_[size_t(line - 1)]) + 1;
}

int32_t Source::utf16Column(int32_t line, int32_t codePointColumn) const
{
    if (line != cachedLine_) {
        cachedLine_ = line;
        cachedPairs_.clear();
        const std::u16string_view text = this->line(line);
        int32_t points = 0;
        for (size_t i = 0; i < text.size(); ++i, ++points) {
            if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF) {
                cachedPairs_.push_back(points);
                ++i;
            }
        }
    }
    if (codePointColumn < 1)
        return codePointColumn;
    // Every pair before the column's code point adds one unit.
    const auto before = std::lower_bound(cachedPairs_.begin(), cachedPairs_.end(), codePointColumn - 1);
    return codePointColumn + int32_t(before - cachedPairs_.begin());
}

std::u16string_view Source::line(int32_t number) const
{
    if (number < 1 || number > lineCount())
        return {};
    const size_t start = lineStarts_[size_t(number - 1)];
    const size_t end = size_t(number) < lineStarts_.size() ? lineStarts_[size_t(number)] - 1 : text_.size();
    return std::u16string_view(text_).substr(start, end - start);
}

} // namespace zntengine
