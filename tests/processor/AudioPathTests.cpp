/*
 * Drives the whole processor the way a host does and judges the rendered audio by its timing,
 * level and finiteness. A test sets controls by their display text, calls prepare, then feeds test
 * signals through run, which cuts them into host blocks. The processor keeps its state from one
 * run to the next, so consecutive runs form one continuous stream; tests use this to change
 * transport, bypass or mode between two runs and look for echoes left over from before. The static
 * helpers make the signals and measure the results.
 */
#include "processor/CorvexProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace
{
    using Index = CorvexProcessor::ParameterIndex;

    // Stands in for the host's transport. The position is built from the two fields at each call,
    // so a test that changes bpm or playing between runs is seen the next time the processor asks.
    class FakePlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (playing);
            return info;
        }

        double bpm = 120.0;
        bool playing = false;
    };

    // A processor at 48 kHz with only the first echo tap heard (no dry, no
    // swell, no noise), so the output is the first echo alone.
    struct AudioPathFixture : public ::testing::Test
    {
        // At this rate 1 ms is 48 samples, which is handy when reading the sample positions below.
        static constexpr double sampleRate = 48000.0;
        static constexpr int blockSize = 256;

        // Google Test builds a new fixture for each test, so settings never leak between tests.
        // Cases looped over inside one test do share this processor and inherit what the case
        // before them set.
        CorvexProcessor processor;
        FakePlayHead playHead;
        // Stays empty; it is here because processBlock takes a MIDI buffer.
        juce::MidiBuffer midi;

        // Runs before each test body. Controls not named here keep their defaults, the first
        // echo's switch among them, so a test that depends on mode or delay sets these itself.
        void SetUp() override
        {
            processor.setPlayHead (&playHead);
            setText (CorvexProcessor::dry, "-inf");
            setText (CorvexProcessor::swell1, "off");
            setText (CorvexProcessor::noiseLevel, "-inf");
            setText (CorvexProcessor::gyrofaneDepth, "0");
        }

        // Goes through the parameter's own text conversion, so the strings in the tests are read
        // as typed ones would be. getValueForText gives the normalised 0 to 1 value that
        // setValueNotifyingHost expects.
        void setText (Index index, const juce::String& text)
        {
            auto& parameter = processor.getParameter (index);
            parameter.setValueNotifyingHost (parameter.getValueForText (text));
        }

        // The layout, rate and block size are set first, then prepareToPlay is called with the
        // same rate and size. The block given here is the longest one announced to the processor;
        // run may be told to use a longer one.
        void prepare (int inputs = 2, int outputs = 2, double rate = sampleRate, int block = blockSize)
        {
            processor.setPlayConfigDetails (inputs, outputs, rate, block);
            processor.prepareToPlay (rate, block);
        }

        // Runs the signal through in host blocks; returns channel 0 of the output.
        juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, int block = blockSize,
                                      int outputs = 2)
        {
            // With more outputs than inputs the extra channels begin silent: one input and two
            // outputs give max(2, 1) = 2 channels, and anything found in the second was written by
            // the processor.
            juce::AudioBuffer<float> output (juce::jmax (outputs, input.getNumChannels()), input.getNumSamples());
            output.clear();

            for (int channel = 0; channel < input.getNumChannels(); ++channel)
                output.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

            for (int start = 0; start < input.getNumSamples(); start += block)
            {
                // The last block takes what is left over: 9600 samples in blocks of 256 make 37
                // full blocks and one of 128.
                const auto length = juce::jmin (block, input.getNumSamples() - start);
                // The view points into the output buffer without copying, so the processor works
                // in place and its result lands directly at the right position.
                juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
                processor.processBlock (view, midi);
            }

            return output;
        }

        // The click sits at sample 0, so the index of an echo's peak is the delay in samples with
        // nothing to subtract.
        static juce::AudioBuffer<float> impulse (double seconds, int channels = 2)
        {
            juce::AudioBuffer<float> buffer (channels, (int) (seconds * sampleRate));
            buffer.clear();
            for (int channel = 0; channel < channels; ++channel)
                buffer.setSample (channel, 0, 1.0f);
            return buffer;
        }

        static juce::AudioBuffer<float> silence (double seconds)
        {
            juce::AudioBuffer<float> buffer (2, (int) (seconds * sampleRate));
            buffer.clear();
            return buffer;
        }

        // The phase starts at zero on each call. Signals run one after another therefore join
        // smoothly only if they hold whole cycles, as 0.2 s at 220 Hz does with 44.
        static juce::AudioBuffer<float> sine (double seconds, double hz, float level, double rate = sampleRate)
        {
            juce::AudioBuffer<float> buffer (2, (int) (seconds * rate));
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
            return buffer;
        }

        // The fixed seed makes failures repeatable. One generator runs on from the first channel
        // into the second, so the two differ. A random value of 0.25 becomes 2 * 0.25 - 1 = -0.5
        // before scaling by the level.
        static juce::AudioBuffer<float> whiteNoise (int numSamples, float level, int seed = 1)
        {
            juce::Random random (seed);
            juce::AudioBuffer<float> buffer (2, numSamples);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (channel, i, level * (2.0f * random.nextFloat() - 1.0f));
            return buffer;
        }

        // Every sound control at the end that works the engine hardest.
        void setWorstCase()
        {
            // Counts up from the first switch of each group, so the four echo and the four swell
            // entries must stay consecutive and in order in ParameterIndex.
            for (int k = 0; k < 4; ++k)
            {
                setText ((Index) (CorvexProcessor::echo1 + k), "on");
                setText ((Index) (CorvexProcessor::swell1 + k), "on");
            }

            // Undoes the muting done in SetUp. Nothing sets these controls back, so whatever a
            // test does after this call runs with them still at the extremes.
            for (const auto& [index, text] : { std::pair { CorvexProcessor::gyrofaneSpeed, "10 Hz" },
                                               std::pair { CorvexProcessor::gyrofaneDepth, "100%" },
                                               std::pair { CorvexProcessor::dry, "+20 dB" },
                                               std::pair { CorvexProcessor::echo, "+20 dB" },
                                               std::pair { CorvexProcessor::tone, "100%" },
                                               std::pair { CorvexProcessor::swell, "100%" },
                                               std::pair { CorvexProcessor::input, "+40 dB" },
                                               std::pair { CorvexProcessor::output, "+40 dB" },
                                               std::pair { CorvexProcessor::baseDelay, "0" },
                                               std::pair { CorvexProcessor::slewTime, "0" },
                                               std::pair { CorvexProcessor::darkFactor, "100%" },
                                               std::pair { CorvexProcessor::noiseLevel, "0 dB" },
                                               std::pair { CorvexProcessor::aliasing, "100%" },
                                               std::pair { CorvexProcessor::noiseEnvelope, "on" },
                                               std::pair { CorvexProcessor::stereo, "on" } })
                setText (index, text);

            // A plain member and not a parameter, so setText cannot reach it.
            processor.highQuality = true;
        }

        // Ignores the sign and keeps the earliest of equal peaks. A silent buffer gives 0, which a
        // timing check would read as no delay at all.
        static int peakIndex (const juce::AudioBuffer<float>& buffer, int channel = 0)
        {
            int best = 0;
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
                    best = i;
            return best;
        }

        // A negative end means the end of the buffer, and an empty range gives 0. NaN samples are
        // passed over, because comparing them with the peak is false, so a low peak does not prove
        // the signal finite.
        static float peakLevel (const juce::AudioBuffer<float>& buffer, int start = 0, int end = -1)
        {
            end = end < 0 ? buffer.getNumSamples() : end;
            float peak = 0.0f;
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = start; i < end; ++i)
                    peak = std::max (peak, std::abs (buffer.getSample (channel, i)));
            return peak;
        }

        // A fatal assertion leaves this helper at the first bad sample but not the test that
        // called it, which carries on with its next statement.
        static void expectFinite (const juce::AudioBuffer<float>& buffer)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << channel << " " << i;
        }

        // Returns the answer instead of asserting, so that a caller can stop its own test and add
        // its own message.
        static bool allFinite (const juce::AudioBuffer<float>& buffer)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        return false;
            return true;
        }
    };

    // Equals 96 samples at 48 kHz and 768 at 384 kHz.
    constexpr double toleranceSeconds = 0.002;
}

