// Fold regions. Nodes live in one array in the order they were made; each
// node and each commit records the line being parsed when it happened, so an
// invalidation removes exactly what depends on the lines parsed again and no
// saved stack can point at a freed node.
#pragma once

#include "ChunkedList.h"
#include "LineIndex.h"

#include <climits>
#include <cstddef>
#include <utility>
#include <vector>

namespace vandrel::schemes {

// The children of a node in the order they were added. Most nodes have one
// or two: those are held in the node itself, and only longer lists take a
// block of their own (a page makes tens of thousands of nodes, and a block
// each for their lists was most of what a first parse allocated).
class TChildList {
public:
    static constexpr int kInline = 2;
    TChildList() = default;
    TChildList(const TChildList &) = delete;
    TChildList &operator=(const TChildList &) = delete;
    TChildList(TChildList &&o) noexcept : size_(o.size_), cap_(o.cap_)
    {
        if (o.cap_ > kInline) {
            heap_ = o.heap_;
        } else {
            inline_[0] = o.inline_[0];
            inline_[1] = o.inline_[1];
        }
        o.size_ = 0;
        o.cap_ = kInline;
    }
    TChildList &operator=(TChildList &&) = delete;
    ~TChildList()
    {
        if (cap_ > kInline)
            delete[] heap_;
    }
    const int *begin() const { return cap_ > kInline ? heap_ : inline_; }
    const int *end() const { return begin() + size_; }
    size_t size() const { return static_cast<size_t>(size_); }
    bool empty() const { return size_ == 0; }
    int operator[](size_t i) const { return begin()[i]; }
    bool full() const { return size_ == cap_; }
    int capacity() const { return cap_; }
    void push_back(int id)
    {
        // callers make room first (see TParserTree::addChild)
        (cap_ > kInline ? heap_ : inline_)[size_++] = id;
    }
    // Moves the list into a block of at least cap units.
    void grow(int *block, int cap)
    {
        for (int i = 0; i < size_; ++i)
            block[i] = begin()[i];
        if (cap_ > kInline)
            delete[] heap_;
        heap_ = block;
        cap_ = cap;
    }
    // Takes the block away (the list is then empty, held in place), or
    // null when the list is held in place already.
    int *release(int *cap)
    {
        if (cap_ <= kInline)
            return nullptr;
        int *block = heap_;
        *cap = cap_;
        size_ = 0;
        cap_ = kInline;
        return block;
    }
    // Removes the last entry equal to id, if any.
    void eraseLast(int id)
    {
        int *d = cap_ > kInline ? heap_ : inline_;
        for (int i = size_ - 1; i >= 0; --i) {
            if (d[i] == id) {
                for (int k = i + 1; k < size_; ++k)
                    d[k - 1] = d[k];
                --size_;
                return;
            }
        }
    }
    void clear() { size_ = 0; }

private:
    union {
        int inline_[kInline] = {};
        int *heap_;
    };
    int size_ = 0;
    int cap_ = kInline;
};

struct TParserNode {
    int StartLine = -1;
    int EndLine = -1;
    int Parent = -1;
    int SchemeParent = -1;
    TChildList Childs;
    int madeAtLine = -1;
    int NextSameStart = -1; // next node registered on the same start line
    int PrevSameEnd = -1;   // node committed before it with the same end line
};

class TParserTree {
public:
    TParserTree() { Clear(); }
    ~TParserTree() { freeSpareBlocks(); }
    TParserTree(const TParserTree &) = delete;
    TParserTree &operator=(const TParserTree &) = delete;
    void Clear();
    static constexpr int Root = 0;
    int AddAsLast(int parent, int line, int parseLine);
    void CommitLastNode(int node, int endLine, int parseLine);
    int FindParent(int line) const;
    // Removes the nodes made and reopens the nodes closed while lines at or
    // after parseLine were parsed.
    void KillMadeFrom(int parseLine);
    int LineStartToNode(int line) const { return startFirst_.get(line); }
    // Makes room in the lists by line for a text of this many lines at once,
    // instead of doubling them while it is parsed.
    void reserveLines(int lines);
    // Takes the room of the lists of nodes and closings from these regions
    // from now on (see TChunkRegions).
    void useRegions(TChunkRegions *regions)
    {
        nodes_.useRegions(regions);
        commits_.useRegions(regions);
    }
    // The room the lists of nodes and closings hold.
    size_t listBytes() const { return nodes_.size() * sizeof(TParserNode) + commits_.size() * sizeof(Commit); }
    int LineEndToNode(int line) const { return endLast_.get(line); }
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
    TChunkedList<TParserNode, 10> nodes_;
    // Blocks of lists of children of nodes that went, for the next lists
    // that outgrow the node: an edit near the top of a long page takes
    // thousands of nodes away, and freeing their blocks one by one cost more
    // than the edit's parse (the first allocations after it paid again). No
    // more blocks are kept than the tree once held.
    struct SpareBlock {
        int *block;
        int cap;
    };
    std::vector<SpareBlock> spareBlocks_;
    void freeSpareBlocks();
    // Appends a child to the parent's list, making room when it is full.
    void addChild(int parent, int id)
    {
        TChildList &siblings = nodes_[static_cast<size_t>(parent)].Childs;
        if (siblings.full()) [[unlikely]]
            growChildren(siblings);
        siblings.push_back(id);
    }
    [[gnu::noinline]] void growChildren(TChildList &siblings);
    // Takes the last node away, keeping its list's block.
    void dropLast();
    struct Commit {
        int node;
        int parseLine;
        int endLine; // the end it gave the node
    };
    TChunkedList<Commit, 12> commits_;
    // By line: the first node registered as starting there and the last one
    // committed as ending there (-1 none); further nodes are chained.
    TLineIndex startFirst_;
    TLineIndex endLast_;
    void unlinkStart(int id);
    void unlinkEnd(int id);
    int dirty_ = INT_MAX;
};

} // namespace vandrel::schemes
