// The matcher of component values against a definition's grammar: end
// places worked out per node, with the state walks of sequences, repetitions
// and "&&"/"||" groups done in loops (see CssMatcher.h).
#include "CssMatcher.h"

#include "Text.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zntengine::css {
namespace {

// Functions and blocks nested in one value deeper than this are not matched
// (the value is left unchecked); real values nest a handful.
constexpr int kMaxValueDepth = 32;
// Nested calls of match() over all levels of the value: the grammar's
// levels, about ten per function or block, times the nesting above (a value
// of real sheets takes some forty). A grammar that refers to itself at the
// same place stops here too.
constexpr int kMaxDepth = 600;
// Values that take more steps keep what their types matched.
constexpr long kMemoAfter = 2000;
// A math function's result kept in the memo: no node's end places.
constexpr uint32_t kMathScope = UINT32_MAX;

bool unitIn(std::u16string_view unit, std::initializer_list<const char *> units)
{
    for (const char *u : units)
        if (equalsIgnoreCase(unit, u))
            return true;
    return false;
}

bool isNumeric(Builtin b)
{
    switch (b) {
    case Builtin::Length:
    case Builtin::Angle:
    case Builtin::Time:
    case Builtin::Frequency:
    case Builtin::Resolution:
    case Builtin::Flex:
    case Builtin::Decibel:
    case Builtin::Semitones:
    case Builtin::Number:
    case Builtin::Integer:
    case Builtin::Percentage:
    case Builtin::Dimension: return true;
    default: return false;
    }
}

} // namespace

// A buffer borrowed from the matcher for the length of one call, emptied.
class Matcher::Scratch {
public:
    explicit Scratch(Matcher &m) : m_(m)
    {
        if (m_.scratchUsed_ == m_.scratch_.size())
            m_.scratch_.emplace_back();
        v_ = &m_.scratch_[m_.scratchUsed_++];
        v_->clear();
    }
    ~Scratch() { --m_.scratchUsed_; }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    std::vector<uint64_t> &operator*() { return *v_; }
    std::vector<uint64_t> *operator->() { return v_; }

private:
    Matcher &m_;
    std::vector<uint64_t> *v_;
};

// The states of a walk (a sequence's, a repetition's, a group's), each
// taken once, least first: every state leads to greater ones only, so a
// state comes out after all that lead to it, and its twins right after it.
class Matcher::Walk {
public:
    Walk(Matcher &m, uint64_t first) : m_(m), heap_(m) { push(first); }

    void push(uint64_t state)
    {
        heap_->push_back(state);
        std::push_heap(heap_->begin(), heap_->end(), std::greater<>());
    }

    // The next state, false when there is none or the budget is spent.
    bool next(uint64_t &state)
    {
        while (!heap_->empty()) {
            std::pop_heap(heap_->begin(), heap_->end(), std::greater<>());
            state = heap_->back();
            heap_->pop_back();
            if (state == last_)
                continue;
            last_ = state;
            return m_.step();
        }
        return false;
    }

private:
    Matcher &m_;
    Scratch heap_;
    uint64_t last_ = UINT64_MAX;
};

void Matcher::start(long budget)
{
    budget_ = budget;
    steps_ = 0;
    gaveUp_ = budget_ <= 0;
    farthest_ = 0;
    floor_ = -std::numeric_limits<double>::infinity();
    depth_ = valueDepth_ = 0;
    scope_ = scopes_ = 0;
    ends_.clear();
    // Entries of earlier values are told apart by their generation, so the
    // table need not be cleared; one that a long value made large is made
    // small again, so that short values look up in few cache lines.
    if (memo_.size() > 1024 && memoUsed_ * 16 < memo_.size()) {
        memo_.assign(256, MemoEntry());
        generation_ = 0;
    }
    if (++generation_ == 0) {
        std::fill(memo_.begin(), memo_.end(), MemoEntry());
        generation_ = 1;
    }
    memoUsed_ = 0;
}

bool Matcher::whole(const Node *n, const std::vector<CssComponent> &list)
{
    const List l = listOf(list);
    return contains(match(n, l, 0), l.size) && !gaveUp_;
}

