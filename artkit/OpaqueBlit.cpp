#include "artkit/OpaqueBlit.h"

#include <cmath>
#include <cstring>

namespace qx
{
namespace
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleListRegion = juce::RenderingHelpers::ClipRegions<SavedState>::RectangleListRegion;

// The renderer's current state, which it keeps to itself: reached through a class derived from it,
// which may name its protected members.
struct RendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static SavedState& of (juce::LowLevelGraphicsSoftwareRenderer& renderer) noexcept
    {
        return *(renderer.*(&RendererState::stack));
    }
};
} // namespace

bool blitOpaque (juce::Graphics& g, const juce::Image& devicePixels, float scale)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr || ! devicePixels.isValid() || devicePixels.getFormat() != juce::Image::ARGB ||
        ! (scale > 0.0f))
        return false;

    auto& state = RendererState::of (*renderer);
    if (state.clip == nullptr)
        return true; // nothing shows: the renderer would draw nothing either

    const auto* region = dynamic_cast<const RectangleListRegion*> (state.clip.get());
    if (region == nullptr || state.fillType.colour.getAlpha() != 0xff || ! state.image.isValid() ||
        state.image.getFormat() != juce::Image::ARGB)
        return false;

    // Where the renderer would copy the image rather than resample it, and at what offset: the same
    // tests and the same rounding as its own.
    const auto t = state.transform.getTransformWith (juce::AffineTransform::scale (1.0f / scale));
    constexpr auto tolerance = 0.002f;
    if (! (std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance &&
           std::abs (t.mat00 - 1.0f) < tolerance && std::abs (t.mat11 - 1.0f) < tolerance))
        return false;

    auto tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
    if (((tx | ty) & 224) != 0)
        return false;
    tx = (tx + 128) >> 8;
    ty = (ty + 128) >> 8;

    const auto area = devicePixels.getBounds().translated (tx, ty).getIntersection (state.image.getBounds());
    if (area.isEmpty())
        return true;

    const juce::Image::BitmapData src (devicePixels, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dest (state.image, area.getX(), area.getY(), area.getWidth(),
                                        area.getHeight(), juce::Image::BitmapData::readWrite);
    for (auto r : region->clip)
    {
        r = r.getIntersection (area);
        const auto bytes = (size_t) r.getWidth() * 4;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            std::memcpy (dest.getPixelPointer (r.getX() - area.getX(), y - area.getY()),
                         src.getPixelPointer (r.getX() - tx, y - ty), bytes);
    }
    return true;
}
} // namespace qx
