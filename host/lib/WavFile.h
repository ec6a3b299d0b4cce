#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvex::host
{

// Planar float audio: channels[c][i], every channel the same length.
struct AudioData
{
    uint32_t sampleRate = 48000;
    std::vector<std::vector<float>> channels;

    size_t getNumFrames() const { return channels.empty() ? 0 : channels[0].size(); }
    uint32_t getNumChannels() const { return (uint32_t) channels.size(); }
};

enum class WavFormat
{
    pcm16,
    pcm24,
    float32
};

// RIFF/WAVE, 16/24-bit PCM or 32-bit float (also WAVE_FORMAT_EXTENSIBLE),
// mono or stereo. Unknown chunks are skipped. False with *error set on a
// missing, truncated or unsupported file.
bool readWav (const std::string& path, AudioData& audio, std::string* error = nullptr);
bool readWavFromMemory (const std::vector<uint8_t>& bytes, AudioData& audio, std::string* error = nullptr);

// Writes 1 or 2 channels; PCM samples are clipped to [-1, 1].
bool writeWav (const std::string& path, const AudioData& audio, WavFormat format, std::string* error = nullptr);
std::vector<uint8_t> writeWavToMemory (const AudioData& audio, WavFormat format);

} // namespace corvex::host
