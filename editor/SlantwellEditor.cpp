#include "editor/SlantwellEditor.h"

#include "artkit/OpaqueBlit.h"
#include "artkit/Palette.h"
#include "artkit/TransformedDraw.h"
#include "editor/WheelFrames.h"

#include <SlantwellArt.h>

#include <cmath>

namespace
{
// The pictures the bed scene cannot do without; the in-between wheel frames and the handle are
// drawn when present but not required.
const char* const scenePictures[] = {
    "bed",       "bag",   "tube",  "stand", "wheelframe00", "wheelframe14", "hole",
    "leg0",      "leg1",  "leg2",  "leg3",  "leg0Inner",    "leg1Inner",    "leg2Inner",
    "leg3Inner", "face0", "face1", "face2", "face3",        "face4",        "face5",
};

const char* const knobHelp =
    "Turn left for darker, right for brighter. The tilt pivots on the track's own spectral "
    "centre, which it finds by listening and follows slowly, section by section, so the "
    "loudness stays where it was. Centre is off. ";

const char* const knobDescription = "Tilt, from minus 2 to plus 2 decibels per octave, about the track's own "
                                    "spectral centre. Zero leaves the sound untouched.";

const char* const wheelHelp =
    " On the face it is the red crank wheel: drag up or down, and the wheel turns, its "
    "handle going round like a pointer, while the bed tips feet down (darker) or head "
    "down (brighter).";

// Beyond this many areas asked for between two paints the paint draws the scene in one go.
constexpr int maxAskedAreas = 256;

float absDeterminant (const juce::AffineTransform& t) noexcept
{
    return std::abs (t.getDeterminant());
}
} // namespace

//==============================================================================
bool SlantwellEditor::WheelDial::hitTest (int x, int y)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (w <= 0.0f || h <= 0.0f)
        return false;

    // Only the ellipse inscribed in the bounds: the corners pass clicks to what lies beneath.
    const auto nx = ((float) x + 0.5f - w / 2.0f) / (w / 2.0f);
    const auto ny = ((float) y + 0.5f - h / 2.0f) / (h / 2.0f);
    return nx * nx + ny * ny <= 1.0f;
}

SlantwellEditor::MintKnobLook::MintKnobLook()
{
    // Paper, the kit's light text, all but vanishes on the mint walls (about 1.2 : 1); ink gives
    // well over the 4.5 : 1 that small text needs.
    setColour (juce::Label::textColourId, qx::colours::ink);
    setColour (juce::Slider::textBoxTextColourId, qx::colours::ink);
}

void SlantwellEditor::MintKnobLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                      float sliderPos, float startAngle, float endAngle,
                                                      juce::Slider& slider)
{
    qx::LookAndFeel::drawRotarySlider (g, x, y, width, height, sliderPos, startAngle, endAngle, slider);

    if (! slider.isEnabled())
        return;

    const auto bw = (float) juce::jmax (width - 12, 0);
    const auto bh = (float) juce::jmax (height - 12, 0);
    const auto radius = juce::jmin (bw, bh) * 0.5f;
    const auto thickness = juce::jmax (radius * 0.14f, 3.0f);
    const auto cx = (float) x + 6.0f + bw / 2.0f;
    const auto cy = (float) y + 6.0f + bh / 2.0f;
    const auto arcRadius = radius - thickness / 2.0f;
    const juce::PathStrokeType stroke (thickness + 1.0f, juce::PathStrokeType::curved,
                                       juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (juce::Colour (mintDark));
    g.strokePath (track, stroke);

    // The value arc grows from the middle of the sweep towards the value.
    const auto a = startAngle + sliderPos * (endAngle - startAngle);
    const auto m = (startAngle + endAngle) / 2.0f;

    if (std::abs (a - m) > 0.001f)
    {
        juce::Path value;
        value.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, juce::jmin (a, m), juce::jmax (a, m), true);
        g.setColour (juce::Colour (mint));
        g.strokePath (value, stroke);
    }
}

