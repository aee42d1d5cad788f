/*
 * Fits a fixed-size design into a window of another size and paints the editor's face there, with
 * art or plain. fittedBounds finds the largest centred rectangle of the design's shape,
 * contentScale derives the factor from it, and the layout rectangles are mapped through both.
 * resized has to run before painting: it stores the scale in the art bundle, places the badge that
 * paintFace measures against, and ends with layoutContent. paint draws from a cached picture, so a
 * change to the face must also clear faceCache, as resized and flushArt do.
 */
#include "artkit/EditorBase.h"

#include "artkit/InitialSize.h"
#include "artkit/Palette.h"

#include <cmath>

namespace qx
{

const juce::Identifier& controlParameterIndexProperty()
{
    static const juce::Identifier id ("qxControlParameterIndex");
    return id;
}

//==============================================================================
void EditorBase::LogoBadge::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto* logo = art != nullptr ? art->image ("logo") : nullptr;

    // Without a logo picture the veil and the focus ring are skipped too.
    if (logo == nullptr)
        return;

    auto r = getLocalBounds().toFloat();

    if (down)
    {
        // A press shrinks the badge by 4 % of its width on each side, on both axes: 48 px wide
        // gives an inset of 1.92 and a width of 44.16.
        auto inset = 0.04f * r.getWidth();
        r = {r.getX() + inset, r.getY() + inset, juce::jmax (0.0f, r.getWidth() - 2.0f * inset),
             juce::jmax (0.0f, r.getHeight() - 2.0f * inset)};
    }

    if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
        logo->draw (g, r, art->drawScale (g), juce::RectanglePlacement::stretchToFit);

    // The veil is left out while pressed, when the shrunken picture already gives the feedback.
    if (highlighted && ! down)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillEllipse (r);
    }

    if (hasKeyboardFocus (false))
    {
        // The 1.5 px stroke reaches 0.75 px outside its path, so an inset of 1 px keeps it within
        // the badge's rectangle.
        juce::Rectangle<float> ring (r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (0.0f, r.getWidth() - 2.0f),
                                     juce::jmax (0.0f, r.getHeight() - 2.0f));
        g.setColour (colours::accent);
        g.drawEllipse (ring, 1.5f);
    }
}

//==============================================================================
juce::URL EditorBase::AboutPanel::siteUrl() const
{
    // product.site must come without a scheme; the same text is shown on the button.
    return juce::URL ("https://" + product.site);
}

EditorBase::AboutPanel::AboutPanel (const ProductInfo& info) : product (info)
{
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);

    titleLabel.setText (product.name, juce::dontSendNotification);
    titleLabel.setFont (boldFont (26.0f));
    titleLabel.setColour (juce::Label::textColourId, colours::paper);

    versionLabel.setText ("Version " + product.version, juce::dontSendNotification);
    versionLabel.setFont (plainFont (13.0f));
    versionLabel.setColour (juce::Label::textColourId, colours::muted);

    taglineLabel.setText ("Free, from " + product.maker + ".", juce::dontSendNotification);
    taglineLabel.setFont (plainFont (14.0f));
    taglineLabel.setColour (juce::Label::textColourId, colours::muted);

    for (auto* label : {&titleLabel, &versionLabel, &taglineLabel})
    {
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*label);
    }

    siteButton.setButtonText (product.site);
    siteButton.setTitle ("Open " + product.site);
    siteButton.onClick = [this] { siteUrl().launchInDefaultBrowser(); };

    closeButton.setButtonText ("Close");
    // Only hides the panel: deleting it here would destroy the button while its own callback is
    // running. openAboutPanel shows the same object again.
    closeButton.onClick = [this] { setVisible (false); };

    addAndMakeVisible (siteButton);
    addAndMakeVisible (closeButton);
}

EditorBase::AboutPanel::~AboutPanel()
{
    // The look is a member and dies before the Component base does; JUCE expects no component to
    // refer to a look that is being destroyed.
    setLookAndFeel (nullptr);
}

void EditorBase::AboutPanel::paint (juce::Graphics& g)
{
    // The panel is declared opaque, so this fill must cover all of its bounds.
    g.fillAll (colours::ink);
    g.setColour (colours::accentDark);
    g.fillRect (0, 0, getWidth(), juce::jmin (3, getHeight()));
}

