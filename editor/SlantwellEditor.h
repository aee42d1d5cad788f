#pragma once

#include "artkit/DevReadout.h"
#include "artkit/EditorBase.h"
#include "artkit/Knob.h"
#include "artkit/LookAndFeel.h"
#include "editor/BedGeometry.h"
#include "editor/SceneAnimation.h"
#include "editor/SceneCompositor.h"
#include "editor/WheelFrames.h"
#include "processor/SlantwellProcessor.h"

#include <functional>
#include <memory>

/** Slantwell's editor: a hospital bed drawn from layered art that tips with the tilt, a drip bag
    that swings with the music, and an invisible crank-wheel control over the painted wheel.
    With any scene picture missing it shows the kit's knob in mint beside a small bed icon. */
class SlantwellEditor : public qx::EditorBase
{
public:
    /** The scene's control: a rotary slider that draws nothing and takes only the clicks that
        fall inside the ellipse inscribed in its bounds (the wheel's rim). */
    class WheelDial : public juce::Slider
    {
    public:
        bool hitTest (int x, int y) override;
    };

    /** Stands in for the wheel control's painting: it draws nothing, so the repaints the slider
        asks for on every change of its value (a drag, host automation) stop here instead of
        repainting the scene under it. */
    class NoPainting : public juce::CachedComponentImage
    {
    public:
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return false; }
        bool invalidate (const juce::Rectangle<int>&) override { return false; }
        void releaseResources() override {}
    };

    /** Draws rotary sliders as nothing at all. */
    class Blank : public juce::LookAndFeel_V4
    {
    public:
        void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float,
                               juce::Slider&) override
        {
        }
    };

    /** The fallback knob: the kit's vector knob plus a mint arc growing from the middle of the
        sweep towards the value; its caption and value in ink, which reads on the mint room. */
    class MintKnobLook : public qx::LookAndFeel
    {
    public:
        MintKnobLook();

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    };

    /** A timer that calls a stored function object. */
    class Timed : public juce::Timer
    {
    public:
        void timerCallback() override
        {
            if (callback)
                callback();
        }

        std::function<void()> callback;
    };

    static constexpr juce::uint32 mint = 0xff8fdcbc;
    static constexpr juce::uint32 mintDark = 0xff2f5a4a;

    /** The editor on the product's compiled-in art. */
    explicit SlantwellEditor (SlantwellProcessor&);
    /** The editor on another resource table (tests use one with pictures left out). */
    SlantwellEditor (SlantwellProcessor&, const qx::ArtSource& artSource);
    ~SlantwellEditor() override;

    void paint (juce::Graphics&) override;
    void layoutContent (juce::Rectangle<int> content) override;
    void artChanged() override;

    /** The product's resource table: 114 identifiers, the scene pictures, the panel and logo. */
    static qx::ArtSource productArt();
    /** The product as the kit shows it: the plug-in's name, version, maker and the maker's site. */
    static qx::ProductInfo identity();

    /** True when all 21 scene pictures and the panel are present. */
    bool hasBedScene() const;

    /** One animation step of dt seconds (0.001 ... 0.1): eases, swings and repaints what moved. */
    void tick (float dt);
    /** The timer step for a tick at nowMs on the high-resolution millisecond clock. */
    void timerStep (double nowMs);

    /** Asks the framework to repaint the local pixels of a design-pixel rectangle. */
    void repaintDesign (juce::Rectangle<float> designArea);
    void updateWheelBounds();

    /** The fallback bed icon in area, drawn in colour. */
    static void drawBedMark (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour);

    const slantwell::BedGeometry& geometry() const noexcept { return bedGeometry; }
    const slantwell::SceneAnimation& animation() const noexcept { return scene; }

    /** Called with every local rectangle the editor asks to repaint (for tests and benchmarks;
        the framework is asked either way). */
    std::function<void (juce::Rectangle<int>)> onRepaintArea;

