/*
 * Colours JUCE's stock widgets and draws buttons, toggles and rotary sliders. The constructor
 * fills the colour table, while the drawing overrides take palette colours directly. Each drawing
 * override first tries a picture through the shared art pointer and falls back when the pointer or
 * picture is null or the draw call returns false, so art need not be set. Knobs also read two
 * per-slider properties. The menu overrides look for the enclosing plug-in editor, to host the
 * list in it and to judge whether the list fits its height.
 */
#include "artkit/LookAndFeel.h"

#include "artkit/ArtBundle.h"
#include "artkit/ArtButton.h"
#include "artkit/GlyphText.h"
#include "artkit/Palette.h"

namespace qx
{

const juce::Identifier& LookAndFeel::knobArtProperty()
{
    // Built on the first call and kept, so the reference stays valid and repaints do not build the
    // identifier again.
    static const juce::Identifier id ("qxKnobArt");
    return id;
}

const juce::Identifier& LookAndFeel::knobMarginProperty()
{
    static const juce::Identifier id ("qxKnobMargin");
    return id;
}

LookAndFeel::LookAndFeel()
{
    // Alpha 0: the slider's text box shows its text without a background or outline.
    const juce::Colour clear (0x00000000);

    setColour (juce::ResizableWindow::backgroundColourId, colours::ink);
    setColour (juce::Slider::rotarySliderFillColourId, colours::accent);
    setColour (juce::Slider::rotarySliderOutlineColourId, colours::accentDark);
    setColour (juce::Slider::thumbColourId, colours::paper);
    setColour (juce::Slider::textBoxTextColourId, colours::paper);
    setColour (juce::Slider::textBoxBackgroundColourId, clear);
    setColour (juce::Slider::textBoxOutlineColourId, clear);
    setColour (juce::Label::textColourId, colours::paper);
    setColour (juce::TextButton::buttonColourId, colours::body);
    setColour (juce::TextButton::buttonOnColourId, colours::accent);
    setColour (juce::TextButton::textColourOffId, colours::paper);
    setColour (juce::TextButton::textColourOnId, colours::ink);
    setColour (juce::ToggleButton::textColourId, colours::paper);
    setColour (juce::ToggleButton::tickColourId, colours::accent);
    setColour (juce::ComboBox::backgroundColourId, colours::body);
    setColour (juce::ComboBox::textColourId, colours::paper);
    setColour (juce::ComboBox::outlineColourId, colours::edge);
    setColour (juce::PopupMenu::backgroundColourId, colours::body);
    setColour (juce::PopupMenu::textColourId, colours::paper);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colours::accent);
    setColour (juce::PopupMenu::highlightedTextColourId, colours::ink);
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    // The inset leaves room for the outline, whose stroke is centred on the rectangle's edge and
    // reaches half a pixel outside it.
    auto area = button.getLocalBounds().toFloat().reduced (1.0f);
    area.setSize (juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()));
    const bool on = button.getToggleState();

    if (auto* strip = art != nullptr ? art->button : nullptr)
    {
        auto n = art->documents.frames ("button", 2);

        if (strip->drawFrame (g, area, art->drawScale (g), ArtButton::cellFor (n, on, highlighted, down), n))
            return;
    }

    auto base = on ? colours::accent : colours::body;

    // Pressed wins over hovered, so a button held down under the mouse darkens.
    if (down)
        base = base.darker (0.2f);
    else if (highlighted)
        base = base.brighter (0.08f);

    g.setColour (base);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (colours::edge);
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                    bool down)
{
    auto area = button.getLocalBounds().toFloat();
    const bool on = button.getToggleState();

    if (auto* strip = art != nullptr ? art->toggle : nullptr)
    {
        auto n = art->documents.frames ("toggle", 2);
        auto scale = art->drawScale (g);

        // The cap keeps a one-frame strip usable: it shows cell 0 both on and off.
        if (strip->drawFrame (g, area, scale, juce::jmin (n - 1, on ? 1 : 0), n))
        {
            // The hover wash goes over the picture, and is left out while the button is pressed.
            if (highlighted && ! down)
            {
                g.setColour (colours::paper.withAlpha (0.08f));
                g.fillRoundedRectangle (area, 4.0f);
            }

            // A panel picture carries the words itself.
            if (art->panel != nullptr)
                return;

            // The caption band is the middle 40% of the height: an area 100 by 50 at the origin
            // gives x 2, y 15, width 96, height 20.
            juce::Rectangle<float> text (area.getX() + 2.0f, area.getY() + 0.3f * area.getHeight(),
                                         juce::jmax (0.0f, area.getWidth() - 4.0f),
                                         juce::jmax (0.0f, 0.4f * area.getHeight()));
            drawGlyphText (g, *art, button.getButtonText(), text, juce::Justification::centred, scale,
                           colours::paper);
            return;
        }
    }

    // This call tries the "button" strip before its vector shape, so a toggle without its own
    // picture can still get button art. The colour passed is ignored there.
    drawButtonBackground (g, button, juce::Colour (0x00000000), highlighted, down);

    g.setColour (on ? colours::ink : colours::paper);
    g.setFont (plainFont (14.0f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
juce::Component* LookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // A parent set explicitly in the options takes precedence over the editor.
    if (auto* parent = options.getParentComponent())
        return parent;

    if (auto* target = options.getTargetComponent())
    {
        // The search below starts at the target's parent, so a target that is itself the editor
        // has to be caught here.
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (target))
            return editor;

        if (auto* editor = target->findParentComponentOfClass<juce::AudioProcessorEditor>())
            return editor;
    }

    return juce::LookAndFeel_V4::getParentComponentForMenuOptions (options);
}

juce::PopupMenu::Options LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label);
    auto* editor = box.findParentComponentOfClass<juce::AudioProcessorEditor>();

    if (editor == nullptr)
        return options;

    // Height of the whole list: items, the menu's border above and below, a little slack.
    auto need = box.getNumItems() * juce::jmax (1, label.getHeight()) +
                2 * getPopupMenuBorderSizeWithOptions (options) + 8;

    // Ten items of 20 pixels with a border of 2 need 200 + 4 + 8 = 212, which fits an editor at
    // least 244 high. Id 0 means no item, so a list that fits drops the base options' request to
    // keep the selected item in view; a longer list keeps it.
    if (need <= editor->getHeight() - 32)
        return options.withItemThatMustBeVisible (0);

    return options;
}

