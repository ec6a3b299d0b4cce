#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include <juce_dsp/juce_dsp.h>

namespace corvex
{

/** A second-order lowpass section whose poles are the analog prototype's mapped by the
    exponential (impulse invariance) and whose zeros are chosen so that the magnitude
    matches the prototype at DC and at the cutoff. Unlike the bilinear design it keeps
    the analog shape up to half the sample rate, with no cramping near Nyquist.

    Coefficients are computed in double precision whatever the sample type and stored in
    it. The float section holds its DC gain to within 0.001 dB for corners of 1 kHz and
    up at 44.1 to 192 kHz; far lower corners at high rates want the double section.

    Life cycle: setParameters() at any time (no allocation), prepare() sizes the state
    (the only call that allocates), reset() clears it.
*/
template <typename SampleType>
class MatchedLowpass
{
public:
    MatchedLowpass() noexcept    { updateCoefficients(); }

    /** Cutoff in Hz and quality factor; recomputes at once (no allocation). */
    void setParameters (SampleType newCutoff, SampleType newQ) noexcept
    {
        cutoff = newCutoff;
        q = newQ;
        updateCoefficients();
    }

    struct Coefficients
    {
        SampleType b0, b1, b2, a1, a2;
    };

    Coefficients getCoefficients() const noexcept     { return { b0, b1, b2, a1, a2 }; }

    /** Sizes the state to the channel count, recomputes and clears the state. */
    void prepare (int numChannels, double newSampleRate)
    {
        sampleRate = newSampleRate;
        const auto size = (size_t) juce::jmax (0, numChannels);
        state1.assign (size, SampleType (0));
        state2.assign (size, SampleType (0));
        updateCoefficients();
    }

    /** The same in the argument order shared by the other DSP blocks; the block size is
        not used.
    */
    void prepare (int /*maximumBlockSize*/, int numChannels, double newSampleRate)
    {
        prepare (numChannels, newSampleRate);
    }

    /** Clears the state; the coefficients stay. */
    void reset() noexcept
    {
        std::fill (state1.begin(), state1.end(), SampleType (0));
        std::fill (state2.begin(), state2.end(), SampleType (0));
    }

    SampleType processSample (int channel, SampleType x) noexcept
    {
        auto& s1 = state1[(size_t) channel];
        auto& s2 = state2[(size_t) channel];
        const auto y = b0 * x + s1;
        s1 = b1 * x + s2 - a1 * y;
        s2 = b2 * x - a2 * y;
        return y;
    }

    /** The same recursion over every sample of every channel, in place. */
    void process (const juce::dsp::AudioBlock<SampleType>& block) noexcept
    {
        const auto numSamples = block.getNumSamples();

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getChannelPointer (channel);
            auto s1 = state1[channel];
            auto s2 = state2[channel];

            for (size_t i = 0; i < numSamples; ++i)
            {
                const auto x = samples[i];
                const auto y = b0 * x + s1;
                s1 = b1 * x + s2 - a1 * y;
                s2 = b2 * x - a2 * y;
                samples[i] = y;
            }

            state1[channel] = s1;
            state2[channel] = s2;
        }
    }

private:
    void updateCoefficients() noexcept
    {
        using Complex = std::complex<double>;
        constexpr double pi = 3.141592653589793238;

        const auto fs = sampleRate;
        const auto w0 = 2.0 * pi * double (cutoff);
        const auto Q = double (q);

        // Poles of 1 / (s^2 / w0^2 + s / (w0 Q) + 1).
        const auto root = std::sqrt (Complex (1.0 / ((w0 * Q) * (w0 * Q)) - 4.0 / (w0 * w0)));
        const auto p1 = (-1.0 / (w0 * Q) - root) / (2.0 / (w0 * w0));
        const auto p2 = (-1.0 / (w0 * Q) + root) / (2.0 / (w0 * w0));

        const auto denominator2 = std::exp ((p1 + p2) / fs).real();
        const auto denominator1 = -(std::exp (p1 / fs).real() + std::exp (p2 / fs).real());

        // Match the prototype's magnitude at DC (1) and at the cutoff (Q).
        const auto sine = std::sin (w0 / (2.0 * fs));
        const auto phi1 = sine * sine;
        const auto phi0 = 1.0 - phi1;
        const auto phi2 = 4.0 * phi0 * phi1;

        const auto A0 = (1.0 + denominator1 + denominator2) * (1.0 + denominator1 + denominator2);
        const auto A1 = (1.0 - denominator1 + denominator2) * (1.0 - denominator1 + denominator2);
        const auto A2 = -4.0 * denominator2;

        const auto R1 = (A0 * phi0 + A1 * phi1 + A2 * phi2) * Q * Q;
        const auto B1 = (R1 - A0 * phi0) / phi1;

        // Never take the root of a B1 that rounding pushed below 0 (no NaN output).
        const auto rootB1 = std::sqrt (std::max (B1, 0.0));
        const auto rootA0 = std::sqrt (A0);

        b0 = SampleType ((rootA0 + rootB1) * 0.5);
        b1 = SampleType ((rootA0 - rootB1) * 0.5);
        b2 = SampleType (0);
        a1 = SampleType (denominator1);
        a2 = SampleType (denominator2);
    }

    SampleType cutoff = SampleType (2000);
    SampleType q = SampleType (0.70710678118654752440L);
    double sampleRate = 44100.0;
    SampleType b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    std::vector<SampleType> state1, state2;
};

extern template class MatchedLowpass<float>;
extern template class MatchedLowpass<double>;

} // namespace corvex
