// A document as one UTF-16 text with its lines joined by "\n", and the map
// from offsets back to 1-based lines and UTF-16 characters.
#pragma once

#include "Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zntengine {

class Source {
public:
    explicit Source(const Lines &lines);
    // Takes the lines over, freeing each once it is copied into the text.
    explicit Source(Lines &&lines);

    const std::u16string &text() const { return text_; }
    int32_t lineCount() const { return int32_t(lineStarts_.size()); }
    // 1-based line of an offset.
    int32_t lineOf(size_t offset) const;
    // 1-based UTF-16 character of an offset within its line.
    int32_t characterOf(size_t offset) const;
    // The text of a 1-based line (without the line break).
    std::u16string_view line(int32_t number) const;
    // A 1-based column counted in code points (as libtidy and libxml2 count)
    // turned into a 1-based UTF-16 column of the same line. Remembers the last
    // line, so many messages on one long line stay cheap.
    int32_t utf16Column(int32_t line, int32_t codePointColumn) const;
    // Offset of a 1-based line's start.
    size_t lineStart(int32_t number) const { return lineStarts_[size_t(number - 1)]; }

private:
    std::u16string text_;
    std::vector<size_t> lineStarts_;
    mutable int32_t cachedLine_ = 0;
    mutable std::vector<int32_t> cachedPairs_; // code-point index of each surrogate pair in cachedLine_
};

} // namespace zntengine
