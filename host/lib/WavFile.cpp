/*
 * Converts between WAV bytes and one float vector per channel. Reading walks the RIFF chunks,
 * validates the format chunk and then decodes the data chunk; writing computes the sizes up front
 * and appends the chunks in order. The file functions wrap the in-memory ones and add I/O errors.
 * Numbers are put together byte by byte, so the host's byte order doesn't matter.
 */
#include "WavFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace corvex::host
{

namespace
{
    constexpr uint16_t formatPcm = 1;
    constexpr uint16_t formatFloat = 3;
    constexpr uint16_t formatExtensible = 0xfffe;

    // Bytes 2..15 of every WAVE_FORMAT_EXTENSIBLE sub-format GUID; bytes 0..1
    // carry the plain format code.
    constexpr uint8_t guidTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

    bool fail (std::string* error, const std::string& message)
    {
        if (error != nullptr)
            *error = message;
        return false;
    }

    // Little-endian: bytes 0x44 0xAC give 0xAC44, which is 44100.
    uint16_t readU16 (const uint8_t* p) { return (uint16_t) (p[0] | (p[1] << 8)); }
    uint32_t readU32 (const uint8_t* p)
    {
        // Each byte is widened before shifting, as a byte of 0x80 or more shifted by 24 would not
        // fit a signed int.
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }

    void putU16 (std::vector<uint8_t>& out, uint16_t v)
    {
        out.push_back ((uint8_t) (v & 0xff));
        out.push_back ((uint8_t) (v >> 8));
    }
    void putU32 (std::vector<uint8_t>& out, uint32_t v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back ((uint8_t) ((v >> shift) & 0xff));
    }
    void putTag (std::vector<uint8_t>& out, const char* tag) { out.insert (out.end(), tag, tag + 4); }

    // After a successful parseFormat, code is plain PCM or float (an extensible header has been
    // resolved), channels is 1 or 2 and blockAlign is not 0. The decoding code relies on this.
    struct Format
    {
        uint16_t code = 0;
        uint16_t channels = 0;
        uint32_t sampleRate = 0;
        uint16_t blockAlign = 0;
        uint16_t bits = 0;
    };

    bool parseFormat (const uint8_t* p, uint32_t size, Format& format, std::string* error)
    {
        if (size < 16)
            return fail (error, "WAV format chunk is too short");

        // Fields sit at fixed offsets in the chunk. Bytes 8 to 11, the byte rate, are skipped
        // because nothing here needs them.
        format.code = readU16 (p);
        format.channels = readU16 (p + 2);
        format.sampleRate = readU32 (p + 4);
        format.blockAlign = readU16 (p + 12);
        format.bits = readU16 (p + 14);

        if (format.code == formatExtensible)
        {
            // An extensible chunk is 16 basic bytes, a 2-byte extension size and 22 bytes of
            // extension, 40 in all.
            if (size < 40 || readU16 (p + 16) < 22)
                return fail (error, "WAV extensible format chunk is too short");
            // The sub-format follows the 16 basic bytes, the extension size (2), the valid bits
            // (2) and the channel mask (4): 16 + 2 + 2 + 4 = 24.
            const uint8_t* guid = p + 24;
            if (std::memcmp (guid + 2, guidTail, sizeof (guidTail)) != 0)
                return fail (error, "unsupported WAV extensible sub-format");
            // Replacing the code lets the checks below and decodeSample treat extensible files
            // like plain ones.
            format.code = readU16 (guid);
        }

        const bool supported = (format.code == formatPcm && (format.bits == 16 || format.bits == 24))
                               || (format.code == formatFloat && format.bits == 32);
        if (! supported)
            return fail (error, "unsupported WAV sample format (code " + std::to_string (format.code) + ", "
                                    + std::to_string (format.bits) + " bits); 16/24-bit PCM or 32-bit float only");
        if (format.channels < 1 || format.channels > 2)
            return fail (error, "unsupported WAV channel count " + std::to_string (format.channels)
                                    + "; mono or stereo only");
        if (format.sampleRate == 0)
            return fail (error, "WAV sample rate is 0");
        // Samples must be tightly packed: 24-bit stereo needs 2 * 3 = 6 bytes a frame, so 24-bit
        // samples in 4-byte slots are refused. It also guarantees a non-zero divisor when frames
        // are counted.
        if (format.blockAlign != format.channels * (format.bits / 8))
            return fail (error, "inconsistent WAV block size");
        return true;
    }

    float decodeSample (const uint8_t* p, const Format& format)
    {
        if (format.code == formatFloat)
        {
            // Copies the bit pattern unchanged, so float files keep values beyond 1.0 and NaN.
            const uint32_t bits = readU32 (p);
            float value;
            std::memcpy (&value, &bits, sizeof (value));
            return value;
        }
        if (format.bits == 16)
            return (float) (int16_t) readU16 (p) / 32768.0f;

        int32_t v = (int32_t) ((uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16));
        // Extends the sign from bit 23: bytes FF FF FF read as 16777215, and subtracting 16777216
        // gives -1.
        if (v & 0x800000)
            v -= 0x1000000;
        return (float) v / 8388608.0f;
    }

    int32_t toPcm (float sample, double scale)
    {
        // NaN becomes silence rather than an arbitrary integer.
        const double x = std::isnan (sample) ? 0.0 : std::clamp ((double) sample, -1.0, 1.0);
        // The positive limit is one step short of scale: at 32768, 0.5 becomes 16384 and -1.0
        // becomes -32768, but 1.0 is held at 32767. Dividing by the same scale when decoding means
        // PCM samples survive a read and a write at the same depth unchanged.
        return (int32_t) std::clamp (std::lround (x * scale), -(long) scale, (long) scale - 1);
    }
} // namespace

// Sets `audio` just before returning true; on failure the caller's data is unchanged.
bool readWavFromMemory (const std::vector<uint8_t>& bytes, AudioData& audio, std::string* error)
{
    const size_t total = bytes.size();
    const uint8_t* data = bytes.data();

    // The length test comes first so the comparisons stay inside the buffer. The RIFF size in
    // bytes 4 to 7 is not checked; the real buffer length sets the limits.
    if (total < 12 || std::memcmp (data, "RIFF", 4) != 0 || std::memcmp (data + 8, "WAVE", 4) != 0)
        return fail (error, "not a RIFF/WAVE file");

    Format format;
    bool haveFormat = false;
    size_t pos = 12;

    // Fewer than 8 bytes left cannot hold a chunk header, so such a tail is ignored.
    while (pos + 8 <= total)
    {
        const uint8_t* chunk = data + pos;
        const uint32_t size = readU32 (chunk + 4);
        const size_t bodyStart = pos + 8;
        const bool isFormat = std::memcmp (chunk, "fmt ", 4) == 0;
        const bool isData = std::memcmp (chunk, "data", 4) == 0;

        // The loop condition ensures bodyStart <= total, so the subtraction cannot wrap, whatever
        // size the chunk claims.
        if (size > total - bodyStart)
            return fail (error, std::string ("truncated WAV file (") + (isData ? "data" : "chunk")
                                    + " runs past the end of the file)");

        // Chunks other than these two are stepped over. Decoding stops at the first data chunk, so
        // anything after it is not looked at.
        if (isFormat)
        {
            if (! parseFormat (data + bodyStart, size, format, error))
                return false;
            haveFormat = true;
        }
        else if (isData)
        {
            // Without the format the sample width and channel count are unknown, so the order of
            // these chunks matters.
            if (! haveFormat)
                return fail (error, "WAV data chunk comes before the format chunk");
            if (size % format.blockAlign != 0)
                return fail (error, "truncated WAV file (partial sample frame)");

            // An empty data chunk is valid and gives channels with 0 frames.
            const size_t frames = size / format.blockAlign;
            const size_t bytesPerSample = format.bits / 8;
            AudioData result;
            result.sampleRate = format.sampleRate;
            result.channels.assign (format.channels, std::vector<float> (frames));
            const uint8_t* p = data + bodyStart;
            // Samples are interleaved by frame: in a stereo file, left 0, right 0, left 1, right
            // 1. The pointer moves on one sample in the inner loop.
            for (size_t i = 0; i < frames; ++i)
                for (uint16_t c = 0; c < format.channels; ++c, p += bytesPerSample)
                    result.channels[c][i] = decodeSample (p, format);
            audio = std::move (result);
            return true;
        }

        // Chunks are padded to an even size.
        pos = bodyStart + size + (size & 1u);
    }

    if (! haveFormat)
        return fail (error, "WAV file has no format chunk");
    return fail (error, "WAV file has no data chunk");
}

bool readWav (const std::string& path, AudioData& audio, std::string* error)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return fail (error, "cannot open WAV file '" + path + "': " + std::strerror (errno));

    // The extra parentheses around the first argument stop this line from being parsed as a
    // function declaration.
    std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return fail (error, "cannot read WAV file '" + path + "'");

    // Collected locally so the path can be put in front, even when the caller passed no error
    // string.
    std::string message;
    if (! readWavFromMemory (bytes, audio, &message))
        return fail (error, "'" + path + "': " + message);
    return true;
}

