// Proves the six-shelf slope: its measured magnitude (from the impulse response of the cascade as
// the engine runs it) rises 1 dB per octave through the pivot with 3.666 dB at the pivot per dB/oct,
// negative tilts mirror positive ones, and the design stays stable and finite over every pivot,
// tilt and rate the engine accepts.

#include "EngineTestSignals.h"

#include "engine/SlopeFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

using namespace enginetest;

namespace
{
// Magnitude in dB of the cascade designed for (rate, pivot, tilt) at the given frequencies,
// from its impulse response through runShelves and a direct transform at each frequency.
std::vector<double> measuredResponseDb (double rate, double pivotHz, double tilt,
                                        const std::vector<double>& hz)
{
    std::array<double, 6> coef{}, mix{}, state{};
    tiltengine::designSlope (rate, std::log2 (pivotHz), tilt, coef, mix);
    const size_t length = 1 << 16; // the lowest corner (pivot / 2^2.5) has decayed to nothing by then
    std::vector<double> h (length);
    for (size_t i = 0; i < length; ++i)
        h[i] = tiltengine::runShelves (i == 0 ? 1.0 : 0.0, coef.data(), mix.data(), state.data());

    std::vector<double> out;
    for (const double f : hz)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            const double a = -2.0 * pi * f * static_cast<double> (i) / rate;
            re += h[i] * std::cos (a);
            im += h[i] * std::sin (a);
        }
        out.push_back (10.0 * std::log10 (re * re + im * im));
    }
    return out;
}
} // namespace

TEST (SlopeFilter, OneDecibelPerOctaveThroughThePivot)
{
    // 48 kHz, pivot 1 kHz, tilt +1 dB/oct.
    const std::vector<double> hz{250.0, 500.0, 1000.0, 2000.0, 4000.0};
    const std::vector<double> expected{1.66, 2.66, 3.66, 4.66, 5.66};
    const auto db = measuredResponseDb (48000.0, 1000.0, 1.0, hz);
    for (size_t i = 0; i < hz.size(); ++i)
        EXPECT_NEAR (db[i], expected[i], 0.006) << hz[i] << " Hz";
    EXPECT_NEAR (db[2], 3.665575, 0.003); // the sum of CORNER_WEIGHTS, which the make-up gain removes
    EXPECT_NEAR (db[1] - db[2], -1.0, 0.005);
    EXPECT_NEAR (db[3] - db[2], 1.0, 0.005);
}

TEST (SlopeFilter, NegativeTiltMirrorsPositiveTilt)
{
    const std::vector<double> hz{30.0, 125.0, 500.0, 1000.0, 2000.0, 8000.0, 16000.0, 22000.0};
    struct Case
    {
        double rate, pivot;
    };
    for (const Case& k : {Case{48000.0, 1000.0}, Case{44100.0, 200.0}, Case{96000.0, 5000.0}})
    {
        const auto up = measuredResponseDb (k.rate, k.pivot, 2.0, hz);
        const auto down = measuredResponseDb (k.rate, k.pivot, -2.0, hz);
        for (size_t i = 0; i < hz.size(); ++i)
            EXPECT_NEAR (down[i], -up[i], 0.01)
                << k.rate << " Hz rate, pivot " << k.pivot << ", at " << hz[i];
    }
    const auto atPivot = measuredResponseDb (48000.0, 1000.0, -2.0, {1000.0});
    EXPECT_NEAR (atPivot[0], -7.33, 0.005);
}

TEST (SlopeFilter, CoefficientsStayInsideTheUnitIntervalEverywhere)
{
    const double rates[] = {22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
    for (const double rate : rates)
        for (int p = 0; p <= 40; ++p)
        {
            const double log2Pivot = std::log2 (40.0) + (std::log2 (8000.0) - std::log2 (40.0)) * p / 40.0;
            for (int t = -8; t <= 8; ++t)
            {
                const double tilt = t * 0.25;
                std::array<double, 6> coef{}, mix{};
                tiltengine::designSlope (rate, log2Pivot, tilt, coef, mix);
                for (size_t k = 0; k < 6; ++k)
                {
                    ASSERT_GT (coef[k], 0.0)
                        << rate << " " << std::exp2 (log2Pivot) << " " << tilt << " shelf " << k;
                    ASSERT_LT (coef[k], 1.0)
                        << rate << " " << std::exp2 (log2Pivot) << " " << tilt << " shelf " << k;
                    ASSERT_TRUE (std::isfinite (mix[k]));
                    ASSERT_GT (mix[k], -1.0); // the Nyquist gain 1 + mix stays positive
                    if (t == 0)
                    {
                        ASSERT_EQ (mix[k], 0.0); // tilt 0 is an exact pass-through
                    }
                }
            }
        }
}

TEST (SlopeFilter, TopShelfAboveNyquistStaysFiniteAndMatchesAtNyquist)
{
    // 44.1 kHz, pivot 8 kHz: the top corner (about 45 kHz) is past Nyquist and fm is limited to 17640 Hz.
    std::array<double, 6> coef{}, mix{};
    tiltengine::designSlope (44100.0, std::log2 (8000.0), 2.0, coef, mix);
    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_TRUE (std::isfinite (coef[k]) && std::isfinite (mix[k])) << k;
        EXPECT_GT (coef[k], 0.0);
        EXPECT_LT (coef[k], 1.0);
    }
    // The digital cascade's gain at Nyquist is the product of 1 + mix: the prototype's there.
    const auto db = measuredResponseDb (44100.0, 8000.0, 2.0, {22050.0});
    double product = 1.0;
    for (const double m : mix)
        product *= 1.0 + m;
    EXPECT_NEAR (db[0], toDb (product), 1e-6);
    EXPECT_TRUE (std::isfinite (db[0]));
}

