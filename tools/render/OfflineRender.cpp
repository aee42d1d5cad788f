/*
 * Runs audio through the real processor in blocks, with tilt changes landing on their exact
 * samples and the pivot logged after each block. The constructor sets the layout, tilt and saved
 * pivot before it prepares the processor. Successive process calls continue one timeline, because
 * position and the index of the next change carry over. pivotPath then sums up the log.
 */
#include "tools/render/OfflineRender.h"

#include <algorithm>

namespace render
{
OfflineRender::OfflineRender (int channels, double sampleRate, const RenderSettings& s)
    : settings (s), numChannels (channels), rate (sampleRate)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);

    double tilt = settings.tilt;
    // A change at sample 0 replaces the configured tilt before preparation, and next moves past it
    // so that process does not apply it again.
    if (! settings.automation.empty() && settings.automation.front().sample == 0)
    {
        tilt = settings.automation.front().tilt;
        next = 1;
    }
    setTilt (tilt);

    if (settings.pivotHz > 0.0)
    {
        // The session's own route: the state the processor saves, with the pivot it would have saved.
        juce::MemoryBlock state;
        // The state is taken after setTilt, so restoring it with a new pivot keeps the starting
        // tilt.
        processor.getStateInformation (state);
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        {
            xml->setAttribute ("pivotHz", settings.pivotHz);
            juce::AudioProcessor::copyXmlToBinary (*xml, state);
            processor.setStateInformation (state.getData(), (int) state.getSize());
        }
    }

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, settings.blockSize);
    processor.prepareToPlay (rate, settings.blockSize);
}

void OfflineRender::setTilt (double dbPerOctave)
{
    auto* param = processor.parameters.getParameter (SlantwellProcessor::tiltId);
    param->setValueNotifyingHost (param->convertTo0to1 ((float) dbPerOctave));
}

double OfflineRender::currentTilt() const
{
    return processor.parameters.getRawParameterValue (SlantwellProcessor::tiltId)->load();
}

void OfflineRender::process (float* const* channels, int n)
{
    for (int done = 0; done < n;)
    {
        // Changes due by now are applied before the block is cut, so the next one lies strictly
        // ahead and the block cannot be empty.
        while (next < settings.automation.size() && settings.automation[next].sample <= position)
            setTilt (settings.automation[next++].tilt);
        // With blocks of 256 at position 512 and a change at 600, this run covers 88 samples; the
        // next starts at 600 with the new tilt.
        std::int64_t end = position + juce::jmin (settings.blockSize, n - done);
        if (next < settings.automation.size())
            end = std::min (end, settings.automation[next].sample);
        const int len = (int) (end - position);
        runBlock (channels, done, len);
        done += len;
        position = end;
    }
}

void OfflineRender::runBlock (float* const* channels, int offset, int n)
{
    juce::AudioBuffer<float> view (channels, numChannels, offset, n);
    processor.processBlock (view, midi);
    const double pivot = processor.pivotHz.load();
    // A pivot of zero or less is left out of the log, so its time does not count towards the
    // median.
    if (pivot <= 0.0)
        return;
    if (history.empty())
    {
        firstPivot = pivot;
        // position still marks the start of this block, since process advances it afterwards.
        firstSeconds = (double) position / rate;
    }
    // Each pivot is stored with its duration in seconds, because blocks cut short by a change must
    // weigh less.
    history.emplace_back (pivot, n / rate);
}

PivotPath OfflineRender::pivotPath() const
{
    PivotPath path;
    path.start = settings.pivotHz > 0.0
                     ? juce::jlimit (TiltEngine::minPivotHz, TiltEngine::maxPivotHz, settings.pivotHz)
                     : 0.0;
    if (history.empty())
        return path;
    path.first = firstPivot;
    path.firstSeconds = firstSeconds;
    path.final = history.back().first;
    // Sorting a copy keeps the log in time order, which the final pivot depends on.
    auto sorted = history;
    std::sort (sorted.begin(), sorted.end());
    path.min = sorted.front().first;
    path.max = sorted.back().first;
    double total = 0.0;
    for (const auto& h : sorted)
        total += h.second;
    double acc = 0.0;
    for (const auto& h : sorted) // the value at half the time held
    {
        acc += h.second;
        // For 500 Hz held 0.1 s, 900 Hz 0.3 s and 1200 Hz 0.2 s, half the total is 0.3 s; the sum
        // goes 0.1, 0.4, so the median is 900 Hz.
        if (acc >= 0.5 * total)
        {
            path.median = h.first;
            break;
        }
    }
    return path;
}
} // namespace render
