// slantwell-render as a user runs it: files generated here in several formats, rates and channel
// counts; the output compared sample by sample with the processor run in-process (the same block
// size, automation and restored pivot), its loudness and true-peak figures with libebur128 run on
// the same files, its picture checked for the pivot it reports; and every bad input refused with
// one line, a non-zero exit and OUT left as it was.
#include "processor/SlantwellProcessor.h"

#include <ebur128.h>
#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The environment of the test process, handed to posix_spawn so the tool runs with the same
// variables as the test. POSIX leaves this declaration to the program.
extern char** environ;

namespace
{
// What one run of the tool left behind: its exit code and everything it wrote to each stream.
struct Run
{
    // Stays -1 when the process could not be started. No exit status (0 to 255) or signal value
    // (128 and up) equals it, so a failed start can't pass for one of the expected codes.
    int code = -1;
    juce::String out, err;
};

// Runs the tool with the arguments, stdout and stderr captured, no terminal.
Run runTool (const juce::File& dir, const std::vector<juce::String>& args)
{
    // Output is caught in files rather than pipes, so a talkative child can't block on a full pipe
    // while the test sits in waitpid.
    const auto outFile = dir.getChildFile ("stdout.txt"), errFile = dir.getChildFile ("stderr.txt");
    // These actions take place in the child, in the order they are added, before the tool starts;
    // the test's own streams stay as they are.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Reading standard input gives end of file at once, so the tool can't wait for the keyboard.
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    // The path is absolute because the working directory changes before the spawn. O_TRUNC drops
    // whatever an earlier run left in the file.
    posix_spawn_file_actions_addopen (&actions, 1, outFile.getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, errFile.getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // strings owns the text that argv points into. It must be complete before the first pointer is
    // taken: a later push_back could reallocate the vector and leave the pointers dangling. The
    // tool's path comes first, as argv[0].
    std::vector<std::string> strings{SLANTWELL_RENDER_TOOL};
    for (const auto& a : args)
        strings.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back (nullptr);
    // Relative paths in the arguments are relative to the test folder.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // The child inherits the working directory at the moment it is spawned. The setting belongs to
    // the whole test process, so it is put back below whether or not the spawn worked.
    dir.setAsCurrentWorkingDirectory();
    pid_t pid = 0;
    Run r;
    // posix_spawn returns an error number instead of setting errno. Only on 0 is there a child to
    // wait for and a pid that means anything.
    if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        waitpid (pid, &status, 0);
        // A normal exit keeps its code. Death by a signal becomes 128 plus the signal number, as
        // shells report it: a segmentation fault (11) gives 139, which no test takes for a
        // refusal.
        r.code = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }
    previous.setAsCurrentWorkingDirectory();
    posix_spawn_file_actions_destroy (&actions);
    // The child has ended by now, so both files are complete.
    r.out = outFile.loadFileAsString();
    r.err = errFile.loadFileAsString();
    // The capture files sit in the folder that filesIn() lists. They go before returning, or the
    // checks for leftovers would find them.
    outFile.deleteFile();
    errFile.deleteFile();
    return r;
}

// Music-like test material: seeded noise, a low and a high tone, about -12 dBFS peak.
juce::AudioBuffer<float> makeMaterial (int channels, double seconds, double rate, unsigned seed = 5)
{
    // Samples per channel, with any fraction dropped: 2.0 s at 44100 Hz gives 88200.
    const int n = (int) (seconds * rate);
    juce::AudioBuffer<float> b (channels, n);
    // A fixed seed gives the same material on each run. One generator serves the channels in turn,
    // so each channel gets its own noise.
    std::mt19937 rng (seed);
    // The two tones together reach at most 0.12 + 0.05 = 0.17, about -15.4 dBFS, and the noise
    // comes on top. The test that expects zero clipped samples depends on this headroom.
    std::normal_distribution<float> noise (0.0f, 0.03f);
    // The low tone moves up 30 Hz per channel, 110 Hz then 140 Hz, so swapped or merged channels
    // would show up in a comparison.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i,
                         noise (rng) + (float) (0.12 * std::sin (2.0 * M_PI * (110.0 + 30.0 * c) * i / rate) +
                                                0.05 * std::sin (2.0 * M_PI * 2500.0 * i / rate)));
    return b;
}