TEST_F (AudioPathFixture, FirstEchoLandsOnTheShownTime)
{
    // One row of settings and the time at which the echo must be heard.
    struct Case { const char* mode; const char* sync; const char* delay; double bpm; double seconds; };

    // Synced times follow from the tempo: a quarter note at 120 BPM lasts 60 / 120 = 0.5 s, and an
    // eighth at 90 BPM lasts 60 / 90 / 2 = 0.333 s.
    for (const auto c : { Case { "Vintage", "off", "50ms", 120.0, 0.050 },
                          Case { "Vintage", "on", "20ms", 120.0, 0.020 },   // no sync in Vintage
                          Case { "Modern", "off", "100ms", 120.0, 0.100 },
                          Case { "Modern", "off", "837.5", 120.0, 0.8375 },
                          Case { "Modern", "on", "1/4", 120.0, 0.5 },
                          Case { "Modern", "on", "1/8", 90.0, 1.0 / 3.0 },
                          Case { "Modern", "on", "1/4", 0.0, 0.5 },         // no tempo counts as 120
                          Case { "Modern", "on", "1/4", -30.0, 0.5 } })
    {
        playHead.bpm = c.bpm;
        setText (CorvexProcessor::mode, c.mode);
        setText (CorvexProcessor::delaySync, c.sync);
        setText (CorvexProcessor::baseDelay, c.delay);
        prepare();

        // The extra 0.3 s keeps the echo well inside the buffer. The loudest sample is taken as
        // the first echo, so this also fails if a later repeat comes out louder.
        const auto out = run (impulse (c.seconds + 0.3));
        EXPECT_NEAR (peakIndex (out) / sampleRate, c.seconds, toleranceSeconds)
            << c.mode << " sync " << c.sync << " " << c.delay << " at " << c.bpm << " BPM";
        // About 0.032 in linear terms. Without it a barely audible residue at the right time would
        // pass.
        EXPECT_GT (juce::Decibels::gainToDecibels (peakLevel (out)), -30.0f);
    }
}

