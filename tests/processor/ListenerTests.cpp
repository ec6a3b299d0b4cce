#include "processor/CorvexProcessor.h"
#include "engine/FilterCoefficients.h"

#include "ListenerAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// What each sound control does to the sound, measured on the processor's output the way
// a listener (or a meter) would: levels of tones, levels of what is not the tone, echo
// arrival times. Short renders at 48 kHz.
namespace
{
    using Index = CorvexProcessor::ParameterIndex;
    using P = CorvexProcessor;
    constexpr double pi = juce::MathConstants<double>::pi;

    struct Listener : public ::testing::Test
    {
        static constexpr double rate = 48000.0;
        static constexpr int blockSize = 256;

        CorvexProcessor processor;
        juce::MidiBuffer midi;

        // Modern mode, mono chain, the first echo alone after 1 ms, nothing else.
        void SetUp() override
        {
            processor.softClipEnabled = false;
            processor.highQuality = true;

            for (int k = 0; k < 4; ++k)
            {
                set ((Index) (P::echo1 + k), k == 0 ? "on" : "off");
                set ((Index) (P::swell1 + k), "off");
            }

            for (const auto& [index, text] : { std::pair { P::mode, "Modern" }, std::pair { P::stereo, "off" },
                                               std::pair { P::delaySync, "off" }, std::pair { P::dry, "-inf" },
                                               std::pair { P::echo, "0 dB" }, std::pair { P::swell, "0%" },
                                               std::pair { P::noiseLevel, "-inf" }, std::pair { P::noiseEnvelope, "off" },
                                               std::pair { P::gyrofaneDepth, "0%" }, std::pair { P::baseDelay, "1.0ms" },
                                               std::pair { P::tone, "50%" }, std::pair { P::darkFactor, "50%" },
                                               std::pair { P::aliasing, "50%" }, std::pair { P::input, "0 dB" },
                                               std::pair { P::output, "0 dB" } })
                set (index, text);
        }

        // Sets a parameter from its text; gives back the normalised value it took.
        double set (Index index, const juce::String& text)
        {
            auto& parameter = processor.getParameter (index);
            parameter.setValueNotifyingHost (parameter.getValueForText (text));
            return parameter.getValue();
        }

        double raw (Index index)    { return processor.getFloatParameter (index).get(); }

        // Prepares (so every setting starts without a ramp) and renders.
        juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input)
        {
            processor.setPlayConfigDetails (2, 2, rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
            return renderOn (input);
        }

        // Renders without preparing: settings made since the last block take effect now.
        juce::AudioBuffer<float> renderOn (const juce::AudioBuffer<float>& input)
        {
            juce::AudioBuffer<float> output (input);

            for (int start = 0; start < output.getNumSamples(); start += blockSize)
            {
                juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start,
                                               juce::jmin (blockSize, output.getNumSamples() - start));
                processor.processBlock (view, midi);
            }

            return output;
        }

        static int at (double seconds)      { return (int) std::lround (seconds * rate); }

        static juce::AudioBuffer<float> sine (double hz, float level, double seconds)
        {
            juce::AudioBuffer<float> buffer (2, at (seconds));
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, level * (float) std::sin (2.0 * pi * hz * i / rate));
            return buffer;
        }

        static juce::AudioBuffer<float> clicks (double spacingSeconds, float level, double seconds)
        {
            juce::AudioBuffer<float> buffer (2, at (seconds));
            buffer.clear();
            for (int i = 0; i < buffer.getNumSamples(); i += at (spacingSeconds))
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, level);
            return buffer;
        }

        // Level in dB of one frequency in channel 0 between two times.
        static double levelAt (const juce::AudioBuffer<float>& buffer, double hz, double from, double to)
        {
            return listener::decibels (listener::amplitudeAt (buffer.getReadPointer (0), at (from), at (to), hz, rate));
        }

        // Largest magnitude in channel 0 between two times.
        static double peak (const juce::AudioBuffer<float>& buffer, double from, double to)
        {
            return buffer.getMagnitude (0, at (from), at (to) - at (from));
        }

        // Steady tone through the processor: its level in dB at the output.
        double toneLevel (double hz, float level = 0.05f)
        {
            return levelAt (render (sine (hz, level, 0.25)), hz, 0.05, 0.25);
        }
    };
}

