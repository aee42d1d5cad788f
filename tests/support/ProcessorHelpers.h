#pragma once

// The tilt as tests set and read it on the processor: through its parameter, in dB per octave, as
// a host or the editor would.
#include "processor/SlantwellProcessor.h"

inline juce::RangedAudioParameter& tiltParameter (SlantwellProcessor& p)
{
    return *p.parameters.getParameter (SlantwellProcessor::tiltId);
}

inline void setTilt (SlantwellProcessor& p, float dbPerOctave)
{
    auto& param = tiltParameter (p);
    param.setValueNotifyingHost (param.convertTo0to1 (dbPerOctave));
}

inline float tiltOf (SlantwellProcessor& p)
{
    auto& param = tiltParameter (p);
    return param.convertFrom0to1 (param.getValue());
}