TEST_F (AudioPathFixture, TransportStartClearsOncePerStart)
{
    // With 400 ms the echo of a click at the start of a 0.2 s run is still pending when the run
    // ends, and would land 0.2 s into the next one.
    setText (CorvexProcessor::mode, "Modern");
    setText (CorvexProcessor::baseDelay, "400ms");
    prepare();

    // A click while stopped; playback starts before its echo arrives.
    run (impulse (0.2));
    // The change from stopped to playing is what must empty the engine. The 0.6 s of silence that
    // follows covers the moment at which the old echo was due.
    playHead.playing = true;
    EXPECT_LT (peakLevel (run (silence (0.6))), 1.0e-4f);

    // While playing, a new click is echoed: the clear happened only at the start.
    EXPECT_GT (peakLevel (run (impulse (0.6))), 0.01f);

    // Stop, click, start again: cleared again.
    playHead.playing = false;
    // These blocks run with the transport stopped, which makes the next start a new change from
    // stopped to playing. Setting the flag to false and back with no block in between would not
    // show that.
    run (impulse (0.2));
    playHead.playing = true;
    EXPECT_LT (peakLevel (run (silence (0.6))), 1.0e-4f);

    // With the rule off the echo survives the start.
    processor.clearOnStart = false;
    playHead.playing = false;
    run (impulse (0.2));
    playHead.playing = true;
    EXPECT_GT (peakLevel (run (silence (0.6))), 0.01f);
}

TEST_F (AudioPathFixture, HostResetClears)
{
    // The click's echo is due 0.2 s into the silence after the reset, well within its 0.5 s.
    setText (CorvexProcessor::mode, "Modern");
    setText (CorvexProcessor::baseDelay, "300ms");
    prepare();
    run (impulse (0.1));
    processor.reset();
    EXPECT_LT (peakLevel (run (silence (0.5))), 1.0e-4f);
}

TEST_F (AudioPathFixture, BypassPassesInputAndReturnsWithoutOldEchoes)
{
    setText (CorvexProcessor::mode, "Modern");
    setText (CorvexProcessor::baseDelay, "300ms");
    prepare();
    run (impulse (0.1));

    // The texts of this parameter read the other way round from its name: "off" means bypassed and
    // "on" means the engine is heard.
    setText (CorvexProcessor::bypass, "off");
    run (silence (0.05)); // the 20 ms fade into bypass

    // Along with the two runs before it, this 0.1 s tone brings the stream to 0.25 s. The echo due
    // at 0.3 s has not sounded yet and would fall 0.05 s into the closing silence if it survived
    // the bypass.
    juce::AudioBuffer<float> tone (2, 4800);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (channel, i, 0.25f * (float) std::sin (0.05 * i + channel));

    // By now the fade is over, so the samples must be bit for bit those of the input. The tone's
    // phase differs by channel, so swapped channels would be caught too.
    const auto bypassed = run (tone);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            ASSERT_EQ (bypassed.getSample (channel, i), tone.getSample (channel, i));

    setText (CorvexProcessor::bypass, "on");
    EXPECT_LT (peakLevel (run (silence (0.5))), 1.0e-4f);
}

