// One-pole and state-variable filters, and the matched lowpass: measured responses.
#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "EngineTestSupport.h"
#include "engine/BufferHelpers.h"
#include "engine/MatchedLowpass.h"
#include "engine/MultiModeSVF.h"
#include "engine/OnePoleTPTFilter.h"

#include <type_traits>
#include <vector>

namespace
{
using corvex::test::gainInDecibels;

template <typename T>
class TptFiltersTest : public testing::Test {};

using SampleTypes = testing::Types<float, double>;
TYPED_TEST_SUITE (TptFiltersTest, SampleTypes);

const double sampleRates[] { 44100.0, 48000.0, 96000.0, 192000.0 };

// A 1000 Hz filter prepared at fs; gainAt (type, f) measures its gain in dB.
template <template <typename> class FilterTemplate, typename T>
struct ResponseProbe
{
    // Prepares a single channel, so gainAt measures channel 0. The resonance is left at the
    // filter's default, on which the state-variable figures depend.
    explicit ResponseProbe (double sampleRate) : fs (sampleRate)
    {
        filter.prepare (512, 1, fs);
        filter.setCutoffFrequency (T (1000));
    }

    double gainAt (int type, double f)
    {
        // The type changes between measurements, and the reset keeps the tail of the previous tone
        // out of the next reading. The cutoff from the constructor stays in force.
        filter.setType (type);
        filter.reset();
        return gainInDecibels ([&] (double x) { return (double) filter.processSample (0, T (x)); }, f, fs);
    }

