/*
 * Builds one text and a table of line starts, then answers questions about offsets, lines and
 * columns from the two. Text comes in whole through fromText or line by line through appendLine,
 * which only gathers pieces; the methods that look at the text call join first. Since join and the
 * column cache change mutable members inside const methods, two threads may not read one Source
 * without a lock.
 */
#include "Source.h"

#include <algorithm>

namespace zntengine {

Source::Source() : lineStarts_{0} {}

Source::Source(const Lines &lines) : Source()
{
    lineStarts_.reserve(lines.size() + 1);
    for (const auto &l : lines)
        appendLine(l);
}

// Compacts in place: out never passes i, so no unread character is overwritten. "a\r\nb" becomes
// "a\nb" with line starts 0 and 2. A break at the very end opens one more, empty line.
Source Source::fromText(std::u16string text)
{
    Source source;
    const size_t n = text.size();
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') {
            text[out++] = c;
            continue;
        }
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        text[out++] = u'\n';
        source.lineStarts_.push_back(out);
    }
    text.resize(out);
    // An empty text counts as no line given, although lineStarts_ still holds the one start at 0.
    source.givenLines_ = n == 0 ? 0 : source.lineStarts_.size();
    source.size_ = text.size();
    source.text_ = std::move(text);
    return source;
}

namespace {
constexpr size_t kPieceUnits = size_t(256) * 1024;
}

void Source::appendLine(std::u16string_view line)
{
    // Tested by count and not by text, because a first line may be empty and the second still
    // needs its break.
    const bool lineBreak = givenLines_ > 0;
    const size_t needed = line.size() + (lineBreak ? 1 : 0);
    // A new piece is started rather than letting the last one grow, so text already gathered is
    // not copied again.
    if (pieces_.empty() || pieces_.back().capacity() - pieces_.back().size() < needed) {
        pieces_.emplace_back();
        pieces_.back().reserve(std::max(kPieceUnits, needed));
    }
    std::u16string &piece = pieces_.back();
    if (lineBreak) {
        piece += u'\n';
        // The break sits at offset size_, so the line starts one after it; size_ must not be
        // raised before this.
        lineStarts_.push_back(size_ + 1);
    }
    piece += line;
    size_ += needed;
    ++givenLines_;
}

void Source::join() const
{
    if (pieces_.empty())
        return;
    if (text_.empty() && pieces_.size() == 1) { // a document of one piece is taken as it is
        text_ = std::move(pieces_.front());
        std::vector<std::u16string>().swap(pieces_);
        return;
    }
    text_.reserve(size_);
    for (std::u16string &piece : pieces_) {
        text_ += piece;
        // Each piece gives up its memory once copied, which keeps the text from being held twice
        // in full.
        std::u16string().swap(piece);
    }
    std::vector<std::u16string>().swap(pieces_);
}

bool Source::isBlank() const
{
    join();
    return std::all_of(text_.begin(), text_.end(), [](char16_t c) { return isSpace(c); });
}

// Each replacement is one unit for one unit, so lineStarts_ and offsets taken earlier stay right.
size_t Source::replaceNulAndCarriageReturns()
{
    join();
    size_t first = std::u16string::npos;
    char16_t *const text = text_.data();
    const size_t n = text_.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c > u'\r')
            continue;
        if (c == 0) {
            if (first == std::u16string::npos)
                first = i;
            text[i] = char16_t(0xFFFD);
        } else if (c == u'\r') {
            text[i] = u' ';
        }
    }
    return first;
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
    // For a line of one surrogate pair and "b", cachedPairs_ is {0}. Column 2, the "b", has one
    // pair before it and becomes 3; column 1 stays 1.
    return codePointColumn + int32_t(before - cachedPairs_.begin());
}

std::u16string_view Source::line(int32_t number) const
{
    join();
    if (number < 1 || number > lineCount())
        return {};
    const size_t start = lineStarts_[size_t(number - 1)];
    const size_t end = size_t(number) < lineStarts_.size() ? lineStarts_[size_t(number)] - 1 : text_.size();
    return std::u16string_view(text_).substr(start, end - start);
}

} // namespace zntengine
