/*
 * Compares generated test signals with figures worked out beforehand: click positions, the level
 * and frequency of a sine, and the bounds, mean and seed dependence of noise. The rms helper
 * reduces a channel to one level, which the sine and noise tests hold against theory.
 */
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace corvex::host;

namespace
{
    // Divides by the sample count, so the channel must not be empty.
    double rms (const std::vector<float>& x)
    {
        double sum = 0.0;
        for (auto s : x)
            sum += (double) s * s;
        return std::sqrt (sum / (double) x.size());
    }
} // namespace

TEST (TestSignals, ClicksAreSingleSamplesAtTheInterval)
{
    const auto audio = makeClicks (48000, 2.5, 2, 0.5, 0.8f);
    ASSERT_EQ (audio.getNumChannels(), 2u);
    ASSERT_EQ (audio.getNumFrames(), 120000u);
    EXPECT_EQ (audio.channels[0], audio.channels[1]);

    std::vector<size_t> clicks;
    for (size_t i = 0; i < audio.getNumFrames(); ++i)
        if (audio.channels[0][i] != 0.0f)
        {
            EXPECT_EQ (audio.channels[0][i], 0.8f);
            clicks.push_back (i);
        }
    // Clicks 0.5 s apart are 24000 frames apart at 48 kHz. A sixth would fall on frame 120000, one
    // past the end.
    EXPECT_EQ (clicks, (std::vector<size_t> { 0, 24000, 48000, 72000, 96000 }));
}

TEST (TestSignals, SineHasItsFrequencyAndLevel)
{
    const auto audio = makeSine (48000, 1.0, 1, 1000.0, 0.5f);
    ASSERT_EQ (audio.getNumFrames(), 48000u);
    EXPECT_NEAR (20.0 * std::log10 (rms (audio.channels[0])), 20.0 * std::log10 (0.5 / std::sqrt (2.0)), 0.01);

    // Counting only steps from negative to non-negative gives one per cycle. A cycle cut by either
    // end can be missed, hence the tolerance of 1.
    int upwardCrossings = 0;
    for (size_t i = 1; i < audio.getNumFrames(); ++i)
        upwardCrossings += audio.channels[0][i - 1] < 0.0f && audio.channels[0][i] >= 0.0f;
    EXPECT_NEAR (upwardCrossings, 1000, 1);
}

TEST (TestSignals, NoiseIsBoundedCentredAndRepeatable)
{
    const auto a = makeNoise (48000, 1.0, 2, 0.5f, 3);
    const auto b = makeNoise (48000, 1.0, 2, 0.5f, 3);
    const auto other = makeNoise (48000, 1.0, 2, 0.5f, 4);
    EXPECT_EQ (a.channels, b.channels);
    EXPECT_NE (a.channels[0], other.channels[0]);
    EXPECT_EQ (a.channels[0], a.channels[1]);

    const auto& x = a.channels[0];
    for (auto s : x)
        ASSERT_LE (std::fabs (s), 0.5f);
    const double mean = std::accumulate (x.begin(), x.end(), 0.0) / (double) x.size();
    EXPECT_NEAR (mean, 0.0, 0.01);
    EXPECT_NEAR (rms (x), 0.5 / std::sqrt (3.0), 0.005); // uniform white noise
}
