/*
 * Drives the plug-in through the bundled host's classes and judges the samples that come back,
 * then how starting and stopping behave. Whole signals go through renderOffline, which takes an
 * input and fills an output, while the finer tests call activate, process and deactivate
 * themselves on two float buffers that serve as input and output at once. Each test creates its
 * own instance, and a layout or parameter is set before audio runs. The last test lowers a
 * process-wide memory limit, so its work happens in a child process that reports through its exit
 * code.
 */
#include "AdapterTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

using namespace corvex;

namespace
{
// Reads the whole vector, not just the frames of the last block, so a NaN or infinity left behind
// by an earlier, longer block is found too. An empty vector passes.
bool allFinite (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float s) { return std::isfinite (s); });
}

// Returns the first config with exactly these main channel counts. The function returns a value,
// so it cannot use a fatal ASSERT; it records the failure and hands back CLAP_INVALID_ID.
clap_id configWith (const host::PluginInstance& instance, uint32_t inputs, uint32_t outputs)
{
    for (const auto& config : instance.getAudioPortsConfigs())
        if (config.mainInputChannelCount == inputs && config.mainOutputChannelCount == outputs)
            return config.id;
    ADD_FAILURE() << "no " << inputs << "/" << outputs << " ports config";
    return CLAP_INVALID_ID;
}
} // namespace

// "Bypass" off (its sense is inverted: "on" while the effect runs) passes the
// input through untouched.
TEST (ClapAudio, BypassedPassesAudioThroughUnchangedInEveryLayout)
{
    const struct
    {
        uint32_t inputs, outputs;
        bool inPlace;
        uint32_t blockSize;
    } cases[] = {
        { 2, 2, false, 256 }, { 2, 2, true, 100 }, { 1, 1, false, 64 }, { 1, 1, true, 1000 }, { 1, 2, false, 333 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.inputs) + " in, " + std::to_string (c.outputs) + " out, "
                      + (c.inPlace ? "in place" : "separate buffers"));
        auto instance = test::createCorvex();
        ASSERT_NE (instance, nullptr);
        // The layout has to be chosen while the instance is inactive, hence before the render.
        ASSERT_TRUE (instance->selectAudioPortsConfig (configWith (*instance, c.inputs, c.outputs)));
        ASSERT_TRUE (instance->setParamValue (test::idOf (*instance, "Bypass"), 0.0));

        const auto input = host::makeNoise (48000, 0.5, c.inputs, 0.5f, 7);
        host::AudioData output;
        host::RenderSettings settings;
        settings.blockSize = c.blockSize;
        settings.outputChannels = c.outputs;
        settings.inPlace = c.inPlace;
        // There must be a Transport in place before the next line can write to its playing flag.
        settings.transport = host::Transport {};
        settings.transport->playing = true;
        std::string error;
        ASSERT_TRUE (host::renderOffline (*instance, input, output, settings, &error)) << error;

        ASSERT_EQ (output.getNumChannels(), c.outputs);
        ASSERT_EQ (output.getNumFrames(), input.getNumFrames());
        // Compares whole channels bit for bit, so a gain, a rounding or a delay of one frame
        // fails. The min maps outputs to inputs: with 1 in and 2 out, output 1 reads input min (1,
        // 0) = 0, so both outputs must equal the mono input.
        for (uint32_t channel = 0; channel < c.outputs; ++channel)
            EXPECT_EQ (output.channels[channel], input.channels[std::min (channel, c.inputs - 1)]) << "channel " << channel;
        EXPECT_TRUE (test::pluginMisbehaviour (*instance).empty());
    }
}

