// Renders a generated demo clip through the real processor at a tilt of +1.5 and -1.5 dB/oct and
// writes the input and both renders as 32-bit float WAV files, printing levels (RMS, sample peak,
// true peak, integrated loudness) and the pivot in use.
#include "processor/SlantwellProcessor.h"
#include "tools/render/FloatWav.h"
#include "tools/render/Loudness.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int seconds = 8;
constexpr int blockSize = 256;
// The clip's level: its peak sits near -6.5 dBFS, so that the renders stay below full scale (a dark
// tilt about a fixed 1000 Hz lifts this clip's bass peaks by about 3.3 dB).
constexpr double clipGain = 0.5;

// A few bars of music-like material: pink noise "air", a bass line, a chord pad and a kick.
juce::AudioBuffer<float> makeClip()
{
    const int n = (int) rate * seconds;
    juce::AudioBuffer<float> clip (2, n);
    std::mt19937 rng (2024);
    std::normal_distribution<double> white (0.0, 1.0);
    double b0 = 0, b1 = 0, b2 = 0; // Paul Kellet's economy pink filter
    const double bass[] = {55.0, 55.0, 65.41, 49.0};
    const double chord[] = {220.0, 277.18, 329.63, 440.0};
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const double w = white (rng);
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        const double pink = (b0 + b1 + b2 + w * 0.1848) * 0.02;

        const double beat = std::fmod (t, 0.5);
        const double kick =
            std::exp (-beat * 18.0) * std::sin (2.0 * M_PI * (50.0 + 80.0 * std::exp (-beat * 30.0)) * beat);
        const double f = bass[(int) (t / 2.0) % 4];
        const double bassLine = 0.25 * std::sin (2.0 * M_PI * f * t) * (0.6 + 0.4 * std::exp (-beat * 6.0));
        double pad = 0.0;
        for (double c : chord)
            pad += std::sin (2.0 * M_PI * c * t + 0.3 * std::sin (2.0 * M_PI * 0.2 * t));
        pad *= 0.05;
        const double hat =
            std::fmod (t, 0.25) < 0.03 ? w * 0.05 * std::exp (-std::fmod (t, 0.25) * 120.0) : 0.0;

        const double mid = 0.5 * kick + bassLine + pad + pink + hat;
        clip.setSample (0, i, (float) (clipGain * (mid + 0.02 * std::sin (2.0 * M_PI * 1320.0 * t))));
        clip.setSample (1, i, (float) (clipGain * (mid + 0.02 * std::sin (2.0 * M_PI * 1760.0 * t))));
    }
    return clip;
}

double rmsDb (const juce::AudioBuffer<float>& b)
{
    double sum = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (c, i) * b.getSample (c, i);
    const double ms = sum / (b.getNumChannels() * (double) b.getNumSamples());
    return 10.0 * std::log10 (ms + 1e-30);
}

// Sample peak, true peak and integrated loudness, as one line.
juce::String levels (const juce::AudioBuffer<float>& b)
{
    render::LoudnessMeter meter (b.getNumChannels(), (int) rate);
    meter.add (b.getArrayOfReadPointers(), b.getNumSamples());
    const double peak = 20.0 * std::log10 (b.getMagnitude (0, b.getNumSamples()) + 1e-30);
    return juce::String::formatted ("peak %6.2f dBFS, true peak %6.2f dBTP, %6.2f LUFS", peak,
                                    meter.truePeakDbtp(), meter.integratedLufs());
}

// 32-bit float WAV, in the header form every reader (sox included) accepts.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& b)
{
    render::FloatWavWriter writer (std::fopen (file.getFullPathName().toRawUTF8(), "wb"), b.getNumChannels(),
                                   (int) rate);
    return writer.isOpen() && writer.write (b.getArrayOfReadPointers(), b.getNumSamples()) && writer.close();
}

juce::AudioBuffer<float> renderAt (const juce::AudioBuffer<float>& clip, float tilt, float& pivotOut)
{
    SlantwellProcessor p;
    auto* param = p.parameters.getParameter ("tilt");
    param->setValueNotifyingHost (param->convertTo0to1 (tilt));
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> out (clip);
    juce::MidiBuffer midi;
    for (int start = 0; start < out.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, out.getNumSamples() - start);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, n);
        p.processBlock (view, midi);
    }
    pivotOut = p.pivotHz.load();
    return out;
}
// The same tilt about a pivot held at 1000 Hz (the tracker's estimate is overridden every block),
// to hear what following the track's own centre changes.
juce::AudioBuffer<float> renderFixedPivot (const juce::AudioBuffer<float>& clip, float tilt)
{
    TiltEngine engine;
    engine.prepare (rate);
    engine.setTiltImmediate (tilt);
    juce::AudioBuffer<float> out (clip);
    for (int start = 0; start < out.getNumSamples(); start += blockSize)
    {
        engine.setPivotHz (1000.0);
        float* channels[2] = {out.getWritePointer (0, start), out.getWritePointer (1, start)};
        engine.process (channels, 2, juce::jmin (blockSize, out.getNumSamples() - start));
    }
    return out;
}

// Level of (a - b) relative to b, in dB.
double differenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double diff = 0.0, ref = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double d = (double) a.getSample (c, i) - b.getSample (c, i);
            diff += d * d;
            ref += (double) b.getSample (c, i) * b.getSample (c, i);
        }
    return 10.0 * std::log10 ((diff + 1e-30) / (ref + 1e-30));
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::File outDir =
        juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "demo-out");
    outDir.createDirectory();

    const auto clip = makeClip();
    if (! writeWav (outDir.getChildFile ("demo-input.wav"), clip))
    {
        std::fprintf (stderr, "cannot write to %s\n", outDir.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("Slantwell demo: %d s of generated stereo material at %.0f Hz, blocks of %d\n", seconds,
                 rate, blockSize);
    std::printf ("  input                 RMS %6.2f dBFS, %s  -> %s\n", rmsDb (clip),
                 levels (clip).toRawUTF8(),
                 outDir.getChildFile ("demo-input.wav").getFullPathName().toRawUTF8());

    for (float tilt : {1.5f, -1.5f})
    {
        float pivot = 0.0f;
        const auto out = renderAt (clip, tilt, pivot);
        const auto name =
            juce::String ("demo-tilt") + (tilt > 0 ? "+" : "") + juce::String (tilt, 1) + ".wav";
        const auto file = outDir.getChildFile (name);
        if (! writeWav (file, out))
            return 1;
        std::printf ("  tilt %+.1f dB/oct  output RMS %6.2f dBFS, %s, tracked pivot %7.1f Hz  -> %s\n", tilt,
                     rmsDb (out), levels (out).toRawUTF8(), pivot, file.getFullPathName().toRawUTF8());

        const auto fixed = renderFixedPivot (clip, tilt);
        const auto fixedName =
            juce::String ("demo-tilt") + (tilt > 0 ? "+" : "") + juce::String (tilt, 1) + "-pivot1k.wav";
        if (! writeWav (outDir.getChildFile (fixedName), fixed))
            return 1;
        std::printf ("                    about a fixed 1000 Hz pivot instead: RMS %6.2f dBFS, %s, differs "
                     "by %6.1f dB "
                     "relative  -> %s\n",
                     rmsDb (fixed), levels (fixed).toRawUTF8(), differenceDb (out, fixed),
                     outDir.getChildFile (fixedName).getFullPathName().toRawUTF8());
    }
    return 0;
}
