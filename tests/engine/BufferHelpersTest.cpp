// Mixing helpers against a sample-by-sample reference, and the faded slice.
#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/BufferHelpers.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Room for every layout below: the highest index used is 36 + 14 + 11 = 61 and the lowest is 8 - 3
// = 5, so neither a view nor the reference leaves the pool.
constexpr int poolSize = 64;
constexpr int channelStart[] { 8, 36 };   // far enough apart that only the chosen offsets overlap

using Pool = std::array<float, poolSize>;

// The values run from -1 up to 1 and depend on the seed alone, so a failing combination comes back
// with the same numbers on the next run.
Pool randomPool (int seed)
{
    juce::Random random (seed);
    Pool pool;

    for (auto& x : pool)
        x = random.nextFloat() * 2.0f - 1.0f;

    return pool;
}

// A two-channel buffer looking into the pool at the channel starts plus an offset.
struct View
{
    // The buffer refers to the pool's memory instead of holding samples of its own, so a write
    // through one View shows in the others. The pool must outlive it, and n must stay within the
    // 12 samples per channel.
    View (Pool& pool, int offset)
        : pointers { pool.data() + channelStart[0] + offset, pool.data() + channelStart[1] + offset },
          buffer (pointers, 2, 12)
    {
    }

    // Must stay declared ahead of buffer: members are initialised in declaration order, and
    // buffer's constructor reads these pointers.
    float* pointers[2];
    juce::AudioBuffer<float> buffer;
};

// Pairs a call under test with the arithmetic it must match. Both sides take the target a first
// and then the sources b and c; reference returns the new value of one target sample.
struct Helper
{
    const char* name;
    // Channels the helper may write. For the mono ones referenceRun leaves channel 1 alone, so a
    // stray write there shows up as a difference in the pool.
    int channels;
    std::function<void (juce::AudioBuffer<float>&, juce::AudioBuffer<float>&, juce::AudioBuffer<float>&, int)> run;
    std::function<float (float, float, float)> reference;
};

// Only sumStereo uses c: with b = 0.25 and c = 0.5 the target becomes 0.75 whatever it held
// before. The copies also ignore the old a, while the mixes and addStereo read it.
const Helper helpers[] {
    { "mixStereo", 2, [] (auto& a, auto& b, auto&, int n) { corvex::mixStereo (a, b, n, 0.5f, -2.0f); },
                      [] (float a, float b, float) { return a * 0.5f + b * -2.0f; } },
    { "addStereo", 2, [] (auto& a, auto& b, auto&, int n) { corvex::addStereo (a, b, n); },
                      [] (float a, float b, float) { return a + b; } },
    { "sumStereo", 2, [] (auto& a, auto& b, auto& c, int n) { corvex::sumStereo (a, b, c, n); },
                      [] (float, float b, float c) { return b + c; } },
    { "mixMono",   1, [] (auto& a, auto& b, auto&, int n) { corvex::mixMono (a, b, n, 1.5f, 0.25f); },
                      [] (float a, float b, float) { return a * 1.5f + b * 0.25f; } },
    { "copyMono",  1, [] (auto& a, auto& b, auto&, int n) { corvex::copyMono (a, b, n); },
                      [] (float, float b, float) { return b; } },
    { "copyStereo", 2, [] (auto& a, auto& b, auto&, int n) { corvex::copyStereo (a, b, n); },
                       [] (float, float b, float) { return b; } },
};

// Channel by channel, sample by sample, in the pool itself: what any overlap must give.
void referenceRun (const Helper& helper, Pool& pool, int bOffset, int cOffset, int n)
{
    // The order matters once a source overlaps the target: a channel is finished from low to high
    // index before the next one starts.
    for (int channel = 0; channel < helper.channels; ++channel)
        for (int i = 0; i < n; ++i)
        {
            // A reference into the pool, so later steps read what earlier ones wrote. With bOffset
            // -1, addStereo turns 1, 2, 3 preceded by 0 into 1, 3, 6, because each sample adds the
            // one just written.
            auto& a = pool[(size_t) (channelStart[channel] + i)];
            a = helper.reference (a, pool[(size_t) (channelStart[channel] + bOffset + i)],
                                  pool[(size_t) (channelStart[channel] + cOffset + i)]);
        }
}

