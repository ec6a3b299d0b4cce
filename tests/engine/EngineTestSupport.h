#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace corvex::test
{
/** Counts the heap allocations made on the calling thread while an instance lives. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    int getCount() const;

private:
    int startCount;
    bool wasCounting;
};

/** Amplitude of the component of y at the frequency f (projection on a sine and a cosine). */
inline double amplitudeAt (const std::vector<double>& y, size_t first, double frequency, double sampleRate)
{
    double sine = 0.0, cosine = 0.0;
    const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;

    for (size_t i = first; i < y.size(); ++i)
    {
        sine += y[i] * std::sin (w * (double) i);
        cosine += y[i] * std::cos (w * (double) i);
    }

    return 2.0 * std::sqrt (sine * sine + cosine * cosine) / (double) (y.size() - first);
}

/** Gain in dB of a per-sample process (double in, double out) for a sine of frequency f:
    settles for `settleSeconds`, then measures over a whole number of periods.
*/
template <typename Process>
double gainInDecibels (Process&& process, double frequency, double sampleRate, double settleSeconds = 0.25)
{
    const auto settle = (size_t) (settleSeconds * sampleRate);
    const auto periods = std::ceil (0.25 * frequency);
    const auto measured = (size_t) std::llround (std::max (1.0, periods) * sampleRate / frequency);
    const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    std::vector<double> y (settle + measured);

    for (size_t i = 0; i < y.size(); ++i)
        y[i] = process (std::sin (w * (double) i));

    return juce::Decibels::gainToDecibels (amplitudeAt (y, settle, frequency, sampleRate), -400.0);
}
} // namespace corvex::test