//==============================================================================
qx::ArtSource SlantwellEditor::productArt()
{
    return {SlantwellArt::namedResourceList, SlantwellArt::namedResourceListSize,
            SlantwellArt::getNamedResource};
}

qx::ProductInfo SlantwellEditor::identity()
{
    // The plug-in's own settings (processor/CMakeLists.txt; the version is the project's); the
    // kit shows the maker's site without its scheme.
    const juce::String website (JucePlugin_ManufacturerWebsite);
    return {JucePlugin_Name, JucePlugin_VersionString, JucePlugin_Manufacturer,
            website.contains ("://") ? website.fromFirstOccurrenceOf ("://", false, false) : website};
}

SlantwellEditor::SlantwellEditor (SlantwellProcessor& p) : SlantwellEditor (p, productArt()) {}

SlantwellEditor::SlantwellEditor (SlantwellProcessor& p, const qx::ArtSource& artSource)
    : qx::EditorBase (p, identity(), artSource, 600, 400), processorRef (p),
      knob (p.parameters, SlantwellProcessor::tiltId, "Tilt"),
      bedGeometry (slantwell::BedLayout::read ([this] (const juce::String& name)
                                               { return art.documents.rect (name, {}); }))
{
    knob.slider.setHelpText (juce::String (knobHelp) + "Double-click" + " to reset.");
    knob.slider.setDescription (knobDescription);

    if (hasBedScene())
    {
        setupWheel();
    }
    else
    {
        knob.setLookAndFeel (&mintLook); // the slider, its value box and the caption
        addAndMakeVisible (knob);
    }

    addChildComponent (devReadout);
    devReadout.setVisible (false);

    scene.start (normalisedTilt(), processorRef.blockCounter.load());

    animationTimer.callback = [this] { timerStep (juce::Time::getMillisecondCounterHiRes()); };

    if (hasBedScene())
        animationTimer.startTimerHz (30);

    applyInitialSize();
}

SlantwellEditor::~SlantwellEditor()
{
    animationTimer.stopTimer();
    knob.setLookAndFeel (nullptr);
    wheel.setLookAndFeel (nullptr);
    animationTimer.callback = nullptr;
}

bool SlantwellEditor::hasBedScene() const
{
    if (art.store == nullptr || art.panel == nullptr || ! art.panel->isPresent())
        return false;

    for (auto* name : scenePictures)
    {
        const auto* image = art.store->image (name);

        if (image == nullptr || image->maxDensity <= 0)
            return false;
    }

    return true;
}

float SlantwellEditor::normalisedTilt() const
{
    // -1 ... +1: the tilt in dB/oct divided by 2 for the parameter's -2 ... +2 range.
    if (auto* param = processorRef.parameters.getParameter (SlantwellProcessor::tiltId))
        return 2.0f * param->getValue() - 1.0f;

    return 0.0f;
}

void SlantwellEditor::setupWheel()
{
    wheel.setLookAndFeel (&blankLook);
    wheel.setCachedComponentImage (new NoPainting());
    wheel.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    wheel.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    wheel.setTitle ("Tilt");
    wheel.setDescription (knob.slider.getDescription());
    wheel.setHelpText (knob.slider.getHelpText() + wheelHelp);
    wheel.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (auto* param = processorRef.parameters.getParameter (SlantwellProcessor::tiltId))
    {
        // The new attachment is in place before the old one goes.
        wheelAttachment = std::make_unique<juce::SliderParameterAttachment> (*param, wheel, nullptr);

        if (param->getParameterIndex() >= 0)
            wheel.getProperties().set (controlParameterIndexProperty(), param->getParameterIndex());

        wheel.setDoubleClickReturnValue (true, param->convertFrom0to1 (param->getDefaultValue()),
                                         juce::ModifierKeys::altModifier);
    }

    addAndMakeVisible (wheel);
}

//==============================================================================
void SlantwellEditor::timerStep (double nowMs)
{
    const auto dt = slantwell::timerStepSeconds (nowMs, lastTickMs);
    lastTickMs = nowMs;
    tick (dt);
}

