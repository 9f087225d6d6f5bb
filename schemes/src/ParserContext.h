// Context stacks of the tokenizer, open syntax blocks and the match record.
#pragma once

#include "SchemeModel.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace vandrel::schemes {

enum class TPartBlockKind { pbNothing, pbStart, pbEnd };

struct TOpenBlock {
    TOpenBlock() = default;
    // A block with its syntax block's own end and fold facts, each member
    // written once (a page opens a block at nearly every element).
    TOpenBlock(TSyntaxBlock *block, int startLine, int endLine, bool dontCreate)
        : Block(block), StartLine(startLine), EndLine(endLine), DontCreateNode(dontCreate),
          End(block->EndRegex.get()), EndFirst(&block->EndAccepted), Folds(block->Capture && !dontCreate),
          MinLines(block->MinLines)
    {
    }
    TSyntaxBlock *Block = nullptr;
    int StartLine = -1;
    int EndLine = -1;
    bool HasNode = false;
    bool DontCreateNode = false;
    std::vector<std::vector<uint32_t>> Variables;
    std::shared_ptr<const CodeRegex> BoundEnd; // end with `$n` bound
    // The end to match (null: none) and the codes it may start with, held
    // here: the tail is matched against them at every code.
    const CodeRegex *End = nullptr;
    const FirstChars *EndFirst = nullptr;
    // Whether the block gets a fold node once it has lasted MinLines lines
    // (it captures one, and one is not ruled out), held here too: the fold
    // bookkeeping reads them for every open block, line after line.
    bool Folds = false;
    int MinLines = 0;
    bool operator==(const TOpenBlock &) const = default;
};

struct TContextItem {
    // Every member has its initial value below: made without clearing the
    // whole item first, as value-initialising it would (a context is entered
    // at nearly every tag).
    TContextItem() {}
    // A context entered by endRule: its fields made once, its lists taking
    // the room given (entered at nearly every tag, it is made and unmade
    // in a few stores).
    TContextItem(TRule *endRule, bool checkParent, int endOfScheme, TLMDEditAttributes &&attributes, bool owns,
                 std::vector<uint32_t> &&tail, std::vector<TOpenBlock> &&blocks)
        : CheckEndParentContext(checkParent), EndOfScheme(endOfScheme), Scheme(endRule->InnerScheme),
          SchemeEndRule(endRule), SyntaxTail(std::move(tail)), DefaultAttributes(std::move(attributes)),
          OwnsCustomAttributes(owns), OpenSyntaxBlocks(std::move(blocks)), Stops(endRule->InnerStops),
          EndStops(endRule->IsBlockRule ? &endRule->EndAccepted : nullptr)
    {
    }
    bool CheckEndParentContext = false;
    int EndOfScheme = -1;
    TScheme *Scheme = nullptr;
    TRule *SchemeEndRule = nullptr;
    int CurrentOpenNode = -1; // fold-tree node index, -1 none
    int ParentNode = -1;
    std::vector<uint32_t> SyntaxTail;
    int SyntaxTailPos = 0;
    bool NewCodes = false;
    TRuleRef *PartRef = nullptr;
    TSyntaxBlock *PartBlock = nullptr;
    TPartBlockKind PartBlockKind = TPartBlockKind::pbNothing;
    int PartBlockFirstLine = -1;
    int PartBlockLastLine = -1;
    TLMDEditAttributes DefaultAttributes;
    bool OwnsCustomAttributes = false;
    std::vector<TOpenBlock> OpenSyntaxBlocks;
    // The lowest of OpenSyntaxBlocks still waiting for a fold node (Folds
    // and no node yet), INT_MAX none: a page of many unclosed elements keeps
    // hundreds of blocks open, nearly all with their node, and the fold
    // bookkeeping passes over those below it.
    int LowestPending = INT_MAX;
    // Captured text of the opening match by group; valid flag per group.
    std::vector<std::u16string> Variables;
    std::vector<bool> VariableValid;
    std::shared_ptr<const RuleRegex> BoundEnd; // rule end with `$n` bound
    // Characters at which this context has work: a rule may start there, or
    // its end (or the end of an enclosing context it watches) may match.
    // The tokenizer passes over any other character at once.
    TStops Stops;
    // The characters this context's own end may start with; null when it
    // has no end to match (kept with Stops).
    const FirstChars *EndStops = nullptr;
    bool operator==(const TContextItem &) const = default;
};

// The stack valid at the start of one line.
struct TParserContext {
    std::vector<TContextItem> Items; // bottom first
    int Line = -1;
    int LastTreeLine = -1;
    // No open block can want a fold node before this line (a lower bound:
    // blocks that got a node or closed may leave it early).
    long long NextFoldDue = LLONG_MAX;
    TContextItem &LastItem() { return Items.back(); }
    // The same stack, wherever it was saved: tokenizing on from either gives
    // the same tokens, regions and stacks.
    bool sameStateAs(const TParserContext &o) const { return NextFoldDue == o.NextFoldDue && Items == o.Items; }
    int Count() const { return static_cast<int>(Items.size()); }
};

struct TMatchRec {
    int Starts[kMaxGroups];
    int Ends[kMaxGroups];
    int Count = 0;
    int InnerStart = -1;
    int InnerCount = 0;
    void clear()
    {
        for (int i = 0; i < kMaxGroups; ++i)
            Starts[i] = Ends[i] = -1;
        Count = 0;
        InnerStart = -1;
        InnerCount = 0;
    }
};

} // namespace vandrel::schemes