private:
    friend struct SlantwellEditorProbe;

    void setupWheel();
    /** Drops the scene buffer and the wheel's picture (the face's picture goes with every resize). */
    void releaseRenderCaches();
    juce::AffineTransform designToLocal() const;
    float normalisedTilt() const;

    void paintScene (juce::Graphics&);
    /** What a paint draws the moving layers at. */
    struct DrawnState
    {
        float tilt, bagDegrees;
        int face;
    };

    /** Shows what a tick moved from the state before: the local areas it changed (tickAreas),
        among them the wheel's and the handle's (movedPictureAreas), drawn from pictures of their own. */
    void showMoves (const DrawnState& before);
    void requestRepaint (juce::Rectangle<int> localArea);
    /** The scene's layers at the drawn state, in order, for the compositor (into layers). */
    void prepareLayers (float physicalScale);
    /** The layers drawn straight from the art at a state, one slot each whether drawn or not
        (tube, bag, the inner tubes, bed, face, legs, stand), into out. */
    void addPictureLayers (slantwell::SceneCompositor::Layers& out, const DrawnState&, float physicalScale);
    void addLayer (slantwell::SceneCompositor::Layers& out, const char* imageName,
                   const juce::AffineTransform& transform, juce::Rectangle<float> rect, float physicalScale);
    void addWheel (float physicalScale);
    /** The hole (inside the rim), drawn above the wheel and under the handle, rendered in device
        pixels for the drawn tilt. */
    void updateHoleCache (float physicalScale);
    int tileSizeFor (float physicalScale) const;
    void drawLayer (juce::Graphics&, const juce::String& imageName, const juce::AffineTransform& transform,
                    juce::Rectangle<float> rect);
    void updateWheelCache (const slantwell::WheelFrameChoice& frame, float physicalScale);
    juce::Image renderWheelFrame (const juce::String& imageName, const juce::AffineTransform& designToDevice,
                                  juce::Rectangle<int> deviceBox, int n);
    /** Wheel frame design pixels, turned by the residual angle, to device pixels at the drawn tilt. */
    juce::AffineTransform wheelFrameToDevice (float residualDegrees, float physicalScale) const;
    /** A wheel frame's picture, the design rectangle it stretches over and the factor to render
        it with, for supersampling by n: the picture itself over "wheelFrames" and n, or, where
        its samples would lie on the picture's own grid (and filtering is allowed), the picture
        box-filtered by n, drawn once a device pixel (1). */
    struct WheelSource
    {
        slantwell::WheelFrameRenderer::Frame frame;
        juce::Rectangle<float> rect;
        int factor;
    };
    WheelSource wheelFrameSource (int frameNumber, const juce::AffineTransform& designToDevice, int n,
                                  bool mayFilter = true);

    MintKnobLook mintLook;
    SlantwellProcessor& processorRef;
    qx::Knob knob;
    qx::DevReadout devReadout;
    juce::Rectangle<int> markArea;
    Blank blankLook;
    WheelDial wheel;
    std::unique_ptr<juce::SliderParameterAttachment> wheelAttachment;

    // The scene's layout, read once from the art documents.
    slantwell::BedGeometry bedGeometry;

    // Animation state: shownTilt, drawnTilt, faceIndex, drawnFace, bagAngle, bagVelocity,
    // drawnBagAngle, atEndStop, the level envelopes, clock, lastKickTime, lastBlockCount, idleTicks.
    slantwell::SceneAnimation scene;

    double lastTickMs = 0.0; // time of the previous timer tick, ms

    // The wheel rendered in device pixels for one tilt, pixel scale and design-to-local transform:
    // wheelCache is the box-sized top left of wheelStore, which is kept while the box fits in it.
    juce::Image wheelStore;
    juce::Image wheelCache;
    slantwell::WheelFrameRenderer wheelRenderer;
    slantwell::FilteredFrames filteredFrames; // the frames' pictures box-filtered for the scale
    juce::Rectangle<int> wheelCacheBox;
    float wheelCacheTilt = 99.0f; // no tilt reaches it: the first off-frame draw builds the cache
    float wheelCacheScale = 0.0f;
    juce::AffineTransform wheelCacheTransform;
    float frameBlendWidth = 1.0f; // degrees before the midpoint over which two frames mix
    int wheelRenders = 0;         // times the wheel has been rendered

    // The hole in device pixels for one tilt, pixel scale and design-to-local transform.
    juce::Image holeCache;
    juce::Rectangle<int> holeCacheBox;
    float holeCacheTilt = 99.0f, holeCacheScale = 0.0f;
    juce::AffineTransform holeCacheTransform;

    // The scene in device pixels, kept between paints: the face's picture with the moving layers
    // composed over it.
    slantwell::SceneCompositor compositor;
    slantwell::SceneCompositor::Layers layers;
    juce::AffineTransform sceneTransform;                // the design-to-local transform it was made for
    bool paintedSinceTick = false;                       // a paint has shown what the last tick moved
    juce::Array<juce::Rectangle<int>> tickAreas;         // local areas the tick in progress moved
    juce::Array<juce::Rectangle<int>> movedPictureAreas; // the wheel's and the handle's among them
    slantwell::SceneCompositor::Layers layersBefore;     // the picture layers as they were
    juce::Array<juce::Rectangle<int>> asked; // local areas asked to be repainted since the last paint

    Timed animationTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlantwellEditor)
};
