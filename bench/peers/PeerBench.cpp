// A small LV2 host that runs the built Slantwell and x42 fil4 (stereo parametric EQ, its low
// shelf, four bells and high shelf all on with non-zero gains) on the same generated stereo audio
// and compares what their run() calls cost. Slantwell's tilt is set to +1.5 dB/oct by a patch:Set
// message, as a host sets a JUCE LV2 parameter.
//
//   slantwell_peer_bench [time] [--runs R] [--seconds S] [--bundle DIR] [--fil4-bundle DIR]
//       alternates the two plug-ins R times (default 9) over S seconds of audio (default 10) at
//       48 and 192 kHz in blocks of 64, 512 and 1024, and prints the median run()-time ratio
//   slantwell_peer_bench work <slantwell|fil4> <rate> <block> [--seconds S] [--bundle DIR]
//       one fixed pass (after a warm-up pass) inside measuredWork(), for instruction counts:
//       valgrind --tool=callgrind --toggle-collect=measuredWork slantwell_peer_bench work ...
//       (callgrind_ratio.sh runs both plug-ins and prints the ratio)
//   slantwell_peer_bench memory [--bundle DIR]
//       heap (mallinfo2) of 1 and 21 Slantwell instances at 48 and 192 kHz, and the time to
//       instantiate (construct and prepare) one more instance at a rate already in use
//   slantwell_peer_bench smoke [--bundle DIR]
//       a short pass of each mode's set-up, to check that both plug-ins load and process

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Also the prefix of the tilt parameter's URI, which Host builds by appending ":tilt", and the
// string Instance compares against to decide whether a tilt message is sent.
const char* const slantwellUri = "https://fenmoor.example/plugins/slantwell";
const char* const fil4Uri = "http://gareus.org/oss/lv2/fil4#stereo";
constexpr double slantwellTilt = 1.5;
// In bytes. Buffers are allocated as 64-bit words, so this must stay a multiple of 8: 16384 / 8 =
// 2048 words.
constexpr size_t atomCapacity = 16384;

// --- URID map --------------------------------------------------------------------------------------

struct UridMap
{
    // Append-only: a URID is an index into this list plus one, so removing or reordering entries
    // would change IDs already handed out.
    std::vector<std::string> uris;
    // A linear search by string content, then an append if the URI is new. IDs start at 1 because
    // LV2 reserves 0 for "no URID"; the first URI mapped gets 1, the next 2, and mapping the first
    // again returns 1.
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);
        uris.emplace_back (uri);
        return static_cast<LV2_URID> (uris.size());
    }
    // C-style entry point for LV2_URID_Map; the handle must be the UridMap stored beside it in
    // mapFeatureData.
    static LV2_URID callback (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<UridMap*> (handle)->map (uri);
    }
};

// --- Host ------------------------------------------------------------------------------------------

class Host
{
public:
    // Loads the two bundles alone, so no other copy of either plug-in on the machine is picked up.
    Host (const std::string& bundle, const std::string& fil4Bundle)
    {
        world = lilv_world_new();
        for (std::string dir : {bundle, fil4Bundle})
        {
            // Lilv expects a bundle URI to end in a slash. The empty() test comes first because
            // back() on an empty string is undefined.
            if (dir.empty() || dir.back() != '/')
                dir += '/';
            LilvNode* bundleUri = lilv_new_file_uri (world, nullptr, dir.c_str());
            lilv_world_load_bundle (world, bundleUri);
            lilv_node_free (bundleUri);
        }

        audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
        controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
        atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
        inputClass = lilv_new_uri (world, LV2_CORE__InputPort);

        // The forge and the instances share this one map, so the IDs the host writes into messages
        // match those a plug-in gets for the same URIs. It holds the address of a member, so a
        // Host must not be copied or moved.
        mapFeatureData = {&uridMap, &UridMap::callback};
        atomInt = uridMap.map (LV2_ATOM__Int);
        atomFloat = uridMap.map (LV2_ATOM__Float);
        atomSequence = uridMap.map (LV2_ATOM__Sequence);
        atomChunk = uridMap.map (LV2_ATOM__Chunk);
        patchSet = uridMap.map (LV2_PATCH__Set);
        patchProperty = uridMap.map (LV2_PATCH__property);
        patchValue = uridMap.map (LV2_PATCH__value);
        tiltUrid = uridMap.map ((std::string (slantwellUri) + ":tilt").c_str());
        // Needs mapFeatureData filled in first, because the forge maps its own atom types through
        // it here.
        lv2_atom_forge_init (&forge, &mapFeatureData);
    }

