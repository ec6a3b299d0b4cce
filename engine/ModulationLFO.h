#pragma once

#include "engine/FastMath.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <type_traits>
#include <vector>

namespace corvex
{

/** Low-frequency modulation source: sine, triangle, saw or square, with a skew that
    moves the midpoint of the cycle, one phase per channel and one output gain per
    channel that glides to its target (50 ms once reset() has run).

    Phases are kept in double precision for both sample types. prepare() is the only
    call that may allocate.
*/
template <typename SampleType>
class ModulationLFO
{
    static_assert (std::is_floating_point_v<SampleType>, "ModulationLFO needs float or double");

public:
    enum Shape
    {
        sine = 0,       // -cos: starts at -1
        triangle = 1,
        saw = 2,        // rises from -1 to 1
        square = 3      // +1 for the first half of the cycle
    };

    ModulationLFO() = default;

    //==============================================================================
    /** Frequency in Hz. */
    void setRate (SampleType newRateHz) noexcept
    {
        rate = newRateHz;
        phaseIncrement = (double) rate * twoPi / sampleRate;
    }

    /** One of Shape; any other number gives silence. */
    void setShape (int newShape) noexcept                   { shape = newShape; }

    /** Fraction of the cycle taken by its first half, 0..1 (0.5: no skew). 0 and 1 are
        safe: the warp never divides by zero.
    */
    void setSkew (SampleType newSkew) noexcept              { skew = newSkew; }

    /** Linear output gain; every channel glides to it. */
    void setGain (SampleType newGain) noexcept
    {
        targetGain = newGain;

        for (auto& gain : channelGains)
            gain.setTargetValue (newGain);
    }

    /** Phase of one channel in radians, clamped to [0, 2pi]. */
    void setPhase (int channel, double newPhase) noexcept   { phases[(size_t) channel] = clampPhase (newPhase); }

    SampleType getRate() const noexcept                     { return rate; }
    int getShape() const noexcept                           { return shape; }
    SampleType getSkew() const noexcept                     { return skew; }
    double getPhase (int channel) const noexcept            { return phases[(size_t) channel]; }

    /** The target gain of channel 0, or 1 before any channel exists. */
    SampleType getGain() const noexcept
    {
        return channelGains.empty() ? SampleType (1) : channelGains.front().getTargetValue();
    }

    //==============================================================================
    /** Takes the rate; a new channel count replaces every gain (at the target, without a
        ramp) and every phase; then recomputes the increment and calls reset (0).
    */
    void prepare (int /*maximumBlockSize*/, int numChannels, double newSampleRate)
    {
        sampleRate = newSampleRate;
        const auto channels = (size_t) juce::jmax (0, numChannels);

        if (channels != channelGains.size())
        {
            channelGains.assign (channels, juce::SmoothedValue<SampleType> {});

            for (auto& gain : channelGains)
            {
                gain.reset (0);
                gain.setCurrentAndTargetValue (targetGain);
            }

            phases.assign (channels, 0.0);
        }

        setRate (rate);
        reset (0.0);
    }

    /** Every gain jumps to its target and glides over 50 ms from now on; every phase
        becomes startPhase (clamped to [0, 2pi]).
    */
    void reset (double startPhase = 0.0) noexcept
    {
        for (auto& gain : channelGains)
            gain.reset (sampleRate, 0.05);

        const auto phase = clampPhase (startPhase);

        for (auto& p : phases)
            p = phase;
    }

    /** The next sample of one channel (channel < prepared channel count). */
    SampleType processSample (int channel) noexcept
    {
        auto& phase = phases[(size_t) channel];
        const auto value = shapeValue (shape, warp (phase, (double) skew));
        phase = advance (phase, phaseIncrement);
        return value * channelGains[(size_t) channel].getNextValue();
    }

