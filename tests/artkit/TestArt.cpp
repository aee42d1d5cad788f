// Helpers only (no tests): the in-memory resource tables and pixel utilities of TestArt.h.
#include "TestArt.h"

#include <array>

namespace qxtest
{

namespace
{
// A static bank holds pointers to the live tables, and one getter function is compiled for each
// slot. A table claims a slot when built and gives it up when destroyed; source() hands out that
// slot's getter, which leads back to the table's lookup without a context argument. The remaining
// helpers make images, encode them as PNG and compare or save pixels.
constexpr int bankSize = 32;
std::array<MemoryTable*, bankSize> bank{};

// The slot is read at call time: a getter kept after its table is gone returns null with size 0,
// or answers from whichever table has since taken the slot.
template <int N> const char* bankGetter (const char* identifier, int& size)
{
    size = 0;
    return bank[N] != nullptr ? bank[N]->lookup (identifier, size) : nullptr;
}

template <int... N>
constexpr std::array<qx::ArtSource::ResourceGetter, sizeof...(N)>
makeGetters (std::integer_sequence<int, N...>)
{
    return {&bankGetter<N>...};
}

// The sequence expands to 0 to 31, so getters[i] reads bank[i].
const auto getters = makeGetters (std::make_integer_sequence<int, bankSize>());
} // namespace

MemoryTable::MemoryTable()
{
    // The lowest free slot is taken: with 0 and 2 in use, the next table gets 1.
    for (int i = 0; i < bankSize; ++i)
    {
        if (bank[(size_t) i] == nullptr)
        {
            bank[(size_t) i] = this;
            bankIndex = i;
            return;
        }
    }

    // With a full bank, bankIndex stays -1 and source() carries a null getter.
    jassertfalse; // too many live tables
}

MemoryTable::~MemoryTable()
{
    if (bankIndex >= 0)
        bank[(size_t) bankIndex] = nullptr;
}

MemoryTable& MemoryTable::add (const std::string& identifier, const juce::MemoryBlock& bytes)
{
    // Allocated singly because the atomic counter makes an Entry immovable, and so that name
    // pointers survive growth of the vector.
    auto e = std::make_unique<Entry>();
    e->identifier = identifier;
    e->bytes = bytes;
    entries.push_back (std::move (e));
    return *this;
}

MemoryTable& MemoryTable::addText (const std::string& identifier, const juce::String& text)
{
    // The byte count leaves out the terminating zero.
    return add (identifier, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

MemoryTable& MemoryTable::addPng (const std::string& identifier, const juce::Image& image)
{
    return add (identifier, encodePng (image));
}

qx::ArtSource MemoryTable::source()
{
    // The source borrows this array and the entries' strings, so the table must outlive it, and a
    // further call rebuilds the array under earlier sources.
    names.clear();

    for (auto& e : entries)
        names.push_back (e->identifier.c_str());

    qx::ArtSource s;
    s.names = names.data();
    s.count = (int) names.size();
    s.getResource = bankIndex >= 0 ? getters[(size_t) bankIndex] : nullptr;
    return s;
}

int MemoryTable::fetches (const std::string& identifier) const
{
    // Sums over duplicates, so fetches made before an entry was overridden still count.
    int n = 0;

    for (auto& e : entries)
        if (e->identifier == identifier)
            n += e->fetches.load();

    return n;
}

const char* MemoryTable::lookup (const char* identifier, int& size)
{
    // The last entry of a name wins, as a generator would keep only one.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        auto& e = **it;

        if (e.identifier == identifier)
        {
            // Counted before the size test, so asking for an empty resource is a fetch too,
            // although it returns null.
            ++e.fetches;
            size = (int) e.bytes.getSize();
            return size > 0 ? static_cast<const char*> (e.bytes.getData()) : nullptr;
        }
    }

    size = 0;
    return nullptr;
}

juce::Image solidImage (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, false);
    image.clear (image.getBounds(), colour);
    return image;
}

juce::Image stripImage (int cellW, int cellH, const std::vector<juce::Colour>& colours)
{
    // Left uncleared because the cells cover it all: three 10-pixel cells fill 0 to 29.
    juce::Image image (juce::Image::ARGB, cellW * (int) colours.size(), cellH, false);

    for (size_t i = 0; i < colours.size(); ++i)
        image.clear ({(int) i * cellW, 0, cellW, cellH}, colours[i]);

    return image;
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::Image canvas (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true);
}

bool near (juce::Colour actual, juce::Colour expected, int tol)
{
    // The limit is inclusive: with tol 3, 200 matches 203 but not 204.
    auto close = [tol] (int a, int b) { return std::abs (a - b) <= tol; };
    return close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen()) &&
           close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha());
}

std::string describe (juce::Colour c)
{
    return c.toDisplayString (true).toStdString();
}

void saveRender (const juce::Image& image, const juce::String& fileName)
{
    const juce::File dir (QX_TEST_RENDER_DIR);
    dir.createDirectory();
    auto file = dir.getChildFile (fileName);
    // FileOutputStream appends to an existing file, so the old picture must go first.
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

} // namespace qxtest