    ~Host()
    {
        // The nodes belong to the world, so they go before it.
        for (LilvNode* n : {audioClass, controlClass, atomClass, inputClass})
            lilv_node_free (n);
        lilv_world_free (world);
    }

    // Returns null when neither loaded bundle holds the URI. The URI node serves only the lookup
    // and is freed here; the plug-in itself stays owned by the world, so callers must not free it.
    const LilvPlugin* plugin (const char* uri) const
    {
        LilvNode* node = lilv_new_uri (world, uri);
        const LilvPlugin* p = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
        lilv_node_free (node);
        return p;
    }

    LilvWorld* world = nullptr;
    LilvNode *audioClass = nullptr, *controlClass = nullptr, *atomClass = nullptr, *inputClass = nullptr;
    UridMap uridMap;
    LV2_URID_Map mapFeatureData{};
    LV2_URID atomInt = 0, atomFloat = 0, atomSequence = 0, atomChunk = 0;
    LV2_URID patchSet = 0, patchProperty = 0, patchValue = 0, tiltUrid = 0;
    LV2_Atom_Forge forge{};
};

// One instantiated plug-in with its ports connected: stereo audio, control ports at their defaults
// (fil4's gains set non-zero), atom ports with sequence buffers.
size_t heapInUse()
{
    // These are process-wide totals, so callers take a reading before and after a step and
    // subtract. Anything else allocated in between is counted too.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd; // arena bytes in use plus mmapped blocks
}

