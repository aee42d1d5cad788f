// A fixed amount of engine work for instruction counting under callgrind: the measured work runs
// inside measuredWork(), so --toggle-collect=measuredWork counts it alone.
//   slantwell_engine_probe analyse <rate> <count>   count analyses of a primed engine
//   slantwell_engine_probe second <rate>            one second of stereo at the rate, 512-sample blocks

#include "engine/TiltEngine.h"
#include "tests/support/TiltEngineProbe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
std::vector<float> noise (size_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> out (length);
    for (auto& x : out)
        x = uniform (random);
    return out;
}

__attribute__ ((noinline)) void measuredWork (TiltEngine& engine, bool analyse, int count,
                                              std::vector<float>& l, std::vector<float>& r)
{
    if (analyse)
    {
        for (int i = 0; i < count; ++i)
            TiltEngineProbe (engine).analyseFrame();
        return;
    }
    const int length = static_cast<int> (l.size());
    for (int pos = 0; pos < length; pos += 512)
    {
        float* channels[] = {l.data() + pos, r.data() + pos};
        engine.process (channels, 2, length - pos < 512 ? length - pos : 512);
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s analyse <rate> <count> | second <rate>\n", argv[0]);
        return 2;
    }
    const bool analyse = std::strcmp (argv[1], "analyse") == 0;
    const double rate = std::atof (argv[2]);
    const int count = argc > 3 ? std::atoi (argv[3]) : 1;
    const auto samples = static_cast<size_t> (rate);

    TiltEngine engine;
    engine.prepare (rate);
    engine.setTiltImmediate (1.25);
    auto l = noise (samples, 1), r = noise (samples, 2);
    float* channels[] = {l.data(), r.data()};
    engine.process (channels, 2, static_cast<int> (samples)); // prime: history full, estimate made
    l = noise (samples, 3);
    r = noise (samples, 4);

    measuredWork (engine, analyse, count, l, r);
    std::printf ("pivot %.1f Hz\n", engine.currentPivotHz());
    return 0;
}
