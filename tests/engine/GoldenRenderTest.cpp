// Holds the engine's output to committed reference renders: music-like material, pink noise, sines,
// silence then music, a tilt jump, per-block automation and a restored pivot, at 44.1 to 192 kHz,
// mono and stereo, in blocks from 1 sample to 4096 (odd sizes included), long enough for the
// tracker to estimate and the pivot to glide. Each case must stay within -130 dB RMS difference of
// its reference (re the reference's RMS, over the whole render, start included) and end on the
// same pivot within 1e-9 relative; it prints the difference and whether the full output is
// bit-identical (a 64-bit hash of every output sample).
//
// The reference of a case is every 7th output sample (7 is co-prime with the 8-sample control clock
// and the power-of-two hop, so every phase of both is sampled), stored as little-endian float32 in
// golden/<case>.f32, and one line of golden/manifest.txt: name, hash of the full output, final
// pivot in Hz (%.17g), RMS of the full output, frames, channels.
//
// Print mode: SLANTWELL_GOLDEN_WRITE=1 slantwell_engine_tests --gtest_filter='*GoldenRender*' rewrites the
// data and the manifest from the engine as built (run it serially, outside CTest) and prints what it
// wrote. Rewrite only for a deliberate change of the sound, and say so in the commit.
//
// The signals are generated here, with their own generators, and not from the shared test signals:
// a change there must never move the references.

#include "engine/TiltEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;
constexpr size_t decimation = 7;

// 64-bit linear congruential generator (Knuth's MMIX constants): the same numbers on every platform.
struct Lcg
{
    std::uint64_t state;
    double next() // uniform in [-1, 1)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double> (state >> 11) * 0x1.0p-52 - 1.0;
    }
};

using Channels = std::vector<std::vector<float>>;

// Chords with harmonics, a bass line, a kick every half second and hats every eighth of a second;
// the channels differ in pan and hat pattern.
Channels music (double rate, size_t frames, int channels)
{
    static const double chords[4][3] = {
        {220.0, 277.18, 329.63}, {196.0, 246.94, 293.66}, {174.61, 220.0, 261.63}, {164.81, 207.65, 246.94}};
    Lcg random{12345};
    Channels out (static_cast<size_t> (channels), std::vector<float> (frames));
    double hatFilter = 0.0;
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        const auto chord = static_cast<size_t> (t / 0.3) % 4;
        const double sinceChord = std::fmod (t, 0.3);
        const double envelope = std::min (1.0, sinceChord / 0.01) * std::exp (-sinceChord / 0.25);
        double notes[3] = {};
        for (size_t v = 0; v < 3; ++v)
            for (int h = 1; h <= 4; ++h)
                notes[v] += std::sin (2.0 * pi * chords[chord][v] * h * t) / h;
        const double bass = 0.05 * std::sin (2.0 * pi * chords[chord][0] * 0.25 * t);
        const double sinceKick = std::fmod (t, 0.5);
        const double kick =
            0.5 * std::exp (-sinceKick / 0.08) *
            std::sin (2.0 * pi * (50.0 * sinceKick + 70.0 * 0.05 * (1.0 - std::exp (-sinceKick / 0.05))));
        const double noise = random.next();
        const double hiss = noise - hatFilter; // first difference: a bright noise
        hatFilter = noise;
        const double sinceHat = std::fmod (t, 0.125);
        const double hat = 0.1 * hiss * std::exp (-sinceHat / 0.02);
        const bool oddHat = static_cast<int> (t / 0.125) % 2 != 0;
        const double left = 0.12 * envelope * (notes[0] + 0.6 * notes[1] + 0.3 * notes[2]) + bass + kick +
                            (oddHat ? 0.3 : 1.0) * hat;
        const double right = 0.12 * envelope * (0.3 * notes[0] + 0.6 * notes[1] + notes[2]) + bass + kick +
                             (oddHat ? 1.0 : 0.3) * hat;
        out[0][i] = static_cast<float> (left);
        if (channels > 1)
            out[1][i] = static_cast<float> (right);
    }
    return out;
}