bool Matcher::mathFunctionHolds(const CssComponent &c)
{
    const Node *f = g_.function(toUtf8(asciiLower(c.token->value)));
    if (!f)
        return true;
    // Matched on its own, once: the ranges around it and how far the value
    // around it got do not count inside, nor what is matched inside outside.
    const size_t farthest = farthest_;
    const double floor = floor_;
    const uint32_t scope = scope_;
    floor_ = -std::numeric_limits<double>::infinity();
    bool holds = true;
    if (const MemoEntry *known = recall(f, List{&c, 1}, 0, kMathScope)) {
        holds = known->value != 0;
    } else {
        farthest_ = 0;
        scope_ = ++scopes_;
        holds = contains(match(f, List{&c, 1}, 0), 1);
        if (!gaveUp_)
            remember(f, List{&c, 1}, 0, kMathScope, holds);
    }
    farthest_ = farthest;
    floor_ = floor;
    scope_ = scope;
    return holds || gaveUp_;
}

bool Matcher::step()
{
    if (gaveUp_)
        return false;
    if (++steps_ > budget_)
        gaveUp_ = true;
    return !gaveUp_;
}

void Matcher::reached(const CssComponent &c)
{
    farthest_ = std::max(farthest_, c.end);
}

Matcher::Span Matcher::single(uint32_t end)
{
    ends_.push_back(end);
    return {uint32_t(ends_.size() - 1), 1};
}

Matcher::Span Matcher::store(std::vector<uint64_t> &ends)
{
    if (ends.size() > 1) {
        std::sort(ends.begin(), ends.end());
        ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    }
    const Span s{uint32_t(ends_.size()), uint32_t(ends.size())};
    for (uint64_t e : ends)
        ends_.push_back(uint32_t(e));
    return s;
}

bool Matcher::contains(Span s, uint32_t end) const
{
    const auto first = ends_.begin() + s.begin;
    return std::binary_search(first, first + s.count, end);
}

uint64_t Matcher::memoHash(const Node *n, const CssComponent *data, uint32_t at, uint32_t scope, double floor)
{
    uint64_t h = reinterpret_cast<uintptr_t>(n) * 0x9E3779B97F4A7C15ull;
    h ^= reinterpret_cast<uintptr_t>(data) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= (uint64_t(at) << 32 | scope) + 0x85EBCA77C2B2AE63ull + (h << 6) + (h >> 2);
    h ^= std::bit_cast<uint64_t>(floor) + (h << 6) + (h >> 2);
    return h ^ (h >> 29);
}

const Matcher::MemoEntry *Matcher::recall(const Node *n, List list, uint32_t i, uint32_t scope) const
{
    if (memo_.empty())
        return nullptr;
    const size_t mask = memo_.size() - 1;
    for (size_t k = memoHash(n, list.data, i, scope, floor_) & mask; memo_[k].generation == generation_;
         k = (k + 1) & mask) {
        const MemoEntry &e = memo_[k];
        if (e.node == n && e.data == list.data && e.size == list.size && e.at == i && e.scope == scope &&
            e.floor == floor_)
            return &e;
    }
    return nullptr;
}

void Matcher::remember(const Node *n, List list, uint32_t i, uint32_t scope, uint64_t value)
{
    if ((memoUsed_ + 1) * 2 > memo_.size()) {
        std::vector<MemoEntry> old(std::max<size_t>(memo_.size() * 2, 256));
        old.swap(memo_);
        for (const MemoEntry &e : old)
            if (e.generation == generation_)
                place(e);
    }
    ++memoUsed_;
    place(MemoEntry{n, list.data, list.size, i, scope, generation_, floor_, value});
}

void Matcher::place(const MemoEntry &e)
{
    const size_t mask = memo_.size() - 1;
    size_t k = memoHash(e.node, e.data, e.at, e.scope, e.floor) & mask;
    while (memo_[k].generation == generation_)
        k = (k + 1) & mask;
    memo_[k] = e;
}

Matcher::Span Matcher::match(const Node *n, List list, uint32_t i)
{
    // Most parts of a definition are ruled out by the component at hand.
    if (!n->mayBeEmpty && (i >= list.size || !(n->first & uint32_t(1) << unsigned(list[i].token->kind))))
        return {};
    if (!step())
        return {};
    if (depth_ >= kMaxDepth) {
        gaveUp_ = true;
        return {};
    }
    ++depth_;
    const Span s = n->min == 1 && n->max == 1 ? once(n, list, i) : repeat(n, list, i);
    --depth_;
    return s;
}

Matcher::Span Matcher::once(const Node *n, List list, uint32_t i)
{
    Span s;
    switch (n->kind) {
    case Node::Seq: s = sequence(n, list, i); break;
    case Node::OneOf: s = oneOf(n, list, i); break;
    case Node::AllOf:
    case Node::AnyOf: s = anyOrder(n, list, i); break;
    case Node::Type: s = type(n, list, i); break;
    default: s = token(n, list, i); break;
    }
    // "!": not empty. Ends are sorted, so an empty match is the first.
    if (n->nonEmpty && s.count && ends_[s.begin] == i) {
        ++s.begin;
        --s.count;
    }
    return s;
}

