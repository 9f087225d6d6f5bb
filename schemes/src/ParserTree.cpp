#include "ParserTree.h"

#include <algorithm>

namespace vandrel::schemes {

void TParserTree::dropLast()
{
    int cap = 0;
    if (int *block = nodes_.back().Childs.release(&cap))
        spareBlocks_.push_back({block, cap});
    nodes_.pop_back();
}

void TParserTree::freeSpareBlocks()
{
    for (const SpareBlock &b : spareBlocks_)
        delete[] b.block;
    spareBlocks_.clear();
}

void TParserTree::growChildren(TChildList &siblings)
{
    const int want = siblings.capacity() * 2;
    // the last spare block that is large enough, else a new one
    int *block = nullptr;
    int cap = want;
    for (size_t i = spareBlocks_.size(); i-- > 0;) {
        if (spareBlocks_[i].cap >= want) {
            block = spareBlocks_[i].block;
            cap = spareBlocks_[i].cap;
            spareBlocks_[i] = spareBlocks_.back();
            spareBlocks_.pop_back();
            break;
        }
        if (spareBlocks_.size() - i >= 8)
            break; // looked far enough: the latest spares are the likeliest
    }
    if (!block)
        block = new int[static_cast<size_t>(want)];
    siblings.grow(block, cap);
}

void TParserTree::reserveLines(int lines)
{
    startFirst_.reserveLines(lines);
    endLast_.reserveLines(lines);
}

void TParserTree::Clear()
{
    freeSpareBlocks();
    nodes_.clear();
    nodes_.push_back(TParserNode{});
    commits_.clear();
    startFirst_.clear();
    endLast_.clear();
    LastKnownLine = -1;
    markDirty(0);
}

int TParserTree::AddAsLast(int parent, int line, int parseLine)
{
    if (parent < 0 || parent >= static_cast<int>(nodes_.size()))
        parent = Root;
    const int id = static_cast<int>(nodes_.size());
    TParserNode &n = nodes_.emplace_back();
    n.StartLine = line;
    n.Parent = parent;
    n.madeAtLine = parseLine;
    addChild(parent, id);
    if (line >= 0) {
        const int first = startFirst_.get(line);
        if (first < 0) {
            startFirst_.set(line, id);
        } else {
            int x = first;
            while (nodes_[x].NextSameStart >= 0)
                x = nodes_[x].NextSameStart;
            nodes_[x].NextSameStart = id;
        }
    }
    LastKnownLine = line;
    markDirty(line);
    return id;
}

void TParserTree::CommitLastNode(int node, int endLine, int parseLine)
{
    if (node <= Root || node >= static_cast<int>(nodes_.size()))
        return;
    if (nodes_[node].EndLine >= 0) {
        // committed again: only the latest end counts, and the lines after
        // the earlier end change depth as well
        markDirty(nodes_[node].EndLine + 1);
        unlinkEnd(node);
    }
    nodes_[node].EndLine = endLine;
    if (endLine >= 0) {
        nodes_[node].PrevSameEnd = endLast_.get(endLine);
        endLast_.set(endLine, node);
    }
    commits_.push_back({node, parseLine, endLine});
    LastKnownLine = endLine;
    markDirty(endLine + 1);
}

void TParserTree::unlinkStart(int id)
{
    const int line = nodes_[id].StartLine;
    if (line < 0)
        return;
    const int first = startFirst_.get(line);
    if (first == id) {
        startFirst_.set(line, nodes_[id].NextSameStart);
    } else {
        for (int x = first; x >= 0; x = nodes_[x].NextSameStart) {
            if (nodes_[x].NextSameStart == id) {
                nodes_[x].NextSameStart = nodes_[id].NextSameStart;
                break;
            }
        }
    }
    nodes_[id].NextSameStart = -1;
}

void TParserTree::unlinkEnd(int id)
{
    const int line = nodes_[id].EndLine;
    if (line < 0)
        return;
    const int last = endLast_.get(line);
    if (last == id) {
        endLast_.set(line, nodes_[id].PrevSameEnd);
    } else {
        for (int x = last; x >= 0; x = nodes_[x].PrevSameEnd) {
            if (nodes_[x].PrevSameEnd == id) {
                nodes_[x].PrevSameEnd = nodes_[id].PrevSameEnd;
                break;
            }
        }
    }
    nodes_[id].PrevSameEnd = -1;
}

void TParserTree::KillMadeFrom(int parseLine)
{
    // Both lists grow in parse order: where their first entries go, all go
    // (a page parsed again from the top), without unlinking them one by one.
    if ((commits_.empty() || commits_.front().parseLine >= parseLine) &&
        (nodes_.size() <= 1 || nodes_[1].madeAtLine >= parseLine)) {
        for (size_t i = 0; i < commits_.size(); ++i) {
            const Commit &c = commits_[i];
            markDirty(c.endLine + 1);
            nodes_[static_cast<size_t>(c.node)].EndLine = -1;
        }
        for (size_t i = 1; i < nodes_.size(); ++i)
            markDirty(nodes_[i].StartLine);
        commits_.clear();
        // the last made first, as when they go one by one: the parse that
        // follows gets their memory back in the same order
        while (nodes_.size() > 1)
            dropLast();
        nodes_[Root].Childs.clear();
        startFirst_.clear();
        endLast_.clear();
        LastKnownLine = -1;
        return;
    }
    while (!commits_.empty() && commits_.back().parseLine >= parseLine) {
        const Commit c = commits_.back();
        TParserNode &n = nodes_[c.node];
        if (n.EndLine >= 0)
            unlinkEnd(c.node);
        // the end this commit gave: a node committed twice has lost its
        // later end already
        markDirty(c.endLine + 1);
        n.EndLine = -1;
        commits_.pop_back();
    }
    // The nodes that go: the last ones, from `kept` on. A node whose parent
    // goes too leaves its parent's list of children as it is (the list goes
    // with the parent): only the first of a page's nested nodes to go are
    // looked for in lists that stay.
    size_t kept = nodes_.size();
    while (kept > 1 && nodes_[kept - 1].madeAtLine >= parseLine)
        --kept;
    while (nodes_.size() > kept) {
        int id = static_cast<int>(nodes_.size()) - 1;
        TParserNode &n = nodes_.back();
        if (static_cast<size_t>(n.Parent) < kept)
            nodes_[static_cast<size_t>(n.Parent)].Childs.eraseLast(id);
        if (n.EndLine >= 0)
            unlinkEnd(id); // committed before parseLine though made after: cannot stay listed
        unlinkStart(id);
        markDirty(n.StartLine);
        dropLast();
    }
    LastKnownLine = commits_.empty() ? -1 : nodes_[commits_.back().node].EndLine;
    if (nodes_.size() > 1 && nodes_.back().StartLine > LastKnownLine)
        LastKnownLine = nodes_.back().StartLine;
}

// Both lists grow in parse order: an invalidation cuts them back first.
bool TParserTree::madeAt(int parseLine) const
{
    const size_t node = nodes_.lowerBound(1, parseLine, [](const TParserNode &n, int l) { return n.madeAtLine < l; });
    return node < nodes_.size() && nodes_[node].madeAtLine == parseLine;
}

std::vector<std::pair<int, int>> TParserTree::closingsAt(int parseLine) const
{
    size_t i = commits_.lowerBound(0, parseLine, [](const Commit &c, int l) { return c.parseLine < l; });
    std::vector<std::pair<int, int>> out;
    for (; i < commits_.size() && commits_[i].parseLine == parseLine; ++i)
        out.emplace_back(commits_[i].node, nodes_[static_cast<size_t>(commits_[i].node)].EndLine);
    return out;
}

std::vector<std::pair<int, int>> TParserTree::closingsFrom(int count) const
{
    std::vector<std::pair<int, int>> out;
    for (size_t i = static_cast<size_t>(count); i < commits_.size(); ++i)
        out.emplace_back(commits_[i].node, nodes_[static_cast<size_t>(commits_[i].node)].EndLine);
    return out;
}

std::vector<int> TParserTree::endChain(int line) const
{
    std::vector<int> out;
    for (int x = endLast_.get(line); x >= 0; x = nodes_[static_cast<size_t>(x)].PrevSameEnd)
        out.push_back(x);
    return out;
}

void TParserTree::dropCommitsFrom(int count, int lastKnownLine)
{
    commits_.truncate(static_cast<size_t>(count));
    LastKnownLine = lastKnownLine;
}

int TParserTree::FindParent(int line) const
{
    int x = Root;
    for (;;) {
        const auto &ch = nodes_[x].Childs;
        // last child whose start line is at most the line
        auto it = std::upper_bound(ch.begin(), ch.end(), line,
                                   [this](int l, int id) { return l < nodes_[id].StartLine; });
        if (it == ch.begin())
            return x;
        const TParserNode &c = nodes_[*(it - 1)];
        if (c.StartLine < line && (c.EndLine < 0 || c.EndLine >= line))
            x = *(it - 1);
        else
            return x;
    }
}

int TParserTree::depthOf(int node) const
{
    int d = 0;
    while (node > Root) {
        ++d;
        node = nodes_[node].Parent;
    }
    return d;
}

void TParserTree::depthsOf(int first, int last, int *out) const
{
    if (first > last)
        return;
    auto before = [this](int line, int id) { return line < nodes_[id].StartLine; };
    // Each level of the path to the current line's parent, with the place of
    // the first child starting after that line (what FindParent searches
    // for). Lines only grow, so that place only moves on: where the children
    // are in line order it is found by stepping, elsewhere by searching again.
    // Each level keeps the first later line where what it decides may differ
    // (a child starts, the child held ends, or a search is due), and the
    // least of those down to it: the levels above the first one due keep
    // their place and their child, so a line starts looking at that level.
    struct Frame {
        int node;
        size_t next;
        bool ordered;
        int due = INT_MAX;   // this level's own
        int dueTo = INT_MAX; // the least of the levels down to this one
    };
    std::vector<Frame> path;
    auto enter = [&](int node, int line) {
        const auto &ch = nodes_[node].Childs;
        const bool ordered = std::is_sorted(ch.begin(), ch.end(),
                                            [this](int a, int b) { return nodes_[a].StartLine < nodes_[b].StartLine; });
        const size_t next = static_cast<size_t>(std::upper_bound(ch.begin(), ch.end(), line, before) - ch.begin());
        path.push_back({node, next, ordered});
    };
    enter(Root, first);
    for (int line = first; line <= last;) {
        size_t level = 0;
        while (level + 1 < path.size() && path[level].due > line)
            ++level;
        for (;;) {
            Frame &f = path[level];
            const auto &ch = nodes_[f.node].Childs;
            int due = INT_MAX;
            if (f.ordered) {
                while (f.next < ch.size() && nodes_[ch[f.next]].StartLine <= line)
                    ++f.next;
                if (f.next < ch.size())
                    due = nodes_[ch[f.next]].StartLine;
            } else {
                f.next = static_cast<size_t>(std::upper_bound(ch.begin(), ch.end(), line, before) - ch.begin());
                due = line + 1;
            }
            bool descend = false;
            int child = -1;
            if (f.next > 0) {
                child = ch[f.next - 1];
                const TParserNode &c = nodes_[child];
                if (c.StartLine < line && (c.EndLine < 0 || c.EndLine >= line)) {
                    descend = true;
                    if (c.EndLine >= 0)
                        due = std::min(due, c.EndLine + 1);
                } else if (c.StartLine >= line) {
                    due = line + 1;
                }
            }
            f.due = due;
            f.dueTo = std::min(due, level > 0 ? path[level - 1].dueTo : INT_MAX);
            if (!descend)
                break;
            ++level;
            if (level < path.size() && path[level].node == child)
                continue;
            path.resize(level);
            enter(child, line);
        }
        path.resize(level + 1);
        const int until = path[level].dueTo;
        const int to = std::min(last, until - 1);
        std::fill(out + (line - first), out + (to - first) + 1, static_cast<int>(level));
        line = to + 1;
    }
}

} // namespace vandrel::schemes