// Paul Kellet's refined pink filter over LCG white noise, one generator per channel.
Channels pink (double, size_t frames, int channels)
{
    Channels out (static_cast<size_t> (channels), std::vector<float> (frames));
    for (size_t c = 0; c < out.size(); ++c)
    {
        Lcg random{777 + c};
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        for (auto& x : out[c])
        {
            const double w = random.next();
            b0 = 0.99886 * b0 + w * 0.0555179;
            b1 = 0.99332 * b1 + w * 0.0750759;
            b2 = 0.96900 * b2 + w * 0.1538520;
            b3 = 0.86650 * b3 + w * 0.3104856;
            b4 = 0.55000 * b4 + w * 0.5329522;
            b5 = -0.7616 * b5 - w * 0.0168980;
            x = static_cast<float> (0.04 * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362));
            b6 = w * 0.115926;
        }
    }
    return out;
}

// 700 Hz at -12 dBFS on the left, 3 kHz at -18 dBFS on the right.
Channels sines (double rate, size_t frames, int channels)
{
    Channels out (static_cast<size_t> (channels), std::vector<float> (frames));
    const double hz[2] = {700.0, 3000.0}, amplitude[2] = {0.25, 0.125};
    for (size_t c = 0; c < out.size(); ++c)
        for (size_t i = 0; i < frames; ++i)
            out[c][i] = static_cast<float> (amplitude[c] *
                                            std::sin (2.0 * pi * hz[c] * static_cast<double> (i) / rate));
    return out;
}

// Half a second of digital silence, then music.
Channels silenceThenMusic (double rate, size_t frames, int channels)
{
    auto out = music (rate, frames, channels);
    const auto quiet = std::min (frames, static_cast<size_t> (0.5 * rate));
    for (auto& channel : out)
        std::fill (channel.begin(), channel.begin() + static_cast<std::ptrdiff_t> (quiet), 0.0f);
    return out;
}

enum class Script
{
    constantTilt, // setTiltImmediate (tilt)
    tiltJump,     // setTiltImmediate (tilt), then setTiltTarget (-tilt) from the block at 40 %
    automation,   // setTiltTarget per block: tilt x sin (2 pi 0.8 t), in parameter steps of 0.01
    restoredPivot // setTiltImmediate (tilt) and setPivotHz (pivot) after prepare, again at 60 %
};

struct GoldenCase
{
    const char* name;
    Channels (*signal) (double rate, size_t frames, int channels);
    double rate;
    int channels;
    double seconds;
    Script script;
    double tilt;
    std::vector<int> blocks; // block sizes, cycled
    double pivotHz = 0.0;
};

const std::vector<GoldenCase>& goldenCases()
{
    static const std::vector<GoldenCase> cases{
        {"music_44k_stereo", music, 44100.0, 2, 1.2, Script::constantTilt, 1.5, {512}},
        {"music_192k_mono", music, 192000.0, 1, 0.8, Script::constantTilt, -1.25, {1024, 4096, 77}},
        {"pink_48k_stereo", pink, 48000.0, 2, 1.2, Script::constantTilt, 1.0, {64}},
        {"pink_96k_mono_block1", pink, 96000.0, 1, 1.0, Script::constantTilt, -2.0, {1}},
        {"sine_48k_mono", sines, 48000.0, 1, 1.2, Script::constantTilt, 2.0, {7, 8, 9}},
        {"sine_192k_stereo", sines, 192000.0, 2, 0.6, Script::constantTilt, -0.75, {333}},
        {"silence_then_music_48k_stereo",
         silenceThenMusic,
         48000.0,
         2,
         1.2,
         Script::constantTilt,
         1.5,
         {97, 1, 256}},
        {"tilt_jump_44k_stereo", music, 44100.0, 2, 1.2, Script::tiltJump, -2.0, {128}},
        {"automation_48k_stereo", music, 48000.0, 2, 1.2, Script::automation, 1.8, {31, 64, 1, 200, 512, 13}},
        {"automation_192k_stereo", pink, 192000.0, 2, 0.6, Script::automation, -1.6, {1024, 17, 555}},
        {"restored_pivot_96k_stereo", music, 96000.0, 2, 1.0, Script::restoredPivot, 1.0, {512}, 500.0},
        {"restored_pivot_44k_mono", pink, 44100.0, 1, 1.2, Script::restoredPivot, -1.5, {64, 3}, 5000.5},
    };
    return cases;
}