TEST_F (AudioPathFixture, ModeChangeFadesOutClearsAndFadesIn)
{
    // With the dry signal up and the echo off, the output follows the tone itself, so its level
    // shows the fade directly.
    setText (CorvexProcessor::dry, "0 dB");
    setText (CorvexProcessor::echo1, "off");
    setText (CorvexProcessor::mode, "Vintage");
    prepare();

    juce::AudioBuffer<float> tone (2, (int) (0.4 * sampleRate));
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (channel, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / sampleRate));

    // Lets the first mode settle on the tone before the switch. The tone holds 88 whole cycles, so
    // the next run continues it without a jump that would be mistaken for a click.
    run (tone);
    setText (CorvexProcessor::mode, "Modern");
    const auto out = run (tone);

    // Down to silence within the 60 ms fade-out, back to full level after the fade-in.
    const auto at = [] (double seconds) { return (int) (seconds * sampleRate); };
    // Samples 2784 to 3168, around the end of the fade at sample 2880.
    EXPECT_LT (peakLevel (out, at (0.058), at (0.066)), 0.02f);
    const auto before = peakLevel (tone, 0, at (0.02));
    // Compares the level after the change with that of the first 5 ms, when the fade has barely
    // begun. Those 5 ms hold a little more than one cycle of 220 Hz, so the tone's peak is in
    // them.
    EXPECT_NEAR (peakLevel (out, at (0.25), at (0.4)) / peakLevel (out, 0, at (0.005)), 1.0f, 0.5f);
    EXPECT_GT (before, 0.0f);

    // No click: the largest step between samples stays near that of the tone itself.
    float largestStep = 0.0f;
    for (int i = 1; i < out.getNumSamples(); ++i)
        largestStep = std::max (largestStep, std::abs (out.getSample (0, i) - out.getSample (0, i - 1)));
    // At level 0.25 the tone moves by at most about 0.0072 per sample, while cutting it off at its
    // peak would be a step of 0.25. The limit lies between the two.
    EXPECT_LT (largestStep, 0.1f);
}

TEST_F (AudioPathFixture, MonoAndStereoRoutings)
{
    struct Case { int inputs, outputs; };

    // The same processor is prepared again for each layout, so this also covers a host that
    // changes the channel count.
    for (const auto c : { Case { 1, 1 }, Case { 1, 2 }, Case { 2, 2 } })
    {
        setText (CorvexProcessor::mode, "Vintage");
        setText (CorvexProcessor::baseDelay, "30ms");
        prepare (c.inputs, c.outputs);

        const auto out = run (impulse (0.1, c.inputs), blockSize, c.outputs);
        expectFinite (out);

        for (int channel = 0; channel < c.outputs; ++channel)
            EXPECT_NEAR (peakIndex (out, channel) / sampleRate, 0.030, toleranceSeconds)
                << c.inputs << " in " << c.outputs << " out, channel " << channel;
    }
}

TEST_F (AudioPathFixture, HostBlocksLongerThanPreparedAreProcessedInChunks)
{
    setText (CorvexProcessor::mode, "Vintage");
    setText (CorvexProcessor::baseDelay, "30ms");
    // Announces blocks of 64 samples, while the run below sends 1000 at a time, and 800 in the
    // last block of its 4800 samples.
    prepare (2, 2, sampleRate, 64);

    const auto out = run (impulse (0.1), 1000);
    expectFinite (out);
    EXPECT_NEAR (peakIndex (out) / sampleRate, 0.030, toleranceSeconds);
}

