// Rule expressions over one line (PCRE2, 16-bit units, JIT), and code
// expressions over a context's syntax tail (PCRE2, 32-bit codes, JIT).
#pragma once

#include <QString>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vandrel::schemes {

// Which first characters (or codes) can begin a match.
struct FirstChars {
    std::bitset<256> ansi;
    bool unicode = false;
    void setAll() { ansi.set(); unicode = true; }
    bool accepts(uint32_t c) const { return c < 256 ? ansi[c] : unicode; }
    bool operator==(const FirstChars &) const = default;
};

constexpr int kMaxGroups = 16;

// Positions by group; only the expression's own groups (groupCount()) are
// filled in by a match.
struct RegexMatch {
    int starts[kMaxGroups];
    int ends[kMaxGroups];
};

// Gives the text a `$n` reference stands for; false when the group took no part.
using VariableText16 = std::function<bool(int n, std::u16string &text)>;
using VariableCodes = std::function<bool(int n, std::vector<uint32_t> &codes)>;

class SimpleMatcher;
struct UnitSet;

class RuleRegex {
public:
    ~RuleRegex();
    // Compiles anchored, extended, optionally caseless, with word characters
    // adjusted. Returns null and sets error on failure.
    static std::unique_ptr<RuleRegex> compile(const std::u16string &pattern, bool caseless,
                                              const std::u16string &moreSeparators,
                                              const std::u16string &moreWordChars, QString *error);
    // The same, compiled once for the whole program: every parser that loads
    // the expression with the same settings while another still holds it
    // gets that one (a compiled expression is never changed, and each thread
    // matches with its own resources).
    static std::shared_ptr<const RuleRegex> compileShared(const std::u16string &pattern, bool caseless,
                                                          const std::u16string &moreSeparators,
                                                          const std::u16string &moreWordChars, QString *error);
    int groupCount() const { return groups_; }
    const FirstChars &firstChars() const { return first_; }
    // Those of a match that begins before the end of the text: narrower
    // where an alternative matches only at the end ("x|$").
    const FirstChars &firstCharsBeforeEnd() const { return firstBeforeEnd_; }
    // Matches at offset in subject[0, length); match positions relative to
    // the subject. A limit error counts as no match.
    bool match(const char16_t *subject, int length, int offset, RegexMatch &m) const;
    // What rules a match out at a place before any matching, as match()
    // uses it; a caller that makes these checks itself (each where it
    // applies) matches with matchChecked().
    // Which units can follow a first unit below 256; null when any can
    // (looked at where offset + 1 < length).
    const FirstChars *secondChars(uint32_t first) const;
    // Which units can stand right before the match; null when any can. At
    // the start of the text, where there is none, a match may begin only
    // when beginsAtStart().
    const FirstChars *unitBefore() const { return hasBefore_ ? &before_ : nullptr; }
    bool beginsAtStart() const { return beforeAtStart_; }
    // A unit below 128 every match holds (somewhere in subject[offset,
    // length)), or -1; only for expressions that plain matching leaves to
    // the engine, where it spares a call.
    int requiredUnit() const { return simple_ ? -1 : required_; }
    // The same unit for any expression, plain matching's too: for a caller
    // that finds it along a line once for all the places it tries.
    int unitEveryMatchHolds() const { return required_; }
    // Two units, first << 16 | second, that every match holds one right
    // after the other somewhere in subject[offset, length), or -1; only
    // for expressions plain matching leaves to the engine.
    int pairEveryMatchHolds() const { return pair_; }
    bool matchChecked(const char16_t *subject, int length, int offset, RegexMatch &m) const;
    const SimpleMatcher *plainMatcher() const { return simple_.get(); }
    // The same match, always made by the engine.
    bool engineMatch(const char16_t *subject, int length, int offset, RegexMatch &m) const;
    // Whether plain matching takes this expression on (the engine is then
    // never entered for it).
    bool plain() const { return simple_ != nullptr; }
    // Whether every match takes a unit, or looks at one, from where it
    // begins (known for plain matching only): none begins where the text
    // has ended.
    bool needsUnit() const { return simple_ && needsUnit_; }
    // Whether the expression is a choice of a few short texts and nothing
    // else (most ends of tags, strings and comments: "/?>", "\*/", "-->"),
    // which matchText() answers without a call.
    bool textOnly() const { return textCount_ > 0; }
    // For textOnly(): where the match at offset in subject[0, length) ends,
    // -1 where there is none; the first text that stands there wins, as in
    // the engine.
    int matchText(const char16_t *subject, int length, int offset) const
    {
        for (int k = 0; k < textCount_; ++k) {
            const Text &t = texts_[k];
            if (length - offset < t.length)
                continue;
            int i = 0;
            while (i < t.length && subject[offset + i] == t.units[i])
                ++i;
            if (i == t.length)
                return offset + i;
        }
        return -1;
    }