    double fs;
    FilterTemplate<T> filter;
};

TYPED_TEST (TptFiltersTest, OnePoleResponsesAtEveryRate)
{
    using Filter = corvex::OnePoleTPTFilter<TypeParam>;

    for (double fs : sampleRates)
    {
        ResponseProbe<corvex::OnePoleTPTFilter, TypeParam> probe (fs);
        auto gainAt = [&] (int type, double f) { return probe.gainAt (type, f); };

        // Half power, 20 log10 (0.7071), has to fall on the cutoff at each rate; a digital cutoff
        // that drifted with the sample rate would show up here.
        EXPECT_NEAR (gainAt (Filter::lowpass, 1000.0), -3.0103, 0.01) << fs;
        EXPECT_NEAR (gainAt (Filter::lowpass, 20.0), 0.0, 0.01) << fs;
        EXPECT_NEAR (gainAt (Filter::highpass, 1000.0), -3.0103, 0.01) << fs;
        // At a fiftieth of the cutoff a first-order highpass passes about 0.02, which is -33.98
        // dB.
        EXPECT_LT (gainAt (Filter::highpass, 20.0), -33.0) << fs;

        for (double f : { 20.0, 1000.0, 15000.0 })
            EXPECT_NEAR (gainAt (Filter::allpass, f), 0.0, 0.01) << fs << " " << f;
    }
}

TYPED_TEST (TptFiltersTest, OnePoleSettlesOnConstantInput)
{
    using T = TypeParam;
    corvex::OnePoleTPTFilter<T> lowpass, highpass, allpass;
    highpass.setType (1);
    allpass.setType (2);
    T yl {}, yh {}, ya {};

    // Usable straight from construction: 44100 Hz, 1000 Hz, two channels.
    for (int i = 0; i < 4410; ++i)
    {
        // Channel 1 is used on purpose, to show that the second channel works without prepare. The
        // 4410 samples last 0.1 s, hundreds of time constants at 1000 Hz.
        yl = lowpass.processSample (1, T (1));
        yh = highpass.processSample (1, T (1));
        ya = allpass.processSample (1, T (1));
    }

    EXPECT_NEAR ((double) yl, 1.0, 1.0e-6);
    EXPECT_NEAR ((double) yh, 0.0, 1.0e-6);
    // An allpass could settle at 1 or -1; this fixes the sign at DC, which the gain measurements
    // cannot see.
    EXPECT_NEAR ((double) ya, 1.0, 1.0e-6);
}

TYPED_TEST (TptFiltersTest, StateVariableResponsesAtEveryRate)
{
    using Filter = corvex::MultiModeSVF<TypeParam>;

    for (double fs : sampleRates)
    {
        ResponseProbe<corvex::MultiModeSVF, TypeParam> probe (fs);
        auto gainAt = [&] (int type, double f) { return probe.gainAt (type, f); };

        EXPECT_NEAR (gainAt (Filter::lowpass, 1000.0), -3.0103, 0.01) << fs;
        EXPECT_NEAR (gainAt (Filter::lowpass, 20.0), 0.0, 0.01) << fs;
        EXPECT_NEAR (gainAt (Filter::highpass, 1000.0), -3.0103, 0.01) << fs;
        EXPECT_NEAR (gainAt (Filter::bandpass, 1000.0), -3.0103, 0.01) << fs;   // peak gain Q
        EXPECT_LT (gainAt (Filter::notch, 1000.0), -60.0) << fs;
        // A notch with Q 0.7071 is not quite flat this far down: at 0.05 of its centre the gain is
        // about 0.9975, or -0.022 dB, hence the wider tolerance.
        EXPECT_NEAR (gainAt (Filter::notch, 50.0), 0.0, 0.03) << fs;

        for (double f : { 20.0, 1000.0, 15000.0 })
            EXPECT_NEAR (gainAt (Filter::allpass, f), 0.0, 0.01) << fs << " " << f;
    }
}

// process and processSample agree for every output type, and silence stays silence.
TYPED_TEST (TptFiltersTest, BlockAndSamplePathsAgree)
{
    using T = TypeParam;
    constexpr int numSamples = 200;
    juce::Random random (7);

    // The one-pole filter has three types, so rounds 3 and 4 repeat its types 0 and 1.
    for (int type = 0; type <= 4; ++type)
    {
        corvex::MultiModeSVF<T> svfSample, svfBlock;
        corvex::OnePoleTPTFilter<T> onePoleSample, onePoleBlock;

        for (auto* f : { &svfSample, &svfBlock })
        {
            f->prepare (numSamples, 2, 48000.0);
            f->setType (type);
            f->setCutoffFrequency (T (3000));
            f->setResonance (T (2));
        }

        for (auto* f : { &onePoleSample, &onePoleBlock })
        {
            f->prepare (numSamples, 2, 48000.0);
            f->setType (type % 3);
            f->setCutoffFrequency (T (3000));
        }

        juce::AudioBuffer<T> svfBuffer (2, numSamples), onePoleBuffer (2, numSamples);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                svfBuffer.setSample (c, i, T (random.nextFloat() - 0.5f));

        onePoleBuffer.makeCopyOf (svfBuffer);
        // A deep copy, needed because process works in place and the sample path must see the
        // untouched input.
        const auto input = svfBuffer;
        svfBlock.process (juce::dsp::AudioBlock<T> (svfBuffer));
        onePoleBlock.process (juce::dsp::AudioBlock<T> (onePoleBuffer));

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
            {
                // The comparison is exact, so both paths must do the same arithmetic in the same
                // order. All of channel 0 runs before channel 1 here, which also requires separate
                // memory for each channel.
                ASSERT_EQ (svfBuffer.getSample (c, i), svfSample.processSample (c, input.getSample (c, i))) << type;
                ASSERT_EQ (onePoleBuffer.getSample (c, i), onePoleSample.processSample (c, input.getSample (c, i))) << type;
            }

        svfSample.reset();
        onePoleSample.reset();

        for (int i = 0; i < 10; ++i)
        {
            // The filters have just run on noise, so an output of exactly 0 means that reset left
            // nothing in the memory of this channel.
            EXPECT_EQ (svfSample.processSample (0, T (0)), T (0));
            EXPECT_EQ (onePoleSample.processSample (0, T (0)), T (0));
        }
    }
}

TYPED_TEST (TptFiltersTest, OnePoleCoefficientAt1000Hz)
{
    using T = TypeParam;
    corvex::OnePoleTPTFilter<T> filter;
    filter.prepare (512, 1, 44100.0);
    filter.reset();
    // From rest, the first output of a unit step is G = g / (1 + g), g = tan (pi 1000 / 44100).
    EXPECT_NEAR ((double) filter.processSample (0, T (1)), 0.066606, 1.0e-6);
}

//==============================================================================
TYPED_TEST (TptFiltersTest, MatchedLowpassCascadeIsButterworthAt3300Hz)
{
    using T = TypeParam;

    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        corvex::MatchedLowpass<T> sections[3];

        for (int i = 0; i < 3; ++i)
        {
            // Set before prepare, so the design must be made again once the rate is known. The
            // three Q values, 0.5176, 0.7071 and 1.9319, multiply to 0.7071, which gives the
            // cascade its -3.01 dB at the shared cutoff.
            sections[i].setParameters (T (3300), T (corvex::butterworthQ (i, 3)));
            sections[i].prepare (1, fs);
        }

        auto cascade = [&] (double x)
        {
            auto y = T (x);

            for (auto& section : sections)
                y = section.processSample (0, y);

            return (double) y;
        };

        EXPECT_NEAR (gainInDecibels (cascade, 3300.0, fs), -3.0103, 0.01) << fs;
        EXPECT_NEAR (gainInDecibels (cascade, 50.0, fs), 0.0, 0.01) << fs;
        // Sixth order: 36 dB per octave well above the cutoff.
        EXPECT_NEAR (gainInDecibels (cascade, 6600.0, fs) - gainInDecibels (cascade, 13200.0, fs), 36.0, 4.0) << fs;

        for (auto& section : sections)
            section.reset();

        T y {};

        for (int i = 0; i < 4000; ++i)
            y = T (cascade (1.0));

        EXPECT_NEAR ((double) y, 1.0, 1.0e-5) << fs;
    }
}