TEST_F (AudioPathFixture, SoftClipBoundsTheOutput)
{
    // The dry signal alone is heard, so the measured peak comes from the loud sine and not from
    // echoes adding up.
    setText (CorvexProcessor::dry, "0 dB");
    setText (CorvexProcessor::echo1, "off");
    setText (CorvexProcessor::input, "+20 dB");

    juce::AudioBuffer<float> loud (2, 9600);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < loud.getNumSamples(); ++i)
            loud.setSample (channel, i, 8.0f * (float) std::sin (0.02 * i));

    // The flag is the one thing that differs between the two renders of the same input. The first
    // shows that the signal really is loud enough for the clip to matter.
    processor.softClipEnabled = false;
    prepare();
    const auto unclipped = peakLevel (run (loud));

    processor.softClipEnabled = true;
    prepare();
    const auto clipped = peakLevel (run (loud));

    // The clip curve tends to about 1.008 for large inputs; the output gain is +6 dB.
    EXPECT_GT (unclipped, 4.0f);
    // A gain of +6 dB is very nearly 2, so the curve's limit gives about 2.01, just under this
    // bound of 2.02. The lower bound after it rules out an output that is merely quiet.
    EXPECT_LT (clipped, 2.0f * 1.01f);
    EXPECT_GT (clipped, 1.0f);
}

TEST_F (AudioPathFixture, OutputStaysFiniteAndBoundedAtEveryHostRate)
{
    // 1234.57 Hz is what a validator runs; 1200 to 4000 Hz once put design corners above
    // half the rate.
    const double rates[] { 1000.0, 1200.0, 1234.57, 1300.0, 1500.0, 2000.0, 3000.0, 4000.0, 6000.0,
                           8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0,
                           176400.0, 192000.0, 384000.0, 768000.0 };

    // The ordinary settings have to come first, since setWorstCase is never undone and would
    // otherwise carry over into them.
    for (const auto worst : { false, true })
    {
        for (const auto rate : rates)
        {
            for (const auto* mode : { "Modern", "Vintage" })
            {
                if (worst)
                    setWorstCase();

                // Set after setWorstCase and before prepare, so the engine under test is the one
                // that gets prepared at this rate.
                setText (CorvexProcessor::mode, mode);
                prepare (2, 2, rate);

                // Long enough at the lowest rates for a runaway filter to show.
                const auto numSamples = juce::jmax (16384, (int) (0.1 * rate));
                // The minimum of 16384 samples lasts over 16 s at 1000 Hz. The 0.1 s takes over
                // from 176400 Hz up, where it makes 17640 samples.
                const auto out = run (whiteNoise (numSamples, 1.0f));

                // Checked before the level, because peakLevel passes over NaN. The worst-case
                // gains add up to 100 dB, a factor of 100000, and the bound of 200000 leaves room
                // for dry and echo adding together.
                ASSERT_TRUE (allFinite (out)) << rate << " Hz " << mode << (worst ? " worst case" : "");
                // Full-scale input, +34 dB in, +20 dB dry and echo, +46 dB out at worst.
                EXPECT_LT (peakLevel (out), worst ? 2.0e5f : 8.0f) << rate << " Hz " << mode;
            }
        }
    }
}

