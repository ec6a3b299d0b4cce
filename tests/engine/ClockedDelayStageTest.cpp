/*
 * Checks a clocked delay stage by feeding it known signals and looking at when and how strongly
 * they come out. StageRig prepares a mono stage of 512 steps, so the delay is 256 / clock seconds,
 * and its run method passes a signal through while the stage keeps its state for the next call. A
 * new clock rate or filter factor is followed by updateClock for the channel before its effect is
 * read. The tests cover delay, hold length, band limit, clipping and reset, and at the end compare
 * a chain of eight lanes with eight separate stages.
 */
#include "engine/ClockedDelayStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvex
{
namespace
{

// One prepared mono stage at a given rate and clock.
struct StageRig
{
    // The path without vintage is the default, because the exact levels expected below come from
    // its arctangent curve.
    StageRig (double rate, double clock, int maximumDelay = 192000, bool vintage = false)
        : stage (maximumDelay)
    {
        stage.setStageCount (512);
        stage.setVintagePath (vintage);
        stage.prepare (512, 1, rate);
        stage.setClockRate (clock);
        stage.updateClock (0);
    }

    // Takes the signal by value and processes that copy in place, so the caller's input survives.
    // The whole signal goes in as one block, also when it is longer than the 512 samples prepared.
    std::vector<float> run (std::vector<float> signal)
    {
        float* channels[] { signal.data() };
        stage.processInPlace (juce::dsp::AudioBlock<float> (channels, 1, signal.size()));
        return signal;
    }

    ClockedDelayStage stage;
};

// The length must be at least 1, since the first sample is written without a check.
std::vector<float> impulse (size_t length, float level = 0.5f)
{
    std::vector<float> x (length, 0.0f);
    x[0] = level;
    return x;
}

// Compares magnitudes, so a negative peak counts as well. Of equal peaks the first wins.
size_t peakIndex (const std::vector<float>& y)
{
    const auto peak = std::max_element (y.begin(), y.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    return (size_t) std::distance (y.begin(), peak);
}

//==============================================================================
struct DelayCase
{
    double sampleRate, clock;
    int maximumDelay;
    // In samples: sampleRate * 256 / clock, but no more than maximumDelay.
    size_t expectedDelay;
};

class StageDelay : public testing::TestWithParam<DelayCase> {};

TEST_P (StageDelay, ImpulseLeavesAfterStagesOverTwiceTheClock)
{
    const auto c = GetParam();
    StageRig rig (c.sampleRate, c.clock, c.maximumDelay);

    // The 200 extra samples leave room for the impulse to come out and for a late peak to be seen.
    const auto y = rig.run (impulse (c.expectedDelay + 200));

    EXPECT_EQ (peakIndex (y), c.expectedDelay);
    // The factors are pi / 2 and 2 / pi, which give the curve a slope of 1 near zero and a limit
    // of 1. An impulse of 0.5 leaves at about 0.424.
    EXPECT_NEAR (y[c.expectedDelay], std::atan (0.5f * 1.5707964f) * 0.63661975f, 1.0e-5f);

    rig.stage.applyClockToAllChannels();
    // The channel delay is in seconds, hence the factor to get back to samples.
    EXPECT_NEAR (rig.stage.getChannelDelay (0) * c.sampleRate, (double) c.expectedDelay, 0.5);
}

// For the first case 48000 * 256 / 7680 = 1600 samples. Writing a clock as 256 * rate / N gives a
// delay of N samples, as with 37. A clock of 1 Hz would need over twelve million samples, so the
// line's 3000 apply.
INSTANTIATE_TEST_SUITE_P (Clocks, StageDelay, testing::Values (
    DelayCase { 48000.0, 7680.0, 192000, 1600 },             // 33.3 ms
    DelayCase { 44100.0, 256.0 * 44.1, 192000, 1000 },       // 1000 samples
    DelayCase { 96000.0, 256.0, 192000, 96000 },             // 1 s
    DelayCase { 192000.0, 256.0 * 192000.0 / 37.0, 192000, 37 },
    // Clocks too slow for the line, zero or negative give the longest delay.
    DelayCase { 48000.0, 1.0, 3000, 3000 },
    DelayCase { 48000.0, 0.0, 3000, 3000 },
    DelayCase { 48000.0, -7680.0, 3000, 3000 }));

TEST (ClockedDelayStage, HalfSampleDelaySplitsTheImpulseEvenly)
{
    // The clock is chosen for a delay of 1000.5 samples, so the impulse falls midway between two
    // outputs. At a level of 0.1 the arctangent is still nearly straight.
    StageRig rig (48000.0, 256.0 * 48000.0 / 1000.5);
    const auto y = rig.run (impulse (1200, 0.1f));

    EXPECT_NEAR (y[1000], y[1001], 1.0e-6f);
    EXPECT_GT (y[1000], 0.03f);
}

//==============================================================================
struct HoldCase
{
    // The hold is sampleRate / clock rounded down and kept within 1 to 100: 44100 / 7688 = 5.7
    // gives 5. The cutoff is filterFactor * clock / 2, kept between 20 Hz and 0.49 of the rate:
    // 1.35 * 441 / 2 = 297.675.
    double sampleRate, clock;
    float filterFactor;
    int expectedHold;
    float expectedCutoff;
};

class StageHold : public testing::TestWithParam<HoldCase> {};

TEST_P (StageHold, HoldLengthAndBandLimitFollowTheClock)
{
    const auto c = GetParam();
    // Starts on a different clock, so the values read below must come from the later update.
    StageRig rig (c.sampleRate, 1000.0, 192000, true);
    rig.stage.setFilterFactor (c.filterFactor);
    rig.stage.setClockRate (c.clock);
    rig.stage.updateClock (0);

    EXPECT_EQ (rig.stage.getHoldLength(), c.expectedHold);
    EXPECT_NEAR (rig.stage.getBandLimitCutoff(), c.expectedCutoff, c.expectedCutoff * 1.0e-5f);
}

// The slowest clock that fits follows from the longest delay: 256 * 44100 / 192000 = 58.8 Hz, and
// 1.35 * 58.8 / 2 = 39.69. At 192 kHz the same sum gives 256 Hz and 172.8.
INSTANTIATE_TEST_SUITE_P (Clocks, StageHold, testing::Values (
    HoldCase { 44100.0, 441.0, 1.35f, 100, 297.675f },
    HoldCase { 44100.0, 4410.0, 1.35f, 10, 2976.75f },
    HoldCase { 44100.0, 30.0, 1.35f, 100, 39.69f },            // slowest clock that fits: 58.8 Hz
    HoldCase { 44100.0, 100.0, 0.3f, 100, 20.0f },             // cutoff floor
    HoldCase { 44100.0, 20000.0, 5.0f, 2, 21609.0f },          // 0.49 fs
    HoldCase { 44100.0, 50000.0, 1.0f, 1, 21609.0f },          // clock above fs: no hold
    HoldCase { 44100.0, 7688.0, 0.0f, 5, 21609.0f },           // factor 0: no limit
    HoldCase { 192000.0, 0.0, 1.35f, 100, 172.8f }));          // clock 0: slowest clock that fits

TEST (ClockedDelayStage, HoldThatShrinksBelowItsCounterKeepsTicking)
{
    StageRig rig (48000.0, 480.0, 192000, true);   // hold 100
    rig.stage.setAliasing (1.0f);
    rig.stage.setHighQuality (false);

    // A slow ramp; the held staircase follows it.
    std::vector<float> ramp (30000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.00001f * (float) i;

    // The delay is 48000 * 256 / 480 = 25600 samples, so 25650 go in first. That is 256 whole
    // holds of 100 and half of another.
    const auto head = (long) rig.stage.getDelayInSamples() + 50;   // counter now near 50
    rig.run (std::vector<float> (ramp.begin(), ramp.begin() + head));

    rig.stage.setClockRate (4800.0);
    rig.stage.updateClock (0);
    // The counter now stands beyond the new length of 10. A hold that waited for the counter to
    // equal its length would stay frozen, and the climb checked below would stop.
    ASSERT_EQ (rig.stage.getHoldLength(), 10);

    const auto y = rig.run (std::vector<float> (ramp.begin() + head, ramp.end()));

    // Once the jump to the shorter delay has rung out, the output keeps climbing in
    // steps of 10 samples.
    for (size_t i = 1000; i + 20 < y.size(); i += 20)
        EXPECT_GT (y[i + 20], y[i]) << "at " << i;
}

//==============================================================================
TEST (ClockedDelayStage, VintagePathNeverLeavesSevenTenths)
{
    for (const auto rate : { 44100.0, 192000.0 })
    {
        // The delay is 256 / 3000 = 85 ms, so a run of 0.2 s leaves more than half of the output
        // filled with signal.
        StageRig rig (rate, 3000.0, 192000, true);
        rig.stage.setAliasing (1.0f);
        rig.stage.setFilterFactor (5.0f);
        rig.stage.setHighQuality (true);
        rig.stage.updateClock (0);

        juce::Random random (7);
        std::vector<float> x ((size_t) (0.2 * rate));
        // Peaks beyond 20 drive the stage far past its limit, with the noise adding sudden jumps
        // to the slow sine.
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = 20.0f * std::sin (0.05f * (float) i) + 5.0f * (random.nextFloat() - 0.5f);

        const auto y = rig.run (x);
        const auto peak = std::abs (y[peakIndex (y)]);

        EXPECT_LE (peak, 0.7f) << rate;
        // Shows that the limit was really reached; silence would pass the upper bound alone.
        EXPECT_GT (peak, 0.69f) << rate;
    }
}

TEST (ClockedDelayStage, ArctangentPathSoftClips)
{
    struct Case { float input, expected; };

    for (const auto c : { Case { 1.0f, 0.6391f }, Case { -1.0f, -0.6391f }, Case { 0.25f, 0.23822f },
                          Case { 100.0f, 0.99595f }, Case { 0.0f, 0.0f } })
    {
        // The delay is 1600 samples, so index 1650 lies inside the delayed constant and index 1500
        // before it.
        StageRig rig (48000.0, 7680.0);
        const auto y = rig.run (std::vector<float> (1700, c.input));

        EXPECT_NEAR (y[1650], c.expected, 1.0e-4f) << c.input;
        EXPECT_EQ (y[1500], 0.0f) << "nothing before the delay";
    }
}

TEST (ClockedDelayStage, HighQualityShelfHalvesDcAt192kHz)
{
    StageRig rig (192000.0, 7680.0, 192000, true);
    rig.stage.setHighQuality (true);
    rig.stage.setAliasing (0.0f);

    const auto y = rig.run (std::vector<float> (192000 * 4, 0.1f));

    // 0.5011872 is -6 dB. Four seconds of a constant let the filters settle, so the last sample
    // holds the DC gain.
    EXPECT_NEAR (y.back(), 0.1f * 0.5011872f, 1.0e-3f);
}

TEST (ClockedDelayStage, ResetEmptiesTheLine)
{
    StageRig rig (48000.0, 7680.0);
    // Fills the 1600 samples of the line with 0.5, which would come out in the next run if reset
    // left them there.
    rig.run (std::vector<float> (5000, 0.5f));
    rig.stage.reset();

    auto x = std::vector<float> (3300, 0.0f);
    x[1000] = 0.5f;
    const auto y = rig.run (x);

    for (size_t i = 0; i < 2600; ++i)
        ASSERT_EQ (y[i], 0.0f) << "old content at " << i;

    // 1000 + 1600: the delay set before the reset is still in force, without another clock update.
    EXPECT_EQ (peakIndex (y), 2600u);
}

// Both kernels (where the processor has AVX2) against eight single stages, on lines short
// enough that runs cross their ends and start just after a clear.
TEST (ClockedDelayStage, ChainOfEightRunsLikeEightStagesWithEitherKernel)
{
    std::vector<StageKernel> kernels { StageKernel::baseline };

    if (bestStageKernel() == StageKernel::avx2)
        kernels.push_back (StageKernel::avx2);

    for (const auto kernel : kernels)
    {
        for (const auto vintage : { true, false })
        {
            constexpr double rate = 48000.0;
            std::array<ClockedDelayStage, 8> singles;
            ClockedDelayChain chain;
            chain.setKernel (kernel);

            // A generic lambda, so the chain and the single stages get the same settings in the
            // same order.
            const auto configure = [vintage] (auto& stage)
            {
                stage.setVintagePath (vintage);
                stage.setAliasing (0.6f);
                stage.setHighQuality (true);
                stage.setMaximumDelaySamples (2600);
                stage.prepare (512, 2, rate);
            };

            for (auto& stage : singles)
                configure (stage);
            configure (chain);

            juce::Random random (21);
            // The second of two channels, so state kept for the wrong channel would show.
            const int channel = 1;
            auto loudest = 0.0f;

            // Runs of 8 samples with a clock that moves between them; the chain pops a
            // run before it pushes it.
            for (int run = 0; run < 600; ++run)
            {
                const auto clock = 9000.0 + 3000.0 * std::sin (0.01 * run);

                for (auto& stage : singles)
                {
                    stage.setClockRate (clock);
                    stage.updateClock (channel);
                }

                chain.setClockRate (clock);
                chain.updateClock (channel);

                ChainLanes inputs[8], outputs[8];
                // The eight outputs are taken before this run's inputs exist in the line, which
                // works only while the delay is at least as long as a run.
                chain.popBlock (channel, outputs, 8);

                for (int t = 0; t < 8; ++t)
                {
                    for (size_t lane = 0; lane < 8; ++lane)
                    {
                        inputs[t][lane] = 3.0f * (random.nextFloat() - 0.5f);
                        // Sample by sample a single stage also pops before it pushes, so both
                        // sides give a sample the same delay.
                        const auto expected = singles[lane].pop (channel);
                        singles[lane].push (channel, inputs[t][lane]);
                        ASSERT_NEAR (outputs[t][lane], expected, 1.0e-6f)
                            << "kernel " << (int) kernel << " run " << run << " lane " << lane;
                        loudest = std::max (loudest, std::abs (expected));
                    }
                }

                chain.pushBlock (channel, inputs, 8);
            }

            // Without this, two silent sides would agree and the test would prove nothing.
            EXPECT_GT (loudest, 0.5f);
        }
    }
}

} // namespace
} // namespace corvex
