// Proves that the compiled-in art is what the editor relies on: the 114 identifiers in their fixed
// order, every picture decoding at its layout size at each density, transparent backgrounds for the
// moving layers and an opaque panel, the three JSON documents with their values, and pictures whose
// drawing agrees with the layout points (legs meeting the frame, tube ends hidden under the bag and
// the bed, the rim on the hole's ring, stretchable inner tubes, wheel frames 6 degrees apart).

#include "tests/support/ProductLayout.h"

#include <SlantwellArt.h>

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
using LayoutEntry = testing_support::LayoutEntry;
using testing_support::layoutTable;

// Finds a layout row by name. An unknown name marks the test as failed and returns the first row,
// so the caller still has a valid reference and the test runs on to its end.
const LayoutEntry& entry (const std::string& name)
{
    for (auto& e : layoutTable)
        if (name == e.name)
            return e;
    ADD_FAILURE() << "no layout entry " << name;
    return layoutTable[0];
}

// Only the position of a row. For a row that describes a rectangle this is its top left corner.
juce::Point<double> point (const std::string& name)
{
    auto& e = entry (name);
    return {e.x, e.y};
}

// The pictures of the table in its order (each at densities 1, 2, 3), the logo coming last.
std::vector<std::string> pictureNames (bool withLogo)
{
    // The order here must be that of the compiled table, since the first test compares by index.
    // The 36 pictures without the logo, at three densities, make 108 of the 114 entries.
    std::vector<std::string> names{"bag", "bed"};
    for (int i = 0; i < 6; ++i)
        names.push_back ("face" + std::to_string (i));
    names.push_back ("handle");
    names.push_back ("hole");
    for (int i = 0; i < 4; ++i)
    {
        names.push_back ("leg" + std::to_string (i));
        names.push_back ("leg" + std::to_string (i) + "Inner");
    }
    names.push_back ("panel");
    names.push_back ("stand");
    names.push_back ("tube");
    // Frame numbers have two digits: wheelframe07, wheelframe14.
    for (int k = 0; k < 15; ++k)
        names.push_back ((k < 10 ? "wheelframe0" : "wheelframe") + std::to_string (k));
    // Optional because in the table two JSON documents stand between the wheel frames and the
    // logo.
    if (withLogo)
        names.push_back ("logo");
    return names;
}

// The name under which a picture is compiled in: "bag" at density 2 gives bag2x_png,
// "wheelframe00" at density 3 gives wheelframe003x_png.
std::string identifier (const std::string& picture, int density)
{
    return picture + std::to_string (density) + "x_png";
}

// The design rectangle a picture fills: the faces share "face", the frames "wheelFrames".
juce::Rectangle<double> rectFor (const std::string& picture)
{
    // The panel fills the whole design and is not looked up in the layout table.
    if (picture == "panel")
        return {0, 0, 600, 400};
    // rfind with position 0 can match only at the start of the name, so this asks whether the name
    // begins with the prefix.
    auto& e = entry (picture.rfind ("face", 0) == 0         ? "face"
                     : picture.rfind ("wheelframe", 0) == 0 ? "wheelFrames"
                                                            : picture);
    return {e.x, e.y, e.w, e.h};
}

