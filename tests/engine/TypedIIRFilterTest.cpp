// The typed IIR filter: block and sample paths, state across redesigns, the design table.
#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "EngineTestSupport.h"
#include "engine/TypedIIRFilter.h"

#include <vector>

namespace
{
using corvex::FilterCoefficients;
using corvex::test::gainInDecibels;

template <typename T>
class TypedIIRFilterTest : public testing::Test {};

using SampleTypes = testing::Types<float, double>;
TYPED_TEST_SUITE (TypedIIRFilterTest, SampleTypes);

template <typename T>
std::vector<T> noise (int numSamples, int seed)
{
    // A fixed seed makes the sequence repeatable, and different seeds give the two channels
    // different signals, so mixed-up channel memory cannot go unnoticed.
    juce::Random random (seed);
    std::vector<T> result ((size_t) numSamples);

    for (auto& x : result)
        x = T (random.nextFloat() - 0.5f);

    return result;
}

TYPED_TEST (TypedIIRFilterTest, BlockAndSamplePathsAreIdenticalForEveryDesignAndOrder)
{
    using T = TypeParam;
    using Filter = corvex::TypedIIRFilter<T>;
    constexpr int numSamples = 300;

    // Types 0..10, an unknown type (order 0) and a custom fourth-order set (general loop).
    for (int type = 0; type <= 12; ++type)
    {
        Filter bySample, byBlock;

        for (auto* filter : { &bySample, &byBlock })
        {
            filter->setType (type);
            filter->setFrequency (T (1800));
            filter->setQ (T (1.3));
            filter->setGain (T (0.4));

            if (type == 12)
            {
                const double b[] { 0.1, 0.2, 0.3, 0.2, 0.1 }, a[] { 1.0, -0.5, 0.3, -0.1, 0.05 };
                // Must come after the setters above, because a later setter would bring back a
                // designed filter. The arrays hold order + 1 = 5 values each, and a[0] is 1. The
                // prepare that follows has to leave this set in place.
                filter->setCoefficients (FilterCoefficients<double> (b, a, 4));
            }

            filter->prepare (48000.0, numSamples, 2);
        }

        juce::AudioBuffer<T> buffer (2, numSamples);
        std::vector<T> expected[2];

        for (int c = 0; c < 2; ++c)
        {
            const auto input = noise<T> (numSamples, c + 1);
            buffer.copyFrom (c, 0, input.data(), numSamples);

            for (auto x : input)
                expected[c].push_back (bySample.processSample (c, x));
        }

        juce::dsp::AudioBlock<T> block (buffer);
        // Two calls of unequal length against one unbroken run of samples: the outputs match only
        // if the memory carries over from sample 99 to sample 100.
        byBlock.process (block.getSubBlock (0, 100));
        byBlock.process (block.getSubBlock (100, 200));

        // Exact equality, not a tolerance, so the block loops have to round just as the sample
        // path does.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                ASSERT_EQ (buffer.getSample (c, i), expected[c][(size_t) i]) << "type " << type << " channel " << c << " sample " << i;
    }
}

TYPED_TEST (TypedIIRFilterTest, DefaultIsASecondOrderLowPassAt1000Hz)
{
    using T = TypeParam;
    corvex::TypedIIRFilter<T> filter;
    filter.prepare (48000.0, 512, 2);

    auto gainAt = [&] (double f) { return gainInDecibels ([&] (double x) { return (double) filter.processSample (1, T (x)); }, f, 48000.0); };
    EXPECT_NEAR (gainAt (20.0), 0.0, 0.01);
    EXPECT_NEAR (gainAt (1000.0), -3.01, 0.02);
    // At ten times the cutoff an analogue filter would give -40 dB, but the bilinear design drops
    // to about -42.7 dB, so the reference is JUCE's own design and not the textbook slope.
    const auto reference = juce::dsp::IIR::Coefficients<double>::makeLowPass (48000.0, 1000.0);
    EXPECT_NEAR (gainAt (10000.0), juce::Decibels::gainToDecibels (reference->getMagnitudeForFrequency (10000.0, 48000.0)), 0.05);
}

TYPED_TEST (TypedIIRFilterTest, FrequencyChangesKeepTheMemoryAndOrderChangesClearIt)
{
    using T = TypeParam;
    corvex::TypedIIRFilter<T> filter;
    filter.prepare (44100.0, 512, 1);

    // One second of constant input fills the memory with settled values, so that keeping it and
    // clearing it give clearly different outputs below.
    for (int i = 0; i < 44100; ++i)
        filter.processSample (0, T (1));

    // Same order: the settled output stays close to the input (a cleared memory would
    // restart from b0, about 0.02, an audible click).
    filter.setFrequency (T (1500));
    EXPECT_NEAR ((double) filter.processSample (0, T (1)), 1.0, 0.05);

    // Order 2 -> 1: cleared, so the first output is the fresh filter's first output.
    filter.setType (corvex::TypedIIRFilter<T>::firstOrderLowPass);
    corvex::TypedIIRFilter<T> fresh;
    fresh.setType (corvex::TypedIIRFilter<T>::firstOrderLowPass);
    fresh.setFrequency (T (1500));
    fresh.prepare (44100.0, 512, 1);
    EXPECT_EQ (filter.processSample (0, T (1)), fresh.processSample (0, T (1)));
}

TYPED_TEST (TypedIIRFilterTest, SilenceBeforePrepareAndForAnUnknownType)
{
    using T = TypeParam;
    corvex::TypedIIRFilter<T> filter;
    // Before prepare the two paths differ: a single sample comes back as 0, while a block is left
    // as it was.
    EXPECT_EQ (filter.processSample (0, T (0.7)), T (0));

    juce::AudioBuffer<T> buffer (2, 16);
    buffer.clear();
    buffer.setSample (0, 3, T (0.5));
    juce::dsp::AudioBlock<T> block (buffer);
    filter.process (block);
    EXPECT_EQ (buffer.getSample (0, 3), T (0.5));   // unprepared: untouched

    filter.setType (42);
    filter.prepare (44100.0, 16, 2);
    EXPECT_EQ (filter.processSample (0, T (0.7)), T (0));
    filter.process (block);
    // Once prepared, an unknown type silences the block path as well, wiping the 0.5 written at
    // index 3. A default Range runs from 0 to 0.
    EXPECT_EQ (buffer.findMinMax (0, 0, 16), juce::Range<T>());
}

TYPED_TEST (TypedIIRFilterTest, PeakDesignIsFlatAtUnityGainAndBoostsSixDecibels)
{
    using T = TypeParam;
    corvex::TypedIIRFilter<T> filter;
    filter.setType (corvex::TypedIIRFilter<T>::peak);
    filter.setFrequency (T (1000));
    filter.setQ (T (0.7));
    // At a linear gain of 1 the numerator and denominator of the peak design are equal, so the
    // filter has to return its input.
    filter.setGain (T (1));
    filter.prepare (44100.0, 512, 1);

    for (int i = 0; i < 1000; ++i)
    {
        // A sweep whose phase step grows by 0.02 radians per sample. It passes the upper band edge
        // near i = 157 and then folds back, so the whole band is covered more than once.
        const auto x = T (std::sin (0.01 * i * i));
        EXPECT_NEAR ((double) filter.processSample (0, x), (double) x, 1.0e-6);
    }

    // The gain is linear: 10 to the power 6 / 20 is 1.99526. Setting it after prepare must
    // redesign the filter at once.
    filter.setGain (T (1.9952624));
    EXPECT_NEAR (gainInDecibels ([&] (double x) { return (double) filter.processSample (0, T (x)); }, 1000.0, 44100.0), 6.0, 0.01);
}

TYPED_TEST (TypedIIRFilterTest, ResetWritesItsValueIntoTheMemory)
{
    using T = TypeParam;
    corvex::TypedIIRFilter<T> filter;
    filter.setType (corvex::TypedIIRFilter<T>::firstOrderLowPass);
    filter.prepare (44100.0, 512, 2);
    filter.reset (T (0.5));
    // With an input of 0 the output is the stored value alone. Reading channel 1 shows that reset
    // reaches beyond the first channel.
    EXPECT_EQ (filter.processSample (1, T (0)), T (0.5));
}

TYPED_TEST (TypedIIRFilterTest, CustomCoefficientsSurvivePrepareUntilTheNextSetter)
{
    using T = TypeParam;
    corvex::TypedIIRFilter<T> filter;
    filter.setCoefficients (FilterCoefficients<T> (T (0.5), T (0), T (1), T (0)));   // y = x / 2
    // Two different rates, so a prepare that redesigned from type and frequency would lose the
    // halving filter.
    filter.prepare (44100.0, 512, 1);
    filter.prepare (96000.0, 512, 1);
    EXPECT_EQ (filter.processSample (0, T (0.8)), T (0.4));

    // The setter call itself drops the custom set. The low-pass starts with an output near 0.0008
    // for this input, where the custom filter gave 0.4; the reset keeps old memory out of that
    // first sample.
    filter.setQ (T (0.70710677));   // back to the designed low-pass
    filter.reset();
    EXPECT_LT ((double) filter.processSample (0, T (0.8)), 0.01);
}

// The 3 Hz shelf of the clocked stage at every host rate: the float filter keeps the
// -6 dB DC gain and 0 dB above the shelf (its design and memory run in double).
TYPED_TEST (TypedIIRFilterTest, VeryLowShelfHasItsDcGainAtEveryRate)
{
    using T = TypeParam;

    for (double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        corvex::TypedIIRFilter<T> filter;
        filter.setType (corvex::TypedIIRFilter<T>::lowShelf);
        filter.setFrequency (T (3));
        filter.setQ (T (0.1));
        filter.setGain (T (0.5011872));
        filter.prepare (fs, 512, 1);

        T y {};

        // A Q of 0.1 puts one pole far below the 3 Hz corner, so the output creeps towards its DC
        // value. Sixty seconds let it settle; at 192000 Hz that is 11.52 million samples, enough
        // for rounding errors in the memory to show.
        for (int i = 0; i < (int) (60 * fs); ++i)
            y = filter.processSample (0, T (1));

        // The gain of 0.5011872 is 10 to the power -6 / 20, so a constant 1 must end at about
        // 0.501.
        EXPECT_NEAR (juce::Decibels::gainToDecibels ((double) y), -6.0, 0.01) << fs;
        EXPECT_NEAR (gainInDecibels ([&] (double x) { return (double) filter.processSample (0, T (x)); }, 1000.0, fs), 0.0, 0.01) << fs;
    }
}

TYPED_TEST (TypedIIRFilterTest, RedesignOnEverySampleNeverAllocates)
{
    using T = TypeParam;
    corvex::TypedIIRFilter<T> filter;
    filter.setType (corvex::TypedIIRFilter<T>::highShelf);
    filter.setFrequency (T (2100));
    filter.prepare (48000.0, 512, 2);
    juce::AudioBuffer<T> buffer (2, 64);
    buffer.clear();
    juce::dsp::AudioBlock<T> block (buffer);

    // Counting starts after prepare and after the buffer exists, as both may allocate.
    corvex::test::ScopedAllocationCount allocations;

    for (int i = 0; i < 1000; ++i)
    {
        filter.setGain (T (0.3 + 0.001 * i));
        filter.processSample (i % 2, T (0.1));
        // Steps through types 0 to 10, which mix first and second order, so the changes of order
        // that clear the memory are counted too.
        filter.setType (i % 11);
        filter.process (block);
    }

    EXPECT_EQ (allocations.getCount(), 0);
}
} // namespace
