// slantwell-render: an audio file through Slantwell without a host. Every failure is one line on
// stderr and a non-zero exit (2 for a wrong command line, 1 otherwise), and leaves OUT as it was:
// OUT is written under a temporary name in its own folder and renamed only when complete.
#include "tools/render/Automation.h"
#include "tools/render/Loudness.h"
#include "tools/render/OfflineRender.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/RenderReport.h"
#include "tools/render/SoundFile.h"
#include "tools/render/SpectrumPlot.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace render;

namespace
{
constexpr double minRate = 8000.0, maxRate = 384000.0;
constexpr int readFrames = 4096;

// Raised by the signal handler and polled by run. The handler does no more than this, because
// throwing an exception or allocating a message is not allowed inside a signal handler.
std::atomic<bool> interrupted{false};

void onSignal (int)
{
    interrupted = true;
}

// Thrown by fail and caught in main, which prints the message and returns the code as the exit
// status. Throwing instead of calling exit lets the destructors on the way out run, and those
// remove the temporary file and erase the progress line.
struct Failure
{
    int code;
    juce::String message;
};

[[noreturn]] void fail (const juce::String& message, int code = 1)
{
    throw Failure{code, message};
}

// True when both names lead to one existing file (any path, link or hard link).
bool sameFile (const juce::String& a, const juce::String& b)
{
    struct stat sa
    {
    }, sb{};
    // A device and inode pair identifies a file however it was named. If either name cannot be
    // looked up the answer is false, so an OUT that does not exist yet never counts as the input.
    return ::stat (a.toRawUTF8(), &sa) == 0 && ::stat (b.toRawUTF8(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The extensions libsndfile gives its containers, with the common aliases.
juce::String containerOf (const juce::String& extension)
{
    const auto e = extension.toLowerCase();
    // Aliases are folded before the lookup, so that "x.aif" and "x.aiff" compare equal in run.
    if (e == "aif" || e == "aifc")
        return "aiff";
    if (e == "oga" || e == "opus")
        return "ogg";
    // libsndfile lists its containers by index: ask for the count, then put the index in
    // info.format and read back the entry's extension.
    int count = 0;
    sf_command (nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof (int));
    for (int i = 0; i < count; ++i)
    {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command (nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof (info)) == 0 &&
            info.extension != nullptr && e == juce::String (info.extension).toLowerCase())
            return e == "oga" ? "ogg" : e;
    }
    // An extension libsndfile does not list gives an empty string. run takes that as no claim
    // about the container and lets the name through.
    return {};
}

// The way back from a format word to an extension. The result goes through containerOf as well, so
// both sides of the comparison in run use the same spelling.
juce::String containerOfFormat (int format)
{
    SF_FORMAT_INFO info{};
    info.format = format & SF_FORMAT_TYPEMASK;
    if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) != 0 || info.extension == nullptr)
        return {};
    return containerOf (info.extension);
}

// A file beside OUT, removed again unless kept.
struct TemporaryOut
{
    juce::String path;
    int fd = -1;
    bool kept = false;

