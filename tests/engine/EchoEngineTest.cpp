/*
 * Tests the whole echo engine from its input to its output. EngineRig starts with the sound
 * sources off; a test turns on what it needs, calls settle so that the settings are in force and
 * the delay is empty, then passes impulses or noise through run and measures peaks in chosen
 * stretches of time. Engine state carries over between runs, which the tests for clearing and
 * switching rely on. The last part skips settle and drives extreme settings at many rates and
 * block sizes, checking only that the output stays finite and bounded.
 */
#include "engine/EchoEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace corvex
{
namespace
{

using Stereo = std::array<std::vector<float>, 2>;

// A prepared two-channel engine with every tap, the swell, the noise and the dry signal
// off, so each test turns on what it listens to.
struct EngineRig
{
    // The settings go in before prepare. A test changes them afterwards and calls settle.
    explicit EngineRig (double rate = 48000.0, int blockSize = 512)
        : sampleRate (rate), maximumBlock (blockSize)
    {
        for (int k = 0; k < 4; ++k)
        {
            engine->setEchoTap (k, false);
            engine->setSwellTap (k, false);
        }

        engine->setDryGain (0.0f);
        engine->setEchoGain (1.0f);
        engine->setSwell (0.0);
        engine->setNoiseLevel (0.0);
        engine->setGyrofaneDepth (0.0);
        engine->prepare (blockSize, 2, rate);
    }

    // Takes the settings made since the last call at once, with an empty delay.
    void settle()
    {
        // The silent sample has to come before clear: processing it makes the engine take the new
        // settings, and clear then removes what that left in the delay.
        run (Stereo { std::vector<float> (1), std::vector<float> (1) });
        engine->clear();
    }

    // Cuts the signal into blocks the way a host would, the last one shorter if need be. A
    // blockSize of 0 means the prepared size; a larger one is passed on as it is, to test blocks
    // beyond that size.
    Stereo run (Stereo signal, int blockSize = 0)
    {
        const auto step = (size_t) (blockSize > 0 ? blockSize : maximumBlock);
        const auto length = signal[0].size();

        for (size_t start = 0; start < length; start += step)
        {
            float* channels[] { signal[0].data() + start, signal[1].data() + start };
            engine->process (juce::dsp::AudioBlock<float> (channels, 2, std::min (step, length - start)));
        }

        return signal;
    }

    size_t samples (double seconds) const   { return (size_t) std::lround (seconds * sampleRate); }

    double sampleRate;
    int maximumBlock;
    // Created before the constructor body runs, which already calls it.
    std::unique_ptr<EchoEngine> engine = std::make_unique<EchoEngine>();
};

// Both channels get the same impulse. The length must be at least 1.
Stereo impulse (size_t length, float level = 0.1f)
{
    Stereo x { std::vector<float> (length), std::vector<float> (length) };
    x[0][0] = x[1][0] = level;
    return x;
}

// Both channels carry the same noise, so a difference between the outputs has to come from the
// engine. The same seed gives the same signal again.
Stereo noise (size_t length, float level, int seed)
{
    juce::Random random (seed);
    Stereo x { std::vector<float> (length), std::vector<float> (length) };

    for (size_t i = 0; i < length; ++i)
        x[0][i] = x[1][i] = level * (2.0f * random.nextFloat() - 1.0f);

    return x;
}

// Index of the largest magnitude in [from, to).
size_t peakIn (const std::vector<float>& y, size_t from, size_t to)
{
    // Allows an end past the signal. The range must still hold a sample if the caller reads the
    // value at the returned index, which counts from the start of y.
    to = std::min (to, y.size());
    const auto peak = std::max_element (y.begin() + (long) from, y.begin() + (long) to,
                                        [] (float a, float b) { return std::abs (a) < std::abs (b); });
    return (size_t) std::distance (y.begin(), peak);
}

float largest (const std::vector<float>& y, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min (to, y.size());
    // An empty range gives 0 here, since peakIn would return an index that may lie past the end.
    return from < to ? std::abs (y[peakIn (y, from, to)]) : 0.0f;
}

//==============================================================================
struct TapCase
{
    // Counted from 0, so tap 3 is the fourth one.
    int tap;
    bool vintage;
    double delay;
};

class EchoTap : public testing::TestWithParam<TapCase> {};

TEST_P (EchoTap, OneTapEchoesAtTwiceItsNumberTimesTheDelay)
{
    const auto c = GetParam();
    EngineRig rig;
    rig.engine->setVintageMode (c.vintage);
    rig.engine->setDelayTime (c.delay);
    rig.engine->setEchoTap (c.tap, true);
    rig.settle();

    // For tap 0 and 20 ms this is 2 * 0.02 * 48000 = 1920 samples, for tap 3 it is 7680. The
    // tolerance for tap 0 then comes to 24 + 19.2, about 43 samples.
    const auto expected = (double) (2 * (c.tap + 1)) * c.delay * rig.sampleRate;
    // The latest tap comes after 8 delays, so 9 delays and 2000 samples leave room for it and for
    // the filters' lag.
    const auto y = rig.run (impulse (rig.samples (9.0 * c.delay) + 2000));
    const auto peak = (double) peakIn (y[0], 0, y[0].size());

    // The input and output lowpasses add a fixed 0.4 ms or so; the band limit and hold
    // of each vintage stage a small fraction of the stage delay.
    EXPECT_NEAR (peak, expected, 0.5e-3 * rig.sampleRate + 0.01 * expected);
    // A peak position means nothing in silence, so the echo must also be audible.
    EXPECT_GT (largest (y[0]), 1.0e-3f);
}

// The shortest echo here comes after 2 * 5.1 ms, about 490 samples, the longest after 8 * 0.25 = 2
// s.
INSTANTIATE_TEST_SUITE_P (TapsAndModes, EchoTap, testing::Values (
    TapCase { 0, true, 0.02 }, TapCase { 1, true, 0.02 }, TapCase { 2, true, 0.02 }, TapCase { 3, true, 0.02 },
    TapCase { 0, false, 0.02 }, TapCase { 1, false, 0.02 }, TapCase { 2, false, 0.02 }, TapCase { 3, false, 0.02 },
    TapCase { 0, true, 0.0051 }, TapCase { 3, false, 0.25 }));

//==============================================================================
TEST (EchoEngine, SwellFeedbackInvertsTheNextEcho)
{
    EngineRig rig;
    const auto delay = 0.02;
    rig.engine->setDelayTime (delay);
    rig.engine->setEchoTap (0, true);
    rig.engine->setSwellTap (0, true);
    rig.engine->setSwell (1.0);
    rig.settle();

    const auto y = rig.run (impulse (rig.samples (5.0 * delay)))[0];
    // The echo lies at 1920 samples, and the one fed back through the swell at 3840.
    const auto echo = rig.samples (2.0 * delay);
    const auto window = rig.samples (0.002);

    // peakIn finds the largest magnitude, but the value read at that index keeps its sign, which
    // is what this test is about.
    const auto first = y[peakIn (y, echo - window, echo + window)];
    // The window reaches further to the right, because the second echo has gone through the
    // filters' lag twice.
    const auto second = y[peakIn (y, 2 * echo - window, 2 * echo + 2 * window)];

    EXPECT_GT (first, 1.0e-3f);
    // The second echo must be negative and at least a tenth as large as the first.
    EXPECT_LT (second, -0.1f * first);
}

TEST (EchoEngine, AllTapsOffIsSilentAfterTheRamp)
{
    EngineRig rig;
    rig.engine->setEchoTap (0, true);
    rig.engine->setNoiseLevel (0.1);
    rig.engine->setSwell (0.5);
    rig.engine->setSwellTap (1, true);
    rig.settle();

    const auto signal = noise (rig.samples (0.5), 0.5f, 3);
    // The first pass fills the delay; the second one must be audible, or the silence checked later
    // would prove nothing.
    rig.run (signal);
    ASSERT_GT (largest (rig.run (signal)[0]), 1.0e-2f);

    // Only the echo tap goes off. Noise, swell and the swell tap keep running, so this also checks
    // that they do not reach the output by themselves.
    rig.engine->setEchoTap (0, false);
    const auto y = rig.run (signal);

    EXPECT_GT (largest (y[0], 0, rig.samples (0.02)), 1.0e-3f) << "the tap ramps out";

    // Once the 50 ms ramp and the output filters' ring have passed: below -100 dB. The
    // output peak's slow pole (about 24 ms) still rings near that level at 120 ms for
    // some noise inputs, so the check starts at 150 ms.
    for (const auto& channel : y)
        EXPECT_LT (largest (channel, rig.samples (0.15)), 1.0e-5f);
}

TEST (EchoEngine, StereoSplitsTheChannelsAndMonoKeepsThemEqual)
{
    for (const auto isStereo : { false, true })
    {
        // Noise and modulation are on as well, because mono must keep the channels exactly equal
        // with them too.
        EngineRig rig (44100.0, 256);
        rig.engine->setStereo (isStereo);
        rig.engine->setDryGain (1.0f);
        rig.engine->setNoiseLevel (0.01);
        rig.engine->setGyrofaneDepth (0.5);
        rig.engine->setEchoTap (0, true);
        rig.engine->setEchoTap (2, true);
        rig.settle();

        // Blocks that do not divide the clock interval.
        const auto y = rig.run (noise (rig.samples (0.4), 0.3f, 11), 17);
        auto difference = 0.0f;

        for (size_t i = 0; i < y[0].size(); ++i)
            difference = std::max (difference, std::abs (y[0][i] - y[1][i]));

        if (isStereo)
            EXPECT_GT (difference, 1.0e-3f);
        else
            EXPECT_EQ (difference, 0.0f);
    }
}

TEST (EchoEngine, WetOnlyDropsTheDrySignal)
{
    for (const auto wetOnly : { false, true })
    {
        EngineRig rig;
        rig.engine->setDryGain (1.0f);
        rig.engine->setEchoTap (0, true);
        rig.engine->setWetOnly (wetOnly);
        rig.settle();

        // The dry impulse of 0.5 shows at once, so the first 30 ms tell whether it passes. The
        // echo is looked for only after 35 ms.
        const auto y = rig.run (impulse (rig.samples (0.1), 0.5f))[0];
        const auto dry = largest (y, 0, rig.samples (0.03));

        if (wetOnly)
            EXPECT_LT (dry, 1.0e-6f);
        else
            EXPECT_GT (dry, 0.4f);

        EXPECT_GT (largest (y, rig.samples (0.035)), 1.0e-3f) << "the echo stays";
    }
}

TEST (EchoEngine, ClearDropsWhatWasInTheDelay)
{
    for (const auto viaRequest : { false, true })
    {
        EngineRig rig;
        // Tap 3 echoes after 8 * 0.05 = 0.4 s. Noise from the 0.2 s before the clear would come
        // out between 0.2 and 0.4 s, inside the stretch that must be silent up to 0.39 s.
        rig.engine->setDelayTime (0.05);
        rig.engine->setEchoTap (3, true);
        rig.settle();

        rig.run (noise (rig.samples (0.2), 0.5f, 5));

        // A requested clear has to happen in the next process call before its input is taken in,
        // since the impulse that follows must still give its echo.
        if (viaRequest)
            rig.engine->requestClear();
        else
            rig.engine->clear();

        const auto y = rig.run (impulse (rig.samples (0.5)));
        EXPECT_LT (largest (y[0], 0, rig.samples (0.39)), 1.0e-6f);
        EXPECT_GT (largest (y[0], rig.samples (0.39)), 1.0e-3f);
    }
}

TEST (EchoEngine, SwitchingThePathGlidesWithoutABurst)
{
    for (const auto toVintage : { true, false })
    {
        EngineRig rig;
        rig.engine->setVintageMode (! toVintage);
        for (int k = 0; k < 4; ++k)
            rig.engine->setEchoTap (k, true);
        rig.settle();

        const auto signal = noise (rig.samples (0.5), 0.3f, 9);
        // Measured from 0.25 s on, when the delay has filled with signal.
        const auto before = largest (rig.run (signal)[0], rig.samples (0.25));

        rig.engine->setVintageMode (toVintage);
        const auto during = rig.run (signal)[0];
        // Taken from a further run after the switch, so the limit rests on the louder of the two
        // paths once it has settled. The factor of 4 allows about 12 dB on top.
        const auto after = largest (rig.run (signal)[0]);

        // The delay still holds what the old drive pushed in, so the level moves for a
        // moment, but by far less than the 60 dB and more a mismatched compensation gives.
        EXPECT_LT (largest (during), 4.0f * std::max (before, after)) << toVintage;
    }
}

TEST (EchoEngine, NonFiniteInputIsSilence)
{
    const auto infinity = std::numeric_limits<float>::infinity();

    for (const auto vintage : { true, false })
    {
        for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), infinity, -infinity })
        {
            // Feedback, every tap, dry signal and modulation: every state the input reaches.
            std::array<EngineRig, 2> rigs;
            for (auto& rig : rigs)
            {
                rig.engine->setVintageMode (vintage);
                rig.engine->setDelayTime (0.01);
                rig.engine->setDryGain (1.0f);
                rig.engine->setSwell (1.0);
                rig.engine->setGyrofaneDepth (0.5);
                for (int k = 0; k < 4; ++k)
                {
                    rig.engine->setEchoTap (k, true);
                    rig.engine->setSwellTap (k, true);
                }
                rig.settle();
            }

            auto clean = noise (rigs[0].samples (0.3), 0.5f, 21);
            auto hostile = clean;
            // The zeros stand where the bad values go, at different times for the two channels.
            // With blocks of 100 both are the first sample of a block.
            clean[0][700] = clean[1][1500] = 0.0f;
            hostile[0][700] = hostile[1][1500] = bad;

            const auto heard = rigs[0].run (hostile, 100);
            const auto expected = rigs[1].run (clean, 100);

            // An exact comparison to the end of the run, so a trace of the bad value kept in a
            // filter, the delay or the feedback would show at a later sample.
            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < heard[c].size(); ++i)
                    ASSERT_EQ (heard[c][i], expected[c][i]) << (vintage ? "vintage " : "modern ") << bad << " channel " << c << " sample " << i;
        }
    }
}