// Writes the buffer as the given libsndfile format, the library converting the floats to the
// file's sample type. Returns false when the file can't be opened or does not close without error.
bool writeFile (const juce::File& f, const juce::AudioBuffer<float>& b, int format, double rate)
{
    SF_INFO info{};
    info.format = format;
    info.channels = b.getNumChannels();
    info.samplerate = (int) rate;
    SNDFILE* s = sf_open (f.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (s == nullptr)
        return false;
    // libsndfile wants interleaved frames while JUCE keeps one array per channel. In stereo,
    // sample 3 of channel 1 lands at index 3 * 2 + 1 = 7.
    std::vector<float> frames ((size_t) (b.getNumSamples() * b.getNumChannels()));
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int c = 0; c < b.getNumChannels(); ++c)
            frames[(size_t) (i * b.getNumChannels() + c)] = b.getSample (c, i);
    // The count is in frames, not single values; passing samples times channels would read past
    // the vector.
    sf_writef_float (s, frames.data(), b.getNumSamples());
    // Closing writes out what is pending and completes the header, so its result belongs to the
    // success of the write.
    return sf_close (s) == 0;
}

// A file as read back. When it can't be opened the audio stays empty and the channel count 0.
struct Loaded
{
    // libsndfile expects the format field to be zero when it opens a file for reading, other than
    // headerless data; the braces see to that.
    SF_INFO info{};
    juce::AudioBuffer<float> audio;
};

// libsndfile's own float view of a file (PCM normalised by 2^(bits-1)).
Loaded readFile (const juce::File& f)
{
    Loaded l;
    SNDFILE* s = sf_open (f.getFullPathName().toRawUTF8(), SFM_READ, &l.info);
    if (s == nullptr)
        return l;
    std::vector<float> frames ((size_t) (l.info.frames * l.info.channels));
    // The number of frames actually decoded, which can be lower than the header claims. The buffer
    // is sized by it, so it never holds samples that were not read.
    const auto got = (int) sf_readf_float (s, frames.data(), l.info.frames);
    sf_close (s);
    l.audio.setSize (l.info.channels, got);
    for (int i = 0; i < got; ++i)
        for (int c = 0; c < l.info.channels; ++c)
            l.audio.setSample (c, i, frames[(size_t) (i * l.info.channels + c)]);
    return l;
}

// Integrated loudness in LUFS and the highest true peak over the channels in dBTP.
struct Measured
{
    double lufs, truePeakDbtp;
};

// Feeds the whole file to libebur128 in one call and reads both figures at the end. It is the
// independent reference for the numbers in the tool's report.
Measured measure (const Loaded& l)
{
    // Both modes must be asked for here: the library refuses a query whose mode was not enabled at
    // the start.
    auto* st = ebur128_init ((unsigned) l.info.channels, (unsigned long) l.info.samplerate,
                             EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    std::vector<float> frames;
    for (int i = 0; i < l.audio.getNumSamples(); ++i)
        for (int c = 0; c < l.audio.getNumChannels(); ++c)
            frames.push_back (l.audio.getSample (c, i));
    // As with libsndfile, the count is frames per channel, not the length of the interleaved
    // vector.
    ebur128_add_frames_float (st, frames.data(), (size_t) l.audio.getNumSamples());
    Measured m{};
    ebur128_loudness_global (st, &m.lufs);
    // The library gives a linear peak for each channel; the file's figure is the loudest of them.
    double peak = 0.0;
    for (int c = 0; c < l.info.channels; ++c)
    {
        double p = 0.0;
        ebur128_true_peak (st, (unsigned) c, &p);
        peak = std::max (peak, p);
    }
    // From linear amplitude to decibels: 1.0 gives 0 dBTP, 0.5 gives about -6.02. Digital silence
    // would give minus infinity.
    m.truePeakDbtp = 20.0 * std::log10 (peak);
    ebur128_destroy (&st);
    return m;
}

// One automation change: from this sample on, counted from the start of the file, the tilt has
// this value. renderInProcess needs its points in ascending order.
struct TiltPoint
{
    int sample;
    float tilt;
};

// The processor as a host runs it: starting tilt (and pivot, through a saved session's state),
// prepared, then blocks of blockSize cut at each automation point.
juce::AudioBuffer<float> renderInProcess (const juce::AudioBuffer<float>& in, double rate, int blockSize,
                                          float tilt, const std::vector<TiltPoint>& points, double pivotHz,
                                          float& finalPivot)
{
    // A new processor for each call, so no filter memory or pivot carries over from an earlier
    // render.
    SlantwellProcessor p;
    // Anything but one channel is set up as stereo, so callers pass one or two channels.
    const auto set =
        in.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p.setBusesLayout (layout);
    auto* param = p.parameters.getParameter (SlantwellProcessor::tiltId);
    // The host interface takes parameter values scaled to 0..1, hence the conversion from dB per
    // octave.
    param->setValueNotifyingHost (param->convertTo0to1 (tilt));
    // A pivot of 0 stands for no saved session: the state is then never set and the processor
    // starts from its own default.
    if (pivotHz > 0.0)
    {
        juce::XmlElement state ("STATE");
        state.setAttribute ("pivotHz", pivotHz);
        // The state carries the same tilt that was set above, so restoring it brings in the pivot
        // without a different starting tilt.
        auto* child = state.createNewChildElement ("PARAM");
        child->setAttribute ("id", SlantwellProcessor::tiltId);
        child->setAttribute ("value", tilt);
        juce::MemoryBlock blob;
        // Wraps the XML in JUCE's binary form, the same kind of block a host stores and hands
        // back.
        juce::AudioProcessor::copyXmlToBinary (state, blob);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
    }
    // The rate and block size are made known before prepareToPlay, as a host does, so the
    // processor's own getters already answer correctly inside it.
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> out;
    // processBlock works in place, so it gets a copy and the caller's input stays available for
    // comparison.
    out.makeCopyOf (in);
    juce::MidiBuffer midi;
    size_t next = 0;
    // The loop has no step of its own; start moves to the end of each processed block. With blocks
    // of 512 and a change at 12345, the block at 12288 is cut to 57 samples and the next runs from
    // 12345 to 12857. The block grid thus restarts at each change.
    for (int start = 0; start < out.getNumSamples();)
    {
        // Takes in every change that is due at this position, the last one winning if several
        // share a sample. Afterwards the next change lies beyond start, so the block below can't
        // be empty and the loop moves on.
        while (next < points.size() && points[next].sample <= start)
            param->setValueNotifyingHost (param->convertTo0to1 (points[next++].tilt));
        int end = juce::jmin (out.getNumSamples(), start + blockSize);
        if (next < points.size())
            end = juce::jmin (end, points[next].sample);
        // The view refers to out's own memory, so processing it writes straight into the result.
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start,
                                       end - start);
        p.processBlock (view, midi);
        start = end;
    }
    // Read after the last block, since the pivot can move during the render; this is the value the
    // report calls final.
    finalPivot = p.pivotHz.load();
    return out;
}

