/*
 * Turns the command line into a RenderOptions and builds the help text. parseOptions walks the
 * arguments once from left to right, storing values as it meets them and stopping at the first
 * error or at a help request. What depends on the whole line, the two file names and the need for
 * a tilt, is checked after the walk. On a false return the options may be partly filled and must
 * not be used.
 */
#include "tools/render/RenderOptions.h"

#include "engine/TiltEngine.h"
#include "tools/render/Automation.h"

#include <cmath>

namespace render
{
namespace
{
// Strict where getDoubleValue is lenient: the character test turns down "12dB", "inf" and "nan",
// and at least one digit is required. The sign is cut off only for these tests; the number is read
// from the whole string. The last test rejects a result that is not finite.
bool toNumber (const juce::String& s, double& value)
{
    const auto body = s.startsWithChar ('+') || s.startsWithChar ('-') ? s.substring (1) : s;
    if (body.isEmpty() || ! body.containsOnly ("0123456789.eE+-") || ! body.containsAnyOf ("0123456789"))
        return false;
    value = s.getDoubleValue();
    return std::isfinite (value);
}
} // namespace

// The tilt and pivot limits come from the same sources as the checks in parseOptions. The block
// range and its default are typed out here, so a change to them in parseOptions or RenderOptions
// must be repeated in this text.
juce::String usageText()
{
    return "usage: slantwell-render IN OUT --tilt T [--block N] [--automation FILE] [--pivot HZ]\n"
           "                        [--report JSON] [--plot PNG] [--float]\n"
           "\n"
           "Renders IN through Slantwell (the plug-ins' own processor) into OUT, in IN's format, rate and\n"
           "bit depth, and prints a report: loudness (EBU R128) and true peak in and out, the pivot the\n"
           "tracker followed, and the speed.\n"
           "\n"
           "  --tilt T           tilt in dB/oct, " +
           tiltRangeText() +
           "\n"
           "  --block N          block size in samples, 1..65536 (default 512)\n"
           "  --automation FILE  tilt changes, one \"<sample> <tilt>\" a line ('#' starts a comment);\n"
           "                     samples strictly increasing; each change ramps over 50 ms as in a host\n"
           "  --pivot HZ         start from a known pivot (" +
           juce::String (juce::roundToInt (TiltEngine::minPivotHz)) + ".." +
           juce::String (juce::roundToInt (TiltEngine::maxPivotHz)) +
           " Hz), as a restored session does\n"
           "  --report JSON      also write the report as JSON\n"
           "  --plot PNG         draw the input and output spectra, the pivot and the ideal tilt\n"
           "  --float            write 32-bit float WAV instead of IN's format\n"
           "\n"
           "Reads what libsndfile reads (WAV, FLAC, AIFF, OGG, ...), mono or stereo, 8 to 384 kHz.\n"
           "OUT is written beside itself under a temporary name and renamed when complete.\n";
}

bool parseOptions (const juce::StringArray& args, RenderOptions& o, juce::String& error)
{
    juce::StringArray positional;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Moves i on to the next argument and takes it as it stands, even with a leading '-', so
        // that "--tilt -1" reads as a negative tilt.
        const auto value = [&] (juce::String& v)
        {
            if (i + 1 >= args.size())
            {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        juce::String v;
        if (a == "-h" || a == "--help")
        {
            // Returns at once, so "--help" works without IN, OUT or a tilt. The caller has to test
            // help before using the other fields.
            o.help = true;
            return true;
        }
        if (a == "--float")
            o.asFloat = true;
        else if (a == "--tilt")
        {
            if (! value (v))
                return false;
            if (! toNumber (v, o.tilt) || std::abs (o.tilt) > TiltEngine::maxTilt)
            {
                error = "--tilt takes a tilt in " + tiltRangeText() + ", not \"" + v + "\"";
                return false;
            }
            // Recorded separately because 0 is a valid tilt and also the default, so the value
            // alone cannot show whether the option was given.
            o.tiltGiven = true;
        }
        else if (a == "--block")
        {
            if (! value (v))
                return false;
            double n = 0.0;
            // The range is checked while n is still a double, so the cast to int below cannot
            // overflow. "1e3" passes as 1000; "512.5" fails the floor test.
            if (! toNumber (v, n) || n != std::floor (n) || n < 1 || n > 65536)
            {
                error = "--block takes a whole number of samples from 1 to 65536, not \"" + v + "\"";
                return false;
            }
            o.blockSize = (int) n;
        }
        else if (a == "--pivot")
        {
            if (! value (v))
                return false;
            if (! toNumber (v, o.pivotHz) || o.pivotHz < TiltEngine::minPivotHz ||
                o.pivotHz > TiltEngine::maxPivotHz)
            {
                error = "--pivot takes a frequency from " +
                        juce::String (juce::roundToInt (TiltEngine::minPivotHz)) + " to " +
                        juce::String (juce::roundToInt (TiltEngine::maxPivotHz)) + " Hz, not \"" + v + "\"";
                return false;
            }
        }
        else if (a == "--automation" || a == "--report" || a == "--plot")
        {
            if (! value (v))
                return false;
            (a == "--automation" ? o.automation : (a == "--report" ? o.report : o.plot)) = v;
        }
        else if (a.startsWith ("-") && a != "-")
        {
            // A lone "-" is not treated as an option and goes on to the file names. A file whose
            // name starts with '-' can be given as "./-name".
            error = "unknown option " + a;
            return false;
        }
        else
            positional.add (a);
    }
    // Names are collected wherever they stand, so options may come before, between or after them.
    if (positional.size() != 2)
    {
        error =
            positional.size() < 2 ? "needs IN and OUT (see --help)" : "takes one IN and one OUT (see --help)";
        return false;
    }
    // An automation file is enough by itself: the tilt then stays at 0 until the first change.
    if (! o.tiltGiven && o.automation.isEmpty())
    {
        error = "needs --tilt T (or --automation FILE)";
        return false;
    }
    o.in = positional[0];
    o.out = positional[1];
    return true;
}
} // namespace render
