#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvex
{

//==============================================================================
/*  Mixing helpers on samples 0 .. n - 1 of the named channels (the stereo ones need two
    channels in every buffer). Each marks the buffer it writes as not clear, even when
    n <= 0, and then does nothing for n <= 0. They run four samples at a time unless the
    channels overlap in memory, when a plain forward loop gives the same result as a
    sample-by-sample reference. Real-time safe.
*/

/** Channels 0 and 1: a = a * g1 + b * g2. */
void mixStereo (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int n, float g1, float g2) noexcept;

/** Channels 0 and 1: a = a + b. */
void addStereo (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int n) noexcept;

/** Channels 0 and 1: a = b + c. */
void sumStereo (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                const juce::AudioBuffer<float>& c, int n) noexcept;

/** Channel 0: a = a * g1 + b * g2. */
void mixMono (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int n, float g1, float g2) noexcept;

/** Channel 0: a = b. */
void copyMono (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int n) noexcept;

/** Channels 0 and 1: a = b. */
void copyStereo (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int n) noexcept;

/** Samples 0 .. n - 1 of one channel: a sample that is not finite becomes 0, and a finite
    one beyond +-sampleCeiling is held there, so no filter or delay fed by the channel can
    overflow or keep a not-a-number. One branch-free pass; real-time safe.
*/
void sanitiseSamples (float* samples, int n) noexcept;

/** +100 dBFS: far beyond any real signal, far below what could overflow a filter. */
constexpr float sampleCeiling = 1.0e5f;

//==============================================================================
/** A new buffer holding the part of source between the fractions start and end (0 .. 1)
    of its length, at least one sample, with a fade-in over the fraction fadeInLength of
    the slice at its start and a fade-out over fadeOutLength at its end.

    A shape of 0.5 fades linearly; shapes towards 1 or 0 bend the curve exponentially
    (convex or concave, up to a 120 dB span at the extremes). Only channels 0 and 1 are
    copied, further channels stay silent; the curved fades shape channels 0 and 1 of a
    stereo slice, else channel 0.

    Fractions outside 0 .. 1 are clamped. A start at or beyond the end, or a source of 0
    or 1 samples, still gives a one-sample buffer; no sample outside the source or the
    slice is ever read or written.

    Allocates: not for the audio thread. Throws std::bad_alloc when memory runs out.
*/
juce::AudioBuffer<float> makeFadedSlice (const juce::AudioBuffer<float>& source,
                                         float start, float end,
                                         float fadeInLength, float fadeInShape,
                                         float fadeOutLength, float fadeOutShape);

//==============================================================================
/** stages / (2 x): the delay in seconds of a chain of bucket stages clocked at x Hz, and
    equally the clock in Hz that gives a delay of x seconds (each stage passes a sample
    on every second clock edge).
*/
constexpr double delayForClock (double stages, double x) noexcept    { return stages / (2.0 * x); }

/** Q of section i (0-based) of a Butterworth lowpass of order 2n built from n
    second-order sections: 1 / (2 cos ((2i + 1) pi / (4n))).
*/
double butterworthQ (int i, int n) noexcept;

} // namespace corvex