// Using the label's own font keeps the one createSliderTextBox sets.
juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

//==============================================================================
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float startAngle, float endAngle, juce::Slider& slider)
{
    // The margin comes off both sides: a slider 80 by 80 with the default 6 leaves an area of 68
    // by 68 and a radius of 34.
    const auto m =
        (float) static_cast<double> (slider.getProperties().getWithDefault (knobMarginProperty(), 6.0));
    const juce::Rectangle<float> area ((float) x + m, (float) y + m,
                                       juce::jmax (0.0f, (float) width - 2.0f * m),
                                       juce::jmax (0.0f, (float) height - 2.0f * m));
    const auto cx = area.getCentreX(), cy = area.getCentreY();
    const auto r = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;
    // Linear from startAngle at position 0 to endAngle at position 1; the rotated picture, the
    // value arc and the pointer all use it.
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    const bool enabled = slider.isEnabled();

    if (art != nullptr)
    {
        const auto artName = slider.getProperties().getWithDefault (knobArtProperty(), "knob").toString();

        if (auto* image = art->image (artName))
        {
            const auto n = art->documents.frames (artName, 1);
            const auto scale = art->drawScale (g);
            juce::Rectangle<float> drawn;
            bool didDraw = false;

            // Several frames are ready-made knob positions, so one is picked: with 101 frames,
            // position 0.25 gives cell 25. A single frame is turned by the angle instead.
            if (n > 1)
            {
                drawn = area;
                didDraw =
                    image->drawFrame (g, drawn, scale, juce::roundToInt ((float) (n - 1) * sliderPos), n);
            }
            else
            {
                const auto d = juce::jmin (area.getWidth(), area.getHeight());
                // A centred square, so the picture turns about the knob's centre even when the
                // area is oblong.
                drawn = juce::Rectangle<float> (d, d).withCentre (area.getCentre());
                didDraw = image->drawRotated (g, drawn, scale, angle);
            }

            if (didDraw)
            {
                // The dimming covers the whole rectangle drawn into, including parts where the
                // picture is transparent.
                if (! enabled)
                {
                    g.setColour (colours::ink.withAlpha (0.55f));
                    g.fillRect (drawn);
                }

                return;
            }
        }
    }

    // Vector knob: track and value arcs, a body disc, a pointer hanging from the top of the body.
    const auto t = juce::jmax (3.0f, 0.14f * r);
    // Radius of the stroke's centre line, so the outer edge of the arc lands on r. With r = 34, t
    // is 4.76 and r1 is 31.62.
    const auto r1 = r - t / 2.0f;
    const juce::PathStrokeType stroke (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // A tiny knob makes r1 negative: r = 0 gives t = 3 and r1 = -1.5, and nothing is drawn.
    if (r1 > 0.0f)
    {
        juce::Path track;
        track.addCentredArc (cx, cy, r1, r1, 0.0f, startAngle, endAngle, true);
        g.setColour (enabled ? colours::accentDark : colours::edge);
        g.strokePath (track, stroke);

        // At the minimum the value arc would have no length, so the track stands alone.
        if (sliderPos > 0.0f)
        {
            juce::Path value;
            value.addCentredArc (cx, cy, r1, r1, 0.0f, startAngle, angle, true);
            g.setColour (enabled ? colours::accent : colours::muted);
            g.strokePath (value, stroke);
        }
    }

    // The track's inner edge is at r1 - 0.5 t, which leaves a gap of 0.9 t around the body. With t
    // at its minimum of 3, a radius of 5.7 or less has no body or pointer.
    const auto r2 = r1 - 1.4f * t;

    if (r2 > 0.0f)
    {
        g.setColour (colours::body);
        g.fillEllipse (cx - r2, cy - r2, 2.0f * r2, 2.0f * r2);
        g.setColour (colours::edge);
        g.drawEllipse (cx - r2, cy - r2, 2.0f * r2, 2.0f * r2, 1.5f);

        const auto pw = juce::jmax (3.0f, 0.12f * r2);
        juce::Path pointer;
        // Built around the origin pointing straight up, its top 4 pixels inside the body's edge.
        // It must be rotated before it is moved to the centre, or it would swing about the
        // component's origin.
        pointer.addRoundedRectangle (-pw / 2.0f, 4.0f - r2, pw, 0.45f * r2, pw / 2.0f);
        g.setColour (colours::paper);
        g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx, cy));
    }
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class allocates the label, and ownership passes to the caller with the returned
    // pointer.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (plainFont (14.0f));
    label->setJustificationType (juce::Justification::centred);
    return label;
}

} // namespace qx