    explicit TemporaryOut (const juce::File& out)
    {
        // The file is made in OUT's own folder because rename works only within one file system,
        // and there it replaces the target in a single step.
        const auto dir = out.getParentDirectory();
        auto pattern = dir.getChildFile ("." + out.getFileName() + ".XXXXXX").getFullPathName().toStdString();
        // mkstemp overwrites the six X characters with the name it chose, so path can be taken
        // from pattern only after this call. If it fails no file exists, which is why throwing
        // from the constructor leaves nothing to remove.
        fd = ::mkstemp (pattern.data());
        if (fd < 0)
            fail ("cannot write in " + dir.getFullPathName() + ": " + juce::String (std::strerror (errno)));
        path = pattern;
        // The mask can be read only by setting it, so it is set to 0 and put back at once. With a
        // mask of 022 the file gets 0666 & ~022 = 0644, as a newly created file would.
        const mode_t mask = ::umask (0);
        ::umask (mask);
        ::fchmod (fd, 0666 & ~mask); // mkstemp's 0600 would hide the result from other users
    }
    // Removes the file by name only. The descriptor is not closed here, since run passes it on to
    // SoundFileOut.
    ~TemporaryOut()
    {
        if (! kept)
            ::unlink (path.toRawUTF8());
    }
};

// Writes the report or plot through a temporary file too, so a failed write does not leave a
// half-written target. The word in what goes into the error message.
void writeBeside (const juce::File& target, const void* data, size_t size, const char* what)
{
    juce::TemporaryFile temp (target);
    if (! temp.getFile().replaceWithData (data, size) || ! temp.overwriteTargetFileWithTemporary())
        fail (juce::String ("cannot write the ") + what + " " + target.getFullPathName());
}

class Progress
{
public:
    // The bar is drawn only when stderr is a terminal, which keeps carriage returns out of logs
    // and pipes.
    explicit Progress (double totalSeconds) : total (totalSeconds), shown (::isatty (STDERR_FILENO) == 1) {}
    ~Progress()
    {
        // Blanks the line with 60 spaces and returns to its start, so the report or an error
        // message begins on an empty line. Nothing is printed if no bar was drawn.
        if (shown && drawn)
            std::fprintf (stderr, "\r%60s\r", "");
    }
    void update (double seconds)
    {
        const auto now = std::chrono::steady_clock::now();
        // Redraws at most every 100 ms. The drawn test lets the first call through, as last holds
        // no real time before then.
        if (! shown || (drawn && now - last < std::chrono::milliseconds (100)))
            return;
        last = now;
        drawn = true;
        // A total of 0 gives an empty bar instead of a division by zero, and the limit keeps
        // filled within 0..30. At half way f = 0.5, so 15 '=' signs are followed by 15 spaces.
        const double f = total > 0.0 ? juce::jlimit (0.0, 1.0, seconds / total) : 0.0;
        const int filled = (int) (f * 30.0);
        std::fprintf (stderr, "\r  [%.*s%*s] %3d%%  %.1f / %.1f s", filled,
                      "==============================", 30 - filled, "", (int) (f * 100.0), seconds, total);
        std::fflush (stderr);
    }

private:
    double total;
    bool shown, drawn = false;
    std::chrono::steady_clock::time_point last;
};

int run (const RenderOptions& o)
{
    const auto started = std::chrono::steady_clock::now();
    // getChildFile returns an absolute path unchanged, so relative and absolute names both work
    // here.
    const juce::File inFile = juce::File::getCurrentWorkingDirectory().getChildFile (o.in);
    const juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile (o.out);

    if (! inFile.existsAsFile())
        fail ("cannot read " + o.in + ": no such file");
    SoundFileIn in (inFile);
    // Drops libsndfile's prefix and the closing full stop, so that its text fits at the end of a
    // one-line message.
    if (! in.isOpen())
        fail ("cannot read " + o.in + ": " +
              in.error().replace ("System error : ", "").trimCharactersAtEnd ("."));
    const int channels = in.info().channels;
    const double rate = in.info().samplerate;
    if (channels < 1 || channels > 2)
        fail (o.in + " has " + juce::String (channels) + " channels; slantwell-render takes mono or stereo");
    if (rate < minRate || rate > maxRate)
        fail (o.in + " is at " + juce::String ((int) rate) + " Hz; slantwell-render takes 8000 to 384000 Hz");

    // Checked before anything is created, because these three names are targets that get replaced
    // and the input must survive. Options not given are empty and skipped.
    for (const auto& [name, what] :
         {std::pair (o.out, "OUT"), std::pair (o.report, "--report"), std::pair (o.plot, "--plot")})
    {
        if (name.isNotEmpty() && sameFile (name, inFile.getFullPathName()))
            fail (juce::String (what) + " " + name + " is the input file " + o.in);
    }
    if ((o.report.isNotEmpty() && sameFile (o.report, o.out)) ||
        (o.plot.isNotEmpty() && sameFile (o.plot, o.out)))
        fail ("--report and --plot must not name OUT");

    RenderSettings settings;
    settings.tilt = o.tilt;
    settings.blockSize = o.blockSize;
    settings.pivotHz = o.pivotHz;
    juce::StringArray warnings;
    if (o.automation.isNotEmpty())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (o.automation);
        juce::String text, error;
        if (! file.existsAsFile() || ! file.hasReadAccess())
            fail ("cannot read the automation file " + o.automation);
        text = file.loadFileAsString();
        if (! parseAutomation (text, settings.automation, error))
            fail ("automation file " + o.automation + ", " + error);
        // Sample positions count from 0, so in a file of 48000 frames the last usable position is
        // 47999 and a change at 48000 is late. Late changes give a warning, not a failure.
        const auto frames = (std::int64_t) in.info().frames;
        int late = 0;
        for (const auto& c : settings.automation)
            late += c.sample >= frames ? 1 : 0;
        if (late > 0 && frames > 0)
            warnings.add (juce::String (late) + " automation change" + (late > 1 ? "s lie" : " lies") +
                          " past the end of " + o.in + " and had no effect");
    }

