/*
 * Writes a float WAV in one pass, with a header that is written twice. The constructor puts down a
 * header for zero frames to reserve its space, write appends interleaved samples and counts
 * frames, and close returns to the start to store the real sizes. The first failed write is
 * remembered in a flag, which makes later writes and close report failure.
 */
#include "tools/render/FloatWav.h"

#include <cstring>
#include <vector>

#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "FloatWavWriter copies samples in the machine's byte order, which must be WAV's little-endian"
#endif

namespace render
{
namespace
{
void put16 (std::vector<unsigned char>& b, unsigned v)
{
    b.push_back ((unsigned char) (v & 0xff));
    b.push_back ((unsigned char) ((v >> 8) & 0xff));
}

void put32 (std::vector<unsigned char>& b, std::uint32_t v)
{
    put16 (b, v & 0xffff);
    put16 (b, v >> 16);
}

void putTag (std::vector<unsigned char>& b, const char* tag)
{
    b.insert (b.end(), tag, tag + 4);
}

// 58 bytes in all; it must match what header() emits, because the RIFF size and the data limit are
// derived from it.
constexpr std::uint32_t headerBytes = 12 + (8 + 18) + (8 + 4) + 8; // RIFF, fmt, fact, data header
} // namespace

// Any depth other than 64 selects 4-byte samples.
FloatWavWriter::FloatWavWriter (std::FILE* f, int channels, int sampleRate, int bitsPerSample)
    : file (f), numChannels (channels), rate (sampleRate), bytesPerSample (bitsPerSample == 64 ? 8 : 4)
{
    // A failed first header leaves file null, which is how isOpen reports it.
    if (file != nullptr && ! header())
    {
        std::fclose (file);
        file = nullptr;
    }
}

FloatWavWriter::~FloatWavWriter()
{
    // Closing here does not rewrite the header, so without a call to close() the file still
    // declares zero frames.
    if (file != nullptr)
        std::fclose (file);
}

bool FloatWavWriter::header()
{
    const std::uint64_t data = frames * (std::uint64_t) (numChannels * bytesPerSample);
    std::vector<unsigned char> h;
    putTag (h, "RIFF");
    // The RIFF size leaves out its own 8-byte tag and size: 100 stereo 32-bit frames hold 800 data
    // bytes and give 850.
    put32 (h, (std::uint32_t) (headerBytes - 8 + data + (data & 1)));
    putTag (h, "WAVE");
    putTag (h, "fmt ");
    put32 (h, 18);
    put16 (h, 3); // WAVE_FORMAT_IEEE_FLOAT
    put16 (h, (unsigned) numChannels);
    put32 (h, (std::uint32_t) rate);
    put32 (h, (std::uint32_t) (rate * numChannels * bytesPerSample)); // bytes per second
    put16 (h, (unsigned) (numChannels * bytesPerSample));             // block align
    put16 (h, (unsigned) (bytesPerSample * 8));
    put16 (h, 0); // cbSize
    putTag (h, "fact");
    put32 (h, 4);
    put32 (h, (std::uint32_t) frames);
    putTag (h, "data");
    put32 (h, (std::uint32_t) data);
    // Writing from offset 0 leaves the position just after the header, where the first samples go.
    return std::fseek (file, 0, SEEK_SET) == 0 && std::fwrite (h.data(), 1, h.size(), file) == h.size();
}

bool FloatWavWriter::write (const float* const* channels, int n)
{
    if (file == nullptr || ! ok)
        return false;
    // Sizes in the header are 32-bit, so the whole file must fit; stereo 32-bit audio stops at
    // 536870904 frames. The check comes before anything is written.
    const std::uint64_t limit = 0xffffffffull - headerBytes;
    if ((frames + (std::uint64_t) n) * (std::uint64_t) (numChannels * bytesPerSample) > limit)
        return ok = false;
    std::vector<unsigned char> bytes ((size_t) n * (size_t) (numChannels * bytesPerSample));
    size_t k = 0;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < numChannels; ++c)
        {
            // Little-endian IEEE values, as x86-64 and the WAV format both hold them.
            if (bytesPerSample == 4)
                std::memcpy (&bytes[k], &channels[c][i], 4);
            else
            {
                const double v = channels[c][i];
                std::memcpy (&bytes[k], &v, 8);
            }
            k += (size_t) bytesPerSample;
        }
    ok = std::fwrite (bytes.data(), 1, bytes.size(), file) == bytes.size();
    frames += (std::uint64_t) n;
    return ok;
}

bool FloatWavWriter::close()
{
    if (file == nullptr)
        return false;
    bool good = ok && std::fseek (file, 0, SEEK_END) == 0;
    if (good && ((frames * (std::uint64_t) (numChannels * bytesPerSample)) & 1) != 0)
        good = std::fputc (0, file) != EOF; // chunks are padded to an even size
    good = good && header() && std::fflush (file) == 0;
    // fclose stands first in the condition so that the file is closed even when an earlier step
    // failed.
    good = (std::fclose (file) == 0) && good;
    file = nullptr;
    return good;
}
} // namespace render