void SlantwellEditor::tick (float dt)
{
    scene.clock += dt;
    const auto peak = processorRef.outputLevel.exchange (0.0f);

    if (! hasBedScene())
        return;

    // Each moved layer repaints where it was and where it goes, not the whole scene's box.
    const auto oldTilt = scene.drawnTilt, oldBag = scene.drawnBagAngle;
    const DrawnState before{scene.drawnTilt, scene.drawnBagAngle, scene.drawnFace};
    const auto repaints =
        scene.step (dt, peak, processorRef.blockCounter.load(), normalisedTilt(), bedGeometry);

    const auto toLocal = designToLocal();
    auto local = [&] (juce::Rectangle<float> design)
    { return slantwell::localRepaintArea (design, toLocal, fittedBounds()); };

    tickAreas.clearQuick();
    movedPictureAreas.clearQuick();

    if (repaints.sceneChanged)
    {
        const auto was = bedGeometry.tiltLayerBounds (oldTilt, oldBag);
        const auto is = bedGeometry.tiltLayerBounds (scene.drawnTilt, oldBag);
        for (size_t i = 0; i < was.size(); ++i)
            tickAreas.add (local (slantwell::unionSkippingEmpty (was[i], is[i])));
        for (size_t i = was.size() - 2; i < was.size(); ++i) // the wheel, the hole with the handle
            movedPictureAreas.add (local (slantwell::unionSkippingEmpty (was[i], is[i])));
    }

    updateWheelBounds();

    if (repaints.bagMoved)
    {
        const auto was = bedGeometry.swingLayerBounds (scene.drawnTilt, oldBag);
        const auto is = bedGeometry.swingLayerBounds (scene.drawnTilt, scene.drawnBagAngle);
        for (size_t i = 0; i < was.size(); ++i)
            tickAreas.add (local (slantwell::unionSkippingEmpty (was[i], is[i])));
    }

    tickAreas.removeIf ([] (juce::Rectangle<int> r) { return r.isEmpty(); });
    if (! tickAreas.isEmpty())
        showMoves (before);
}

void SlantwellEditor::showMoves (const DrawnState& before)
{
    // The tiles where a moved layer draws anything, before or now, go stale (the wheel and the
    // handle: their areas). While paints keep up with the ticks they are composed now and only
    // those whose pixels changed are repainted; otherwise they are left for the paint, which
    // composes them where it shows them, and the moved areas are repainted whole.
    const auto keepingUp = paintedSinceTick && compositor.isValid() && sceneTransform == designToLocal();
    paintedSinceTick = false;
    const auto p = compositor.scale();

    if (compositor.isValid())
    {
        layersBefore.clear();
        layers.clear();
        addPictureLayers (layersBefore, before, p);
        addPictureLayers (layers, {scene.drawnTilt, scene.drawnBagAngle, scene.drawnFace}, p);

        for (size_t i = 0; i < layers.size(); ++i)
            if (! layers[i].picture.drawsLike (layersBefore[i].picture))
            {
                compositor.markStale (layersBefore[i].picture);
                compositor.markStale (layers[i].picture);
            }

        for (auto r : movedPictureAreas)
            compositor.markStale ((r.toFloat() * p).getSmallestIntegerContainer());
        layersBefore.clear();
    }

    if (! keepingUp)
    {
        layers.clear();
        for (auto r : tickAreas)
            requestRepaint (r);
        return;
    }

    prepareLayers (p);
    for (auto run : compositor.composeStaleComparing (layers))
    {
        // The changed tiles, cut to the areas that moved: nothing changes outside them.
        const auto changed = (run.toFloat() / p).getSmallestIntegerContainer();
        for (auto r : tickAreas)
            requestRepaint (changed.getIntersection (r));
    }
    layers.clear();
}

void SlantwellEditor::requestRepaint (juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    repaint (area);
    if (asked.size() < maxAskedAreas)
        asked.add (area);

    if (onRepaintArea)
        onRepaintArea (area);
}

