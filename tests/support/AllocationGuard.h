#pragma once

#include <cstddef>

// Counts heap activity (operator new/delete and malloc/calloc/realloc/free) and lock acquisitions
// (pthread mutexes and read-write locks, which std::mutex and JUCE's CriticalSection use) made by
// the current thread while a guard is alive. Linking the slantwell_test_guard library installs the
// replacement functions for the whole process. Needs no JUCE.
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

// Passes a pointer through a volatile store, so that the optimiser cannot drop a new/delete pair
// a test makes on purpose.
template <typename T> T* escape (T* p)
{
    static T* volatile sink = nullptr;
    sink = p;
    return sink;
}
} // namespace testing_support