// A multiplied node: states (place, items so far). An item that matches
// nothing ends the repetition, or (while fewer than the least number were
// seen) counts for all the missing ones. Counts beyond those that matter are
// folded into one, so a list of any length takes one state per item.
Matcher::Span Matcher::repeat(const Node *n, List list, uint32_t i)
{
    const int top = n->max == kInfinite ? std::max(n->min, 1) : n->max;
    const uint64_t cap = uint64_t(std::min(top, 0xFFFF));
    auto key = [&](uint32_t at, int count) { return uint64_t(at) << 16 | std::min<uint64_t>(uint64_t(count), cap); };
    Walk walk(*this, key(i, 0));
    Scratch out(*this);
    uint32_t cachedAt = UINT32_MAX;
    Span cached;
    for (uint64_t state; walk.next(state);) {
        const uint32_t at = uint32_t(state >> 16);
        const int count = int(state & 0xFFFF);
        if (count < n->max) {
            uint32_t j = at;
            bool canGo = true;
            if (count > 0 && n->comma) {
                canGo = j < list.size && list[j].token->kind == CssTok::Comma;
                if (canGo)
                    ++j;
            }
            if (canGo) {
                if (j != cachedAt) {
                    cached = once(n, list, j);
                    cachedAt = j;
                }
                for (uint32_t k = 0; k < cached.count; ++k) {
                    const uint32_t e = ends_[cached.begin + k];
                    if (e != j)
                        walk.push(key(e, count + 1));
                    else if (count + 1 >= n->min)
                        out->push_back(at);
                    else
                        walk.push(key(j, n->min));
                }
            }
        }
        if (count >= n->min)
            out->push_back(at);
    }
    return store(*out);
}

// Juxtaposed nodes: states (which node, place, whether the node before
// matched nothing). A comma of the definition may be left out next to an
// optional node that is left out: before it, or after it.
Matcher::Span Matcher::sequence(const Node *n, List list, uint32_t i)
{
    const size_t size = n->kids.size();
    auto key = [](size_t index, uint32_t at, bool prevEmpty) {
        return uint64_t(index) << 33 | uint64_t(at) << 1 | uint64_t(prevEmpty);
    };
    Walk walk(*this, key(0, i, true));
    Scratch out(*this);
    uint64_t cachedState = UINT64_MAX;
    Span cached;
    for (uint64_t state; walk.next(state);) {
        const size_t index = size_t(state >> 33);
        const uint32_t at = uint32_t(state >> 1);
        const bool prevEmpty = state & 1;
        if (index == size) {
            out->push_back(at);
            continue;
        }
        const Node *kid = n->kids[index];
        if ((state | 1) != cachedState) { // both of a place's states share the kid's ends
            cached = match(kid, list, at);
            cachedState = state | 1;
        }
        for (uint32_t k = 0; k < cached.count; ++k) {
            const uint32_t e = ends_[cached.begin + k];
            walk.push(key(index + 1, e, e == at));
        }
        if (kid->kind != Node::Literal || kid->ch != u',' || kid->min != 1)
            continue;
        if (prevEmpty && index > 0)
            walk.push(key(index + 1, at, true));
        else if (index + 1 < size && contains(match(n->kids[index + 1], list, at), at))
            walk.push(key(index + 2, at, true));
    }
    return store(*out);
}

// "&&" (all, in any order) and "||" (one or more, in any order): states
// (place, nodes used), each use taking at least one component.
Matcher::Span Matcher::anyOrder(const Node *n, List list, uint32_t i)
{
    const size_t count = std::min<size_t>(n->kids.size(), 31);
    uint32_t canSkip = 0; // nodes that may match nothing
    if (n->kind == Node::AllOf)
        for (size_t c = 0; c < count; ++c)
            if (nullable(n->kids[c]))
                canSkip |= 1u << c;
    auto key = [](uint32_t at, uint32_t used) { return uint64_t(at) << 32 | used; };
    Walk walk(*this, key(i, 0));
    Scratch out(*this), kidEnds(*this);
    kidEnds->resize(count);
    uint32_t cachedAt = UINT32_MAX, computed = 0; // the kids' ends at cachedAt
    for (uint64_t state; walk.next(state);) {
        const uint32_t at = uint32_t(state >> 32);
        const uint32_t used = uint32_t(state);
        if (at != cachedAt) {
            cachedAt = at;
            computed = 0;
        }
        for (size_t c = 0; c < count; ++c) {
            const uint32_t bit = 1u << c;
            if (used & bit)
                continue;
            if (!(computed & bit)) {
                const Span s = match(n->kids[c], list, at);
                (*kidEnds)[c] = uint64_t(s.begin) << 32 | s.count;
                computed |= bit;
            }
            const Span s{uint32_t((*kidEnds)[c] >> 32), uint32_t((*kidEnds)[c])};
            for (uint32_t k = 0; k < s.count; ++k)
                if (ends_[s.begin + k] > at)
                    walk.push(key(ends_[s.begin + k], used | bit));
        }
        const uint32_t all = (1u << count) - 1;
        if (n->kind == Node::AnyOf ? used != 0 : ((used | canSkip) & all) == all)
            out->push_back(at);
    }
    return store(*out);
}