    /** Overwrites a block with the signal, channel by channel. */
    void process (const juce::dsp::AudioBlock<SampleType>& block) noexcept
    {
        const auto numSamples = (int) block.getNumSamples();

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* data = block.getChannelPointer (channel);
            auto& phase = phases[channel];
            auto& gain = channelGains[channel];

            // At a gain of 0 only the phase moves on.
            if (! gain.isSmoothing() && gain.getTargetValue() == SampleType (0))
            {
                std::fill (data, data + numSamples, SampleType (0));

                for (int i = 0; i < numSamples; ++i)
                    phase = advance (phase, phaseIncrement);

                continue;
            }

            switch (shape)
            {
                case sine:      phase = fill<sine>     (data, numSamples, phase); break;
                case triangle:  phase = fill<triangle> (data, numSamples, phase); break;
                case saw:       phase = fill<saw>      (data, numSamples, phase); break;
                case square:    phase = fill<square>   (data, numSamples, phase); break;
                default:        phase = fill<-1>       (data, numSamples, phase); break;
            }

            gain.applyGain (data, numSamples);
        }
    }

private:
    static constexpr double pi = juce::MathConstants<double>::pi;
    static constexpr double twoPi = juce::MathConstants<double>::twoPi;

    /** Clamp to [0, 2pi]; not-a-number gives 0. */
    static double clampPhase (double p) noexcept    { return p > 0.0 ? (p < twoPi ? p : twoPi) : 0.0; }

    /** Phase plus increment, wrapped into [0, 2pi) in bounded time whatever the increment:
        one subtraction in the usual case, a remainder for huge or negative steps, and 0
        for a phase that is no longer a number.
    */
    static double advance (double phase, double increment) noexcept
    {
        auto p = phase + increment;

        if (p >= twoPi)
            p -= twoPi;

        if (p >= 0.0 && p < twoPi)
            return p;

        p = std::fmod (p, twoPi);

        if (p < 0.0)
            p += twoPi;

        return (p >= 0.0 && p < twoPi) ? p : 0.0;
    }

    /** The skewed phase: the first half of the shape (0..pi) takes the fraction k of the
        cycle. A phase of exactly 2pi maps to 2pi for every skew, so k = 1 never divides
        by zero.
    */
    static double warp (double p, double k) noexcept
    {
        if (k == 0.5)
            return p;

        if (p < twoPi * k)
            return p / (2.0 * k);

        const auto rest = twoPi - p;
        return rest > 0.0 ? twoPi - rest / (2.0 * (1.0 - k)) : twoPi;
    }

    static SampleType shapeValue (int shapeNumber, double theta) noexcept
    {
        switch (shapeNumber)
        {
            case sine:      return shapeValue<sine> (theta);
            case triangle:  return shapeValue<triangle> (theta);
            case saw:       return shapeValue<saw> (theta);
            case square:    return shapeValue<square> (theta);
            default:        return SampleType (0);
        }
    }

    template <int shapeNumber>
    static SampleType shapeValue (double theta) noexcept
    {
        if constexpr (shapeNumber == sine)
            return SampleType (-fastCos (theta));
        else if constexpr (shapeNumber == triangle)
            return SampleType (theta < pi ? 2.0 * theta / pi - 1.0 : 3.0 - 2.0 * theta / pi);
        else if constexpr (shapeNumber == saw)
            return SampleType (theta / pi - 1.0);
        else if constexpr (shapeNumber == square)
            return SampleType (theta < pi ? 1 : -1);
        else
            return SampleType (0);
    }

    template <int shapeNumber>
    double fill (SampleType* data, int numSamples, double phase) const noexcept
    {
        const auto k = (double) skew;
        const auto increment = phaseIncrement;

        for (int i = 0; i < numSamples; ++i)
        {
            data[i] = shapeValue<shapeNumber> (warp (phase, k));
            phase = advance (phase, increment);
        }

        return phase;
    }

    double sampleRate = 44100.0;
    SampleType rate = SampleType (1);
    SampleType skew = SampleType (0.5);
    int shape = sine;
    double phaseIncrement = twoPi / 44100.0;
    std::vector<juce::SmoothedValue<SampleType>> channelGains;
    SampleType targetGain = SampleType (1);
    std::vector<double> phases;
};

extern template class ModulationLFO<float>;
extern template class ModulationLFO<double>;

} // namespace corvex