// An empty vector means failure; valid audio with 0 frames still produces headers, so the two
// can't be confused.
std::vector<uint8_t> writeWavToMemory (const AudioData& audio, WavFormat format)
{
    const uint32_t numChannels = audio.getNumChannels();
    if (numChannels < 1 || numChannels > 2 || audio.sampleRate == 0)
        return {};
    const size_t frames = audio.getNumFrames();
    // Interleaving reads the same index from each channel, so unequal lengths are refused.
    for (const auto& channel : audio.channels)
        if (channel.size() != frames)
            return {};

    const bool isFloat = format == WavFormat::float32;
    const uint16_t bits = format == WavFormat::pcm16 ? 16 : (format == WavFormat::pcm24 ? 24 : 32);
    const uint16_t blockAlign = (uint16_t) (numChannels * bits / 8);
    const uint64_t dataSize = (uint64_t) frames * blockAlign;
    // Float uses the longer form with a 2-byte extension size, and a 12-byte fact chunk (8 header,
    // 4 body).
    const uint32_t formatSize = isFloat ? 18 : 16;
    const uint32_t factSize = isFloat ? 12 : 0;
    // Counts everything after the first 8 bytes, pad included. One frame of 24-bit mono has 3 data
    // bytes: 4 + 24 + 0 + 8 + 3 + 1 = 40, a file of 48 bytes.
    const uint64_t riffSize = 4 + (8 + formatSize) + factSize + 8 + dataSize + (dataSize & 1u);
    // The size field has 32 bits. The sum is done in 64 so that it can exceed the limit instead of
    // wrapping, and passing this test makes the later casts of dataSize lossless.
    if (riffSize > 0xffffffffu)
        return {};

    std::vector<uint8_t> out;
    out.reserve ((size_t) riffSize + 8);
    putTag (out, "RIFF");
    putU32 (out, (uint32_t) riffSize);
    putTag (out, "WAVE");

    putTag (out, "fmt ");
    putU32 (out, formatSize);
    putU16 (out, isFloat ? formatFloat : formatPcm);
    putU16 (out, (uint16_t) numChannels);
    putU32 (out, audio.sampleRate);
    putU32 (out, audio.sampleRate * blockAlign);
    putU16 (out, blockAlign);
    putU16 (out, bits);
    if (isFloat)
    {
        putU16 (out, 0); // no extra format bytes
        putTag (out, "fact");
        putU32 (out, 4);
        putU32 (out, (uint32_t) frames);
    }

    putTag (out, "data");
    // The stated size leaves out the pad byte, as RIFF requires; readWavFromMemory adds it back
    // when stepping over a chunk.
    putU32 (out, (uint32_t) dataSize);
    for (size_t i = 0; i < frames; ++i)
    {
        for (uint32_t c = 0; c < numChannels; ++c)
        {
            const float sample = audio.channels[c][i];
            if (isFloat)
            {
                // Float samples are stored bit for bit, without the clamping and NaN handling that
                // toPcm applies.
                uint32_t raw;
                std::memcpy (&raw, &sample, sizeof (raw));
                putU32 (out, raw);
            }
            else if (bits == 16)
            {
                putU16 (out, (uint16_t) (int16_t) toPcm (sample, 32768.0));
            }
            else
            {
                // Negative values turn into two's complement, and the low three bytes are the
                // 24-bit form: -1 is 0xFFFFFFFF and stores FF FF FF.
                const auto v = (uint32_t) toPcm (sample, 8388608.0);
                out.push_back ((uint8_t) (v & 0xff));
                out.push_back ((uint8_t) ((v >> 8) & 0xff));
                out.push_back ((uint8_t) ((v >> 16) & 0xff));
            }
        }
    }
    // Odd sizes arise just for 24-bit mono with an odd number of frames.
    if (dataSize & 1u)
        out.push_back (0);
    return out;
}

bool writeWav (const std::string& path, const AudioData& audio, WavFormat format, std::string* error)
{
    // Encoding comes before opening, because opening truncates: audio that can't be encoded leaves
    // an existing file as it was.
    const auto bytes = writeWavToMemory (audio, format);
    if (bytes.empty())
        return fail (error, "cannot write WAV: need 1 or 2 channels of equal length and a sample rate above 0");

    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    if (! out)
        return fail (error, "cannot create WAV file '" + path + "': " + std::strerror (errno));
    out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
    // Closing flushes buffered bytes, so a late failure such as a full disk shows up in the check
    // that follows.
    out.close();
    if (! out)
        return fail (error, "cannot write WAV file '" + path + "'");
    return true;
}

} // namespace corvex::host