TYPED_TEST (TptFiltersTest, MatchedLowpassHasUnityDcGainAndStartsFromSilence)
{
    using T = TypeParam;
    corvex::MatchedLowpass<T> filter;

    // Single-precision coefficients hold the DC gain for the engine's corners; far lower
    // corners at high rates want the double instance.
    const auto lowestCutoff = std::is_same_v<T, float> ? 1000.0 : 20.0;

    for (double fs : { 44100.0, 192000.0 })
        for (double cutoff : { lowestCutoff, 3300.0, 15000.0 })
            for (double q : { 0.5, 0.7071, 2.5 })
            {
                filter.setParameters (T (cutoff), T (q));
                filter.prepare (2, fs);
                T y {};

                // One second is ample: the slowest case, 20 Hz with Q 2.5, rings with a time
                // constant of about 40 ms.
                for (int i = 0; i < (int) fs; ++i)
                    y = filter.processSample (1, T (1));

                EXPECT_NEAR ((double) y, 1.0, 1.0e-4) << fs << " " << cutoff << " " << q;
            }

    // Channel 1 has just settled at 1 and there is no reset, so the silence below depends on
    // prepare clearing the memory.
    filter.prepare (3, 48000.0);
    juce::AudioBuffer<T> buffer (3, 64);
    buffer.clear();
    filter.process (juce::dsp::AudioBlock<T> (buffer));
    EXPECT_EQ (buffer.getMagnitude (0, 64), T (0));
}

TEST (BufferHelpers, ButterworthQs)
{
    // For n sections, section i has Q = 1 / (2 cos ((2i + 1) pi / 4n)), rising with i. With n = 3
    // the angles are 15, 45 and 75 degrees.
    const double three[] { 0.5176, 0.7071, 1.9319 }, four[] { 0.5098, 0.6013, 0.9000, 2.5629 };

    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (corvex::butterworthQ (i, 3), three[i], 1.0e-4);

    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (corvex::butterworthQ (i, 4), four[i], 1.0e-4);

    // The result is the first argument over twice the second, here about 0.0333.
    EXPECT_DOUBLE_EQ (corvex::delayForClock (512, 7688.0), 512.0 / 15376.0);
}
} // namespace