Matcher::Span Matcher::oneOf(const Node *n, List list, uint32_t i)
{
    Scratch out(*this);
    Span only;
    size_t matched = 0;
    if (!n->keywords.empty() && i < list.size && list[i].token->kind == CssTok::Ident) {
        // Keywords by name: a list of named colours is one look-up.
        const std::u16string &word = list[i].token->value;
        std::string lower;
        for (char16_t ch : word)
            if (ch < 0x80 && lower.size() < 64)
                lower.push_back(char(asciiLower(ch)));
        if (lower.size() == word.size() && std::binary_search(n->keywords.begin(), n->keywords.end(), lower)) {
            reached(list[i]);
            only = single(i + 1);
            out->push_back(i + 1);
            ++matched;
        }
    }
    for (const Node *kid : n->others) {
        const Span s = match(kid, list, i);
        if (!s.count)
            continue;
        ++matched;
        only = s;
        for (uint32_t k = 0; k < s.count; ++k)
            out->push_back(ends_[s.begin + k]);
    }
    return matched == 1 ? only : store(*out);
}

Matcher::Span Matcher::type(const Node *n, List list, uint32_t i)
{
    if (n->builtin == Builtin::None) {
        if (!n->target)
            return {};
        // "<length-percentage [0,∞]>": the range holds for the numbers inside
        // the type, and no longer once its match is done.
        const double outer = floor_;
        if (std::isfinite(n->rangeMin))
            floor_ = std::max(floor_, n->rangeMin);
        // Types are where definitions share parts; once a value has taken
        // more than a few steps, what they matched is kept, so that an
        // ambiguous definition takes each of its paths once. Few values get
        // there: for the rest keeping it would cost more than it saves.
        Span s;
        const bool keep = steps_ > kMemoAfter;
        if (const MemoEntry *known = keep ? recall(n->target, list, i, scope_) : nullptr) {
            s = {uint32_t(known->value >> 32), uint32_t(known->value)};
        } else {
            s = match(n->target, list, i);
            if (keep && !gaveUp_)
                remember(n->target, list, i, scope_, uint64_t(s.begin) << 32 | s.count);
        }
        floor_ = outer;
        return s;
    }
    if (i >= list.size)
        return {};
    if (n->builtin == Builtin::AnyValue) {
        // Anything up to the end of the list: every place after i.
        reached(list[list.size - 1]);
        Scratch out(*this);
        for (uint32_t e = i + 1; e <= list.size; ++e) {
            if (!step())
                return {};
            out->push_back(e);
        }
        return store(*out);
    }
    const CssComponent &c = list[i];
    if (!builtinMatches(n, c))
        return {};
    reached(c);
    return single(i + 1);
}

// A keyword, a literal, or a function or block with what it holds.
Matcher::Span Matcher::token(const Node *n, List list, uint32_t i)
{
    if (i >= list.size)
        return {};
    const CssComponent &c = list[i];
    const CssToken &t = *c.token;
    bool ok = false;
    switch (n->kind) {
    case Node::Keyword: ok = t.kind == CssTok::Ident && equalsIgnoreCase(t.value, n->ascii); break;
    case Node::Literal:
        ok = n->ch == u',' ? t.kind == CssTok::Comma
             : n->ch == u':' ? t.kind == CssTok::Colon
             : n->ch == u';' ? t.kind == CssTok::Semicolon
                             : t.kind == CssTok::Delim && t.delim == n->ch;
        break;
    case Node::Function:
        ok = t.kind == CssTok::Function && equalsIgnoreCase(t.value, n->ascii) && inside(n, c);
        break;
    case Node::Block:
        ok = ((n->ch == u'(' && t.kind == CssTok::OpenParen) || (n->ch == u'[' && t.kind == CssTok::OpenSquare)) &&
             inside(n, c);
        break;
    default: break;
    }
    if (!ok)
        return {};
    reached(c);
    return single(i + 1);
}