TEST (ClapAudio, FiniteAtEveryRateAndBlockSizeAfterResetAndReactivation)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);

    constexpr uint32_t maxFrames = 4096;
    std::vector<float> left (maxFrames), right (maxFrames);
    float* channels[] = { left.data(), right.data() };

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        // The limits of 1 and 4096 frames span all the block sizes tried below, so one activation
        // serves the three of them.
        ASSERT_TRUE (instance->activate (rate, 1, maxFrames));

        for (uint32_t block : { 1u, 17u, maxFrames })
        {
            for (int pass = 0; pass < 2; ++pass)
            {
                // Noise, then denormal-sized input.
                for (uint32_t i = 0; i < block; ++i)
                {
                    // 1.0e-40 lies below the smallest normal float, about 1.2e-38, so the second
                    // pass feeds subnormal numbers, with opposite signs left and right.
                    left[i] = pass == 0 ? std::sin ((float) i * 0.37f) * 0.8f : 1.0e-40f;
                    right[i] = pass == 0 ? std::cos ((float) i * 0.11f) * 0.8f : -1.0e-40f;
                }
                // The buffers are not refilled between calls, so each output is the next input and
                // an error would build up. At least 8192 frames run per pass: 8192 calls for a
                // block of 1, 482 for 17 and 2 for 4096.
                for (uint32_t done = 0; done < 2 * maxFrames; done += block)
                    ASSERT_EQ (instance->process (channels, 2, channels, 2, block), CLAP_PROCESS_CONTINUE);

                EXPECT_TRUE (allFinite (left) && allFinite (right)) << "block " << block;
            }
            // Resets while still active, so the next block size starts after a reset without a new
            // activation.
            instance->reset();
        }

        instance->deactivate();
    }

    // One more activation after the last rate, with a smaller maximum block; the input is whatever
    // the loop left in the first 512 frames.
    ASSERT_TRUE (instance->activate (48000.0, 1, 512));
    ASSERT_EQ (instance->process (channels, 2, channels, 2, 512), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (allFinite (left) && allFinite (right));
    EXPECT_TRUE (test::pluginMisbehaviour (*instance).empty());
}

TEST (ClapAudio, TransportEventsMidBlockKeepTheAudioIntact)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);
    // With the effect off the expected output is simply the input, so any change in the samples
    // comes from handling the transport.
    ASSERT_TRUE (instance->setParamValue (test::idOf (*instance, "Bypass"), 0.0));
    ASSERT_TRUE (instance->activate (48000.0, 1, 512));

    host::Transport transport;
    transport.playing = true;
    transport.tempo = 90.0;
    transport.timeSigNumerator = 7;
    transport.timeSigDenominator = 8;
    instance->setTransport (transport);

    std::vector<float> left (512, 0.5f), right (512, -0.5f);
    float* channels[] = { left.data(), right.data() };
    // Both events fall inside the one 512-frame block: at frame 100 the tempo goes from 90 to 140,
    // at frame 400 playback stops. The struct is reused, so the stop still carries tempo 140 and
    // 7/8.
    transport.tempo = 140.0;
    instance->addTransportEvent (100, transport);
    transport.playing = false;
    instance->addTransportEvent (400, transport);
    ASSERT_EQ (instance->process (channels, 2, channels, 2, 512), CLAP_PROCESS_CONTINUE);

    EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float s) { return s == 0.5f; }));
    EXPECT_TRUE (std::all_of (right.begin(), right.end(), [] (float s) { return s == -0.5f; }));
    EXPECT_TRUE (test::pluginMisbehaviour (*instance).empty());
}

// The defaults: "Vintage", echo tap 1 on, "Base Delay" 66.6ms, so every
// click comes back 66.6 ms later.
TEST (ClapAudio, DefaultSettingsEchoEveryClickAtTheShownTime)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);
    const auto baseDelay = test::idOf (*instance, "Base Delay");
    // Pins the default the timing below relies on, so a changed default fails here and not as a
    // puzzling echo time. A missing text becomes "" and fails as well.
    ASSERT_EQ (instance->valueToText (baseDelay, *instance->getParamValue (baseDelay)).value_or (""), "66.6ms");

    constexpr uint32_t rate = 48000;
    const auto input = host::makeClicks (rate, 2.0, 2, 0.5);
    host::AudioData output;
    host::RenderSettings settings;
    std::string error;
    ASSERT_TRUE (host::renderOffline (*instance, input, output, settings, &error)) << error;
    ASSERT_TRUE (allFinite (output.channels[0]));

    for (int click = 0; click < 4; ++click)
    {
        // The loudest sample between 10 ms and 200 ms after the click.
        const auto from = (size_t) (click * 0.5 * rate + 0.010 * rate);
        // The clicks start at frames 0, 24000, 48000 and 72000. For click 1 the window is 24480 to
        // 33600: it begins late enough to skip the click itself and ends well before the next one.
        const auto to = (size_t) (click * 0.5 * rate + 0.200 * rate);
        const auto& left = output.channels[0];
        // Compares magnitudes, so an echo with inverted polarity is found too.
        const auto peak = std::max_element (left.begin() + (long) from, left.begin() + (long) to,
                                            [] (float a, float b) { return std::abs (a) < std::abs (b); });
        const auto seconds = (double) (peak - left.begin()) / rate - click * 0.5;
        // 66.6 ms is about 3197 frames at 48 kHz; the tolerance of 2 ms allows 96 frames either
        // way.
        EXPECT_NEAR (seconds, 0.0666, 0.002) << "click " << click;
        // -30 dB is an amplitude of about 0.032. A silent window gives minus infinity and fails.
        EXPECT_GT (20.0 * std::log10 (std::abs (*peak)), -30.0) << "click " << click;
    }
}