// Returns an invalid image when the resource is missing or can't be decoded; the tests check
// isValid() before they use it.
juce::Image load (const std::string& picture, int density)
{
    int size = 0;
    auto* data = SlantwellArt::getNamedResource (identifier (picture, density).c_str(), size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

// A missing resource or a text that can't be parsed gives a void value, which fails the isObject()
// check in the tests.
juce::var loadJson (const char* id)
{
    int size = 0;
    auto* data = SlantwellArt::getNamedResource (id, size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::JSON::parse (juce::String::fromUTF8 (data, size));
}

// Alpha of the picture at a design point (the pixel that covers it).
int alphaAt (const juce::Image& img, const juce::Rectangle<double>& rect, juce::Point<double> p)
{
    // Design points become pixels by the ratio of image to rectangle: in a rectangle starting at x
    // = 100 and drawn at 3 pixels per point, 110.4 falls in pixel 31. A plain cast would turn -0.5
    // into 0 and read the edge pixel for a point outside; floor gives -1.
    auto px = (int) std::floor ((p.x - rect.getX()) * img.getWidth() / rect.getWidth());
    auto py = (int) std::floor ((p.y - rect.getY()) * img.getHeight() / rect.getHeight());
    // Outside its rectangle a picture draws nothing, so such a point counts as fully clear.
    if (px < 0 || py < 0 || px >= img.getWidth() || py >= img.getHeight())
        return 0;
    return img.getPixelAt (px, py).getAlpha();
}

bool isMoving (const std::string& picture)
{
    return picture != "panel";
}

// A point of the hole's ring: the unit circle scaled by the semi-axes, turned by the ring's tilt.
juce::Point<double> ringPoint (double radius, double degrees)
{
    // This row holds a centre in x and y and the two semi-axes, not a size, in w and h.
    auto& H = entry ("holeRing");
    // The tilt row keeps an angle in degrees in its x field.
    auto tilt = entry ("holeRingTilt").x * juce::MathConstants<double>::pi / 180.0;
    auto a = degrees * juce::MathConstants<double>::pi / 180.0;
    // Scaling comes before the turn: the circle becomes an upright ellipse, which is then tilted
    // about its centre. A radius of 1 lies on the ring, larger values lie outside it.
    auto sx = radius * std::cos (a) * H.w, sy = radius * std::sin (a) * H.h;
    return {H.x + sx * std::cos (tilt) - sy * std::sin (tilt),
            H.y + sx * std::sin (tilt) + sy * std::cos (tilt)};
}
} // namespace

TEST (ResourceTable, HoldsEveryResourceOnceInTheFixedOrder)
{
    // Builds the expected table in full, so a missing, extra or moved resource shows up as a
    // mismatch at its index.
    std::vector<std::string> expected{"art_json"};
    for (auto& name : pictureNames (false))
        for (int d = 1; d <= 3; ++d)
            expected.push_back (identifier (name, d));
    expected.push_back ("charset_json");
    expected.push_back ("common_json");
    for (int d = 1; d <= 3; ++d)
        expected.push_back (identifier ("logo", d));

    // Checks the list built here as well as the compiled one. Both must hold 114 entries before
    // the loop indexes one by the other's size.
    ASSERT_EQ (expected.size(), 114u);
    ASSERT_EQ (SlantwellArt::namedResourceListSize, 114);
    for (int i = 0; i < SlantwellArt::namedResourceListSize; ++i)
    {
        const std::string id = SlantwellArt::namedResourceList[i];
        EXPECT_EQ (id, expected[(size_t) i]) << "at index " << i;
        int size = 0;
        // The list and the lookup are separate functions, so each listed name is also fetched and
        // must give data of some length.
        EXPECT_NE (SlantwellArt::getNamedResource (id.c_str(), size), nullptr) << id;
        EXPECT_GT (size, 0) << id;
    }

    // The generator's identifiers come from files named name@Nx.png.
    EXPECT_STREQ (SlantwellArt::getNamedResourceOriginalFilename ("bag2x_png"), "bag@2x.png");
    // The identifier drops the '@' and turns the '.' into '_'. In the last case the digits 00 are
    // the frame and the 3 after them the density.
    EXPECT_STREQ (SlantwellArt::getNamedResourceOriginalFilename ("leg0Inner1x_png"), "leg0Inner@1x.png");
    EXPECT_STREQ (SlantwellArt::getNamedResourceOriginalFilename ("wheelframe003x_png"),
                  "wheelframe00@3x.png");
}

TEST (Pictures, DecodeAtTheirLayoutSizeTimesTheDensity)
{
    for (auto& name : pictureNames (true))
    {
        auto r = rectFor (name);
        for (int d = 1; d <= 3; ++d)
        {
            auto img = load (name, d);
            ASSERT_TRUE (img.isValid()) << identifier (name, d);
            // The size is multiplied first and rounded afterwards. A width of 40.2 gives 121
            // pixels at density 3, not three times 40.
            EXPECT_EQ (img.getWidth(), (int) std::lround (r.getWidth() * d)) << identifier (name, d);
            EXPECT_EQ (img.getHeight(), (int) std::lround (r.getHeight() * d)) << identifier (name, d);
            EXPECT_TRUE (img.hasAlphaChannel()) << identifier (name, d);
        }
    }
    // Spot checks of the rounding rule against sizes worked out by hand.
    EXPECT_EQ (load ("bed", 1).getBounds(), juce::Rectangle<int> (435, 214));
    EXPECT_EQ (load ("face3", 1).getBounds(), juce::Rectangle<int> (224, 142));
    EXPECT_EQ (load ("wheelframe07", 1).getBounds(), juce::Rectangle<int> (108, 118));
    EXPECT_EQ (load ("panel", 3).getBounds(), juce::Rectangle<int> (1800, 1200));
    EXPECT_EQ (load ("logo", 3).getBounds(), juce::Rectangle<int> (132, 132));
    // Neither 40 nor 7 is a multiple of 3, so this picture would expose a size that was rounded
    // before it was multiplied.
    EXPECT_EQ (load ("leg2Inner", 3).getBounds(), juce::Rectangle<int> (40, 7));
}

TEST (Pictures, MovingLayersAreTransparentAtTheCornersAndThePanelIsOpaque)
{
    for (auto& name : pictureNames (true))
        for (int d = 1; d <= 3; ++d)
        {
            auto img = load (name, d);
            ASSERT_TRUE (img.isValid());
            // The last column and row, not the sizes: they serve as corner coordinates and as
            // inclusive loop limits.
            const int w = img.getWidth() - 1, h = img.getHeight() - 1;
            if (isMoving (name))
            {
                for (auto c : {img.getPixelAt (0, 0), img.getPixelAt (w, 0), img.getPixelAt (0, h),
                               img.getPixelAt (w, h)})
                    EXPECT_EQ (c.getAlpha(), 0) << identifier (name, d);
            }
            else
            {
                // See-through pixels are counted and checked once, so a wrong panel gives one
                // failure instead of one for each pixel.
                int seeThrough = 0;
                for (int y = 0; y <= h; ++y)
                    for (int x = 0; x <= w; ++x)
                        seeThrough += img.getPixelAt (x, y).getAlpha() != 255 ? 1 : 0;
                EXPECT_EQ (seeThrough, 0) << identifier (name, d);
            }
        }
}

// The editor narrows an inner tube and stretches it to the gap, so down its length it must not change.
TEST (Pictures, InnerTubesAreUniformDownTheirLength)
{
    for (int i = 0; i < 4; ++i)
        for (int d = 1; d <= 3; ++d)
        {
            auto name = "leg" + std::to_string (i) + "Inner";
            auto img = load (name, d);
            ASSERT_TRUE (img.isValid());
            // The top row's middle is opaque; with the comparison below this holds down the whole
            // length of the tube.
            EXPECT_EQ (img.getPixelAt (img.getWidth() / 2, 0).getAlpha(), 255) << identifier (name, d);
            for (int x = 0; x < img.getWidth(); ++x)
            {
                // Each row is compared with the top one rather than with its neighbour, so a slow
                // drift in shade can't slip through in small steps.
                auto top = img.getPixelAt (x, 0);
                for (int y = 1; y < img.getHeight(); ++y)
                {
                    auto c = img.getPixelAt (x, y);
                    // The differences of all four channels are added before the limit of 6
                    // applies, which leaves room for slight noise only.
                    EXPECT_LE (
                        std::abs (c.getAlpha() - top.getAlpha()) + std::abs (c.getRed() - top.getRed()) +
                            std::abs (c.getGreen() - top.getGreen()) + std::abs (c.getBlue() - top.getBlue()),
                        6)
                        << identifier (name, d) << " at " << x << "," << y;
                }
            }
        }
}

// Where a layout point says two pictures meet, the drawing must be there (opaque) at every density;
// where a point lies outside the drawn shape, the picture must be clear.
TEST (Pictures, DrawingAgreesWithTheLayoutPoints)
{
    // One question to a picture: is it drawn at this design point, or clear there? The text says
    // in a failure what the point is for.
    struct Probe
    {
        std::string picture;
        juce::Point<double> at;
        bool opaque;
        const char* why;
    };
    std::vector<Probe> probes;
    for (int i = 0; i < 4; ++i)
    {
        auto leg = "leg" + std::to_string (i);
        // y grows downwards, so -1.5 is above the split. Bed and leg must both be drawn there,
        // which makes them overlap and leaves no gap, while the leg must also go on below the
        // split.
        auto s = point (leg + "Split");
        probes.push_back (
            {"bed", s + juce::Point<double> (0, -1.5), true, "the bed frame reaches the leg's top"});
        probes.push_back (
            {leg, s + juce::Point<double> (0, -1.5), true, "the leg's sleeve overlaps the frame"});
        probes.push_back (
            {leg, s + juce::Point<double> (0, 1.0), true, "the leg's top is at its split point"});
    }
    probes.push_back ({"bed", point ("tubeEnd"), true, "the bed hides the tube's lower end"});
    probes.push_back ({"bag", point ("tubeTop"), true, "the bag's outlet covers the tube's upper end"});
    probes.push_back (
        {"bag", point ("hook") + juce::Point<double> (0, 1.5), true, "the bag hangs from the hook"});
    // Takes x from the outlet and y from one point below the top edge of the tube's own rectangle,
    // where its drawing has to have begun.
    probes.push_back (
        {"tube", {point ("tubeTop").x, entry ("tube").y + 1.0}, true, "the tube starts under the outlet"});
    probes.push_back ({"hole", point ("holeCentre"), true, "the socket is at the hole centre"});
    probes.push_back ({"handle", point ("holeCentre"), true, "the handle sticks out of the socket"});
    // All 15 frames are probed, because any of them can be the one shown, and each must fit the
    // hole and the hub.
    for (int k = 0; k < 15; ++k)
    {
        auto frame = (k < 10 ? "wheelframe0" : "wheelframe") + std::to_string (k);
        probes.push_back ({frame, point ("holeCentre"), true, "the rim passes under the hole at tilt 0"});
        probes.push_back ({frame, point ("framePivot"), true, "the hub is at the frame pivot"});
        // Twelve directions around the ring: the rim must be there at its exact radius and must
        // have ended at 1.32 times that radius.
        for (int a = 0; a < 360; a += 30)
        {
            probes.push_back ({frame, ringPoint (1.0, a), true, "the rim follows the hole's ring"});
            probes.push_back ({frame, ringPoint (1.32, a), false, "nothing beyond the rim"});
        }
    }

    for (auto& p : probes)
        for (int d = 1; d <= 3; ++d)
        {
            auto img = load (p.picture, d);
            ASSERT_TRUE (img.isValid()) << p.picture;
            // The same design point is tried at each density, since alphaAt converts it to that
            // image's pixels.
            auto alpha = alphaAt (img, rectFor (p.picture), p.at);
            // The limits of 200 and 20, rather than 255 and 0, allow for a softened edge near the
            // point.
            if (p.opaque)
                EXPECT_GE (alpha, 200)
                    << p.picture << "@" << d << "x at " << p.at.x << "," << p.at.y << ": " << p.why;
            else
                EXPECT_LE (alpha, 20)
                    << p.picture << "@" << d << "x at " << p.at.x << "," << p.at.y << ": " << p.why;
        }
}

// Each leg's caster touches the floor: the picture's bottom edge, on which the editor stands it.
TEST (Pictures, LegsStandOnTheBottomEdgeOfTheirPicture)
{
    for (int i = 0; i < 4; ++i)
        for (int d = 1; d <= 3; ++d)
        {
            auto name = "leg" + std::to_string (i);
            auto img = load (name, d);
            ASSERT_TRUE (img.isValid());
            // Rows are visited from top to bottom, so the last assignment is the lowest row with a
            // pixel at least half opaque. An image without one keeps -1 and fails.
            int lowest = -1;
            for (int y = 0; y < img.getHeight(); ++y)
                for (int x = 0; x < img.getWidth(); ++x)
                    if (img.getPixelAt (x, y).getAlpha() >= 128)
                        lowest = y;
            // The gap may be at most as many pixels as the density, which is one design point: a
            // picture 300 pixels high at density 3 must reach row 296 or lower.
            EXPECT_GE (lowest, img.getHeight() - 1 - d)
                << identifier (name, d) << ": the caster floats above the floor";
        }
}

namespace
{
// The editor's in-between turn of a wheel frame by delta degrees within the ring's plane.
juce::AffineTransform frameResidual (double deltaDegrees)
{
    auto& H = entry ("holeRing");
    auto F = point ("framePivot");
    auto tilt = (float) (entry ("holeRingTilt").x * juce::MathConstants<double>::pi / 180.0);
    // Maps the unit circle to the ring's shape: scaled by the semi-axes, then tilted, as in
    // ringPoint().
    auto S = juce::AffineTransform::scale ((float) H.w, (float) H.h).rotated (tilt);
    // Applied from left to right: the hub moves to the origin, the ring is undone to a circle, the
    // turn happens there, then shape and position return. Turning the picture directly would swing
    // the tilted ellipse itself. The hub stays fixed, and a turn of 0 changes nothing.
    return juce::AffineTransform::translation ((float) -F.x, (float) -F.y)
        .followedBy (S.inverted())
        .rotated ((float) (deltaDegrees * juce::MathConstants<double>::pi / 180.0))
        .followedBy (S)
        .translated ((float) F.x, (float) F.y);
}

// Mean absolute difference per channel (0..255) of two same-sized ARGB images.
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    // Sums over the size of the first image. An image that differs by 8 in one channel everywhere
    // and agrees in the others gives 2.
    double sum = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getAlpha() - q.getAlpha()) + std::abs (p.getRed() - q.getRed()) +
                   std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
        }
    return sum / (4.0 * a.getWidth() * a.getHeight());
}

