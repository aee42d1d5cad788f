/*
 * Reads and writes sound files through libsndfile, converting between its interleaved frames and
 * one float array per channel. PCM passes through ints so that the scaling is done here, other
 * encodings pass as floats, and little-endian float WAV output goes to FloatWavWriter instead.
 * Errors are not thrown: a call fails and the text is kept in message. Output is opened, written
 * in blocks and then closed, and the result of close must be checked because it can fail after
 * good writes.
 */
#include "tools/render/SoundFile.h"

#include <cmath>

namespace render
{
namespace
{
juce::String majorName (int format)
{
    SF_FORMAT_INFO info{};
    info.format = format & SF_FORMAT_TYPEMASK;
    if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) == 0 && info.extension != nullptr)
        return juce::String (info.extension).toUpperCase();
    return "format 0x" + juce::String::toHexString (format & SF_FORMAT_TYPEMASK);
}
} // namespace

// Returns 0 for anything that is not plain PCM. read, write and describeFormat use that 0 to
// choose the float path or another description.
int pcmBits (int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
        return 32;
    default:
        return 0;
    }
}

juce::String describeFormat (int format)
{
    const int sub = format & SF_FORMAT_SUBMASK;
    juce::String kind;
    if (const int bits = pcmBits (format); bits > 0)
        kind = "PCM " + juce::String (bits) + "-bit";
    else if (sub == SF_FORMAT_FLOAT)
        kind = "32-bit float";
    else if (sub == SF_FORMAT_DOUBLE)
        kind = "64-bit float";
    else
    {
        // For other encodings the name comes from libsndfile, with the raw code in hex if it does
        // not know the value.
        SF_FORMAT_INFO info{};
        info.format = sub;
        kind = sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) == 0 && info.name != nullptr
                   ? juce::String (info.name)
                   : "encoding 0x" + juce::String::toHexString (sub);
    }
    auto major = majorName (format);
    if (major == "OGA" || major == "OGG")
        major = "OGG";
    return major + ", " + kind;
}

SoundFileIn::SoundFileIn (const juce::File& file)
{
    handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &fileInfo);
    // No handle exists after a failed open, so libsndfile is asked with a null one, which gives
    // the error of that last attempt.
    if (handle == nullptr)
        message = sf_strerror (nullptr);
}

SoundFileIn::~SoundFileIn()
{
    if (handle != nullptr)
        sf_close (handle);
}

// Returns the frames read, which can be fewer than n, and 0 at the end. The file must be open, and
// channels needs one pointer for each channel of the file.
int SoundFileIn::read (float* const* channels, int n)
{
    const int c = fileInfo.channels;
    // Capacity counts frames, not samples. The buffers only grow, so a steady block size allocates
    // once.
    if (n > capacity)
    {
        ints.realloc ((size_t) n * (size_t) c);
        floats.realloc ((size_t) n * (size_t) c);
        capacity = n;
    }
    if (const int bits = pcmBits (fileInfo.format); bits > 0)
    {
        // libsndfile left-justifies every PCM width in an int: s * 2^(32 - b); / 2^31 = s / 2^(b-1).
        const auto got = (int) sf_readf_int (handle, ints, n);
        // A 16-bit sample of 16384 arrives as 16384 * 65536 = 1073741824 and becomes 0.5. Up to 24
        // bits the float holds the value exactly; 32-bit samples are rounded.
        for (int i = 0; i < got; ++i)
            for (int ch = 0; ch < c; ++ch)
                channels[ch][i] = (float) ((double) ints[(size_t) (i * c + ch)] * (1.0 / 2147483648.0));
        return got;
    }
    const auto got = (int) sf_readf_float (handle, floats, n);
    for (int i = 0; i < got; ++i)
        for (int ch = 0; ch < c; ++ch)
            channels[ch][i] = floats[(size_t) (i * c + ch)];
    return got;
}

