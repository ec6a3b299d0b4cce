#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "engine/FilterCoefficients.h"

namespace corvex
{

/** A multichannel IIR filter (transposed direct form II) whose coefficients come from
    one of eleven designs picked by a type number, or from a set the caller installs.

    Setters only mark the design stale; it is redone at the next processSample or
    process call, so type, frequency, Q and gain may change on every sample. A
    redesign never allocates (fixed-capacity coefficients) and keeps each channel's
    memory unless the order changes.

    The design and the recursion run in double precision for both sample types: a
    float recursion cannot place the poles of a very low corner (the 3 Hz shelf at
    192 kHz) accurately enough to keep the DC gain right, or even stay stable.
*/
template <typename SampleType>
class TypedIIRFilter
{
public:
    /** The design numbers accepted by setType. Any other number designs the empty set. */
    enum Type
    {
        firstOrderLowPass = 0,
        firstOrderHighPass = 1,
        firstOrderAllPass = 2,
        lowPass = 3,
        bandPass = 4,
        highPass = 5,
        allPass = 6,
        notch = 7,
        peak = 8,
        lowShelf = 9,
        highShelf = 10
    };

    static constexpr int maxOrder = FilterCoefficients<double>::maxOrder;

    TypedIIRFilter() = default;

    //==============================================================================
    void setType (int newType) noexcept                 { type = newType; markDesignStale(); }
    void setFrequency (SampleType hz) noexcept          { frequency = hz; angleStale = true; markDesignStale(); }
    void setQ (SampleType newQ) noexcept                { q = newQ; markDesignStale(); }

    /** Linear gain factor (not dB) of the peak and shelf designs. */
    void setGain (SampleType linearGain) noexcept       { gain = linearGain; markDesignStale(); }
    SampleType getGain() const noexcept                 { return gain; }

    /** Installs a copy of a coefficient set; it stays until the next parameter setter. */
    template <typename CoefficientType>
    void setCoefficients (const FilterCoefficients<CoefficientType>& newCoefficients) noexcept
    {
        coefficients = FilterCoefficients<double> (newCoefficients);
        customCoefficients = true;
        coefficientsDirty = true;
    }

    /** The current design (redone first if a setter made it stale). */
    const FilterCoefficients<double>& getCoefficients() noexcept
    {
        if (coefficientsDirty)
            updateCoefficients();

        return coefficients;
    }

    //==============================================================================
    /** Sizes the per-channel state, redesigns and clears the state. The block size is
        not used. Allocates when the channel count changes.
    */
    void prepare (double newSampleRate, int /*maximumBlockSize*/, int numChannels)
    {
        sampleRate = newSampleRate;
        angleStale = true;
        updateCoefficients();

        state.resize ((size_t) juce::jmax (0, numChannels));
        reset (SampleType (0));
        prepared = true;
    }

    /** The same in the argument order shared by the other DSP blocks. */
    void prepare (int maximumBlockSize, int numChannels, double newSampleRate)
    {
        prepare (newSampleRate, maximumBlockSize, numChannels);
    }

    /** Writes value into every state entry of every channel. */
    void reset (SampleType value = SampleType (0)) noexcept
    {
        for (auto& channelState : state)
            channelState.fill (double (value));
    }

    //==============================================================================
    SampleType processSample (int channel, SampleType input) noexcept
    {
        if (! prepared)
            return SampleType (0);

        if (coefficientsDirty)
            updateCoefficients();

        const auto n = coefficients.getFilterOrder();

        if (n == 0)
            return SampleType (0);

        const auto* b = coefficients.getNumerator();
        const auto* a = coefficients.getDenominator();
        auto& s = state[(size_t) channel];
        const auto x = double (input);

        const auto y = b[0] * x + s[0];

        // The common second order without the loop.
        if (n == 2)
        {
            s[0] = b[1] * x - a[0] * y + s[1];
            s[1] = b[2] * x - a[1] * y;
            return SampleType (y);
        }

        for (int i = 0; i < n - 1; ++i)
            s[(size_t) i] = b[i + 1] * x - a[i] * y + s[(size_t) i + 1];

        s[(size_t) n - 1] = b[n] * x - a[n - 1] * y;
        return SampleType (y);
    }

    /** Filters a block in place, with exactly the results of processSample (so the
        empty design of an unknown type writes silence). Before prepare() the block is
        left as it is.
    */
    void process (const juce::dsp::AudioBlock<SampleType>& block) noexcept
    {
        if (! prepared)
            return;

        if (coefficientsDirty)
            updateCoefficients();

        const auto numSamples = (int) block.getNumSamples();

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getChannelPointer (channel);
            auto& s = state[channel];

            switch (coefficients.getFilterOrder())
            {
                case 0:  std::fill (samples, samples + numSamples, SampleType (0)); break;
                case 1:  processFirstOrder (samples, numSamples, s); break;
                case 2:  processSecondOrder (samples, numSamples, s); break;
                case 3:  processThirdOrder (samples, numSamples, s); break;
                default: processAnyOrder (samples, numSamples, s); break;
            }
        }
    }

private:
    using ChannelState = std::array<double, maxOrder>;

    void markDesignStale() noexcept
    {
        coefficientsDirty = true;
        customCoefficients = false;
    }

