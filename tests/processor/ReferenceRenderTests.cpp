// The sound must not change by accident: a fixed set of settings is rendered through the
// whole processor and compared with renders stored in tests/processor/reference.
//
// When a change alters the sound on purpose, regenerate the files and say so in the commit:
//   CORVEX_WRITE_REFERENCE=1 build/release/tests/tests_processor --gtest_filter='ReferenceRender*'
#include "processor/CorvexProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
    using Index = CorvexProcessor::ParameterIndex;

    struct Setting
    {
        Index index;
        float value;    // normalised
    };

    // One render and everything that shapes it. Parameters missing from the settings keep their
    // defaults, so changing a default can change a render too. The name serves as both the test
    // name and the file name.
    struct ReferenceCase
    {
        const char* name;
        double sampleRate;
        int blockSize;
        double seconds;
        bool highQuality, softClip, toneAutomated;
        std::vector<Setting> settings;
    };

    // Lets GoogleTest print the case name in its messages; otherwise it would fall back to dumping
    // the bytes of the struct.
    std::ostream& operator<< (std::ostream& out, const ReferenceCase& c) { return out << c.name; }

    // Noise is always off: it is seeded afresh by every instance.
    const std::vector<Setting> worstCase {
        { CorvexProcessor::noiseLevel, 0.0f }, { CorvexProcessor::stereo, 1.0f },
        { CorvexProcessor::noiseEnvelope, 1.0f }, { CorvexProcessor::gyrofaneSpeed, 1.0f },
        { CorvexProcessor::gyrofaneDepth, 1.0f }, { CorvexProcessor::swell, 1.0f },
        { CorvexProcessor::echo1, 1.0f }, { CorvexProcessor::echo2, 1.0f },
        { CorvexProcessor::echo3, 1.0f }, { CorvexProcessor::echo4, 1.0f },
        { CorvexProcessor::swell1, 1.0f }, { CorvexProcessor::swell2, 1.0f },
        { CorvexProcessor::swell3, 1.0f }, { CorvexProcessor::swell4, 1.0f },
    };

    // Takes the list by value, so the shared worstCase is copied and stays as it is. The additions
    // go at the end and are applied last, so they would win over an earlier entry for the same
    // parameter.
    std::vector<Setting> with (std::vector<Setting> settings, std::initializer_list<Setting> more)
    {
        settings.insert (settings.end(), more);
        return settings;
    }

    // Built from worstCase during static initialisation, which follows the order in this file, so
    // worstCase has to stay above. The sizes vary on purpose of coverage: 16800 samples divide
    // evenly into blocks of 100 but leave a short last block with 256.
    const std::vector<ReferenceCase> referenceCases {
        { "VintageDefault48k", 48000.0, 256, 0.35, true, false, false,
          { { CorvexProcessor::noiseLevel, 0.0f }, { CorvexProcessor::mode, 1.0f } } },
        { "ModernDefault48k", 48000.0, 256, 0.35, true, false, false,
          { { CorvexProcessor::noiseLevel, 0.0f }, { CorvexProcessor::mode, 0.0f },
            { CorvexProcessor::baseDelay, 0.15f } } },
        { "VintageWorst48k", 48000.0, 256, 0.35, true, false, true,
          with (worstCase, { { CorvexProcessor::mode, 1.0f }, { CorvexProcessor::baseDelay, 0.3f } }) },
        { "ModernWorst48k", 48000.0, 128, 0.35, true, true, true,
          with (worstCase, { { CorvexProcessor::mode, 0.0f }, { CorvexProcessor::baseDelay, 0.1f },
                             { CorvexProcessor::darkFactor, 0.8f }, { CorvexProcessor::input, 0.9f } }) },
        { "VintageMixed48k", 48000.0, 100, 0.35, false, false, false,
          { { CorvexProcessor::noiseLevel, 0.0f }, { CorvexProcessor::mode, 1.0f },
            { CorvexProcessor::baseDelay, 0.05f }, { CorvexProcessor::aliasing, 0.3f },
            { CorvexProcessor::darkFactor, 0.2f }, { CorvexProcessor::swell, 0.6f },
            { CorvexProcessor::echo2, 0.0f }, { CorvexProcessor::swell3, 1.0f },
            { CorvexProcessor::gyrofaneDepth, 0.4f }, { CorvexProcessor::stereo, 0.0f },
            { CorvexProcessor::tone, 0.8f }, { CorvexProcessor::slewTime, 0.5f } } },
        { "VintageWorst192k", 192000.0, 256, 0.15, true, false, true,
          with (worstCase, { { CorvexProcessor::mode, 1.0f }, { CorvexProcessor::baseDelay, 0.2f } }) },
        { "ModernWorst192k", 192000.0, 64, 0.15, true, false, true,
          with (worstCase, { { CorvexProcessor::mode, 0.0f }, { CorvexProcessor::baseDelay, 0.05f },
                             { CorvexProcessor::aliasing, 0.5f } }) },
    };

    // Clicks, a tone burst and a quiet chirp, the same at every rate in seconds.
    juce::AudioBuffer<float> makeInput (double sampleRate, double seconds)
    {
        const auto length = (int) (sampleRate * seconds);
        juce::AudioBuffer<float> input (2, length);
        input.clear();
        // The fixed seed makes the hiss identical on every run, which a comparison with stored
        // files needs.
        uint32_t state = 12345;

        for (int i = 0; i < length; ++i)
        {
            const auto t = (double) i / sampleRate;
            // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on
            // every platform.
            state = state * 1664525u + 1013904223u;
            // The shift keeps the upper 24 bits. Divided by 2 to the power of 24 they lie from 0
            // to just under 1, so the hiss stays within 0.01 of zero.
            const auto hiss = ((double) (state >> 8) / 16777216.0 - 0.5) * 0.02;
            const auto burst = t < 0.04 ? 0.6 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * t) : 0.0;
            // The phase grows with the square of the time, so the pitch rises twice as fast as the
            // factor suggests: 200 + 8000 * t Hz, or 3000 Hz at the end of 0.35 seconds.
            const auto chirp = 0.1 * std::sin (juce::MathConstants<double>::twoPi * (200.0 + 4000.0 * t) * t);
            // One sample every 70 ms, beginning with the very first: every 3360 samples at 48000
            // Hz.
            const auto click = (i % (int) (0.07 * sampleRate)) == 0 ? 0.9 : 0.0;
            input.setSample (0, i, (float) (burst + chirp + click + hiss));
            // The right channel has no clicks, a softer burst and an inverted chirp, so swapped or
            // merged channels would not go unnoticed.
            input.setSample (1, i, (float) (0.7 * burst - chirp + hiss));
        }

        return input;
    }

    // Plays the host's part: configure, prepare, then feed block after block. Each call uses a new
    // processor, so no echo from an earlier case is left in its delay.
    juce::AudioBuffer<float> render (const ReferenceCase& c)
    {
        CorvexProcessor processor;
        // The switches and parameters are set before prepareToPlay, so the render starts from them
        // instead of moving towards them partway through.
        processor.highQuality = c.highQuality;
        processor.softClipEnabled = c.softClip;

        for (const auto& setting : c.settings)
            processor.getParameter (setting.index).setValueNotifyingHost (setting.value);

        // This only records the channel counts, the rate and the block size; preparing is a
        // separate call.
        processor.setPlayConfigDetails (2, 2, c.sampleRate, c.blockSize);
        processor.prepareToPlay (c.sampleRate, c.blockSize);

        auto buffer = makeInput (c.sampleRate, c.seconds);
        juce::MidiBuffer midi;
        int block = 0;

        for (int start = 0; start < buffer.getNumSamples(); start += c.blockSize)
        {
            // Tone climbs by 0.01 per block and wraps after 100 blocks. The steps are tied to
            // blocks, not to time, so another block size would give another render and need a new
            // reference file.
            if (c.toneAutomated)
                processor.getParameter (CorvexProcessor::tone).setValueNotifyingHost ((float) (block++ % 100) / 100.0f);

            // The last block may be shorter than the rest: 16800 samples in blocks of 256 end with
            // one of 160.
            const auto length = juce::jmin (c.blockSize, buffer.getNumSamples() - start);
            // The view refers to the memory of the buffer without copying it. The processor works
            // in place, so the input is replaced by the output that is returned.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, length);
            processor.processBlock (view, midi);
        }

        return buffer;
    }

    juce::File referenceFile (const ReferenceCase& c)
    {
        return juce::File (CORVEX_TEST_SOURCE_DIR).getChildFile ("processor/reference")
                                                  .getChildFile (juce::String (c.name) + ".f32");
    }

    // Raw little-endian floats, channel 0 then channel 1.
    void write (const juce::AudioBuffer<float>& buffer, const juce::File& file)
    {
        // Samples are copied as they lie in memory, and the test reads them back in the same way.
        juce::MemoryBlock data;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            data.append (buffer.getReadPointer (channel), sizeof (float) * (size_t) buffer.getNumSamples());

        // The fatal assertions need a function that returns void, and they leave only this
        // function, not the test that called it.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    }

    // Only the exact value 1 switches writing on; an unset variable or any other text leaves the
    // comparison in force.
    bool shouldWriteReferences()
    {
        const auto* value = std::getenv ("CORVEX_WRITE_REFERENCE");
        return value != nullptr && juce::String (value) == "1";
    }

    // The lower limit keeps the logarithm finite: two identical renders have an error of 0, which
    // becomes -3000 dB.
    double decibels (double power) { return 10.0 * std::log10 (std::max (power, 1.0e-300)); }
}

