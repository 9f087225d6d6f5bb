// A small matcher for the plain rule expressions that make up most of a
// scheme: runs of one-unit items (literals, classes, escapes such as \s)
// with counts, capture groups around runs, a last group made optional,
// one-unit look-arounds, runs looked at ahead, word boundaries,
// alternatives of such runs, a group of alternatives holding no other,
// ^ and $. It answers exactly as the engine would, so a rule it takes on
// never enters the engine, whose entry costs more than these matches
// themselves. Where matching would have to go back and try again (a count
// that may give units back, groups of alternatives one inside another, an
// optional group with more after it) the pattern is left to the engine;
// what every match of it takes can still be read.
#pragma once

#include "RuleRegex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vandrel::schemes {

// The units one item matches: a table below 256, sorted ranges from 256 up.
struct UnitSet {
    uint64_t low[4] = {0, 0, 0, 0};
    // low again, a byte a unit: matching reads a unit with one load
    uint8_t lowBytes[256] = {};
    std::vector<std::pair<char16_t, char16_t>> high;
    bool allHigh = false; // high is exactly 256-0xFFFF
    bool hasLow(unsigned u) const { return lowBytes[u] != 0; }
    void addLow(unsigned u)
    {
        low[u >> 6] |= uint64_t(1) << (u & 63);
        lowBytes[u] = 1;
    }
    bool contains(char16_t u) const
    {
        if (u < 256)
            return hasLow(u);
        if (allHigh)
            return true;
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
    // How many units from p on (up to end) are in the set.
    const char16_t *span(const char16_t *p, const char16_t *end) const
    {
        if (high.empty()) {
            while (p < end && *p < 256 && hasLow(*p))
                ++p;
            return p;
        }
        if (allHigh) {
            while (p < end && (*p >= 256 || hasLow(*p)))
                ++p;
            return p;
        }
        while (p < end && contains(*p))
            ++p;
        return p;
    }
};

class SimpleMatcher {
public:
    ~SimpleMatcher();
    // Null when the pattern (word escapes already rewritten) uses a form
    // this does not take on, when a count in it might have to give units
    // back, or when its reading disagrees with the engine's group count.
    // options: the engine options the rule is compiled with.
    static std::unique_ptr<SimpleMatcher> build(const std::u16string &pattern, uint32_t options, int captureCount);
    // Two units, first << 16 | second, that every match of the pattern
    // takes one right after the other at or after where it starts (in the
    // match, or in a run it looks at ahead), for a pattern of one
    // alternative read as build() reads it, also where the engine matches
    // it; -1 when none is known.
    static int pairEveryMatchTakes(const std::u16string &pattern, uint32_t options, int captureCount);

    // Anchored at offset in subject[0, length); fills groups [0, groups).
    bool match(const char16_t *subject, int length, int offset, RegexMatch &m) const;
    // For a pattern that is one unit of a set and nothing else (no groups):
    // the set. Null otherwise.
    const UnitSet *singleUnit() const;
    // Whether every match takes a unit, or looks at one, from where it
    // begins: none begins where the text has ended.
    bool needsUnit() const { return needsUnit_; }
    // For a pattern that is a choice of texts of at most four units and
    // nothing else (no groups, no look-arounds): the texts in the order the
    // engine tries them. False for any other pattern.
    bool shortTexts(std::vector<std::u16string> &texts) const;
    // The units a match that begins before the end of the text can begin
    // with, where every alternative tells (by its first unit, or as one that
    // matches only at the end); false when one does not.
    bool firstUnitsBeforeEnd(FirstChars &units) const;
    // Which of the first 64 alternatives can match at a place where unit c
    // stands (with the text going on past it), as a mask; false when there
    // are more alternatives than that.
    bool alternativesFor(char16_t c, uint64_t &mask) const;
    // match() at a place where the unit alternativesFor() was asked about
    // stands, trying only the alternatives of its mask.
    bool matchAlternatives(const char16_t *subject, int length, int offset, RegexMatch &m, uint64_t mask) const;

    struct Step {
        // Ahead, Behind: one unit (none when min is 1); Optional: the next
        // max steps, tried, else passed over; AheadRun: the next max steps
        // match there (do not when min is 1), taking nothing; Boundary: word
        // units on one side only (not so when min is 1)
        // One: exactly one unit of the set; Choice: the next max steps are
        // branches (each a Branch head and its next max steps) tried in
        // turn, each with every step after the choice. Left to the engine:
        // GiveBack, a count that may give units back; Fewest, a count that
        // takes as few as it can; a Choice inside another's branch; an
        // Optional with min 0 (more after it may fail).
        enum Kind : uint8_t {
            One, Units, GiveBack, Fewest, Open, Close, Start, End, Ahead, Behind, Optional, AheadRun, Boundary,
            Choice, Branch
        };
        Kind kind = Units;
        int min = 0, max = 0; // Units: the count; Open, Close: the group in min
        const UnitSet *units = nullptr;
        const uint8_t *low = nullptr; // One, Units: units->lowBytes, at hand
    };

