#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <type_traits>
#include <vector>

namespace corvex
{

/** Second-order state-variable filter on the topology-preserving transform, with
    low-pass, band-pass, high-pass, all-pass and notch outputs.

    Usable at once with 44100 Hz, 1000 Hz, Q 1/sqrt(2) and two channels. prepare()
    sizes the state (the only call that may allocate); processing and setters never
    allocate. The tangent is taken in double precision for both sample types.

    There is no clamping: callers keep 0 < cutoff < fs/2 and resonance > 0.
*/
template <typename SampleType>
class MultiModeSVF
{
    static_assert (std::is_floating_point_v<SampleType>, "MultiModeSVF needs float or double");

public:
    enum Type
    {
        lowpass = 0,
        bandpass = 1,
        highpass = 2,
        allpass = 3,
        notch = 4
    };

    MultiModeSVF() { update(); }

    //==============================================================================
    /** 0 low-pass, 1 band-pass, 2 high-pass, 3 all-pass, 4 notch; any other number gives
        the low-pass output. Takes effect at the next sample and leaves the state alone.
    */
    void setType (int newType) noexcept                         { type = newType; }

    /** Cutoff in Hz; recomputes the coefficients at once. */
    void setCutoffFrequency (SampleType newCutoffHz) noexcept
    {
        cutoffFrequency = newCutoffHz;
        update();
    }

    /** The Q (1/sqrt(2) has no resonant peak); recomputes the coefficients at once. */
    void setResonance (SampleType newResonance) noexcept
    {
        resonance = newResonance;
        update();
    }

    int getType() const noexcept                                { return type; }
    SampleType getCutoffFrequency() const noexcept              { return cutoffFrequency; }
    SampleType getResonance() const noexcept                    { return resonance; }

    //==============================================================================
    /** Sizes both states for numChannels, takes the rate, recomputes and clears. */
    void prepare (int /*maximumBlockSize*/, int numChannels, double newSampleRate)
    {
        sampleRate = newSampleRate;
        const auto channels = (size_t) juce::jmax (0, numChannels);
        s1.assign (channels, SampleType (0));
        s2.assign (channels, SampleType (0));
        update();
        reset();
    }

    /** Sets both states of every channel to the given value. */
    void reset (SampleType newValue = SampleType (0)) noexcept
    {
        for (auto& s : s1)  s = newValue;
        for (auto& s : s2)  s = newValue;
    }

    /** Filters one sample of one channel (channel < prepared channel count). */
    SampleType processSample (int channel, SampleType input) noexcept
    {
        auto& z1 = s1[(size_t) channel];
        auto& z2 = s2[(size_t) channel];

        const auto yHP = h * (input - gPlusR2 * z1 - z2);
        const auto yBP = g * yHP + z1;
        z1 = g * yHP + yBP;
        const auto yLP = g * yBP + z2;
        z2 = g * yBP + yLP;

        switch (type)
        {
            case bandpass:  return yBP;
            case highpass:  return yHP;
            case allpass:   return yLP - R2 * yBP + yHP;
            case notch:     return yLP + yHP;
            default:        return yLP;
        }
    }

    /** Filters a block in place (its channel count within the prepared one). */
    void process (const juce::dsp::AudioBlock<SampleType>& block) noexcept
    {
        const auto numSamples = (int) block.getNumSamples();

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* data = block.getChannelPointer (channel);

            switch (type)
            {
                case bandpass:  run<bandpass> (data, numSamples, channel); break;
                case highpass:  run<highpass> (data, numSamples, channel); break;
                case allpass:   run<allpass>  (data, numSamples, channel); break;
                case notch:     run<notch>    (data, numSamples, channel); break;
                default:        run<lowpass>  (data, numSamples, channel); break;
            }
        }
    }

private:
    void update() noexcept
    {
        const auto gd = std::tan (juce::MathConstants<double>::pi * (double) cutoffFrequency / sampleRate);
        const auto r2 = 1.0 / (double) resonance;
        g = SampleType (gd);
        R2 = SampleType (r2);
        gPlusR2 = SampleType (gd + r2);
        h = SampleType (1.0 / (1.0 + gd * (gd + r2)));
    }

    template <int outputType>
    void run (SampleType* data, int numSamples, size_t channel) noexcept
    {
        auto z1 = s1[channel];
        auto z2 = s2[channel];
        const auto gain = g, damping = gPlusR2, norm = h, r2 = R2;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto yHP = norm * (data[i] - damping * z1 - z2);
            const auto yBP = gain * yHP + z1;
            z1 = gain * yHP + yBP;
            const auto yLP = gain * yBP + z2;
            z2 = gain * yBP + yLP;

            if constexpr (outputType == bandpass)       data[i] = yBP;
            else if constexpr (outputType == highpass)  data[i] = yHP;
            else if constexpr (outputType == allpass)   data[i] = yLP - r2 * yBP + yHP;
            else if constexpr (outputType == notch)     data[i] = yLP + yHP;
            else                                        data[i] = yLP;
        }

        s1[channel] = z1;
        s2[channel] = z2;
    }

    SampleType g = 0, h = 0, R2 = 0, gPlusR2 = 0;
    // Two silent channels until prepare() says otherwise.
    std::vector<SampleType> s1 = std::vector<SampleType> (2, SampleType (0));
    std::vector<SampleType> s2 = std::vector<SampleType> (2, SampleType (0));
    double sampleRate = 44100.0;
    int type = lowpass;
    SampleType cutoffFrequency = SampleType (1000);
    SampleType resonance = SampleType (0.70710677);
};

extern template class MultiModeSVF<float>;
extern template class MultiModeSVF<double>;

} // namespace corvex
