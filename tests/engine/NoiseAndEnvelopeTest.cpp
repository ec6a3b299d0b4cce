// The noise source and the envelope followers.
#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "EngineTestSupport.h"
#include "engine/EnvelopeFollower.h"
#include "engine/NoiseSource.h"

#include <cmath>

namespace
{
// Carries no fixture state; the suite below runs each test body once with TypeParam as float and
// once as double.
template <typename T>
class NoiseAndEnvelopeTest : public testing::Test {};

using SampleTypes = testing::Types<float, double>;
TYPED_TEST_SUITE (NoiseAndEnvelopeTest, SampleTypes);

TYPED_TEST (NoiseAndEnvelopeTest, NoiseIsWhiteInTheHalfOpenUnitRange)
{
    using T = TypeParam;
    // The gain is left at its default, and the range and variance checks below hold only if that
    // default is full scale: at half gain the mean square would be 1/12 instead of 1/3.
    corvex::NoiseSource<T> noise;
    noise.prepare (4096, 2, 48000.0);
    noise.reset();
    juce::AudioBuffer<T> buffer (2, 4096);
    double sum = 0.0, squares = 0.0, lag = 0.0;
    T previous {};

    for (int block = 0; block < 100; ++block)
    {
        // The buffer is never cleared between rounds, so process has to overwrite it. Adding to
        // the old contents would soon push samples out of the unit range.
        noise.process (juce::dsp::AudioBlock<T> (buffer));

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4096; ++i)
            {
                const auto x = buffer.getSample (c, i);
                ASSERT_GE (x, T (-1));
                ASSERT_LT (x, T (1));
                sum += x;
                squares += x * x;
                lag += x * previous;
                // Carried across channel and block borders too, so the lag sum covers 819200
                // products. The tolerances of 0.01 are wide: the mean of that many uniform values
                // has a standard error of about 0.577 / 905 = 0.0006.
                previous = x;
            }
    }

    const auto count = 100.0 * 2 * 4096;
    EXPECT_NEAR (sum / count, 0.0, 0.01);
    EXPECT_NEAR (squares / count, 1.0 / 3.0, 0.01);   // uniform in [-1, 1)
    EXPECT_NEAR (lag / count, 0.0, 0.01);             // no correlation between neighbours
}

TYPED_TEST (NoiseAndEnvelopeTest, NoiseGainGlidesOverFiftyMilliseconds)
{
    using T = TypeParam;
    corvex::NoiseSource<T> noise;
    // Set before prepare and reset, so that the glide starts from a gain of exactly 0 and the
    // first block is silent to the last bit.
    noise.setGain (T (0));
    noise.prepare (512, 1, 44100.0);
    noise.reset();

    juce::AudioBuffer<T> buffer (1, 512);
    noise.process (juce::dsp::AudioBlock<T> (buffer));
    EXPECT_EQ (buffer.getMagnitude (0, 512), T (0));

    noise.setGain (T (1));
    std::vector<T> y;

    for (int i = 0; i < 1000; ++i)
        y.push_back (noise.processSample (0));

    // A jump to the target here would let sample 1000 exceed its bound of 1001 / 2205, about
    // 0.454, in the loop further down.
    noise.prepare (512, 1, 44100.0);   // same channel count: the glide goes on

    for (int i = 1000; i < 6615; ++i)
        y.push_back (noise.processSample (0));

    // Fifty milliseconds at 44100 Hz are 2205 samples. The noise itself never exceeds 1 in
    // magnitude, so sample i can be no louder than the gain at that point, (i + 1) / 2205; the
    // small extra term allows for rounding.
    for (int i = 0; i < 2205; ++i)
        ASSERT_LE (std::abs ((double) y[(size_t) i]), (i + 1) / 2205.0 + 1.0e-6) << i;

    double loudest = 0.0;

    // These 4410 samples have full gain. One in a hundred uniform values lies beyond 0.99 in
    // magnitude, so missing all of them has a chance of 0.99 to the power 4410, practically zero.
    for (int i = 2205; i < 6615; ++i)
        loudest = std::max (loudest, std::abs ((double) y[(size_t) i]));

    EXPECT_GT (loudest, 0.99);

    // Gain 0 adds nothing; gain 1 adds full-range noise.
    buffer.clear();
    noise.setGain (T (0));
    // The reset ends the glide at once. Without it the gain would still be on its way down from 1
    // and the 512 samples would pick up noise.
    noise.reset();
    noise.processAdding (juce::dsp::AudioBlock<T> (buffer));
    EXPECT_EQ (buffer.getMagnitude (0, 512), T (0));
}

TYPED_TEST (NoiseAndEnvelopeTest, TwoSourcesDiffer)
{
    using T = TypeParam;
    corvex::NoiseSource<T> a, b;

    for (auto* noise : { &a, &b })
    {
        noise->prepare (512, 1, 44100.0);
        noise->reset();
    }

    // Equal seeds would give 1000 matches, and so would a default gain of 0. The limit of 5 leaves
    // room for chance matches.
    int same = 0;

    for (int i = 0; i < 1000; ++i)
        same += a.processSample (0) == b.processSample (0) ? 1 : 0;

    EXPECT_LT (same, 5);
}

