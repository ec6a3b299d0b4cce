/*
 * Mixes and copies audio buffers, cuts faded slices from them and cleans up raw samples. The
 * mixing functions each hand a per-sample lambda to apply(), which checks the channels for shared
 * memory and picks a four-at-a-time or a plain loop. A slice is built in a fixed order: bounds in
 * samples, silent buffer, copy, fade-in, fade-out. Both fades multiply in place, so their gains
 * compound where they overlap. Nothing is remembered between calls.
 */
#include "BufferHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace corvex
{

namespace
{
// The ranges are half-open, so touching blocks do not count: with n = 64 and y = x + 64, y < x + n
// fails. A channel overlaps itself, which sends in-place calls down the scalar path.
bool overlaps (const float* x, const float* y, int n) noexcept
{
    return x < y + n && y < x + n;
}

// True when no written channel shares memory with any other channel in use, so the
// order of the sample updates cannot change the result.
bool writesAreIndependent (std::initializer_list<float*> written,
                           std::initializer_list<const float*> read, int n) noexcept
{
    for (auto* w : written)
    {
        for (auto* r : read)
            if (overlaps (w, r, n))
                return false;

        for (auto* other : written)
            if (other != w && overlaps (w, other, n))
                return false;
    }

    return true;
}

// a[i] = op (a[i], b[i], c[i]) for i < n: four at a time when nothing aliases, else a
// forward scalar loop (which a sample-by-sample reference matches even for overlapping
// channels).
template <typename Op>
void runUnaliased (float* __restrict a, const float* __restrict b, const float* __restrict c, int n, Op op) noexcept
{
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        // All four results are computed before the first store. If b were a - 1, b[i + 1] would be
        // a[i], and r1 would use its old value where a forward loop uses the new one. b and c may
        // be equal, since neither is written.
        const float r0 = op (a[i],     b[i],     c[i]);
        const float r1 = op (a[i + 1], b[i + 1], c[i + 1]);
        const float r2 = op (a[i + 2], b[i + 2], c[i + 2]);
        const float r3 = op (a[i + 3], b[i + 3], c[i + 3]);
        a[i] = r0;
        a[i + 1] = r1;
        a[i + 2] = r2;
        a[i + 3] = r3;
    }

    for (; i < n; ++i)
        a[i] = op (a[i], b[i], c[i]);
}

// Without __restrict each store may change a later input, so the forward order that decides the
// result for overlapping channels is kept.
template <typename Op>
void runScalar (float* a, const float* b, const float* c, int n, Op op) noexcept
{
    for (int i = 0; i < n; ++i)
        a[i] = op (a[i], b[i], c[i]);
}

// Applies op to channels 0 .. numChannels - 1 of a, with b and c as inputs (c may be b).
template <typename Op>
void apply (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, const juce::AudioBuffer<float>& c,
            int numChannels, int n, Op op) noexcept
{
    // Fetched before the test of n because getWritePointer() is what marks the buffer as not
    // clear. A mono call must not ask for channel 1, which may not exist.
    float* a0 = a.getWritePointer (0);
    float* a1 = numChannels > 1 ? a.getWritePointer (1) : a0;

    if (n <= 0)
        return;

    const float* b0 = b.getReadPointer (0);
    const float* c0 = c.getReadPointer (0);

    if (numChannels == 1)
    {
        if (writesAreIndependent ({ a0 }, { b0, c0 }, n))
            runUnaliased (a0, b0, c0, n, op);
        else
            runScalar (a0, b0, c0, n, op);

        return;
    }

    const float* b1 = b.getReadPointer (1);
    const float* c1 = c.getReadPointer (1);

    // Both channels are tested as one set, so an a0 sharing memory with b1 also takes the scalar
    // path. There channel 0 is finished first, and channel 1 reads what it wrote.
    if (writesAreIndependent ({ a0, a1 }, { b0, c0, b1, c1 }, n))
    {
        runUnaliased (a0, b0, c0, n, op);
        runUnaliased (a1, b1, c1, n, op);
    }
    else
    {
        runScalar (a0, b0, c0, n, op);
        runScalar (a1, b1, c1, n, op);
    }
}
} // namespace

void mixStereo (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int n, float g1, float g2) noexcept
{
    apply (a, b, b, 2, n, [g1, g2] (float x, float y, float) { return x * g1 + y * g2; });
}

