// Proves the analysis transform: for every supported length (256 to 65536) it equals a direct DFT
// to 1e-9 of the signal's bin scale on random input (all bins for small N, a spread of bins for
// large N), and agrees to rounding with the textbook radix-2 decimation in time over the same
// twiddle table that it replaces.

#include "EngineTestSignals.h"

#include "tests/support/Radix2Reference.h"
#include "tests/support/TiltEngineProbe.h"

#include <gtest/gtest.h>

#include <complex>

using namespace enginetest;

namespace
{
using Complex = std::complex<double>;

// A rate that gives N = 2^order.
double rateForOrder (int order)
{
    return 48000.0 * std::ldexp (1.0, order - 13);
}

// X[k] = sum x[n] e^(-2 pi i k n / N), with the phase index k n reduced mod N exactly.
Complex directBin (const std::vector<Complex>& x, size_t k,
                   const std::vector<std::complex<long double>>& roots)
{
    const size_t n = x.size();
    std::complex<long double> sum = 0.0L;
    size_t phase = 0;
    for (size_t i = 0; i < n; ++i)
    {
        sum += std::complex<long double> (x[i].real(), x[i].imag()) * roots[phase];
        phase += k;
        if (phase >= n)
            phase -= n;
    }
    return {static_cast<double> (sum.real()), static_cast<double> (sum.imag())};
}

} // namespace

TEST (Transform, MatchesDirectDftAndRadix2ForEverySupportedLength)
{
    std::mt19937 random (1234);
    std::normal_distribution<double> normal;
    for (int order = 8; order <= 16; ++order)
    {
        TiltEngine engine;
        engine.prepare (rateForOrder (order));
        ASSERT_EQ (TiltEngineProbe (engine).getFftOrder(), order);
        const size_t n = static_cast<size_t> (TiltEngineProbe (engine).getFftSize());

        std::vector<Complex> x (n);
        std::vector<double> re (n), im (n);
        double energy = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            x[i] = {normal (random), normal (random)};
            re[i] = x[i].real();
            im[i] = x[i].imag();
            energy += std::norm (x[i]);
        }
        std::vector<double> outRe (n), outIm (n);
        TiltEngineProbe (engine).transform (re.data(), im.data(), outRe.data(), outIm.data());
        const double binScale = std::sqrt (energy); // rms bin magnitude of the transform

        std::vector<std::complex<long double>> roots (n);
        for (size_t i = 0; i < n; ++i)
        {
            const long double a = -2.0L * 3.141592653589793238462643383279502884L *
                                  static_cast<long double> (i) / static_cast<long double> (n);
            roots[i] = {std::cos (a), std::sin (a)};
        }
        std::vector<size_t> bins;
        if (n <= 1024)
            for (size_t k = 0; k < n; ++k)
                bins.push_back (k);
        else
        {
            bins = {0, 1, 2, 3, n / 4, n / 2 - 1, n / 2, n / 2 + 1, 3 * n / 4, n - 2, n - 1};
            std::uniform_int_distribution<size_t> anyBin (0, n - 1);
            for (int i = 0; i < 24; ++i)
                bins.push_back (anyBin (random));
        }
        double worst = 0.0;
        for (const size_t k : bins)
            worst = std::max (worst, std::abs (Complex (outRe[k], outIm[k]) - directBin (x, k, roots)));
        EXPECT_LT (worst / binScale, 1e-9) << "N = " << n;

        const auto reference = testing_support::Radix2Reference (n).transform (x);
        double worstRadix2 = 0.0;
        for (size_t k = 0; k < n; ++k)
            worstRadix2 = std::max (worstRadix2, std::abs (Complex (outRe[k], outIm[k]) - reference[k]));
        EXPECT_LT (worstRadix2 / binScale, 1e-13) << "N = " << n;

        // The output may alias the input.
        TiltEngineProbe (engine).transform (re.data(), im.data(), re.data(), im.data());
        EXPECT_EQ (re, outRe);
        EXPECT_EQ (im, outIm);
    }
}

TEST (Transform, PureToneLandsInItsBin)
{
    TiltEngine engine;
    engine.prepare (48000.0);
    const size_t n = static_cast<size_t> (TiltEngineProbe (engine).getFftSize());
    const size_t k0 = 37;
    std::vector<double> re (n), im (n), outRe (n), outIm (n);
    for (size_t i = 0; i < n; ++i) // e^(2 pi i k0 n / N): all its energy in bin k0
    {
        const double a = 2.0 * pi * static_cast<double> (k0 * i % n) / static_cast<double> (n);
        re[i] = std::cos (a);
        im[i] = std::sin (a);
    }
    TiltEngineProbe (engine).transform (re.data(), im.data(), outRe.data(), outIm.data());
    for (size_t k = 0; k < n; ++k)
    {
        const double expected = k == k0 ? static_cast<double> (n) : 0.0;
        ASSERT_NEAR (outRe[k], expected, 1e-9) << k;
        ASSERT_NEAR (outIm[k], 0.0, 1e-9) << k;
    }
}