TEST_F (AudioPathFixture, NonFiniteInputIsSilenceAndLeavesNoTrace)
{
    // bothChannels puts the bad sample in both channels or in the first alone; bypassed starts the
    // processor in bypass.
    struct Case { const char* name; float value; bool bothChannels; bool bypassed; };
    const auto infinity = std::numeric_limits<float>::infinity();

    for (const auto c : { Case { "NaN", std::numeric_limits<float>::quiet_NaN(), false, false },
                          Case { "+inf", infinity, true, false },
                          Case { "-inf", -infinity, false, false },
                          Case { "NaN while bypassed", std::numeric_limits<float>::quiet_NaN(), true, true } })
    {
        for (const auto* mode : { "Modern", "Vintage" })
        {
            // The same settings twice: feedback, every tap and the dry signal, no noise.
            CorvexProcessor reference;
            // The reference is new in each round while the fixture's processor has already run
            // earlier cases. The exact comparison below therefore also needs prepareToPlay to
            // leave nothing of them behind.
            for (auto* p : { &processor, &reference })
            {
                for (int k = 0; k < 4; ++k)
                {
                    auto& tap = p->getParameter ((Index) (CorvexProcessor::echo1 + k));
                    tap.setValueNotifyingHost (1.0f);
                    auto& swellTap = p->getParameter ((Index) (CorvexProcessor::swell1 + k));
                    swellTap.setValueNotifyingHost (1.0f);
                }

                // Includes each control that SetUp changed, as the reference begins at the
                // defaults. A control changed in SetUp but not set here would make the two
                // processors differ for a reason unrelated to the bad sample.
                for (const auto& [index, text] : { std::pair { CorvexProcessor::mode, mode },
                                                   std::pair { CorvexProcessor::baseDelay, "20ms" },
                                                   std::pair { CorvexProcessor::dry, "0 dB" },
                                                   std::pair { CorvexProcessor::gyrofaneDepth, "50%" },
                                                   std::pair { CorvexProcessor::swell, "100%" },
                                                   std::pair { CorvexProcessor::noiseLevel, "-inf" },
                                                   std::pair { CorvexProcessor::bypass, c.bypassed ? "off" : "on" } })
                {
                    auto& parameter = p->getParameter (index);
                    parameter.setValueNotifyingHost (parameter.getValueForText (text));
                }

                p->setPlayConfigDetails (2, 2, sampleRate, blockSize);
                p->prepareToPlay (sampleRate, blockSize);
            }

            auto clean = sine (0.5, 440.0, 0.3f);
            auto bad = clean;
            // 3000 = 11 * 256 + 184, so the bad sample has good ones before and after it in the
            // same block.
            const auto at = 3000;   // inside a block
            for (int channel = 0; channel < (c.bothChannels ? 2 : 1); ++channel)
            {
                // The clean copy gets a zero at the same place, since the bad sample is expected
                // to count as silence and not as the sine value it replaced.
                clean.setSample (channel, at, 0.0f);
                bad.setSample (channel, at, c.value);
            }

            const auto heard = run (bad);
            ASSERT_TRUE (allFinite (heard)) << c.name << " in " << mode;

            // Exactly what a silent sample gives, from that sample on.
            juce::AudioBuffer<float> expected (clean);
            // run is tied to the fixture's processor, so the reference gets its own loop. It uses
            // the same block length, because work done once per block must fall on the same
            // samples for the outputs to be equal.
            for (int start = 0; start < expected.getNumSamples(); start += blockSize)
            {
                juce::AudioBuffer<float> view (expected.getArrayOfWritePointers(), 2, start,
                                               juce::jmin (blockSize, expected.getNumSamples() - start));
                reference.processBlock (view, midi);
            }

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < heard.getNumSamples(); ++i)
                    ASSERT_EQ (heard.getSample (channel, i), expected.getSample (channel, i))
                        << c.name << " in " << mode << ", channel " << channel << " sample " << i;
        }
    }
}

TEST_F (AudioPathFixture, HugeInputStaysFinite)
{
    for (const auto* mode : { "Modern", "Vintage" })
    {
        setWorstCase();
        setText (CorvexProcessor::mode, mode);
        prepare();

        auto loud = whiteNoise (9600, 1.0f);
        // The spikes sit 97 samples apart, so their index alternates between even and odd: even
        // ones put the negative maximum in channel 0, odd ones the positive maximum in channel 1.
        // Any gain above 1 takes such a value past the float range.
        for (int i = 0; i < loud.getNumSamples(); i += 97)
            loud.setSample (i % 2, i, (i & 1) != 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max());

        EXPECT_TRUE (allFinite (run (loud))) << mode;
        // Ordinary noise straight afterwards, without preparing again, shows whether the spikes
        // left an infinity or NaN in a filter or delay line.
        EXPECT_TRUE (allFinite (run (whiteNoise (9600, 1.0f)))) << mode;
    }
}

TEST_F (AudioPathFixture, ModeChangeWhileBypassedDoesNotDipOnReturn)
{
    setText (CorvexProcessor::dry, "0 dB");
    setText (CorvexProcessor::echo1, "off");

    // Both directions are tried, each written as the mode before and the mode after the change.
    for (const auto* modes : { "Vintage>Modern", "Modern>Vintage" })
    {
        const auto names = juce::StringArray::fromTokens (modes, ">", "");
        setText (CorvexProcessor::mode, names[0]);
        setText (CorvexProcessor::bypass, "on");
        prepare();

        const auto tone = sine (0.2, 220.0, 0.25f);
        run (tone);
        setText (CorvexProcessor::bypass, "off");
        run (tone);
        // The 0.2 s run that follows is longer than the 60 ms fade-out of a mode change, giving
        // the switch time to finish before the bypass ends.
        setText (CorvexProcessor::mode, names[1]);
        run (tone);
        setText (CorvexProcessor::bypass, "on");
        const auto out = run (tone);

        // Every 5 ms of the way back holds the tone's level: the dry signal passes the
        // bypass fade and the engine alike.
        const auto window = (int) (0.005 * sampleRate);
        for (int start = 0; start + window <= out.getNumSamples(); start += window)
            ASSERT_GT (peakLevel (out, start, start + window), 0.9f * 0.25f) << modes << " at " << start / sampleRate << " s";
    }
}

