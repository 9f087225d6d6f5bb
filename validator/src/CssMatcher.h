// Matches component values against the grammar of a definition. For a node
// of the grammar and a place in a list of components it works out every
// place where a match of the node can end; sequences, repetitions and the
// "&&" and "||" groups walk their states in a loop over such sets, so that
// neither the stack nor the time grows with the number of items in a list.
// The stack grows with the depth of the grammar and with the nesting of the
// value only, and both are bounded: a value nested deeper than a few dozen
// functions and blocks is not matched. Every step counts against one budget,
// which math functions nested in the value draw on too.
#pragma once

#include "CssGrammar.h"
#include "CssValues.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace zntengine::css {

class Matcher {
public:
    explicit Matcher(const Grammars &g) : g_(g) {}

    // Starts on a new value, which may take at most budget steps; what was
    // worked out for the value before is dropped.
    void start(long budget);
    // Whether the list as a whole matches n.
    bool whole(const Node *n, const std::vector<CssComponent> &list);
    // Whether a math function follows its definition (one without a
    // definition does).
    bool mathFunctionHolds(const CssComponent &c);

    // The matcher gave up on the value (the budget is spent or the value is
    // nested too deep): what it answered means nothing.
    bool gaveUp() const { return gaveUp_; }
    long steps() const { return steps_; }
    // The offset after the farthest component some part of the definition
    // matched (inside math functions not counted).
    size_t farthest() const { return farthest_; }

private:
    // Components matched against: a function's or block's children, the
    // value, or one component alone.
    struct List {
        const CssComponent *data;
        uint32_t size;
        const CssComponent &operator[](uint32_t i) const { return data[i]; }
    };
    // Sorted end places, stored in ends_.
    struct Span {
        uint32_t begin = 0, count = 0;
    };
    struct MemoEntry {
        const Node *node = nullptr;
        const CssComponent *data = nullptr;
        uint32_t size = 0, at = 0, scope = 0, generation = 0;
        double floor = 0;
        uint64_t value = 0;
    };
    class Scratch;
    class Walk;

    static List listOf(const std::vector<CssComponent> &v) { return {v.data(), uint32_t(v.size())}; }

    bool step();
    void reached(const CssComponent &c);
    Span single(uint32_t end);
    Span store(std::vector<uint64_t> &ends);
    bool contains(Span s, uint32_t end) const;

    Span match(const Node *n, List list, uint32_t i);
    Span once(const Node *n, List list, uint32_t i);
    Span repeat(const Node *n, List list, uint32_t i);
    Span sequence(const Node *n, List list, uint32_t i);
    Span anyOrder(const Node *n, List list, uint32_t i);
    Span oneOf(const Node *n, List list, uint32_t i);
    Span type(const Node *n, List list, uint32_t i);
    Span token(const Node *n, List list, uint32_t i);
    bool inside(const Node *n, const CssComponent &c);
    bool builtinMatches(const Node *n, const CssComponent &c);
    bool aboveRange(const Node *n, double v) const { return v >= n->rangeMin && v >= floor_; }

    static uint64_t memoHash(const Node *n, const CssComponent *data, uint32_t at, uint32_t scope, double floor);
    const MemoEntry *recall(const Node *n, List list, uint32_t i, uint32_t scope) const;
    void remember(const Node *n, List list, uint32_t i, uint32_t scope, uint64_t value);
    void place(const MemoEntry &e);

    const Grammars &g_;
    long budget_ = 0;
    long steps_ = 0;
    bool gaveUp_ = false;
    size_t farthest_ = 0;
    double floor_ = 0; // least number a range around the match allows
    int depth_ = 0;      // nested calls of match()
    int valueDepth_ = 0; // functions and blocks entered
    uint32_t scope_ = 0, scopes_ = 0; // each math function is matched in a scope of its own
    uint32_t generation_ = 0;          // memo entries of earlier values are stale
    std::vector<uint32_t> ends_;
    std::vector<MemoEntry> memo_;
    size_t memoUsed_ = 0;
    std::deque<std::vector<uint64_t>> scratch_; // reused buffers, one per nested user (a deque: they stay put)
    size_t scratchUsed_ = 0;
};

} // namespace zntengine::css
