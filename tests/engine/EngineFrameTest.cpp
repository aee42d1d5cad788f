// Proves the engine frame: tilt 0 is transparent, the 8-sample control clock, hops and fades ignore
// block boundaries, the tilt ramp lasts rampLength steps, the make-up fade is continuous, and bad
// input (non-finite samples or tilts, odd rates, null or missing buffers, odd channel counts) is
// absorbed without a crash or a non-finite sample.

#include "EngineTestSignals.h"

#include "tests/support/TiltEngineProbe.h"

#include "engine/LoudnessHold.h"
#include "engine/SlopeFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace enginetest;

namespace
{
constexpr float qnan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

bool allFinite (const std::vector<float>& v)
{
    return std::all_of (v.begin(), v.end(), [] (float x) { return std::isfinite (x); });
}
} // namespace

TEST (EngineFrame, TiltZeroPassesInputUnchangedAndNonFiniteAsZero)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        TiltEngine engine;
        engine.prepare (rate);
        engine.setTiltImmediate (0.0);

        const size_t length = static_cast<size_t> (rate * 1.5); // several hops: the pivot moves meanwhile
        std::vector<std::vector<float>> io{pinkNoise (0.5, length, 1), whiteNoise (0.9, length, 2)};
        io[0][100] = qnan;
        io[0][2500] = inf;
        io[1][7] = -inf;
        io[1][9000] = 3.0e38f;
        io[1][9001] = -1.0e-40f; // subnormal
        const auto input = io;

        processInBlocks (engine, io, 500);

        EXPECT_TRUE (engine.hasPivotEstimate());
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < length; ++i)
            {
                const float expected = std::isfinite (input[c][i]) ? input[c][i] : 0.0f;
                ASSERT_EQ (io[c][i], expected) << "rate " << rate << " channel " << c << " sample " << i;
            }
    }
}

TEST (EngineFrame, BlockSizeDoesNotChangeTheOutput)
{
    // A tilt change lands mid-control-interval (sample 3001), so the ramp, the fades, the hops
    // (2048 at 48 kHz) and the first estimate all cross block boundaries.
    const size_t length = 24000, change = 3001;
    for (const int channels : {1, 2})
    {
        std::vector<std::vector<float>> source{pinkNoise (0.3, length, 11),
                                               sine (440.0, 0.2, 48000.0, length)};
        source.resize (static_cast<size_t> (channels));

        auto render = [&] (size_t blockSize)
        {
            TiltEngine engine;
            engine.prepare (48000.0);
            engine.setTiltImmediate (0.5);
            auto io = source;
            processInBlocks (engine, io, blockSize, 0, change);
            engine.setTiltTarget (-1.75);
            processInBlocks (engine, io, blockSize, change, length);
            return io;
        };

        const auto reference = render (length);
        for (const size_t blockSize : {1, 7, 8, 513})
        {
            const auto out = render (blockSize);
            for (size_t c = 0; c < out.size(); ++c)
                EXPECT_EQ (0, std::memcmp (out[c].data(), reference[c].data(), length * sizeof (float)))
                    << channels << " channel(s), blocks of " << blockSize << ", channel " << c;
        }
    }
}

TEST (EngineFrame, RampReachesTargetExactlyAfterRampLengthSteps)
{
    struct Case
    {
        double rate;
        int steps;
    };
    for (const Case& k : {Case{44100.0, 276}, Case{48000.0, 300}, Case{96000.0, 600}})
    {
        TiltEngine engine;
        engine.prepare (k.rate);
        engine.setTiltImmediate (0.0);
        EXPECT_EQ (TiltEngineProbe (engine).getRampLength(), k.steps);

        std::vector<std::vector<float>> io{std::vector<float> (8, 0.1f)};
        processInBlocks (engine, io, 8); // one control step: blocks of 8 stay aligned with the clock
        engine.setTiltTarget (2.0);
        for (int step = 1; step < k.steps; ++step)
        {
            processInBlocks (engine, io, 8);
            ASSERT_LT (TiltEngineProbe (engine).getTilt(), 2.0) << "step " << step;
        }
        processInBlocks (engine, io, 8);
        EXPECT_EQ (TiltEngineProbe (engine).getTilt(), 2.0)
            << "rate " << k.rate; // exactly, not by accumulation
        EXPECT_EQ (TiltEngineProbe (engine).getRampLeft(), 0);

        engine.setTiltTarget (2.0); // an equal target starts no new ramp
        EXPECT_EQ (TiltEngineProbe (engine).getRampLeft(), 0);
    }
}

