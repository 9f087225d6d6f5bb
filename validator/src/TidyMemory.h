// The memory of one tidy run, kept apart from the process heap: all of it
// goes back to the system the moment the run ends, however tidy's many small
// blocks were freed, so a large document leaves no heap behind. Small
// requests are served by size class from 64 KB blocks without a header of
// their own; larger ones come from malloc and are tracked.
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

    // The size class of a block of ours, or 0 when the block is not ours.
    size_t classOf(const void *block) const;
    char *newBlock(size_t sizeClass);

    Handle handle_;
    std::vector<std::pair<void *, size_t>> regions_; // mapped address, length
    char *nextBlock_ = nullptr;                       // in the current region
    size_t blocksLeft_ = 0;
    std::unordered_map<uintptr_t, size_t> blockClass_; // block start -> size class
    void *freeList_[kClasses] = {};
    char *cursor_[kClasses] = {};
    char *end_[kClasses] = {};
    std::unordered_set<void *> large_;
    bool failed_ = false;
};

} // namespace zntengine
