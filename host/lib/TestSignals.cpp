/*
 * Builds test signals in memory by making silence of the wanted size, filling the first channel
 * and copying it to the others. The results depend on the arguments alone, noise included, so
 * tests can repeat them. With zero channels the generators return early, before touching channel
 * 0.
 */
#include "TestSignals.h"

#include <cmath>

namespace corvex::host
{

namespace
{
    AudioData makeSilence (uint32_t sampleRate, double seconds, uint32_t numChannels)
    {
        AudioData audio;
        audio.sampleRate = sampleRate;
        // Rounds to the nearest frame, so 0.1 s at 44100 Hz gives 4410. Zero, negative and NaN
        // durations fail the comparison and give empty channels.
        const auto frames = seconds > 0.0 ? (size_t) std::llround (seconds * sampleRate) : 0;
        audio.channels.assign (numChannels, std::vector<float> (frames, 0.0f));
        return audio;
    }

    void copyFirstChannelToOthers (AudioData& audio)
    {
        for (size_t c = 1; c < audio.channels.size(); ++c)
            audio.channels[c] = audio.channels[0];
    }
} // namespace

AudioData makeClicks (uint32_t sampleRate, double seconds, uint32_t numChannels,
                      double intervalSeconds, float amplitude)
{
    auto audio = makeSilence (sampleRate, seconds, numChannels);
    if (numChannels == 0)
        return audio;

    auto& first = audio.channels[0];
    // Kept fractional so that it is rounded per click. An interval below one sample, such as
    // 0.00001 s at 44100 Hz (0.441 samples), also yields one click; without that exit an interval
    // of 0 would loop forever.
    const double interval = intervalSeconds * sampleRate;
    for (uint64_t k = 0;; ++k)
    {
        // Multiplying by k instead of adding up rounded steps stops drift: at 11025 Hz and 0.5 s
        // the interval is 5512.5, and clicks land on 0, 5513, 11025 and 16538.
        const auto index = (size_t) std::llround ((double) k * interval);
        if (index >= first.size())
            break;
        first[index] = amplitude;
        // A zero or negative interval gives the single click at 0.
        if (interval < 1.0)
            break;
    }
    copyFirstChannelToOthers (audio);
    return audio;
}

AudioData makeSine (uint32_t sampleRate, double seconds, uint32_t numChannels,
                    double frequency, float amplitude)
{
    auto audio = makeSilence (sampleRate, seconds, numChannels);
    if (numChannels == 0)
        return audio;

    constexpr double twoPi = 6.283185307179586476925;
    const double step = twoPi * frequency / sampleRate;
    auto& first = audio.channels[0];
    // The phase comes from the index, not from a running sum, so rounding errors don't build up
    // over long signals. The first sample is 0.
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = amplitude * (float) std::sin (step * (double) i);
    copyFirstChannelToOthers (audio);
    return audio;
}

AudioData makeNoise (uint32_t sampleRate, double seconds, uint32_t numChannels,
                     float amplitude, uint32_t seed)
{
    auto audio = makeSilence (sampleRate, seconds, numChannels);
    if (numChannels == 0)
        return audio;

    // Own generator (splitmix64) so the noise is the same with every
    // standard library.
    uint64_t state = seed;
    auto next = [&state]
    {
        // The state advances by a fixed odd step and wraps modulo 2^64, so a seed of 0 works like
        // any other.
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    };

    for (auto& sample : audio.channels[0])
    {
        // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53.
        const double unit = (double) (next() >> 11) * (1.0 / 9007199254740992.0); // [0, 1)
        // Maps 0 to -amplitude, 0.5 to 0 and 0.75 to half the amplitude. Rounding to float can
        // turn the largest values into exactly +amplitude.
        sample = amplitude * (float) (2.0 * unit - 1.0);
    }
    copyFirstChannelToOthers (audio);
    return audio;
}

} // namespace corvex::host
