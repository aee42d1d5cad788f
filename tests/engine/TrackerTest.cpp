// Proves the spectral-centre tracker: the transform length, hop and analysed bins for every rate,
// the K-weighting of the bins, the measured centre for tones, noises of known slope and a stereo
// pair, the level gate that freezes the pivot in silence, and the hand-over of estimates to the
// pivot (the first at once after the first hop, later ones through a glide of at most 4 oct/s).

#include "EngineTestSignals.h"

#include "tests/support/TiltEngineProbe.h"

#include "engine/KWeighting.h"

#include <gtest/gtest.h>

#include <limits>

using namespace enginetest;

namespace
{
// Runs stereo input through a freshly prepared engine at tilt 0 and returns the measured centre in Hz.
double measuredCentreHz (double rate, std::vector<std::vector<float>> io)
{
    TiltEngine engine;
    engine.prepare (rate);
    processInBlocks (engine, io, 1024);
    EXPECT_TRUE (engine.hasPivotEstimate());
    return std::exp2 (TiltEngineProbe (engine).getTargetLog2Pivot());
}
} // namespace

TEST (Tracker, TransformSizesAndBinsPerRate)
{
    struct Case
    {
        double rate;
        int n, hop, first, last, bins;
    };
    for (const Case& k : {Case{22050, 4096, 1024, 4, 1843, 1840}, Case{32000, 4096, 1024, 3, 1843, 1841},
                          Case{44100, 8192, 2048, 4, 3686, 3683}, Case{48000, 8192, 2048, 4, 3413, 3410},
                          Case{88200, 16384, 4096, 4, 3715, 3712}, Case{96000, 16384, 4096, 4, 3413, 3410},
                          Case{176400, 32768, 8192, 4, 3715, 3712}, Case{192000, 32768, 8192, 4, 3413, 3410}})
    {
        TiltEngine engine;
        engine.prepare (k.rate);
        EXPECT_EQ (TiltEngineProbe (engine).getFftSize(), k.n) << k.rate;
        EXPECT_EQ (TiltEngineProbe (engine).getFftOrder(), static_cast<int> (std::log2 (k.n))) << k.rate;
        EXPECT_EQ (TiltEngineProbe (engine).getHopSize(), k.hop) << k.rate;
        EXPECT_EQ (TiltEngineProbe (engine).getFirstBin(), k.first) << k.rate;
        EXPECT_EQ (TiltEngineProbe (engine).getLastBin(), k.last) << k.rate;
        EXPECT_EQ (TiltEngineProbe (engine).getNumBins(), k.bins) << k.rate;
        EXPECT_DOUBLE_EQ (TiltEngineProbe (engine).getBinLog2Hz (0), std::log2 (k.rate * k.first / k.n));
        const double averageCoef = 1.0 - std::exp (-k.hop / (2.0 * k.rate)); // 2 s per hop
        EXPECT_NEAR (TiltEngineProbe (engine).getAverageCoef(), averageCoef, 1e-12 * averageCoef);
        // Periodic Hann: the sum of squares is 3N/8.
        EXPECT_NEAR (TiltEngineProbe (engine).getWindowEnergy(), 0.375 * k.n, 1e-9 * k.n);
    }
}

TEST (Tracker, BinWeightsFollowTheKWeightingCurve)
{
    // At 40960 Hz, N = 8192 and the bins lie exactly on multiples of 5 Hz, bin 4 being 20 Hz.
    TiltEngine engine;
    engine.prepare (40960.0);
    ASSERT_EQ (TiltEngineProbe (engine).getFftSize(), 8192);
    ASSERT_EQ (TiltEngineProbe (engine).getFirstBin(), 4);
    struct Case
    {
        double hz, db, tolerance;
    };
    for (const Case& k : {Case{20.0, -13.3, 0.1}, Case{100.0, -1.1, 0.1}, Case{1000.0, 0.7, 0.1},
                          Case{5000.0, 4.0, 0.15}, Case{10000.0, 4.0, 0.1}, Case{15000.0, 4.0, 0.1}})
    {
        const int k0 = static_cast<int> (k.hz / 5.0) - TiltEngineProbe (engine).getFirstBin();
        EXPECT_DOUBLE_EQ (TiltEngineProbe (engine).getBinLog2Hz (k0), std::log2 (k.hz));
        EXPECT_NEAR (10.0 * std::log10 (TiltEngineProbe (engine).getBinWeight (k0)), k.db, k.tolerance)
            << k.hz << " Hz";
    }
    // At 48 kHz the BS.1770 stage coefficients come out as the standard's published ones.
    const auto shelf = tiltengine::kWeightingShelf (48000.0);
    const auto highPass = tiltengine::kWeightingHighPass (48000.0);
    EXPECT_NEAR (shelf[0], 1.53512485958697, 1e-9);
    EXPECT_NEAR (shelf[1], -2.69169618940638, 1e-9);
    EXPECT_NEAR (shelf[2], 1.19839281085285, 1e-9);
    EXPECT_NEAR (shelf[3], -1.69065929318241, 1e-9);
    EXPECT_NEAR (shelf[4], 0.73248077421585, 1e-9);
    EXPECT_NEAR (highPass[3], -1.99004745483398, 1e-9);
    EXPECT_NEAR (highPass[4], 0.99007225036621, 1e-9);
}

