#pragma once

#include "editor/SlantwellEditor.h"
#include "tests/support/ProcessorHelpers.h"

#include <SlantwellArt.h>

#include <vector>

// Reaches the editor's private members for the tests.
struct SlantwellEditorProbe
{
    SlantwellEditor& e;

    qx::Knob& knob() { return e.knob; }
    SlantwellEditor::WheelDial& wheel() { return e.wheel; }
    qx::DevReadout& devReadout() { return e.devReadout; }
    SlantwellEditor::MintKnobLook& mintLook() { return e.mintLook; }
    SlantwellEditor::Timed& timer() { return e.animationTimer; }
    juce::Rectangle<int> markArea() const { return e.markArea; }
    slantwell::SceneAnimation& scene() { return e.scene; }
    const juce::Image& wheelCache() const { return e.wheelCache; }
    juce::Rectangle<int> wheelCacheBox() const { return e.wheelCacheBox; }
    float wheelCacheTilt() const { return e.wheelCacheTilt; }
    float wheelCacheScale() const { return e.wheelCacheScale; }
    juce::AffineTransform wheelCacheTransform() const { return e.wheelCacheTransform; }
    float frameBlendWidth() const { return e.frameBlendWidth; }
    int wheelRenders() const { return e.wheelRenders; }
    const juce::Image& faceImageForTest (float p) { return e.faceImage (p); }
    const juce::Image& sceneForTest() { return e.compositor.image(); }
    juce::AffineTransform designToLocal() const { return e.designToLocal(); }

    // Every picture and buffer the editor keeps for painting: the face, the scene buffer, the
    // wheel's store and the renderer's rows.
    void dropRenderCaches()
    {
        e.faceCache.clear();
        e.releaseRenderCaches();
    }

    // The pictures the editor renders and keeps (the face's and the wheel's), not its working
    // buffers: the next paint draws them from the art again.
    void dropPictureCaches()
    {
        e.faceCache.clear();
        e.wheelCache = {};
        e.wheelStore = {};
        e.filteredFrames.clear();
        e.wheelCacheTilt = 99.0f;
        e.holeCache = {};
        e.holeCacheTilt = 99.0f;
    }

    size_t renderCacheBytes() const
    {
        auto bytesOf = [] (const juce::Image& img)
        { return img.isValid() ? (size_t) img.getWidth() * (size_t) img.getHeight() * 4 : 0; };
        return e.faceCache.bytes() + e.compositor.bytes() + bytesOf (e.wheelStore) + e.wheelRenderer.bytes() +
               e.filteredFrames.bytes() + bytesOf (e.holeCache);
    }

    size_t filteredFrameBytes() const { return e.filteredFrames.bytes(); }

    juce::Image renderWheelFrame (const juce::String& name, const juce::AffineTransform& m,
                                  juce::Rectangle<int> box, int n)
    {
        return e.renderWheelFrame (name, m, box, n);
    }
};

// The product's resource table less the identifiers that start with a prefix, e.g. "face3".
// Kept alive for the whole run: the art cache knows a table by the address of its names.
inline qx::ArtSource productArtWithout (const char* prefix)
{
    static std::map<std::string, std::vector<const char*>> tables;
    auto& names = tables[prefix];

    if (names.empty())
        for (int i = 0; i < SlantwellArt::namedResourceListSize; ++i)
            if (! juce::String (SlantwellArt::namedResourceList[i]).startsWith (prefix))
                names.push_back (SlantwellArt::namedResourceList[i]);

    return {names.data(), (int) names.size(), SlantwellArt::getNamedResource};
}

// The whole editor painted as the framework would, at a physical pixel scale.
inline juce::Image renderEditor (juce::Component& c, float physicalScale = 1.0f)
{
    juce::Image img (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * physicalScale),
                     juce::roundToInt ((float) c.getHeight() * physicalScale), true,
                     juce::SoftwareImageType());
    juce::Graphics g (img);
    g.addTransform (juce::AffineTransform::scale (physicalScale));
    c.paintEntireComponent (g, false);
    return img;
}
