/*
 * Tests the WAV reader and writer against each other and against files assembled byte by byte. The
 * small put helpers append to a byte vector, putChunk and riff wrap the result into a complete
 * file, and the reader then has to accept or refuse it. Refusals are checked for a reason in the
 * error text as well as for the failed result. Tests that touch the disk get their paths from
 * outputPath, which creates the folder first.
 */
#include "TestSignals.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

using namespace corvex::host;

namespace
{
    std::string outputPath (const std::string& name)
    {
        const std::filesystem::path folder = std::filesystem::path (CORVEX_TEST_OUTPUT_DIR) / "host";
        std::filesystem::create_directories (folder);
        return (folder / name).string();
    }

    // WAV numbers are little-endian, so the low byte goes first. put32 builds on this by writing
    // its low half before its high half.
    void put16 (std::vector<uint8_t>& b, uint16_t v)
    {
        b.push_back ((uint8_t) v);
        b.push_back ((uint8_t) (v >> 8));
    }
    void put32 (std::vector<uint8_t>& b, uint32_t v)
    {
        put16 (b, (uint16_t) v);
        put16 (b, (uint16_t) (v >> 16));
    }
    void putTag (std::vector<uint8_t>& b, const char* tag)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back ((uint8_t) tag[i]);
    }

    // The size field holds the length without padding, but an odd body is followed by a zero byte
    // to keep chunks on even offsets. A 5-byte body thus takes 4 + 4 + 5 + 1 = 14 bytes and still
    // declares 5.
    void putChunk (std::vector<uint8_t>& b, const char* tag, const std::vector<uint8_t>& body)
    {
        putTag (b, tag);
        put32 (b, (uint32_t) body.size());
        b.insert (b.end(), body.begin(), body.end());
        if (body.size() & 1)
            b.push_back (0);
    }

    // The size field counts the form tag and the chunks, but not the 8 bytes of the RIFF tag and
    // the size itself.
    std::vector<uint8_t> riff (const std::vector<uint8_t>& chunks)
    {
        std::vector<uint8_t> b;
        putTag (b, "RIFF");
        put32 (b, (uint32_t) (4 + chunks.size()));
        putTag (b, "WAVE");
        b.insert (b.end(), chunks.begin(), chunks.end());
        return b;
    }

    // Builds the basic 16-byte format body. Byte rate and frame size are derived from the
    // arguments: 2 channels at 96000 Hz and 24 bits give 576000 bytes per second and 6 bytes per
    // frame.
    std::vector<uint8_t> formatBody (uint16_t code, uint16_t channels, uint32_t rate, uint16_t bits)
    {
        std::vector<uint8_t> f;
        put16 (f, code);
        put16 (f, channels);
        put32 (f, rate);
        put32 (f, rate * channels * bits / 8);
        put16 (f, (uint16_t) (channels * bits / 8));
        put16 (f, bits);
        return f;
    }

    // Loops over the shape of the first argument, so the second must have at least as many
    // channels and frames. The caller asserts equal counts before it gets here.
    double maxDifference (const AudioData& a, const AudioData& b)
    {
        double worst = 0.0;
        for (size_t c = 0; c < a.channels.size(); ++c)
            for (size_t i = 0; i < a.getNumFrames(); ++i)
                worst = std::max (worst, (double) std::fabs (a.channels[c][i] - b.channels[c][i]));
        return worst;
    }
} // namespace

