#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "artkit/ArtBundle.h"
#include "artkit/ArtSource.h"
#include "artkit/ArtStore.h"
#include "artkit/DeviceImageCache.h"
#include "artkit/LookAndFeel.h"
#include "artkit/ProductInfo.h"

#include <memory>

namespace qx
{

/** The component property "qxControlParameterIndex": the index, in the processor's parameter list,
    of the parameter a control edits. One identifier object, made on first use. */
const juce::Identifier& controlParameterIndexProperty();

/** The base of every art-kit editor window.

    Loads the art through the process-wide cache, keeps a fixed design coordinate system fitted into
    the window with one uniform factor (centred, the rest is margin), paints the face (backdrop, panel
    and lettering, or a plain face without art), shows the maker's logo badge that opens the About
    panel, and tells the host which parameter a control edits. Derived editors place their controls
    in layoutContent, which every resize calls last. */
class EditorBase : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    /** The maker's badge: the "logo" picture, a hover veil and a focus ring. */
    class LogoBadge : public juce::Button
    {
    public:
        explicit LogoBadge (const juce::String& name) : juce::Button (name) {}

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;

        ArtBundle* art = nullptr; // not owned
    };

    /** Name, version, tag line, the maker's site and a Close button, centred over the whole editor. */
    class AboutPanel : public juce::Component
    {
    public:
        explicit AboutPanel (const ProductInfo& product);
        ~AboutPanel() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        /** The address the site button opens: the product's site over https. */
        juce::URL siteUrl() const;

        const ProductInfo product;

        LookAndFeel lookAndFeel;
        juce::Label titleLabel, versionLabel, taglineLabel;
        juce::TextButton siteButton, closeButton;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
    };

    EditorBase (juce::AudioProcessor& processor, const ProductInfo& product, const ArtSource& source,
                int designWidth, int designHeight);
    EditorBase (juce::AudioProcessor& processor, const ProductInfo& product, int designWidth,
                int designHeight);
    ~EditorBase() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    int getControlParameterIndex (juce::Component&) override;

    /** Called by resized with contentBounds; place controls here. */
    virtual void layoutContent (juce::Rectangle<int> content);
    /** Called by flushArt after the decoded images have been dropped. */
    virtual void artChanged();

    /** Makes the editor resizable (design size up to 6000 x 6000) and sets its first size from
        the displays. Call last in the derived constructor. */
    void applyInitialSize();

    /** The rectangle the design area occupies in local coordinates. */
    juce::Rectangle<int> fittedBounds() const;
    /** Screen pixels per design pixel: fitted width / design width (1 without a design size). */
    float contentScale() const;
    /** The layout entry name (or fallback, in design pixels) mapped into local coordinates. */
    juce::Rectangle<int> scaledRect (const juce::String& name, juce::Rectangle<float> fallback) const;
    juce::Rectangle<int> contentBounds() const;
    juce::Rectangle<int> logoBounds() const;

    void paintBackdrop (juce::Graphics&);
    /** The face (backdrop, panel and lettering, or the plain face): what paint draws, from a
        device-pixel picture painted once per window size and display scale. */
    void paintFace (juce::Graphics&);

    /** Drops every decoded image of the store, calls artChanged and repaints if showing. */
    void flushArt();

    static const juce::Identifier& controlParameterIndexProperty()
    {
        return qx::controlParameterIndexProperty();
    }

    void timerCallback() override;

    /** The identity of the product this editor serves. */
    const ProductInfo& product() const noexcept { return productInfo; }

protected:
    void openAboutPanel();
    /** The density scale of the face: the context's physical pixel scale times art.scale. */
    float faceScale (const juce::Graphics& g) const { return art.drawScale (g); }
    bool hasPanelArt() const noexcept { return art.panel != nullptr; }
    /** The face in device pixels for the local bounds at a physical pixel scale. */
    const juce::Image& faceImage (float physicalScale);

    const ProductInfo productInfo;
    std::unique_ptr<AboutPanel> aboutPanel;
    std::shared_ptr<ArtStoreCache> cache;
    ArtBundle art;
    LogoBadge logoBadge;
    LookAndFeel lookAndFeel;
    int designWidth = 0;
    int designHeight = 0;
    DeviceImageCache faceCache; // dropped on every resize and flushArt

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorBase)
};

} // namespace qx