TEST_F (AudioPathFixture, LongEchoesAreHeardAsShownAtEveryRate)
{
    // seconds is what must be heard, not always what the setting says: 2/1 at 60 BPM is eight
    // beats or 8 s, which sounds in full at 48 kHz but is held to 4 s at 96 kHz.
    struct Case { double rate; const char* sync; const char* delay; double bpm; double seconds; };

    // Tempo-synced times beyond what the lines hold sound at the longest echo they hold:
    // 8 s at 48 kHz, 4 s at 96 kHz, 2 s from 192 kHz up.
    for (const auto c : { Case { 44100.0, "off", "2000.0ms", 120.0, 2.0 },
                          Case { 192000.0, "off", "2000.0ms", 120.0, 2.0 },
                          Case { 384000.0, "off", "2000.0ms", 120.0, 2.0 },
                          Case { 192000.0, "on", "1/1", 120.0, 2.0 },
                          Case { 48000.0, "on", "2/1", 60.0, 8.0 },
                          Case { 96000.0, "on", "2/1", 60.0, 4.0 },
                          Case { 192000.0, "on", "2/1", 120.0, 2.0 } })
    {
        playHead.bpm = c.bpm;
        setText (CorvexProcessor::mode, "Modern");
        setText (CorvexProcessor::delaySync, c.sync);
        setText (CorvexProcessor::baseDelay, c.delay);
        prepare (2, 2, c.rate, 1024);

        // Built by hand because impulse counts its length at the fixture's 48 kHz. Ending 0.05 s
        // after the expected echo keeps a second repeat out of the buffer, so the peak can only be
        // the first.
        juce::AudioBuffer<float> click (2, (int) ((c.seconds + 0.05) * c.rate));
        click.clear();
        click.setSample (0, 0, 1.0f);
        click.setSample (1, 0, 1.0f);

        const auto out = run (click, 1024);
        EXPECT_NEAR (peakIndex (out) / c.rate, c.seconds, toleranceSeconds)
            << c.delay << " sync " << c.sync << " at " << c.bpm << " BPM, " << c.rate << " Hz";
        EXPECT_GT (peakLevel (out), 0.01f);
    }
}

// The editor's calls from the message thread: a clear request empties both
// engines before their next block, and HQ (heard in "Vintage" only, as its
// low shelf) reaches the engine at once, without waiting for a parameter change.
TEST_F (AudioPathFixture, EditorClearAndQualityReachTheEngines)
{
    for (auto* modeText : { "Modern", "Vintage" })
    {
        SCOPED_TRACE (modeText);
        setText (CorvexProcessor::mode, modeText);
        // Both delays are longer than the 10 ms click run below, so the echo is still waiting
        // inside the engine when the clear is requested.
        setText (CorvexProcessor::baseDelay, juce::String (modeText) == "Modern" ? "300ms" : "50ms");
        prepare();
        run (silence (0.05));

        run (impulse (0.01));
        processor.requestEngineClear();
        EXPECT_LT (peakLevel (run (silence (0.5))), 1.0e-4f);
    }

    // Relies on the loop having ended with "Vintage", the mode in which this switch is heard; with
    // the two modes in the other order there would be no difference to find.
    const auto withQuality = [&] (bool on)
    {
        // Each render starts from an emptied engine, so the two can differ through the quality
        // switch but not through the tail of the render before.
        processor.reset();
        processor.setHighQuality (on);
        return run (impulse (0.5));
    };
    const auto high = withQuality (true);
    const auto low = withQuality (false);
    EXPECT_FALSE (processor.highQuality.load());
    expectFinite (low);

    float difference = 0.0f;
    for (int i = 0; i < high.getNumSamples(); ++i)
        difference = std::max (difference, std::abs (high.getSample (0, i) - low.getSample (0, i)));
    // Proves that the switch changes the sound, with no call to prepare and no parameter change
    // between the two renders that could have passed it on.
    EXPECT_GT (difference, 1.0e-4f);
}
