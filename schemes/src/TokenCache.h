// Token lines of recently used lines, least recently used dropped first.
// A fixed set of slots linked in use order and found by line through a small
// open-addressing table: parsing a line allocates nothing here.
#pragma once

#include "schemes/TTokenLine.h"

#include <cstdint>
#include <vector>

namespace vandrel::schemes {

class TTokenCache {
public:
    explicit TTokenCache(int maxCount)
        : MaxCount(maxCount < 1 ? 1 : maxCount), slots_(static_cast<size_t>(MaxCount)),
          prev_(static_cast<size_t>(MaxCount), -1), next_(static_cast<size_t>(MaxCount), -1)
    {
        size_t size = 8;
        while (size < static_cast<size_t>(MaxCount) * 4)
            size *= 2;
        table_.assign(size, Entry{});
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
            slots_[static_cast<size_t>(s)].Line = line;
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
        for (int s = head_; s >= 0; s = next_[static_cast<size_t>(s)]) {
            TTokenLine &t = slots_[static_cast<size_t>(s)];
            if (t.Line <= line)
                continue;
            if (!known) {
                delta = startOf(t.Line) - t.LineStart;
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
            const int next = next_[static_cast<size_t>(s)];
            TTokenLine &t = slots_[static_cast<size_t>(s)];
            if (t.Line >= line) {
                unlink(s);
                erase(t.Line);
                t.Clear();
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
            erase(slots_[static_cast<size_t>(s)].Line);
            slots_[static_cast<size_t>(s)].Clear();
        }
        insert(line, s);
        slots_[static_cast<size_t>(s)].Line = line;
        pushFront(s);
        return &slots_[static_cast<size_t>(s)];
    }
    size_t home(int line) const { return (static_cast<uint32_t>(line) * 2654435761u) & mask_; }
    int find(int line) const
    {
        for (size_t i = home(line);; i = (i + 1) & mask_) {
            const Entry &e = table_[i];
            if (e.slot < 0 || e.line == line)
                return e.slot;
        }
    }
    void insert(int line, int s)
    {
        size_t i = home(line);
        while (table_[i].slot >= 0)
            i = (i + 1) & mask_;
        table_[i] = {line, s};
    }
    // Removes the entry of a line still held by its slot, moving later
    // entries of the same probe run back so that no search stops early.
    void erase(int line)
    {
        size_t i = home(line);
        while (table_[i].slot >= 0 && table_[i].line != line)
            i = (i + 1) & mask_;
        if (table_[i].slot < 0)
            return;
        table_[i] = Entry{};
        for (size_t j = (i + 1) & mask_; table_[j].slot >= 0; j = (j + 1) & mask_) {
            const size_t k = home(table_[j].line);
            // the entry at j may stay when its home lies cyclically in (i, j]
            const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (!stays) {
                table_[i] = table_[j];
                table_[j] = Entry{};
                i = j;
            }
        }
    }
    void unlink(int s)
    {
        const int p = prev_[static_cast<size_t>(s)], n = next_[static_cast<size_t>(s)];
        (p >= 0 ? next_[static_cast<size_t>(p)] : head_) = n;
        (n >= 0 ? prev_[static_cast<size_t>(n)] : tail_) = p;
        prev_[static_cast<size_t>(s)] = next_[static_cast<size_t>(s)] = -1;
    }
    void pushFront(int s)
    {
        prev_[static_cast<size_t>(s)] = -1;
        next_[static_cast<size_t>(s)] = head_;
        if (head_ >= 0)
            prev_[static_cast<size_t>(head_)] = s;
        head_ = s;
        if (tail_ < 0)
            tail_ = s;
    }

    std::vector<TTokenLine> slots_;
    std::vector<int> prev_, next_; // use order, most recent first
    int head_ = -1, tail_ = -1;
    std::vector<int> free_;
    // slot by line, with the line beside it: a look-up reads no slot
    struct Entry {
        int line = -1;
        int slot = -1; // -1: empty
    };
    std::vector<Entry> table_;
    size_t mask_ = 0;
};

} // namespace vandrel::schemes
