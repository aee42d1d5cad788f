#include "editor/WheelFrames.h"

#include "artkit/TransformedDraw.h"

#include <cmath>

namespace slantwell
{
WheelFrameChoice chooseWheelFrame (float t, float frameTurnDegrees, float blendWidthDegrees) noexcept
{
    WheelFrameChoice c;
    c.angle = juce::jlimit (-1.0f, 1.0f, t) * wheelTurnDegrees + frameTurnDegrees;
    c.nearest = (int) std::floor (c.angle / wheelFrameStepDegrees + 0.5f);
    c.residual = c.angle - wheelFrameStepDegrees * (float) c.nearest;
    c.neighbour = c.nearest;
    c.weight = 0.0f;

    const auto edge = 3.0f - blendWidthDegrees;

    if (blendWidthDegrees > 0.0f && std::abs (c.residual) > edge)
    {
        c.neighbour = c.residual > 0.0f ? c.nearest + 1 : c.nearest - 1;
        c.weight = (std::abs (c.residual) - edge) * 0.5f / blendWidthDegrees;
    }

    return c;
}

juce::String wheelFrameName (int n)
{
    const auto index = ((n % wheelFrameCount) + wheelFrameCount) % wheelFrameCount;
    return "wheelframe" + juce::String (index).paddedLeft ('0', 2);
}

int supersampleFactor (float q) noexcept
{
    const auto n = (int) std::ceil (3.0f / juce::jmax (q, 0.25f) - 0.01f);
    return juce::jlimit (1, 4, n);
}

juce::Image renderFrameImage (const juce::Image& src, juce::Rectangle<float> frameRect,
                              const juce::AffineTransform& designToDevice, juce::Rectangle<int> deviceBox,
                              int n)
{
    if (deviceBox.isEmpty())
        return {};

    juce::Image out (juce::Image::ARGB, deviceBox.getWidth(), deviceBox.getHeight(), true,
                     juce::SoftwareImageType());

    if (! src.isValid() || frameRect.getWidth() <= 0.0f || frameRect.getHeight() <= 0.0f)
        return out;

    n = juce::jlimit (1, 4, n);
    juce::Image big (juce::Image::ARGB, deviceBox.getWidth() * n, deviceBox.getHeight() * n, true,
                     juce::SoftwareImageType());

    const auto placement = juce::AffineTransform::scale (frameRect.getWidth() / (float) src.getWidth(),
                                                         frameRect.getHeight() / (float) src.getHeight())
                               .translated (frameRect.getX(), frameRect.getY())
                               .followedBy (designToDevice)
                               .translated ((float) -deviceBox.getX(), (float) -deviceBox.getY())
                               .scaled ((float) n);
    qx::drawTransformedInto (big, big.getBounds(), src, placement);

    if (n == 1)
        return big;

    boxReduce (big, out, n);
    return out;
}

void boxReduce (const juce::Image& big, juce::Image& out, int n)
{
    if (n < 1 || big.getWidth() != out.getWidth() * n || big.getHeight() != out.getHeight() * n)
        return;

    const juce::Image::BitmapData src (big, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
    const auto cells = (unsigned) (n * n);

    for (int y = 0; y < out.getHeight(); ++y)
    {
        auto* d = dst.getLinePointer (y);

        for (int x = 0; x < out.getWidth(); ++x)
        {
            unsigned sum[4] = {};

            for (int sy = 0; sy < n; ++sy)
            {
                const auto* s = src.getPixelPointer (x * n, y * n + sy);

                for (int sx = 0; sx < n; ++sx, s += src.pixelStride)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += s[c];
            }

            for (int c = 0; c < 4; ++c)
                d[x * dst.pixelStride + c] = (juce::uint8) ((sum[c] + cells / 2) / cells);
        }
    }
}

void crossFade (juce::Image& a, const juce::Image& b, float w)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return;

    const auto l = (unsigned) juce::jlimit (0, 256, juce::roundToInt (w * 256.0f));
    juce::Image::BitmapData da (a, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
    {
        auto* pa = da.getLinePointer (y);
        const auto* pb = db.getLinePointer (y);

        for (int i = 0; i < a.getWidth() * da.pixelStride; ++i)
            pa[i] = (juce::uint8) ((l * pb[i] + (256u - l) * pa[i] + 128u) >> 8);
    }
}
} // namespace slantwell