TEST (EngineFrame, EqualTargetDoesNotRestartARampInProgress)
{
    TiltEngine engine;
    engine.prepare (48000.0);
    engine.setTiltImmediate (0.0);
    engine.setTiltTarget (1.0);
    std::vector<std::vector<float>> io{std::vector<float> (800, 0.0f)};
    processInBlocks (engine, io, 800); // 100 steps
    EXPECT_EQ (TiltEngineProbe (engine).getRampLeft(), 200);
    engine.setTiltTarget (1.0);
    EXPECT_EQ (TiltEngineProbe (engine).getRampLeft(), 200);
}

TEST (EngineFrame, MakeupGainFadesContinuouslyAlongTheRamp)
{
    // A settled DC input passes every shelf at unity, so the output divided by the input is the gain
    // applied to each sample.
    TiltEngine engine;
    engine.prepare (48000.0);
    engine.setTiltImmediate (-2.0);
    const float dc = 0.25f;
    std::vector<std::vector<float>> settle{std::vector<float> (48000, dc)};
    processInBlocks (engine, settle, 256);
    EXPECT_NEAR (toDb (settle[0].back() / dc), 6.344, 0.0005);

    engine.setTiltTarget (2.0);
    const size_t length = 2400 + 800; // the 300-step ramp and some more
    std::vector<std::vector<float>> io{std::vector<float> (length, dc)};
    processInBlocks (engine, io, 64);

    std::vector<double> gain (length);
    for (size_t i = 0; i < length; ++i)
        gain[i] = static_cast<double> (io[0][i]) / dc;
    EXPECT_NEAR (toDb (gain.back()), -8.344, 0.0005);
    for (size_t i = 1; i < length; ++i)
        ASSERT_LE (gain[i], gain[i - 1] * (1.0 + 1e-6)) << "sample " << i; // falls monotonically
    // The fall per sample stays below one control step's largest change (slope W plus at most
    // 1 dB per dB/oct from the table) spread over 8 samples.
    const double maxStepRatio =
        std::pow (10.0, 4.0 * (tiltengine::cornerWeightSum + 1.0) / 300.0 / 20.0 / 8.0);
    for (size_t i = 1; i < length; ++i)
        ASSERT_LE (gain[i - 1] / gain[i], maxStepRatio) << "sample " << i;
    // Each control step's change is spread in equal parts over its 8 samples (a straight segment;
    // float rounding of the output leaves about 1e-7 of noise on each difference).
    for (size_t segment = 0; segment < 300; ++segment)
    {
        const size_t first = 8 * segment;
        const double slope = gain[first + 1] - gain[first];
        for (size_t j = 2; j < 8; ++j)
            ASSERT_NEAR (gain[first + j] - gain[first + j - 1], slope, 1e-6) << "segment " << segment;
    }
    // The last ramp step's gain is reached on the eighth sample after it, then held.
    for (size_t i = 2400; i < length; ++i)
        ASSERT_NEAR (gain[i], tiltengine::makeupGainFor (2.0), 1e-6) << "sample " << i;
}

