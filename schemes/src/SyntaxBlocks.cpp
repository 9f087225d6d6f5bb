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
        const TScheme *s = c.Scheme;
        const bool caseless = s->AllIgnoreCase || (tokenId == FTokenKeyword && s->KeywordsIgnoreCase);
        if (count == 1 && text[0] < kUnitCodes)
            code = unitCodes_[unitRows_[static_cast<size_t>(tokenId)] + (caseless ? kUnitCodes : 0) + text[0]];
        else
            code = contentCode(tokenId, caseless, text, count);
    }
    c.SyntaxTail.push_back(code);
    c.NewCodes = true;
}

uint32_t ParserCore::contentCode(int tokenId, bool caseless, const char16_t *text, int count)
{
    ContentCode *set = nullptr;
    ContentCode want;
    if (count <= kContentCodeUnits) {
        for (int i = 0; i < count; ++i)
            want.units[i / 4] |= static_cast<uint64_t>(text[i]) << (16 * (i % 4));
        want.key = tokenId * 2 + (caseless ? 1 : 0);
        want.count = count;
        const uint64_t h = (want.units[0] ^ (want.units[1] * 31) ^ static_cast<uint64_t>(want.key) << 32 ^
                            static_cast<uint64_t>(count)) * 0x9E3779B97F4A7C15ull;
        set = &contentCodes_[(h >> (64 - kContentCodeSetBits)) * kContentCodeWays];
        for (int w = 0; w < kContentCodeWays; ++w) {
            const ContentCode &s = set[w];
            if (s.key == want.key && s.count == count && s.units[0] == want.units[0] && s.units[1] == want.units[1])
                return s.code;
        }
    }
    const TTokenProps &t = *FTokenProps[static_cast<size_t>(tokenId)];
    const TKeywordMap &map = caseless ? t.ContentMapCI : t.ContentMap;
    const int found = map.Find(text, count);
    const uint32_t code = found >= 0 ? static_cast<uint32_t>(map.IdAt(found)) : FTokenFacts[static_cast<size_t>(tokenId)].ContentID;
    if (set) {
        // the newest first; the oldest of the set goes
        std::copy_backward(set, set + kContentCodeWays - 1, set + kContentCodeWays);
        want.code = code;
        set[0] = want;
    }
    return code;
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
    TOpenBlock &ob = c.OpenSyntaxBlocks.emplace_back(block, first, last, dontCreate);
    if (block->EndNeedsVariables) [[unlikely]]
        bindEnd(ob, m, codes);
    const bool folds = ob.Folds;
    const int index = static_cast<int>(c.OpenSyntaxBlocks.size()) - 1;
    if (folds) {
        c.LowestPending = std::min(c.LowestPending, index);
        st.NextFoldDue = std::min(st.NextFoldDue, static_cast<long long>(first) + block->MinLines);
        if (L_.line >= st.NextFoldDue && foldNodeDue(st))
            markFoldNodes(st, st.Count() - 1, index);
    }
}

void ParserCore::bindEnd(TOpenBlock &ob, const RegexMatch &m, const uint32_t *codes)
{
    TSyntaxBlock *block = ob.Block;
    for (int g = 0; g < block->StartRegex->groupCount(); ++g) {
        std::vector<uint32_t> v;
        if (m.starts[g] >= 0)
            v.assign(codes + m.starts[g], codes + m.ends[g]);
        ob.Variables.push_back(std::move(v));
    }
    ob.BoundEnd = bindBlockEnd(block, ob.Variables);
    ob.End = ob.BoundEnd.get();
    ob.EndFirst = ob.BoundEnd ? &ob.BoundEnd->firstChars() : &block->EndAccepted;
}

