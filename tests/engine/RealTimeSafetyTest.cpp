// After prepare, no block allocates while it processes or takes new settings.
#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "EngineTestSupport.h"
#include "engine/BufferHelpers.h"
#include "engine/EnvelopeFollower.h"
#include "engine/MatchedLowpass.h"
#include "engine/MultiModeSVF.h"
#include "engine/NoiseSource.h"
#include "engine/OnePoleTPTFilter.h"

namespace
{
template <typename T>
class RealTimeSafetyTest : public testing::Test {};

using SampleTypes = testing::Types<float, double>;
TYPED_TEST_SUITE (RealTimeSafetyTest, SampleTypes);

TYPED_TEST (RealTimeSafetyTest, ProcessingAndSettersNeverAllocate)
{
    using T = TypeParam;
    corvex::MultiModeSVF<T> svf;
    corvex::OnePoleTPTFilter<T> onePole;
    corvex::MatchedLowpass<T> matched;
    corvex::NoiseSource<T> noise;
    corvex::EnvelopeFollower<T> follower;
    corvex::ExpEnvelopeFollower<T> expFollower;

    // All buffers and filter memory are set up before the counter exists, since constructing an
    // AudioBuffer allocates.
    svf.prepare (256, 2, 48000.0);
    onePole.prepare (256, 2, 48000.0);
    matched.prepare (2, 48000.0);
    noise.prepare (256, 2, 48000.0);
    noise.reset();
    juce::AudioBuffer<T> buffer (2, 256);
    buffer.clear();
    juce::dsp::AudioBlock<T> block (buffer);
    juce::AudioBuffer<float> a (2, 256), b (2, 256);
    a.clear();
    b.clear();

    // From here to the check of the count, everything is measured, including the loop's own
    // locals. Anything added to the loop must therefore stay off the heap.
    corvex::test::ScopedAllocationCount allocations;

    for (int i = 1; i < 20; ++i)
    {
        // Nineteen rounds with i % 5 and i % 3 visit every type several times, each change
        // arriving together with a new cutoff.
        svf.setType (i % 5);
        svf.setCutoffFrequency (T (100 * i));
        svf.setResonance (T (0.1 * i));
        onePole.setType (i % 3);
        onePole.setCutoffFrequency (T (100 * i));
        matched.setParameters (T (200 * i), T (0.7));
        noise.setGain (T (0.05 * i));
        follower.setAttack (i);
        follower.setRelease (10.0 * i);
        follower.setTargetGain (0.1 * i);
        // The one prepare inside the counted region: this follower has to take a new sample rate
        // and new times without allocating.
        follower.prepare (48000, 5.0, 50.0, 1.0);
        expFollower.setTimes (T (i), T (10 * i));

        noise.process (block);
        noise.processAdding (block);
        svf.process (block);
        onePole.process (block);
        matched.process (block);

        for (int s = 0; s < 256; ++s)
        {
            // Alternates between channels 0 and 1 and shares the filters with the block calls
            // above, so both paths run on the same memory.
            const auto x = noise.processSample (s % 2);
            follower.processGained (svf.processSample (s % 2, x));
            follower.processSlewLimitedGained (onePole.processSample (s % 2, x));
            follower.getLevelDecibels (1);
            expFollower.processSample (matched.processSample (s % 2, x));
        }

        const T* channels[] { buffer.getReadPointer (0), buffer.getReadPointer (1) };
        follower.process (256, channels, false);
        corvex::mixStereo (a, b, 256, 0.5f, 0.5f);
        corvex::addStereo (a, b, 256);
        corvex::sumStereo (a, a, b, 256);
        corvex::copyStereo (b, a, 256);
    }

    EXPECT_EQ (allocations.getCount(), 0);
    // A NaN or infinity stuck in the memory of a recursive filter from an earlier round would
    // still reach this last sample.
    EXPECT_TRUE (std::isfinite ((double) buffer.getSample (1, 255)));
}
} // namespace