// Runs each helper on views into one pool and the reference on a copy of it. A helper that loads
// several samples at once has to notice a source lying just behind its target, or it would read
// values the reference has already replaced.
TEST (BufferHelpers, MatchTheScalarReferenceWithAndWithoutOverlap)
{
    struct Layout { int bOffset, cOffset; };
    // Separate memory (offset 14 lies beyond the 12 samples of a channel), then sources
    // overlapping the target behind it, on it and ahead of it.
    const Layout layouts[] { { 14, 14 }, { -3, 2 }, { -1, 0 }, { 0, 0 }, { 1, -2 }, { 3, 1 } };

    // Counts 0 to 9 cover the empty call, runs shorter than four, whole groups of four, and groups
    // with one to three samples left over.
    for (const auto& helper : helpers)
        for (const auto& layout : layouts)
            for (int n = 0; n <= 9; ++n)
            {
                auto pool = randomPool (n + 10 * layout.bOffset);
                // Copied before the helper runs, so both sides start from the same samples.
                auto expected = pool;
                View a (pool, 0), b (pool, layout.bOffset), c (pool, layout.cOffset);

                helper.run (a.buffer, b.buffer, c.buffer, n);
                referenceRun (helper, expected, layout.bOffset, layout.cOffset, n);

                // Comparing the whole pool, not just the target, also catches a write past n or
                // into a source region. For n = 0 nothing may have changed.
                for (size_t i = 0; i < pool.size(); ++i)
                    ASSERT_EQ (pool[i], expected[i]) << helper.name << " n " << n << " offsets " << layout.bOffset << " " << layout.cOffset << " at " << i;
            }
}

TEST (BufferHelpers, EmptyCallsStillMarkTheTargetAsNotClear)
{
    // A JUCE buffer remembers that it was cleared, and calls such as getMagnitude then answer
    // without reading samples. A helper must therefore drop that mark on its target, even with
    // nothing to do.
    juce::AudioBuffer<float> a (2, 8), b (2, 8);
    a.clear();
    b.clear();
    corvex::addStereo (a, b, 0);
    EXPECT_FALSE (a.hasBeenCleared());
    // With the mark gone this reads the samples themselves, which must still be zero.
    EXPECT_EQ (a.getMagnitude (0, 8), 0.0f);

    // Marks the buffer as clear again, so the second check cannot pass on the state addStereo
    // left. A count of -5 has to behave like an empty call.
    a.clear();
    corvex::copyMono (a, b, -5);
    EXPECT_FALSE (a.hasBeenCleared());
}

//==============================================================================
juce::AudioBuffer<float> ramp (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    // The value tells where a sample came from: channel 1, index 25 holds 2.025.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 1.0f + (float) c + 0.001f * (float) i);

    return buffer;
}

TEST (BufferHelpers, SanitisingSilencesWhatIsNotFiniteAndHoldsTheRest)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto big = std::numeric_limits<float>::max();
    // The smallest positive float must come back as it is; flushing it to zero would fail the
    // exact comparison.
    const auto tiny = std::numeric_limits<float>::denorm_min();
    const auto c = corvex::sampleCeiling;

    struct Case { float in, out; };
    // Infinities become zero, not the ceiling. Finite values beyond the ceiling are held at it
    // with their sign kept, and the ceiling itself passes unchanged.
    const Case cases[] { { nan, 0.0f }, { inf, 0.0f }, { -inf, 0.0f }, { -nan, 0.0f },
                         { big, c }, { -big, -c }, { 2.0f * c, c }, { c, c }, { -c, -c },
                         { 0.5f, 0.5f }, { -0.25f, -0.25f }, { tiny, tiny }, { 0.0f, 0.0f } };

    // Every case at every position of a run of four and in the scalar tail.
    for (int offset = 0; offset < 7; ++offset)
    {
        std::array<float, 7> samples {};
        for (const auto& item : cases)
        {
            // Refilled for each case because the call works in place. The neighbours must still
            // read 0.125 afterwards, so handling one bad sample may not disturb the others.
            samples.fill (0.125f);
            samples[(size_t) offset] = item.in;
            corvex::sanitiseSamples (samples.data(), (int) samples.size());

            for (size_t i = 0; i < samples.size(); ++i)
                ASSERT_EQ (samples[i], (int) i == offset ? item.out : 0.125f) << item.in << " at " << offset;
        }
    }
}

TEST (FadedSlice, WithoutFadesIsACopyOfTheFirstTwoChannels)
{
    // Channel 2 of the ramp starts at 3.0, so the zeros expected there show that a third channel
    // counts in the layout but is not copied.
    const auto source = ramp (3, 100);
    const auto slice = corvex::makeFadedSlice (source, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.5f);
    ASSERT_EQ (slice.getNumChannels(), 3);
    ASSERT_EQ (slice.getNumSamples(), 100);

    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ (slice.getSample (0, i), source.getSample (0, i));
        EXPECT_EQ (slice.getSample (1, i), source.getSample (1, i));
        EXPECT_EQ (slice.getSample (2, i), 0.0f);
    }

    // Start and end are fractions of the source: 0.25 and 0.5 of 100 samples select indices 25 to
    // 49, with the end itself left out.
    const auto middle = corvex::makeFadedSlice (source, 0.25f, 0.5f, 0.0f, 0.5f, 0.0f, 0.5f);
    ASSERT_EQ (middle.getNumSamples(), 25);
    EXPECT_EQ (middle.getSample (1, 0), source.getSample (1, 25));
    EXPECT_EQ (middle.getSample (1, 24), source.getSample (1, 49));
}

// Gain of a stereo slice of a constant source at sample i.
juce::AudioBuffer<float> fadedOnes (int samples, float fadeIn, float inShape, float fadeOut, float outShape)
{
    juce::AudioBuffer<float> ones (2, samples);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, samples);

    return corvex::makeFadedSlice (ones, 0.0f, 1.0f, fadeIn, inShape, fadeOut, outShape);
}

