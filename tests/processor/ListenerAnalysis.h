#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

/*  Small measurements of a rendered channel, as a listener (or a meter) would take
    them: the level of one frequency, the level of everything else, the RMS.
*/
namespace listener
{
    /** Peak amplitude of the component at hz over samples [first, end) (Goertzel).
        Exact for a whole number of periods; close for many periods.
    */
    inline double amplitudeAt (const float* samples, int first, int end, double hz, double rate)
    {
        const auto w = juce::MathConstants<double>::twoPi * hz / rate;
        const auto coefficient = 2.0 * std::cos (w);
        double s1 = 0.0, s2 = 0.0;

        for (int i = first; i < end; ++i)
        {
            const auto s0 = samples[i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }

        const auto power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        return 2.0 * std::sqrt (std::max (0.0, power)) / (double) (end - first);
    }

    inline double decibels (double gain)    { return 20.0 * std::log10 (std::max (gain, 1.0e-20)); }

    inline double rms (const float* samples, int first, int end)
    {
        double sum = 0.0;
        for (int i = first; i < end; ++i)
            sum += (double) samples[i] * samples[i];
        return std::sqrt (sum / (double) (end - first));
    }

    /** Power spectrum of 2^order samples from first, Blackman-Harris windowed; bin k is
        k rate / 2^order Hz.
    */
    inline std::vector<double> powerSpectrum (const float* samples, int first, int order)
    {
        const auto size = 1 << order;
        std::vector<float> data ((size_t) (2 * size), 0.0f);

        for (int i = 0; i < size; ++i)
            data[(size_t) i] = samples[first + i];

        juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::blackmanHarris, false);
        window.multiplyWithWindowingTable (data.data(), (size_t) size);

        juce::dsp::FFT fft (order);
        fft.performFrequencyOnlyForwardTransform (data.data());

        std::vector<double> power ((size_t) (size / 2));
        for (size_t k = 0; k < power.size(); ++k)
            power[k] = (double) data[k] * data[k];
        return power;
    }

    /** Sum of the bins within `halfWidth` bins of hz. */
    inline double powerNear (const std::vector<double>& power, double hz, double binHz, int halfWidth)
    {
        const auto centre = (int) std::lround (hz / binHz);
        double sum = 0.0;
        for (int k = std::max (0, centre - halfWidth); k <= std::min ((int) power.size() - 1, centre + halfWidth); ++k)
            sum += power[(size_t) k];
        return sum;
    }
}
