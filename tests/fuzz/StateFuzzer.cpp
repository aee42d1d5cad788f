// libFuzzer target: arbitrary bytes handed to setStateInformation of a prepared processor must
// never crash or corrupt it: afterwards the tilt (as the host and the audio thread see it) is a
// number within range, the pivot is 0 or within 40..8000 Hz, a block still processes to finite
// output, and the state saved next holds only what the processor owns.
#include "processor/SlantwellProcessor.h"
#include "tests/support/ProcessorHelpers.h"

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
    if (! (tilt >= -maxTilt && tilt <= maxTilt) || tiltOf (f.processor) != tilt ||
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
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    const auto* param = xml != nullptr ? xml->getFirstChildElement() : nullptr;
    const auto value = param != nullptr ? param->getStringAttribute ("value") : juce::String();
    if (param == nullptr || xml->getTagName() != "STATE" || xml->getNumAttributes() > 1 ||
        xml->getNumChildElements() != 1 || param->getTagName() != "PARAM" || param->getNumAttributes() != 2 ||
        param->getStringAttribute ("id") != SlantwellProcessor::tiltId || value.isEmpty() ||
        ! value.containsOnly ("0123456789+-.eE"))
        std::abort();
    return 0;
}