juce::Image turned (const juce::Image& src, const juce::Rectangle<double>& r, double deltaDegrees)
{
    // Pixels per design point, about 3 for the density 3 pictures the wheel test uses.
    const float k = (float) src.getWidth() / (float) r.getWidth();
    auto toDesign = juce::AffineTransform::scale (1.0f / k).translated ((float) r.getX(), (float) r.getY());
    // The turn is defined in design points, so pixels are converted to those, turned, and
    // converted back.
    auto t = toDesign.followedBy (frameResidual (deltaDegrees)).followedBy (toDesign.inverted());
    // Starts fully transparent, so areas that the turned picture does not cover compare as clear.
    juce::Image out (juce::Image::ARGB, src.getWidth(), src.getHeight(), true);
    juce::Graphics g (out);
    // Better resampling keeps the blur from the turn small beside the differences the test
    // measures.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (src, t);
    return out;
}
} // namespace

// Frame k + 1 is frame k turned a further 6 degrees within the ring's plane, and frame 00 follows
// frame 14 the same way (the wheel repeats every 90 degrees), so every step of the wheel is even.
TEST (WheelFrames, EachFrameIsThePreviousTurnedSixDegreesInTheRingPlane)
{
    // What is left after turning is the light, which stays put while the wheel turns, plus
    // resampling: the same amount for every step when the steps are even.
    auto r = rectFor ("wheelframe00");
    auto name = [] (int n) { return (n < 10 ? "wheelframe0" : "wheelframe") + std::to_string (n); };
    std::vector<double> residues;
    for (int k = 0; k < 15; ++k)
    {
        // The remainder leads from frame 14 back to frame 00; fifteen steps of 6 degrees make the
        // 90 after which the wheel repeats.
        auto a = load (name (k), 3), b = load (name ((k + 1) % 15), 3);
        ASSERT_TRUE (a.isValid() && b.isValid());
        // The difference without any turn serves as the yardstick, so the limit below follows the
        // contrast of the drawing.
        auto still = meanDifference (a, b);
        auto matched = meanDifference (turned (a, r, 6.0), b);
        auto wrongWay = meanDifference (turned (a, r, -6.0), b);
        // The right turn has to remove more than 65 percent of the difference between neighbouring
        // frames.
        EXPECT_LT (matched, 0.35 * still)
            << name (k) << " turned 6 degrees does not give " << name ((k + 1) % 15);
        // A turn in the opposite direction leaves the frames 12 degrees apart, so it must match
        // much worse than the right one.
        EXPECT_GT (wrongWay, 3.0 * matched) << name (k) << " turns the wrong way";
        residues.push_back (matched);
    }
    auto [lo, hi] = std::minmax_element (residues.begin(), residues.end());
    // The largest remainder may exceed the smallest by less than 15 percent: if the best step
    // leaves 2.0, the worst must stay below 2.3. A single frame drawn at a wrong angle would stand
    // out here.
    EXPECT_LT (*hi, 1.15 * *lo) << "the steps between frames are uneven";
}

