#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

// The long-term spectrum of a signal, and a picture comparing the input's with the output's.
namespace render
{
// Average power per bin over the whole signal: Hann-windowed frames of about 6 Hz resolution,
// half overlapped, power summed over the channels.
class LongTermSpectrum
{
public:
    explicit LongTermSpectrum (double sampleRate);

    void add (const float* const* channels, int numChannels, int n);
    // N/2 + 1 values; all zero when no full frame was seen.
    std::vector<double> averagePower() const;
    double binHz (int k) const { return k * rate / size; }
    double sampleRate() const { return rate; }

private:
    void analyse();

    double rate;
    int order, size;
    juce::dsp::FFT fft;
    std::vector<float> window, work;
    std::vector<std::vector<float>> frame; // per channel, `size` samples
    std::vector<double> sum;
    int filled = 0, channelsSeen = 0;
    long frames = 0;
};

struct PlotData
{
    const LongTermSpectrum* input;
    const LongTermSpectrum* output;
    double pivotHz; // the pivot to mark and tilt about (the final one)
    double tilt;    // dB/oct, for the ideal line
    juce::String title;
};

// 1200 x 800: the spectra (plain and K-weighted, 1/6-octave smoothed) above, the measured change
// (output over input) with the ideal tilt line about the pivot below.
juce::Image drawSpectrumPlot (const PlotData& data);
} // namespace render