struct Render
{
    Channels out;
    double pivotHz = 0.0;
};

Render render (const GoldenCase& k)
{
    const auto frames = static_cast<size_t> (std::llround (k.rate * k.seconds));
    Render r;
    r.out = k.signal (k.rate, frames, k.channels);

    TiltEngine engine;
    engine.prepare (k.rate);
    engine.setTiltImmediate (k.script == Script::automation ? 0.0 : k.tilt);
    if (k.script == Script::restoredPivot)
        engine.setPivotHz (k.pivotHz);

    std::vector<float*> pointers (r.out.size());
    bool jumped = false, restoredAgain = false;
    size_t block = 0;
    for (size_t pos = 0; pos < frames; ++block)
    {
        const double t = static_cast<double> (pos) / k.rate;
        if (k.script == Script::tiltJump && ! jumped && pos >= frames * 2 / 5)
        {
            engine.setTiltTarget (-k.tilt);
            jumped = true;
        }
        if (k.script == Script::automation)
            engine.setTiltTarget (std::round (100.0 * k.tilt * std::sin (2.0 * pi * 0.8 * t)) / 100.0);
        if (k.script == Script::restoredPivot && ! restoredAgain && pos >= frames * 3 / 5)
        {
            engine.setPivotHz (k.pivotHz);
            restoredAgain = true;
        }
        const auto n = std::min (static_cast<size_t> (k.blocks[block % k.blocks.size()]), frames - pos);
        for (size_t c = 0; c < r.out.size(); ++c)
            pointers[c] = r.out[c].data() + pos;
        engine.process (pointers.data(), k.channels, static_cast<int> (n));
        pos += n;
    }
    r.pivotHz = engine.currentPivotHz();
    return r;
}

// FNV-1a over the bit patterns of every sample, channel by channel.
std::uint64_t hashOf (const Channels& out)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const auto& channel : out)
        for (const float x : channel)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof (bits));
            for (int b = 0; b < 4; ++b)
            {
                h ^= (bits >> (8 * b)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

double rmsOf (const Channels& out)
{
    double sum = 0.0;
    size_t count = 0;
    for (const auto& channel : out)
        for (const float x : channel)
        {
            sum += static_cast<double> (x) * x;
            ++count;
        }
    return count > 0 ? std::sqrt (sum / static_cast<double> (count)) : 0.0;
}

// Every 7th sample of each channel, in channel order.
std::vector<float> decimated (const Channels& out)
{
    std::vector<float> v;
    for (const auto& channel : out)
        for (size_t i = 0; i < channel.size(); i += decimation)
            v.push_back (channel[i]);
    return v;
}

struct ManifestEntry
{
    std::uint64_t hash = 0;
    double pivotHz = 0.0, rms = 0.0;
    size_t frames = 0;
    int channels = 0;
};

std::string goldenPath (const std::string& file)
{
    return std::string (SLANTWELL_GOLDEN_DIR) + "/" + file;
}

std::map<std::string, ManifestEntry> readManifest()
{
    std::map<std::string, ManifestEntry> entries;
    std::ifstream in (goldenPath ("manifest.txt"));
    std::string line;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields (line);
        std::string name, hash;
        ManifestEntry e;
        if (fields >> name >> hash >> e.pivotHz >> e.rms >> e.frames >> e.channels)
        {
            e.hash = std::strtoull (hash.c_str(), nullptr, 16);
            entries[name] = e;
        }
    }
    return entries;
}

void writeManifest (const std::map<std::string, ManifestEntry>& entries)
{
    std::FILE* f = std::fopen (goldenPath ("manifest.txt").c_str(), "w");
    ASSERT_NE (f, nullptr);
    std::fprintf (f, "# name hash64 final_pivot_hz rms frames channels (written by GoldenRenderTest)\n");
    for (const auto& [name, e] : entries)
        std::fprintf (f, "%s %016" PRIx64 " %.17g %.17g %zu %d\n", name.c_str(), e.hash, e.pivotHz, e.rms,
                      e.frames, e.channels);
    std::fclose (f);
}

std::vector<float> readSamples (const std::string& name)
{
    std::ifstream in (goldenPath (name + ".f32"), std::ios::binary);
    std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)),
                                      std::istreambuf_iterator<char>());
    std::vector<float> v (bytes.size() / 4);
    for (size_t i = 0; i < v.size(); ++i)
    {
        const std::uint32_t bits = std::uint32_t{bytes[4 * i]} | std::uint32_t{bytes[4 * i + 1]} << 8 |
                                   std::uint32_t{bytes[4 * i + 2]} << 16 |
                                   std::uint32_t{bytes[4 * i + 3]} << 24;
        std::memcpy (&v[i], &bits, sizeof (bits));
    }
    return v;
}

