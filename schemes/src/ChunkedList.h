// A list that grows a chunk at a time and never moves what it holds. A list
// doubled in one block copies all of it at each doubling and leaves the old
// copies behind as holes too small for the next doubling: the parse of a long
// page then touched about twice the memory its lists hold, and fresh memory
// is what a first parse pays for most.
#pragma once

#include "ChunkRegions.h"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vandrel::schemes {

template <typename T, int ChunkBits> class TChunkedList {
public:
    static constexpr size_t kChunk = size_t{1} << ChunkBits;
    TChunkedList() = default;
    TChunkedList(const TChunkedList &) = delete;
    TChunkedList &operator=(const TChunkedList &) = delete;
    ~TChunkedList()
    {
        truncate(0);
        for (size_t c = 0; c < chunks_.size(); ++c)
            freeChunk(c);
    }
    // Takes the chunks made from now on from these regions (null: from the
    // allocator again). A list takes from one set of regions only, which
    // must outlive it.
    void useRegions(TChunkRegions *regions)
    {
        regions_ = regions;
        if (regions)
            owner_ = regions;
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T &operator[](size_t i) { return chunks_[i >> ChunkBits][i & (kChunk - 1)]; }
    const T &operator[](size_t i) const { return chunks_[i >> ChunkBits][i & (kChunk - 1)]; }
    T &front() { return (*this)[0]; }
    const T &front() const { return (*this)[0]; }
    T &back() { return (*this)[size_ - 1]; }
    const T &back() const { return (*this)[size_ - 1]; }
    template <typename... A> T &emplace_back(A &&...args)
    {
        if (size_ == chunks_.size() * kChunk)
            addChunk();
        T *at = &chunks_[size_ >> ChunkBits][size_ & (kChunk - 1)];
        ::new (static_cast<void *>(at)) T(std::forward<A>(args)...);
        ++size_;
        return *at;
    }
    void push_back(const T &t) { emplace_back(t); }
    void push_back(T &&t) { emplace_back(std::move(t)); }
    void pop_back() { (*this)[--size_].~T(); }
    // Keeps the first n, n at most the size; the chunks stay for the next.
    void truncate(size_t n)
    {
        if constexpr (std::is_trivially_destructible_v<T>) {
            size_ = n;
        } else {
            while (size_ > n)
                pop_back();
        }
    }
    void clear() { truncate(0); }
    // Frees the chunks past the size.
    void shrink_to_fit()
    {
        const size_t keep = (size_ + kChunk - 1) >> ChunkBits;
        for (size_t c = keep; c < chunks_.size(); ++c)
            freeChunk(c);
        chunks_.resize(keep);
        fromRegions_.resize(keep);
    }
    // The first index in [from, size) whose element is not before value by
    // less(element, value), as std::lower_bound (the elements are ordered).
    template <typename V, typename Less> size_t lowerBound(size_t from, const V &value, Less less) const
    {
        size_t lo = from, hi = size_;
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (less((*this)[mid], value))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

private:
    static constexpr size_t kChunkBytes = kChunk * sizeof(T);
    void addChunk()
    {
        T *c = regions_ ? static_cast<T *>(regions_->take(kChunkBytes)) : nullptr;
        fromRegions_.push_back(c != nullptr);
        if (!c)
            c = std::allocator<T>().allocate(kChunk);
        chunks_.push_back(c);
    }
    void freeChunk(size_t c)
    {
        if (fromRegions_[c])
            owner_->give(chunks_[c], kChunkBytes);
        else
            std::allocator<T>().deallocate(chunks_[c], kChunk);
    }
    std::vector<T *> chunks_;
    std::vector<bool> fromRegions_; // per chunk: taken from owner_
    size_t size_ = 0;
    TChunkRegions *regions_ = nullptr;
    TChunkRegions *owner_ = nullptr;
};

} // namespace vandrel::schemes