namespace
{
// The design as the formulas read, one shelf at a time with the standard library's functions.
void referenceDesign (double rate, double log2Pivot, double tilt, double* coef, double* mix)
{
    for (size_t i = 0; i < 3; ++i)
    {
        const double e = std::pow (10.0, tiltengine::CORNER_WEIGHTS[i] * tilt / 20.0);
        const double r0 = std::sqrt (e);
        for (size_t side = 0; side < 2; ++side)
        {
            const double octaves = side == 0 ? -tiltengine::CORNER_OCTAVES[i] : tiltengine::CORNER_OCTAVES[i];
            const double c = std::exp2 (log2Pivot + octaves);
            const double wc = r0 * c;
            const double l = (0.5 * rate) / wc;
            const double fm = std::min (0.4 * rate, c);
            const double q = fm / wc;
            const double p = q * q / (q * q + 1.0);
            const double o = std::sqrt ((l * l / (l * l + 1.0) - p) / p);
            const double t = std::tan (pi * fm / rate);
            coef[2 * i + side] = o * t / (o * t + 1.0);
            mix[2 * i + side] = std::sqrt ((e * e * l * l + 1.0) / (l * l + 1.0)) - 1.0;
        }
    }
}
} // namespace

TEST (SlopeFilter, FastDesignMatchesTheFormulasAndThePortableBuild)
{
    // Over every rate, pivot and tilt the engine uses: within a few units in the last place of the
    // formulas, and the processor's fastest build bit for bit equal to the portable one.
    double worstCoef = 0.0, worstMix = 0.0;
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0})
        for (int p = 0; p <= 64; ++p)
        {
            const double log2Pivot = std::log2 (40.0) + (std::log2 (8000.0) - std::log2 (40.0)) * p / 64.0;
            for (int t = -20; t <= 20; ++t)
            {
                const double tilt = t * 0.1;
                const auto terms = tiltengine::slopeTiltTerms (tilt, rate);
                double coef[6], mix[6], portableCoef[6], portableMix[6], refCoef[6], refMix[6];
                tiltengine::designShelves (log2Pivot, terms, coef, mix);
                tiltengine::designShelvesPortable (log2Pivot, terms, portableCoef, portableMix);
                referenceDesign (rate, log2Pivot, tilt, refCoef, refMix);
                for (size_t k = 0; k < 6; ++k)
                {
                    ASSERT_EQ (coef[k], portableCoef[k]) << rate << " " << log2Pivot << " " << tilt;
                    ASSERT_EQ (mix[k], portableMix[k]) << rate << " " << log2Pivot << " " << tilt;
                    worstCoef = std::max (worstCoef, std::abs (coef[k] - refCoef[k]) / refCoef[k]);
                    worstMix = std::max (worstMix, std::abs (mix[k] - refMix[k]) / (1.0 + refMix[k]));
                    if (t == 0)
                    {
                        ASSERT_EQ (mix[k], 0.0);
                    }
                }
            }
        }
    EXPECT_LT (worstCoef, 2e-15);
    EXPECT_LT (worstMix, 2e-15); // of the Nyquist gain 1 + mix
}

TEST (SlopeFilter, DesignTangentIsWithinAFewUlpsOverItsRange)
{
    double worst = 0.0;
    for (int i = 1; i <= 100000; ++i)
    {
        const double x = 0.4 * pi * i / 100000.0;
        const double expected = std::tan (x);
        worst = std::max (worst, std::abs (tiltengine::tanOfDesignAngle (x) - expected) / expected);
    }
    EXPECT_LT (worst, 4.0 * std::numeric_limits<double>::epsilon());
    EXPECT_EQ (tiltengine::tanOfDesignAngle (0.0), 0.0);
}