    // Every design but the shelves (see updateCoefficients).
    FilterCoefficients<double> design() const noexcept
    {
        using Designer = FilterCoefficients<double>;
        const auto f = double (frequency);
        const auto Q = double (q);
        const auto g = double (gain);

        switch (type)
        {
            case firstOrderLowPass:  return Designer::makeFirstOrderLowPass (sampleRate, f);
            case firstOrderHighPass: return Designer::makeFirstOrderHighPass (sampleRate, f);
            case firstOrderAllPass:  return Designer::makeFirstOrderAllPass (sampleRate, f);
            case lowPass:            return Designer::makeLowPass (sampleRate, f, Q);
            case bandPass:           return Designer::makeBandPass (sampleRate, f, Q);
            case highPass:           return Designer::makeHighPass (sampleRate, f, Q);
            case allPass:            return Designer::makeAllPass (sampleRate, f, Q);
            case notch:              return Designer::makeNotch (sampleRate, f, Q);
            case peak:               return Designer::makePeakFilter (sampleRate, f, Q, g);
            default:                 return {};
        }
    }

    void updateCoefficients() noexcept
    {
        coefficientsDirty = false;

        // A shelf is redesigned in place and keeps its corner's cosine and sine: a gain
        // ramp redesigns it on every sample.
        const auto shelf = type == lowShelf || type == highShelf;

        if (shelf && angleStale)
        {
            shelfAngle = FilterCoefficients<double>::ShelfAngle (sampleRate, double (frequency));
            angleStale = false;
        }

        if (! customCoefficients && shelf)
            coefficients.assignShelf (type == highShelf, shelfAngle, double (q), double (gain));
        else if (! customCoefficients)
            coefficients = design();

        const auto newOrder = coefficients.getFilterOrder();

        if (newOrder != stateOrder)
        {
            stateOrder = newOrder;

            for (auto& channelState : state)
                channelState.fill (0.0);
        }
    }

    // The per-order loops keep the coefficients in locals; each gives exactly the
    // results of processSample.
    void processFirstOrder (SampleType* samples, int numSamples, ChannelState& s) const noexcept
    {
        const auto* b = coefficients.getNumerator();
        const auto* a = coefficients.getDenominator();
        const auto b0 = b[0], b1 = b[1], a1 = a[0];
        auto s0 = s[0];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = double (samples[i]);
            const auto y = b0 * x + s0;
            s0 = b1 * x - a1 * y;
            samples[i] = SampleType (y);
        }

        s[0] = s0;
    }

    void processSecondOrder (SampleType* samples, int numSamples, ChannelState& s) const noexcept
    {
        const auto* b = coefficients.getNumerator();
        const auto* a = coefficients.getDenominator();
        const auto b0 = b[0], b1 = b[1], b2 = b[2], a1 = a[0], a2 = a[1];
        auto s0 = s[0], s1 = s[1];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = double (samples[i]);
            const auto y = b0 * x + s0;
            s0 = b1 * x - a1 * y + s1;
            s1 = b2 * x - a2 * y;
            samples[i] = SampleType (y);
        }

        s[0] = s0;
        s[1] = s1;
    }

    void processThirdOrder (SampleType* samples, int numSamples, ChannelState& s) const noexcept
    {
        const auto* b = coefficients.getNumerator();
        const auto* a = coefficients.getDenominator();
        const auto b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3], a1 = a[0], a2 = a[1], a3 = a[2];
        auto s0 = s[0], s1 = s[1], s2 = s[2];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = double (samples[i]);
            const auto y = b0 * x + s0;
            s0 = b1 * x - a1 * y + s1;
            s1 = b2 * x - a2 * y + s2;
            s2 = b3 * x - a3 * y;
            samples[i] = SampleType (y);
        }

        s[0] = s0;
        s[1] = s1;
        s[2] = s2;
    }

    void processAnyOrder (SampleType* samples, int numSamples, ChannelState& s) const noexcept
    {
        const auto n = coefficients.getFilterOrder();
        const auto* b = coefficients.getNumerator();
        const auto* a = coefficients.getDenominator();

        for (int j = 0; j < numSamples; ++j)
        {
            const auto x = double (samples[j]);
            const auto y = b[0] * x + s[0];

            for (int i = 0; i < n - 1; ++i)
                s[(size_t) i] = b[i + 1] * x - a[i] * y + s[(size_t) i + 1];

            s[(size_t) n - 1] = b[n] * x - a[n - 1] * y;
            samples[j] = SampleType (y);
        }
    }

    //==============================================================================
    double sampleRate = 44100.0;
    bool prepared = false;
    bool coefficientsDirty = false;
    int type = lowPass;
    SampleType frequency = SampleType (1000);
    SampleType q = SampleType (0.70710678118654752440L);
    SampleType gain = SampleType (1);
    bool customCoefficients = false;
    FilterCoefficients<double> coefficients;
    FilterCoefficients<double>::ShelfAngle shelfAngle { 44100.0, 1000.0 };
    bool angleStale = true;
    int stateOrder = 0;
    std::vector<ChannelState> state;
};

extern template class TypedIIRFilter<float>;
extern template class TypedIIRFilter<double>;

} // namespace corvex