TEST (EngineFrame, NonFiniteSampleIsProcessedAsZero)
{
    const size_t length = 6000;
    const auto clean = pinkNoise (0.5, length, 5);
    for (const float bad : {qnan, inf, -inf})
    {
        auto render = [&] (const std::vector<float>& in)
        {
            TiltEngine engine;
            engine.prepare (48000.0);
            engine.setTiltImmediate (1.5);
            std::vector<std::vector<float>> io{in, in};
            processInBlocks (engine, io, 512);
            return io;
        };
        auto withZero = clean;
        auto withBad = clean;
        withZero[1234] = 0.0f;
        withBad[1234] = bad;
        withBad[4000] = bad; // the second one falls on a hop's history
        withZero[4000] = 0.0f;
        const auto expected = render (withZero);
        const auto out = render (withBad);
        for (size_t c = 0; c < 2; ++c)
        {
            EXPECT_TRUE (allFinite (out[c]));
            EXPECT_EQ (0, std::memcmp (out[c].data(), expected[c].data(), length * sizeof (float)));
        }
    }
}

TEST (EngineFrame, HugeFiniteInputGivesFiniteOutput)
{
    // Samples at the float limit, as DC (low shelves and a make-up gain above 1 at tilt -2) and at
    // alternating signs (the top shelves' gain at tilt +2), must come out finite: the filtered
    // result is limited to the float range before it is rounded.
    constexpr float huge = std::numeric_limits<float>::max();
    for (const double rate : {44100.0, 192000.0})
        for (const double tilt : {-2.0, 2.0})
            for (const bool alternating : {false, true})
            {
                TiltEngine engine;
                engine.prepare (rate);
                engine.setTiltImmediate (tilt);
                const size_t length = static_cast<size_t> (rate / 2);
                std::vector<std::vector<float>> io{pinkNoise (0.5, length, 15), pinkNoise (0.5, length, 16)};
                for (auto& channel : io)
                    for (size_t i = length / 4; i < length / 4 + 600; ++i)
                        channel[i] = alternating && i % 2 != 0 ? -huge : huge;
                processInBlocks (engine, io, 256);
                for (const auto& channel : io)
                    EXPECT_TRUE (allFinite (channel))
                        << rate << " Hz, tilt " << tilt << (alternating ? ", alternating" : ", DC");
            }
}

TEST (EngineFrame, NonFiniteOrOutOfRangeTiltIsAbsorbed)
{
    const size_t length = 9000;
    auto render = [&] (auto&& setTilts)
    {
        TiltEngine engine;
        engine.prepare (48000.0);
        setTilts (engine);
        std::vector<std::vector<float>> io{pinkNoise (0.5, length, 3), pinkNoise (0.5, length, 4)};
        processInBlocks (engine, io, 128);
        return io;
    };

    const auto atOne = render ([] (TiltEngine& e) { e.setTiltImmediate (1.0); });
    const auto atTwo = render ([] (TiltEngine& e) { e.setTiltImmediate (2.0); });
    struct Case
    {
        const char* name;
        void (*set) (TiltEngine&);
        const std::vector<std::vector<float>>* expected;
    };
    const std::vector<Case> cases{
        {"NaN target",
         [] (TiltEngine& e)
         {
             e.setTiltImmediate (1.0);
             e.setTiltTarget (std::nan (""));
         },
         &atOne},
        {"NaN immediate",
         [] (TiltEngine& e)
         {
             e.setTiltImmediate (1.0);
             e.setTiltImmediate (std::nan (""));
         },
         &atOne},
        {"infinite target",
         [] (TiltEngine& e)
         {
             e.setTiltImmediate (1.0);
             e.setTiltTarget (-HUGE_VAL);
         },
         &atOne},
        {"+40 immediate", [] (TiltEngine& e) { e.setTiltImmediate (40.0); }, &atTwo},
    };
    for (const auto& k : cases)
    {
        const auto out = render (k.set);
        for (size_t c = 0; c < 2; ++c)
        {
            EXPECT_TRUE (allFinite (out[c])) << k.name;
            EXPECT_EQ (0, std::memcmp (out[c].data(), (*k.expected)[c].data(), length * sizeof (float)))
                << k.name;
        }
    }
}