void addStereo (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int n) noexcept
{
    apply (a, b, b, 2, n, [] (float x, float y, float) { return x + y; });
}

void sumStereo (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                const juce::AudioBuffer<float>& c, int n) noexcept
{
    apply (a, b, c, 2, n, [] (float, float y, float z) { return y + z; });
}

void mixMono (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int n, float g1, float g2) noexcept
{
    apply (a, b, b, 1, n, [g1, g2] (float x, float y, float) { return x * g1 + y * g2; });
}

void copyMono (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int n) noexcept
{
    apply (a, b, b, 1, n, [] (float, float y, float) { return y; });
}

void copyStereo (juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int n) noexcept
{
    apply (a, b, b, 2, n, [] (float, float y, float) { return y; });
}

//==============================================================================
namespace
{
// ln (10^6): the curved fades span 120 dB at the shape extremes.
constexpr double curveSpan = 13.815510557964274;

float unitFraction (float x) noexcept
{
    return x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f;   // not-a-number gives 0
}

// The curve parameter k: 1 near the linear shape, falling to 10^-6 at 0 and 1.
double curveParameter (float shape) noexcept
{
    // The branches mirror each other: shapes 0.75 and 0.25 both give 10^-3. The direction of the
    // bend comes from makeFadedSlice(), through the falling flag and the direction of the walk.
    const auto sigma = (double) shape;
    return sigma > 0.5 ? std::exp ((1.0 - 2.0 * (sigma - 0.5)) * curveSpan - curveSpan)
                       : std::exp (2.0 * sigma * curveSpan - curveSpan);
}

// The gain runs g = g w + v from its start; over `steps` samples the exponential
// (1 + k) w^j - k falls from 1 to 0, and (1 + k) (1 - w^j) rises from 0 to 1.
struct Curve
{
    Curve (float shape, int steps, bool falling) noexcept
    {
        const auto k = curveParameter (shape);
        // Chosen so that w^steps = k / (1 + k), which puts the gain exactly on its end value after
        // `steps` steps. The jmax avoids dividing by zero when a fade rounds down to no samples.
        w = std::exp (-std::log ((1.0 + k) / k) / (double) juce::jmax (1, steps));
        v = falling ? -k * (1.0 - w) : (1.0 - w) * (1.0 + k);
        gain = falling ? 1.0 : 0.0;
        this->falling = falling;
    }

    // Returns the current gain before stepping, so the first call gives exactly 1 or 0. The clamps
    // stop rounding from carrying the gain past its end value.
    double next() noexcept
    {
        const auto g = gain;
        gain = falling ? juce::jmax (0.0, gain * w + v) : juce::jmin (1.0, gain * w + v);
        return g;
    }

    double w = 1.0, v = 0.0, gain = 0.0;
    bool falling = true;
};

// Walks from sample `from` to sample `to` (inclusive, either direction), multiplying
// the curved channels by the curve; positions outside 0 .. length - 1 only advance it.
void applyCurve (juce::AudioBuffer<float>& buffer, Curve curve, int from, int to)
{
    const auto length = buffer.getNumSamples();
    const auto numCurved = buffer.getNumChannels() == 2 ? 2 : juce::jmin (1, buffer.getNumChannels());
    const auto direction = to >= from ? 1 : -1;

    for (int i = from;; i += direction)
    {
        const auto g = (float) curve.next();

        // Skipped positions still use up a gain: a fade-in over the whole slice can start one past
        // the last sample, and must spend its 1 there to reach 0 at sample 0.
        if (i >= 0 && i < length)
            for (int channel = 0; channel < numCurved; ++channel)
                buffer.getWritePointer (channel)[i] *= g;

        if (i == to)
            break;
    }
}

// Gains first, first + step, ... on `count` samples from `start`, every channel.
void applyLinear (juce::AudioBuffer<float>& buffer, int start, int count, double first, double step)
{
    // Zeros need no scaling, and getWritePointer() would drop the clear flag.
    if (buffer.hasBeenCleared())
        return;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* data = buffer.getWritePointer (channel);

        for (int j = 0; j < count; ++j)
            data[start + j] *= (float) (first + step * j);
    }
}
} // namespace