class ReferenceRender : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P (ReferenceRender, MatchesTheStoredRenderFarBelowTheSignal)
{
    const auto& c = GetParam();
    const auto output = render (c);
    const auto file = referenceFile (c);

    // Writing ends in a skip and not a pass, since nothing was compared in that run.
    if (shouldWriteReferences())
    {
        write (output, file);
        GTEST_SKIP() << "wrote " << file.getFullPathName();
    }

    juce::MemoryBlock stored;
    ASSERT_TRUE (file.loadFileAsData (stored)) << "missing " << file.getFullPathName();
    // The size must match before the pointer is used, or the loops could read past the end of the
    // data. 16800 samples in two channels of 4 bytes make 134400 bytes.
    ASSERT_EQ (stored.getSize(), sizeof (float) * 2 * (size_t) output.getNumSamples());
    const auto* reference = static_cast<const float*> (stored.getData());

    // Each channel is judged by itself, so an error in one cannot hide behind the louder signal of
    // the other.
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* expected = reference + (size_t) channel * (size_t) output.getNumSamples();
        const auto* actual = output.getReadPointer (channel);
        double signal = 0.0, error = 0.0;

        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            // Stops at the first NaN or infinity and names its position, which the sums alone
            // could not show.
            ASSERT_TRUE (std::isfinite (actual[i])) << "sample " << i;
            signal += (double) expected[i] * expected[i];
            error += ((double) actual[i] - expected[i]) * ((double) actual[i] - expected[i]);
        }

        // Rendered material, not silence; then the difference far below it.
        EXPECT_GT (decibels (signal / output.getNumSamples()), -40.0) << "channel " << channel;
        // Both sums cover the same number of samples, so the length cancels out. -100 dB means the
        // error holds less than one part in 10 to the power of 10 of the energy, or 1/100000 in
        // amplitude. Small rounding differences pass, while an audible change does not.
        EXPECT_LT (decibels (error) - decibels (signal), -100.0) << "channel " << channel;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique.
// The file names come from them too, so a renamed case looks for a new file.
INSTANTIATE_TEST_SUITE_P (Settings, ReferenceRender, testing::ValuesIn (referenceCases),
                          [] (const auto& info) { return std::string (info.param.name); });