juce::AffineTransform SlantwellEditor::designToLocal() const
{
    return slantwell::designToLocal (contentScale(), fittedBounds().getPosition());
}

void SlantwellEditor::repaintDesign (juce::Rectangle<float> designArea)
{
    requestRepaint (slantwell::localRepaintArea (designArea, designToLocal(), fittedBounds()));
}

void SlantwellEditor::layoutContent (juce::Rectangle<int>)
{
    releaseRenderCaches(); // made again for the new size at the next paint

    if (hasBedScene())
    {
        updateWheelBounds();
        return;
    }

    knob.setBounds (scaledRect ("tilt", {180.0f, 90.0f, 240.0f, 240.0f}));
    // Right of the clock and below the name plate, both in the panel picture.
    markArea = scaledRect ("mark", {500.0f, 106.0f, 96.0f, 44.0f});
}

void SlantwellEditor::artChanged()
{
    releaseRenderCaches(); // the art's images were let go: so go the pictures made from them
}

void SlantwellEditor::releaseRenderCaches()
{
    compositor.release();
    layers.clear();
    layers.shrink_to_fit();
    holeCache = {};
    holeCacheTilt = 99.0f;
    wheelCache = {};
    wheelStore = {};
    wheelRenderer = {};
    filteredFrames.clear();
    wheelCacheTilt = 99.0f;
}

void SlantwellEditor::updateWheelBounds()
{
    if (! hasBedScene() || wheel.isMouseButtonDown (false))
        return; // the control does not move under a drag

    const auto toLocal = bedGeometry.wheelShift (scene.drawnTilt).followedBy (designToLocal());
    wheel.setBounds (bedGeometry.layout.wheelRim.transformedBy (toLocal).getSmallestIntegerContainer());
}

//==============================================================================
void SlantwellEditor::paint (juce::Graphics& g)
{
    if (! hasBedScene())
    {
        qx::EditorBase::paint (g);
        if (markArea.getWidth() > 0 && markArea.getHeight() > 0)
            drawBedMark (g, markArea.toFloat(), juce::Colour (mint));
        return;
    }

    paintScene (g);
}

void SlantwellEditor::paintScene (juce::Graphics& g)
{
    // The scene kept in device pixels, its stale tiles composed where this paint shows them, drawn
    // at identity.
    const auto p = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& face = faceImage (p);

    if (face.isValid())
    {
        if (! compositor.isFor (face, p) || sceneTransform != designToLocal())
        {
            compositor.reset (face, p, tileSizeFor (p));
            sceneTransform = designToLocal();
            filteredFrames.clear(); // a new scale: made again as the wheel needs them
        }

        const auto device = (g.getClipBounds().getIntersection (getLocalBounds()).toFloat() * p)
                                .getSmallestIntegerContainer();

        if (compositor.hasStaleTiles())
        {
            prepareLayers (p);
            compositor.composeStale (
                device,
                [&g, p] (juce::Rectangle<int> tile)
                { return g.clipRegionIntersects ((tile.toFloat() / p).getSmallestIntegerContainer()); },
                layers);
            layers.clear();
        }

        // An opaque buffer is copied row by row into the clip where the renderer allows. Otherwise
        // the areas this editor asked for, one by one, each then taken out of the clip, and what
        // is left (areas the framework added) in one go, each as the part of the buffer it covers:
        // the framework clips a drawing against the whole target first, which for a region of many
        // small rectangles costs far more than the drawing. A part is drawn at its place only where
        // the translation comes out whole in device pixels (scales that are powers of two);
        // elsewhere the whole buffer is drawn.
        if (! (compositor.showsOpaque() && qx::blitOpaque (g, compositor.image(), p)))
        {
            juce::Graphics::ScopedSaveState state (g);
            const auto exact = std::exp2 (std::round (std::log2 (p))) == p;
            auto show = [&] (juce::Rectangle<int> local)
            {
                const auto part = (local.toFloat() * p)
                                      .getSmallestIntegerContainer()
                                      .getIntersection (compositor.image().getBounds());
                if (! exact)
                    g.drawImageTransformed (compositor.image(), juce::AffineTransform::scale (1.0f / p));
                else if (! part.isEmpty())
                    g.drawImageTransformed (
                        compositor.shownImage().getClippedImage (part),
                        juce::AffineTransform::translation ((float) part.getX(), (float) part.getY())
                            .scaled (1.0f / p));
            };

            if (exact && asked.size() < maxAskedAreas)
                for (auto r : asked)
                {
                    if (! g.clipRegionIntersects (r))
                        continue;
                    {
                        juce::Graphics::ScopedSaveState piece (g);
                        g.reduceClipRegion (r);
                        show (r);
                    }
                    g.excludeClipRegion (r);
                }

            const auto rest = g.getClipBounds().getIntersection (getLocalBounds());
            if (! rest.isEmpty())
                show (rest);
        }

        asked.clearQuick();
        paintedSinceTick = true;
    }
}