void EditorBase::AboutPanel::resized()
{
    // A block 166 px high and at most 300 wide, centred; it does not follow the content scale.
    const auto b = juce::jmax (0, juce::jmin (getWidth() - 24, 300));
    const auto x = (getWidth() - b) / 2;
    // Negative in a window lower than 166 px, so the block then runs over the top and bottom
    // equally. At 400 x 300 the block is 300 wide at x = 50, y = 67, and the Close button ends at
    // 67 + 138 + 28 = 233.
    const auto y0 = (getHeight() - 166) / 2;

    titleLabel.setBounds (x, y0, b, 38);
    versionLabel.setBounds (x, y0 + 38, b, 28);
    taglineLabel.setBounds (x, y0 + 66, b, 28);
    siteButton.setBounds (x, y0 + 106, b, 28);
    closeButton.setBounds (x, y0 + 138, b, 28);
}

//==============================================================================
EditorBase::EditorBase (juce::AudioProcessor& p, const ProductInfo& info, const ArtSource& source, int width,
                        int height)
    : juce::AudioProcessorEditor (p), productInfo (info), cache (ArtStoreCache::shared()),
      art (cache->storeFor (source)), logoBadge (info.maker), designWidth (width), designHeight (height)
{
    // The look and the badge keep plain pointers to art. It is declared before both of them in the
    // class, so it is destroyed after them.
    lookAndFeel.art = &art;
    setLookAndFeel (&lookAndFeel);

    logoBadge.art = &art;
    logoBadge.setTitle (info.maker);
    logoBadge.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoBadge.onClick = [this] { openAboutPanel(); };
    // Added hidden; resized shows it once it finds a logo picture.
    addChildComponent (logoBadge, -1);

    setOpaque (true);
}

EditorBase::EditorBase (juce::AudioProcessor& p, const ProductInfo& info, int width, int height)
    : EditorBase (p, info, ArtSource{}, width, height)
{
}

EditorBase::~EditorBase()
{
    // lookAndFeel is destroyed before the Component base, so it has to be detached first.
    setLookAndFeel (nullptr);
}

void EditorBase::timerCallback()
{
    // A derived editor that wants a repeating timer must override this; the default ends the timer
    // at its first tick.
    stopTimer();
}

void EditorBase::layoutContent (juce::Rectangle<int>) {}

void EditorBase::artChanged() {}

//==============================================================================
void EditorBase::applyInitialSize()
{
    setResizable (true, true);
    setResizeLimits (designWidth, designHeight, 6000, 6000);

    auto size = initialSizeFor (designWidth, designHeight, currentUsableDisplayAreas());
    setSize (size.x, size.y);
}

// Takes the smaller of the two axis ratios so that the whole design fits. A 400 x 300 design in a
// 1000 x 600 window gets k = min (2.5, 2.0) = 2, hence 800 x 600 at x = 100, y = 0. Without a
// positive design size the whole window is used.
juce::Rectangle<int> EditorBase::fittedBounds() const
{
    auto local = getLocalBounds();

    if (designWidth <= 0 || designHeight <= 0)
        return local;

    auto k = juce::jmin ((float) local.getWidth() / (float) designWidth,
                         (float) local.getHeight() / (float) designHeight);
    auto w = juce::roundToInt (k * (float) designWidth);
    auto h = juce::roundToInt (k * (float) designHeight);

    return {local.getX() + local.getWidth() / 2 - w / 2, local.getY() + local.getHeight() / 2 - h / 2, w, h};
}

float EditorBase::contentScale() const
{
    if (designWidth <= 0)
        return 1.0f;

    // Uses the rounded fitted width rather than the exact ratio, so mapped rectangles match the
    // face as it is really drawn.
    return (float) fittedBounds().getWidth() / (float) designWidth;
}

