// The mutator every fuzz target shares. Beside libFuzzer's own mutations
// (which also insert the dictionary's tokens) it makes the inputs that
// random byte changes almost never reach: a piece of the input repeated
// thousands of times, as a long list ("a, a, a, ..."), and a piece wrapped
// in brackets, functions, blocks or elements hundreds or thousands of levels
// deep. Counts are drawn on a log scale, mostly up to a few hundred and
// sometimes up to what fits in the size libFuzzer allows (-max_len), so
// short and very long ones both occur. Wrappers are
// taken from a table of the markup, style-sheet and script nestings, or from
// the input itself (the bytes around the piece), and sometimes written as
// UTF-16 for the targets that read byte pairs.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {

struct Wrapper {
    const char *open, *close;
};

// Nestings of HTML, CSS and JavaScript, and some left open.
constexpr Wrapper kWrappers[] = {
    {"(", ")"},
    {"[", "]"},
    {"{", "}"},
    {"calc(", ")"},
    {"min(1px, ", ")"},
    {"var(--x, ", ")"},
    {"f(", ")"},
    {"a { ", " }"},
    {"@media screen { ", " }"},
    {"<div>", "</div>"},
    {"<b>", "</b>"},
    {"<p>", ""},
    {"<li>", ""},
    {"<table><tr><td>", "</td></tr></table>"},
    {"<svg><g>", "</g></svg>"},
    {"<div style=\"a:", "\">"},
    {"<!--", "-->"},
    {"/*", "*/"},
    {"`${", "}`"},
    {"function(){", "}"},
    {"x=>(", ")"},
    {"[", ""},
    {"(", ""},
    {"{", ""},
    {"<a>", ""},
    {"<?php if (1) { ", " } ?>"},
};

constexpr const char *kSeparators[] = {", ", ",", " ", "", ";", "\n", " / ", "|"};

class Mutation {
public:
    Mutation(const uint8_t *data, size_t size, size_t maxSize, unsigned seed)
        : in_(data, data + size), maxSize_(maxSize), rng_(seed)
    {
    }

    // A count from 2 up to most, drawn on a log scale; seven times in eight
    // at most 256, so that most inputs stay small enough to run fast.
    size_t count(size_t most)
    {
        if (below(8) != 0)
            most = std::min<size_t>(most, 256);
        if (most < 2)
            return most;
        const double top = std::log2(double(most));
        const double k = std::uniform_real_distribution<double>(1.0, top)(rng_);
        return std::clamp<size_t>(size_t(std::exp2(k)), 2, most);
    }

    size_t below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng_) : 0; }

    // A piece of the input: [begin, end), not empty when the input is not.
    std::pair<size_t, size_t> piece()
    {
        if (in_.empty())
            return {0, 0};
        const size_t begin = below(in_.size());
        const size_t longest = std::min<size_t>(in_.size() - begin, below(4) == 0 ? 256 : 32);
        return {begin, begin + 1 + below(longest)};
    }

    // Text as the input's targets read it: bytes, or sometimes UTF-16.
    std::string encoded(std::string_view text, bool wide)
    {
        if (!wide)
            return std::string(text);
        std::string out;
        for (char c : text) {
            out += c;
            out += '\0';
        }
        return out;
    }

    // The piece repeated, with a separator between the copies.
    bool repeat(std::vector<uint8_t> &out)
    {
        const auto [begin, end] = piece();
        if (begin == end)
            return false;
        const bool wide = below(4) == 0;
        std::string unit = encoded(kSeparators[below(std::size(kSeparators))], wide);
        unit.append(in_.begin() + long(begin), in_.begin() + long(end));
        const size_t room = maxSize_ > in_.size() ? maxSize_ - in_.size() : 0;
        const size_t n = count(std::min<size_t>(room / unit.size(), 200000));
        if (n < 1)
            return false;
        out.assign(in_.begin(), in_.begin() + long(end));
        out.reserve(in_.size() + n * unit.size());
        for (size_t i = 0; i < n; ++i)
            out.insert(out.end(), unit.begin(), unit.end());
        out.insert(out.end(), in_.begin() + long(end), in_.end());
        return true;
    }

    // The piece wrapped many levels deep.
    bool wrap(std::vector<uint8_t> &out)
    {
        auto [begin, end] = piece();
        std::string open, close;
        if (below(3) == 0 && begin > 0 && end < in_.size()) {
            // What stands around the piece in the input, a few bytes each side.
            const size_t before = 1 + below(std::min<size_t>(begin, 8));
            const size_t after = 1 + below(std::min<size_t>(in_.size() - end, 8));
            open.assign(in_.begin() + long(begin - before), in_.begin() + long(begin));
            close.assign(in_.begin() + long(end), in_.begin() + long(end + after));
            begin -= before;
            end += after;
        } else {
            const Wrapper &w = kWrappers[below(std::size(kWrappers))];
            const bool wide = below(4) == 0;
            open = encoded(w.open, wide);
            close = encoded(w.close, wide);
        }
        const size_t layer = open.size() + close.size();
        const size_t room = maxSize_ > in_.size() ? maxSize_ - in_.size() : 0;
        const size_t n = count(std::min<size_t>(room / std::max<size_t>(layer, 1), 200000));
        if (n < 1 || layer == 0)
            return false;
        out.assign(in_.begin(), in_.begin() + long(begin));
        out.reserve(in_.size() + n * layer);
        for (size_t i = 0; i < n; ++i)
            out.insert(out.end(), open.begin(), open.end());
        out.insert(out.end(), in_.begin() + long(begin), in_.begin() + long(end));
        for (size_t i = 0; i < n; ++i)
            out.insert(out.end(), close.begin(), close.end());
        out.insert(out.end(), in_.begin() + long(end), in_.end());
        return true;
    }

private:
    std::vector<uint8_t> in_;
    size_t maxSize_;
    std::minstd_rand rng_;
};

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned seed)
{
    // Three mutations in four are libFuzzer's own.
    if (seed % 4 != 0 || size == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    Mutation m(data, size, maxSize, seed);
    std::vector<uint8_t> out;
    const bool made = (seed / 4) % 2 ? m.repeat(out) : m.wrap(out);
    if (!made || out.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}