TEST (EngineFrame, UnusableRatesFallBackTo44100)
{
    for (const double rate : {0.0, -48000.0, std::nan (""), HUGE_VAL, -HUGE_VAL})
    {
        TiltEngine engine;
        engine.prepare (rate);
        EXPECT_EQ (TiltEngineProbe (engine).getSampleRate(), 44100.0) << rate;
        EXPECT_EQ (TiltEngineProbe (engine).getFftSize(), 8192);
        EXPECT_EQ (TiltEngineProbe (engine).getRampLength(), 276);
    }
    // Extreme but positive rates prepare without overflow and process finite audio.
    for (const double rate : {1.0, 1000.0, 1.0e7})
    {
        TiltEngine engine;
        engine.prepare (rate);
        engine.setTiltImmediate (2.0);
        std::vector<std::vector<float>> io{whiteNoise (0.5, 70000, 9)};
        processInBlocks (engine, io, 4096);
        EXPECT_TRUE (allFinite (io[0])) << rate;
        EXPECT_GE (TiltEngineProbe (engine).getRampLength(), 1);
    }
}

TEST (EngineFrame, ControlConstantsFollowTheRate)
{
    TiltEngine engine;
    engine.prepare (48000.0);
    EXPECT_DOUBLE_EQ (TiltEngineProbe (engine).getPivotMaxStep(), 1.0 / 1500.0); // 4 octaves per second
    const double glide = 1.0 - std::exp (-16.0 / 48000.0); // 0.5 s time constant per 8 samples
    EXPECT_NEAR (TiltEngineProbe (engine).getPivotGlideCoef(), glide, 1e-12 * glide);
}

TEST (EngineFrame, CallsThatCannotBeProcessedLeaveTheBufferAlone)
{
    const auto original = whiteNoise (0.5, 256, 21);
    TiltEngine unprepared;
    unprepared.setTiltImmediate (2.0);
    TiltEngine prepared;
    prepared.prepare (48000.0);
    prepared.setTiltImmediate (2.0);

    struct Case
    {
        const char* name;
        TiltEngine* engine;
        int channels;
        int samples;
    };
    for (const Case& k : {Case{"unprepared", &unprepared, 2, 256}, Case{"no channels", &prepared, 0, 256},
                          Case{"negative channels", &prepared, -3, 256}, Case{"no samples", &prepared, 2, 0},
                          Case{"negative samples", &prepared, 2, -64}})
    {
        auto a = original, b = original;
        float* ptrs[] = {a.data(), b.data()};
        k.engine->process (ptrs, k.channels, k.samples);
        EXPECT_EQ (a, original) << k.name;
        EXPECT_EQ (b, original) << k.name;
    }
    prepared.process (nullptr, 2, 256); // must not crash
    float* nullChannels[] = {nullptr, nullptr};
    prepared.process (nullChannels, 2, 256);

    // None of the refused calls advanced the clock: the engine still matches a fresh one.
    TiltEngine fresh;
    fresh.prepare (48000.0);
    fresh.setTiltImmediate (2.0);
    std::vector<std::vector<float>> x{original}, y{original};
    processInBlocks (prepared, x, 256);
    processInBlocks (fresh, y, 256);
    EXPECT_EQ (x, y);
}