juce::Rectangle<int> EditorBase::scaledRect (const juce::String& name, juce::Rectangle<float> fallback) const
{
    const auto s = contentScale();
    const auto r = art.documents.rect (name, fallback);
    const auto f = fittedBounds();

    // The fitted origin is added after scaling: design x = 12 at scale 2 with the fitted area at x
    // = 100 gives 124.
    return {f.getX() + juce::roundToInt (r.getX() * s), f.getY() + juce::roundToInt (r.getY() * s),
            juce::roundToInt (r.getWidth() * s), juce::roundToInt (r.getHeight() * s)};
}

juce::Rectangle<int> EditorBase::contentBounds() const
{
    // A "content" entry counts even without a panel picture. The fallback starts right below the
    // 30-pixel band and leaves 12 at the left, right and bottom.
    if (hasPanelArt() || art.documents.hasRect ("content"))
        return scaledRect ("content",
                           {12.0f, 30.0f, (float) designWidth - 24.0f, (float) designHeight - 42.0f});

    // Plain face: the fitted area less a 30-design-pixel title band, then 12 on every side.
    const auto s = contentScale();
    const auto f = fittedBounds();
    const auto t = juce::roundToInt (30.0f * s);
    const auto m = juce::roundToInt (12.0f * s);

    // For the 400 x 300 design at scale 2, fitted at x = 100, this is x = 124, y = 84, 752 x 492.
    // The inner and outer limits keep the height from going negative in tiny windows.
    return {f.getX() + m, f.getY() + t + m, juce::jmax (0, f.getWidth() - 2 * m),
            juce::jmax (0, juce::jmax (0, f.getHeight() - t) - 2 * m)};
}

juce::Rectangle<int> EditorBase::logoBounds() const
{
    if (hasPanelArt() && art.documents.hasRect ("logo"))
        return scaledRect ("logo", {});

    // A 24-design-pixel square, 12 in from the right edge and 3 below the top of the design area.
    const auto s = contentScale();
    const auto f = fittedBounds();

    // 36 is the 24-pixel square plus its 12-pixel margin: a design width of 400 at scale 2, fitted
    // at x = 100, puts the badge at 100 + 728 = 828.
    return {f.getX() + juce::roundToInt (s * ((float) designWidth - 36.0f)),
            f.getY() + juce::roundToInt (3.0f * s), juce::roundToInt (24.0f * s),
            juce::roundToInt (24.0f * s)};
}

//==============================================================================
void EditorBase::resized()
{
    // The cache compares only area and scale, while the plain face also depends on where the badge
    // sits.
    faceCache.clear();
    art.scale = contentScale();

    if (aboutPanel != nullptr)
        aboutPanel->setBounds (getLocalBounds());

    if (art.image ("logo") != nullptr)
    {
        logoBadge.setVisible (true);
        logoBadge.setBounds (logoBounds());
    }
    else
    {
        logoBadge.setVisible (false);
    }

    // Last, so that derived layouts see the new art.scale and badge bounds.
    layoutContent (contentBounds());
}

void EditorBase::paint (juce::Graphics& g)
{
    faceCache.draw (g, getLocalBounds(), [this] (juce::Graphics& face) { paintFace (face); });
}

const juce::Image& EditorBase::faceImage (float physicalScale)
{
    // Shares the one cached picture with paint; asking for a scale other than the display's makes
    // the next paint render the face again.
    return faceCache.imageFor (getLocalBounds(), physicalScale,
                               [this] (juce::Graphics& face) { paintFace (face); });
}

