#include "ParserTree.h"

#include <algorithm>

namespace vandrel::schemes {

void TParserTree::Clear()
{
    nodes_.clear();
    nodes_.push_back(TParserNode{});
    commits_.clear();
    starts_.clear();
    ends_.clear();
    LastKnownLine = -1;
    markDirty(0);
}

int TParserTree::AddAsLast(int parent, int line, int parseLine)
{
    if (parent < 0 || parent >= static_cast<int>(nodes_.size()))
        parent = Root;
    TParserNode n;
    n.StartLine = line;
    n.Parent = parent;
    n.madeAtLine = parseLine;
    int id = static_cast<int>(nodes_.size());
    nodes_.push_back(std::move(n));
    nodes_[parent].Childs.push_back(id);
    starts_[line].push_back(id);
    LastKnownLine = line;
    markDirty(line);
    return id;
}

void TParserTree::CommitLastNode(int node, int endLine, int parseLine)
{
    if (node <= Root || node >= static_cast<int>(nodes_.size()))
        return;
    nodes_[node].EndLine = endLine;
    ends_[endLine].push_back(node);
    commits_.push_back({node, parseLine});
    LastKnownLine = endLine;
    markDirty(endLine + 1);
}

void TParserTree::KillMadeFrom(int parseLine)
{
    while (!commits_.empty() && commits_.back().parseLine >= parseLine) {
        TParserNode &n = nodes_[commits_.back().node];
        auto it = ends_.find(n.EndLine);
        if (it != ends_.end()) {
            auto &v = it->second;
            auto pos = std::find(v.rbegin(), v.rend(), commits_.back().node);
            if (pos != v.rend())
                v.erase(std::next(pos).base());
            if (v.empty())
                ends_.erase(it);
        }
        markDirty(n.EndLine + 1);
        n.EndLine = -1;
        commits_.pop_back();
    }
    while (nodes_.size() > 1 && nodes_.back().madeAtLine >= parseLine) {
        int id = static_cast<int>(nodes_.size()) - 1;
        TParserNode &n = nodes_.back();
        auto &siblings = nodes_[n.Parent].Childs;
        auto pos = std::find(siblings.rbegin(), siblings.rend(), id);
        if (pos != siblings.rend())
            siblings.erase(std::next(pos).base());
        auto it = starts_.find(n.StartLine);
        if (it != starts_.end()) {
            auto &v = it->second;
            v.erase(std::remove(v.begin(), v.end(), id), v.end());
            if (v.empty())
                starts_.erase(it);
        }
        markDirty(n.StartLine);
        nodes_.pop_back();
    }
    LastKnownLine = -1;
    for (const Commit &c : commits_)
        LastKnownLine = nodes_[c.node].EndLine;
    if (nodes_.size() > 1 && nodes_.back().StartLine > LastKnownLine)
        LastKnownLine = nodes_.back().StartLine;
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

int TParserTree::LineStartToNode(int line) const
{
    auto it = starts_.find(line);
    return it == starts_.end() || it->second.empty() ? -1 : it->second.front();
}

int TParserTree::LineEndToNode(int line) const
{
    auto it = ends_.find(line);
    return it == ends_.end() || it->second.empty() ? -1 : it->second.back();
}

} // namespace vandrel::schemes