TEST (EngineFrame, ThirdChannelIsNotTouchedAndMissingSecondBufferMeansMono)
{
    const size_t length = 5000;
    const auto l = pinkNoise (0.4, length, 31), r = pinkNoise (0.4, length, 32),
               extra = whiteNoise (0.4, length, 33);

    TiltEngine stereo, three;
    for (auto* e : {&stereo, &three})
    {
        e->prepare (48000.0);
        e->setTiltImmediate (-1.0);
    }
    std::vector<std::vector<float>> two{l, r}, withExtra{l, r, extra};
    processInBlocks (stereo, two, 300);
    processInBlocks (three, withExtra, 300);
    EXPECT_EQ (withExtra[0], two[0]);
    EXPECT_EQ (withExtra[1], two[1]);
    EXPECT_EQ (withExtra[2], extra);

    TiltEngine mono, halfNull;
    for (auto* e : {&mono, &halfNull})
    {
        e->prepare (48000.0);
        e->setTiltImmediate (-1.0);
    }
    std::vector<std::vector<float>> one{l};
    processInBlocks (mono, one, 300);
    auto left = l;
    for (size_t pos = 0; pos < length; pos += 300)
    {
        float* ptrs[] = {left.data() + pos, nullptr};
        halfNull.process (ptrs, 2, static_cast<int> (std::min<size_t> (300, length - pos)));
    }
    EXPECT_EQ (left, one[0]);
}

TEST (EngineFrame, MonoCallClearsTheSecondChannelState)
{
    // Under one hop, so both engines keep the 1 kHz pivot; the reference feeds zeros on the
    // right, whose filter state then stays exactly zero, as a mono call must leave it.
    const size_t n = 300;
    const auto l = pinkNoise (0.5, 3 * n, 41), r = pinkNoise (0.5, 3 * n, 42);
    const std::vector<float> zeros (n, 0.0f);

    TiltEngine a, b;
    for (auto* e : {&a, &b})
    {
        e->prepare (48000.0);
        e->setTiltImmediate (2.0);
    }

    std::vector<float> al (l), ar (r.begin(), r.begin() + n), ar3 (r.begin() + 2 * n, r.end());
    float* p1[] = {al.data(), ar.data()};
    a.process (p1, 2, static_cast<int> (n));
    float* p2[] = {al.data() + n};
    a.process (p2, 1, static_cast<int> (n));
    float* p3[] = {al.data() + 2 * n, ar3.data()};
    a.process (p3, 2, static_cast<int> (n));

    std::vector<float> bl (l), br (zeros), br2 (zeros), br3 (r.begin() + 2 * n, r.end());
    float* q1[] = {bl.data(), br.data()};
    b.process (q1, 2, static_cast<int> (n));
    float* q2[] = {bl.data() + n, br2.data()};
    b.process (q2, 2, static_cast<int> (n));
    float* q3[] = {bl.data() + 2 * n, br3.data()};
    b.process (q3, 2, static_cast<int> (n));

    EXPECT_EQ (al, bl);
    EXPECT_EQ (ar3, br3);
}

TEST (EngineFrame, SetPivotHzClampsAndIgnores)
{
    struct Case
    {
        double hz;
        bool taken;
        double expectedHz;
    };
    for (const Case& k : {Case{20000.0, true, 8000.0}, Case{10.0, true, 40.0}, Case{523.25, true, 523.25},
                          Case{8000.0, true, 8000.0}, Case{40.0, true, 40.0}, Case{0.0, false, 1000.0},
                          Case{-250.0, false, 1000.0}, Case{std::nan (""), false, 1000.0},
                          Case{HUGE_VAL, false, 1000.0}, Case{-HUGE_VAL, false, 1000.0}})
    {
        TiltEngine engine;
        engine.prepare (48000.0);
        engine.setPivotHz (k.hz);
        EXPECT_EQ (engine.hasPivotEstimate(), k.taken) << k.hz;
        EXPECT_NEAR (engine.currentPivotHz(), k.expectedHz, 1e-9 * k.expectedHz) << k.hz;
    }

    // The jump has no glide: the very first processed sample is filtered about the new pivot.
    TiltEngine engine;
    engine.prepare (48000.0);
    engine.setTiltImmediate (1.0);
    engine.setPivotHz (523.25);
    std::vector<std::vector<float>> io{std::vector<float> (1, 1.0f)};
    processInBlocks (engine, io, 1);
    std::array<double, 6> coef{}, mix{};
    tiltengine::designSlope (48000.0, std::log2 (523.25), 1.0, coef, mix);
    EXPECT_EQ (TiltEngineProbe (engine).getShelfCoef(), coef);
    EXPECT_EQ (TiltEngineProbe (engine).getShelfMix(), mix);
}

