// Proves the sharing of the tracker's read-only tables: engines at one rate share one set, engines
// at other rates get their own, the set dies with its last engine, and engines preparing at the
// same rate on several threads at once end up sharing one correct set.

#include "EngineTestSignals.h"

#include "tests/support/TiltEngineProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace enginetest;

TEST (AnalysisTables, SharedPerRateAndFreedWithTheLastEngine)
{
    std::weak_ptr<const tiltengine::AnalysisTables> watched;
    {
        TiltEngine a, b, c;
        a.prepare (48000.0);
        b.prepare (48000.0);
        c.prepare (44100.0); // the same transform length, other bins: a set of its own
        TiltEngineProbe pa (a), pb (b), pc (c);
        EXPECT_EQ (pa.tablesIdentity(), pb.tablesIdentity());
        EXPECT_NE (pa.tablesIdentity(), pc.tablesIdentity());
        EXPECT_EQ (pa.tablesUseCount(), 2);
        watched = tiltengine::analysisTablesFor (48000.0);
        EXPECT_EQ (watched.lock().get(), pa.tablesIdentity());

        b.prepare (96000.0); // re-preparing at another rate lets go of the old set
        EXPECT_EQ (pa.tablesUseCount(), 1);
        EXPECT_FALSE (watched.expired());
    }
    EXPECT_TRUE (watched.expired()) << "the last engine at the rate frees its tables";
}

TEST (AnalysisTables, EnginesPreparingAtOnceShareOneCorrectSet)
{
    constexpr int numThreads = 8;
    const double rate = 88200.0;
    std::vector<TiltEngine> engines (numThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back (
            [&, t]
            {
                ready.fetch_add (1);
                while (ready.load() < numThreads) // start together
                {
                }
                engines[static_cast<size_t> (t)].prepare (rate);
            });
    for (auto& thread : threads)
        thread.join();

    for (auto& e : engines)
        EXPECT_EQ (TiltEngineProbe (e).tablesIdentity(), TiltEngineProbe (engines[0]).tablesIdentity());
    EXPECT_EQ (TiltEngineProbe (engines[0]).tablesUseCount(), numThreads);

    // The set built under the race works as one built for a lone engine: the same output and pivot.
    std::vector<std::vector<float>> x{pinkNoise (0.3, 44100, 3), pinkNoise (0.3, 44100, 4)}, y = x;
    engines[3].setTiltImmediate (1.0);
    processInBlocks (engines[3], x, 256);
    const double racedPivot = engines[3].currentPivotHz();
    engines.clear(); // frees the raced set
    TiltEngine alone;
    alone.prepare (rate);
    alone.setTiltImmediate (1.0);
    processInBlocks (alone, y, 256);
    EXPECT_EQ (x, y);
    EXPECT_EQ (racedPivot, alone.currentPivotHz());
    EXPECT_TRUE (alone.hasPivotEstimate());
}
