// Room for the chunks of a long text's parse lists (the fold tree, the kept
// stacks), taken from the system in regions of 2 MiB. A first parse of a
// long page otherwise meets a page fault at every fresh 4 KiB of its lists,
// several hundred of them, and those faults were a fifth of its time. The
// first region, and any later one the lists are expected to fill at least
// half, is handed to the kernel as one to back with a huge page, which
// costs one fault; but the kernel then clears all of it at once, so a
// region the lists would barely use (as a rule the last one of a text)
// stays ordinary memory. Where the kernel gives no huge pages the regions
// are ordinary memory. Chunks given back are kept for the next chunk of the
// same size; the regions go with the object, so it must outlive the lists
// it serves.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace vandrel::schemes {

class TChunkRegions {
public:
    static constexpr size_t kRegion = size_t{2} << 20;
    TChunkRegions() = default;
    TChunkRegions(const TChunkRegions &) = delete;
    TChunkRegions &operator=(const TChunkRegions &) = delete;
    ~TChunkRegions();
    // Room for bytes (at most a region), on a 64-byte boundary; null when
    // the system gives no region.
    void *take(size_t bytes);
    // Room taken here, for the next take of the same size.
    void give(void *p, size_t bytes);
    // How many bytes the lists are expected to take from now on (a guess
    // the parse makes as it goes): it decides whether a region after the
    // first is asked for as a huge page.
    void expect(size_t bytes) { ahead_ = bytes; }
    size_t regionCount() const { return regions_.size(); }

private:
    std::vector<void *> regions_;
    char *next_ = nullptr;
    size_t left_ = 0;
    size_t ahead_ = 0;
    std::vector<std::pair<size_t, void *>> spare_;
};

} // namespace vandrel::schemes
