// The one allocation seam of the foundation's text and array buffers.
//
// StrStoreW buffers, pointer-array slots, integer arrays and the 8-bit texts
// of StrStoreW::getStringA all come from these functions, so that:
// - a buffer handed to StrStoreW::adoptBuffer must come from qvAlloc or
//   qvRealloc, and an 8-bit text returned by getStringA is freed with qvFree;
// - tests can make allocations fail on demand and check the out-of-memory
//   paths (failAllocationsAfter).
// The functions return null on failure and never throw; the callers raise
// EOutOfMemoryError with the operation's name.
#pragma once

#include <cstddef>

void *qvAlloc(std::size_t bytes);
void *qvRealloc(void *block, std::size_t bytes);
void qvFree(void *block);

// Test seam: the next `successes` allocations (qvAlloc and qvRealloc calls)
// succeed, every later one fails until stopFailingAllocations(). Also counts
// as a failure: a request above maxAllocationBytes() (about 3 GiB), so that a
// 32-bit size computation can never wrap into a small buffer.
void failAllocationsAfter(long successes);
void stopFailingAllocations();
std::size_t maxAllocationBytes();

// Makes allocations fail for as long as it lives (after `successes` more).
class AllocationFailureScope {
public:
    explicit AllocationFailureScope(long successes = 0) { failAllocationsAfter(successes); }
    ~AllocationFailureScope() { stopFailingAllocations(); }
    AllocationFailureScope(const AllocationFailureScope &) = delete;
    AllocationFailureScope &operator=(const AllocationFailureScope &) = delete;
};