//==============================================================================
TYPED_TEST (NoiseAndEnvelopeTest, FollowerCoefficientsAndDecibels)
{
    using T = TypeParam;
    // The defaults equal 5 ms attack and 100 ms release at 44100 Hz. A coefficient is 0.01 to the
    // power 1 / samples, so 220.5 samples give 0.97933 and 4410 samples give 0.99896.
    corvex::EnvelopeFollower<T> follower;
    EXPECT_EQ (follower.getAttackCoefficient(), 0.9793314582608171);
    EXPECT_EQ (follower.getReleaseCoefficient(), 0.9989562887678463);

    follower.prepare (44100, 5.0, 100.0, 1.0);
    EXPECT_DOUBLE_EQ (follower.getAttackCoefficient(), 0.9793314582608171);
    EXPECT_DOUBLE_EQ (follower.getReleaseCoefficient(), 0.9989562887678463);

    for (int i = 0; i < 44100; ++i)
        follower.processSample (T (0.5));

    // The decibel reading carries an offset of 3 dB: a settled 0.5 reads 3 - 6.02 = -3.02.
    EXPECT_NEAR ((double) follower.getLevelDecibels (0), 3.0 + 20.0 * std::log10 (0.5), 1.0e-4);

    struct Case { double level; double decibels; };

    // The cases mark both limits. Level 1.5 reads the same as 1.0, so levels are capped at 1, and
    // 1e-6 would be -117 but stops at -97, the floor of -100 dB plus the offset.
    for (auto [level, decibels] : { Case { 1.5, 3.0 }, Case { 1.0, 3.0 }, Case { 0.1, -17.0 }, Case { 0.0, -97.0 }, Case { 1.0e-6, -97.0 } })
    {
        corvex::EnvelopeFollower<T> f;
        f.prepare (44100, 0.0, 100.0, 1.0);
        f.processSample (T (level));
        f.recalculate();   // clears...
        EXPECT_EQ (f.getEnvelope (0), 0.0);
        f.setAttack (-3.0);   // ...and an attack of 0.01 ms jumps to the input
        f.processSample (T (level));
        EXPECT_NEAR ((double) f.getLevelDecibels (0), decibels, 1.0e-3) << level;
    }

    corvex::EnvelopeFollower<T> jump;
    jump.prepare (44100, 0.0, 100.0, 1.0);
    // A zero attack is raised to 0.01 ms, which is 0.441 samples. The coefficient is then about
    // 0.00003, so a single sample covers all but that fraction of the step.
    EXPECT_NEAR (jump.getAttackCoefficient(), std::pow (0.01, 1.0 / 0.441), 1.0e-12);
    EXPECT_NEAR ((double) jump.processSample (T (1)), 1.0, 1.0e-4);
}

TYPED_TEST (NoiseAndEnvelopeTest, AttackAndReleaseTimesOnAStep)
{
    using T = TypeParam;
    struct Case { int sampleRate; double attackMs, releaseMs; };

    for (auto [fs, attackMs, releaseMs] : { Case { 44100, 5.0, 100.0 }, Case { 48000, 50.0, 1000.0 }, Case { 96000, 1.0, 20.0 } })
    {
        corvex::EnvelopeFollower<T> follower;
        follower.prepare (fs, attackMs, releaseMs, 1.0);

        int rise = 0;

        // The sample that crosses the threshold ends the loop uncounted, hence rise + 1 below.
        // With 5 ms at 44100 Hz the time is 220.5 samples and the crossing falls on sample 221.
        while (follower.processSample (T (1)) < T (0.99))
            ++rise;

        int fall = 0;

        // One more second at full level lets the envelope reach 1, so that the fall is timed from
        // the top and not from 0.99.
        for (int i = 0; i < fs; ++i)
            follower.processSample (T (1));

        while (follower.processSample (T (0)) > T (0.01))
            ++fall;

        // 99 % of the step after the attack time, 1 % left after the release time.
        EXPECT_NEAR (rise + 1, attackMs * 0.001 * fs, 1.0) << fs;
        EXPECT_NEAR (fall + 1, releaseMs * 0.001 * fs, 1.0) << fs;
    }
}