//==============================================================================
TEST_F (Listener, ToneIsAHighShelfAt2100Hz)
{
    // Gain from -10 dB at 0 to +1.5 dB at 1, compared with "50%".
    const auto shelf = [] (double x, double hz)
    {
        const auto gain = std::pow (10.0, (11.5 * x - 10.0) / 20.0);
        const auto design = corvex::FilterCoefficients<double>::makeHighShelf (rate, 2100.0, 0.70710677, gain);
        return listener::decibels (design.getMagnitudeForFrequency (hz, rate));
    };

    const double frequencies[] { 100.0, 1000.0, 2100.0, 3000.0 };
    const auto reference = set (P::tone, "50%");
    std::vector<double> referenceLevels;
    for (const auto hz : frequencies)
        referenceLevels.push_back (toneLevel (hz));

    for (const auto* text : { "0%", "25%", "100%" })
    {
        const auto x = set (P::tone, text);

        for (size_t i = 0; i < std::size (frequencies); ++i)
            EXPECT_NEAR (toneLevel (frequencies[i]) - referenceLevels[i],
                         shelf (x, frequencies[i]) - shelf (reference, frequencies[i]), 0.02)
                << "Tone " << text << " at " << frequencies[i] << " Hz";
    }
}

TEST_F (Listener, DarkFactorIsTheTapLowpass)
{
    // A one-pole lowpass from 1 kHz at 0 to 22 kHz at 1, on a log scale (Modern mode).
    const auto lowpass = [] (double x, double hz)
    {
        const auto cutoff = 1000.0 * std::pow (22.0, x);
        return listener::decibels (corvex::FilterCoefficients<double>::makeFirstOrderLowPass (rate, cutoff)
                                       .getMagnitudeForFrequency (hz, rate));
    };

    const double frequencies[] { 500.0, 1000.0, 2000.0 };
    const auto reference = set (P::darkFactor, "100%");
    std::vector<double> referenceLevels;
    for (const auto hz : frequencies)
        referenceLevels.push_back (toneLevel (hz));

    for (const auto* text : { "0%", "50%" })
    {
        const auto x = set (P::darkFactor, text);

        for (size_t i = 0; i < std::size (frequencies); ++i)
            EXPECT_NEAR (toneLevel (frequencies[i]) - referenceLevels[i],
                         lowpass (x, frequencies[i]) - lowpass (reference, frequencies[i]), 0.02)
                << "Dark Factor " << text << " at " << frequencies[i] << " Hz";
    }
}

TEST_F (Listener, AliasingAddsImagesOfTheHeldSignal)
{
    // Vintage at its longest delay: a stage clock of 5 kHz holds every ninth sample, so
    // a 1 kHz tone gets its strongest image at 48000 / 9 - 1000 Hz.
    set (P::mode, "Vintage");
    set (P::baseDelay, "102.4ms");
    constexpr double hz = 1000.0;
    constexpr int order = 13;
    constexpr double binHz = rate / (1 << order);
    const auto image = rate / 9.0 - hz;

    struct Heard { double away, image; };
    const auto listen = [&] (const char* amount)
    {
        set (P::aliasing, amount);
        const auto out = render (sine (hz, 0.05f, 0.45));
        const auto power = listener::powerSpectrum (out.getReadPointer (0), at (0.25), order);

        double total = 0.0;
        for (size_t k = (size_t) (50.0 / binHz); k < power.size(); ++k)
            total += power[k];

        const auto tone = listener::powerNear (power, hz, binHz, 4);
        return Heard { 10.0 * std::log10 ((total - tone) / tone),
                       10.0 * std::log10 (listener::powerNear (power, image, binHz, 4) / tone) };
    };

    const auto none = listen ("0%");
    const auto half = listen ("50%");
    const auto full = listen ("100%");

    EXPECT_LT (none.away, -80.0);
    EXPECT_GT (full.away, -52.0);
    EXPECT_GT (full.image, full.away - 3.0) << "most of it is the first image";
    // The held sample is blended in linearly: half the amount, half the image's level.
    EXPECT_NEAR (half.image - full.image, -6.02, 0.25);
}

TEST_F (Listener, GyrofaneSidebandsFollowDepthAndSpeed)
{
    // A tone through a delay that swings sinusoidally: phase modulation, with sidebands
    // at the tone +- multiples of the speed and the first at J1/J0 of the index.
    constexpr double hz = 200.0;
    set (P::baseDelay, "20.0ms");
    constexpr double stageDelay = 0.01;

    for (const auto* depthText : { "50%", "100%" })
    {
        for (const auto* speedText : { "2Hz", "5Hz" })
        {
            const auto depth = set (P::gyrofaneDepth, depthText);
            set (P::gyrofaneSpeed, speedText);
            const auto speed = raw (P::gyrofaneSpeed);
            const auto out = render (sine (hz, 0.05f, 1.5));
            const auto level = [&] (double f) { return levelAt (out, f, 0.5, 1.5); };

            // Each stage's delay swings by 1.25% of itself at full depth; two stages sum,
            // the second a stage delay later.
            const auto swing = 2.0 * 0.0125 * stageDelay * depth * std::cos (pi * speed * stageDelay);
            const auto index = 2.0 * pi * hz * swing;
            const auto expected = listener::decibels (std::cyl_bessel_j (1.0, index) / std::cyl_bessel_j (0.0, index));
            const auto carrier = level (hz);

            for (const auto side : { -1.0, 1.0 })
            {
                EXPECT_NEAR (level (hz + side * speed) - carrier, expected, 0.1)
                    << depthText << " at " << speedText << ", side " << side;
                EXPECT_LT (level (hz + side * (speed - 1.0)) - carrier, -60.0) << "nothing between the sidebands";
                EXPECT_LT (level (hz + side * 2.0 * speed) - carrier, expected - 20.0) << "the second sideband is far lower";
            }
        }
    }
}

