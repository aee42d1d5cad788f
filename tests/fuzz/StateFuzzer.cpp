// libFuzzer target: arbitrary bytes handed to setStateInformation of a prepared processor must
// never crash or corrupt it: afterwards the tilt is within range, the pivot is 0 or within
// 40..8000 Hz, and a block still processes to finite output.
#include "processor/SlantwellProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
struct Fixture
{
    Fixture()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 64);
        processor.prepareToPlay (48000.0, 64);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    SlantwellProcessor processor;
    juce::AudioBuffer<float> buffer{2, 64};
    juce::MidiBuffer midi;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& f = fixture();
    f.processor.setStateInformation (data, (int) std::min<std::size_t> (size, 1 << 20));

    const float tilt = f.processor.parameters.getRawParameterValue (SlantwellProcessor::tiltId)->load();
    const float pivot = f.processor.pivotHz.load();
    const auto maxTilt = (float) TiltEngine::maxTilt;
    const auto minPivot = (float) TiltEngine::minPivotHz, maxPivot = (float) TiltEngine::maxPivotHz;
    if (! (tilt >= -maxTilt && tilt <= maxTilt) ||
        ! (pivot == 0.0f || (pivot >= minPivot && pivot <= maxPivot)))
        std::abort();

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            f.buffer.setSample (c, i, 0.25f * (float) std::sin (0.1 * (i + 64 * c)));
    f.processor.processBlock (f.buffer, f.midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (f.buffer.getSample (c, i)))
                std::abort();

    juce::MemoryBlock saved;
    f.processor.getStateInformation (saved);
    if (saved.getSize() <= 8)
        std::abort();
    return 0;
}
