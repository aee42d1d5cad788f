// A fixed amount of engine work for instruction counting under callgrind: the measured work runs
// inside measuredWork(), so --toggle-collect=measuredWork counts it alone.
//   slantwell_engine_probe analyse <rate> <count>   count analyses of a primed engine
//   slantwell_engine_probe second <rate> [block]    one second of stereo at the rate (blocks of 512)
// The signal is the peer benchmark's (stereo noise falling about 3 dB/oct) at a tilt of +1.5, so the
// pivot glides as it does there and the shelf design runs at every control step.

#include "engine/TiltEngine.h"
#include "tests/support/TiltEngineProbe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <vector>

namespace
{
// A sum of leaky integrators of LCG noise, as bench/peers makes it.
std::vector<float> noise (size_t length, std::uint64_t seed)
{
    std::uint64_t state = 0x243f6a8885a308d3ull ^ seed;
    auto uniform = [&state]
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double> (state >> 11) * 0x1.0p-52 - 1.0;
    };
    std::vector<float> out (length);
    double b0 = 0, b1 = 0, b2 = 0;
    for (auto& x : out)
    {
        const double w = uniform();
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        x = static_cast<float> (0.05 * (b0 + b1 + b2 + w * 0.1848));
    }
    return out;
}

__attribute__ ((noinline)) void measuredWork (TiltEngine& engine, bool analyse, int count, int block,
                                              std::vector<float>& l, std::vector<float>& r)
{
    if (analyse)
    {
        for (int i = 0; i < count; ++i)
            TiltEngineProbe (engine).analyseFrame();
        return;
    }
    const int length = static_cast<int> (l.size());
    for (int pos = 0; pos < length; pos += block)
    {
        float* channels[] = {l.data() + pos, r.data() + pos};
        engine.process (channels, 2, length - pos < block ? length - pos : block);
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s analyse <rate> <count> | second <rate> [block]\n", argv[0]);
        return 2;
    }
    const bool analyse = std::strcmp (argv[1], "analyse") == 0;
    const double rate = std::atof (argv[2]);
    const int count = argc > 3 ? std::atoi (argv[3]) : 1;
    const int block = ! analyse && argc > 3 && std::atoi (argv[3]) > 0 ? std::atoi (argv[3]) : 512;
    const auto samples = static_cast<size_t> (rate);

    TiltEngine engine;
    engine.prepare (rate);
    engine.setTiltImmediate (1.5);
    auto l = noise (samples, 1), r = noise (samples, 2);
    float* channels[] = {l.data(), r.data()};
    engine.process (channels, 2, static_cast<int> (samples)); // prime: history full, estimate made
    l = noise (samples, 3);
    r = noise (samples, 4);

    measuredWork (engine, analyse, count, block, l, r);
    std::printf ("pivot %.1f Hz\n", engine.currentPivotHz());
    return 0;
}
