// A small matcher for the plain rule expressions that make up most of a
// scheme: runs of one-unit items (literals, classes, escapes such as \s)
// with counts, capture groups, alternatives, ^, $ and look-arounds. It
// answers exactly as the engine would, so a rule it takes on never enters
// the engine, whose entry costs more than these matches themselves.
#pragma once

#include "RuleRegex.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vandrel::schemes {

// The units one item matches: a table below 256, sorted ranges from 256 up.
struct UnitSet {
    std::bitset<256> low;
    std::vector<std::pair<char16_t, char16_t>> high;
    bool contains(char16_t u) const
    {
        if (u < 256)
            return low.test(u);
        if (high.empty())
            return false;
        size_t lo = 0, hi = high.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (high[mid].second < u)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo < high.size() && high[lo].first <= u;
    }
};

class SimpleMatcher {
public:
    ~SimpleMatcher();
    // Null when the pattern (word escapes already rewritten) uses a form
    // this does not take on, or when its reading disagrees with the engine's
    // group count. options: the engine options the rule is compiled with.
    static std::unique_ptr<SimpleMatcher> build(const std::u16string &pattern, uint32_t options, int captureCount);

    enum Result { NoMatch, Match, AskEngine };
    // Anchored at offset in subject[0, length); fills groups [0, groups).
    // AskEngine when the match needs more back-tracking than this allows.
    Result match(const char16_t *subject, int length, int offset, RegexMatch &m) const;

    struct Seq;
    struct Node;

private:
    SimpleMatcher() = default;
    std::unique_ptr<Seq> root_;
    int groups_ = 1;
};

} // namespace vandrel::schemes