TEST (Pictures, SixDistinctFaces)
{
    // Only neighbours are compared, five pairs in all, since those are the ones that could be hard
    // to tell apart.
    for (int i = 0; i < 5; ++i)
    {
        auto a = load ("face" + std::to_string (i), 2), b = load ("face" + std::to_string (i + 1), 2);
        ASSERT_TRUE (a.isValid() && b.isValid());
        // The mean runs over the whole picture, clear parts included, so a change in a small area
        // gives only a small number.
        EXPECT_GT (meanDifference (a, b), 0.3) << "face" << i << " and face" << i + 1;
    }
}

TEST (Documents, ArtJsonHoldsTheDesignSizeAndExactlyTheLayoutTable)
{
    auto doc = loadJson ("art_json");
    ASSERT_TRUE (doc.isObject());
    EXPECT_TRUE (doc["_comment"].isArray());
    for (auto& line : *doc["_comment"].getArray())
        EXPECT_TRUE (line.isString());
    EXPECT_EQ ((int) doc["design"]["width"], 600);
    EXPECT_EQ ((int) doc["design"]["height"], 400);
    // The size must be written as a whole number; 600.0 would be read as a double and fail.
    EXPECT_TRUE (doc["design"]["width"].isInt());

    auto* layout = doc["layout"].getDynamicObject();
    ASSERT_NE (layout, nullptr);
    // Comparing two sets finds missing and extra names at once and ignores the order in the
    // document.
    std::set<std::string> expectedNames, actualNames;
    for (auto& e : layoutTable)
        expectedNames.insert (e.name);
    for (auto& prop : layout->getProperties())
        actualNames.insert (prop.name.toString().toStdString());
    EXPECT_EQ (actualNames, expectedNames);
    // The comparison above would accept these two names if the layout table had them, so they are
    // ruled out separately.
    EXPECT_EQ (actualNames.count ("tilt"), 0u);
    EXPECT_EQ (actualNames.count ("mark"), 0u);

    for (auto& e : layoutTable)
    {
        auto v = layout->getProperty (e.name);
        // Type and length stop the test before the elements are read by index.
        ASSERT_TRUE (v.isArray()) << e.name;
        ASSERT_EQ (v.size(), 4) << e.name;
        // The order of the four numbers in the document: position first, then width and height.
        const double want[] = {e.x, e.y, e.w, e.h};
        for (int i = 0; i < 4; ++i)
        {
            // Whole numbers are parsed as integers and others as doubles. Either will do, but a
            // number written as text will not, although it would convert without complaint.
            EXPECT_TRUE (v[i].isDouble() || v[i].isInt() || v[i].isInt64()) << e.name;
            EXPECT_DOUBLE_EQ ((double) v[i], want[i]) << e.name << "[" << i << "]";
        }
    }
}

