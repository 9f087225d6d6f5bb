/*
 * Wraps malloc, realloc and free with a size limit and a countdown that can make allocations fail
 * on purpose.
 */
#include "foundation/Memory.h"

#include <atomic>
#include <cstdlib>

namespace {

// -1: never fail; otherwise the number of allocations still allowed.
std::atomic<long> allowedAllocations{-1};

constexpr std::size_t kMaxBytes = std::size_t(3) << 30;

bool mayAllocate(std::size_t bytes)
{
    if (bytes > kMaxBytes)
        return false;
    long allowed = allowedAllocations.load(std::memory_order_relaxed);
    // A failed exchange reloads allowed, so concurrent callers cannot spend the same permit twice.
    while (allowed >= 0) {
        if (allowed == 0)
            return false;
        if (allowedAllocations.compare_exchange_weak(allowed, allowed - 1))
            return true;
    }
    return true;
}

} // namespace

void *qvAlloc(std::size_t bytes)
{
    if (!mayAllocate(bytes))
        return nullptr;
    // Asking for at least one byte makes null mean failure, even for size 0.
    return std::malloc(bytes ? bytes : 1);
}

void *qvRealloc(void *block, std::size_t bytes)
{
    if (!mayAllocate(bytes))
        return nullptr;
    return std::realloc(block, bytes ? bytes : 1);
}

void qvFree(void *block)
{
    std::free(block);
}

void failAllocationsAfter(long successes)
{
    // Negative values become 0, since -1 would switch the limit off.
    allowedAllocations.store(successes < 0 ? 0 : successes);
}

void stopFailingAllocations()
{
    allowedAllocations.store(-1);
}

std::size_t maxAllocationBytes()
{
    return kMaxBytes;
}
