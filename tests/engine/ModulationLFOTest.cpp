// The modulation LFO: shapes, skew, gain glide and phase handling at the extremes.
#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "EngineTestSupport.h"
#include "engine/ModulationLFO.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

template <typename T>
class ModulationLFOTest : public testing::Test {};

using SampleTypes = testing::Types<float, double>;
TYPED_TEST_SUITE (ModulationLFOTest, SampleTypes);

TYPED_TEST (ModulationLFOTest, SineStartsAtMinusOneAndPeaksHalfAPeriodLater)
{
    using T = TypeParam;
    corvex::ModulationLFO<T> lfo;
    lfo.prepare (512, 2, 44100.0);

    std::vector<double> y;

    // The rate is left at its default, and the checks below expect a cycle of 44100 samples, 1 Hz.
    // The loop includes i = 44100 so that the first sample of the second cycle can be checked too.
    for (int i = 0; i <= 44100; ++i)
        y.push_back ((double) lfo.processSample (1));

    const auto peak = std::max_element (y.begin(), y.end()) - y.begin();
    // The first output belongs to the starting phase, before any advance, so it can be compared
    // without a tolerance.
    EXPECT_DOUBLE_EQ (y.front(), -1.0);
    EXPECT_NEAR ((double) peak, 22050.0, 1.0);
    EXPECT_NEAR (y[22050], 1.0, 1.0e-6);
    EXPECT_NEAR (y[44100], -1.0, 1.0e-6);
}

TYPED_TEST (ModulationLFOTest, SkewSetsTheDutyOfTheSquare)
{
    using T = TypeParam;

    for (double skew : { 0.1, 0.25, 0.5, 0.8 })
    {
        corvex::ModulationLFO<T> lfo;
        lfo.setShape (corvex::ModulationLFO<T>::square);
        lfo.setSkew (T (skew));
        lfo.prepare (512, 1, 44100.0);

        int high = 0, firstLow = -1;

        for (int i = 0; i < 44100; ++i)
        {
            if (lfo.processSample (0) > T (0))
                ++high;
            else if (firstLow < 0)
                firstLow = i;
        }

        // A skew of 0.25 should give 11025 high samples out of 44100. One sample of slack covers
        // rounding in the accumulated phase at the edge.
        EXPECT_NEAR (high, skew * 44100, 1.0) << skew;
        EXPECT_EQ (firstLow, high) << skew;   // the high part comes first
    }
}

TYPED_TEST (ModulationLFOTest, GainGlidesOverFiftyMilliseconds)
{
    using T = TypeParam;
    corvex::ModulationLFO<T> lfo;
    lfo.setShape (corvex::ModulationLFO<T>::square);
    lfo.setSkew (T (1));   // always high: the output is the gain itself
    lfo.prepare (512, 1, 44100.0);
    lfo.setGain (T (0.5));

    std::vector<T> y;

    for (int i = 0; i < 3000; ++i)
        y.push_back (lfo.processSample (0));

    // 50 ms at 44100 Hz is 2205 samples, so each output drops by 0.5 / 2205, starting with the
    // first. Index 2203 is still one step above the target, and index 2204, the 2205th step,
    // reaches it.
    EXPECT_NEAR ((double) y[0], 1.0 - 0.5 / 2205, 1.0e-6);
    EXPECT_GT (y[2203], T (0.5));
    EXPECT_NEAR ((double) y[2204], 0.5, 1.0e-6);
    EXPECT_EQ (y[2999], T (0.5));
    EXPECT_EQ (lfo.getGain(), T (0.5));
}

