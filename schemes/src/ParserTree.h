// Fold regions. Nodes live in one array in the order they were made; each
// node and each commit records the line being parsed when it happened, so an
// invalidation removes exactly what depends on the lines parsed again and no
// saved stack can point at a freed node.
#pragma once

#include <climits>
#include <cstddef>
#include <utility>
#include <vector>

namespace vandrel::schemes {

struct TParserNode {
    int StartLine = -1;
    int EndLine = -1;
    int Parent = -1;
    int SchemeParent = -1;
    std::vector<int> Childs;
    int madeAtLine = -1;
    int NextSameStart = -1; // next node registered on the same start line
    int PrevSameEnd = -1;   // node committed before it with the same end line
};

class TParserTree {
public:
    TParserTree() { Clear(); }
    void Clear();
    static constexpr int Root = 0;
    int AddAsLast(int parent, int line, int parseLine);
    void CommitLastNode(int node, int endLine, int parseLine);
    int FindParent(int line) const;
    // Removes the nodes made and reopens the nodes closed while lines at or
    // after parseLine were parsed.
    void KillMadeFrom(int parseLine);
    int LineStartToNode(int line) const { return at(startFirst_, line); }
    int LineEndToNode(int line) const;
    const TParserNode &node(int i) const { return nodes_[i]; }
    void setSchemeParent(int i, int schemeParent) { nodes_[i].SchemeParent = schemeParent; }
    int LastKnownLine = -1;
    int takeDirtyLine()
    {
        int d = dirty_;
        dirty_ = INT_MAX;
        return d;
    }
    int depthOf(int node) const;
    // depthOf(FindParent(line)) for every line first..last into out[line -
    // first], in one walk down the tree instead of one search per line.
    void depthsOf(int first, int last, int *out) const;
    int nodeCount() const { return static_cast<int>(nodes_.size()); }
    int commitCount() const { return static_cast<int>(commits_.size()); }
    // Whether a node was made while the line was parsed.
    bool madeAt(int parseLine) const;
    // The nodes closed while the line was parsed, in order, each with the
    // end line it has now.
    std::vector<std::pair<int, int>> closingsAt(int parseLine) const;
    // The same for the commits from the given count on.
    std::vector<std::pair<int, int>> closingsFrom(int count) const;
    // The nodes ending on the line, the last committed first.
    std::vector<int> endChain(int line) const;
    // Forgets the commits from the given count on: a line parsed again
    // closed the nodes it had closed, at the same lines.
    void dropCommitsFrom(int count, int lastKnownLine);

private:
    void markDirty(int line)
    {
        if (line < dirty_)
            dirty_ = line < 0 ? 0 : line;
    }
    std::vector<TParserNode> nodes_;
    // Lists of children of nodes that went, emptied, for the next nodes to
    // get children: an edit near the top of a long page takes thousands of
    // nodes away, and freeing their lists one by one cost more than the
    // edit's parse (the first allocations after it paid again). No more
    // lists are kept than the tree once held.
    std::vector<std::vector<int>> spareChilds_;
    // Takes the last node away, keeping its list of children.
    void dropLast();
    struct Commit {
        int node;
        int parseLine;
        int endLine; // the end it gave the node
    };
    std::vector<Commit> commits_;
    // By line: the first node registered as starting there and the last one
    // committed as ending there (-1 none); further nodes are chained.
    std::vector<int> startFirst_;
    std::vector<int> endLast_;
    static int at(const std::vector<int> &v, int line)
    {
        return line >= 0 && line < static_cast<int>(v.size()) ? v[static_cast<size_t>(line)] : -1;
    }
    static int &slot(std::vector<int> &v, int line)
    {
        if (line >= static_cast<int>(v.size()))
            v.resize(static_cast<size_t>(line) + 1, -1);
        return v[static_cast<size_t>(line)];
    }
    void unlinkStart(int id);
    void unlinkEnd(int id);
    int dirty_ = INT_MAX;
};

} // namespace vandrel::schemes