TEST (Documents, CommonJsonHoldsTheKitDefaults)
{
    auto doc = loadJson ("common_json");
    ASSERT_TRUE (doc.isObject());
    const std::pair<const char*, int> frames[] = {{"toggle", 2}, {"button", 2}, {"lamp", 3}, {"selector", 3}};
    for (auto& [name, count] : frames)
        EXPECT_EQ ((int) doc["frames"][name], count) << name;
    // With the four lookups above, this shows that there are no further kinds.
    EXPECT_EQ (doc["frames"].getDynamicObject()->getProperties().size(), 4);
    const juce::String order = doc["glyphs"]["order"];
    EXPECT_EQ (order, "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Ten digits, four signs, one space and 26 letters. The space counts as a character of its
    // own.
    EXPECT_EQ (order.length(), 41);
    // The knob's sweep is even about its middle, 300 degrees in total.
    EXPECT_EQ ((double) doc["knob"]["startDegrees"], -150.0);
    EXPECT_EQ ((double) doc["knob"]["endDegrees"], 150.0);
}

TEST (Documents, CharsetJsonBriefsTheGlyphSheet)
{
    auto doc = loadJson ("charset_json");
    ASSERT_TRUE (doc.isObject());
    auto sheet = doc["sheet"];
    ASSERT_TRUE (sheet.isObject());
    EXPECT_TRUE (sheet["title"].isString());
    EXPECT_FALSE (sheet["title"].toString().isEmpty());
    ASSERT_TRUE (sheet["pieces"].isArray());
    // Exactly one piece, so index 0 below is valid and there is no second piece left unchecked.
    ASSERT_EQ (sheet["pieces"].size(), 1);
    auto piece = sheet["pieces"][0];
    EXPECT_EQ (piece["name"].toString(), "glyphs");
    EXPECT_DOUBLE_EQ ((double) piece["aspect"], 0.62);
    EXPECT_EQ ((int) piece["mm"], 18);
    // One frame for each of the 41 characters in the string checked below.
    EXPECT_EQ ((int) piece["frames"], 41);
    // Compared with the other document rather than with a copy of the text, so the two can't drift
    // apart in characters or in order.
    EXPECT_EQ (piece["chars"].toString(), loadJson ("common_json")["glyphs"]["order"].toString());
    EXPECT_EQ (piece["chars"].toString().length(), 41);
    EXPECT_TRUE (piece["note"].isString());
    EXPECT_FALSE (piece["note"].toString().isEmpty());
}