TEST (WavFile, RoundTripKeepsRateChannelsAndSamples)
{
    struct Case
    {
        WavFormat format;
        uint32_t channels;
        double tolerance;
        const char* name;
    };
    // PCM may be off by half a step through rounding: a 16-bit step is 1/32768 and a 24-bit step
    // 1/8388608. Floats are stored as they are, so they must match exactly.
    const Case cases[] = {
        { WavFormat::pcm16, 1, 0.5 / 32768.0, "pcm16-mono.wav" },
        { WavFormat::pcm16, 2, 0.5 / 32768.0, "pcm16-stereo.wav" },
        { WavFormat::pcm24, 1, 0.5 / 8388608.0, "pcm24-mono.wav" },
        { WavFormat::pcm24, 2, 0.5 / 8388608.0, "pcm24-stereo.wav" },
        { WavFormat::float32, 1, 0.0, "float-mono.wav" },
        { WavFormat::float32, 2, 0.0, "float-stereo.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Odd frame count (odd data size for mono 24-bit: padding byte) and
        // distinct channels, so interleaving mistakes show.
        auto audio = makeNoise (44100, 0.01, c.channels, 0.9f, 7);
        // Exactly -1 is the lowest value PCM can hold, so it must survive without clipping or
        // wrapping round.
        audio.channels[0].push_back (-1.0f);
        for (size_t ch = 1; ch < c.channels; ++ch)
        {
            audio.channels[ch].push_back (0.25f);
            // makeNoise gives its channels the same samples, so the second is scaled and inverted
            // to differ from the first. The added 0.25 becomes -0.125.
            for (auto& s : audio.channels[ch])
                s = -0.5f * s;
        }

        const auto path = outputPath (c.name);
        std::string error;
        ASSERT_TRUE (writeWav (path, audio, c.format, &error)) << error;
        AudioData back;
        ASSERT_TRUE (readWav (path, back, &error)) << error;

        EXPECT_EQ (back.sampleRate, 44100u);
        ASSERT_EQ (back.getNumChannels(), c.channels);
        ASSERT_EQ (back.getNumFrames(), audio.getNumFrames());
        EXPECT_LE (maxDifference (audio, back), c.tolerance);
        // Encoding the samples just read must give the same bytes again, so repeated saving causes
        // no drift.
        EXPECT_EQ (writeWavToMemory (back, c.format), writeWavToMemory (audio, c.format));
    }
}

TEST (WavFile, PcmClipsOutOfRangeSamples)
{
    AudioData audio;
    audio.channels = { { 1.5f, -2.0f, NAN } };
    for (const auto format : { WavFormat::pcm16, WavFormat::pcm24 })
    {
        AudioData back;
        ASSERT_TRUE (readWavFromMemory (writeWavToMemory (audio, format), back));
        // The highest 16-bit code reads back as 32767/32768, about 0.00003 below 1, hence the
        // tolerance. The negative limit is exact. NaN fails every comparison, so it needs a result
        // of its own, which is silence.
        EXPECT_NEAR (back.channels[0][0], 1.0f, 1.0e-4f);
        EXPECT_EQ (back.channels[0][1], -1.0f);
        EXPECT_EQ (back.channels[0][2], 0.0f);
    }
}

TEST (WavFile, ReadsExtensibleFormatAndSkipsUnknownChunks)
{
    // 24-bit stereo in WAVE_FORMAT_EXTENSIBLE, after an odd-sized LIST chunk.
    auto format = formatBody (0xfffe, 2, 96000, 24);
    // The 22 extra bytes are 2 for the valid bits, 4 for the speaker mask, 2 for the sub-format
    // code and the 14 of the tail.
    put16 (format, 22);         // extra bytes
    put16 (format, 24);         // valid bits
    put32 (format, 0x3);        // front left, front right
    put16 (format, 1);          // PCM sub-format
    const uint8_t tail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
    format.insert (format.end(), tail, tail + 14);

    // Samples are interleaved, low byte first. The first is 0x400000 = 4194304, and divided by
    // 8388608 that gives 0.5.
    const std::vector<uint8_t> samples = { 0x00, 0x00, 0x40,   // +0.5 left
                                           0x00, 0x00, 0xc0,   // -0.5 right
                                           0xff, 0xff, 0x7f,   // full scale left
                                           0x00, 0x00, 0x80 }; // -1 right
    std::vector<uint8_t> chunks;
    // A reader that forgets the padding byte after these five would look for the next tag one byte
    // too early.
    putChunk (chunks, "LIST", { 'I', 'N', 'F', 'O', 'x' });
    putChunk (chunks, "fmt ", format);
    putChunk (chunks, "junk", std::vector<uint8_t> (10, 0xee));
    putChunk (chunks, "data", samples);

    AudioData audio;
    std::string error;
    ASSERT_TRUE (readWavFromMemory (riff (chunks), audio, &error)) << error;
    EXPECT_EQ (audio.sampleRate, 96000u);
    ASSERT_EQ (audio.getNumChannels(), 2u);
    ASSERT_EQ (audio.getNumFrames(), 2u);
    EXPECT_EQ (audio.channels[0][0], 0.5f);
    EXPECT_EQ (audio.channels[1][0], -0.5f);
    // The largest positive code is one step short of 1, about 0.00000012 below it.
    EXPECT_NEAR (audio.channels[0][1], 1.0f, 1.0e-6f);
    EXPECT_EQ (audio.channels[1][1], -1.0f);
}

TEST (WavFile, RefusesTruncatedOrUnsupportedInput)
{
    const auto good = writeWavToMemory (makeSine (48000, 0.01, 2, 1000.0), WavFormat::pcm16);
    auto truncated = good;
    // The header still declares the full length, so the data chunk claims more bytes than are
    // left.
    truncated.resize (good.size() - 7);
    auto headerOnly = good;
    // 30 bytes are the 12-byte RIFF header, an 8-byte chunk header and 10 bytes of body, less than
    // the 16 a format needs.
    headerOnly.resize (30);

    std::vector<uint8_t> dataFirst;
    // Both chunks are well formed here; only their order is wrong.
    putChunk (dataFirst, "data", { 0, 0, 0, 0 });
    putChunk (dataFirst, "fmt ", formatBody (1, 1, 48000, 16));

    std::vector<uint8_t> noData;
    putChunk (noData, "fmt ", formatBody (1, 1, 48000, 16));

    // The 24 data bytes are a whole number of frames for each format passed in below, whose frames
    // take 1, 2, 4, 6 or 8 bytes. The refusal therefore comes from the format and not from a
    // partial frame.
    const auto withFormat = [] (std::vector<uint8_t> format)
    {
        std::vector<uint8_t> chunks;
        putChunk (chunks, "fmt ", format);
        putChunk (chunks, "data", std::vector<uint8_t> (24, 0));
        return riff (chunks);
    };

    // The form tag sits at offset 8, after the RIFF tag and the size. The rest stays valid.
    auto wrongForm = good;
    std::memcpy (wrongForm.data() + 8, "AVI ", 4);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        { "empty", {} },
        { "text", { 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!' } },
        { "not WAVE", wrongForm },
        { "truncated data", truncated },
        { "truncated header", headerOnly },
        { "data before format", riff (dataFirst) },
        { "no data", riff (noData) },
        { "8-bit PCM", withFormat (formatBody (1, 1, 48000, 8)) },
        { "32-bit PCM", withFormat (formatBody (1, 1, 48000, 32)) },
        { "64-bit float", withFormat (formatBody (3, 1, 48000, 64)) },
        { "3 channels", withFormat (formatBody (1, 3, 48000, 16)) },
        { "rate 0", withFormat (formatBody (1, 2, 0, 16)) },
        { "A-law", withFormat (formatBody (6, 1, 8000, 16)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AudioData audio;
        // A new string per case keeps an earlier message from passing for this one.
        std::string error;
        EXPECT_FALSE (readWavFromMemory (c.bytes, audio, &error));
        EXPECT_FALSE (error.empty());
    }

    AudioData audio;
    std::string error;
    EXPECT_FALSE (readWav (outputPath ("no-such-file.wav"), audio, &error));
    EXPECT_NE (error.find ("no-such-file.wav"), std::string::npos) << error;
}

TEST (WavFile, WriteRefusesWhatItCannotStore)
{
    AudioData none;
    AudioData three;
    three.channels.assign (3, std::vector<float> (4));
    AudioData ragged;
    // The channel count is fine here, but unequal lengths cannot be interleaved into whole frames.
    ragged.channels = { std::vector<float> (4), std::vector<float> (3) };

    for (const auto* audio : { &none, &three, &ragged })
    {
        // The memory writer reports failure only by an empty vector, the file writer by false and
        // a message, so both are checked.
        EXPECT_TRUE (writeWavToMemory (*audio, WavFormat::float32).empty());
        std::string error;
        EXPECT_FALSE (writeWav (outputPath ("refused.wav"), *audio, WavFormat::pcm16, &error));
        EXPECT_FALSE (error.empty());
    }
}