TEST (Tracker, CentreOfTones)
{
    struct Case
    {
        double rate, hz, expected, tolerance;
    };
    for (const Case& k : {Case{48000, 1000, 1000, 10}, Case{44100, 1000, 1000, 10},
                          Case{48000, 12000, 8000, 0}, Case{48000, 30, 40, 0}, Case{96000, 300, 300, 5}})
    {
        const auto length = static_cast<size_t> (k.rate * 3.0);
        const auto tone = sine (k.hz, 0.1, k.rate, length); // -20 dBFS
        EXPECT_NEAR (measuredCentreHz (k.rate, {tone, tone}), k.expected, k.tolerance + 1e-9)
            << k.hz << " Hz";
    }
}

TEST (Tracker, CentreOfNoiseFollowsItsSlope)
{
    const size_t length = 48000 * 6;
    struct Case
    {
        const char* name;
        std::vector<float> (*make) (double, size_t, unsigned);
        double expected, tolerance;
    };
    for (const Case& k : {Case{"white", whiteNoise, 8000.0, 0.0}, Case{"pink", pinkNoise, 2100.0, 100.0},
                          Case{"-6 dB/oct", brownNoise, 130.0, 10.0}})
    {
        const double centre = measuredCentreHz (48000.0, {k.make (0.3, length, 7), k.make (0.3, length, 8)});
        EXPECT_NEAR (centre, k.expected, k.tolerance + 1e-9) << k.name;
    }
}

TEST (Tracker, StereoPairLandsAtTheirWeightedMean)
{
    const double rate = 48000.0;
    const size_t length = 48000 * 3;
    const double centre =
        measuredCentreHz (rate, {sine (200.0, 0.2, rate, length), sine (2000.0, 0.2, rate, length)});
    const auto shelf = tiltengine::kWeightingShelf (rate);
    const auto highPass = tiltengine::kWeightingHighPass (rate);
    auto weight = [&] (double hz)
    {
        const double w = 2.0 * pi * hz / rate;
        return tiltengine::powerGainAt (shelf, w) * tiltengine::powerGainAt (highPass, w);
    };
    const double w200 = weight (200.0), w2000 = weight (2000.0);
    const double expected = (w200 * std::log2 (200.0) + w2000 * std::log2 (2000.0)) / (w200 + w2000);
    EXPECT_GT (centre, 200.0);
    EXPECT_LT (centre, 2000.0);
    EXPECT_NEAR (std::log2 (centre), expected, 0.02); // octaves
}

TEST (Tracker, SilenceAfterMusicLeavesThePivot)
{
    TiltEngine engine;
    engine.prepare (48000.0);
    std::vector<std::vector<float>> music{pinkNoise (0.3, 48000 * 3, 61), brownNoise (0.3, 48000 * 3, 62)};
    processInBlocks (engine, music, 512);
    // One transform length of silence: the last frames still hold the music's tail.
    std::vector<std::vector<float>> tail{std::vector<float> (8192, 0.0f), std::vector<float> (8192, 0.0f)};
    processInBlocks (engine, tail, 512);
    const double target = TiltEngineProbe (engine).getTargetLog2Pivot();

    // Two minutes of digital silence, then very quiet noise (-90 dBFS) below the gate.
    std::vector<std::vector<float>> silence{std::vector<float> (48000 * 120, 0.0f),
                                            std::vector<float> (48000 * 120, 0.0f)};
    processInBlocks (engine, silence, 4096);
    EXPECT_EQ (TiltEngineProbe (engine).getTargetLog2Pivot(), target);
    std::vector<std::vector<float>> hiss{whiteNoise (3e-5, 48000 * 5, 63), whiteNoise (3e-5, 48000 * 5, 64)};
    processInBlocks (engine, hiss, 4096);
    EXPECT_EQ (TiltEngineProbe (engine).getTargetLog2Pivot(), target);
    EXPECT_NEAR (TiltEngineProbe (engine).getLog2Pivot(), target,
                 1e-9); // the glide has settled where the music left it
}