juce::AudioBuffer<float> makeFadedSlice (const juce::AudioBuffer<float>& source,
                                         float start, float end,
                                         float fadeInLength, float fadeInShape,
                                         float fadeOutLength, float fadeOutShape)
{
    const auto N = source.getNumSamples();
    const auto C = source.getNumChannels();

    auto s = (int) (unitFraction (start) * (float) N);

    if (s >= N)
        s = N - 2;

    // With 0 or 1 source samples the step back above can give -2 or -1.
    s = juce::jmax (0, s);
    const auto e = (int) (unitFraction (end) * (float) N);
    // For N = 1000, fractions 0.25 and 0.75 give s = 250 and L = 500; swapped, the difference is
    // -500 and L becomes 1.
    const auto L = juce::jmax (1, juce::jmin (N, e) - s);

    juce::AudioBuffer<float> slice (C, L);
    // A new AudioBuffer holds unspecified samples; whatever the copy below does not reach must be
    // silent.
    slice.clear();

    if (! source.hasBeenCleared())
    {
        const auto available = juce::jmax (0, juce::jmin (L, N - s));

        for (int channel = 0; channel < juce::jmin (C, 2); ++channel)
            slice.copyFrom (channel, 0, source, channel, s, available);
    }

    const auto fadeIn = unitFraction (fadeInLength);
    const auto fadeOut = unitFraction (fadeOutLength);

    // At shape 1 the gain halfway through is about 0.001, at shape 0 about 0.999. Exactly 0.5
    // needs its own linear branch, because even k = 1 bends the curve: its halfway gain is about
    // 0.41.
    if (fadeIn > 0.0f)
    {
        const auto F = (int) (fadeIn * (float) L);

        if (fadeInShape > 0.5f)
            applyCurve (slice, Curve (fadeInShape, F, true), F, 0);
        else if (fadeInShape < 0.5f)
            applyCurve (slice, Curve (fadeInShape, F, false), 0, F);
        else if (F > 0)
            applyLinear (slice, 0, F, 0.0, 1.0 / F);
    }

    if (fadeOut > 0.0f)
    {
        // For L = 500 and a fade-out of 0.25, i0 = 375 and D = 125. The linear fade then runs from
        // 1 down to 1 / D on the last sample, not to 0.
        const auto i0 = juce::jlimit (0, L, (int) ((float) L - fadeOut * (float) L));
        const auto D = L - i0;

        if (D > 0)
        {
            if (fadeOutShape > 0.5f)
                applyCurve (slice, Curve (fadeOutShape, D, true), i0, L - 1);
            else if (fadeOutShape < 0.5f)
                applyCurve (slice, Curve (fadeOutShape, D, false), L - 1, i0);
            else
                applyLinear (slice, i0, D, 1.0, -1.0 / D);
        }
    }

    return slice;
}

void sanitiseSamples (float* samples, int n) noexcept
{
    // Four at a time: an all-ones exponent marks infinities and not-a-numbers.
    using Lanes = float __attribute__ ((vector_size (16)));
    using Bits = std::int32_t __attribute__ ((vector_size (16)));
    constexpr std::int32_t exponent = 0x7f800000;
    const Lanes ceiling = Lanes {} + sampleCeiling;

    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        Lanes x;
        std::memcpy (&x, samples + i, sizeof (x));
        // Taken from x, not from the held value: an infinity is held at the ceiling below and
        // would then pass as finite. A not-a-number fails both comparisons, stays as it is and is
        // zeroed by this mask.
        const auto finite = ((Bits) x & exponent) != exponent;
        const auto held = x > ceiling ? ceiling : (x < -ceiling ? -ceiling : x);
        const auto result = (Lanes) ((Bits) held & finite);
        std::memcpy (samples + i, &result, sizeof (result));
    }

    for (; i < n; ++i)
    {
        const auto x = samples[i];
        samples[i] = std::isfinite (x) ? std::clamp (x, -sampleCeiling, sampleCeiling) : 0.0f;
    }
}

// Needs 0 <= i < n, which keeps the angle below pi / 2 and the cosine positive. For n = 2 the
// sections get about 0.54 and 1.31; for n = 1 the single Q is about 0.71.
double butterworthQ (int i, int n) noexcept
{
    return 1.0 / (2.0 * std::cos ((2.0 * i + 1.0) * juce::MathConstants<double>::pi / (4.0 * n)));
}

} // namespace corvex
