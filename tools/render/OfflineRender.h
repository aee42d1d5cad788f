#pragma once

#include "processor/SlantwellProcessor.h"
#include "tools/render/Automation.h"

#include <cstdint>
#include <vector>

// A file's audio through the plug-in's own processor, as a host plays it: the tilt parameter set as
// a host sets it (a starting value, then automation points at their samples), a known pivot handed
// over as a restored session hands it (through the saved state), blocks of a fixed size cut at each
// automation point, and the published pivot recorded after every block.
namespace render
{
struct RenderSettings
{
    double tilt = 0.0;                  // dB/oct at the start (an automation change at 0 overrides it)
    std::vector<TiltChange> automation; // strictly increasing samples
    double pivotHz = 0.0;               // a known pivot to start from; 0 = none
    int blockSize = 512;
};

// The published pivot over the render. Values are 0 when the tracker never had one.
struct PivotPath
{
    double start = 0.0;        // the restored pivot, or 0 (the engine starts from 1000 Hz unpublished)
    double first = 0.0;        // the first value published (without a restored pivot: the first estimate)
    double firstSeconds = 0.0; // when it was published
    double min = 0.0, median = 0.0, max = 0.0; // over the time since then
    double final = 0.0;
};

class OfflineRender
{
public:
    OfflineRender (int channels, double sampleRate, const RenderSettings& settings);

    // Processes n frames in place (any n; split into blocks and at automation points).
    void process (float* const* channels, int n);

    PivotPath pivotPath() const;
    // The tilt parameter's value now (after snapping to the parameter's 0.01 steps).
    double currentTilt() const;
    int automationChangesUsed() const { return (int) next; }

private:
    void setTilt (double dbPerOctave);
    void runBlock (float* const* channels, int offset, int n);

    SlantwellProcessor processor;
    RenderSettings settings;
    int numChannels;
    double rate;
    std::int64_t position = 0;
    size_t next = 0;
    juce::MidiBuffer midi;
    std::vector<std::pair<double, double>> history; // (pivot, seconds it held)
    double firstPivot = 0.0, firstSeconds = 0.0;
};
} // namespace render