TEST_F (Listener, SlewTimeGlidesTheDelayInTheExponentialDomain)
{
    // The delay moves from 20 ms to 40 ms (stages of 10 and 20 ms) through a one-pole
    // lowpass at 1 / (Slew Time) Hz that runs on 10^delay. A click every 10 ms shows the
    // delay heard at each moment.
    constexpr double spacing = 0.01, before = 0.3, after = 1.2;
    const auto changeAt = at (before);

    for (const auto* slewText : { "100ms", "250ms", "1sec" })
    {
        // The time the text shows: 0.1 ms + 999.9 ms x^2.
        const auto x = set (P::slewTime, slewText);
        const auto slewSeconds = (0.1 + 999.9 * x * x) / 1000.0;
        set (P::baseDelay, "20.0ms");
        auto out = render (clicks (spacing, 0.1f, before));
        set (P::baseDelay, "40.0ms");
        const auto rest = renderOn (clicks (spacing, 0.1f, after));

        // The stage delay per sample, as the glide gives it.
        const auto total = changeAt + rest.getNumSamples();
        std::vector<double> delay ((size_t) total, 0.01 * rate);
        const auto g = std::tan (pi / slewSeconds / rate);
        const auto gain = g / (1.0 + g);
        double state = std::pow (10.0, 0.01);

        for (int n = changeAt; n < total; ++n)
        {
            const auto v = gain * (std::pow (10.0, 0.02) - state);
            const auto y = v + state;
            state = y + v;
            delay[(size_t) n] = std::log10 (y) * rate;
        }

        // A sample written at time t leaves a stage at the first s with s - delay (s) = t.
        const auto leave = [&] (double t)
        {
            for (int s = (int) t + 1; s < total; ++s)
            {
                const auto late = s - delay[(size_t) s] - t;
                if (late >= 0.0)
                {
                    const auto earlier = (s - 1) - delay[(size_t) s - 1] - t;
                    return s - late / (late - earlier);
                }
            }
            return (double) total;
        };

        // The echoes heard: the peaks of the output, in order.
        juce::AudioBuffer<float> heard (1, total);
        heard.copyFrom (0, 0, out, 0, 0, changeAt);
        heard.copyFrom (0, changeAt, rest, 0, 0, rest.getNumSamples());
        const auto* y = heard.getReadPointer (0);
        const auto threshold = 0.3f * heard.getMagnitude (0, 0, total);
        std::vector<int> peaks;

        for (int i = 1; i + 1 < total; ++i)
            if (std::abs (y[i]) > threshold && std::abs (y[i]) >= std::abs (y[i - 1]) && std::abs (y[i]) > std::abs (y[i + 1]))
                if (peaks.empty() || i - peaks.back() > at (0.004))
                    peaks.push_back (i);

        // Clicks whose echo ends inside the render; the filters add a fixed lag, taken
        // from the echoes before the change.
        const auto lag = peaks[2] - leave (leave (2 * at (spacing)));
        int compared = 0;

        for (size_t k = 0; k < peaks.size(); ++k)
        {
            const auto expected = leave (leave ((double) k * at (spacing))) + lag;
            if (expected >= total - at (0.01))
                break;

            // The fastest glide stretches the clicks in flight a little: 0.3 ms.
            ASSERT_NEAR (peaks[k], expected, 0.3e-3 * rate) << slewText << ", click " << k;
            ++compared;
        }

        EXPECT_GT (compared, 100) << slewText;
    }
}

