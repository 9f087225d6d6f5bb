#include "TidyMemory.h"
#include "KeptForLife.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace zntengine {
namespace {

TidyMemory &owner(TidyAllocator *self)
{
    // The allocator is the first member of a handle that names its owner.
    return *reinterpret_cast<TidyMemory::Handle *>(self)->owner;
}

void *TIDY_CALL allocHook(TidyAllocator *self, size_t size) { return owner(self).allocate(size); }
void *TIDY_CALL reallocHook(TidyAllocator *self, void *block, size_t size)
{
    return owner(self).reallocate(block, size);
}
void TIDY_CALL freeHook(TidyAllocator *self, void *block) { owner(self).release(block); }
// Tidy's "cannot go on": the run is abandoned (the memory is ours to drop).
void TIDY_CALL panicHook(TidyAllocator *self, ctmbstr) { owner(self).fail(); }

const TidyAllocatorVtbl kVtbl = {allocHook, reallocHook, freeHook, panicHook};

// Regions left mapped by earlier runs, for the next one (any thread's).
struct KeptRegions {
    std::mutex mutex;
    std::vector<std::pair<void *, size_t>> regions; // mapped address, length
};

KeptRegions &keptRegions()
{
    static KeptRegions *kept = [] {
        auto *made = keptForLife(new KeptRegions); // never destroyed: runs may end during exit
        made->regions.reserve(TidyMemory::kKeptRegions);
        return made;
    }();
    return *kept;
}

} // namespace

TidyMemory::Region TidyMemory::mapRegion()
{
    {
        KeptRegions &kept = keptRegions();
        std::lock_guard<std::mutex> lock(kept.mutex);
        if (!kept.regions.empty()) {
            const auto [address, length] = kept.regions.back();
            kept.regions.pop_back();
            const uintptr_t aligned = (reinterpret_cast<uintptr_t>(address) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
            return Region{address, length, reinterpret_cast<char *>(aligned)};
        }
    }
    // Room to start the blocks on a 2 MB boundary; the slack is never touched.
    const size_t length = kRegionBytes + kHugePage;
    void *address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        fail();
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(address) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    char *blocks = reinterpret_cast<char *>(aligned);
    ::madvise(blocks, kRegionBytes, MADV_HUGEPAGE); // advice only: small pages serve as well
    return Region{address, length, blocks};
}

TidyMemory::TidyMemory() : handle_{{&kVtbl}, this} {}

TidyMemory::~TidyMemory()
{
    for (void *block : large_)
        std::free(block);
    // Marked free before another run can take them, but for the first few,
    // which every run uses.
    const size_t offered = std::min(regions_.size(), kKeptRegions);
    for (size_t i = kWarmRegions; i < offered; ++i)
        ::madvise(regions_[i].blocks, kRegionBytes, MADV_FREE);
    size_t kept = 0;
    {
        KeptRegions &shared = keptRegions();
        std::lock_guard<std::mutex> lock(shared.mutex);
        while (kept < offered && shared.regions.size() < kKeptRegions) {
            shared.regions.emplace_back(regions_[kept].address, regions_[kept].length);
            ++kept;
        }
    }
    for (size_t i = kept; i < regions_.size(); ++i)
        ::munmap(regions_[i].address, regions_[i].length);
}

void TidyMemory::fail()
{
    failed_ = true;
    throw std::bad_alloc();
}

size_t TidyMemory::classOf(const void *block) const
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kBlockSize - 1);
    // Tidy frees its nodes much in the order it made them: mostly the block
    // of the last look-up again.
    if (start == lastBlock_)
        return lastClass_;
    auto it = blockClass_.find(start);
    const size_t sizeClass = it == blockClass_.end() ? 0 : it->second;
    lastBlock_ = start;
    lastClass_ = sizeClass;
    return sizeClass;
}

char *TidyMemory::newBlock(size_t sizeClass)
{
    if (blocksLeft_ == 0) {
        regions_.reserve(regions_.size() + 1); // so a failure below leaves no region unrecorded
        const Region region = mapRegion();
        regions_.push_back(region);
        nextBlock_ = region.blocks;
        blocksLeft_ = kBlocksPerRegion;
    }
    char *block = nextBlock_;
    nextBlock_ += kBlockSize;
    --blocksLeft_;
    blockClass_[reinterpret_cast<uintptr_t>(block)] = sizeClass;
    lastBlock_ = 0; // the cached look-up may have been of this block, before it was ours
    return block;
}

void *TidyMemory::allocate(size_t size)
{
    if (size > kMaxSmall) {
        void *block = std::malloc(size);
        if (!block)
            fail();
        large_.insert(block);
        return block;
    }
    const size_t sizeClass = size == 0 ? 1 : (size + kGranule - 1) / kGranule;
    if (void *block = freeList_[sizeClass]) {
        std::memcpy(&freeList_[sizeClass], block, sizeof(void *));
        return block;
    }
    const size_t bytes = sizeClass * kGranule;
    if (cursor_[sizeClass] == nullptr || size_t(end_[sizeClass] - cursor_[sizeClass]) < bytes) {
        char *block = newBlock(sizeClass);
        cursor_[sizeClass] = block;
        end_[sizeClass] = block + kBlockSize;
    }
    void *block = cursor_[sizeClass];
    cursor_[sizeClass] += bytes;
    return block;
}

void TidyMemory::release(void *block)
{
    if (!block)
        return;
    if (const size_t sizeClass = classOf(block)) {
        std::memcpy(block, &freeList_[sizeClass], sizeof(void *));
        freeList_[sizeClass] = block;
        return;
    }
    if (large_.erase(block))
        std::free(block);
}

void *TidyMemory::reallocate(void *block, size_t size)
{
    if (!block)
        return allocate(size);
    if (const size_t sizeClass = classOf(block)) {
        const size_t old = sizeClass * kGranule;
        if (size <= old)
            return block;
        void *moved = allocate(size);
        std::memcpy(moved, block, old);
        release(block);
        return moved;
    }
    if (!large_.count(block))
        return nullptr; // not a block of this run
    if (size > kMaxSmall) {
        void *moved = std::realloc(block, size);
        if (!moved)
            fail();
        large_.erase(block);
        large_.insert(moved);
        return moved;
    }
    void *moved = allocate(size);
    std::memcpy(moved, block, size); // the old block was larger
    large_.erase(block);
    std::free(block);
    return moved;
}

} // namespace zntengine