// The largest absolute gap between two samples at the same place. The first buffer sets the range,
// so the second must have at least as many channels and samples. Subtracting in double keeps tiny
// gaps from being rounded away.
double largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double worst = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs ((double) a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

// What sox says on stderr about a file's header (its warnings), empty when it reads it cleanly.
juce::String soxWarnings (const juce::File& f)
{
    juce::ChildProcess sox;
    // The order of the redirections matters: stderr is joined to the captured stream first, then
    // stdout alone is thrown away. The other way round would lose both. The path arrives as $0, so
    // the shell does not interpret spaces or quotes in it.
    if (! sox.start (juce::StringArray{"sh", "-c", "soxi \"$0\" 2>&1 >/dev/null", f.getFullPathName()}))
        return "cannot run soxi";
    return sox.readAllProcessOutput().trim();
}

// The bit depth of integer samples, with 0 for everything else, such as float or Vorbis, where
// there is no fixed step to round to.
int bitsOf (int format)
{
    // The mask strips the container, so 16-bit WAV and 16-bit FLAC both give 16.
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    default:
        return 0;
    }
}

// Gives each test its own empty folder, in which the tool also runs, and removes it with its
// contents afterwards. This keeps relative names such as in.wav short and apart from other tests.
class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A name no other test process can pick at the same moment: CTest runs these in parallel.
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("slantwell-render-test-" + juce::Uuid().toDashedString());
        ASSERT_FALSE (dir.exists());
        ASSERT_TRUE (dir.createDirectory());
    }
    void TearDown() override { dir.deleteRecursively(); }

    // Files in the folder other than the ones a test named (a leftover temporary, say).
    juce::StringArray filesIn() const
    {
        juce::StringArray names;
        // Two searches are joined because the first skips hidden entries: it finds plain files and
        // folders, the second finds names that start with a dot, which is how a temporary file may
        // be named.
        for (const auto& f : dir.findChildFiles (
                 juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*"))
            names.add (f.getFileName());
        for (const auto& f : dir.findChildFiles (juce::File::findFiles, false, ".*"))
            names.add (f.getFileName());
        // Directory order is arbitrary; sorting lets a listing from before a run be compared with
        // one from after it.
        names.sort (false);
        return names;
    }

    juce::File dir;
};

// One row of the format test. format describes the input file, and the output is expected in the
// same one unless asFloat is set.
struct FormatCase
{
    const char* name;
    const char* inName;
    int format;
    double rate;
    int channels;
    double seconds;
    float tilt;
    int block;
    // Adds --float to the command line; the output is then a float WAV whatever the input was.
    bool asFloat;
};
} // namespace