class Instance
{
public:
    // The order matters: options and features are built before instantiation, control and atom
    // ports are connected before activation, and the input sequences are written last, ready for
    // the first run(). Audio ports are only recorded here, and process() connects them for each
    // block. A failure ends the program with status 1.
    Instance (Host& hostIn, const char* uri, double rate, int maxBlock) : host (hostIn)
    {
        plugin = host.plugin (uri);
        if (plugin == nullptr)
        {
            std::fprintf (stderr, "plug-in not found: %s\n", uri);
            std::exit (1);
        }
        isSlantwell = std::strcmp (uri, slantwellUri) == 0;
        sampleRateValue = static_cast<float> (rate);
        blockValue = maxBlock;
        const LV2_URID intType = host.atomInt, floatType = host.atomFloat;
        // The entries point at this object's own members, which therefore have to be set
        // beforehand and keep their addresses while the plug-in may read them. Maximum and nominal
        // length share blockValue; the minimum is 1 because the last block of a pass can be short.
        // The all-zero entry ends the array.
        options = {
            {LV2_OPTIONS_INSTANCE, 0, host.uridMap.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int), intType,
             &blockValue},
            {LV2_OPTIONS_INSTANCE, 0, host.uridMap.map (LV2_BUF_SIZE__minBlockLength), sizeof (int), intType,
             &minBlockValue},
            {LV2_OPTIONS_INSTANCE, 0, host.uridMap.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int),
             intType, &blockValue},
            {LV2_OPTIONS_INSTANCE, 0, host.uridMap.map (LV2_PARAMETERS__sampleRate), sizeof (float),
             floatType, &sampleRateValue},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
        };
        mapFeature = {LV2_URID__map, &host.mapFeatureData};
        optionsFeature = {LV2_OPTIONS__options, options.data()};
        boundedFeature = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
        // LV2 takes the features as an array ended by a null pointer, so any new feature goes
        // before it.
        features = {&mapFeature, &optionsFeature, &boundedFeature, nullptr};

        const size_t heapBefore = heapInUse();
        instance = lilv_plugin_instantiate (plugin, rate, features.data());
        // Read before the port buffers below are allocated, which keeps the host's own memory out
        // of the plug-in's figure.
        pluginHeap = heapInUse() - heapBefore;
        if (instance == nullptr)
        {
            std::fprintf (stderr, "could not instantiate %s\n", uri);
            std::exit (1);
        }

        const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
        // Sized once, before any port is connected: plug-ins keep pointers to these elements, so a
        // later resize could leave them dangling.
        controls.assign (numPorts, 0.0f);
        std::vector<float> defaults (numPorts);
        // Lilv writes NaN for a port that has no default, which is why the loop below tests for
        // it.
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
        // Six sections on, each with a gain, so every filter runs.
        const std::map<std::string, float> fil4Settings{
            {"enable", 1.0f}, {"LSsec", 1.0f}, {"LSgain", 3.0f}, {"sec1", 1.0f},   {"gain1", -2.0f},
            {"sec2", 1.0f},   {"gain2", 2.5f}, {"sec3", 1.0f},   {"gain3", -1.5f}, {"sec4", 1.0f},
            {"gain4", 2.0f},  {"HSsec", 1.0f}, {"HSgain", -3.0f}};
        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            const bool input = lilv_port_is_a (plugin, port, host.inputClass);
            const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            if (lilv_port_is_a (plugin, port, host.audioClass))
                (input ? audioIn : audioOut).push_back (i);
            else if (lilv_port_is_a (plugin, port, host.controlClass))
            {
                // The default goes in first and a matching fil4 setting then replaces it. Ports
                // not named in the table keep their default, or 0 if they have none. Output
                // control ports are connected as well, so the plug-in has somewhere to write.
                controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                if (! isSlantwell && fil4Settings.count (symbol) != 0)
                    controls[i] = fil4Settings.at (symbol);
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
            else if (lilv_port_is_a (plugin, port, host.atomClass))
            {
                // 64-bit elements give the 8-byte alignment that atoms need. Each buffer has its
                // own heap block, so the connected address stays valid when the list of buffers
                // grows.
                auto buffer = std::make_unique<std::vector<std::uint64_t>> (atomCapacity / 8);
                lilv_instance_connect_port (instance, i, buffer->data());
                (input ? atomIn : atomOut).push_back (std::move (buffer));
            }
        }
        // process() indexes channels 0 and 1 without checking, so any other port layout is refused
        // here.
        if (audioIn.size() != 2 || audioOut.size() != 2)
        {
            std::fprintf (stderr, "%s: expected two audio inputs and outputs\n", uri);
            std::exit (1);
        }
        const size_t heapBeforeActivate = heapInUse();
        lilv_instance_activate (instance);
        // Unsigned wrap-around does no harm if activation frees memory: with 1000 bytes taken in
        // instantiate and 200 released here, the sum is still 800.
        pluginHeap += heapInUse() - heapBeforeActivate;
        prepareAtoms (isSlantwell);
    }

    ~Instance()
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    // Empty input sequences (the tilt message in the first block of a Slantwell), output buffers
    // reset to their capacity, as a host does before each run().
    void prepareAtoms (bool withTilt)
    {
        // Setting the buffer rewinds the forge to its start, so each call overwrites the previous
        // sequence. With the tilt, the result is one event at frame 0 holding a patch:Set object
        // with two keys, the property (the tilt's URID) and its value (1.5 as a float). The frames
        // are popped innermost first, object before sequence; each atom written adds its size to
        // the frames still open.
        for (auto& buffer : atomIn)
        {
            LV2_Atom_Forge& forge = host.forge;
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (buffer->data()), atomCapacity);
            LV2_Atom_Forge_Frame sequence;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);
            if (withTilt)
            {
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &object, 0, host.patchSet);
                lv2_atom_forge_key (&forge, host.patchProperty);
                lv2_atom_forge_urid (&forge, host.tiltUrid);
                lv2_atom_forge_key (&forge, host.patchValue);
                lv2_atom_forge_float (&forge, static_cast<float> (slantwellTilt));
                lv2_atom_forge_pop (&forge, &object);
            }
            lv2_atom_forge_pop (&forge, &sequence);
        }
        resetOutputAtoms();
    }

    // The plug-in overwrites the header with what it wrote, so the capacity has to be restored
    // before the next run(). The size excludes the 8-byte atom header: 16384 - 8 = 16376.
    void resetOutputAtoms()
    {
        for (auto& buffer : atomOut)
        {
            auto* atom = reinterpret_cast<LV2_Atom*> (buffer->data());
            atom->size = atomCapacity - sizeof (LV2_Atom);
            atom->type = host.atomChunk;
        }
    }

    // One pass over the audio in blocks; the ports point into the caller's buffers.
    void process (const std::vector<float>* in, std::vector<float>* out, int block)
    {
        const auto length = in[0].size();
        for (size_t pos = 0; pos < length; pos += static_cast<size_t> (block))
        {
            // The last block takes what is left: 480000 frames in blocks of 1024 make 468 full
            // blocks and one of 768.
            const auto n = static_cast<uint32_t> (std::min (static_cast<size_t> (block), length - pos));
            for (size_t c = 0; c < 2; ++c)
            {
                // The cast only satisfies the connect call's non-const pointer; the host treats
                // the input as read-only, and later passes reuse it.
                lilv_instance_connect_port (instance, audioIn[c], const_cast<float*> (in[c].data() + pos));
                lilv_instance_connect_port (instance, audioOut[c], out[c].data() + pos);
            }
            if (! atomOut.empty())
                resetOutputAtoms();
            lilv_instance_run (instance, n);
            // Done after the first run(), so the plug-in has seen the message before the sequence
            // is rewritten as empty. Without this the tilt would be sent again with every block.
            // As the flag stays false, passes after the warm-up carry no message.
            if (tiltPending)
            {
                prepareAtoms (false); // the message is sent once
                tiltPending = false;
            }
        }
    }

    bool isSlantwell = false;

    // Heap the plug-in itself took in instantiate and activate (not the host's port buffers).
    size_t pluginHeap = 0;