    // The input's whole format word is reused, with its encoding and byte order as well as its
    // container.
    const int format = o.asFloat ? (SF_FORMAT_WAV | SF_FORMAT_FLOAT) : in.info().format;
    // Asks libsndfile about the combination of format, channels and rate now, while there is still
    // no temporary file and no time spent on rendering.
    SF_INFO check{};
    check.format = format;
    check.channels = channels;
    check.samplerate = (int) rate;
    if (sf_format_check (&check) == 0)
        fail ("libsndfile cannot write " + describeFormat (format) + " at " + juce::String ((int) rate) +
              " Hz");
    // Stops a file from getting a name that contradicts its contents. For a FLAC input and OUT
    // "a.wav", named is "wav" but the format gives "flac", so the message suggests either .flac or
    // --float.
    const auto named = containerOf (outFile.getFileExtension().trimCharactersAtStart ("."));
    if (named.isNotEmpty() && named != containerOfFormat (format))
        fail ("OUT " + o.out + " is named ." + named + " but the output is " + describeFormat (format) +
              (o.asFloat ? "" : " (the input's format)") + "; name it ." + containerOfFormat (format) +
              (named == "wav" && ! o.asFloat ? ", or add --float for a float WAV" : ""));
    if (outFile.isDirectory())
        fail ("OUT " + o.out + " is a folder");

    // Declared before out, so it is destroyed after it: on a failure the file is closed first and
    // then unlinked.
    TemporaryOut temp (outFile);
    SoundFileOut out (temp.fd, format, channels, (int) rate);
    temp.fd = -1; // libsndfile owns it now
    if (! out.isOpen())
        fail ("cannot write " + o.out + ": " + out.error());

