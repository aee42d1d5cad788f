#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

#include "engine/FftTransform.h"

// The whole signal path: a tilt of -2..+2 dB/oct about a pivot that follows the input's
// K-weighted spectral centre, built from six first-order shelves, with a make-up gain that
// holds the level. Double precision inside, float at the buffer. One instance per processor,
// used from one thread; process() allocates nothing, locks nothing and calls no system service.
class TiltEngine
{
public:
    static constexpr int controlInterval = 8; // samples per control step
    static constexpr int numShelves = 6;
    static constexpr int maxChannels = 2;
    // The ranges every part of the product shares: the tilt in dB/oct (symmetric about 0) and the
    // pivot in Hz.
    static constexpr double maxTilt = 2.0;
    static constexpr double minPivotHz = 40.0;
    static constexpr double maxPivotHz = 8000.0;

    // Sizes and fills every table for the rate (a rate <= 0 or non-finite means 44100), then reset().
    void prepare (double sampleRate);
    // Forgets history, estimate, filter state, ramps and fades.
    void reset();
    void setTiltImmediate (double dbPerOctave);
    // Starts a 50 ms ramp toward the value; an equal value leaves a ramp in progress alone.
    void setTiltTarget (double dbPerOctave);
    // Jumps the pivot (clamped to 40..8000 Hz); zero, negative and non-finite values are ignored.
    void setPivotHz (double hz);
    // Filters channels 0 and 1 in place; more channels are left alone.
    void process (float* const* channels, int numChannels, int numSamples);
    bool hasPivotEstimate() const { return estimated; }
    double currentPivotHz() const;

    // Read-only views for tests, benchmarks and displays.
    bool isPrepared() const { return fftSize > 0; }
    double getSampleRate() const { return sampleRate; }
    int getFftSize() const { return fftSize; }
    int getFftOrder() const { return fftOrder; }
    int getHopSize() const { return hopSize; }
    int getFirstBin() const { return firstBin; }
    int getLastBin() const { return lastBin; }
    int getNumBins() const { return static_cast<int> (binWeight.size()); }
    double getBinWeight (int k) const { return binWeight[static_cast<size_t> (k)]; }
    double getBinLog2Hz (int k) const { return binLog2Hz[static_cast<size_t> (k)]; }
    double getWindowEnergy() const { return windowEnergy; }
    int getRampLength() const { return rampLength; }
    int getRampLeft() const { return rampLeft; }
    double getTilt() const { return tilt; }
    double getTiltTarget() const { return tiltTarget; }
    double getMakeupGain() const { return makeupGain; }
    double getPreviousGain() const { return previousGain; }
    double getPivotGlideCoef() const { return pivotGlideCoef; }
    double getPivotMaxStep() const { return pivotMaxStep; }
    double getAverageCoef() const { return averageCoef; }
    double getTargetLog2Pivot() const { return targetLog2Pivot; }
    double getLog2Pivot() const { return log2Pivot; }
    const std::array<double, numShelves>& getShelfCoef() const { return shelfCoef; }
    const std::array<double, numShelves>& getShelfMix() const { return shelfMix; }
    // The latest analysis's spectrum (N values each, natural order) and weighted frame power (G values).
    const double* getSpectrumRe() const { return fftBuffer.re(); }
    const double* getSpectrumIm() const { return fftBuffer.im(); }
    double getFramePower (int k) const { return framePower[static_cast<size_t> (k)]; }
    int getHistoryPos() const { return historyPos; }

    // Measurement hooks. analyseFrame() runs one analysis of the history as it stands, exactly as
    // process() does every hop. controlStep() runs one control step now. transform() runs the
    // analysis transform on caller data in natural order (n = getFftSize() values each; the output
    // may alias the input). transformInPlace() runs the transform passes alone on the work buffer.
    void analyseFrame();
    void controlStep();
    void transform (const double* inRe, const double* inIm, double* outRe, double* outIm);
    void transformInPlace();

private:
    void prepareTracker();
    void designShelves();
    void updateMakeupGain();

    double sampleRate = 44100.0;
    std::int32_t fftSize = 0;
    std::int32_t fftOrder = 0;
    std::int32_t hopSize = 0;
    std::vector<double> historyLeft, historyRight;
    std::vector<double> window;
    double windowEnergy = 0.0;
    tiltengine::SplitComplex fftBuffer;         // N complex values, real and imaginary apart
    std::vector<std::complex<double>> twiddles; // N/2 values, e^(-2 pi i k / N)
    std::vector<std::int32_t> bitReverse;       // N indices
    tiltengine::FftPassTables passTables;       // twiddles regrouped per pass, from twiddles
    std::int32_t firstBin = 0, lastBin = 0;
    std::vector<double> binLog2Hz, binWeight, averagePower, framePower;
    std::array<double, 5> weightShelf{}, weightHighPass{}; // b0, b1, b2, a1, a2
    std::int32_t historyPos = 0;
    std::int32_t hopCounter = 0;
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
    std::array<double, numShelves> shelfCoef{}, shelfMix{};
    std::array<std::array<double, numShelves>, maxChannels> shelfState{};
};