//==============================================================================
// Every setting at an end of its range (and beyond, for the delay), alone or mixed.
struct Extremes
{
    const char* name;
    // Called on the engine before any sound is processed.
    std::function<void (EchoEngine&)> apply;
};

void setAll (EchoEngine& e, bool high, bool alternate)
{
    int n = 0;
    // Without alternate every setting goes to the end given by high. With it they take turns in
    // the order of the calls, and high = false makes the first one high. Adding or moving a setter
    // shifts the pattern for those after it.
    const auto pick = [&] { return alternate ? ((n++ & 1) != 0) == high : high; };

    e.setDryGain (pick() ? 10.0f : 0.0f);
    e.setEchoGain (pick() ? 10.0f : 0.0f);
    e.setTone (pick() ? 1.0f : 0.0f);
    // Both values lie far outside a usable delay, so the engine has to limit them itself.
    e.setDelayTime (pick() ? 1.0e6 : -1.0);
    e.setSlewTime (pick() ? 1.0 : 0.0);
    e.setSwell (pick() ? 1.0 : 0.0);
    for (int k = 0; k < 4; ++k)
    {
        e.setEchoTap (k, pick());
        e.setSwellTap (k, pick());
    }
    e.setNoiseLevel (pick() ? 1.0 : 0.0);
    e.setNoiseEnvelope (pick());
    e.setGyrofaneDepth (pick() ? 1.0 : 0.0);
    e.setGyrofaneSpeed (pick() ? 10.0 : 0.2);
    e.setDarkFactor (pick() ? 1.0 : 0.0);
    e.setVintageMode (pick());
    e.setAliasing (pick() ? 1.0 : 0.0);
    e.setHighQuality (pick());
    e.setStereo (pick());
    e.setWetOnly (pick());
}