TEST_F (RenderTool, OutputIsTheProcessorsOwnInEveryFormat)
{
    // The rows cover both ends of the accepted rates, 8000 and 384000 Hz, mono and stereo, tilts
    // of both signs and block sizes from 64 to 4096.
    const FormatCase cases[] = {
        {"WAV 16-bit 44.1 kHz stereo", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100.0, 2, 2.0, 1.5f, 512,
         false},
        {"WAV 24-bit 48 kHz mono", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000.0, 1, 2.0, -2.0f, 64,
         false},
        {"FLAC 16-bit 96 kHz stereo", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 96000.0, 2, 1.5, 0.7f,
         1024, false},
        {"AIFF 24-bit 8 kHz mono", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 8000.0, 1, 3.0, -1.25f, 256,
         false},
        {"WAV float 384 kHz stereo", "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 384000.0, 2, 0.6, 2.0f, 4096,
         false},
        {"FLAC 24-bit to float WAV", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000.0, 2, 2.0, -0.5f,
         512, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto in = dir.getChildFile (c.inName);
        // The output keeps the input's extension except with --float: in.flac then gives out.wav.
        const auto outName = juce::String ("out") + (c.asFloat ? ".wav" : in.getFileExtension());
        ASSERT_TRUE (writeFile (in, makeMaterial (c.channels, c.seconds, c.rate), c.format, c.rate));

        std::vector<juce::String> args{
            c.inName,   outName,      "--tilt", juce::String (c.tilt), "--block", juce::String (c.block),
            "--report", "report.json"};
        if (c.asFloat)
            args.push_back ("--float");
        const auto r = runTool (dir, args);
        ASSERT_EQ (r.code, 0) << r.err;
        EXPECT_EQ (r.err, "") << "no progress bar or warning without a terminal at this level";
        EXPECT_TRUE (r.out.contains ("loudness")) << r.out;

        const auto input = readFile (in), output = readFile (dir.getChildFile (outName));
        const int expectedFormat = c.asFloat ? (SF_FORMAT_WAV | SF_FORMAT_FLOAT) : c.format;
        EXPECT_EQ (output.info.format, expectedFormat);
        EXPECT_EQ (output.info.samplerate, (int) c.rate);
        // Channel and sample counts must stop the test when they differ, because largestDifference
        // indexes both buffers by the size of one.
        ASSERT_EQ (output.info.channels, c.channels);
        ASSERT_EQ (output.audio.getNumSamples(), input.audio.getNumSamples());

        EXPECT_EQ (soxWarnings (dir.getChildFile (outName)), "") << "sox reads the header as it stands";

        float pivot = 0.0f;
        // The reference starts from the file as read back, not from the generated buffer: writing
        // 16-bit or 24-bit samples has already rounded the material, and the tool sees the rounded
        // values.
        const auto expected = renderInProcess (input.audio, c.rate, c.block, c.tilt, {}, 0.0, pivot);
        const int bits = bitsOf (expectedFormat);
        // One step of the integer format on the -1..1 scale: 2^-15, about 3.05e-5, for 16 bits and
        // 2^-23 for 24 bits. Float output has no step, so only the 1e-9 allowance remains.
        const double lsb = bits > 0 ? std::ldexp (1.0, 1 - bits) : 0.0;
        // Rounding to the nearest step errs by at most half of one. Truncation could be off by
        // nearly a full step and would fail here.
        EXPECT_LE (largestDifference (output.audio, expected), 0.5 * lsb + 1e-9)
            << "rounded to the nearest step";
        // Guards against a tool and a processor that both pass the audio through, which would
        // satisfy the comparison above. For 16 bits the change must exceed about 0.0032.
        EXPECT_GT (largestDifference (output.audio, input.audio), 100 * lsb + 1e-4) << "the tilt must act";

        const auto report = juce::JSON::parse (dir.getChildFile ("report.json"));
        // The output figures come from the written file, so rounding to its format is included in
        // what the report must state.
        const auto mi = measure (input), mo = measure (output);
        EXPECT_NEAR ((double) report["input"]["integratedLufs"], mi.lufs, 0.01);
        EXPECT_NEAR ((double) report["output"]["integratedLufs"], mo.lufs, 0.01);
        EXPECT_NEAR ((double) report["input"]["truePeakDbtp"], mi.truePeakDbtp, 0.01);
        EXPECT_NEAR ((double) report["output"]["truePeakDbtp"], mo.truePeakDbtp, 0.01);
        EXPECT_NEAR ((double) report["loudnessDifferenceLu"], mo.lufs - mi.lufs, 0.01);
        // The tolerance is relative: around 1000 Hz it is a millionth of a hertz, so the report
        // has to carry the pivot with nearly all its digits.
        EXPECT_NEAR ((double) report["pivotHz"]["final"], (double) pivot, 1e-9 * pivot);
        EXPECT_EQ ((int) report["clippedSamples"], 0);
        EXPECT_TRUE (r.out.contains (juce::String (mo.lufs, 2) + " LUFS")) << r.out;
        // Rows reuse names such as in.wav and report.json. Removing them lets the next row start
        // empty and leaves only unexpected files for the check below.
        for (const auto& f : {in, dir.getChildFile (outName), dir.getChildFile ("report.json")})
            f.deleteFile();
        EXPECT_EQ (filesIn().joinIntoString (" "), "") << "nothing left behind";
    }
}

// Vorbis is lossy, so samples can't be matched one by one. The test checks format and length, then
// compares loudness with the file itself and with the render before encoding.
TEST_F (RenderTool, OggVorbisStaysOggAndItsFiguresAreTheFilesOwn)
{
    ASSERT_TRUE (writeFile (dir.getChildFile ("in.ogg"), makeMaterial (2, 3.0, 48000.0),
                            SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000.0));
    const auto r = runTool (dir, {"in.ogg", "out.ogg", "--tilt", "1", "--report", "r.json"});
    ASSERT_EQ (r.code, 0) << r.err;
    const auto input = readFile (dir.getChildFile ("in.ogg")),
               output = readFile (dir.getChildFile ("out.ogg"));
    EXPECT_EQ (output.info.format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    EXPECT_EQ (output.info.channels, 2);
    EXPECT_EQ (output.audio.getNumSamples(), input.audio.getNumSamples());
    float pivot = 0.0f;
    // No --block is passed, so the reference has to use the tool's default block size, taken here
    // as 512.
    const auto expected = renderInProcess (input.audio, 48000.0, 512, 1.0f, {}, 0.0, pivot);
    const auto report = juce::JSON::parse (dir.getChildFile ("r.json"));
    const auto mo = measure (output);
    EXPECT_NEAR ((double) report["output"]["integratedLufs"], mo.lufs, 0.01)
        << "measured on the encoded file";
    // The unencoded render presented as if it were a loaded file: measure() needs the rate and
    // channel count from info, which are those of the output.
    Loaded ideal;
    ideal.info = output.info;
    ideal.audio.makeCopyOf (expected);
    // Ten times wider than the report's tolerance, because here the encoder's own changes to the
    // signal come between the two figures.
    EXPECT_NEAR (mo.lufs, measure (ideal).lufs, 0.1) << "the encoding keeps the rendered loudness";
}

TEST_F (RenderTool, AutomationAndARestoredPivotFollowTheHostsPath)
{
    constexpr double rate = 48000.0;
    ASSERT_TRUE (writeFile (dir.getChildFile ("in.wav"), makeMaterial (2, 3.0, rate),
                            SF_FORMAT_WAV | SF_FORMAT_FLOAT, rate));
    // The script covers the accepted syntax: a comment line, leading spaces, a tab as separator, a
    // comment after the values and a blank line. The last change, at 999999, lies beyond the
    // 144000 samples of the input.
    dir.getChildFile ("tilt.txt")
        .replaceWithText ("# a scripted fade from dark to bright\n"
                          "0 -1.5\n"
                          "  12345\t0.25   # mid-block\n"
                          "\n"
                          "60000 2\n"
                          "999999 1\n");
    // The changes that take effect, without the one past the end, which the tool only warns about.
    const std::vector<TiltPoint> points{{0, -1.5f}, {12345, 0.25f}, {60000, 2.0f}};
    const auto input = readFile (dir.getChildFile ("in.wav"));

    // The first pass runs without --pivot, the second restores 500 Hz.
    for (double pivot : {0.0, 500.0})
    {
        SCOPED_TRACE (pivot);
        std::vector<juce::String> args{"in.wav", "out.wav", "--automation", "tilt.txt", "--report", "r.json"};
        if (pivot > 0.0)
            args.insert (args.end(), {"--pivot", juce::String (pivot)});
        const auto r = runTool (dir, args);
        ASSERT_EQ (r.code, 0) << r.err;
        EXPECT_TRUE (r.err.contains ("1 automation change lies past the end")) << r.err;

        float finalPivot = 0.0f;
        // The starting tilt is that of the change at sample 0, so it is in force before the
        // processor is prepared.
        const auto expected = renderInProcess (input.audio, rate, 512, -1.5f, points, pivot, finalPivot);
        // Input and output are both float WAV, so nothing is rounded on the way and the samples
        // must be identical.
        EXPECT_EQ (largestDifference (readFile (dir.getChildFile ("out.wav")).audio, expected), 0.0);

        const auto report = juce::JSON::parse (dir.getChildFile ("r.json"));
        EXPECT_EQ ((double) report["tiltDbPerOctave"]["start"], -1.5);
        // The last change reached is the one at 60000; the 1 dB per octave at 999999 must not show
        // up here.
        EXPECT_EQ ((double) report["tiltDbPerOctave"]["final"], 2.0);
        // All four changes in the file count, including the one past the end.
        EXPECT_EQ ((int) report["tiltDbPerOctave"]["automationChanges"], 4);
        EXPECT_NEAR ((double) report["pivotHz"]["final"], (double) finalPivot, 1e-9 * finalPivot);
        if (pivot > 0.0)
            EXPECT_EQ ((double) report["pivotHz"]["restored"], pivot);
        else
            EXPECT_TRUE (report["pivotHz"]["restored"].isVoid());
    }

    // Without the restored pivot the render starts about 1000 Hz and differs; the reference proves
    // that the pivot reached the processor through its state.
    float a = 0.0f, b = 0.0f;
    // a and b only receive the final pivots, which this comparison does not use.
    EXPECT_GT (largestDifference (renderInProcess (input.audio, rate, 512, -1.5f, points, 500.0, a),
                                  renderInProcess (input.audio, rate, 512, -1.5f, points, 0.0, b)),
               1e-3);
}

TEST_F (RenderTool, LoudOutputWarnsAndIntegerOutputCountsClipping)
{
    // A dark tilt lifts the bass of a near-full-scale file above 0 dBFS.
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> hot (2, (int) (2 * rate));
    // The tones add up to at most 0.95, about -0.45 dBFS, so the 16-bit input itself holds no
    // clipped samples and any clipping comes from the tilt.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < hot.getNumSamples(); ++i)
            hot.setSample (c, i,
                           (float) (0.6 * std::sin (2.0 * M_PI * 60.0 * i / rate) +
                                    0.35 * std::sin (2.0 * M_PI * 5000.0 * i / rate)));
    ASSERT_TRUE (writeFile (dir.getChildFile ("in.wav"), hot, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate));
    const auto r = runTool (dir, {"in.wav", "out.wav", "--tilt", "-2", "--report", "r.json"});
    ASSERT_EQ (r.code, 0) << r.err;
    const auto report = juce::JSON::parse (dir.getChildFile ("r.json"));
    // A true peak is interpolated between samples, so it can lie above 0 dB even though 16-bit
    // samples stop at full scale.
    EXPECT_GT ((double) report["output"]["truePeakDbtp"], 0.0);
    EXPECT_GT ((int) report["clippedSamples"], 0);
    EXPECT_TRUE (r.err.contains ("above 0 dBTP")) << r.err;
    EXPECT_TRUE (r.err.contains ("clipped")) << r.err;

    // As float WAV nothing is clipped: the samples above full scale are kept.
    const auto f =
        runTool (dir, {"in.wav", "out-float.wav", "--tilt", "-2", "--float", "--report", "f.json"});
    ASSERT_EQ (f.code, 0) << f.err;
    EXPECT_EQ ((int) juce::JSON::parse (dir.getChildFile ("f.json"))["clippedSamples"], 0);
    // Looks at the first second (48000 samples) of all channels. A value above 1.0 shows that the
    // file really stored the overshoot.
    EXPECT_GT (readFile (dir.getChildFile ("out-float.wav")).audio.getMagnitude (0, (int) rate), 1.0f);
}

TEST_F (RenderTool, PlotMarksTheReportedPivot)
{
    ASSERT_TRUE (writeFile (dir.getChildFile ("in.wav"), makeMaterial (2, 3.0, 48000.0),
                            SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000.0));
    const auto r =
        runTool (dir, {"in.wav", "out.wav", "--tilt", "1.5", "--report", "r.json", "--plot", "p.png"});
    ASSERT_EQ (r.code, 0) << r.err;
    const auto image = juce::ImageFileFormat::loadFrom (dir.getChildFile ("p.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1200);
    EXPECT_EQ (image.getHeight(), 800);

    // The spectra panel spans x 70..1170 for 20 Hz..20 kHz on a log axis; the pivot line is amber.
    const double pivot = juce::JSON::parse (dir.getChildFile ("r.json"))["pivotHz"]["final"];
    // Stops before the logarithm below if the report has no usable pivot; a missing value would
    // read as 0.
    ASSERT_GT (pivot, 40.0);
    // Position on the log axis: 1100 pixels for log2(1000), about 9.97 octaves. A pivot of 1000 Hz
    // is 5.64 octaves above 20 Hz and lands at x = 693.
    const int x = (int) std::lround (70.0 + 1100.0 * std::log2 (pivot / 20.0) / std::log2 (1000.0));
    // Counts the rows of the panel, out of 460, that show amber at this column or one pixel to
    // either side. The margin absorbs rounding and a softened line edge; leaving the inner loop at
    // the first hit counts a row once.
    const auto amberRows = [&] (int column)
    {
        int n = 0;
        for (int y = 60; y < 520; ++y)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto p = image.getPixelAt (column + dx, y);
                // Strong red and green with weak blue. White or grey parts of the picture fail on
                // the blue.
                if (p.getRed() > 200 && p.getGreen() > 150 && p.getBlue() < 140)
                {
                    ++n;
                    break;
                }
            }
        return n;
    };
    // The line is dashed, so only part of the rows can match, yet far more than a curve merely
    // crossing the column would give.
    EXPECT_GT (amberRows (x), 150) << "a dashed line at " << pivot << " Hz";
    // 60 pixels are a little over half an octave: for a pivot of 1000 Hz the second column stands
    // near 1460 Hz.
    EXPECT_LT (amberRows (x + 60), 20) << "and not elsewhere";
}

TEST_F (RenderTool, BadInputIsRefusedInOneLineAndLeavesOutAlone)
{
    constexpr double rate = 48000.0;
    const auto material = makeMaterial (2, 0.5, rate);
    ASSERT_TRUE (writeFile (dir.getChildFile ("in.wav"), material, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate));
    ASSERT_TRUE (writeFile (dir.getChildFile ("three.wav"), makeMaterial (3, 0.2, rate),
                            SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate));
    // One file below the lowest accepted rate and one above the highest, each valid audio
    // otherwise, so that the rate alone is the reason for refusal.
    ASSERT_TRUE (writeFile (dir.getChildFile ("slow.wav"), makeMaterial (1, 0.2, 4000.0),
                            SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4000.0));
    ASSERT_TRUE (writeFile (dir.getChildFile ("fast.wav"), makeMaterial (1, 0.05, 400000.0),
                            SF_FORMAT_WAV | SF_FORMAT_PCM_16, 400000.0));
    dir.getChildFile ("text.wav").replaceWithText ("not audio at all\n");
    dir.getChildFile ("sub").createDirectory();
    // The link's target is relative and resolves inside the test folder. It lets a case name the
    // input file under a path that looks different.
    ASSERT_EQ (symlink ("in.wav", dir.getChildFile ("link.wav").getFullPathName().toRawUTF8()), 0);
    // Each case's exit code and message, its arguments (run in the work folder) and the text of the
    // automation file a.txt it writes first, if any.
    struct Case
    {
        const char* name;
        // In these cases 1 means that files or their contents are refused, 2 that the command line
        // itself is.
        int code;
        // A part of the expected message, searched for within the line.
        const char* message;
        std::vector<juce::String> args;
        const char* automation = nullptr;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"missing input", 1, "cannot read none.wav: no such file",
         {"none.wav", "out.wav", "--tilt", "1"}},
        {"not audio", 1, "cannot read text.wav",
         {"text.wav", "out.wav", "--tilt", "1"}},
        {"three channels", 1, "three.wav has 3 channels; slantwell-render takes mono or stereo",
         {"three.wav", "out.wav", "--tilt", "1"}},
        {"4 kHz", 1, "slow.wav is at 4000 Hz; slantwell-render takes 8000 to 384000 Hz",
         {"slow.wav", "out.wav", "--tilt", "1"}},
        {"400 kHz", 1, "fast.wav is at 400000 Hz",
         {"fast.wav", "out.wav", "--tilt", "1"}},
        {"OUT is IN", 1, "OUT in.wav is the input file",
         {"in.wav", "in.wav", "--tilt", "1"}},
        {"OUT is IN by another path", 1, "is the input file",
         {"in.wav", "sub/../in.wav", "--tilt", "1"}},
        {"OUT is IN through a link", 1, "OUT link.wav is the input file",
         {"in.wav", "link.wav", "--tilt", "1"}},
        {"plot over IN", 1, "--plot in.wav is the input file",
         {"in.wav", "out.wav", "--tilt", "1", "--plot", "in.wav"}},
        {"OUT named for another format", 1, "is named .flac but the output is WAV, PCM 16-bit",
         {"in.wav", "out.flac", "--tilt", "1"}},
        {"OUT in a missing folder", 1, "cannot write in",
         {"in.wav", "gone/out.wav", "--tilt", "1"}},
        {"automation: missing file", 1, "cannot read the automation file none.txt",
         {"in.wav", "out.wav", "--automation", "none.txt"}},
        {"automation: not a number", 1, "automation file a.txt, line 2: tilt \"x\" is not a number",
         {"in.wav", "out.wav", "--automation", "a.txt"}, "0 1\n10 x\n"},
        {"automation: out of range", 1, "line 2: tilt 2.5 is outside -2..+2 dB/oct",
         {"in.wav", "out.wav", "--automation", "a.txt"}, "# c\n5 2.5\n"},
        {"automation: going back", 1, "line 2: sample 10 does not come after the previous change (10)",
         {"in.wav", "out.wav", "--automation", "a.txt"}, "10 1\n10 0\n"},
        {"automation: negative sample", 1, "line 1: sample position \"-5\" is not a whole number of samples",
         {"in.wav", "out.wav", "--automation", "a.txt"}, "-5 1\n"},
        {"automation: one field", 1, "line 2: expected \"<sample> <tilt>\"",
         {"in.wav", "out.wav", "--automation", "a.txt"}, "0 1\n300\n"},
        {"no tilt", 2, "needs --tilt T",
         {"in.wav", "out.wav"}},
        {"tilt out of range", 2, "--tilt takes a tilt in -2..+2 dB/oct, not \"3\"",
         {"in.wav", "out.wav", "--tilt", "3"}},
        {"tilt without a value", 2, "--tilt needs a value",
         {"in.wav", "out.wav", "--tilt"}},
        {"block zero", 2, "--block takes a whole number",
         {"in.wav", "out.wav", "--tilt", "1", "--block", "0"}},
        {"pivot too low", 2, "--pivot takes a frequency from 40 to 8000 Hz",
         {"in.wav", "out.wav", "--tilt", "1", "--pivot", "10"}},
        {"unknown option", 2, "unknown option --loud",
         {"in.wav", "out.wav", "--tilt", "1", "--loud"}},
        {"no OUT", 2, "needs IN and OUT",
         {"in.wav", "--tilt", "1"}},
    };
    // clang-format on

    juce::MemoryBlock inBytes;
    // The input's bytes before any case runs. Several cases name it as an output, so each one is
    // followed by a comparison.
    dir.getChildFile ("in.wav").loadFileAsData (inBytes);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = dir.getChildFile ("out.wav");
        // Text stands in for an earlier output. If the tool opened OUT for writing before it had
        // checked everything, this would be gone.
        out.replaceWithText ("an earlier render, to be kept");
        if (c.automation != nullptr)
            dir.getChildFile ("a.txt").replaceWithText (c.automation);
        // Taken after a.txt and out.wav are in place and before the tool starts, so a difference
        // can only come from the tool.
        const auto before = filesIn();
        const auto r = runTool (dir, c.args);
        EXPECT_EQ (r.code, c.code);
        EXPECT_EQ (r.out, "");
        EXPECT_TRUE (r.err.startsWith ("slantwell-render: ")) << r.err;
        EXPECT_TRUE (r.err.contains (c.message)) << r.err;
        // The first newline must also be the last character, which rules out a second line as well
        // as a missing line end.
        EXPECT_EQ (r.err.indexOfChar ('\n'), r.err.length() - 1) << "one line: " << r.err;
        EXPECT_EQ (out.loadFileAsString(), "an earlier render, to be kept");
        juce::MemoryBlock now;
        dir.getChildFile ("in.wav").loadFileAsData (now);
        EXPECT_TRUE (now == inBytes) << "IN untouched";
        // Catches a temporary file, but also a report, picture or output that was begun before the
        // refusal.
        EXPECT_EQ (filesIn().joinIntoString (" "), before.joinIntoString (" ")) << "no temporary left";
    }
}
