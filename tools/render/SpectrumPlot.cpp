/*
 * Builds averaged power spectra from audio fed in blocks and draws two of them, with their
 * difference, into one image. Blocks passed to add() fill a frame per channel; a full frame is
 * windowed, transformed and added to a running power sum, which averagePower() divides by the
 * frame count. Drawing samples both averages at log-spaced frequencies, then paints each panel
 * before its curves and the pivot and legend last, since later strokes cover earlier ones. Both
 * spectra must share a sample rate, because the input's bin spacing is applied to both.
 */
#include "tools/render/SpectrumPlot.h"

#include "engine/KWeighting.h"

#include <algorithm>
#include <cmath>

namespace render
{
namespace
{
// Rounds the order up, so bins are at most 6 Hz wide until the upper clamp is reached: 48000 / 6 =
// 8000, log2 is about 12.97, order 13, giving 8192 samples and 5.86 Hz bins.
int orderFor (double rate)
{
    return juce::jlimit (10, 16, (int) std::ceil (std::log2 (rate / 6.0)));
}

const juce::Colour background (0xff1f1d1b), panel (0xff2a2724), grid (0xff4a453f), text (0xfff2e9dc),
    muted (0xff9a918a), inputColour (0xff7fb2e5), outputColour (0xffff7a3d), pivotColour (0xffffc857),
    idealColour (0xff7ed07e);

// Left edge of the axis and the reference of its logarithm, so it must stay above zero.
constexpr double lowHz = 20.0;

// Power summed over a band of +-1/12 octave about f (1/6-octave smoothing), per bin of width df.
double bandPower (const std::vector<double>& p, double binHz, double f)
{
    const double lo = f * std::pow (2.0, -1.0 / 12.0), hi = f * std::pow (2.0, 1.0 / 12.0);
    // Rounding outwards keeps at least one bin in narrow low bands: with 5.86 Hz bins, 20 Hz spans
    // 18.9 to 21.2 Hz and averages bins 3 and 4. Starting at bin 1 leaves DC out.
    const int a = juce::jmax (1, (int) std::floor (lo / binHz)), b = (int) std::ceil (hi / binHz);
    double s = 0.0;
    int n = 0;
    for (int k = a; k <= b && k < (int) p.size(); ++k, ++n)
        s += p[(size_t) k];
    // Dividing by the count stops wide high bands from reading louder just for holding more bins.
    // A band wholly past the last bin gives 0.
    return n > 0 ? s / n : 0.0;
}

// K-weighting as a power factor at f: the two filters run in series, so their power gains
// multiply. They are evaluated at w in radians per sample.
double kWeight (double rate, double f)
{
    const double w = 2.0 * M_PI * f / rate;
    return tiltengine::powerGainAt (tiltengine::kWeightingShelf (rate), w) *
           tiltengine::powerGainAt (tiltengine::kWeightingHighPass (rate), w);
}

// The small floor keeps silence finite, at about -300 dB, instead of minus infinity.
double toDb (double power)
{
    return 10.0 * std::log10 (power + 1e-30);
}
} // namespace

LongTermSpectrum::LongTermSpectrum (double sampleRate)
    : rate (sampleRate), order (orderFor (sampleRate)), size (1 << order), fft (order),
      window ((size_t) size), work ((size_t) size * 2), sum ((size_t) size / 2 + 1, 0.0)
{
    // The window is left unnormalised, so absolute levels depend on the frame size; the
    // output-over-input difference is unaffected.
    juce::dsp::WindowingFunction<float>::fillWindowingTables (
        window.data(), (size_t) size, juce::dsp::WindowingFunction<float>::hann, false);
}

void LongTermSpectrum::add (const float* const* channels, int numChannels, int n)
{
    // The channel count is first known here, so the frames are allocated on the first call.
    if ((int) frame.size() != numChannels)
        frame.assign ((size_t) numChannels, std::vector<float> ((size_t) size, 0.0f));
    channelsSeen = numChannels;
    for (int i = 0; i < n;)
    {
        // Take no more than the frame still has room for, so blocks of any length can be passed.
        // With 8192-sample frames, a first block of 10000 triggers one analysis, keeps 4096
        // samples and adds the remaining 1808, leaving 5904 waiting.
        const int take = juce::jmin (n - i, size - filled);
        for (int c = 0; c < numChannels; ++c)
            std::copy (channels[c] + i, channels[c] + i + take, frame[(size_t) c].begin() + filled);
        filled += take;
        i += take;
        if (filled == size)
        {
            analyse();
            for (auto& f : frame) // hop of half a frame
                std::copy (f.begin() + size / 2, f.end(), f.begin());
            // The kept half counts as already filled, so the next analysis needs only size / 2 new
            // samples. A tail that never completes a frame is not analysed.
            filled = size / 2;
        }
    }
}

void LongTermSpectrum::analyse()
{
    for (const auto& f : frame)
    {
        // Work on a copy: the transform overwrites its buffer, while the second half of the frame
        // is needed again for the next hop.
        for (int i = 0; i < size; ++i)
            work[(size_t) i] = f[(size_t) i] * window[(size_t) i];
        std::fill (work.begin() + size, work.end(), 0.0f);
        fft.performRealOnlyForwardTransform (work.data(), true);
        for (int k = 0; k <= size / 2; ++k)
        {
            // Bins come back as interleaved real and imaginary parts, so bin size / 2 reads up to
            // index size + 1; this is why work is longer than a frame.
            const double re = work[(size_t) (2 * k)], im = work[(size_t) (2 * k + 1)];
            sum[(size_t) k] += re * re + im * im;
        }
    }
    // Counted once per frame, not per channel, so the average stays a sum over channels.
    ++frames;
}

std::vector<double> LongTermSpectrum::averagePower() const
{
    std::vector<double> p (sum.size(), 0.0);
    if (frames > 0)
        for (size_t k = 0; k < p.size(); ++k)
            p[k] = sum[k] / (double) frames;
    return p;
}

juce::Image drawSpectrumPlot (const PlotData& data)
{
    constexpr int width = 1200, height = 800;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    const double rate = data.input->sampleRate();
    const double highHz = juce::jmin (20000.0, rate * 0.5);
    const auto pin = data.input->averagePower(), pout = data.output->averagePower();
    const double binHz = data.input->binHz (1);

    // Points every 1/24 octave from 20 Hz up to 20 kHz or Nyquist.
    std::vector<double> freq;
    // Equal ratios give equal spacing on the log axis; up to 20 kHz this makes 240 points.
    for (double f = lowHz; f <= highHz; f *= std::pow (2.0, 1.0 / 24.0))
        freq.push_back (f);
    std::vector<double> inDb, outDb, inK, outK;
    for (double f : freq)
    {
        // Weighting is applied after smoothing, using the gain at the band's centre.
        const double a = bandPower (pin, binHz, f), b = bandPower (pout, binHz, f), k = kWeight (rate, f);
        inDb.push_back (toDb (a));
        outDb.push_back (toDb (b));
        inK.push_back (toDb (a * k));
        outK.push_back (toDb (b * k));
    }
    double top = -300.0;
    for (size_t i = 0; i < freq.size(); ++i)
        top = std::max ({top, inDb[i], outDb[i], inK[i], outK[i]});
    // Round up to a multiple of ten so grid lines fall on whole tens: a peak of -23.4 dB gives a
    // top of -20.
    top = 10.0 * std::ceil (top / 10.0);
    const double span = 90.0;

    const juce::Rectangle<float> upper (70.0f, 50.0f, width - 100.0f, 470.0f);
    const juce::Rectangle<float> lower (70.0f, 580.0f, width - 100.0f, 180.0f);
    // Log-frequency position, shared by both panels because they have the same left edge and
    // width. With highHz at 20 kHz, 1 kHz lands at about x = 693.
    const auto xOf = [&] (double f) {
        return upper.getX() + upper.getWidth() * (float) (std::log2 (f / lowHz) / std::log2 (highHz / lowHz));
    };

    g.setColour (text);
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText (data.title, 20, 12, width - 40, 26, juce::Justification::centredLeft);

    const auto drawFrame =
        [&] (juce::Rectangle<float> r, double yTop, double yBottom, double yStep, const juce::String& unit)
    {
        g.setColour (panel);
        g.fillRect (r);
        g.setFont (juce::Font (12.0f));
        for (double f : {20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0})
        {
            if (f > highHz)
                continue;
            const float x = xOf (f);
            g.setColour (grid);
            g.drawVerticalLine ((int) x, r.getY(), r.getBottom());
            g.setColour (muted);
            g.drawText (f >= 1000.0 ? juce::String (f / 1000.0) + "k" : juce::String ((int) f), (int) x - 20,
                        (int) r.getBottom() + 2, 40, 16, juce::Justification::centred);
        }
        // The tolerance keeps the top grid line if repeated addition overshoots yTop slightly.
        for (double v = yBottom; v <= yTop + 1e-9; v += yStep)
        {
            const float y = r.getBottom() - r.getHeight() * (float) ((v - yBottom) / (yTop - yBottom));
            g.setColour (grid);
            g.drawHorizontalLine ((int) y, r.getX(), r.getRight());
            g.setColour (muted);
            g.drawText (juce::String (juce::roundToInt (v)), 0, (int) y - 8, (int) r.getX() - 6, 16,
                        juce::Justification::centredRight);
        }
        g.setColour (muted);
        g.drawText (unit, (int) r.getX(), (int) r.getY() - 18, 400, 16, juce::Justification::centredLeft);
    };

    const auto curve = [&] (juce::Rectangle<float> r, const std::vector<double>& v, double yTop,
                            double yBottom, juce::Colour colour, bool dashed, float thickness)
    {
        juce::Path path;
        for (size_t i = 0; i < freq.size(); ++i)
        {
            // Values outside the range run along the panel's edge instead of being drawn over its
            // surroundings.
            const double c = juce::jlimit (yBottom, yTop, v[i]);
            const float x = xOf (freq[i]);
            const float y = r.getBottom() - r.getHeight() * (float) ((c - yBottom) / (yTop - yBottom));
            if (i == 0)
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }
        g.setColour (colour);
        juce::PathStrokeType stroke (thickness);
        if (dashed)
        {
            const float dashes[] = {7.0f, 5.0f};
            juce::Path d;
            // The dashed stroke is already an outline with its thickness, so it is filled, not
            // stroked again.
            stroke.createDashedStroke (d, path, dashes, 2);
            g.fillPath (d);
        }
        else
            g.strokePath (path, stroke);
    };

    drawFrame (upper, top, top - span, 10.0, "long-term spectrum, dB (1/6-octave bands)");
    curve (upper, inDb, top, top - span, inputColour, false, 1.6f);
    curve (upper, outDb, top, top - span, outputColour, false, 1.6f);
    curve (upper, inK, top, top - span, inputColour.withAlpha (0.8f), true, 1.4f);
    curve (upper, outK, top, top - span, outputColour.withAlpha (0.8f), true, 1.4f);

    // The change the render made, and the ideal tilt about the pivot, offset by the make-up gain
    // (the offset that best fits the measured change, weighted by the input's K-weighted power).
    std::vector<double> change, ideal;
    double weighted = 0.0, weights = 0.0;
    for (size_t i = 0; i < freq.size(); ++i)
    {
        change.push_back (outDb[i] - inDb[i]);
        // Zero at the pivot and tilt dB more per octave above it; pivotHz must be positive for the
        // logarithm.
        const double slope = data.tilt * std::log2 (freq[i] / data.pivotHz);
        // Back from dB to power, so loud audible bands dominate the fit. For a silent input the dB
        // floor makes all weights equal, giving a plain mean.
        const double w = std::pow (10.0, inK[i] / 10.0);
        weighted += w * (change.back() - slope);
        weights += w;
    }
    const double offset = weights > 0.0 ? weighted / weights : 0.0;
    for (double f : freq)
        ideal.push_back (data.tilt * std::log2 (f / data.pivotHz) + offset);
    // Allows for the tilt over about ten octaves plus 2 dB, in steps of 6: a tilt of 1 gives 12 dB
    // and a tilt of 3 is held at 24. Multiples of 6 also keep the grid step, a third of the range,
    // a whole number.
    const double range =
        juce::jlimit (6.0, 24.0, 6.0 * std::ceil ((std::abs (data.tilt) * 10.0 + 2.0) / 6.0));
    drawFrame (lower, range, -range, range / 3.0, "output over input, dB");
    curve (lower, ideal, range, -range, idealColour, false, 2.0f);
    curve (lower, change, range, -range, outputColour, false, 1.6f);

    // The pivot, in both panels.
    const float px = xOf (juce::jlimit (lowHz, highHz, data.pivotHz));
    g.setColour (pivotColour);
    for (auto r : {upper, lower})
    {
        const float dashes[] = {4.0f, 4.0f};
        g.drawDashedLine (juce::Line<float> (px, r.getY(), px, r.getBottom()), dashes, 2, 1.5f);
    }
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText ("pivot " + juce::String (juce::roundToInt (data.pivotHz)) + " Hz", (int) px + 6,
                (int) upper.getY() + 4, 200, 16, juce::Justification::centredLeft);

    // Legend.
    struct Entry
    {
        const char* label;
        juce::Colour colour;
        bool dashed;
    };
    const Entry entries[] = {{"input", inputColour, false},
                             {"output", outputColour, false},
                             {"input, K-weighted", inputColour, true},
                             {"output, K-weighted", outputColour, true},
                             {"ideal tilt about the pivot", idealColour, false}};
    float lx = upper.getRight() - 210.0f, ly = upper.getY() + 10.0f;
    g.setFont (juce::Font (12.0f));
    for (const auto& e : entries)
    {
        g.setColour (e.colour);
        if (e.dashed)
        {
            const float dashes[] = {7.0f, 5.0f};
            g.drawDashedLine (juce::Line<float> (lx, ly + 8, lx + 30, ly + 8), dashes, 2, 1.4f);
        }
        else
            g.drawLine (lx, ly + 8, lx + 30, ly + 8, 1.8f);
        g.setColour (text);
        g.drawText (e.label, (int) lx + 38, (int) ly, 170, 16, juce::Justification::centredLeft);
        ly += 18.0f;
    }
    g.setColour (muted);
    g.drawText (juce::String (data.tilt, 2) + " dB/oct, make-up " + juce::String (offset, 2) + " dB",
                (int) lower.getX() + 8, (int) lower.getY() + 4, 400, 16, juce::Justification::centredLeft);
    return image;
}
} // namespace render
