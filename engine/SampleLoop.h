#pragma once

// The engine's sample loop over a kernel (a lane type's per-sample loop), shared by the baseline
// build (EngineFrame.cpp) and the AVX build (EngineFrameAvx.cpp). It calls no inline function of the
// standard library, so the AVX build of it cannot stand in for a baseline copy at link time.

#include "engine/TiltEngine.h"

// The sample loop with the hot state in registers from the first sample of the call to the last:
// runs between control steps, analyses and wraps of the history ring.
template <typename Kernel, bool stereo>
inline __attribute__ ((always_inline)) void TiltEngine::processSamples (float* left, float* right,
                                                                        int numSamples, float* historyL,
                                                                        float* historyR) SLANTWELL_NONBLOCKING
{
    typename Kernel::Lanes lanes;
    Kernel::load (lanes, shelfState, peakLanes);
    // The clocks in locals: samples to the next control step, to the next analysis and to the wrap of
    // the history ring; written back where a step or an analysis reads them, and at the end.
    int countdown = stepCountdown, untilHop = hopSize - hopCounter, position = historyPos;

    int i = 0;
    while (i < numSamples)
    {
        if (countdown <= 0)
        {
            controlStep();
            countdown = controlInterval;
        }

        // The longest run with no control step, no analysis and no wrap of the history ring.
        int run = numSamples - i;
        run = countdown < run ? countdown : run;
        run = untilHop < run ? untilHop : run;
        run = fftSize - position < run ? fftSize - position : run;
        Kernel::template run<stereo> (lanes, left + i, stereo ? right + i : nullptr, run, shelfCoef, shelfMix,
                                      fadeGain + fadePos, historyL + position, historyR + position);
        i += run;
        fadePos += run;
        countdown -= run;
        position += run;
        if (position == fftSize)
            position = 0;
        untilHop -= run;
        if (untilHop == 0)
        {
            untilHop = hopSize;
            hopPeak[hopIndex] = Kernel::takePeak (lanes);
            hopIndex = (hopIndex + 1) & 3;
            historyPos = position;
            analyseFrame();
        }
    }
    stepCountdown = countdown;
    hopCounter = hopSize - untilHop;
    historyPos = position;

    Kernel::template finish<stereo> (lanes, left + numSamples, stereo ? right + numSamples : nullptr);
    Kernel::store (lanes, shelfState, peakLanes, outputSquares);
}