SoundFileOut::SoundFileOut (int fd, int format, int channels, int sampleRate)
    : numChannels (channels), bits (pcmBits (format))
{
    const int sub = format & SF_FORMAT_SUBMASK;
    // Only the plain WAV container in little-endian order matches; big-endian float WAV falls
    // through to libsndfile below.
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV &&
        (sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE) && (format & SF_FORMAT_ENDMASK) != SF_ENDIAN_BIG)
    {
        floatWav = std::make_unique<FloatWavWriter> (::fdopen (fd, "wb"), channels, sampleRate,
                                                     sub == SF_FORMAT_DOUBLE ? 64 : 32);
        if (! floatWav->isOpen())
        {
            message = "cannot start the file";
            floatWav.reset();
        }
        return;
    }
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    // SF_TRUE hands the descriptor to libsndfile, which closes it together with the handle.
    handle = sf_open_fd (fd, SFM_WRITE, &info, SF_TRUE);
    if (handle == nullptr)
    {
        message = sf_strerror (nullptr);
        return;
    }
    // PCM needs no clipping from libsndfile, since write limits the samples itself and counts
    // them.
    if (bits == 0)
    {
        sf_command (handle, SFC_SET_CLIPPING, nullptr, SF_TRUE); // only for encodings of limited range
        if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS)
        {
            double quality = 0.9; // libsndfile's 0..1 scale, near Vorbis q8
            sf_command (handle, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof (quality));
        }
    }
}

SoundFileOut::~SoundFileOut()
{
    // Only for a file that was not closed explicitly, as when a render is abandoned; the result is
    // ignored.
    if (handle != nullptr)
        sf_close (handle);
}

bool SoundFileOut::write (const float* const* channels, int n)
{
    if (floatWav != nullptr)
    {
        // The message stays set, so after one failed write the later ones return false too.
        if (! floatWav->write (channels, n))
            message = "write failed (disk full, or past the 4 GiB a WAV file can hold)";
        return message.isEmpty();
    }
    const int c = numChannels;
    if (n > capacity)
    {
        ints.realloc ((size_t) n * (size_t) c);
        floats.realloc ((size_t) n * (size_t) c);
        capacity = n;
    }
    sf_count_t written = 0;
    if (bits > 0)
    {
        // For 16 bits scale is 32768 and the range is -32768..32767. A sample of 1.0 becomes
        // 32768, is counted as clipped and stored as 32767, while -1.0 fits exactly. The scale is
        // the inverse of the one in read, so unchanged 16-bit samples come back as the same
        // integers.
        const double scale = std::ldexp (1.0, bits - 1);
        const double top = scale - 1.0, bottom = -scale;
        const int shift = 32 - bits;
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < c; ++ch)
            {
                const float x = channels[ch][i];
                double q = std::nearbyint ((double) x * scale);
                // Written as a negation because comparisons with NaN are false: a NaN enters this
                // branch, fails both tests below, and is counted as clipped.
                if (! (q <= top && q >= bottom))
                {
                    ++clipped;
                    q = q > top ? top : (q < bottom ? bottom : 0.0); // NaN as silence
                }
                // Moves the value to the top bits, where libsndfile expects it: -1 in 16 bits
                // becomes -65536. Multiplying in 64 bits avoids shifting a negative number.
                ints[(size_t) (i * c + ch)] = (int) (std::int64_t (q) * (std::int64_t (1) << shift));
            }
        written = sf_writef_int (handle, ints, n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < c; ++ch)
                floats[(size_t) (i * c + ch)] = channels[ch][i];
        written = sf_writef_float (handle, floats, n);
    }
    // A short count is an error even if part of the block was written, for example when the disk
    // is full.
    if (written != n)
    {
        message = sf_strerror (handle);
        return false;
    }
    return true;
}

// Can succeed only once, since it gives up the writer or handle; a further call returns false.
bool SoundFileOut::close()
{
    if (floatWav != nullptr)
    {
        const bool closed = floatWav->close();
        floatWav.reset();
        if (! closed)
            message = "cannot finish the file";
        return closed;
    }
    if (handle == nullptr)
        return false;
    sf_write_sync (handle);
    const int result = sf_close (handle);
    // Cleared before the result is examined, so the destructor cannot close the handle a second
    // time.
    handle = nullptr;
    if (result != 0)
    {
        // The handle is gone, so the text has to be looked up by error number.
        message = sf_error_number (result);
        return false;
    }
    return true;
}
} // namespace render
