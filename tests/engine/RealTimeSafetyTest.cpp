// Proves that process() allocates and frees nothing, over blocks of many sizes at several rates,
// including the blocks that run the analysis; a deliberate allocation shows the counter works.

#include "EngineTestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// GCC sees malloc behind the replaced operator new and the matching free behind operator delete,
// and warns about a mismatch that is not there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace
{
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

struct CountAllocations
{
    CountAllocations()
    {
        allocations = 0;
        counting = true;
    }
    ~CountAllocations() { counting = false; }
};
} // namespace

void* operator new (std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept
{
    if (counting && p != nullptr)
        ++allocations;
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    if (counting && p != nullptr)
        ++allocations;
    std::free (p);
}

TEST (RealTimeSafety, ProcessAllocatesNothing)
{
    using namespace enginetest;
    for (const double rate : {44100.0, 48000.0, 192000.0})
    {
        TiltEngine engine;
        engine.prepare (rate);
        engine.setTiltImmediate (0.5);
        const size_t length = static_cast<size_t> (rate); // a second: many hops
        std::vector<std::vector<float>> io{pinkNoise (0.5, length, 91), whiteNoise (0.5, length, 92)};
        std::vector<float*> ptrs (2);
        const size_t sizes[] = {1, 7, 64, 250, 512, 4096, 333};
        long counted = 0;
        {
            CountAllocations guard;
            size_t pos = 0, s = 0;
            while (pos < length)
            {
                const size_t n = std::min (sizes[s++ % 7], length - pos);
                ptrs[0] = io[0].data() + pos;
                ptrs[1] = io[1].data() + pos;
                engine.setTiltTarget (s % 5 == 0 ? -1.0 : 1.5);
                engine.process (ptrs.data(), s % 3 == 0 ? 1 : 2, static_cast<int> (n));
                pos += n;
            }
            engine.analyseFrame();
            counted = allocations;
        }
        EXPECT_TRUE (engine.hasPivotEstimate());
        EXPECT_EQ (counted, 0) << rate;
    }

    long deliberate = 0;
    {
        CountAllocations guard;
        auto* p = new std::vector<double> (16);
        delete p;
        deliberate = allocations;
    }
    EXPECT_GE (deliberate, 2); // the counter sees allocations and frees
}