    // From here a signal only sets the flag, and the throw that follows removes the temporary
    // file. The default action would end the process without running destructors and leave the
    // file behind.
    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);

    OfflineRender render (channels, rate, settings);
    LoudnessMeter inMeter (channels, (int) rate);
    LongTermSpectrum inSpectrum (rate), outSpectrum (rate);
    juce::AudioBuffer<float> block (channels, readFrames);
    const double totalSeconds = (double) in.info().frames / rate;
    std::int64_t done = 0;
    {
        // Scoped to the loop, so the bar is gone before any later message or the report is
        // printed.
        Progress progress (totalSeconds);
        for (;;)
        {
            // Tested once per block of up to 4096 frames. Code 130 is the shell's convention for a
            // program ended by SIGINT, 128 + 2.
            if (interrupted)
                fail ("interrupted; " + o.out + " left as it was", 130);
            const int n = in.read (block.getArrayOfWritePointers(), readFrames);
            if (n <= 0)
                break;
            // Both input measurements must come before render.process, which overwrites this same
            // block with the output.
            inMeter.add (block.getArrayOfReadPointers(), n);
            inSpectrum.add (block.getArrayOfReadPointers(), channels, n);
            render.process (block.getArrayOfWritePointers(), n);
            if (! out.write (block.getArrayOfReadPointers(), n))
                fail ("cannot write " + o.out + ": " + out.error());
            done += n;
            progress.update ((double) done / rate);
        }
    }
    // Leaves before the rename, so an empty input does not replace an existing OUT.
    if (done == 0)
        fail (o.in + " holds no audio");
    // Closing completes the header and flushes what is buffered, so it has to succeed before the
    // file is read back.
    if (! out.close())
        fail ("cannot write " + o.out + ": " + out.error());

    // The output as written: read back, so that the figures are the file's (after rounding, clipping
    // or encoding).
    LoudnessMeter outMeter (channels, (int) rate);
    {
        SoundFileIn back (juce::File (temp.path));
        if (! back.isOpen())
            fail ("cannot read back " + o.out + ": " + back.error());
        for (int n; (n = back.read (block.getArrayOfWritePointers(), readFrames)) > 0;)
        {
            outMeter.add (block.getArrayOfReadPointers(), n);
            outSpectrum.add (block.getArrayOfReadPointers(), channels, n);
        }
    }
    // The read-back loop does not look at the flag, so a signal that came during it is handled
    // here, at the last point where OUT is still untouched.
    if (interrupted)
        fail ("interrupted; " + o.out + " left as it was", 130);
    if (::rename (temp.path.toRawUTF8(), outFile.getFullPathName().toRawUTF8()) != 0)
        fail ("cannot rename the finished output to " + o.out + ": " + juce::String (std::strerror (errno)));
    // Set only after the rename succeeded. If that failed, the destructor still removes the
    // temporary file.
    temp.kept = true;

    // Both durations come from the frames actually processed, not from the length given in the
    // input's header.
    RenderReport report;
    report.input = {o.in,
                    describeFormat (in.info().format),
                    rate,
                    channels,
                    (double) done / rate,
                    inMeter.integratedLufs(),
                    inMeter.truePeakDbtp()};
    report.output = {o.out,
                     describeFormat (format),
                     rate,
                     channels,
                     (double) done / rate,
                     outMeter.integratedLufs(),
                     outMeter.truePeakDbtp()};
    // A change at sample 0 replaces --tilt before any audio is processed, so that is the tilt the
    // render really started with.
    report.startTilt = settings.automation.empty() || settings.automation.front().sample != 0
                           ? o.tilt
                           : settings.automation.front().tilt;
    report.finalTilt = render.currentTilt();
    // Counts the changes in the automation file, including those past the end of the audio.
    report.automationChanges = (int) settings.automation.size();
    report.pivot = render.pivotPath();
    report.clippedSamples = out.clippedSamples();
    // True peak is estimated between the samples, so it can pass 0 dBTP even when no sample was
    // clipped.
    if (report.output.truePeakDbtp > 0.0)
        warnings.add ("the output's true peak is " + juce::String (report.output.truePeakDbtp, 2) +
                      " dBTP, above 0 dBTP: lower the level before it reaches a player or an encoder");
    if (report.clippedSamples > 0)
        warnings.add (juce::String (report.clippedSamples) + " samples were clipped at full scale in " +
                      describeFormat (format) + "; --float keeps them");
    report.warnings = warnings;
    report.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

    // The report goes to stdout and the warnings to stderr, so the report can be piped or saved by
    // itself.
    std::fputs (reportText (report).toRawUTF8(), stdout);
    for (const auto& w : warnings)
        std::fprintf (stderr, "slantwell-render: warning: %s\n", w.toRawUTF8());

    if (o.report.isNotEmpty())
    {
        const auto json = reportJson (report);
        writeBeside (juce::File::getCurrentWorkingDirectory().getChildFile (o.report), json.toRawUTF8(),
                     json.getNumBytesAsUTF8(), "report");
    }
    if (o.plot.isNotEmpty())
    {
        // With no published pivot the plot uses 1000 Hz, the engine's own starting point, which
        // reportText names as well.
        const auto pivot = report.pivot.final > 0.0 ? report.pivot.final : 1000.0;
        const auto image = drawSpectrumPlot ({&inSpectrum, &outSpectrum, pivot, report.finalTilt,
                                              inFile.getFileName() + " through Slantwell at " +
                                                  juce::String (report.finalTilt, 2) + " dB/oct"});
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        writeBeside (juce::File::getCurrentWorkingDirectory().getChildFile (o.plot), png.getData(),
                     png.getDataSize(), "plot");
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    RenderOptions options;
    juce::String error;
    if (! parseOptions (args, options, error))
    {
        std::fprintf (stderr, "slantwell-render: %s\n", error.toRawUTF8());
        return 2;
    }
    if (options.help)
    {
        std::fputs (usageText().toRawUTF8(), stdout);
        return 0;
    }
    // Keeps JUCE's message manager alive while run builds the processor and draws the plot. Help
    // and command line errors return before this and do not need it.
    juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        return run (options);
    }
    catch (const Failure& f)
    {
        // By now the stack is unwound: the temporary file is removed and the progress line erased
        // before this message appears.
        std::fprintf (stderr, "slantwell-render: %s\n", f.message.toRawUTF8());
        return f.code;
    }
}
