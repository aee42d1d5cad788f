/*
 * Reaches into an engine's private state, so that tests can read its shelf values and run its
 * transform apart from the audio loop. The three transform methods share the engine's work buffer,
 * and each run overwrites the spectrum left by the one before. Two of them load that buffer first,
 * while transformInPlace works on whatever it already holds.
 */
#include "tests/support/TiltEngineProbe.h"

#include <algorithm>
#include <memory>

std::array<double, TiltEngine::numShelves> TiltEngineProbe::getShelfCoef() const
{
    std::array<double, TiltEngine::numShelves> v{};
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = engine.shelfCoef[k][0];
    return v;
}

std::array<double, TiltEngine::numShelves> TiltEngineProbe::getShelfMix() const
{
    std::array<double, TiltEngine::numShelves> v{};
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = engine.shelfMix[k][0];
    return v;
}

void TiltEngineProbe::useBaselineTransform()
{
    if (engine.tables == nullptr)
        return;
    // The tables may be shared with other engines, so the flag is changed on a copy and this
    // engine alone switches build.
    auto own = std::make_shared<tiltengine::AnalysisTables> (*engine.tables);
    own->passTables.useAvx2 = false;
    engine.tables = std::move (own);
}

void TiltEngineProbe::transformFrame()
{
    if (engine.fftSize == 0)
        return;
    const auto& t = *engine.tables;
    tiltengine::transformWindowedFrame (engine.historyLeft.data(), engine.historyRight.data(),
                                        t.frameWindow.data(), engine.historyPos, t.firstPassBitReverse.data(),
                                        engine.fftBuffer.re(), engine.fftBuffer.im(), t.passTables);
}

void TiltEngineProbe::transform (const double* inRe, const double* inIm, double* outRe, double* outIm)
{
    const auto n = static_cast<size_t> (engine.fftSize);
    if (n == 0)
        return;
    double* re = engine.fftBuffer.re();
    double* im = engine.fftBuffer.im();
    for (size_t i = 0; i < n; ++i)
    {
        // The passes expect bit-reversed input: at order 3, sample 1 (001) goes to slot 4 (100).
        const auto d =
            static_cast<size_t> (tiltengine::bitReversed (static_cast<std::int32_t> (i), engine.fftOrder));
        re[d] = inRe[i];
        im[d] = inIm[i];
    }
    tiltengine::runTransform (re, im, engine.tables->passTables);
    // Output is written only after all input was read, which is what lets the two alias.
    std::copy (re, re + n, outRe);
    std::copy (im, im + n, outIm);
}

void TiltEngineProbe::transformInPlace()
{
    if (engine.fftSize > 0)
        tiltengine::runTransform (engine.fftBuffer.re(), engine.fftBuffer.im(), engine.tables->passTables);
}