void ParserCore::closeInnermostBlock(TParserContext &st, int endLine)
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
        FParseTree.CommitLastNode(n, endLine, L_.line);
    }
    c.OpenSyntaxBlocks.pop_back();
    if (c.LowestPending >= static_cast<int>(c.OpenSyntaxBlocks.size()))
        c.LowestPending = INT_MAX;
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
    // Opening and closing blocks leave the codes as they are: they are read
    // in place, and where the scan stands is written back once.
    const uint32_t *const tail = c.SyntaxTail.data();
    const int size = static_cast<int>(c.SyntaxTail.size());
    int pos = c.SyntaxTailPos;
    RegexMatch m;
    // How far a match of `used` moves the scan, `group` being the group that
    // ends what the block's start or end takes.
    auto advance = [&](const CodeRegex *used, int group) {
        const int usedGroups = used ? used->groupCount() : 1;
        const int n = (group < usedGroups && m.starts[group] >= 0) ? m.ends[group] : m.ends[0];
        return n < 1 ? 1 : n; // an empty match never holds the scan
    };
    while (pos < size) {
        const uint32_t *codes = tail + pos;
        const int count = size - pos;
        CodeRegex::Result r = CodeRegex::NoMatch;
        const CodeRegex *used = nullptr;
        if (c.PartBlockKind == TPartBlockKind::pbNothing) {
            // Nothing under way: what matches whole here is opened or closed
            // at once; only a match the codes so far leave open is noted.
            if (!c.OpenSyntaxBlocks.empty()) {
                TOpenBlock &ob = c.OpenSyntaxBlocks.back();
                const CodeRegex *end = ob.End;
                if (end && ob.EndFirst->accepts(codes[0])) {
                    r = end->match(codes, count, m);
                    if (r == CodeRegex::Match) {
                        // measured first: closing may free a bound end
                        pos += advance(end, ob.Block->EndGroupUsed);
                        closeInnermostBlock(st, line);
                        continue;
                    }
                    if (r == CodeRegex::NeedMore) {
                        c.PartBlockKind = TPartBlockKind::pbEnd;
                        c.PartBlock = ob.Block;
                        c.PartBlockFirstLine = c.PartBlockLastLine = line;
                        break;
                    }
                }
            }
            for (TRuleRef *ref = c.Scheme->SynBlocksHash.GetRuleChain(codes[0]); ref; ref = ref->Next) {
                r = ref->BlockStart->match(codes, count, m);
                if (r == CodeRegex::Match) {
                    TSyntaxBlock *b = ref->SynBlock;
                    const int endsHere = FParseTree.LineEndToNode(line);
                    pos += advance(ref->BlockStart, b->StartGroupUsed);
                    openBlock(st, b, m, codes, line, line, endsHere >= 0);
                    break;
                }
                if (r == CodeRegex::NeedMore) {
                    c.PartBlockKind = TPartBlockKind::pbStart;
                    c.PartRef = ref;
                    c.PartBlockFirstLine = c.PartBlockLastLine = line;
                    break;
                }
            }
            if (r == CodeRegex::NoMatch)
                ++pos;
            if (r == CodeRegex::NeedMore)
                break;
            continue;
        }
        // A start or an end met on an earlier line, or in codes that came
        // before, is under way.
        if (c.PartBlockKind == TPartBlockKind::pbStart) {
            used = c.PartRef->BlockStart;
            r = used->match(codes, count, m);
        } else {
            used = c.OpenSyntaxBlocks.empty() ? nullptr : c.OpenSyntaxBlocks.back().End;
            r = used ? used->match(codes, count, m) : CodeRegex::NoMatch;
        }
        if (r == CodeRegex::NoMatch) {
            if (c.PartBlockKind == TPartBlockKind::pbStart && c.PartRef && c.PartRef->Next) {
                c.PartRef = c.PartRef->Next;
                continue;
            }
            ++pos;
            forget();
            continue;
        }
        if (r == CodeRegex::NeedMore)
            break;
        c.PartBlockLastLine = line;
        if (c.PartBlockKind == TPartBlockKind::pbStart) {
            TSyntaxBlock *b = c.PartRef->SynBlock;
            int endsHere = FParseTree.LineEndToNode(c.PartBlockFirstLine);
            pos += advance(used, b->StartGroupUsed);
            int first = c.PartBlockFirstLine, last = c.PartBlockLastLine;
            forget();
            openBlock(st, b, m, codes, first, last, endsHere >= 0);
        } else {
            pos += advance(used, c.OpenSyntaxBlocks.empty() ? 0 : c.OpenSyntaxBlocks.back().Block->EndGroupUsed);
            closeInnermostBlock(st, line);
            forget();
        }
    }
    if (closing) {
        while (!c.OpenSyntaxBlocks.empty()) {
            if (c.PartBlockKind != TPartBlockKind::pbEnd)
                c.PartBlockFirstLine = line;
            c.PartBlockKind = TPartBlockKind::pbEnd;
            c.PartBlock = c.OpenSyntaxBlocks.back().Block;
            c.PartBlockLastLine = line;
            closeInnermostBlock(st, line);
        }
        forget();
    }
    if (pos >= size) {
        c.SyntaxTail.clear();
        pos = 0;
        if (c.PartBlockKind != TPartBlockKind::pbNothing)
            forget();
    } else if (pos > 0) {
        c.SyntaxTail.erase(c.SyntaxTail.begin(), c.SyntaxTail.begin() + pos);
        pos = 0;
    }
    c.SyntaxTailPos = pos;
    if (static_cast<int>(c.SyntaxTail.size()) > c.Scheme->SyntaxTailMaxLength) {
        c.SyntaxTail.clear();
        c.SyntaxTailPos = 0;
        forget();
    }
    c.NewCodes = false;
}