int SlantwellEditor::tileSizeFor (float p) const
{
    // About 21 design pixels: 32 device pixels at 1.5 device pixels per design pixel. Smaller tiles
    // repaint fewer pixels but cost more to mark, compose and compare than they save.
    return juce::jlimit (8, 64, juce::roundToInt (64.0f / 3.0f * contentScale() * p));
}

void SlantwellEditor::prepareLayers (float p)
{
    layers.clear();
    addPictureLayers (layers, {scene.drawnTilt, scene.drawnBagAngle, scene.drawnFace}, p);
    addWheel (p);

    updateHoleCache (p);
    if (holeCache.isValid())
        layers.push_back ({qx::TransformedDrawer ({}, {}), holeCache, holeCacheBox.getPosition()});
    addLayer (layers, "handle", bedGeometry.holeOffset (scene.drawnTilt), bedGeometry.layout.handle, p);
}

void SlantwellEditor::addPictureLayers (slantwell::SceneCompositor::Layers& out, const DrawnState& state,
                                        float p)
{
    static const char* const legNames[] = {"leg0", "leg1", "leg2", "leg3"};
    static const char* const legInnerNames[] = {"leg0Inner", "leg1Inner", "leg2Inner", "leg3Inner"};
    static const char* const faceNames[] = {"face0", "face1", "face2", "face3", "face4", "face5"};

    const auto& geo = bedGeometry;
    const auto& l = geo.layout;
    const auto t = state.tilt;
    const auto bed = geo.bedTransform (t);

    addLayer (out, "tube", geo.tubeTransform (t, state.bagDegrees), l.tube, p);
    addLayer (out, "bag", geo.bagTransform (state.bagDegrees), l.bag, p);

    for (int i = 0; i < 4; ++i)
        if (geo.legLifted (i, t))
            addLayer (out, legInnerNames[i], geo.legInnerTransform (i, t), l.legInner[(size_t) i], p);
        else
            out.push_back ({}); // nothing drawn, the slot kept

    addLayer (out, "bed", bed, l.bed, p);
    addLayer (out, faceNames[juce::jlimit (0, 5, state.face)], bed, l.face, p);

    for (int i = 0; i < 4; ++i)
        addLayer (out, legNames[i], geo.legTransform (i, t), l.leg[(size_t) i], p);

    addLayer (out, "stand", {}, l.stand, p); // above the legs, clear of the wheel
}

void SlantwellEditor::addLayer (slantwell::SceneCompositor::Layers& out, const char* imageName,
                                const juce::AffineTransform& transform, juce::Rectangle<float> r, float p)
{
    auto* image = art.store != nullptr ? art.store->image (imageName) : nullptr;

    // The density drawLayer would take: the device scale times the layer's own linear scale.
    const auto scale = std::sqrt (absDeterminant (transform)) * art.scale * p;
    const auto source = image != nullptr && image->isPresent() && r.getWidth() > 0.0f && r.getHeight() > 0.0f
                            ? image->imageFor (scale)
                            : juce::Image();

    slantwell::SceneCompositor::Layer layer;
    if (source.isValid())
    {
        const auto toDevice = juce::AffineTransform::scale (r.getWidth() / (float) source.getWidth(),
                                                            r.getHeight() / (float) source.getHeight())
                                  .translated (r.getX(), r.getY())
                                  .followedBy (transform)
                                  .followedBy (designToLocal())
                                  .scaled (p);
        layer.picture = qx::TransformedDrawer (source, toDevice, &image->extentsFor (scale));
    }
    out.push_back (layer); // a slot whether drawn or not
}

