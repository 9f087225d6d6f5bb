/*
 * Stores parser stacks compactly and writes them back on demand. push() splits a stack into one
 * entry, one item per context and one record per open block, and restore() rebuilds the same stack
 * from them. Block records link downwards by index, so a context can point into records written by
 * an earlier stack, and stacks are therefore taken off from the end. chains_ caches the records of
 * the last stack for the next push(); truncate() and clear() mark it stale, and push() then
 * rebuilds it from the pools.
 */
#include "SavedStacks.h"

namespace vandrel::schemes {

// True when the block's end, first characters, fold flag and minimum lines are the ones restore()
// derives again from the syntax block. A field added to TOpenBlock has to be tested here or saved
// in Block, or it is lost on restore.
bool TSavedStacks::plainBlock(const TOpenBlock &b)
{
    const TSyntaxBlock *s = b.Block;
    return s && !s->EndNeedsVariables && b.Variables.empty() && !b.BoundEnd && b.End == s->EndRegex.get() &&
           b.EndFirst == &s->EndAccepted && b.Folds == (s->Capture && !b.DontCreateNode) && b.MinLines == s->MinLines;
}

// One open block that is not plain is enough to keep the whole context as a copy, since the
// compact records have no room for its extra state.
bool TSavedStacks::plainItem(const TContextItem &c)
{
    if (!c.SyntaxTail.empty() || !c.Variables.empty() || !c.VariableValid.empty() || c.BoundEnd ||
        c.DefaultAttributes.CustomAttributes)
        return false;
    for (const TOpenBlock &b : c.OpenSyntaxBlocks)
        if (!plainBlock(b))
            return false;
    return true;
}

void TSavedStacks::push(const TParserContext &stack, int line, int lastTreeLine)
{
    Entry e;
    e.Line = line;
    e.LastTreeLine = lastTreeLine;
    e.NextFoldDue = stack.NextFoldDue;
    // The pool sizes before anything is added are where this stack's own records begin; truncate()
    // cuts the pools back to exactly these places.
    e.FirstItem = static_cast<int>(items_.size());
    e.ItemCount = stack.Count();
    e.FirstBlock = static_cast<int>(blocks_.size());
    e.FirstWhole = static_cast<int>(whole_.size());
    const Entry *before = entries_.empty() ? nullptr : &entries_.back();
    for (const TContextItem &c : stack.Items) {
        const int k = static_cast<int>(items_.size()) - e.FirstItem;
        Item &s = items_.emplace_back();
        s.Scheme = c.Scheme;
        s.SchemeEndRule = c.SchemeEndRule;
        s.PartRef = c.PartRef;
        s.PartBlock = c.PartBlock;
        s.EndStops = c.EndStops;
        s.Stops = c.Stops;
        s.EndOfScheme = c.EndOfScheme;
        s.CurrentOpenNode = c.CurrentOpenNode;
        s.ParentNode = c.ParentNode;
        s.SyntaxTailPos = c.SyntaxTailPos;
        s.PartBlockFirstLine = c.PartBlockFirstLine;
        s.PartBlockLastLine = c.PartBlockLastLine;
        s.LowestPending = c.LowestPending;
        s.BackgroundColor = c.DefaultAttributes.BackgroundColor;
        s.TextColor = c.DefaultAttributes.TextColor;
        s.FontStyle = c.DefaultAttributes.FontStyle;
        s.AttributesSet = c.DefaultAttributes.AttributesSet;
        s.PartBlockKind = static_cast<uint8_t>(c.PartBlockKind);
        s.CheckEndParentContext = c.CheckEndParentContext;
        s.NewCodes = c.NewCodes;
        s.OwnsCustomAttributes = c.OwnsCustomAttributes;
        s.BlockCount = 0;
        s.TopBlock = -1;
        s.Whole = -1;
        // A whole copy adds no block records, so the cached chain at this depth is emptied: the
        // next stack must not share blocks with a context that has none in the pool.
        if (!plainItem(c)) {
            s.Whole = static_cast<int>(whole_.size());
            whole_.push_back(c);
            if (static_cast<size_t>(k) < chains_.size())
                chains_[static_cast<size_t>(k)].clear();
            continue;
        }
        const size_t count = c.OpenSyntaxBlocks.size();
        s.BlockCount = static_cast<int>(count);
        // the blocks at the bottom that the same context of the stack kept
        // before has too
        if (chains_.size() <= static_cast<size_t>(k))
            chains_.resize(static_cast<size_t>(k) + 1);
        std::vector<int> &chain = chains_[static_cast<size_t>(k)];
        // No context at this depth in the stack before means nothing to share, even if the cache
        // still holds a chain from a deeper, older stack.
        if (!before || k >= before->ItemCount) {
            chain.clear();
        } else if (!chainsValid_) {
            // Rebuilds the chain after a cut: Below leads from the innermost block down, so the
            // slots are filled from the last to the first.
            const Item &p = items_[static_cast<size_t>(before->FirstItem + k)];
            chain.resize(static_cast<size_t>(p.BlockCount));
            for (int r = p.TopBlock, j = p.BlockCount; j-- > 0; r = blocks_[static_cast<size_t>(r)].Below)
                chain[static_cast<size_t>(j)] = r;
        }
        // Sharing stops at the first difference. With blocks A, B, C kept before and A, B, D now,
        // shared is 2, one record is written for D, and its Below is the record of B.
        size_t shared = 0;
        while (shared < count && shared < chain.size() &&
               blocks_[static_cast<size_t>(chain[shared])].same(c.OpenSyntaxBlocks[shared]))
            ++shared;
        chain.resize(shared);
        int below = shared > 0 ? chain[shared - 1] : -1;
        for (size_t j = shared; j < count; ++j) {
            const TOpenBlock &b = c.OpenSyntaxBlocks[j];
            blocks_.push_back({b.Block, b.StartLine, b.EndLine, below, b.HasNode, b.DontCreateNode});
            below = static_cast<int>(blocks_.size()) - 1;
            chain.push_back(below);
        }
        s.TopBlock = below; // the chunks never move: s is still the record
    }
    entries_.push_back(e);
    chainsValid_ = true;
}

// On an empty list the size wraps to the largest size_t, and truncate() returns without a change.
void TSavedStacks::popBack() { truncate(entries_.size() - 1); }

void TSavedStacks::truncate(size_t n)
{
    if (n >= entries_.size())
        return;
    // e refers into entries_, so the pools are cut before entries_ is resized.
    const Entry &e = entries_[n];
    items_.truncate(static_cast<size_t>(e.FirstItem));
    blocks_.truncate(static_cast<size_t>(e.FirstBlock));
    whole_.erase(whole_.begin() + e.FirstWhole, whole_.end());
    entries_.resize(n);
    chainsValid_ = false;
}

void TSavedStacks::clear()
{
    entries_.clear();
    chainsValid_ = false;
    items_.truncate(0);
    blocks_.truncate(0);
    whole_.clear();
    trim(0);
}

void TSavedStacks::trim(size_t stacks)
{
    // not while the room is half used or more: it would be freed and
    // taken again as the stacks grow
    if (entries_.capacity() <= 2 * stacks || entries_.capacity() <= 2 * entries_.size())
        return;
    entries_.shrink_to_fit();
    items_.shrink_to_fit();
    blocks_.shrink_to_fit();
    whole_.shrink_to_fit();
}

void TSavedStacks::restore(size_t i, TParserContext &into) const
{
    const Entry &e = entries_[i];
    into.Line = e.Line;
    into.LastTreeLine = e.LastTreeLine;
    into.NextFoldDue = e.NextFoldDue;
    into.Items.resize(static_cast<size_t>(e.ItemCount));
    for (int k = 0; k < e.ItemCount; ++k) {
        const Item &s = items_[static_cast<size_t>(e.FirstItem + k)];
        TContextItem &c = into.Items[static_cast<size_t>(k)];
        if (s.Whole >= 0) {
            c = whole_[static_cast<size_t>(s.Whole)];
            continue;
        }
        // into may hold another stack's values, so the fields are written one by one, and the
        // lists that are empty in a plain context are cleared.
        c.CheckEndParentContext = s.CheckEndParentContext;
        c.EndOfScheme = s.EndOfScheme;
        c.Scheme = s.Scheme;
        c.SchemeEndRule = s.SchemeEndRule;
        c.CurrentOpenNode = s.CurrentOpenNode;
        c.ParentNode = s.ParentNode;
        c.SyntaxTail.clear();
        c.SyntaxTailPos = s.SyntaxTailPos;
        c.NewCodes = s.NewCodes;
        c.PartRef = s.PartRef;
        c.PartBlock = s.PartBlock;
        c.PartBlockKind = static_cast<TPartBlockKind>(s.PartBlockKind);
        c.PartBlockFirstLine = s.PartBlockFirstLine;
        c.PartBlockLastLine = s.PartBlockLastLine;
        c.DefaultAttributes.CustomAttributes.reset();
        c.DefaultAttributes.BackgroundColor = s.BackgroundColor;
        c.DefaultAttributes.TextColor = s.TextColor;
        c.DefaultAttributes.FontStyle = s.FontStyle;
        c.DefaultAttributes.AttributesSet = s.AttributesSet;
        c.OwnsCustomAttributes = s.OwnsCustomAttributes;
        c.OpenSyntaxBlocks.resize(static_cast<size_t>(s.BlockCount));
        // Records link from the innermost block down, so the list is filled from its last place to
        // its first.
        int r = s.TopBlock;
        for (size_t j = c.OpenSyntaxBlocks.size(); j-- > 0;) {
            TOpenBlock &ob = c.OpenSyntaxBlocks[j];
            const Block &saved = blocks_[static_cast<size_t>(r)];
            r = saved.Below;
            TSyntaxBlock *syntax = saved.Syntax;
            ob.Block = syntax;
            ob.StartLine = saved.StartLine;
            ob.EndLine = saved.EndLine;
            ob.HasNode = saved.HasNode;
            ob.DontCreateNode = saved.DontCreateNode;
            ob.Variables.clear();
            ob.BoundEnd.reset();
            ob.End = syntax->EndRegex.get();
            ob.EndFirst = &syntax->EndAccepted;
            ob.Folds = syntax->Capture && !saved.DontCreateNode;
            ob.MinLines = syntax->MinLines;
        }
        c.LowestPending = s.LowestPending;
        c.Variables.clear();
        c.VariableValid.clear();
        c.BoundEnd.reset();
        c.Stops = s.Stops;
        c.EndStops = s.EndStops;
    }
}

// Restoring into scratch_ makes this const method change shared state, so two threads must not
// call it on one object at once.
bool TSavedStacks::sameStateAs(size_t i, const TParserContext &stack) const
{
    restore(i, scratch_);
    return scratch_.sameStateAs(stack);
}

} // namespace vandrel::schemes
