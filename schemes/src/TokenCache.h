// Token lines of recently used lines, least recently used dropped first.
// A fixed set of slots linked in use order and found by line through a small
// table of buckets: parsing a line allocates nothing here.
#pragma once

#include "schemes/TTokenLine.h"

#include <cstdint>
#include <vector>

namespace vandrel::schemes {

class TTokenCache {
public:
    explicit TTokenCache(int maxCount)
        : MaxCount(maxCount < 1 ? 1 : maxCount), slots_(static_cast<size_t>(MaxCount)),
          links_(static_cast<size_t>(MaxCount))
    {
        size_t size = 8;
        while (size < static_cast<size_t>(MaxCount) * 2)
            size *= 2;
        buckets_.assign(size, -1);
        mask_ = size - 1;
        free_.reserve(static_cast<size_t>(MaxCount));
        for (int s = MaxCount - 1; s >= 0; --s)
            free_.push_back(s);
    }
    const int MaxCount;

    TTokenLine *GetLine(int line)
    {
        const int s = find(line);
        if (s < 0)
            return nullptr;
        if (s != head_) {
            unlink(s);
            pushFront(s);
        }
        return &slots_[static_cast<size_t>(s)];
    }
    bool Has(int line) const { return find(line) >= 0; }
    TTokenLine *CreateLine(int line)
    {
        const int s = find(line);
        if (s >= 0) {
            unlink(s);
            slots_[static_cast<size_t>(s)].Clear();
            pushFront(s);
            return &slots_[static_cast<size_t>(s)];
        }
        return createAbsent(line);
    }
    // A new token line for a line that has none kept, null when it has one.
    TTokenLine *CreateIfAbsent(int line) { return find(line) >= 0 ? nullptr : createAbsent(line); }
    void Kill(int line)
    {
        const int s = find(line);
        if (s < 0)
            return;
        unlink(s);
        erase(line);
        slots_[static_cast<size_t>(s)].Clear();
        free_.push_back(s);
    }
    // The lines after line moved together when the text of line changed
    // length: their tokens follow them (startOf gives a line's start now).
    template <class StartOf> void ShiftAfter(int line, StartOf startOf)
    {
        int delta = 0;
        bool known = false;
        for (int s = head_; s >= 0; s = links_[static_cast<size_t>(s)].next) {
            const int at = links_[static_cast<size_t>(s)].line;
            if (at <= line)
                continue;
            TTokenLine &t = slots_[static_cast<size_t>(s)];
            if (!known) {
                delta = startOf(at) - t.LineStart;
                known = true;
                if (delta == 0)
                    return;
            }
            t.Shift(delta);
        }
    }
    void KillFrom(int line)
    {
        for (int s = head_; s >= 0;) {
            const int next = links_[static_cast<size_t>(s)].next;
            const int at = links_[static_cast<size_t>(s)].line;
            if (at >= line) {
                unlink(s);
                erase(at);
                slots_[static_cast<size_t>(s)].Clear();
                free_.push_back(s);
            }
            s = next;
        }
    }

private:
    // A slot for a line none holds: a free one, else the least recently used.
    TTokenLine *createAbsent(int line)
    {
        int s;
        if (!free_.empty()) {
            s = free_.back();
            free_.pop_back();
        } else {
            s = tail_;
            unlink(s);
            erase(links_[static_cast<size_t>(s)].line);
            slots_[static_cast<size_t>(s)].Clear();
        }
        insert(line, s);
        pushFront(s);
        return &slots_[static_cast<size_t>(s)];
    }
    // Lines are asked for in order, mostly: a line's bucket is its number
    // (in the table's range), so that the lines of a screenful have their
    // buckets side by side and lines kept at once rarely share one.
    size_t bucket(int line) const { return static_cast<uint32_t>(line) & mask_; }
    int find(int line) const
    {
        int s = buckets_[bucket(line)];
        while (s >= 0 && links_[static_cast<size_t>(s)].line != line)
            s = links_[static_cast<size_t>(s)].chain;
        return s;
    }
    void insert(int line, int s)
    {
        int &first = buckets_[bucket(line)];
        links_[static_cast<size_t>(s)].line = line;
        links_[static_cast<size_t>(s)].chain = first;
        first = s;
    }
    // Removes the line's slot from its bucket, if one holds it.
    void erase(int line)
    {
        for (int *at = &buckets_[bucket(line)]; *at >= 0; at = &links_[static_cast<size_t>(*at)].chain) {
            const int s = *at;
            if (links_[static_cast<size_t>(s)].line == line) {
                *at = links_[static_cast<size_t>(s)].chain;
                links_[static_cast<size_t>(s)].chain = -1;
                links_[static_cast<size_t>(s)].line = -1;
                return;
            }
        }
    }
    void unlink(int s)
    {
        const int p = links_[static_cast<size_t>(s)].prev, n = links_[static_cast<size_t>(s)].next;
        (p >= 0 ? links_[static_cast<size_t>(p)].next : head_) = n;
        (n >= 0 ? links_[static_cast<size_t>(n)].prev : tail_) = p;
        links_[static_cast<size_t>(s)].prev = links_[static_cast<size_t>(s)].next = -1;
    }
    void pushFront(int s)
    {
        links_[static_cast<size_t>(s)].prev = -1;
        links_[static_cast<size_t>(s)].next = head_;
        if (head_ >= 0)
            links_[static_cast<size_t>(head_)].prev = s;
        head_ = s;
        if (tail_ < 0)
            tail_ = s;
    }

    std::vector<TTokenLine> slots_;
    // What the bookkeeping reads of each slot, side by side: its neighbours
    // in use order (most recent first), the line it holds (-1 none; kept
    // here only) and the next slot of the same bucket.
    struct Link {
        int prev = -1, next = -1;
        int line = -1, chain = -1;
    };
    std::vector<Link> links_;
    int head_ = -1, tail_ = -1;
    std::vector<int> free_;
    // The first slot of each bucket of lines: a look-up reads no slot.
    std::vector<int> buckets_;
    size_t mask_ = 0;
};

} // namespace vandrel::schemes