TEST_F (Listener, NoiseLevelAndNoiseEnvelope)
{
    // The noise alone: the output minus the output without noise, for the same input.
    const auto noiseHeard = [&] (const char* level, bool envelope, float inputLevel)
    {
        set (P::noiseEnvelope, envelope ? "on" : "off");
        set (P::noiseLevel, "-inf");
        const auto input = sine (1000.0, inputLevel, 0.6);
        const auto clean = render (input);
        set (P::noiseLevel, level);
        auto noisy = render (input);
        noisy.addFrom (0, 0, clean, 0, 0, clean.getNumSamples(), -1.0f);
        return listener::decibels (listener::rms (noisy.getReadPointer (0), at (0.1), at (0.6)));
    };

    // The source seeds itself from the clock, so each render hears other noise: half a
    // second of it varies by a few tenths of a dB from run to run, hence 1 dB.
    const auto quiet = noiseHeard ("-40 dB", false, 0.0f);
    const auto loud = noiseHeard ("-20 dB", false, 0.0f);
    EXPECT_NEAR (loud - quiet, 20.0, 1.0);
    EXPECT_NEAR (noiseHeard ("-20 dB", false, 0.1f), loud, 1.0) << "the level does not follow the input";

    // With the envelope the noise follows the input's level, and without input there is none.
    EXPECT_LT (noiseHeard ("-20 dB", true, 0.0f), -200.0);
    const auto low = noiseHeard ("-20 dB", true, 0.05f);
    const auto high = noiseHeard ("-20 dB", true, 0.1f);
    EXPECT_NEAR (high - low, 6.02, 1.0);
    EXPECT_GT (low, -120.0);
}

TEST_F (Listener, InputOutputDryAndEchoGains)
{
    struct Case { Index index; const char* text; bool dryPath; double decibels; };

    // The dry path is unity at the defaults (Input and Output carry -6 and +6 dB inside);
    // the echo path is measured against "Echo" at 0 dB.
    for (const auto* mode : { "Modern", "Vintage" })
    {
        set (P::mode, mode);
        set (P::echo1, "on");
        const auto echoReference = toneLevel (1000.0);

        for (const auto c : { Case { P::dry, "0 dB", true, 0.0 }, Case { P::dry, "-12 dB", true, -12.0 },
                              Case { P::dry, "+6 dB", true, 6.0 }, Case { P::input, "-20 dB", true, -20.0 },
                              Case { P::input, "+12 dB", true, 12.0 }, Case { P::output, "-10 dB", true, -10.0 },
                              Case { P::output, "+20 dB", true, 20.0 }, Case { P::echo, "-6 dB", false, -6.0 },
                              Case { P::echo, "+10 dB", false, 10.0 } })
        {
            set (P::dry, c.dryPath ? "0 dB" : "-inf");
            set (P::echo1, c.dryPath ? "off" : "on");
            set (c.index, c.text);

            const auto heard = toneLevel (1000.0) - (c.dryPath ? listener::decibels (0.05) : echoReference);
            EXPECT_NEAR (heard, c.decibels, 0.01) << mode << ": " << processor.getParameter (c.index).getName (20) << " " << c.text;

            set (c.index, "0 dB");
        }

        set (P::dry, "-inf");
        set (P::echo1, "on");
        set (P::echo, "-inf");
        EXPECT_LT (toneLevel (1000.0), -140.0) << mode << ": no echo";
        set (P::echo, "0 dB");
    }
}

TEST_F (Listener, SwellSetsTheFeedbackGain)
{
    // The second echo is the first once more round the loop: their ratio moves with the
    // swell gain, 0.6 x^1.5 in Modern and 0.7 (x^1.5)^1.4854267 in Vintage (one tap).
    set (P::swell1, "on");

    for (const auto* mode : { "Modern", "Vintage" })
    {
        set (P::mode, mode);
        set (P::baseDelay, "20.0ms");   // read in the mode's own range
        const auto vintage = juce::String (mode) == "Vintage";
        const auto gain = [vintage] (double x)
        {
            const auto amount = std::pow (x, 1.5);
            return vintage ? 0.7 * std::pow (amount, 1.4854267) : 0.6 * amount;
        };

        const auto ratio = [&] (const char* swell)
        {
            set (P::swell, swell);
            const auto out = render (clicks (1.0, 0.1f, 0.06));
            return listener::decibels (peak (out, 0.035, 0.05) / peak (out, 0.015, 0.03));
        };

        const auto full = ratio ("100%");
        const auto x = set (P::swell, "50%");
        const auto half = ratio ("50%");
        EXPECT_NEAR (full - half, listener::decibels (gain (1.0) / gain (x)), 0.1) << mode;
    }
}

TEST_F (Listener, SoftClipCurve)
{
    // The dry path alone, so the peak of a 1 kHz tone shows the curve: near linear when
    // small, a tanh-like knee, then flat. The clip sees the input at -6 dB and the output
    // gain of +6 dB follows it.
    processor.softClipEnabled = true;
    set (P::echo1, "off");
    set (P::dry, "0 dB");

    struct Case { float input; double peak; };

    for (const auto c : { Case { 0.2f, 0.200013792 }, Case { 1.0f, 0.923140498 }, Case { 2.0f, 1.522070716 },
                          Case { 4.0f, 1.923532042 }, Case { 8.0f, 1.994449690 } })
    {
        const auto out = render (sine (1000.0, c.input, 0.25));
        EXPECT_NEAR (peak (out, 0.05, 0.25), c.peak, 1.0e-3 * c.peak) << "input " << c.input;
    }
}