void writeSamples (const std::string& name, const std::vector<float>& v)
{
    std::vector<char> bytes (4 * v.size());
    for (size_t i = 0; i < v.size(); ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v[i], sizeof (bits));
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + static_cast<size_t> (b)] = static_cast<char> ((bits >> (8 * b)) & 0xffu);
    }
    std::ofstream out (goldenPath (name + ".f32"), std::ios::binary | std::ios::trunc);
    out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    ASSERT_TRUE (out.good()) << name;
}

bool writeMode()
{
    const char* v = std::getenv ("SLANTWELL_GOLDEN_WRITE");
    return v != nullptr && *v != '\0' && std::string (v) != "0";
}

class GoldenRender : public ::testing::TestWithParam<size_t>
{
};
} // namespace

TEST_P (GoldenRender, MatchesTheReference)
{
    const GoldenCase& k = goldenCases()[GetParam()];
    const Render r = render (k);
    const auto samples = decimated (r.out);

    if (writeMode())
    {
        writeSamples (k.name, samples);
        auto entries = readManifest();
        entries[k.name] = {hashOf (r.out), r.pivotHz, rmsOf (r.out), r.out[0].size(), k.channels};
        writeManifest (entries);
        std::printf ("[golden] wrote %s: %zu samples, pivot %.17g Hz, rms %.9g\n", k.name, samples.size(),
                     r.pivotHz, rmsOf (r.out));
        return;
    }

    const auto entries = readManifest();
    const auto found = entries.find (k.name);
    ASSERT_NE (found, entries.end()) << "no reference for " << k.name << " in "
                                     << goldenPath ("manifest.txt");
    const ManifestEntry& ref = found->second;
    ASSERT_EQ (ref.frames, r.out[0].size());
    ASSERT_EQ (ref.channels, k.channels);
    const auto reference = readSamples (k.name);
    ASSERT_EQ (reference.size(), samples.size()) << k.name << ".f32";
    ASSERT_GT (ref.rms, 0.0);

    double sumSquares = 0.0;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double d = static_cast<double> (samples[i]) - static_cast<double> (reference[i]);
        sumSquares += d * d;
    }
    const double rmsDifference = std::sqrt (sumSquares / static_cast<double> (samples.size()));
    const double db = rmsDifference > 0.0 ? 20.0 * std::log10 (rmsDifference / ref.rms) : -HUGE_VAL;
    const bool identical = hashOf (r.out) == ref.hash;
    std::printf ("[golden] %-32s %s, difference %s dB re RMS, pivot %.17g Hz (reference %.17g)\n", k.name,
                 identical ? "bit-identical" : "NOT bit-identical",
                 std::isfinite (db) ? std::to_string (db).c_str() : "-inf", r.pivotHz, ref.pivotHz);

    EXPECT_LE (db, -130.0) << k.name;
    EXPECT_NEAR (r.pivotHz, ref.pivotHz, 1e-9 * ref.pivotHz) << k.name;
}

INSTANTIATE_TEST_SUITE_P (Cases, GoldenRender, ::testing::Range (size_t{0}, goldenCases().size()),
                          [] (const ::testing::TestParamInfo<size_t>& p)
                          { return std::string (goldenCases()[p.param].name); });
