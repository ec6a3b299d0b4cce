#pragma once

#include "WavFile.h"

#include <cstdint>

namespace corvex::host
{

// Generated input signals, the same on every channel.

// Single-sample clicks of `amplitude`, the first at sample 0, then every
// intervalSeconds.
AudioData makeClicks (uint32_t sampleRate, double seconds, uint32_t numChannels,
                      double intervalSeconds = 1.0, float amplitude = 1.0f);

AudioData makeSine (uint32_t sampleRate, double seconds, uint32_t numChannels,
                    double frequency = 440.0, float amplitude = 0.5f);

// Uniform white noise in [-amplitude, amplitude]; the same seed gives the same noise.
AudioData makeNoise (uint32_t sampleRate, double seconds, uint32_t numChannels,
                     float amplitude = 0.5f, uint32_t seed = 1);

} // namespace corvex::host
