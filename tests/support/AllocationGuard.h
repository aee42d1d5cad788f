#pragma once

#include <cstddef>

// Counts heap activity (operator new/delete and malloc/calloc/realloc/free) and lock acquisitions
// (pthread mutexes and read-write locks, which std::mutex and JUCE's CriticalSection use) made by
// the current thread while a guard is alive. Link AllocationGuard.cpp into a test executable to
// install the replacement functions for the whole process.
namespace testing_support
{
struct AllocationCounts
{
    std::size_t allocations = 0;
    std::size_t frees = 0;
    std::size_t locks = 0;
};

class ScopedAllocationGuard
{
public:
    ScopedAllocationGuard();
    ~ScopedAllocationGuard();

    AllocationCounts counts() const;

    ScopedAllocationGuard (const ScopedAllocationGuard&) = delete;
    ScopedAllocationGuard& operator= (const ScopedAllocationGuard&) = delete;
};
} // namespace testing_support
