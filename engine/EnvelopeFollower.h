#pragma once

#include <cmath>
#include <type_traits>

namespace corvex
{

/** Peak level of one or two channels with separate attack and release times, read as a
    linear level (through an output gain that glides over 1 ms) or in decibels. A
    slew-limited variant moves linearly instead of exponentially.

    Times are in milliseconds: the attack or release coefficient leaves 1 % of a step
    after the given time, the slew-limited variant covers a full-scale change of 1 in
    that time. The envelope arithmetic is double precision for both sample types.

    Usable at 44100 Hz (5 ms attack, 100 ms release) from construction; a new follower's
    gain glides from 0.01 to 1 over its first 44 readings. Nothing here allocates.
*/
template <typename SampleType>
class EnvelopeFollower
{
    static_assert (std::is_floating_point_v<SampleType>, "EnvelopeFollower needs float or double");

public:
    EnvelopeFollower() noexcept = default;

    //==============================================================================
    /** Adapts the follower to a rate in whole Hz with new times and output gain. The
        envelopes keep their values and the gain ramp restarts from its target. A rate
        of 0 or less gives increments of 1 and coefficients of 0 (the envelope follows
        the input).
    */
    void prepare (int newSampleRate, double newAttackMs, double newReleaseMs, double gain) noexcept;

    /** Clears both envelopes and recomputes the coefficients at the stored rate. */
    void recalculate() noexcept;

    /** Times of 0 or less become 0.01 ms. */
    void setAttack (double milliseconds) noexcept;
    void setRelease (double milliseconds) noexcept;

    /** Starts a 1 ms glide of the output gain; the current target changes nothing. */
    void setTargetGain (double gain) noexcept;

    //==============================================================================
    /** Peak update of channel 0; returns its envelope. */
    SampleType processSample (SampleType input) noexcept         { return processSample (0, input); }

    /** Peak update of channel 0 or 1; returns its envelope. */
    SampleType processSample (int channel, SampleType input) noexcept
    {
        auto& e = envelope[channel];
        const auto a = std::abs ((double) input);
        e = a + (e - a) * (a > e ? attackCoefficient : releaseCoefficient);
        return SampleType (e);
    }

    /** Feeds every second sample of count (those where count - j is even) to the peak
        update of channel 0, and of channel 1 unless mono. The coefficients stay those of
        the full rate.
    */
    void process (int count, const SampleType* const* channels, bool mono) noexcept
    {
        const auto numChannels = mono ? 1 : 2;

        for (int channel = 0; channel < numChannels; ++channel)
            for (int j = count & 1; j <= count - 2; j += 2)
                processSample (channel, channels[channel][j]);
    }

    /** Peak update of channel 0 times the next output gain value. */
    SampleType processGained (SampleType input) noexcept
    {
        const auto level = processSample (input);
        return level * nextGain();
    }

    /** Slew-limited update of channel 0: at most one increment per sample towards the
        input's magnitude, never beyond it. Returns the envelope.
    */
    SampleType processSlewLimited (SampleType input) noexcept
    {
        auto& e = envelope[0];
        const auto a = std::abs ((double) input);

        if (a > e)
        {
            const auto raised = e + attackIncrement;
            e = raised < a ? raised : a;
        }
        else
        {
            const auto lowered = e - releaseIncrement;
            e = lowered > a ? lowered : a;
        }

        return SampleType (e);
    }

    SampleType processSlewLimitedGained (SampleType input) noexcept
    {
        const auto level = processSlewLimited (input);
        return level * nextGain();
    }

    //==============================================================================
    // Each reading below takes one value of the output gain ramp.

    /** Mean of both channels times the gain, at most 1. */
    SampleType getLevel() noexcept
    {
        const auto level = 0.5 * (envelope[0] + envelope[1]) * (double) nextGain();
        return SampleType (level < 1.0 ? level : 1.0);
    }

