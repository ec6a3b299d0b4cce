#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <type_traits>
#include <vector>

namespace corvex
{

/** First-order filter built on the topology-preserving transform (a trapezoidal
    integrator with a prewarped gain), with low-pass, high-pass and all-pass outputs.

    Usable at once with 44100 Hz, 1000 Hz and two channels. prepare() sizes the state
    (the only call that may allocate); processing and setters never allocate.

    There is no clamping: callers keep 0 < cutoff < fs/2.
*/
/** One step of the filter's trapezoidal integrator on a sample, or on every lane of a
    vector: returns the lowpass output and moves the state on. Everything that runs this
    filter's arithmetic elsewhere takes it from here.
*/
template <typename Value, typename Gain>
inline Value tptLowpassStep (Value& state, Value input, Gain gain) noexcept
{
    const auto v = gain * (input - state);
    const auto y = v + state;
    state = y + v;
    return y;
}

template <typename SampleType>
class OnePoleTPTFilter
{
    static_assert (std::is_floating_point_v<SampleType>, "OnePoleTPTFilter needs float or double");

public:
    enum Type
    {
        lowpass = 0,
        highpass = 1,
        allpass = 2
    };

    OnePoleTPTFilter() { update(); }

    //==============================================================================
    /** 0 low-pass, 1 high-pass, 2 all-pass; any other number gives the low-pass output.
        Takes effect at the next sample and leaves the state alone.
    */
    void setType (int newType) noexcept                         { type = newType; }

    /** Cutoff in Hz; recomputes the coefficient at once. */
    void setCutoffFrequency (SampleType newCutoffHz) noexcept
    {
        cutoffFrequency = newCutoffHz;
        update();
    }

    int getType() const noexcept                                { return type; }
    SampleType getCutoffFrequency() const noexcept              { return cutoffFrequency; }
    /** The integrator's gain g / (1 + g), g = tan (pi cutoff / fs). */
    SampleType getIntegratorGain() const noexcept               { return G; }

    //==============================================================================
    /** Sizes the state for numChannels, takes the rate, recomputes and clears. */
    void prepare (int /*maximumBlockSize*/, int numChannels, double newSampleRate)
    {
        sampleRate = newSampleRate;
        s1.assign ((size_t) juce::jmax (0, numChannels), SampleType (0));
        update();
        reset();
    }

    /** Sets every channel's state to the given value. */
    void reset (SampleType newValue = SampleType (0)) noexcept
    {
        for (auto& s : s1)
            s = newValue;
    }

    /** Filters one sample of one channel (channel < prepared channel count). */
    SampleType processSample (int channel, SampleType input) noexcept
    {
        const auto y = tptLowpassStep (s1[(size_t) channel], input, G);

        switch (type)
        {
            case highpass:  return input - y;
            case allpass:   return SampleType (2) * y - input;
            default:        return y;
        }
    }

    /** Filters a block in place (its channel count within the prepared one). */
    void process (const juce::dsp::AudioBlock<SampleType>& block) noexcept
    {
        const auto numSamples = (int) block.getNumSamples();

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* data = block.getChannelPointer (channel);
            auto& state = s1[channel];

            switch (type)
            {
                case highpass:  state = run<highpass> (data, numSamples, state); break;
                case allpass:   state = run<allpass>  (data, numSamples, state); break;
                default:        state = run<lowpass>  (data, numSamples, state); break;
            }
        }
    }

private:
    void update() noexcept
    {
        const auto g = std::tan (juce::MathConstants<double>::pi * (double) cutoffFrequency / sampleRate);
        G = SampleType (g / (1.0 + g));
    }

    template <int outputType>
    SampleType run (SampleType* data, int numSamples, SampleType s) const noexcept
    {
        const auto gain = G;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = data[i];
            const auto y = tptLowpassStep (s, x, gain);

            if constexpr (outputType == highpass)      data[i] = x - y;
            else if constexpr (outputType == allpass)  data[i] = SampleType (2) * y - x;
            else                                       data[i] = y;
        }

        return s;
    }

    SampleType G = 0;
    // Two silent channels until prepare() says otherwise.
    std::vector<SampleType> s1 = std::vector<SampleType> (2, SampleType (0));
    double sampleRate = 44100.0;
    int type = lowpass;
    SampleType cutoffFrequency = SampleType (1000);
};

extern template class OnePoleTPTFilter<float>;
extern template class OnePoleTPTFilter<double>;

} // namespace corvex