TYPED_TEST (NoiseAndEnvelopeTest, ProcessFeedsEverySecondSampleEndingOneBeforeTheLast)
{
    using T = TypeParam;
    const T left[] { T (0.9), T (0.2), T (0.95), T (0.3), T (0.99) };
    const T right[] { T (0.1), T (0.8), T (0.2), T (0.7), T (0.3) };
    const T* channels[] { left, right };

    struct Case { int count; bool mono; double left, right; };

    // With these times the envelope holds the largest sample it was fed. Count 5 feeds indices 1
    // and 3, giving 0.3 and 0.8; count 4 feeds 0 and 2, giving 0.95 and 0.2; counts 0 and 1 feed
    // nothing. In mono the right envelope stays at 0.
    for (auto [count, mono, expectedLeft, expectedRight] : { Case { 0, false, 0.0, 0.0 }, Case { 1, false, 0.0, 0.0 },
                                                             Case { 2, false, 0.9, 0.1 }, Case { 4, false, 0.95, 0.2 },
                                                             Case { 5, false, 0.3, 0.8 }, Case { 5, true, 0.3, 0.0 } })
    {
        corvex::EnvelopeFollower<T> follower;
        follower.prepare (44100, 0.0, 1.0e6, 1.0);   // instant attack, no release to speak of
        follower.process (count, channels, mono);
        EXPECT_NEAR (follower.getEnvelope (0), expectedLeft, 1.0e-3) << count;
        EXPECT_NEAR (follower.getEnvelope (1), expectedRight, 1.0e-3) << count;
    }
}

TYPED_TEST (NoiseAndEnvelopeTest, SlewLimitedRiseStopsExactlyAtTheInput)
{
    using T = TypeParam;
    corvex::EnvelopeFollower<T> follower;   // 5 ms attack at 44100 Hz
    int steps = 0;
    T y {};

    while ((y = follower.processSlewLimited (T (1))) < T (1))
        ++steps;

    // The rise is linear, 1 / 220.5 per sample: 220 steps reach 0.9977, and the next would
    // overshoot to 1.0023 but is held at the input. The fall uses the release time, 1 / 4410 per
    // sample.
    EXPECT_EQ (steps + 1, 221);
    EXPECT_EQ (y, T (1));
    EXPECT_EQ (follower.processSlewLimited (T (1)), T (1));
    EXPECT_NEAR ((double) follower.processSlewLimited (T (0)), 1.0 - 1.0 / 4410.0, 1.0e-7);
}

TYPED_TEST (NoiseAndEnvelopeTest, OutputGainRamp)
{
    using T = TypeParam;
    // Both followers get the same input, so the twin shows what the readings would be without the
    // later call to setTargetGain. Each reading moves the gain ramp on by one step, which is why
    // the two must be read equally often.
    corvex::EnvelopeFollower<T> fresh, twin;

    for (auto* f : { &fresh, &twin })
        for (int i = 0; i < 1000; ++i)
            f->processSample (T (0.5));

    // A new follower glides from 0.01 to 1 over its first 44 readings...
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (fresh.getChannelLevel (0), twin.getChannelLevel (0));

    fresh.setTargetGain (1.0);   // ...and its current target changes nothing

    for (int i = 10; i < 43; ++i)
    {
        const auto level = fresh.getChannelLevel (0);
        EXPECT_EQ (level, twin.getChannelLevel (0));
        EXPECT_LT (level, T (0.5)) << i;
    }

    EXPECT_NEAR ((double) fresh.getChannelLevel (0), 0.5, 1.0e-6);

    // prepare with a new gain: a 1 ms ramp to it, 48 readings at 48000 Hz.
    fresh.prepare (48000, 5.0, 100.0, 0.25);
    std::vector<double> levels;

    for (int i = 0; i < 50; ++i)
        levels.push_back ((double) fresh.getLevel());

    // The strict comparison for levels[46] can hold only if prepare kept the envelopes, because 0
    // is not above 0. The gain falls by 0.75 / 48 = 0.015625 per reading, so the 47th still has
    // 0.265625.
    const auto envelope = 0.5 * (fresh.getEnvelope (0) + fresh.getEnvelope (1));
    EXPECT_NEAR (levels[0], envelope * (1.0 - 0.75 / 48), 1.0e-6);
    EXPECT_GT (levels[46], envelope * 0.25);
    EXPECT_NEAR (levels[47], envelope * 0.25, 1.0e-7);
    EXPECT_NEAR (levels[49], envelope * 0.25, 1.0e-7);
    EXPECT_NEAR ((double) fresh.processGained (T (0.5)), 0.5 * 0.25, 1.0e-3);
}

TYPED_TEST (NoiseAndEnvelopeTest, ExponentialFollower)
{
    using T = TypeParam;
    corvex::ExpEnvelopeFollower<T> follower;
    EXPECT_EQ (follower.processSample (T (-0.4)), T (0.4));   // no times yet: the magnitude

    follower.prepare (44100.0);
    follower.setTimes (T (1), T (10));
    T y {};

    for (int i = 0; i < 44; ++i)
        y = follower.processSample (T (1));

    // Here a time is a true time constant, unlike the 99 % times of the other follower. After 44
    // samples the output is about 0.631, and 441 samples of silence bring it down by the factor
    // 0.368.
    EXPECT_NEAR ((double) y, 1.0 - std::exp (-44.0 / 44.1), 1.0e-4);   // a time constant of 1 ms

    const auto peak = (double) y;

    for (int i = 0; i < 441; ++i)
        y = follower.processSample (T (0));

    EXPECT_NEAR ((double) y, peak * std::exp (-1.0), 1.0e-3);   // and 10 ms on the way down
}
} // namespace