TEST (Tracker, FirstEstimateComesAfterTheFirstHopAndTakesEffectAtOnce)
{
    const double rate = 44100.0;
    TiltEngine engine;
    engine.prepare (rate);
    engine.setTiltImmediate (1.0);
    std::vector<std::vector<float>> io{sine (3000.0, 0.5, rate, 4096), sine (3000.0, 0.5, rate, 4096)};
    processInBlocks (engine, io, 2047, 0, 2047);
    EXPECT_FALSE (engine.hasPivotEstimate());
    EXPECT_NEAR (engine.currentPivotHz(), 1000.0, 1e-9);

    processInBlocks (engine, io, 1, 2047, 2048); // sample 2048 completes the first hop
    ASSERT_TRUE (engine.hasPivotEstimate());
    EXPECT_EQ (TiltEngineProbe (engine).getLog2Pivot(),
               TiltEngineProbe (engine).getTargetLog2Pivot()); // no glide for the first estimate
    EXPECT_NEAR (engine.currentPivotHz(), 3000.0, 150.0);
}

TEST (Tracker, LaterEstimatesGlideNoFasterThanFourOctavesPerSecond)
{
    // A low tone sets the first estimate at the 40 Hz floor; loud white noise then moves the
    // measured centre to 8 kHz, 7.6 octaves up, and the pivot in use must slew toward it.
    const double rate = 48000.0;
    TiltEngine engine;
    engine.prepare (rate);
    std::vector<std::vector<float>> low{sine (30.0, 0.05, rate, 96000), sine (30.0, 0.05, rate, 96000)};
    processInBlocks (engine, low, 512);
    ASSERT_NEAR (std::exp2 (TiltEngineProbe (engine).getTargetLog2Pivot()), 40.0, 1e-9);
    ASSERT_LT (engine.currentPivotHz(), 41.0);

    const size_t length = 48000 * 4;
    std::vector<std::vector<float>> loud{whiteNoise (0.9, length, 71), whiteNoise (0.9, length, 72)};
    double previous = TiltEngineProbe (engine).getLog2Pivot(), largestStep = 0.0;
    size_t reachedTop = 0;
    for (size_t pos = 0; pos < length; pos += 8) // one control step per 8-sample block
    {
        processInBlocks (engine, loud, 8, pos, pos + 8);
        largestStep = std::max (largestStep, std::abs (TiltEngineProbe (engine).getLog2Pivot() - previous));
        previous = TiltEngineProbe (engine).getLog2Pivot();
        if (reachedTop == 0 && engine.currentPivotHz() > 7900.0)
            reachedTop = pos + 8;
    }
    EXPECT_NEAR (std::exp2 (TiltEngineProbe (engine).getTargetLog2Pivot()), 8000.0, 1e-9);
    EXPECT_LE (largestStep,
               TiltEngineProbe (engine).getPivotMaxStep() + 1e-13); // plus rounding of log2Pivot near 13
    EXPECT_GT (largestStep,
               TiltEngineProbe (engine).getPivotMaxStep() * 0.999); // the limit was what held it back
    ASSERT_GT (reachedTop, 0u);
    EXPECT_GE (reachedTop / rate, (std::log2 (7900.0) - std::log2 (40.0)) / 4.0);
}

TEST (Tracker, AbsurdBurstIsNotAveragedIn)
{
    // Music-like noise with a burst of huge finite samples (a broken upstream plug-in or gain): the
    // pivot must follow the same course as without the burst. The short bursts sit at a frame's
    // newest and oldest ends, where the analysis window all but hides them from the weighted level.
    const double rate = 48000.0;
    const size_t length = 48000 * 6, hop = 2048;
    const auto left = pinkNoise (0.3, length, 91), right = brownNoise (0.3, length, 92);

    auto pivotCourse = [&] (float amplitude, size_t start, size_t count)
    {
        TiltEngine engine;
        engine.prepare (rate);
        engine.setTiltImmediate (-2.0);
        std::vector<std::vector<float>> io{left, right};
        for (size_t i = start; i < start + count; ++i)
            io[0][i] = io[1][i] = (i % 2 == 0 ? amplitude : -amplitude);
        std::vector<double> course;
        for (size_t pos = 0; pos < length; pos += 480)
        {
            processInBlocks (engine, io, 480, pos, pos + 480);
            course.push_back (TiltEngineProbe (engine).getLog2Pivot());
        }
        for (const auto& channel : io)
            EXPECT_TRUE (
                std::all_of (channel.begin(), channel.end(), [] (float x) { return std::isfinite (x); }))
                << amplitude;
        return course;
    };

    const auto clean = pivotCourse (0.0f, 0, 0);
    struct Burst
    {
        const char* name;
        size_t start, count;
    };
    for (const float amplitude : {1e10f, 1e30f, std::numeric_limits<float>::max()})
        for (const Burst& b : {Burst{"a block", 48000 * 2 + 1000, 512},
                               Burst{"ending a hop", hop * 40 - 3, 3}, Burst{"starting a hop", hop * 40, 3}})
        {
            const auto course = pivotCourse (amplitude, b.start, b.count);
            double worst = 0.0;
            for (size_t i = 0; i < course.size(); ++i)
                worst = std::max (worst, std::abs (course[i] - clean[i]));
            EXPECT_LT (worst, 0.02) << amplitude << ", " << b.name << ": octaves from the clean course";
        }
}
