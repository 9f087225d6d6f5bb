// The memory of one tidy run, kept apart from the process heap: it goes back
// to the system the moment the run ends, however tidy's many small blocks
// were freed, so a large document leaves no heap behind. Small requests are
// served by size class from 64 KB blocks without a header of their own;
// larger ones come from malloc and are tracked.
//
// The blocks come from 4 MB regions on 2 MB boundaries, offered to the kernel
// for huge pages: a page touched for the first time is costly, and a large
// document touches hundreds of megabytes. When a run ends its regions stay
// mapped for the next run (at most kKeptRegions of them, shared by the
// process; the rest are unmapped), their pages marked free but for the first
// kWarmRegions: the system takes them back whenever it needs memory, and
// until then the next run writes to them without a fault.
#pragma once

#include <tidy/tidy.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zntengine {

class TidyMemory {
public:
    TidyMemory();
    ~TidyMemory();
    TidyMemory(const TidyMemory &) = delete;
    TidyMemory &operator=(const TidyMemory &) = delete;

    // The allocator to create a tidy document with.
    TidyAllocator *allocator() { return &handle_.base; }
    // True once a request could not be met (tidy was stopped by bad_alloc).
    bool failed() const { return failed_; }

    void *allocate(size_t size);
    void *reallocate(void *block, size_t size);
    void release(void *block);
    // Marks the run failed and throws std::bad_alloc.
    [[noreturn]] void fail();

    // Regions kept mapped for the next run once a run ends (256 MB).
    static constexpr size_t kKeptRegions = 64;
    // Of those, the ones kept as they are (8 MB): marking pages free costs
    // more than a small document's whole run.
    static constexpr size_t kWarmRegions = 2;

    // The allocator handed to tidy, with the way back to its owner.
    struct Handle {
        TidyAllocator base;
        TidyMemory *owner;
    };

private:
    static constexpr size_t kGranule = 8;
    static constexpr size_t kMaxSmall = 512;
    static constexpr size_t kClasses = kMaxSmall / kGranule + 1;
    static constexpr size_t kBlockSize = size_t(64) * 1024;
    static constexpr size_t kBlocksPerRegion = 64; // 4 MB mapped at a time
    static constexpr size_t kRegionBytes = kBlocksPerRegion * kBlockSize;
    static constexpr size_t kHugePage = size_t(2) * 1024 * 1024;

    struct Region {
        void *address; // as mapped
        size_t length;
        char *blocks;  // the first block, on a 2 MB boundary
    };
    Region mapRegion();

    // The size class of a block of ours, or 0 when the block is not ours.
    size_t classOf(const void *block) const;
    char *newBlock(size_t sizeClass);

    Handle handle_;
    std::vector<Region> regions_;
    char *nextBlock_ = nullptr;                       // in the current region
    size_t blocksLeft_ = 0;
    std::unordered_map<uintptr_t, size_t> blockClass_; // block start -> size class
    mutable uintptr_t lastBlock_ = 0;                  // the last block looked up, and its class
    mutable size_t lastClass_ = 0;
    void *freeList_[kClasses] = {};
    char *cursor_[kClasses] = {};
    char *end_[kClasses] = {};
    std::unordered_set<void *> large_;
    bool failed_ = false;
};

} // namespace zntengine
