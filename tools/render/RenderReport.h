#pragma once

#include "tools/render/OfflineRender.h"

#include <juce_core/juce_core.h>

// What a render reports: printed as text, and as JSON on request.
namespace render
{
struct FileFigures
{
    juce::String path, format;
    double sampleRate = 0.0;
    int channels = 0;
    double seconds = 0.0;
    double integratedLufs = 0.0; // -inf for silence
    double truePeakDbtp = 0.0;   // -inf for silence
};

struct RenderReport
{
    FileFigures input, output;
    double startTilt = 0.0, finalTilt = 0.0;
    int automationChanges = 0;
    PivotPath pivot;
    double wallSeconds = 0.0;
    std::int64_t clippedSamples = 0;
    juce::StringArray warnings;
};

juce::String reportText (const RenderReport& report);
// Loudness and peaks of silence are null.
juce::String reportJson (const RenderReport& report);
} // namespace render
