// Syntax tails, open syntax blocks and fold regions.
#include "ParserCore.h"

#include <algorithm>

namespace vandrel::schemes {

void ParserCore::addCode(TParserContext &st, int tokenId, const char16_t *text, int count)
{
    if (!L_.fresh || tokenId < 0)
        return;
    TContextItem &c = st.LastItem();
    TScheme *s = c.Scheme;
    if (!s->hasSyntaxBlocks() || s->skips(tokenId))
        return;
    pushCode(c, tokenId, text, count);
}

void ParserCore::pushCode(TContextItem &c, int tokenId, const char16_t *text, int count)
{
    const TokenFacts &f = FTokenFacts[static_cast<size_t>(tokenId)];
    uint32_t code = f.ContentID;
    if (text && count >= 0 && f.HasContent) {
        const TTokenProps &t = *FTokenProps[static_cast<size_t>(tokenId)];
        const TScheme *s = c.Scheme;
        const bool ci = s->AllIgnoreCase || (tokenId == FTokenKeyword && s->KeywordsIgnoreCase);
        const TKeywordMap &map = ci ? t.ContentMapCI : t.ContentMap;
        int found = map.Find(text, count);
        if (found >= 0)
            code = static_cast<uint32_t>(map.IdAt(found));
    }
    c.SyntaxTail.push_back(code);
    c.NewCodes = true;
}

std::shared_ptr<const CodeRegex> ParserCore::bindBlockEnd(TSyntaxBlock *b, const std::vector<std::vector<uint32_t>> &vars)
{
    std::vector<uint32_t> key;
    for (const auto &v : vars) {
        key.push_back(static_cast<uint32_t>(v.size()));
        key.insert(key.end(), v.begin(), v.end());
    }
    auto k = std::make_pair(static_cast<const void *>(b), key);
    auto it = boundBlocks_.find(k);
    if (it != boundBlocks_.end())
        return it->second;
    if (boundBlocks_.size() > 4096)
        boundBlocks_.clear();
    QString error;
    std::shared_ptr<const CodeRegex> re;
    try {
        re.reset(CodeRegex::compile(
                     b->EndExpression, [this](const QString &name) { return ResolveCode(name); },
                     [&](int n, std::vector<uint32_t> &codes) {
                         if (n >= static_cast<int>(vars.size()))
                             return false;
                         codes = vars[static_cast<size_t>(n)];
                         return true;
                     },
                     &error)
                     .release());
    } catch (const ELMDEditParserError &) {
    }
    boundBlocks_.emplace(k, re);
    return re;
}

void ParserCore::openBlock(TParserContext &st, TSyntaxBlock *block, const RegexMatch &m, const uint32_t *codes,
                           int first, int last, bool dontCreate)
{
    // Blocks nested deeper than this are not followed: each line's work and
    // each stack kept for later lines grow with the blocks open, so that a
    // file of many thousand unclosed elements took minutes and gigabytes.
    constexpr size_t kMaxOpenBlocks = 256;
    size_t open = 0;
    for (const TContextItem &item : st.Items)
        open += item.OpenSyntaxBlocks.size();
    if (open >= kMaxOpenBlocks)
        return;
    TContextItem &c = st.LastItem();
    TOpenBlock ob;
    ob.Block = block;
    ob.StartLine = first;
    ob.EndLine = last;
    ob.DontCreateNode = dontCreate;
    if (block->EndNeedsVariables) {
        for (int g = 0; g < block->StartRegex->groupCount(); ++g) {
            std::vector<uint32_t> v;
            if (m.starts[g] >= 0)
                v.assign(codes + m.starts[g], codes + m.ends[g]);
            ob.Variables.push_back(std::move(v));
        }
        ob.BoundEnd = bindBlockEnd(block, ob.Variables);
    }
    ob.Folds = block->Capture && !dontCreate;
    ob.MinLines = block->MinLines;
    ob.End = block->EndNeedsVariables ? ob.BoundEnd.get() : block->EndRegex.get();
    ob.EndFirst = block->EndNeedsVariables && ob.BoundEnd ? &ob.BoundEnd->firstChars() : &block->EndAccepted;
    c.OpenSyntaxBlocks.push_back(std::move(ob));
    if (block->Capture && !dontCreate)
        st.NextFoldDue = std::min(st.NextFoldDue, static_cast<long long>(first) + block->MinLines);
    if (block->Capture && !dontCreate && foldNodeDue(st))
        markFoldNodes(st, st.Count() - 1, static_cast<int>(c.OpenSyntaxBlocks.size()) - 1, false);
}

void ParserCore::closeInnermostBlock(TParserContext &st)
{
    TContextItem &c = st.LastItem();
    if (c.OpenSyntaxBlocks.empty())
        return;
    TOpenBlock &ob = c.OpenSyntaxBlocks.back();
    if (ob.HasNode && c.CurrentOpenNode > 0 && c.CurrentOpenNode < FParseTree.nodeCount()) {
        int n = c.CurrentOpenNode;
        const TParserNode &node = FParseTree.node(n);
        c.CurrentOpenNode = node.SchemeParent;
        c.ParentNode = node.Parent;
        FParseTree.CommitLastNode(n, c.PartBlockLastLine, L_.line);
    }
    c.OpenSyntaxBlocks.pop_back();
}

void ParserCore::matchSyntaxTail(TParserContext &st, bool closing)
{
    TContextItem &c = st.LastItem();
    const int line = L_.line;
    auto forget = [&]() {
        c.PartBlockKind = TPartBlockKind::pbNothing;
        c.PartRef = nullptr;
        c.PartBlock = nullptr;
        c.PartBlockFirstLine = c.PartBlockLastLine = -1;
    };
    RegexMatch m;
    while (c.SyntaxTailPos < static_cast<int>(c.SyntaxTail.size())) {
        const uint32_t *codes = c.SyntaxTail.data() + c.SyntaxTailPos;
        const int count = static_cast<int>(c.SyntaxTail.size()) - c.SyntaxTailPos;
        CodeRegex::Result r = CodeRegex::NoMatch;
        const CodeRegex *used = nullptr;
        if (c.PartBlockKind == TPartBlockKind::pbStart) {
            used = c.PartRef->BlockStart;
            r = used->match(codes, count, m);
        } else if (c.PartBlockKind == TPartBlockKind::pbEnd) {
            used = c.OpenSyntaxBlocks.empty() ? nullptr : c.OpenSyntaxBlocks.back().End;
            r = used ? used->match(codes, count, m) : CodeRegex::NoMatch;
        } else {
            if (!c.OpenSyntaxBlocks.empty()) {
                TOpenBlock &ob = c.OpenSyntaxBlocks.back();
                const CodeRegex *end = ob.End;
                if (end && ob.EndFirst->accepts(codes[0])) {
                    r = end->match(codes, count, m);
                    if (r != CodeRegex::NoMatch) {
                        c.PartBlockKind = TPartBlockKind::pbEnd;
                        c.PartBlock = ob.Block;
                        c.PartBlockFirstLine = c.PartBlockLastLine = line;
                        used = end;
                    }
                }
            }
            if (c.PartBlockKind == TPartBlockKind::pbNothing) {
                for (TRuleRef *ref = c.Scheme->SynBlocksHash.GetRuleChain(codes[0]); ref; ref = ref->Next) {
                    r = ref->BlockStart->match(codes, count, m);
                    if (r != CodeRegex::NoMatch) {
                        c.PartBlockKind = TPartBlockKind::pbStart;
                        c.PartRef = ref;
                        c.PartBlockFirstLine = c.PartBlockLastLine = line;
                        used = ref->BlockStart;
                        break;
                    }
                }
            }
        }
        if (r == CodeRegex::NoMatch) {
            if (c.PartBlockKind == TPartBlockKind::pbStart && c.PartRef && c.PartRef->Next) {
                c.PartRef = c.PartRef->Next;
                continue;
            }
            ++c.SyntaxTailPos;
            forget();
            continue;
        }
        if (r == CodeRegex::NeedMore)
            break;
        const int usedGroups = used ? used->groupCount() : 1;
        c.PartBlockLastLine = line;
        int group = 0;
        if (c.PartBlockKind == TPartBlockKind::pbStart) {
            TSyntaxBlock *b = c.PartRef->SynBlock;
            int endsHere = FParseTree.LineEndToNode(c.PartBlockFirstLine);
            group = b->StartGroupUsed;
            int first = c.PartBlockFirstLine, last = c.PartBlockLastLine;
            forget();
            openBlock(st, b, m, codes, first, last, endsHere >= 0);
        } else {
            group = c.OpenSyntaxBlocks.empty() ? 0 : c.OpenSyntaxBlocks.back().Block->EndGroupUsed;
            closeInnermostBlock(st);
            forget();
        }
        int advance = (group < usedGroups && m.starts[group] >= 0) ? m.ends[group] : m.ends[0];
        if (advance < 1)
            advance = 1; // an empty match never holds the scan
        c.SyntaxTailPos += advance;
    }
    if (closing) {
        while (!c.OpenSyntaxBlocks.empty()) {
            if (c.PartBlockKind != TPartBlockKind::pbEnd)
                c.PartBlockFirstLine = line;
            c.PartBlockKind = TPartBlockKind::pbEnd;
            c.PartBlock = c.OpenSyntaxBlocks.back().Block;
            c.PartBlockLastLine = line;
            closeInnermostBlock(st);
        }
        forget();
    }
    const int size = static_cast<int>(c.SyntaxTail.size());
    if (c.SyntaxTailPos >= size) {
        c.SyntaxTail.clear();
        c.SyntaxTailPos = 0;
        if (c.PartBlockKind != TPartBlockKind::pbNothing)
            forget();
    } else if (c.SyntaxTailPos > 0) {
        c.SyntaxTail.erase(c.SyntaxTail.begin(), c.SyntaxTail.begin() + c.SyntaxTailPos);
        c.SyntaxTailPos = 0;
    }
    if (static_cast<int>(c.SyntaxTail.size()) > c.Scheme->SyntaxTailMaxLength) {
        c.SyntaxTail.clear();
        c.SyntaxTailPos = 0;
        forget();
    }
    c.NewCodes = false;
}

bool ParserCore::markFoldNodes(TParserContext &st, int x, int i, bool force)
{
    TContextItem &ctx = st.Items[static_cast<size_t>(x)];
    bool wants = false;
    if (i >= 0 && i < static_cast<int>(ctx.OpenSyntaxBlocks.size())) {
        const TOpenBlock &b = ctx.OpenSyntaxBlocks[static_cast<size_t>(i)];
        wants = b.Folds && !b.HasNode && (force || static_cast<long long>(L_.line) - b.StartLine >= b.MinLines);
    }
    bool ready;
    if (i > 0) {
        ready = markFoldNodes(st, x, i - 1, wants);
    } else if (x == 0) {
        ready = true;
    } else {
        TContextItem &enc = st.Items[static_cast<size_t>(x - 1)];
        if (enc.PartBlockKind != TPartBlockKind::pbNothing)
            ready = false;
        else
            ready = markFoldNodes(st, x - 1, static_cast<int>(enc.OpenSyntaxBlocks.size()) - 1, wants);
    }
    if (wants && ready) {
        TContextItem &me = st.Items[static_cast<size_t>(x)];
        int parent = me.ParentNode;
        for (int k = x - 1; parent < 0 && k >= 0; --k)
            parent = st.Items[static_cast<size_t>(k)].ParentNode;
        if (parent < 0)
            parent = TParserTree::Root;
        TOpenBlock &b = me.OpenSyntaxBlocks[static_cast<size_t>(i)];
        int node = FParseTree.AddAsLast(parent, b.StartLine, L_.line);
        FParseTree.setSchemeParent(node, me.CurrentOpenNode);
        me.CurrentOpenNode = node;
        me.ParentNode = node;
        b.HasNode = true;
    }
    return ready;
}

bool ParserCore::foldNodeDue(TParserContext &st) const
{
    // A node is made only for a block that has lasted long enough (blocks
    // below it follow it); while no block has, looking for one does nothing.
    if (L_.line < st.NextFoldDue)
        return false;
    long long next = LLONG_MAX;
    for (const TContextItem &item : st.Items) {
        for (const TOpenBlock &b : item.OpenSyntaxBlocks) {
            if (!b.Folds || b.HasNode)
                continue;
            const long long due = static_cast<long long>(b.StartLine) + b.MinLines;
            if (L_.line >= due)
                return true;
            next = std::min(next, due);
        }
    }
    st.NextFoldDue = next;
    return false;
}

void ParserCore::makePendingFoldNodes(TParserContext &st)
{
    if (!foldNodeDue(st))
        return;
    for (int x = st.Count() - 1; x >= 0; --x) {
        auto &open = st.Items[static_cast<size_t>(x)].OpenSyntaxBlocks;
        for (int i = static_cast<int>(open.size()) - 1; i >= 0; --i) {
            const TOpenBlock &b = open[static_cast<size_t>(i)];
            if (b.Folds && !b.HasNode)
                if (markFoldNodes(st, x, i, false))
                    return;
        }
    }
}

} // namespace vandrel::schemes