TEST (Transform, AnalysisSpectrumIsTheTransformOfTheWindowedRing)
{
    // The analysis reads its frame straight from the history rings into the first pass; that must
    // give exactly the transform of the windowed frame, oldest sample first, wherever the ring
    // position stands (odd and even orders, positions that split the quarters unevenly).
    for (const int order : {8, 9, 13, 14})
        for (const size_t samples : {3000, 5001, 12345})
        {
            TiltEngine engine;
            engine.prepare (rateForOrder (order));
            const size_t n = static_cast<size_t> (TiltEngineProbe (engine).getFftSize());
            std::vector<std::vector<float>> io{whiteNoise (0.5, samples, 81), pinkNoise (0.5, samples, 82)};
            const auto input = io;
            processInBlocks (engine, io, 97);
            TiltEngineProbe probe (engine);
            probe.transformFrame();
            EXPECT_EQ (TiltEngineProbe (engine).getHistoryPos(), static_cast<int> (samples % n));
            // transform() reuses the work buffer: keep the analysis spectrum first.
            const std::vector<double> spectrumRe (probe.getSpectrumRe(), probe.getSpectrumRe() + n);
            const std::vector<double> spectrumIm (probe.getSpectrumIm(), probe.getSpectrumIm() + n);

            std::vector<double> re (n, 0.0), im (n, 0.0), outRe (n), outIm (n);
            for (size_t i = 0; i < n; ++i) // frame sample i is input sample samples - n + i
            {
                const double w =
                    0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / static_cast<double> (n));
                if (samples + i >= n)
                {
                    re[i] = w * static_cast<double> (input[0][samples + i - n]);
                    im[i] = w * static_cast<double> (input[1][samples + i - n]);
                }
            }
            TiltEngineProbe (engine).transform (re.data(), im.data(), outRe.data(), outIm.data());
            EXPECT_EQ (spectrumRe, outRe) << "N " << n << ", " << samples << " samples";
            EXPECT_EQ (spectrumIm, outIm) << "N " << n << ", " << samples << " samples";
        }
}

TEST (Transform, AnalysisFramePowerIsThatOfTheFullTransform)
{
    // The analysis skips the outputs it never reads (its last pass computes only the first and last
    // two eighths at 88.2 and 96 kHz, the first and last eighth at 176.4 kHz and above); its frame
    // power must still be, bit for bit, the one the full transform gives: 0.5 (|X[b]|^2 + |X[N-b]|^2)
    // weight for every analysed bin.
    for (const double rate : {48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0})
    {
        TiltEngine engine;
        engine.prepare (rate);
        TiltEngineProbe probe (engine);
        const auto n = static_cast<size_t> (probe.getFftSize());
        const size_t samples = n + n / 3;
        std::vector<std::vector<float>> io{whiteNoise (0.5, samples, 83), pinkNoise (0.5, samples, 84)};
        processInBlocks (engine, io, 1000);

        probe.transformFrame();
        const double* re = probe.getSpectrumRe();
        const double* im = probe.getSpectrumIm();
        std::vector<double> expected;
        for (int k = 0; k < probe.getNumBins(); ++k)
        {
            const auto b = static_cast<size_t> (probe.getFirstBin() + k), m = n - b;
            expected.push_back (0.5 * (re[b] * re[b] + im[b] * im[b] + (re[m] * re[m] + im[m] * im[m])) *
                                probe.getBinWeight (k));
        }
        probe.analyseFrame(); // the frame power lands in the work buffer's real part
        const std::vector<double> power (probe.getSpectrumRe(), probe.getSpectrumRe() + expected.size());
        EXPECT_EQ (power, expected) << rate << " Hz";
    }
}

TEST (Transform, AvxBuildGivesTheBaselineBuildsBits)
{
    // The transform's kernels are compiled twice, for AVX2 (used where the processor has it) and
    // for the baseline; without FMA both must round every operation alike: the same spectrum, frame
    // power and pivot, bit for bit, for odd and even orders (radix-8 and radix-4 first passes).
    for (const int order : {12, 13, 14, 15})
    {
        TiltEngine fast, baseline;
        for (auto* e : {&fast, &baseline})
        {
            e->prepare (rateForOrder (order));
            e->setTiltImmediate (0.75);
        }
        if (! TiltEngineProbe (fast).usesAvx2Transform())
            GTEST_SKIP() << "this processor has no AVX2: only the baseline build runs here";
        TiltEngineProbe (baseline).useBaselineTransform();
        ASSERT_FALSE (TiltEngineProbe (baseline).usesAvx2Transform());

        const auto n = static_cast<size_t> (TiltEngineProbe (fast).getFftSize());
        const size_t samples = 3 * n + n / 3;
        std::vector<std::vector<float>> a{pinkNoise (0.5, samples, 85), whiteNoise (0.2, samples, 86)};
        auto b = a;
        processInBlocks (fast, a, 500);
        processInBlocks (baseline, b, 500);
        EXPECT_EQ (a, b) << "N " << n;
        EXPECT_EQ (fast.currentPivotHz(), baseline.currentPivotHz()) << "N " << n;

        std::vector<double> spectra[2][2];
        for (int e = 0; e < 2; ++e)
        {
            TiltEngineProbe probe (e == 0 ? fast : baseline);
            probe.transformFrame();
            spectra[e][0].assign (probe.getSpectrumRe(), probe.getSpectrumRe() + n);
            spectra[e][1].assign (probe.getSpectrumIm(), probe.getSpectrumIm() + n);
            probe.analyseFrame();
        }
        EXPECT_EQ (spectra[0][0], spectra[1][0]) << "N " << n;
        EXPECT_EQ (spectra[0][1], spectra[1][1]) << "N " << n;
        const auto g = static_cast<size_t> (TiltEngineProbe (fast).getNumBins());
        const double* powerFast = TiltEngineProbe (fast).getSpectrumRe();
        const double* powerBaseline = TiltEngineProbe (baseline).getSpectrumRe();
        EXPECT_EQ (std::vector<double> (powerFast, powerFast + g),
                   std::vector<double> (powerBaseline, powerBaseline + g))
            << "N " << n;
        EXPECT_EQ (TiltEngineProbe (fast).getTargetLog2Pivot(),
                   TiltEngineProbe (baseline).getTargetLog2Pivot());
    }
}