void SlantwellEditor::addWheel (float p)
{
    const auto t = scene.drawnTilt;
    const auto frame = slantwell::chooseWheelFrame (t, bedGeometry.layout.frameTurn, frameBlendWidth);
    const auto shift = bedGeometry.wheelShift (t);

    if (frame.exactlyOnFrame())
    {
        addLayer (layers, slantwell::wheelFrameName (frame.nearest).toRawUTF8(), shift,
                  bedGeometry.layout.wheelFrames, p);
        return;
    }

    // One frame drawn once a device pixel (without supersampling, or from its box-filtered
    // picture) is a layer like the others: the cache would hold just what drawing it over the
    // scene gives.
    const auto m1 = wheelFrameToDevice (frame.residual, p);
    const auto& frameRect = bedGeometry.layout.wheelFrames;
    if (frame.weight == 0.0f)
        if (const auto nearest = wheelFrameSource (
                frame.nearest, m1, slantwell::supersampleFactor (std::sqrt (absDeterminant (m1))));
            nearest.factor == 1)
        {
            const auto& f = nearest.frame;
            const auto drawable =
                f.source.isValid() && frameRect.getWidth() > 0.0f && frameRect.getHeight() > 0.0f;
            layers.push_back (
                {drawable ? qx::TransformedDrawer (
                                f.source,
                                slantwell::framePictureToDevice (f.source, nearest.rect, f.designToDevice),
                                f.extents)
                          : qx::TransformedDrawer ({}, {}),
                 {},
                 {}});
            return;
        }

    updateWheelCache (frame, p);
    if (wheelCache.isValid())
        layers.push_back ({qx::TransformedDrawer ({}, {}), wheelCache, wheelCacheBox.getPosition()});
}

void SlantwellEditor::updateHoleCache (float p)
{
    const auto t = scene.drawnTilt;
    const auto toLocal = designToLocal();

    if (holeCacheTilt == t && holeCacheScale == p && holeCacheTransform == toLocal)
        return;

    holeCacheTilt = t;
    holeCacheScale = p;
    holeCacheTransform = toLocal;

    const auto& geo = bedGeometry;
    const auto holeOffset = geo.holeOffset (t);
    const auto box = (geo.layout.hole.transformedBy (holeOffset).expanded (1.5f).transformedBy (toLocal) * p)
                         .getSmallestIntegerContainer()
                         .expanded (1);
    holeCacheBox = box;

    if (holeCache.getWidth() < box.getWidth() || holeCache.getHeight() < box.getHeight())
        holeCache = juce::Image (juce::Image::ARGB, box.getWidth() + 8, box.getHeight() + 8, true,
                                 juce::SoftwareImageType());
    else
        holeCache.clear (holeCache.getBounds());

    // Drawn by the framework in local coordinates at the device scale, whole each time, so its
    // pixels do not depend on what part of the window a paint covers.
    juce::Graphics g (holeCache);
    g.addTransform (juce::AffineTransform::translation ((float) -box.getX(), (float) -box.getY()));
    g.addTransform (juce::AffineTransform::scale (p));
    {
        // The hole shows only inside the rim.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path rim;
        rim.addEllipse (geo.layout.wheelRim);
        g.reduceClipRegion (rim, geo.wheelShift (t).followedBy (toLocal));
        drawLayer (g, "hole", holeOffset, geo.layout.hole);
    }
}

