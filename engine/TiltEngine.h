#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/AnalysisTables.h"
#include "engine/DefaultInitAllocator.h"
#include "engine/FftTransform.h"
#include "engine/Nonblocking.h"
#include "engine/SlopeFilter.h"

// The whole signal path: a tilt of -2..+2 dB/oct about a pivot that follows the input's
// K-weighted spectral centre, built from six first-order shelves, with a make-up gain that holds
// the level. Double precision inside, float at the buffer. One instance per processor, used from
// one thread; process() allocates nothing, locks nothing and calls no system service.
class TiltEngine
{
public:
    static constexpr int controlInterval = 8; // samples per control step
    static constexpr int numShelves = tiltengine::numShelves;
    static constexpr int maxChannels = 2;
    // The ranges every part of the product shares: the tilt in dB/oct (symmetric about 0) and the
    // pivot in Hz.
    static constexpr double maxTilt = 2.0;
    static constexpr double minPivotHz = 40.0;
    static constexpr double maxPivotHz = 8000.0;

    // Sizes every buffer and takes the read-only tables for the rate (shared with every engine at
    // that rate; a rate <= 0 or non-finite means 44100), then reset(). Not on the audio thread.
    void prepare (double sampleRate);
    // Forgets history, estimate, filter state, ramps and fades.
    void reset();
    void setTiltImmediate (double dbPerOctave);
    // Starts a 50 ms ramp toward the value; an equal value leaves a ramp in progress alone.
    void setTiltTarget (double dbPerOctave) SLANTWELL_NONBLOCKING;
    // Jumps the pivot (clamped to 40..8000 Hz); zero, negative and non-finite values are ignored.
    void setPivotHz (double hz) SLANTWELL_NONBLOCKING;
    // Filters channels 0 and 1 in place; more channels are left alone.
    void process (float* const* channels, int numChannels, int numSamples) SLANTWELL_NONBLOCKING;
    // After process: the sum of the squares of channel c's output samples (each square formed in
    // single precision, summed in double in sample order). False when the call left channel c
    // untouched (unprepared engine, no buffer, a channel beyond those filtered).
    bool outputSumOfSquares (int channel, double& sum) const SLANTWELL_NONBLOCKING;
    bool hasPivotEstimate() const SLANTWELL_NONBLOCKING { return estimated; }
    double currentPivotHz() const SLANTWELL_NONBLOCKING;

private:
    friend class TiltEngineProbe; // measurement views for tests and benchmarks (tests/support)

    // The sample loop in each lane build over the channels and the history rings.
    template <typename Kernel, bool stereo>
    void processSamples (float* left, float* right, int numSamples, float* historyL,
                         float* historyR) SLANTWELL_NONBLOCKING;
    void processPortable (float* left, float* right, int numSamples, float* historyL,
                          float* historyR) SLANTWELL_NONBLOCKING;
    void processSse2 (float* left, float* right, int numSamples, float* historyL,
                      float* historyR) SLANTWELL_NONBLOCKING;
    void processAvx (float* left, float* right, int numSamples, float* historyL,
                     float* historyR) SLANTWELL_NONBLOCKING;
    void controlStep() SLANTWELL_NONBLOCKING;
    void analyseFrame() SLANTWELL_NONBLOCKING;
    void updateTiltTerms() SLANTWELL_NONBLOCKING;

    double sampleRate = 44100.0;
    std::int32_t fftSize = 0;
    std::int32_t fftOrder = 0;
    std::int32_t hopSize = 0;
    std::shared_ptr<const tiltengine::AnalysisTables> tables; // window, transform and bin tables
    // The per-sample loop's build: AVX encoding where the processor has it, else SSE2, else the
    // portable pair; every one gives the same bits.
    enum class SamplePath : std::uint8_t
    {
        portable,
        sse2,
        avx
    };
    SamplePath samplePath = SamplePath::portable;
    // The dry input's rings (float: nothing is lost), the transform's work space (N complex values;
    // the frame power lands in re) and the long-term average. Sized in prepare, filled in reset.
    std::vector<float, tiltengine::DefaultInitAllocator<float>> historyLeft, historyRight;
    tiltengine::SplitComplex fftBuffer;
    std::vector<double, tiltengine::DefaultInitAllocator<double>> averagePower;
    std::int32_t historyPos = 0;
    std::int32_t hopCounter = 0;
    std::int32_t hopIndex = 0;
    double hopPeak[4] = {};   // largest input magnitude of each of the last four hops
    double peakLanes[2] = {}; // of the hop in progress, per channel
    alignas (16) double outputSquares[2] = {};
    int channelsFiltered = 0; // by the last process call
    bool averaging = false;
    bool estimated = false;
    bool gainFresh = true;
    std::int32_t framesAveraged = 0;
    double averageCoef = 0.0;
    double pivotGlideCoef = 0.0;
    double pivotMaxStep = 0.0;                  // octaves per control step
    double targetLog2Pivot = 9.965784284662087; // log2 1000
    double glideLog2Pivot = 9.965784284662087;
    double log2Pivot = 9.965784284662087;
    double tilt = 0.0; // dB/oct
    double tiltTarget = 0.0;
    double tiltStep = 0.0;
    std::int32_t rampLeft = 0;
    std::int32_t rampLength = 1;
    std::int32_t stepCountdown = 0;
    double previousGain = 1.0, makeupGain = 1.0;
    std::int32_t fadePos = controlInterval;

    // What the last design was made from, so a step where neither moved designs nothing.
    double termsTilt = 0.0, designedTilt = 0.0, designedLog2Pivot = 0.0;
    bool designed = false;
    tiltengine::SlopeTiltTerms tiltTerms{};
    double tiltMakeupGain = 1.0;
    double fadeHolds = -1.0; // the gain every entry of fadeGain holds, or -1 while it holds a fade

    // Shelf k's coefficient and mix in both lanes (left, right), its states per lane, and the
    // make-up gain of each sample of the current 8-sample fade, in both lanes.
    alignas (32) double shelfCoef[numShelves][2] = {};
    alignas (32) double shelfMix[numShelves][2] = {};
    alignas (16) double shelfState[numShelves][2] = {};
    alignas (16) double fadeGain[controlInterval][2] = {};
};