void EditorBase::paintFace (juce::Graphics& g)
{
    g.fillAll (colours::ink);

    if (art.panel != nullptr)
    {
        const auto d = faceScale (g);
        const auto f = fittedBounds().toFloat();

        // The order is back to front: the backdrop fills the whole window, the panel covers the
        // fitted area, and the lettering lies on the panel in the same rectangle.
        paintBackdrop (g);

        if (f.getWidth() > 0.0f && f.getHeight() > 0.0f)
        {
            art.panel->draw (g, f, d, juce::RectanglePlacement::stretchToFit);

            if (art.lettering != nullptr)
                art.lettering->draw (g, f, d, juce::RectanglePlacement::stretchToFit);
        }

        return;
    }

    // Plain face: the name on the left of a 30-design-pixel band, the version on its right
    // (stopping short of the badge), a rule under the band.
    const auto s = contentScale();
    const auto f = fittedBounds();
    const auto band = juce::jmax (0, juce::jmin (f.getHeight(), juce::roundToInt (30.0f * s)));
    const auto m = juce::roundToInt (12.0f * s);
    auto x = f.getX() + m;
    auto w = juce::jmax (0, f.getWidth() - 2 * m);

    g.setColour (colours::paper);
    g.setFont (boldFont (16.0f * s));
    g.drawText (productInfo.name, x, f.getY(), w, band, juce::Justification::centredLeft, true);

    if (logoBadge.isVisible())
    {
        // With the badge at 828 and scale 2, the version text and the rule end at 816. Limiting x
        // to right keeps the width from going negative.
        const auto right = logoBadge.getX() - juce::roundToInt (6.0f * s);
        x = juce::jmin (x, right);
        w = right - x;
    }

    g.setColour (colours::muted);
    g.setFont (plainFont (12.0f * s));
    g.drawText ("v" + productInfo.version, x, f.getY(), w, band, juce::Justification::centredRight, true);

    g.setColour (colours::edge);
    g.drawHorizontalLine (f.getY() + band, (float) x, (float) (x + w));
}

void EditorBase::paintBackdrop (juce::Graphics& g)
{
    auto* backdrop = art.image ("backdrop");

    if (backdrop == nullptr)
        return;

    const auto& tile = backdrop->imageFor (faceScale (g));

    if (! tile.isValid())
        return;

    g.setTiledImageFill (tile, 0, 0, 1.0f);
    g.fillAll();

    const auto fitted = fittedBounds().toFloat();
    const auto local = getLocalBounds().toFloat();
    const auto rf = 0.5f * std::hypot (fitted.getWidth(), fitted.getHeight());
    const auto rl = 0.5f * std::hypot (local.getWidth(), local.getHeight());

    // Skips the shading when the margin is negligible. An empty window has both radii at 0 and
    // returns here too, so rf / rl never divides by zero.
    if (rf * 1.02f >= rl)
        return;

    // Shade the margin towards the corners: clear up to the fitted area's radius, 30 % black at the
    // window's corner radius.
    const auto centre = local.getCentre();
    juce::ColourGradient shade (juce::Colours::transparentBlack, centre,
                                juce::Colours::black.withAlpha ((juce::uint8) 0x4d),
                                centre.translated (rl, 0.0f), true);
    // An 800 x 600 face in a 1000 x 600 window has radii 500 and about 583, so the shade starts at
    // about 0.857. The limits keep this stop strictly between the two end colours.
    shade.addColour (juce::jlimit (0.001, 0.999, (double) (rf / rl)), juce::Colours::transparentBlack);
    g.setGradientFill (shade);
    g.fillAll();
}

void EditorBase::flushArt()
{
    // New art does not alter the cache's area or scale, so without this the old face would be
    // drawn again. The store is purged before artChanged so that overrides no longer meet the old
    // decoded images.
    faceCache.clear();

    if (art.store != nullptr)
        art.store->purgeImages();

    artChanged();

    if (isShowing())
        repaint();
}

//==============================================================================
void EditorBase::openAboutPanel()
{
    if (aboutPanel == nullptr)
    {
        aboutPanel = std::make_unique<AboutPanel> (productInfo);
        addChildComponent (*aboutPanel, -1);
    }

    aboutPanel->setBounds (getLocalBounds());
    aboutPanel->setVisible (true);
    // Needs the panel to be visible already, because it also asks for the keyboard focus.
    aboutPanel->toFront (true);
}

int EditorBase::getControlParameterIndex (juce::Component& component)
{
    // Only AAX hosts get an index; -1 means no parameter. A Knob tags itself, so a question about
    // its inner slider is answered by walking up to the Knob.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_AAX)
        return -1;

    // The nearest tagged component at or above the one the host asks about, below the editor.
    for (auto* c = &component; c != nullptr && c != this; c = c->getParentComponent())
        if (auto* value = c->getProperties().getVarPointer (controlParameterIndexProperty()))
            return static_cast<int> (*value);

    return -1;
}

} // namespace qx