    // `$0`..`$9` outside escapes, classes and comments.
    static bool refersToVariables(const std::u16string &pattern);
    // The pattern with each reference replaced by the text it stands for,
    // escaped unit by unit.
    static std::u16string substitute(const std::u16string &pattern, const VariableText16 &vars);

private:
    RuleRegex() = default;
    void *code_ = nullptr;
    // Compiled to machine code when the engine is first asked to match:
    // most expressions are matched plainly and never are.
    mutable std::once_flag jitOnce_;
    mutable bool jit_ = false;
    int groups_ = 1;
    FirstChars first_, firstBeforeEnd_;
    std::unique_ptr<SimpleMatcher> simple_;
    // simple_'s set where the expression is one unit of it and nothing else
    const UnitSet *single_ = nullptr;
    // The texts of a textOnly() expression, in the engine's order.
    struct Text {
        char16_t units[4] = {0, 0, 0, 0};
        int length = 0;
    };
    static constexpr int kMaxTexts = 4;
    Text texts_[kMaxTexts];
    int textCount_ = 0;
    bool needsUnit_ = false;
    // For a pattern with few first characters: which characters can follow
    // a first character below 256, over all of them and for each.
    FirstChars second_;
    bool hasSecond_ = false;
    std::vector<std::pair<char16_t, FirstChars>> secondByFirst_;
    // A unit below 128 that every match holds, or -1.
    int required_ = -1;
    int pair_ = -1;
    // The units a one-unit look behind at the start allows before a match.
    FirstChars before_;
    bool hasBefore_ = false, beforeAtStart_ = true;
};

// Turns a code name into a code (may raise a load error).
using CodeResolver = std::function<uint32_t(const QString &name)>;

class CodeRegex {
public:
    ~CodeRegex();
    // Translates a code expression (atoms, ".", groups, alternation,
    // repetition, "^", "$") and compiles it. `$n` references are replaced
    // through vars (empty sequence when vars is null).
    static std::unique_ptr<CodeRegex> compile(const QString &expression, const CodeResolver &resolve,
                                              const VariableCodes &vars, QString *error);
    int groupCount() const { return groups_; }
    const FirstChars &firstChars() const { return first_; }
    enum Result { NoMatch, Match, NeedMore };
    Result match(const uint32_t *codes, int length, RegexMatch &m) const;
    static bool refersToVariables(const QString &expression);

private:
    CodeRegex() = default;
    void *code_ = nullptr;
    // as for RuleRegex: most code expressions are literal
    mutable std::once_flag jitOnce_;
    mutable bool jit_ = false;
    int groups_ = 1;
    FirstChars first_;
    // An expression of codes one after another and nothing else (most
    // syntax blocks) is matched by comparing them; empty for the others.
    std::vector<uint32_t> literal_;
    // So is a choice between such rows, one of which may be an empty group
    // followed by a group choosing between rows (an element's end given by
    // its own end tag or by what may follow it): the rows in the order the
    // engine tries them, the rows of that group marked. Empty for the others.
    struct Row {
        std::vector<uint32_t> codes;
        bool grouped = false;
    };
    std::vector<Row> rows_;
    // Only rows starting with the codes at hand can match, and of those the
    // first the engine tries wins: by first code (sorted) the first row of
    // that code alone (-1 none), and the longer rows by their first two
    // codes (sorted, those of one pair in the engine's order).
    struct First {
        uint32_t code;
        int alone;
    };
    std::vector<First> firsts_;
    // Where codes are small: the place in firsts_ by code (-1 none).
    static constexpr uint32_t kFirstTableLimit = 4096;
    std::vector<int16_t> firstAt_;
    struct Pair {
        uint64_t key;
        int row;
    };
    std::vector<Pair> pairs_;
    void takeRows(const std::vector<int64_t> &shape);
};

} // namespace vandrel::schemes