    struct Alternative {
        int firstStep = 0, endStep = 0;
        const UnitSet *first = nullptr; // a unit the match must begin with
        bool atEnd = false;             // or: it matches only at the end
        bool firstIsOne = false;        // its first step takes that unit
        // A match of it sets every group of the expression.
        bool setsAll = false;
        // Of an alternative whose every step takes units, one after the
        // other: its runs, [runFirst, runEnd) (runFirst -1: none), those
        // from runOptional on (where less than runEnd) a group at the end
        // tried, else passed over.
        int runFirst = -1, runEnd = -1, runOptional = -1;
        // Runs alone, with no groups and none passed over (names, words,
        // operators, entities): the first run takes the unit it begins with.
        bool span = false;
        // Runs with groups, every group of the expression bounded by one
        // of them (tags; a group at the end passed over is cleared), the
        // first run taking the unit it begins with.
        bool spanGroups = false;
    };

    // Units of a set taken min to max times, greedily, with the bounds of
    // the groups around it: an alternative of such steps alone is
    // matched without a step for each bound.
    struct Run {
        const uint8_t *low = nullptr; // units->lowBytes, at hand
        const UnitSet *units = nullptr;
        int min = 1, max = 1;
        int8_t open[2] = {-1, -1};  // groups that start right before it
        int8_t close[2] = {-1, -1}; // groups that end right after it
    };

private:
    SimpleMatcher() = default;
    // Whether run takes unit u.
    static bool takes(const Run &run, char16_t u)
    {
        return u < 256 ? run.low[u] != 0 : run.units->contains(u);
    }
    // Where the units of run from pos on (before limit) end.
    static int spanRun(const Run &run, const char16_t *subject, int pos, int limit);
    // For a span alternative at a place where a unit it begins with
    // stands: where its match ends, -1 where there is none.
    int matchSpan(const Alternative &a, const char16_t *subject, int length, int offset) const;
    // The same, the whole match written in m where there is one.
    bool spanned(const Alternative &a, const char16_t *subject, int length, int offset, RegexMatch &m) const;
    // For a spanGroups alternative: the same, its groups written too (and
    // cleared where it does not match).
    bool spannedGroups(const Alternative &a, const char16_t *subject, int length, int offset, RegexMatch &m) const;
    bool runSteps(const char16_t *subject, int length, int from, int to, int &pos, RegexMatch &m) const;
    // The runs of an alternative from offset (firstKnown: the unit there is
    // one the first run takes): where they end, -1 when they do not match.
    // The groups they bound are written; those of a group at the end that
    // is passed over are cleared.
    int runRuns(const Alternative &a, const char16_t *subject, int length, int offset, bool firstKnown,
                RegexMatch &m) const;
    // Whether a's runs bound every group of the expression.
    bool boundsAll(const Alternative &a) const;
    // Lays out a's steps as runs where they are all runs and group bounds.
    void makeRuns(Alternative &a);
    std::vector<Run> runs_;
    // Alternative a from offset, the unit there not looked at again where
    // firstKnown (it is one the alternative begins with); the groups are
    // cleared again when it does not match.
    bool runAlternative(const Alternative &a, const char16_t *subject, int length, int offset, bool firstKnown,
                        RegexMatch &m) const;
    // One alternative tried at offset, whose first unit (when it has a set
    // of them) is known to stand there; cleared says whether the groups are
    // already clear, and is kept up to date.
    bool tryAlternative(const Alternative &a, const char16_t *subject, int length, int offset, RegexMatch &m,
                        bool &cleared) const;
    void clearGroups(RegexMatch &m) const;
    std::vector<Step> steps_;
    std::vector<Alternative> alts_;
    bool needsUnit_ = false;
    std::vector<std::shared_ptr<const UnitSet>> sets_;
    int groups_ = 1;
};

inline int SimpleMatcher::spanRun(const Run &run, const char16_t *subject, int pos, int limit)
{
    while (pos < limit && takes(run, subject[pos]))
        ++pos;
    return pos;
}

inline int SimpleMatcher::matchSpan(const Alternative &a, const char16_t *subject, int length, int offset) const
{
    const Run *r = runs_.data() + a.runFirst;
    // the first unit is one the first run takes
    int pos = offset + 1;
    if (r->max > 1) {
        pos = spanRun(*r, subject, pos, length - offset < r->max ? length : offset + r->max);
        if (pos - offset < r->min)
            return -1;
    }
    for (const Run *end = runs_.data() + a.runEnd; ++r != end;) {
        const int at = spanRun(*r, subject, pos, length - pos < r->max ? length : pos + r->max);
        if (at - pos < r->min)
            return -1;
        pos = at;
    }
    return pos;
}

} // namespace vandrel::schemes
