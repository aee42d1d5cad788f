#pragma once

#include "engine/TiltEngine.h"

#include <array>

// Test and benchmark views of a TiltEngine (its friend): the rate's tables, the control state, the
// shelf design, and hooks that run one analysis, one control step or the transform alone. Nothing
// here ships in the plug-in.
class TiltEngineProbe
{
public:
    explicit TiltEngineProbe (TiltEngine& e) : engine (e) {}

    double getSampleRate() const { return engine.sampleRate; }
    int getFftSize() const { return engine.fftSize; }
    int getFftOrder() const { return engine.fftOrder; }
    int getHopSize() const { return engine.hopSize; }
    int getFirstBin() const { return engine.tables->firstBin; }
    int getLastBin() const { return engine.tables->lastBin; }
    int getNumBins() const { return engine.tables->numBins(); }
    double getBinWeight (int k) const { return engine.tables->binWeight[static_cast<size_t> (k)]; }
    double getBinLog2Hz (int k) const { return engine.tables->binLog2Hz[static_cast<size_t> (k)]; }
    double getWindowEnergy() const { return engine.tables->windowEnergy; }
    int getRampLength() const { return engine.rampLength; }
    int getRampLeft() const { return engine.rampLeft; }
    double getTilt() const { return engine.tilt; }
    double getMakeupGain() const { return engine.makeupGain; }
    double getPreviousGain() const { return engine.previousGain; }
    double getPivotGlideCoef() const { return engine.pivotGlideCoef; }
    double getPivotMaxStep() const { return engine.pivotMaxStep; }
    double getAverageCoef() const { return engine.averageCoef; }
    double getTargetLog2Pivot() const { return engine.targetLog2Pivot; }
    double getLog2Pivot() const { return engine.log2Pivot; }
    int getHistoryPos() const { return engine.historyPos; }
    std::array<double, TiltEngine::numShelves> getShelfCoef() const;
    std::array<double, TiltEngine::numShelves> getShelfMix() const;
    // The engine's read-only tables: shared by every engine prepared at the same rate.
    const void* tablesIdentity() const { return engine.tables.get(); }
    long tablesUseCount() const { return engine.tables.use_count(); }

    // Runs the per-sample loop in the portable lane pair from now on (the engine picks the fastest
    // build its processor has in prepare).
    void usePortableSampleLoop() { engine.samplePath = TiltEngine::SamplePath::portable; }
    bool usesPortableSampleLoop() const { return engine.samplePath == TiltEngine::SamplePath::portable; }
    // Runs the analysis in the transform's baseline build from now on (the tables pick the AVX2
    // build where the processor has it), through a private copy of the rate's tables.
    void useBaselineTransform();
    bool usesAvx2Transform() const { return engine.tables->passTables.useAvx2; }

    // One analysis of the history as it stands, exactly as process() runs it every hop (the frame
    // power of the analysed bins is left in the work buffer's real part).
    void analyseFrame() { engine.analyseFrame(); }
    // One control step now.
    void controlStep() { engine.controlStep(); }
    // The windowed frame's transform alone (the analysis's first stage), left in the work buffer:
    // N values each, natural order.
    void transformFrame();
    const double* getSpectrumRe() const { return engine.fftBuffer.re(); }
    const double* getSpectrumIm() const { return engine.fftBuffer.im(); }
    // The analysis transform on caller data in natural order (getFftSize() values each; the output
    // may alias the input), through the work buffer.
    void transform (const double* inRe, const double* inIm, double* outRe, double* outIm);
    // The transform passes alone, in place on the work buffer.
    void transformInPlace();

private:
    TiltEngine& engine;
};
