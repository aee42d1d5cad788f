// A fixed amount of editor work for instruction counting under callgrind: the measured ticks and
// paints run inside measuredTick(), so --toggle-collect='*measuredTick*' counts them alone (the
// set-up, which decodes every picture, is left out).
//   slantwell_editor_probe <case> <width> <height> <count>
// case: moving (ticks of a slow tilt sweep with their repaints), swing (ticks in which only the
// bag swings, with their repaints), still (ticks with nothing moving), full (whole-window repaints,
// render caches warm), pictures (whole-window repaints with the face's and the wheel's pictures
// dropped first).
#include "bench/editor/BenchScene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
enum class Case
{
    moving,
    swing,
    still,
    full,
    pictures
};

__attribute__ ((noinline)) juce::int64 measuredTick (editor_bench::Scene& s, Case c, int count)
{
    juce::int64 pixels = 0;
    double phase = 0.0;
    int swingCount = 0;

    for (int i = 0; i < count; ++i)
    {
        switch (c)
        {
        case Case::moving:
            pixels += s.movingTick (phase);
            break;
        case Case::swing:
            pixels += s.swingTick (swingCount);
            break;
        case Case::still:
            s.dirty.clear();
            s.editor->tick (1.0f / 30.0f);
            pixels += s.dirty.getNumRectangles();
            break;
        case Case::full:
            s.paint (s.editor->getLocalBounds());
            break;
        case Case::pictures:
            s.paintFromPictures();
            break;
        }
    }
    return pixels;
}
} // namespace

int main (int argc, char** argv)
{
    const char* names[] = {"moving", "swing", "still", "full", "pictures"};
    int which = -1;
    for (int i = 0; argc == 5 && i < 5; ++i)
        if (std::strcmp (argv[1], names[i]) == 0)
            which = i;

    if (which < 0)
    {
        std::fprintf (stderr, "usage: %s moving|swing|still|full|pictures <width> <height> <count>\n",
                      argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const auto c = (Case) which;
    editor_bench::Scene s (std::atoi (argv[2]), std::atoi (argv[3]));

    if (c == Case::swing)
        s.startSwing();
    else if (c == Case::still)
        s.settleAt (0.7f, 30 * 30);
    else if (c != Case::moving)
        s.settleAt (0.7f, 60);
    s.paint (s.editor->getLocalBounds()); // showing, as a window is before it animates

    const auto result = measuredTick (s, c, std::atoi (argv[4]));
    std::printf ("%s %s x %s, %s: %lld\n", names[which], argv[2], argv[3],
                 c == Case::still ? "repaint requests" : "dirty pixels", (long long) result);
    return 0;
}