bool ParserCore::markFoldNodes(TParserContext &st, int x, int i)
{
    // No node is made while a context below is in the middle of matching a
    // block's start or end.
    for (int k = 0; k < x; ++k)
        if (st.Items[static_cast<size_t>(k)].PartBlockKind != TPartBlockKind::pbNothing)
            return false;
    // From block i of context x down to the bottom of the stack: a block
    // wants a node when it has lasted long enough, or when the block right
    // above it wants one. Blocks below a context's lowest one waiting for a
    // node want none, and pass on none.
    std::vector<std::pair<int, int>> &wanting = foldWanting_;
    wanting.clear();
    bool force = false;
    for (int k = x; k >= 0; --k) {
        TContextItem &item = st.Items[static_cast<size_t>(k)];
        const int top = k == x ? i : static_cast<int>(item.OpenSyntaxBlocks.size()) - 1;
        const int low = item.LowestPending;
        for (int j = top; j >= low; --j) {
            const TOpenBlock &b = item.OpenSyntaxBlocks[static_cast<size_t>(j)];
            const bool wants =
                b.Folds && !b.HasNode && (force || static_cast<long long>(L_.line) - b.StartLine >= b.MinLines);
            if (wants)
                wanting.emplace_back(k, j);
            force = wants;
        }
        if (top < 0 || low > 0 || low > top)
            force = false;
    }
    // Made from the bottom up: each node's parent is the one made before it.
    for (auto w = wanting.rbegin(); w != wanting.rend(); ++w) {
        const int k = w->first, j = w->second;
        TContextItem &me = st.Items[static_cast<size_t>(k)];
        int parent = me.ParentNode;
        for (int m = k - 1; parent < 0 && m >= 0; --m)
            parent = st.Items[static_cast<size_t>(m)].ParentNode;
        if (parent < 0)
            parent = TParserTree::Root;
        TOpenBlock &b = me.OpenSyntaxBlocks[static_cast<size_t>(j)];
        int node = FParseTree.AddAsLast(parent, b.StartLine, L_.line);
        FParseTree.setSchemeParent(node, me.CurrentOpenNode);
        me.CurrentOpenNode = node;
        me.ParentNode = node;
        b.HasNode = true;
        if (me.LowestPending == j) {
            me.LowestPending = INT_MAX;
            for (int m = j + 1; m < static_cast<int>(me.OpenSyntaxBlocks.size()); ++m) {
                const TOpenBlock &up = me.OpenSyntaxBlocks[static_cast<size_t>(m)];
                if (up.Folds && !up.HasNode) {
                    me.LowestPending = m;
                    break;
                }
            }
        }
    }
    return true;
}

bool ParserCore::foldNodeDue(TParserContext &st) const
{
    // A node is made only for a block that has lasted long enough (blocks
    // below it follow it); while no block has, looking for one does nothing.
    if (L_.line < st.NextFoldDue)
        return false;
    long long next = LLONG_MAX;
    for (const TContextItem &item : st.Items) {
        const auto &open = item.OpenSyntaxBlocks;
        for (size_t j = static_cast<size_t>(std::min<int>(item.LowestPending, static_cast<int>(open.size())));
             j < open.size(); ++j) {
            const TOpenBlock &b = open[j];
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
    // The topmost block waiting for a node, in the topmost context where
    // nodes can be made now.
    for (int x = st.Count() - 1; x >= 0; --x) {
        const TContextItem &item = st.Items[static_cast<size_t>(x)];
        const auto &open = item.OpenSyntaxBlocks;
        for (int i = static_cast<int>(open.size()) - 1; i >= item.LowestPending; --i) {
            const TOpenBlock &b = open[static_cast<size_t>(i)];
            if (b.Folds && !b.HasNode) {
                if (markFoldNodes(st, x, i))
                    return;
                break; // none of this context's blocks can have one yet
            }
        }
    }
}

} // namespace vandrel::schemes
