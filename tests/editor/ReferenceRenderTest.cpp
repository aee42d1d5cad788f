// Proves that the painted face stays what it was: the whole editor rendered headless at 600 x 400,
// 900 x 600 and 1800 x 1200, at tilts of -2, -1, 0, +1 and +2 dB/oct and with the bag in mid-swing,
// against committed reference PNGs. Per channel the mean absolute difference may be at most half an
// 8-bit level and no pixel may be off by more than 8 levels.
//
// SLANTWELL_REWRITE_REFERENCES=1 rewrites the references from the current build instead (look at
// them before committing).
#include "EditorProbe.h"

#include <gtest/gtest.h>

namespace
{
struct ReferenceCase
{
    int width, height;
    const char* state; // "tilt-2" ... "tilt+2", or "swing"
    float tiltDbPerOctave;
    float bagDegrees; // the swing drawn, 0 at rest
};

std::vector<ReferenceCase> referenceCases()
{
    std::vector<ReferenceCase> cases;
    for (auto size :
         {juce::Point<int> (600, 400), juce::Point<int> (900, 600), juce::Point<int> (1800, 1200)})
    {
        for (int tilt = -2; tilt <= 2; ++tilt)
            cases.push_back ({size.x, size.y, "", (float) tilt, 0.0f});
        cases.push_back ({size.x, size.y, "swing", 1.0f, 6.0f}); // bed tipped half way, bag swung 6 degrees
    }
    return cases;
}

juce::String nameOf (const ReferenceCase& c)
{
    const auto state = juce::String (c.state).isNotEmpty()
                           ? juce::String (c.state)
                           : "tilt" + juce::String (c.tiltDbPerOctave > 0.0f ? "+" : "") +
                                 juce::String ((int) c.tiltDbPerOctave);
    return "editor_" + juce::String (c.width) + "x" + juce::String (c.height) + "_" + state + ".png";
}

juce::File referenceFolder()
{
    return juce::File (SLANTWELL_EDITOR_REFERENCE_DIR);
}

bool rewriting()
{
    return juce::SystemStats::getEnvironmentVariable ("SLANTWELL_REWRITE_REFERENCES", {}) == "1";
}

struct Difference
{
    double meanPerChannel[4] = {}; // A, R, G, B
    int maxLevels = 0;
    juce::Point<int> worstAt;
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    double sums[4] = {};

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = da.getPixelColour (x, y), pb = db.getPixelColour (x, y);
            const int diff[4] = {
                std::abs (pa.getAlpha() - pb.getAlpha()), std::abs (pa.getRed() - pb.getRed()),
                std::abs (pa.getGreen() - pb.getGreen()), std::abs (pa.getBlue() - pb.getBlue())};
            for (int c = 0; c < 4; ++c)
            {
                sums[c] += diff[c];
                if (diff[c] > d.maxLevels)
                {
                    d.maxLevels = diff[c];
                    d.worstAt = {x, y};
                }
            }
        }

    const auto pixels = (double) a.getWidth() * a.getHeight();
    for (int c = 0; c < 4; ++c)
        d.meanPerChannel[c] = sums[c] / pixels;
    return d;
}

juce::Image renderCase (SlantwellProcessor& processor, const ReferenceCase& c)
{
    setTilt (processor, c.tiltDbPerOctave);
    SlantwellEditor editor (processor);
    editor.setSize (c.width, c.height);

    if (c.bagDegrees != 0.0f)
    {
        auto& scene = SlantwellEditorProbe{editor}.scene();
        scene.bagAngle = scene.drawnBagAngle = c.bagDegrees;
    }

    return renderEditor (editor);
}
} // namespace

TEST (ReferenceRenders, TheFaceMatchesItsReferences)
{
    SlantwellProcessor processor;
    juce::PNGImageFormat png;
    double worstMean = 0.0;
    int worstMax = 0;

    for (const auto& c : referenceCases())
    {
        const auto name = nameOf (c);
        SCOPED_TRACE (name);
        const auto rendered = renderCase (processor, c);
        const auto file = referenceFolder().getChildFile (name);

        if (rewriting())
        {
            referenceFolder().createDirectory();
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            png.writeImageToStream (rendered.convertedToFormat (juce::Image::RGB), out); // the face is opaque
            continue;
        }

        const auto reference = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (reference.isValid()) << "missing reference " << file.getFullPathName()
                                          << " (SLANTWELL_REWRITE_REFERENCES=1 writes it)";
        ASSERT_EQ (reference.getBounds(), rendered.getBounds());

        const auto d = compare (rendered, reference.convertedToFormat (juce::Image::ARGB));
        for (int ch = 0; ch < 4; ++ch)
        {
            EXPECT_LE (d.meanPerChannel[ch], 0.5) << "channel "
                                                  << "ARGB"[ch];
            worstMean = juce::jmax (worstMean, d.meanPerChannel[ch]);
        }
        EXPECT_LE (d.maxLevels, 8) << "at " << d.worstAt.toString();
        worstMax = juce::jmax (worstMax, d.maxLevels);
    }

    if (! rewriting())
        std::printf ("worst mean difference %.4f levels, worst pixel %d levels\n", worstMean, worstMax);
}

TEST (ReferenceRenders, TheComparisonSeesAChangedPicture)
{
    // The measure itself: one pixel off by 9 levels is found where it is; a whole picture one level
    // lighter shows a mean of one level in the colour channels and none in alpha.
    juce::Image a (juce::Image::ARGB, 40, 30, true, juce::SoftwareImageType());
    a.clear (a.getBounds(), juce::Colour (0xff406080));
    auto b = a.createCopy();
    b.setPixelAt (7, 5, juce::Colour (0xff406089));
    auto d = compare (a, b);
    EXPECT_EQ (d.maxLevels, 9);
    EXPECT_EQ (d.worstAt, juce::Point<int> (7, 5));

    auto c = a.createCopy();
    c.clear (c.getBounds(), juce::Colour (0xff416181));
    d = compare (a, c);
    EXPECT_EQ (d.maxLevels, 1);
    EXPECT_DOUBLE_EQ (d.meanPerChannel[0], 0.0);
    EXPECT_DOUBLE_EQ (d.meanPerChannel[1], 1.0);
}
