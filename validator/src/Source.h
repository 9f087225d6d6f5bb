// A document as one UTF-16 text with its lines joined by "\n", and the map
// from offsets back to 1-based lines and UTF-16 characters. The text is built
// in place, a line at a time as the program sends them or from a whole file,
// so a document is held once and not also as a list of lines.
#pragma once

#include "Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zntengine {

class Source {
public:
    // An empty document: no lines sent, one empty line to look at.
    Source();
    explicit Source(const Lines &lines);
    // A whole text whose lines end in CR LF, LF or CR (as splitLines reads
    // them); the line breaks become "\n" in place.
    static Source fromText(std::u16string text);

    // Adds one line at the end. Lines are gathered in pieces and joined
    // once, when the text is first looked at: no copying as it grows.
    void appendLine(std::u16string_view line);
    // How many lines were given (0 for a document that never got one).
    size_t givenLines() const { return givenLines_; }

    const std::u16string &text() const
    {
        join();
        return text_;
    }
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

    // True when the text holds nothing but white space.
    bool isBlank() const;
    // Replaces every NUL character with U+FFFD, and every CR left in the
    // text (one inside a line: line breaks are "\n" here) with a space, so no
    // parser takes it for a line break; in one pass. Returns the offset of
    // the first NUL, or npos when there was none.
    size_t replaceNulAndCarriageReturns();

private:
    // Moves the gathered pieces into text_.
    void join() const;

    mutable std::u16string text_;
    mutable std::vector<std::u16string> pieces_; // lines not yet joined into text_
    size_t size_ = 0;                            // of the whole text, joined or not
    std::vector<size_t> lineStarts_;
    size_t givenLines_ = 0;
    mutable int32_t cachedLine_ = 0;
    mutable std::vector<int32_t> cachedPairs_; // code-point index of each surrogate pair in cachedLine_
};

} // namespace zntengine