TEST (ClapLifecycle, DestroyWithoutDeactivatingIsSafe)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->activate (96000.0, 1, 1024));

    std::vector<float> left (1024, 0.1f), right (1024, 0.1f);
    float* channels[] = { left.data(), right.data() };
    ASSERT_EQ (instance->process (channels, 2, channels, 2, 1024), CLAP_PROCESS_CONTINUE);
    ASSERT_TRUE (instance->isProcessing());

    // Destroyed while still active and processing, with no deactivate before it. The host's
    // instance object outlives the plug-in, so its list of thread violations can still be read.
    instance->destroy (false);
    EXPECT_TRUE (instance->getThreadViolations().empty());
}

// Above the highest rate it serves the plug-in refuses to start instead of
// asking for memory that grows with the rate; a refusal leaves it usable.
TEST (ClapLifecycle, RefusesRatesAboveTheHighestItServes)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);

    // 768000.5 is only half a hertz too high. NaN compares false with everything, so a plain "rate
    // greater than the limit" would let it through.
    for (double rate : { 1.0e9, 770000.0, 768000.5, std::numeric_limits<double>::infinity(), std::nan ("") })
        EXPECT_FALSE (instance->activate (rate, 1, 512)) << rate;

    std::vector<float> left (512, 0.1f), right (512, 0.1f);
    float* channels[] = { left.data(), right.data() };

    // 768000 itself is accepted. Each round ends with a refused activation, so the following round
    // proves that the refusal left nothing behind.
    for (double rate : { 768000.0, 44100.0, 48000.0 })
    {
        ASSERT_TRUE (instance->activate (rate, 1, 512)) << rate;
        ASSERT_EQ (instance->process (channels, 2, channels, 2, 512), CLAP_PROCESS_CONTINUE) << rate;
        EXPECT_TRUE (allFinite (left) && allFinite (right)) << rate;
        instance->deactivate();
        EXPECT_FALSE (instance->activate (1.0e9, 1, 512));
    }
    EXPECT_TRUE (test::pluginMisbehaviour (*instance).empty());
}

// Memory that runs out while the plug-in starts (a limit on the address space
// below what the delay lines at the highest rate take) fails the activation:
// the exception never reaches the host, and with memory back it starts.
namespace
{
// The first number in statm is the total virtual size in pages; 50000 pages of 4096 bytes give
// 204800000 bytes. Returns 0 when the file cannot be opened or parsed.
rlim_t addressSpaceInUse()
{
    unsigned long pages = 0;
    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose (statm);
    }
    return (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE);
}

// Exits with 0 when the activation short of memory failed and a later one
// with memory back works.
[[noreturn]] void activateShortOfMemory()
{
    // Created before the limit drops, so that only the activation runs short.
    auto instance = test::createCorvex();
    if (instance == nullptr)
        std::_Exit (2);

    rlimit old {};
    getrlimit (RLIMIT_AS, &old);
    // Only the soft limit is lowered. The hard limit stays, which lets an unprivileged process
    // raise the soft one again.
    auto tight = old;
    tight.rlim_cur = addressSpaceInUse() + 16 * 1024 * 1024;
    setrlimit (RLIMIT_AS, &tight);
    const bool activated = instance->activate (768000.0, 1, 512);
    // Restored before the vectors below, which need memory themselves.
    setrlimit (RLIMIT_AS, &old);

    std::vector<float> left (512, 0.1f), right (512, 0.1f);
    float* channels[] = { left.data(), right.data() };
    const bool recovered = instance->activate (48000.0, 1, 512)
                           && instance->process (channels, 2, channels, 2, 512) == CLAP_PROCESS_CONTINUE
                           && allFinite (left) && allFinite (right);
    // Exit codes: 2 no instance, 3 activated in spite of the limit, 4 no recovery, 0 as expected.
    // _Exit skips destructors and exit handlers, so teardown cannot alter the result.
    std::_Exit (activated ? 3 : (recovered ? 0 : 4));
}
} // namespace

TEST (ClapLifecycleDeathTest, RunningOutOfMemoryFailsTheActivation)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#endif
    // This style starts the test program afresh for the child instead of continuing in a fork,
    // which would carry over only the calling thread.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (activateShortOfMemory(), ::testing::ExitedWithCode (0), "");
}
