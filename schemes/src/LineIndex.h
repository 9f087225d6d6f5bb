// A value (a node of the fold tree) for some of a text's lines, -1 for the
// others. A list with a place for every line was four bytes a line, most of
// them -1, and every page of it fresh memory a first parse of a long text
// had to touch: here a bit a line says which lines have a value, and the
// values are kept in line order, with the count of values before each 64
// lines to find them. Lines are given values mostly in growing order (the
// parse goes down the text), which only appends; a line before the last one
// with a value moves the values after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vandrel::schemes {

class TLineIndex {
public:
    int get(int line) const
    {
        if (line < 0)
            return -1;
        const size_t w = static_cast<size_t>(line) >> 6;
        if (w >= bits_.size())
            return -1;
        const uint64_t bit = uint64_t{1} << (line & 63);
        if (!(bits_[w] & bit))
            return -1;
        return values_[static_cast<size_t>(before_[w]) + ones(bits_[w] & (bit - 1))];
    }
    // Gives the line the value; -1 takes its value away.
    void set(int line, int value)
    {
        // after the last line with a value, in the last 64 lines kept: the
        // common case, answered here
        const size_t w = static_cast<size_t>(line) >> 6;
        const uint64_t bit = uint64_t{1} << (line & 63);
        if (line >= 0 && value >= 0 && w + 1 == bits_.size() && (bits_[w] & ~(bit - 1)) == 0 &&
            values_.size() < values_.capacity()) {
            bits_[w] |= bit;
            values_.push_back(value);
            return;
        }
        setSlow(line, value);
    }
    // Makes room for the lines of a text this long at once: the values
    // get room for a value on every line, which costs memory only where
    // values come (room not written to is not memory yet), and they are
    // never copied to a larger block while a long text is parsed.
    void reserveLines(int lines)
    {
        const size_t n = static_cast<size_t>(lines < 0 ? 0 : lines);
        bits_.reserve(n / 64 + 1);
        before_.reserve(n / 64 + 1);
        values_.reserve(n);
    }
    // Takes every value away, keeping the room.
    void clear()
    {
        bits_.clear();
        before_.clear();
        values_.clear();
    }
    size_t count() const { return values_.size(); }

private:
    [[gnu::noinline]] void setSlow(int line, int value)
    {
        if (line < 0)
            return;
        const size_t w = static_cast<size_t>(line) >> 6;
        if (w >= bits_.size()) {
            if (value < 0)
                return;
            bits_.resize(w + 1, 0);
            before_.resize(w + 1, static_cast<int>(values_.size()));
        }
        const uint64_t bit = uint64_t{1} << (line & 63);
        if (value >= 0 && w + 1 == bits_.size() && (bits_[w] & ~(bit - 1)) == 0) {
            bits_[w] |= bit;
            values_.push_back(value);
            return;
        }
        setInside(w, bit, value);
    }
    // the bits set (the processor's own count is not in the base set the
    // program is built for, and the library's costs a call)
    static size_t ones(uint64_t x)
    {
        x = x - ((x >> 1) & 0x5555555555555555ull);
        x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return static_cast<size_t>((x * 0x0101010101010101ull) >> 56);
    }
    void setInside(size_t w, uint64_t bit, int value)
    {
        const size_t at = static_cast<size_t>(before_[w]) + ones(bits_[w] & (bit - 1));
        if (bits_[w] & bit) {
            if (value >= 0) {
                values_[at] = value;
                return;
            }
            bits_[w] &= ~bit;
            values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(at));
            for (size_t k = w + 1; k < before_.size(); ++k)
                --before_[k];
            // values go mostly from the last line up (an edit takes the
            // nodes after it away): the lines past the last value go too, so
            // that the next one to go has nothing after it to count down
            while (!bits_.empty() && bits_.back() == 0) {
                bits_.pop_back();
                before_.pop_back();
            }
            return;
        }
        if (value < 0)
            return;
        bits_[w] |= bit;
        values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(at), value);
        for (size_t k = w + 1; k < before_.size(); ++k)
            ++before_[k];
    }

    std::vector<uint64_t> bits_; // a bit a line: whether it has a value
    std::vector<int> before_;    // per 64 lines: the values of the lines before
    std::vector<int> values_;    // in line order
};

} // namespace vandrel::schemes