TYPED_TEST (ModulationLFOTest, BlockAndSamplePathsAgreeForEveryShape)
{
    using T = TypeParam;

    for (int shape = 0; shape <= 4; ++shape)
    {
        corvex::ModulationLFO<T> bySample, byBlock;

        for (auto* lfo : { &bySample, &byBlock })
        {
            lfo->setShape (shape);
            lfo->setSkew (T (0.3));
            lfo->setRate (T (37));
            // The phase and gain are set after prepare, so both instances start a glide from the
            // same state. It lasts 2400 samples at 48 kHz, so the block boundary at sample 1000
            // falls in the middle of it.
            lfo->prepare (512, 2, 48000.0);
            lfo->setPhase (1, 1.0);
            lfo->setGain (T (0.25));
        }

        juce::AudioBuffer<T> buffer (2, 4000);
        byBlock.process (juce::dsp::AudioBlock<T> (buffer).getSubBlock (0, 1000));
        byBlock.process (juce::dsp::AudioBlock<T> (buffer).getSubBlock (1000, 3000));

        // Channel 0 runs through all 4000 samples before channel 1 starts, so equality also
        // requires that one channel's calls don't advance the phase or the glide of the other.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4000; ++i)
                ASSERT_EQ (buffer.getSample (c, i), bySample.processSample (c)) << shape << " " << c << " " << i;

        EXPECT_EQ (byBlock.getPhase (1), bySample.getPhase (1));
    }
}

TYPED_TEST (ModulationLFOTest, FiniteAtTheSkewAndPhaseExtremes)
{
    using T = TypeParam;
    const double infinity = std::numeric_limits<double>::infinity();

    // Skews of 0 and 1 leave one part of the cycle with no length. At 1.0e9 Hz a single sample
    // advances the phase by about 22676 cycles, so taking off one period would not bring it back
    // into range.
    for (int shape = 0; shape <= 3; ++shape)
        for (double skew : { 0.0, 1.0 })
            for (double rate : { 1.0, 30000.0, 1.0e9, -5.0 })
                for (double phase : { -1.0, 0.0, twoPi, 7.0, std::nan ("") })
                {
                    corvex::ModulationLFO<T> lfo;
                    lfo.setShape (shape);
                    lfo.setSkew (T (skew));
                    lfo.prepare (512, 1, 44100.0);
                    lfo.setRate (T (rate));
                    lfo.setPhase (0, phase);

                    for (int i = 0; i < 100; ++i)
                    {
                        const auto y = lfo.processSample (0);
                        ASSERT_TRUE (std::isfinite ((double) y)) << shape << " " << skew << " " << rate << " " << phase;
                        ASSERT_GE (lfo.getPhase (0), 0.0);
                        ASSERT_LT (lfo.getPhase (0), twoPi);
                    }
                }

    corvex::ModulationLFO<T> lfo;
    lfo.prepare (512, 1, 44100.0);
    lfo.setPhase (0, -1.0);
    EXPECT_EQ (lfo.getPhase (0), 0.0);
    lfo.setPhase (0, 7.0);
    // Out-of-range phases are clamped, not wrapped: 7.0 becomes 2 pi, not 0.717. The upper limit
    // itself can thus be stored, and the loop above checks for a phase below 2 pi only after a
    // sample has been processed.
    EXPECT_EQ (lfo.getPhase (0), twoPi);
    lfo.setRate (T (infinity));
    lfo.processSample (0);
    EXPECT_EQ (lfo.getPhase (0), 0.0);   // a phase that stops being a number restarts at 0
}

TYPED_TEST (ModulationLFOTest, ProcessingNeverAllocates)
{
    using T = TypeParam;
    corvex::ModulationLFO<T> lfo;
    lfo.prepare (512, 2, 48000.0);
    juce::AudioBuffer<T> buffer (2, 512);
    // Starts after prepare and the buffer's construction, so that their allocations are not
    // counted.
    corvex::test::ScopedAllocationCount allocations;

    for (int i = 0; i < 10; ++i)
    {
        // The gain changes after each 513 samples per glide of 2400, so glides are also restarted
        // while still running. The first pass covers a rate and gain of 0.
        lfo.setGain (T (0.1 * i));
        lfo.setRate (T (i));
        lfo.process (juce::dsp::AudioBlock<T> (buffer));
        lfo.processSample (1);
    }

    EXPECT_EQ (allocations.getCount(), 0);
}
} // namespace