    /** One channel times the gain, at most 1. */
    SampleType getChannelLevel (int channel) noexcept
    {
        const auto level = envelope[channel] * (double) nextGain();
        return SampleType (level < 1.0 ? level : 1.0);
    }

    /** One channel times the gain in dB, plus 3 dB: 3 above a level of 1, -97 at or below
        -100 dB.
    */
    SampleType getLevelDecibels (int channel) noexcept
    {
        const auto level = SampleType (envelope[channel] * (double) nextGain());

        if (level > SampleType (1))
            return SampleType (3);

        if (level <= SampleType (0))
            return SampleType (-97);

        const auto decibels = SampleType (20) * std::log10 (level);
        return decibels > SampleType (-100) ? decibels + SampleType (3) : SampleType (-97);
    }

    double getEnvelope (int channel) const noexcept          { return envelope[channel]; }
    double getAttackCoefficient() const noexcept             { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept            { return releaseCoefficient; }
    double getAttackIncrement() const noexcept               { return attackIncrement; }
    double getReleaseIncrement() const noexcept              { return releaseIncrement; }

private:
    SampleType nextGain() noexcept
    {
        if (countdown <= 0)
            return target;

        if (--countdown == 0)
            current = target;
        else
            current += step;

        return current;
    }

    static double validTime (double milliseconds) noexcept   { return milliseconds > 0.0 ? milliseconds : 0.01; }
    double coefficientFor (double milliseconds) const noexcept;
    double incrementFor (double milliseconds) const noexcept;

    double envelope[2] { 0.0, 0.0 };
    double attackCoefficient = 0.9793314582608171;
    double releaseCoefficient = 0.9989562887678463;
    double attackMs = 5.0;
    double releaseMs = 100.0;
    double attackIncrement = 1.0 / 220.5;
    double releaseIncrement = 1.0 / 4410.0;
    double sampleRate = 44100.0;
    double rampSampleRate = 44100.0;

    SampleType current = SampleType (0.01);
    SampleType target = SampleType (1);
    SampleType step = SampleType (0.0225);
    int countdown = 44;
    int rampLength = 44;
};

//==============================================================================
/** A small peak follower with exponential coefficients exp(-1 / (ms * fs * 0.001)), so a
    time is the time constant (a step reaches 63 %). Before setTimes() both coefficients
    are 0 and the envelope is the input's magnitude.
*/
template <typename SampleType>
class ExpEnvelopeFollower
{
    static_assert (std::is_floating_point_v<SampleType>, "ExpEnvelopeFollower needs float or double");

public:
    ExpEnvelopeFollower() noexcept = default;

    /** Takes the rate and clears the state; call setTimes() afterwards. */
    void prepare (double newSampleRate) noexcept              { sampleRate = newSampleRate; reset(); }

    /** Attack and release time constants in milliseconds, at the rate of prepare(). */
    void setTimes (SampleType attackMs, SampleType releaseMs) noexcept
    {
        attackCoefficient = SampleType (std::exp (-1.0 / ((double) attackMs * sampleRate * 0.001)));
        releaseCoefficient = SampleType (std::exp (-1.0 / ((double) releaseMs * sampleRate * 0.001)));
    }

    void reset() noexcept                                     { lastInput = envelope = SampleType (0); }

    SampleType processSample (SampleType input) noexcept
    {
        lastInput = std::abs (input);
        const auto a = (double) lastInput;
        const auto e = (double) envelope;
        envelope = SampleType (a + (e - a) * (double) (a > e ? attackCoefficient : releaseCoefficient));
        return envelope;
    }

private:
    double sampleRate = 44100.0;
    SampleType lastInput {}, envelope {}, attackCoefficient {}, releaseCoefficient {};
};

extern template class EnvelopeFollower<float>;
extern template class EnvelopeFollower<double>;
extern template class ExpEnvelopeFollower<float>;
extern template class ExpEnvelopeFollower<double>;

} // namespace corvex