// The contents of a function or block against the node's one child.
bool Matcher::inside(const Node *n, const CssComponent &c)
{
    if (n->kids.empty())
        return c.children.empty();
    if (valueDepth_ >= kMaxValueDepth) {
        gaveUp_ = true;
        return false;
    }
    ++valueDepth_;
    const List l = listOf(c.children);
    const bool ok = contains(match(n->kids[0], l, 0), l.size);
    --valueDepth_;
    return ok;
}

bool Matcher::builtinMatches(const Node *n, const CssComponent &c)
{
    const CssToken &t = *c.token;
    const Builtin b = n->builtin;
    if (isNumeric(b) && t.kind == CssTok::Function && isMathFunction(t.value))
        return mathFunctionHolds(c);
    switch (b) {
    case Builtin::Number: return t.kind == CssTok::Number && aboveRange(n, t.number);
    case Builtin::Integer: return t.kind == CssTok::Number && t.integer && aboveRange(n, t.number);
    case Builtin::Percentage: return t.kind == CssTok::Percentage && aboveRange(n, t.number);
    case Builtin::Zero: return t.kind == CssTok::Number && t.number == 0;
    case Builtin::Dimension: return t.kind == CssTok::Dimension;
    case Builtin::Length:
        if (t.kind == CssTok::Number)
            return t.number == 0;
        return t.kind == CssTok::Dimension && aboveRange(n, t.number) &&
               unitIn(t.value, {"px", "em", "rem", "ex", "rex", "cap", "rcap", "ch", "rch", "ic", "ric", "lh",
                                "rlh", "vw", "svw", "lvw", "dvw", "vh", "svh", "lvh", "dvh", "vi", "svi", "lvi",
                                "dvi", "vb", "svb", "lvb", "dvb", "vmin", "svmin", "lvmin", "dvmin", "vmax",
                                "svmax", "lvmax", "dvmax", "cm", "mm", "q", "in", "pt", "pc", "cqw", "cqh",
                                "cqi", "cqb", "cqmin", "cqmax"});
    case Builtin::Angle:
        if (t.kind == CssTok::Number)
            return t.number == 0;
        return t.kind == CssTok::Dimension && unitIn(t.value, {"deg", "grad", "rad", "turn"});
    case Builtin::Time:
        return t.kind == CssTok::Dimension && aboveRange(n, t.number) && unitIn(t.value, {"s", "ms"});
    case Builtin::Frequency: return t.kind == CssTok::Dimension && unitIn(t.value, {"hz", "khz"});
    case Builtin::Resolution:
        return t.kind == CssTok::Dimension && unitIn(t.value, {"dpi", "dpcm", "dppx", "x"});
    case Builtin::Flex: return t.kind == CssTok::Dimension && aboveRange(n, t.number) && unitIn(t.value, {"fr"});
    case Builtin::Decibel: return t.kind == CssTok::Dimension && unitIn(t.value, {"db"});
    case Builtin::Semitones: return t.kind == CssTok::Dimension && unitIn(t.value, {"st"});
    case Builtin::String: return t.kind == CssTok::String;
    case Builtin::Url:
        if (t.kind == CssTok::Url)
            return true;
        return t.kind == CssTok::Function && (equalsIgnoreCase(t.value, "url") || equalsIgnoreCase(t.value, "src")) &&
               !c.children.empty() && c.children[0].token->kind == CssTok::String;
    case Builtin::Ident: return t.kind == CssTok::Ident;
    case Builtin::CustomIdent:
        return t.kind == CssTok::Ident &&
               !(equalsIgnoreCase(t.value, "initial") || equalsIgnoreCase(t.value, "inherit") ||
                 equalsIgnoreCase(t.value, "unset") || equalsIgnoreCase(t.value, "default") ||
                 equalsIgnoreCase(t.value, "revert") || equalsIgnoreCase(t.value, "revert-layer"));
    case Builtin::Hash: return t.kind == CssTok::Hash;
    case Builtin::DashedIdent: return t.kind == CssTok::Ident && t.value.starts_with(u"--");
    case Builtin::HexColor: {
        if (t.kind != CssTok::Hash)
            return false;
        const size_t len = t.value.size();
        if (len != 3 && len != 4 && len != 6 && len != 8)
            return false;
        for (char16_t ch : t.value)
            if (!(isAsciiDigit(ch) || (asciiLower(ch) >= u'a' && asciiLower(ch) <= u'f')))
                return false;
        return true;
    }
    default: return false;
    }
}

} // namespace zntengine::css
