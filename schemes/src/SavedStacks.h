// The stacks kept for lines (one every save interval and a few anchors), in
// a compact form. A page keeps thousands of them, and a first parse made each
// a block of its own with lists of its own, most of the fresh memory the
// parse touched: here a context and its open blocks are a few plain records
// in shared pools, and only a context with a list, text or table of its own
// (a syntax tail, captured variables, a bound end, a custom colour table) is
// kept whole beside them. Blocks stay open for many lines, so a context's
// blocks are kept as a chain from the innermost down, and the blocks at the
// bottom that a context shares with the stack kept before are that stack's
// own records.
#pragma once

#include "ChunkedList.h"
#include "ParserContext.h"

#include <cstddef>
#include <vector>

namespace vandrel::schemes {

class TSavedStacks {
public:
    struct Entry {
        int Line = -1;
        int LastTreeLine = -1;
        long long NextFoldDue = LLONG_MAX;
        int FirstItem = 0;  // in items_
        int ItemCount = 0;
        int FirstBlock = 0; // the first of its own records in blocks_
        int FirstWhole = 0; // in whole_
    };

    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    const Entry &operator[](size_t i) const { return entries_[i]; }
    const Entry &back() const { return entries_.back(); }
    const std::vector<Entry> &entries() const { return entries_; }

    // Keeps the stack for the line; lines only grow from one kept stack to
    // the next (popBack makes room for a stack again).
    void push(const TParserContext &stack, int line, int lastTreeLine);
    void popBack();
    // Takes the room of the records from these regions from now on (see
    // TChunkRegions).
    void useRegions(TChunkRegions *regions)
    {
        items_.useRegions(regions);
        blocks_.useRegions(regions);
    }
    // The room the records hold.
    size_t listBytes() const { return items_.size() * sizeof(Item) + blocks_.size() * sizeof(Block); }
    // Keeps the first n stacks (all when there are no more).
    void truncate(size_t n);
    // Takes every stack off and frees the room they had.
    void clear();
    // Makes room for this many stacks at once, instead of copying them to
    // larger blocks while a long text is parsed.
    void reserve(size_t stacks) { entries_.reserve(stacks); }
    // Frees the pools' room past what the kept stacks use when they once
    // held more than twice the given number of stacks (a text that was
    // much longer) and more than twice the stacks kept now.
    void trim(size_t stacks);
    // Writes stack i over into, in the room into's lists have: tokenizing on
    // from it is tokenizing on from the stack that was kept.
    void restore(size_t i, TParserContext &into) const;
    // Whether stack i is the same state as the given one (see
    // TParserContext::sameStateAs).
    bool sameStateAs(size_t i, const TParserContext &stack) const;

private:
    // An open block whose end, first characters and fold facts are its
    // syntax block's own (no variables, no bound end).
    struct Block {
        TSyntaxBlock *Syntax;
        int StartLine;
        int EndLine;
        int Below; // the block under it in its context, -1 none
        bool HasNode;
        bool DontCreateNode;
        bool same(const TOpenBlock &b) const
        {
            return Syntax == b.Block && StartLine == b.StartLine && EndLine == b.EndLine && HasNode == b.HasNode &&
                   DontCreateNode == b.DontCreateNode;
        }
    };
    struct Item {
        TScheme *Scheme;
        TRule *SchemeEndRule;
        TRuleRef *PartRef;
        TSyntaxBlock *PartBlock;
        const FirstChars *EndStops;
        TStops Stops;
        int EndOfScheme;
        int CurrentOpenNode;
        int ParentNode;
        int SyntaxTailPos;
        int PartBlockFirstLine;
        int PartBlockLastLine;
        int LowestPending;
        uint32_t BackgroundColor;
        uint32_t TextColor;
        uint8_t FontStyle;
        uint8_t AttributesSet;
        uint8_t PartBlockKind; // a TPartBlockKind
        bool CheckEndParentContext;
        bool NewCodes;
        bool OwnsCustomAttributes;
        int BlockCount;
        int TopBlock; // the innermost block's record, -1 none
        int Whole;      // in whole_, -1: kept in the records here
    };
    static bool plainBlock(const TOpenBlock &b);
    static bool plainItem(const TContextItem &c);
    std::vector<Entry> entries_; // ascending Line
    TChunkedList<Item, 9> items_;
    TChunkedList<Block, 12> blocks_;
    // The block records of each context of the last stack kept, bottom
    // first, while it is the last (chainsValid_).
    std::vector<std::vector<int>> chains_;
    bool chainsValid_ = false;
    // What sameStateAs writes a kept stack into, keeping the room of its lists.
    mutable TParserContext scratch_;
    std::vector<TContextItem> whole_;
};

} // namespace vandrel::schemes
