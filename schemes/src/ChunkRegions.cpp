#include "ChunkRegions.h"

#include <cstdint>
#include <sys/mman.h>

namespace vandrel::schemes {

TChunkRegions::~TChunkRegions()
{
    for (void *r : regions_)
        munmap(r, kRegion);
}

void TChunkRegions::give(void *p, size_t bytes)
{
    spare_.push_back({(bytes + 63) & ~size_t{63}, p});
}

void *TChunkRegions::take(size_t bytes)
{
    bytes = (bytes + 63) & ~size_t{63}; // every piece starts on a cache line
    if (bytes == 0 || bytes > kRegion)
        return nullptr;
    for (size_t i = spare_.size(); i-- > 0;) {
        if (spare_[i].first == bytes) {
            void *p = spare_[i].second;
            spare_[i] = spare_.back();
            spare_.pop_back();
            return p;
        }
    }
    if (left_ < bytes) {
        // twice the size, so that a region aligned to its size fits in; the
        // rest goes back at once
        void *raw = mmap(nullptr, 2 * kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            return nullptr;
        const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t aligned = (base + kRegion - 1) & ~(uintptr_t{kRegion} - 1);
        if (aligned > base)
            munmap(raw, aligned - base);
        if (aligned + kRegion < base + 2 * kRegion)
            munmap(reinterpret_cast<void *>(aligned + kRegion), base + 2 * kRegion - aligned - kRegion);
        char *region = reinterpret_cast<char *>(aligned);
#ifdef MADV_HUGEPAGE
        if (regions_.empty() || ahead_ >= kRegion / 2)
            madvise(region, kRegion, MADV_HUGEPAGE); // a hint: without huge pages the region is plain memory
#endif
        regions_.push_back(region);
        next_ = region;
        left_ = kRegion;
    }
    void *p = next_;
    next_ += bytes;
    left_ -= bytes;
    ahead_ -= ahead_ < bytes ? ahead_ : bytes;
    return p;
}

} // namespace vandrel::schemes
