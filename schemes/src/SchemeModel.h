// The compiled model of loaded schemes: tokens, keyword maps, rules, syntax
// blocks, lookup chains and schemes. Read-only once loaded.
#pragma once

#include "RuleRegex.h"
#include "schemes/TLMDEditAttributes.h"

#include <QString>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vandrel::schemes {

struct TScheme;
class SimpleMatcher;

// A hash set of words: an open-addressing table at most half full, over the
// words in the order they came. Words of up to four units are held in their
// slot whole (and asked-about texts of that length are compared with them
// there); a longer word's slot holds its full hash, and the word is read only
// where that matches. Asking about a text that is no word (most texts asked
// about) touches the table alone.
class TKeywordMap {
public:
    explicit TKeywordMap(bool ignoreCase = false) : FIgnoreCase(ignoreCase) { single_.fill(-1); }
    // The words held are hashed again under the new case setting.
    void setIgnoreCase(bool v);
    bool ignoreCase() const { return FIgnoreCase; }
    // Adds a word unless present; returns the index of the (new or old) entry.
    int AddWord(const std::u16string &word, int id);
    // Index of the word equal to the text, -1 when none.
    int Find(const char16_t *text, int count) const;
    int IdAt(int index) const { return words_[index].ID; }
    void SetIdAt(int index, int id) { words_[index].ID = id; }
    int Count() const { return static_cast<int>(words_.size()); }

private:
    struct TKeyword {
        int ID;
        std::u16string Word;
    };
    // Words of up to this many units are held in their slot.
    static constexpr int kShort = 4;
    struct Slot {
        uint64_t key = 0; // the units (caseless: their capitals) of a short word, else its hash
        int32_t index = -1; // into words_, -1: empty
        int32_t length = 0;
    };
    // The key of a text, and the slot a search starts from.
    uint64_t key(const char16_t *text, int count) const;
    static size_t home(uint64_t key, size_t mask)
    {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    bool equal(const std::u16string &w, const char16_t *text, int count) const;
    void rehash(size_t size);
    void place(int index);
    // Notes a word of one unit in single_.
    void noteSingle(int index);
    bool FIgnoreCase;
    std::vector<Slot> table_; // size a power of two, or empty
    std::vector<TKeyword> words_;
    int minLength_ = 0, maxLength_ = 0; // of the words held
    // The word equal to each unit below 128, -1 none: one-unit texts
    // (symbols, mostly) are answered without hashing.
    std::array<int, 128> single_;
};

struct TTokenProps {
    QString Name;
    int ID = -1;
    TLMDEditAttributes Attributes;
    int DefaultContentID = -1;
    TKeywordMap ContentMap{false};
    TKeywordMap ContentMapCI{true};
};

struct TRuleBase {
    int Priority = 0;
    FirstChars Accepted;
    // Of a rule: of an end match that begins before the end of the line
    // (at the end every end is tried).
    FirstChars EndAccepted;
};

// The characters at which a context has work, with those below 256 also
// listed where they are four at most: a long run of other characters is
// then passed over eight at a time. A set changed in place is listed again
// when a long run asks for it.
struct TStops : FirstChars {
    TStops() = default;
    TStops &operator=(const FirstChars &f)
    {
        FirstChars::operator=(f);
        FewCount = kNotListed;
        return *this;
    }
    // Lists the characters (FewCount -1: more than four).
    void listFew();
    static constexpr int8_t kNotListed = -2;
    char16_t Few[4] = {0, 0, 0, 0}; // unused places repeat the first
    int8_t FewCount = kNotListed;
    // the list is worked out from the set
    bool operator==(const TStops &o) const { return FirstChars::operator==(o); }
};

enum class RuleKind { Regex, RegexBlock, ChainBlock, Keywords };

struct TRule : TRuleBase {
    // what the tokenizer reads on every match first, side by side
    RuleKind Kind = RuleKind::Regex;
    int FInnerContentGroup = -1;
    TScheme *FScheme = nullptr;
    TScheme *InnerScheme = nullptr;
    std::vector<int> Tokens[2]; // token id per group, -1 none
    // Of a keyword rule: a match that takes units as one token, a keyword
    // (0) or not (1).
    std::vector<int> WordTokens[2];
    bool HasTokens[2] = {false, false};
    bool IsBlockRule = false;
    bool LineBound = false;
    bool CloseInnerSchemesOnMatchEnd = false;
    bool EndNeedsVariables = false;
    TRule *ChainedBlockRule = nullptr;
    std::shared_ptr<const RuleRegex> StartRegex;
    std::shared_ptr<const RuleRegex> EndRegex; // unbound form when the end needs variables
    QString FXml;
    QString Name; // qualified chain-block name
    QString InnerSchemeName;
    QString ChainedBlockRuleName;
    // The stops of a context this rule opens, where the context watches
    // no enclosing end and its end binds no `$n` (its scheme's first
    // characters and its end's), filled in once every scheme is resolved.
    TStops InnerStops;
    // End expression source, for binding `$n`.
    std::u16string EndPattern;
    bool EndCaseless = false;
    std::u16string EndSeparators, EndWordChars;
    int MaxVarId() const { return StartRegex ? StartRegex->groupCount() - 1 : -1; }
};

struct TSyntaxBlock : TRuleBase {
    QString FXml;
    int MinLines = 2;
    bool Capture = false;
    std::unique_ptr<CodeRegex> StartRegex;
    std::unique_ptr<CodeRegex> EndRegex; // unbound form when the end needs variables
    QString EndExpression;
    bool EndNeedsVariables = false;
    int StartGroupUsed = 0;
    int EndGroupUsed = 0;
};

struct TRuleRef {
    TRule *Rule = nullptr;
    TSyntaxBlock *SynBlock = nullptr;
    TRuleRef *Next = nullptr;
    // What the tokenizer asks of a rule at every place it is tried, held in
    // the chain itself: rules live apart in memory, so reading the rule for
    // these would cost a cache miss per try.
    const RuleRegex *Start = nullptr;
    const CodeRegex *BlockStart = nullptr; // the same for a syntax block
    bool LineBound = false;
    int priority() const { return Rule ? Rule->Priority : SynBlock->Priority; }
};

// A rule of a chain as the tokenizer tries it at a place whose first unit
// is the chain's: the rules of one chain lie side by side, each with the
// units that may come second after that first one, so a rule ruled out by
// them is passed over without reading the rule or its expression.
struct alignas(64) TRuleTry {
    uint64_t Second[2] = {~0ull, ~0ull}; // below 128
    const SimpleMatcher *Plain = nullptr; // the expression's plain matching, if any
    TRule *Rule = nullptr;
    const FirstChars *Before = nullptr; // units allowed before a match, null: any
    // With UseAlternatives: the alternatives of the plain matching that can
    // match where this first unit stands and the text goes on.
    uint64_t Alternatives = ~0ull;
    int16_t Required = -1;              // a unit every match holds, -1: none
    // Two units every match holds one right after the other, 0: none (only
    // with Required)
    char16_t PairFirst = 0, PairSecond = 0;
    int8_t Groups = 1;                  // of the start expression
    bool SecondLatin1 = true;           // some second unit from 128 to 255
    bool SecondHigh = true;             // a second unit from 256 up
    bool BeginsAtStart = true;          // at the start of the text, with Before
    bool LineBound = false;
    bool HasStart = false;
    bool Keywords = false;              // a keyword rule
    bool HasInnerName = false;          // names an inner scheme
    bool UseAlternatives = false;
    // The match is this first unit alone, wherever there is one.
    bool WholeUnit = false;
    bool acceptsSecond(char16_t u) const
    {
        return u < 128 ? (Second[u >> 6] >> (u & 63)) & 1 : u < 256 ? SecondLatin1 : SecondHigh;
    }
};

// Which rules of a chain of kFewest to kMost (a bit each, in chain order)
// the unit after the chain's first one leaves to try: by unit below 128,
// then one mask for every unit from 128 to 255, one for every unit from
// 256 up, and every rule where a match cannot reach a unit after the
// first. Held small: a page's places read them from all over. A shorter
// chain asks its few rules directly, sooner than it could read a mask.
struct TSecondMasks {
    static constexpr int kLatin1 = 128, kHigh = 129, kNone = 130, kSize = 131;
    static constexpr uint32_t kFewest = 4, kMost = 16;
    uint16_t mask[kSize];
    uint32_t forUnit(char16_t u) const { return mask[u < 128 ? u : u < 256 ? kLatin1 : kHigh]; }
    bool operator==(const TSecondMasks &) const = default;
};

// The rules of one chain, in its order.
struct TRuleTries {
    const TRuleTry *begin_ = nullptr, *end_ = nullptr;
    // Null where the chain's rules are asked one by one.
    const TSecondMasks *seconds = nullptr;
    const TRuleTry *begin() const { return begin_; }
    const TRuleTry *end() const { return end_; }
    bool empty() const { return begin_ == end_; }
};

// 256 chains by first code plus one for everything from 256 up.
class TRulesHash {
public:
    TRulesHash() : FAnsiHash(256, nullptr) {}
    TRuleRef *GetRuleChain(uint32_t code) const { return code < 256 ? FAnsiHash[code] : FUnicodeRules; }
    // The rules of the chain for code (of rules only, not syntax blocks),
    // once Seal() has laid them out.
    TRuleTries GetRuleTries(uint32_t code) const { return FChains[code < 256 ? code : 256]; }
    void Add(TRule *rule, TSyntaxBlock *block, const FirstChars &accepted);
    // Lays out every chain's rules side by side, after the last Add().
    void Seal();
    int Count = 0;
    bool empty() const { return Count == 0; }
    // The codes with a chain.
    const FirstChars &keys() const { return FKeys; }

private:
    FirstChars FKeys;
    void addTo(TRuleRef *&head, TRule *rule, TSyntaxBlock *block);
    static TRuleTry makeTry(TRule *rule, uint32_t code);
    std::vector<TRuleRef *> FAnsiHash;
    TRuleRef *FUnicodeRules = nullptr;
    // the rules added, by code (256: from 256 up), laid out by Seal()
    struct Pending {
        TRule *Rule;
        uint32_t Code;
    };
    std::vector<Pending> FPending;
    std::vector<TRuleTry> FTries;
    // Chains whose masks are the same share them.
    std::vector<TSecondMasks> FSeconds;
    // Each chain: its rules in FTries, and its masks by the unit after its
    // first (null: the chain is too short or too long for them), read
    // together.
    TRuleTries FChains[257];
    std::vector<std::unique_ptr<TRuleRef>> links_;
};

struct TScheme {
    bool FLoading = false;
    bool Resolved = false;
    std::vector<std::unique_ptr<TRule>> FRules;
    std::vector<std::unique_ptr<TSyntaxBlock>> FSyntaxBlocks;
    QString FSynTokensToSkip;
    bool AllIgnoreCase = false;
    // By token id; a byte each, as it is read for every token of a line.
    std::vector<uint8_t> SkipSyntaxTokens;
    QString Name;
    std::vector<TScheme *> ParentSchemes;
    QStringList ParentSchemeNames;
    int DefaultToken = -1;
    // Whether text between tokens counts as a code for the syntax blocks:
    // the scheme has blocks and keeps its default token (set when resolved).
    bool DefaultCodes = false;
    TKeywordMap Keywords;
    bool KeywordsIgnoreCase = false;
    TRulesHash RulesHash;
    TRulesHash SynBlocksHash;
    int SyntaxTailMaxLength = 500;
    std::u16string MoreWordSeparators;
    std::u16string MoreWordChars;
    bool hasSyntaxBlocks() const { return !SynBlocksHash.empty(); }
    bool skips(int tokenId) const
    {
        return static_cast<size_t>(tokenId) < SkipSyntaxTokens.size() && SkipSyntaxTokens[static_cast<size_t>(tokenId)];
    }
};

} // namespace vandrel::schemes
