// Renders the editor headless to PNG files for looking at: every tilt (dB/oct) and window size
// given, at physical scale 1, plus one frame with the bag swung. Usage:
//   slantwell_editor_snapshot <folder> [tilt ...]
#include "EditorProbe.h"

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                      : juce::File::getCurrentWorkingDirectory());
    folder.createDirectory();

    juce::Array<float> tilts;
    for (int i = 2; i < argc; ++i)
        tilts.add (juce::String (argv[i]).getFloatValue());
    if (tilts.isEmpty())
        tilts = {-2.0f, 0.0f, 2.0f};

    SlantwellProcessor processor;
    juce::PNGImageFormat png;

    auto save = [&] (const juce::Image& img, const juce::String& name)
    {
        auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        png.writeImageToStream (img, out);
        std::printf ("%s\n", file.getFullPathName().toRawUTF8());
    };

    for (auto size :
         {juce::Point<int> (600, 400), juce::Point<int> (900, 600), juce::Point<int> (1800, 1200)})
        for (auto tilt : tilts)
        {
            setTilt (processor, tilt);
            SlantwellEditor editor (processor);
            editor.setSize (size.x, size.y);
            save (renderEditor (editor), "editor_" + juce::String (size.x) + "x" + juce::String (size.y) +
                                             "_tilt" + juce::String (tilt, 2) + ".png");
        }

    // The bag swung by the end-stop kick, 0.3 s after arriving at full darker tilt.
    setTilt (processor, 0.0f);
    SlantwellEditor editor (processor);
    editor.setSize (900, 600);
    setTilt (processor, -2.0f);
    for (int i = 0; i < 20; ++i)
        editor.tick (1.0f / 30.0f);
    save (renderEditor (editor), "editor_900x600_swing.png");

    // The fallback face: the mint knob and the bed icon, with "face3" left out of the table.
    setTilt (processor, 1.2f);
    SlantwellEditor fallback (processor, productArtWithout ("face3"));
    fallback.setSize (900, 600);
    save (renderEditor (fallback), "editor_900x600_fallback.png");
    return 0;
}