struct BoundsCase
{
    double sampleRate;
    int blockSize;
};

class EngineBounds : public testing::TestWithParam<BoundsCase> {};

TEST_P (EngineBounds, ExtremeSettingsStayFiniteAndBounded)
{
    const auto c = GetParam();
    // The engine is prepared for this size while blockSize may be longer or shorter.
    constexpr int prepared = 512;

    // The last entry sets everything high first and then replaces the delay, so the order of its
    // two calls matters.
    const Extremes settings[] {
        { "all low", [] (EchoEngine& e) { setAll (e, false, false); } },
        { "all high", [] (EchoEngine& e) { setAll (e, true, false); } },
        { "mixed", [] (EchoEngine& e) { setAll (e, false, true); } },
        { "mixed inverse", [] (EchoEngine& e) { setAll (e, true, true); } },
        { "shortest delay", [] (EchoEngine& e) { setAll (e, true, false); e.setDelayTime (0.000512); } },
    };

    for (const auto& setting : settings)
    {
        EngineRig rig (c.sampleRate, prepared);
        // There is no settle here, so the engine goes from its starting values to the extremes
        // while full-scale noise is playing.
        setting.apply (*rig.engine);

        const auto y = rig.run (noise (rig.samples (0.25), 1.0f, 17), c.blockSize);

        for (const auto& channel : y)
        {
            // Checked before the level and with an ASSERT: comparisons with NaN are false, so the
            // search for the largest sample could pass over one.
            const auto finite = std::all_of (channel.begin(), channel.end(), [] (float v) { return std::isfinite (v); });
            ASSERT_TRUE (finite) << setting.name;
            // Full-scale input at +20 dB dry and echo gains.
            EXPECT_LT (largest (channel), 200.0f) << setting.name;
        }
    }
}

// At 1234.57 Hz the highest frequency that can be represented is about 617 Hz. The long blocks of
// 1541 and 4096 samples have to be split by the engine.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, EngineBounds, testing::Values (
    BoundsCase { 44100.0, 1 }, BoundsCase { 44100.0, 17 }, BoundsCase { 44100.0, 512 },
    BoundsCase { 48000.0, 1 }, BoundsCase { 48000.0, 17 }, BoundsCase { 48000.0, 512 },
    BoundsCase { 96000.0, 1 }, BoundsCase { 96000.0, 17 }, BoundsCase { 96000.0, 512 },
    BoundsCase { 192000.0, 1 }, BoundsCase { 192000.0, 17 }, BoundsCase { 192000.0, 512 },
    // Rates whose half lies below the fixed filter corners.
    BoundsCase { 1234.57, 17 }, BoundsCase { 4000.0, 512 },
    // Host blocks longer than the prepared size.
    BoundsCase { 48000.0, 3 * 512 + 5 }, BoundsCase { 192000.0, 4096 }));

} // namespace
} // namespace corvex
