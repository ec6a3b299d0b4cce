#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <limits>
#include <type_traits>
#include <vector>

namespace corvex
{

/** White noise, uniform in [-1, 1), per channel, times a per-channel linear gain that
    glides to its target (50 ms once reset() has run).

    One generator serves every channel, so in a block channel 0 takes the first values
    and channel 1 the next. Each source seeds itself from the clock: two sources give
    different noise.

    Life cycle: construct, prepare(), reset(), then setGain() and processing in any
    order. prepare() is the only call that may allocate.
*/
template <typename SampleType>
class NoiseSource
{
    static_assert (std::is_floating_point_v<SampleType>, "NoiseSource needs float or double");

public:
    NoiseSource()                                   { random.setSeedRandomly(); }

    //==============================================================================
    /** Linear gain; every channel glides to it (or jumps, before reset() has run). */
    void setGain (SampleType newGain) noexcept
    {
        targetGain = newGain;

        for (auto& gain : channelGains)
            gain.setTargetValue (newGain);
    }

    SampleType getGain() const noexcept             { return targetGain; }

    //==============================================================================
    /** Takes the rate. A new channel count replaces every channel gain by one at the
        target, without a ramp; an unchanged count keeps the gains (and their glides).
    */
    void prepare (int /*maximumBlockSize*/, int numChannels, double newSampleRate)
    {
        sampleRate = newSampleRate;
        const auto channels = (size_t) juce::jmax (0, numChannels);

        if (channels != channelGains.size())
        {
            channelGains.assign (channels, juce::SmoothedValue<SampleType> {});

            for (auto& gain : channelGains)
                gain.setCurrentAndTargetValue (targetGain);
        }
    }

    /** Every gain jumps to its target and glides over 50 ms from now on. */
    void reset() noexcept
    {
        for (auto& gain : channelGains)
            gain.reset (sampleRate, 0.05);
    }

    //==============================================================================
    /** The next noise value of one channel times its next gain value. */
    SampleType processSample (int channel) noexcept
    {
        const auto value = nextValue();
        return value * channelGains[(size_t) channel].getNextValue();
    }

    /** Overwrites a block with gained noise. A channel held at a gain of 0 gets silence
        without stepping the generator (no one can tell: the seed comes from the clock).
    */
    void process (const juce::dsp::AudioBlock<SampleType>& block) noexcept
    {
        const auto numSamples = (int) block.getNumSamples();

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* data = block.getChannelPointer (channel);
            const auto& gain = channelGains[channel];

            if (! gain.isSmoothing() && gain.getTargetValue() == SampleType (0))
            {
                std::fill (data, data + numSamples, SampleType (0));
                continue;
            }

            for (int i = 0; i < numSamples; ++i)
                data[i] = nextValue();

            channelGains[channel].applyGain (data, numSamples);
        }
    }

    /** Adds gained noise to a block. */
    void processAdding (const juce::dsp::AudioBlock<SampleType>& block) noexcept
    {
        const auto numSamples = (int) block.getNumSamples();

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* data = block.getChannelPointer (channel);
            auto& gain = channelGains[channel];

            if (gain.isSmoothing())
            {
                for (int i = 0; i < numSamples; ++i)
                    data[i] += nextValue() * gain.getNextValue();
            }
            else
            {
                const auto g = gain.getTargetValue();

                for (int i = 0; i < numSamples; ++i)
                    data[i] += nextValue() * g;
            }
        }
    }

private:
    // Values within 2^-32 of 1 round to 1 in single precision; keep the range half-open.
    SampleType nextValue() noexcept
    {
        const auto value = SampleType (2.0 * random.nextDouble() - 1.0);
        return value < SampleType (1) ? value : largestBelowOne;
    }

    static constexpr SampleType largestBelowOne = SampleType (1) - std::numeric_limits<SampleType>::epsilon() / SampleType (2);

    double sampleRate = 44100.0;
    juce::Random random;
    SampleType targetGain = SampleType (1);
    std::vector<juce::SmoothedValue<SampleType>> channelGains;
};

extern template class NoiseSource<float>;
extern template class NoiseSource<double>;

} // namespace corvex