void SlantwellEditor::drawLayer (juce::Graphics& g, const juce::String& imageName,
                                 const juce::AffineTransform& transform, juce::Rectangle<float> r)
{
    auto* image = art.store != nullptr ? art.store->image (imageName) : nullptr;

    if (image == nullptr || ! image->isPresent() || r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;

    const auto toLocal = transform.followedBy (designToLocal());
    if (! g.clipRegionIntersects (r.transformedBy (toLocal).getSmallestIntegerContainer()))
        return; // nothing of it in the area being painted

    // The density follows the screen before the layer's own transform: the context's physical
    // scale times the content scale, times the layer's linear scale.
    const auto scale = std::sqrt (absDeterminant (transform)) * art.drawScale (g);

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (toLocal);
    image->draw (g, r, scale, juce::RectanglePlacement::stretchToFit);
}

void SlantwellEditor::updateWheelCache (const slantwell::WheelFrameChoice& frame, float p)
{
    const auto t = scene.drawnTilt;
    const auto toLocal = designToLocal();

    if (wheelCache.isValid() && wheelCacheTilt == t && wheelCacheScale == p && wheelCacheTransform == toLocal)
        return;

    // Both frames turned to the same angle, in device pixels.
    const auto m1 = wheelFrameToDevice (frame.residual, p);
    const auto m2 =
        wheelFrameToDevice (frame.angle - slantwell::wheelFrameStepDegrees * (float) frame.neighbour, p);

    const auto& frameRect = bedGeometry.layout.wheelFrames;
    auto box = frameRect.transformedBy (m1).getSmallestIntegerContainer();

    if (frame.weight > 0.0f)
        box = box.getUnion (frameRect.transformedBy (m2).getSmallestIntegerContainer());

    box = {box.getX() - 1, box.getY() - 1, juce::jmax (0, box.getWidth() + 2),
           juce::jmax (0, box.getHeight() + 2)};

    wheelCacheBox = box;
    wheelCacheTilt = t;
    wheelCacheTransform = toLocal;

    if (box.isEmpty())
    {
        wheelCache = {};
        wheelCacheScale = p;
        return;
    }

    // The store is made with some room, once per scale: the box changes size a little with the angle.
    if (! wheelStore.isValid() || wheelCacheScale != p || wheelStore.getWidth() < box.getWidth() ||
        wheelStore.getHeight() < box.getHeight())
    {
        wheelCache = {};
        wheelStore = {};
        wheelStore = juce::Image (juce::Image::ARGB, box.getWidth() + 8, box.getHeight() + 8, false,
                                  juce::SoftwareImageType());
    }

    wheelCacheScale = p;
    if (wheelCache.getWidth() != box.getWidth() || wheelCache.getHeight() != box.getHeight())
        wheelCache = wheelStore.getClippedImage ({box.getWidth(), box.getHeight()});

    ++wheelRenders;
    const auto n = slantwell::supersampleFactor (std::sqrt (absDeterminant (m1)));
    auto nearest = wheelFrameSource (frame.nearest, m1, n);

    if (frame.weight > 0.0f)
    {
        auto neighbour = wheelFrameSource (frame.neighbour, m2, n);
        if (neighbour.factor != nearest.factor || neighbour.rect != nearest.rect) // unlike pictures
        {
            nearest = wheelFrameSource (frame.nearest, m1, n, false);
            neighbour = wheelFrameSource (frame.neighbour, m2, n, false);
        }
        wheelRenderer.render (wheelCache, nearest.rect, box, nearest.factor, nearest.frame, &neighbour.frame,
                              frame.weight);
    }
    else
    {
        wheelRenderer.render (wheelCache, nearest.rect, box, nearest.factor, nearest.frame, nullptr, 0.0f);
    }
}

juce::AffineTransform SlantwellEditor::wheelFrameToDevice (float residualDegrees, float p) const
{
    return bedGeometry.frameResidual (residualDegrees)
        .followedBy (bedGeometry.wheelShift (scene.drawnTilt))
        .followedBy (designToLocal())
        .scaled (p);
}

SlantwellEditor::WheelSource SlantwellEditor::wheelFrameSource (int frameNumber,
                                                                const juce::AffineTransform& designToDevice,
                                                                int n, bool mayFilter)
{
    // The densest picture up to density 3; a missing one leaves the frame transparent.
    auto* image = art.store != nullptr ? art.store->image (slantwell::wheelFrameName (frameNumber)) : nullptr;

    const auto& frameRect = bedGeometry.layout.wheelFrames;
    if (image == nullptr || ! image->isPresent())
        return {{{}, nullptr, designToDevice}, frameRect, n};

    const auto& source = image->imageFor (3.0f);
    const auto q = std::sqrt (absDeterminant (designToDevice));
    const auto onGrid =
        n > 1 && source.isValid() && frameRect.getWidth() > 0.0f && frameRect.getHeight() > 0.0f &&
        slantwell::samplesOnPictureGrid (q, n, (float) source.getWidth() / frameRect.getWidth()) &&
        slantwell::samplesOnPictureGrid (q, n, (float) source.getHeight() / frameRect.getHeight());

    if (onGrid && mayFilter)
    {
        const auto& filtered = filteredFrames.get (slantwell::wheelFrameIndex (frameNumber), source, n);
        return {{filtered.picture, &filtered.extents, designToDevice},
                slantwell::boxFilteredRect (source, frameRect, n),
                1};
    }

    return {{source, &image->extentsFor (3.0f), designToDevice}, frameRect, n};
}

juce::Image SlantwellEditor::renderWheelFrame (const juce::String& imageName,
                                               const juce::AffineTransform& designToDevice,
                                               juce::Rectangle<int> deviceBox, int n)
{
    auto* image = art.store != nullptr ? art.store->image (imageName) : nullptr;

    // The densest picture up to density 3; a missing one leaves the frame transparent.
    const auto source = image != nullptr && image->isPresent() ? image->imageFor (3.0f) : juce::Image();
    return slantwell::renderFrameImage (source, bedGeometry.layout.wheelFrames, designToDevice, deviceBox, n);
}

//==============================================================================
void SlantwellEditor::drawBedMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto c = 0.06f * h;
    auto at = [&] (float a, float b) { return juce::Point<float> (x + a * w, y + b * h); };

    juce::Path outline;
    auto segment = [&] (float a0, float b0, float a1, float b1)
    {
        outline.startNewSubPath (at (a0, b0));
        outline.lineTo (at (a1, b1));
    };
    segment (0.08f, 0.10f, 0.08f, 0.72f); // head board
    segment (0.92f, 0.30f, 0.92f, 0.72f); // foot board
    segment (0.08f, 0.62f, 0.92f, 0.62f); // frame
    segment (0.18f, 0.62f, 0.18f, 0.86f); // legs
    segment (0.82f, 0.62f, 0.82f, 0.86f);

    juce::Path mattress;
    mattress.addRoundedRectangle (juce::Rectangle<float> (at (0.10f, 0.42f), at (0.90f, 0.60f)), c);

    juce::Path pillow;
    pillow.addRoundedRectangle (juce::Rectangle<float> (at (0.12f, 0.30f), at (0.30f, 0.43f)), c);

    const auto centre = area.getCentre();
    const auto tilt = juce::AffineTransform::rotation (-0.13962634f, centre.x, centre.y); // -8 degrees
    outline.applyTransform (tilt);
    mattress.applyTransform (tilt);
    pillow.applyTransform (tilt);

    g.setColour (colour);
    g.strokePath (outline, juce::PathStrokeType (juce::jmax (c, 1.5f), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    g.fillPath (mattress);

    g.setColour (colour.brighter (0.4f));
    g.fillPath (pillow);

    g.setColour (colour);
    const auto d = 0.14f * h;
    for (auto a : {0.18f, 0.82f})
    {
        const auto wheelCentre = at (a, 0.93f).transformedBy (tilt);
        g.drawEllipse (wheelCentre.x - d / 2.0f, wheelCentre.y - d / 2.0f, d, d, 0.8f * c);
    }
}