TEST (EngineFrame, ResetForgetsEverything)
{
    TiltEngine engine;
    engine.prepare (48000.0);
    engine.setTiltImmediate (1.0);
    std::vector<std::vector<float>> first{pinkNoise (0.5, 20000, 51), pinkNoise (0.5, 20000, 52)};
    const auto input = first;
    processInBlocks (engine, first, 1000);
    EXPECT_TRUE (engine.hasPivotEstimate());

    engine.reset();
    EXPECT_FALSE (engine.hasPivotEstimate());
    EXPECT_NEAR (engine.currentPivotHz(), 1000.0, 1e-9);
    auto again = input;
    processInBlocks (engine, again, 777);
    EXPECT_EQ (again, first); // the same input after a reset renders the same output
}

TEST (EngineFrame, FastSampleLoopMatchesThePortableOne)
{
    // The processor's fastest build of the per-sample loop (SSE2 lanes, AVX encoding) and the
    // portable pair of doubles run the same per-lane arithmetic: equal output bits, pivots and
    // level sums, through stereo and mono calls, odd blocks, a ramp and non-finite samples. The
    // level sums are the definition's: squares in single precision, summed in double.
    TiltEngine fast, portable;
    for (auto* e : {&fast, &portable})
    {
        e->prepare (44100.0);
        e->setTiltImmediate (-1.25);
    }
    TiltEngineProbe (portable).usePortableSampleLoop();
    ASSERT_TRUE (TiltEngineProbe (portable).usesPortableSampleLoop());

    const size_t length = 30000;
    std::vector<std::vector<float>> a{pinkNoise (0.4, length, 71), whiteNoise (0.3, length, 72)};
    a[0][1000] = qnan;
    a[1][2000] = inf;
    auto b = a;
    size_t pos = 0, call = 0;
    const size_t sizes[] = {1, 7, 333, 64, 4096, 13};
    while (pos < length)
    {
        const size_t n = std::min (sizes[call % 6], length - pos);
        const int channels = call % 4 == 3 ? 1 : 2;
        if (call == 9)
            for (auto* e : {&fast, &portable})
                e->setTiltTarget (1.75);
        for (auto* io : {&a, &b})
        {
            float* p[] = {(*io)[0].data() + pos, (*io)[1].data() + pos};
            (io == &a ? fast : portable).process (p, channels, static_cast<int> (n));
        }
        for (int c = 0; c < channels; ++c)
        {
            double sumFast = -1.0, sumPortable = -2.0, expected = 0.0;
            ASSERT_TRUE (fast.outputSumOfSquares (c, sumFast));
            ASSERT_TRUE (portable.outputSumOfSquares (c, sumPortable));
            for (size_t i = pos; i < pos + n; ++i)
                expected +=
                    static_cast<double> (a[static_cast<size_t> (c)][i] * a[static_cast<size_t> (c)][i]);
            ASSERT_EQ (sumFast, sumPortable) << "call " << call;
            ASSERT_EQ (sumFast, expected) << "call " << call;
        }
        double unused = 0.0;
        EXPECT_EQ (fast.outputSumOfSquares (channels, unused), false);
        pos += n;
        ++call;
    }
    EXPECT_EQ (a, b);
    EXPECT_TRUE (allFinite (a[0]) && allFinite (a[1]));
    EXPECT_EQ (fast.currentPivotHz(), portable.currentPivotHz());
    EXPECT_TRUE (fast.hasPivotEstimate());
}