private:
    // A reference, so the Host must outlive each Instance; the callers declare the Host first.
    Host& host;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    // The option array points at these values, so they must live as long as the instance does.
    float sampleRateValue = 0.0f;
    int blockValue = 0, minBlockValue = 1;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{}, optionsFeature{}, boundedFeature{};
    std::vector<const LV2_Feature*> features;
    std::vector<float> controls;
    // Port indices in port order; the first of each pair is used for channel 0, the second for
    // channel 1.
    std::vector<uint32_t> audioIn, audioOut;
    std::vector<std::unique_ptr<std::vector<std::uint64_t>>> atomIn, atomOut;

public:
    // Starts true for both plug-ins. For fil4, process() then merely rewrites any atom inputs as
    // empty sequences once.
    bool tiltPending = true;
};

// --- Signal ----------------------------------------------------------------------------------------

// Stereo noise falling about 3 dB/oct (a sum of leaky integrators of LCG noise), -20 dBFS RMS order.
void makeAudio (double rate, double seconds, std::vector<float>* out)
{
    const auto length = static_cast<size_t> (rate * seconds);
    std::uint64_t state = 0x243f6a8885a308d3ull;
    auto uniform = [&state]
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the top 53 bits; scaling by 2^-52 gives 0 up to just under 2, and
        // subtracting 1 gives -1 up to just under 1. A shifted value of 2^52 becomes exactly 0.
        return static_cast<double> (state >> 11) * 0x1.0p-52 - 1.0;
    };
    for (size_t c = 0; c < 2; ++c)
    {
        out[c].resize (length);
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0;
        for (auto& x : out[c])
        {
            const double w = uniform();
            // The nearer the factor is to 1, the longer that integrator remembers and the lower
            // the frequency where it starts to fall; adding several approximates a gentle slope.
            // The factors are per sample, so the shape in Hz stretches with the sample rate.
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            b3 = w * 0.1848;
            x = static_cast<float> (0.05 * (b0 + b1 + b2 + b3));
        }
    }
}

// RMS of the difference between output and input, divided by the RMS of the input: 0 for an
// unchanged signal, 1 for a silent output. The input must not be all zeros, as its energy is the
// divisor.
double rmsRatio (const std::vector<float>* out, const std::vector<float>* in)
{
    double o = 0.0, i = 0.0;
    for (size_t c = 0; c < 2; ++c)
        for (size_t k = 0; k < in[c].size(); ++k)
        {
            const double d = static_cast<double> (out[c][k]) - in[c][k];
            o += d * d;
            i += static_cast<double> (in[c][k]) * in[c][k];
        }
    return std::sqrt (o / i);
}