TEST (FadedSlice, LinearFadesAreStraightRamps)
{
    // The fade-in takes 50 samples and the fade-out the last 20. The fade-out still has gain 1 at
    // index 80 and ends on 0.05 at index 99, so the last sample is not quite silent.
    const auto slice = fadedOnes (100, 0.5f, 0.5f, 0.2f, 0.5f);

    for (int i = 0; i < 50; ++i)
        EXPECT_FLOAT_EQ (slice.getSample (1, i), (float) i / 50.0f) << i;

    for (int i = 50; i < 80; ++i)
        EXPECT_EQ (slice.getSample (1, i), 1.0f) << i;

    for (int i = 80; i < 100; ++i)
        EXPECT_NEAR (slice.getSample (0, i), 1.0f - (float) (i - 80) / 20.0f, 1.0e-6f) << i;
}

TEST (FadedSlice, ShapesBendTheCurveUpToAHundredAndTwentyDecibels)
{
    struct Case { float shape; float gainAtMiddle; };
    // Towards 1 the fade-in stays low (straight in dB: half way is -60 dB); towards 0
    // it rises at once; 0.5 is linear.
    const Case cases[] { { 1.0f, 0.000999f }, { 0.75f, 0.03062f }, { 0.5f, 0.5f }, { 0.25f, 0.96936f }, { 0.0f, 0.999f } };

    for (const auto& c : cases)
    {
        const auto slice = fadedOnes (1000, 0.5f, c.shape, 0.0f, 0.5f);
        // The fade-in is half of 1000 samples long, which puts its middle at index 250.
        const auto atMiddle = slice.getSample (0, 250);
        // One percent plus a fixed 0.0001: the fixed part dominates for a gain of 0.000999, the
        // percentage for 0.5.
        EXPECT_NEAR (atMiddle, c.gainAtMiddle, 0.01f * c.gainAtMiddle + 1.0e-4f) << c.shape;
        EXPECT_LE (slice.getSample (0, 0), 1.0e-6f) << c.shape;
        EXPECT_NEAR (slice.getSample (1, 500), 1.0f, 1.0e-5f) << c.shape;

        for (int i = 1; i < 500; ++i)
            ASSERT_GE (slice.getSample (0, i), slice.getSample (0, i - 1)) << c.shape << " " << i;

        // The fade-out is the fade-in backwards in time.
        const auto out = fadedOnes (1000, 0.0f, 0.5f, 0.5f, c.shape);
        // The fade-out begins at 500, and index 500 + k mirrors fade-in index 500 - k, so 750 is
        // compared with the same gain as 250 above.
        EXPECT_NEAR (out.getSample (1, 750), c.gainAtMiddle, 0.01f * c.gainAtMiddle + 1.0e-4f) << c.shape;
        EXPECT_NEAR (out.getSample (1, 500), 1.0f, 1.0e-4f) << c.shape;
        EXPECT_LE (out.getSample (1, 999), 0.02f) << c.shape;
    }
}

// Run under AddressSanitizer: the fades never reach past the slice, tiny sources give
// one sample.
TEST (FadedSlice, ExtremesStayInsideTheBuffers)
{
    // Covers positions outside 0 to 1, an end before the start, and two fades that together are
    // longer than the slice.
    for (int samples : { 0, 1, 2, 3, 7 })
        for (int channels : { 0, 1, 2, 3 })
            for (float start : { 0.0f, 0.5f, 1.0f, 2.0f, -1.0f })
                for (float end : { 0.0f, 0.5f, 1.0f, 5.0f })
                    for (float length : { 0.0f, 0.5f, 1.0f, 3.0f })
                        for (float shape : { 0.0f, 0.3f, 0.5f, 1.0f })
                        {
                            const auto source = ramp (channels, samples);
                            const auto slice = corvex::makeFadedSlice (source, start, end, length, shape, length, 1.0f - shape);
                            ASSERT_EQ (slice.getNumChannels(), channels);
                            // Even an empty source has to give one sample.
                            ASSERT_GE (slice.getNumSamples(), 1);
                            ASSERT_LE (slice.getNumSamples(), std::max (1, samples));

                            for (int c = 0; c < channels; ++c)
                                for (int i = 0; i < slice.getNumSamples(); ++i)
                                    ASSERT_TRUE (std::isfinite (slice.getSample (c, i)));
                        }

    const auto one = corvex::makeFadedSlice (ramp (2, 1), 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.5f);
    EXPECT_EQ (one.getSample (1, 0), 2.0f);
    // The end lies before the start, so the slice shrinks to the one sample at 0.9 * 10 = 9, which
    // the ramp set to 1.009.
    const auto late = corvex::makeFadedSlice (ramp (1, 10), 0.9f, 0.2f, 0.0f, 0.5f, 0.0f, 0.5f);
    ASSERT_EQ (late.getNumSamples(), 1);
    EXPECT_FLOAT_EQ (late.getSample (0, 0), 1.009f);
}
} // namespace
