/*
 * Formats a finished RenderReport in two ways, as aligned text for the terminal and as JSON for
 * other programs. Both take their figures from the same struct and compute the loudness difference
 * and speed from it. They differ in how they show a missing value: the text uses words or "-inf",
 * the JSON uses null. A pivot of 0 means there was none, and a loudness or peak that is not finite
 * stands for silence.
 */
#include "tools/render/RenderReport.h"

#include <cmath>

namespace render
{
namespace
{
juce::String number (double v, int decimals, const char* unit)
{
    if (! std::isfinite (v))
        return juce::String ("-inf ") + unit;
    return juce::String (v, decimals) + " " + unit;
}

// Adds the plus sign that String leaves out, so 1.5 gives "+1.50 LU"; a minus comes with the
// digits. When input and output are both silent the difference is -inf minus -inf, which is NaN
// and prints as "n/a".
juce::String signedNumber (double v, int decimals, const char* unit)
{
    if (! std::isfinite (v))
        return juce::String ("n/a");
    return (v >= 0.0 ? "+" : "") + juce::String (v, decimals) + " " + unit;
}

juce::String channelsText (int c)
{
    return c == 1 ? "mono" : (c == 2 ? "stereo" : juce::String (c) + " channels");
}

// JSON has no notation for infinity or NaN. An empty var is written as null.
juce::var finiteOrNull (double v)
{
    return std::isfinite (v) ? juce::var (v) : juce::var();
}

juce::var fileObject (const FileFigures& f)
{
    // The object is reference counted and the var returned below takes it over, so it is never
    // deleted by hand.
    auto* o = new juce::DynamicObject();
    o->setProperty ("path", f.path);
    o->setProperty ("format", f.format);
    o->setProperty ("sampleRate", f.sampleRate);
    o->setProperty ("channels", f.channels);
    o->setProperty ("seconds", f.seconds);
    o->setProperty ("integratedLufs", finiteOrNull (f.integratedLufs));
    o->setProperty ("truePeakDbtp", finiteOrNull (f.truePeakDbtp));
    return juce::var (o);
}

// Output minus input, so a positive value means the render came out louder. Silence makes it
// infinite or NaN, and both callers handle that.
double difference (const RenderReport& r)
{
    return r.output.integratedLufs - r.input.integratedLufs;
}
} // namespace

juce::String reportText (const RenderReport& r)
{
    juce::String s;
    // Seconds of audio per second of work: 10 s rendered in 0.5 s gives 20. A time of 0 gives 0
    // instead of a division by zero.
    const double realTime = r.wallSeconds > 0.0 ? r.input.seconds / r.wallSeconds : 0.0;
    s << "slantwell-render: " << r.input.path << " -> " << r.output.path << "\n";
    s << "  input      " << r.input.format << ", " << juce::String ((int) r.input.sampleRate) << " Hz, "
      << channelsText (r.input.channels) << ", " << juce::String (r.input.seconds, 2) << " s\n";
    s << "  output     " << r.output.format << "\n";
    s << "  tilt       " << signedNumber (r.startTilt, 2, "dB/oct");
    // The final tilt is shown only with automation, since without it the tilt stays where it
    // started.
    if (r.automationChanges > 0)
        s << ", " << r.automationChanges << " automation change" << (r.automationChanges > 1 ? "s" : "")
          << ", ending at " << signedNumber (r.finalTilt, 2, "dB/oct");
    s << "\n";
    s << "  loudness   in " << number (r.input.integratedLufs, 2, "LUFS") << ", out "
      << number (r.output.integratedLufs, 2, "LUFS") << ", difference "
      << signedNumber (difference (r), 2, "LU") << "\n";
    s << "  true peak  in " << number (r.input.truePeakDbtp, 2, "dBTP") << ", out "
      << number (r.output.truePeakDbtp, 2, "dBTP") << "\n";
    s << "  pivot      ";
    if (r.pivot.start > 0.0)
        s << "restored " << juce::String (r.pivot.start, 1) << " Hz; ";
    // The final pivot is 0 only when none was published, so min, median and max would have no
    // meaning here.
    if (r.pivot.final <= 0.0)
        s << "no estimate (too short or silent: the tilt pivoted on 1000 Hz)\n";
    else
    {
        // After a restored pivot the first published value is not an estimate from this audio, so
        // it is left out. reportJson writes null in that case.
        if (r.pivot.start <= 0.0)
            s << "first estimate " << juce::String (r.pivot.first, 1) << " Hz at "
              << juce::String (r.pivot.firstSeconds, 2) << " s; ";
        s << "min " << juce::String (r.pivot.min, 1) << ", median " << juce::String (r.pivot.median, 1)
          << ", max " << juce::String (r.pivot.max, 1) << " Hz; final " << juce::String (r.pivot.final, 1)
          << " Hz\n";
    }
    s << "  time       " << juce::String (r.wallSeconds, 2) << " s for " << juce::String (r.input.seconds, 2)
      << " s of audio: " << juce::String (realTime, 1) << "x real time\n";
    return s;
}

juce::String reportJson (const RenderReport& r)
{
    auto* root = new juce::DynamicObject();
    root->setProperty ("input", fileObject (r.input));
    root->setProperty ("output", fileObject (r.output));
    // Goes through finiteOrNull because a silent input or output leaves no usable difference.
    root->setProperty ("loudnessDifferenceLu", finiteOrNull (difference (r)));

    auto* tilt = new juce::DynamicObject();
    tilt->setProperty ("start", r.startTilt);
    tilt->setProperty ("final", r.finalTilt);
    tilt->setProperty ("automationChanges", r.automationChanges);
    root->setProperty ("tiltDbPerOctave", juce::var (tilt));

    auto* pivot = new juce::DynamicObject();
    // Turns the 0 that PivotPath uses for "no value" into null, so a reader of the JSON cannot
    // take it for a frequency.
    const auto orNull = [] (double v) { return v > 0.0 ? juce::var (v) : juce::var(); };
    pivot->setProperty ("restored", orNull (r.pivot.start));
    pivot->setProperty ("firstEstimate", r.pivot.start > 0.0 ? juce::var() : orNull (r.pivot.first));
    // Cannot use orNull, which would turn a time of 0 s into null. Whether there is a time is
    // decided by the pivot that belongs to it.
    pivot->setProperty ("firstEstimateSeconds", r.pivot.start > 0.0 || r.pivot.first <= 0.0
                                                    ? juce::var()
                                                    : juce::var (r.pivot.firstSeconds));
    pivot->setProperty ("min", orNull (r.pivot.min));
    pivot->setProperty ("median", orNull (r.pivot.median));
    pivot->setProperty ("max", orNull (r.pivot.max));
    pivot->setProperty ("final", orNull (r.pivot.final));
    root->setProperty ("pivotHz", juce::var (pivot));

    root->setProperty ("seconds", r.wallSeconds);
    root->setProperty ("realTimeFactor", r.wallSeconds > 0.0 ? r.input.seconds / r.wallSeconds : 0.0);
    // std::int64_t can be a different type from juce::int64, for example long against long long,
    // and var would then have no exact constructor to choose.
    root->setProperty ("clippedSamples", (juce::int64) r.clippedSamples);
    juce::Array<juce::var> warnings;
    for (const auto& w : r.warnings)
        warnings.add (w);
    root->setProperty ("warnings", warnings);
    return juce::JSON::toString (juce::var (root)) + "\n";
}
} // namespace render