// Wall-clock time of a whole pass, which includes connecting the audio ports and resetting atom
// outputs for each block along with the run() calls.
double secondsOf (Instance& instance, const std::vector<float>* in, std::vector<float>* out, int block)
{
    const auto start = std::chrono::steady_clock::now();
    instance.process (in, out, block);
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// Takes a copy to sort, so the caller's order and any iterators into its vector survive. An even
// count averages the middle two: {1, 2, 3, 10} gives 2.5. The vector must not be empty.
double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 != 0 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Options
{
    std::string bundle = SLANTWELL_LV2_BUNDLE;
    std::string fil4Bundle = "/usr/lib/lv2/fil4.lv2";
    int runs = 9;
    double seconds = 10.0;
    std::vector<std::string> positional;
};

// --- Modes -----------------------------------------------------------------------------------------

int timeMode (const Options& o)
{
    Host host (o.bundle, o.fil4Bundle);
    std::printf ("run() time, Slantwell (tilt %+.1f) / fil4 (six sections), %g s of stereo per pass, "
                 "median of %d alternating runs\n",
                 slantwellTilt, o.seconds, o.runs);
    std::printf ("%8s %6s %14s %14s %10s %10s\n", "rate", "block", "slantwell ms", "fil4 ms", "ratio",
                 "min-max");
    for (const double rate : {48000.0, 192000.0})
    {
        // One input per rate is shared by both plug-ins and all block sizes, so differences in
        // time do not come from the signal. Each plug-in has its own output for the check below.
        std::vector<float> in[2], outA[2], outB[2];
        makeAudio (rate, o.seconds, in);
        for (auto* out : {outA, outB})
            for (size_t c = 0; c < 2; ++c)
                out[c].assign (in[c].size(), 0.0f);
        for (const int block : {64, 512, 1024})
        {
            // New instances for each block size, because the maximum block length is fixed when a
            // plug-in is instantiated.
            Instance slantwell (host, slantwellUri, rate, block), fil4 (host, fil4Uri, rate, block);
            slantwell.process (in, outA, block); // warm-up: tracker settled, caches and parameters
            fil4.process (in, outB, block);
            // Guards against timing a plug-in that is bypassed or never received its settings. The
            // limit of 1e-3 means a difference 60 dB below the input.
            if (rmsRatio (outA, in) < 1e-3 || rmsRatio (outB, in) < 1e-3)
            {
                std::fprintf (stderr, "a plug-in passed its input unchanged: its filters did no work\n");
                return 1;
            }
            std::vector<double> a, b, ratios;
            for (int r = 0; r < o.runs; ++r)
            {
                // Alternate which goes first, so neither always runs on a warmer machine.
                if (r % 2 == 0)
                {
                    a.push_back (secondsOf (slantwell, in, outA, block));
                    b.push_back (secondsOf (fil4, in, outB, block));
                }
                else
                {
                    b.push_back (secondsOf (fil4, in, outB, block));
                    a.push_back (secondsOf (slantwell, in, outA, block));
                }
                // Formed from the two passes of the same round, so slow drift in machine speed
                // affects both sides alike. The printed ratio is the median of these, which need
                // not equal the quotient of the two printed medians.
                ratios.push_back (a.back() / b.back());
            }
            const auto [lo, hi] = std::minmax_element (ratios.begin(), ratios.end());
            // lo and hi point into ratios, which median() leaves untouched because it sorts a
            // copy.
            std::printf ("%8.0f %6d %14.2f %14.2f %10.3f %5.2f-%.2f\n", rate, block, 1e3 * median (a),
                         1e3 * median (b), median (ratios), *lo, *hi);
        }
    }
    return 0;
}

// Must stay a separate function: if it were inlined there would be no call for callgrind's toggle
// to catch.
__attribute__ ((noinline)) void measuredWork (Instance& instance, const std::vector<float>* in,
                                              std::vector<float>* out, int block)
{
    instance.process (in, out, block);
}

int workMode (const Options& o)
{
    // positional[0] is the word "work" itself, so three arguments after it make four.
    if (o.positional.size() < 4)
    {
        std::fprintf (stderr, "usage: work <slantwell|fil4> <rate> <block>\n");
        return 2;
    }
    // Any name other than "slantwell" selects fil4.
    const bool slantwell = o.positional[1] == "slantwell";
    const double rate = std::atof (o.positional[2].c_str());
    const int block = std::atoi (o.positional[3].c_str());
    Host host (o.bundle, o.fil4Bundle);
    std::vector<float> in[2], out[2];
    makeAudio (rate, o.seconds, in);
    for (size_t c = 0; c < 2; ++c)
        out[c].assign (in[c].size(), 0.0f);
    Instance instance (host, slantwell ? slantwellUri : fil4Uri, rate, block);
    instance.process (in, out, block); // warm-up, outside the counted work
    // Replays the same input on the same instance, so start-up work and the tilt message fall in
    // the warm-up and not in the count.
    measuredWork (instance, in, out, block);
    std::printf ("%s at %.0f Hz, blocks of %d: %zu frames, output/input difference %.3f\n",
                 slantwell ? "slantwell" : "fil4", rate, block, in[0].size(), rmsRatio (out, in));
    return 0;
}

int memoryMode (const Options& o)
{
    Host host (o.bundle, o.fil4Bundle);
    std::printf ("Heap per instance (mallinfo2): the plug-in's own (taken in instantiate and activate) and\n"
                 "the process's (with this host's port buffers, 32 KB of atom sequences for Slantwell);\n"
                 "instantiation time\n");
    // Keeps all 21 instances alive together and frees them on return. The first is reported apart
    // because one-time costs, such as loading the library, and anything later instances can share
    // fall on it. The other 20 are averaged.
    auto pool = [&] (const char* uri, const char* name, double rate)
    {
        std::vector<std::unique_ptr<Instance>> instances;
        const size_t before = heapInUse();
        instances.push_back (std::make_unique<Instance> (host, uri, rate, 512));
        const size_t one = heapInUse();
        std::vector<double> times;
        size_t own = 0;
        for (int i = 1; i < 21; ++i)
        {
            // Times the whole Instance constructor, including the host's port set-up and
            // activation as well as the plug-in's own instantiation.
            const auto start = std::chrono::steady_clock::now();
            instances.push_back (std::make_unique<Instance> (host, uri, rate, 512));
            times.push_back (
                std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
            own += instances.back()->pluginHeap;
        }
        const size_t many = heapInUse();
        // times holds the 20 later instances only, so times[0] belongs to the second instance, and
        // the median averages the 10th and 11th sorted values.
        std::printf (
            "%-9s %.0f Hz: first instance %.1f KB (own %.1f KB), each of 20 more: own %.1f KB, with the "
            "host's %.1f KB (21 instances: %.2f MB); instantiate another: median %.3f ms, second %.3f "
            "ms\n",
            name, rate, static_cast<double> (one - before) / 1024.0,
            static_cast<double> (instances.front()->pluginHeap) / 1024.0,
            static_cast<double> (own) / 20.0 / 1024.0, static_cast<double> (many - one) / 20.0 / 1024.0,
            static_cast<double> (many - before) / 1048576.0, 1e3 * median (times), 1e3 * times[0]);
    };
    for (const double rate : {48000.0, 192000.0})
        pool (slantwellUri, "Slantwell", rate);
    pool (fil4Uri, "fil4", 48000.0); // for scale
    return 0;
}

int smokeMode (const Options& o)
{
    // Works on a copy, so the bundle paths given on the command line still apply. A quarter second
    // is 12000 frames at 48 kHz and 48000 at 192 kHz. With one run, the median, minimum and
    // maximum ratio are the same number.
    Options quick = o;
    quick.runs = 1;
    quick.seconds = 0.25;
    return timeMode (quick);
}
} // namespace

int main (int argc, char** argv)
{
    Options o;
    // Options may stand before or after the mode. An option given last without its value fails the
    // i + 1 test and lands in positional, so a lone "--runs" is taken as the mode and ends in the
    // list of modes with status 2.
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            o.runs = std::max (1, std::atoi (argv[++i]));
        else if (a == "--seconds" && i + 1 < argc)
            o.seconds = std::max (0.01, std::atof (argv[++i]));
        else if (a == "--bundle" && i + 1 < argc)
            o.bundle = argv[++i];
        else if (a == "--fil4-bundle" && i + 1 < argc)
            o.fil4Bundle = argv[++i];
        else
            o.positional.push_back (a);
    }
    // The mode word is optional; with no positional argument the timing comparison runs.
    const std::string mode = o.positional.empty() ? "time" : o.positional[0];
    if (mode == "time")
        return timeMode (o);
    if (mode == "work")
        return workMode (o);
    if (mode == "memory")
        return memoryMode (o);
    if (mode == "smoke")
        return smokeMode (o);
    std::fprintf (stderr, "modes: time, work, memory, smoke\n");
    return 2;
}
