/*
 * Checks the sound randomizer against a real processor, without an editor. The fixture turns lists
 * of parameter indices into the controls the randomizer takes, each with its lock flag, and a
 * listener counts the gestures that result. The tests cover the range and spread of the drawn
 * values, the controls that must stay put, repeatability by seed, the stored soft clip setting and
 * the clearing of old echoes. Random draws come from fixed seeds, so a failure can be repeated.
 */
#include "editor/CorvexRandomizer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    using Index = CorvexProcessor::ParameterIndex;

    /** Counts the gestures each parameter reports to the host. */
    struct GestureCounter : public juce::AudioProcessorParameter::Listener
    {
        // Listens to every parameter of the processor, not just the ones handed to the randomizer,
        // and removes itself again in the destructor. The processor must therefore outlive the
        // counter.
        explicit GestureCounter (CorvexProcessor& p) : processor (p)
        {
            for (auto* parameter : processor.getParameters())
                parameter->addListener (this);
        }

        ~GestureCounter() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }

        // Value changes are ignored on purpose: the values are read from the processor, and only
        // the gestures are counted here.
        void parameterValueChanged (int, float) override {}

        void parameterGestureChanged (int index, bool starting) override
        {
            // Creates the entry at 0, 0 on a parameter's first gesture, then counts starts in
            // first and ends in second. An unfinished gesture shows up as unequal counts.
            auto& counts = gestures[index];
            (starting ? counts.first : counts.second)++;
        }

        std::pair<int, int> of (Index index) const
        {
            // The map is keyed by the index the listener callback receives, so the enum value is
            // translated through the parameter first. A parameter without gestures has no entry
            // and yields 0, 0.
            const auto found = gestures.find (processor.getParameter (index).getParameterIndex());
            return found != gestures.end() ? found->second : std::pair<int, int> {};
        }

        CorvexProcessor& processor;
        std::map<int, std::pair<int, int>> gestures;
    };

    // The panel's lists as the window builds them: the bypass button comes
    // first in the button list.
    constexpr Index knobOrder[] {
        Index::gyrofaneSpeed, Index::gyrofaneDepth, Index::dry, Index::echo, Index::tone, Index::swell,
        Index::input, Index::output, Index::baseDelay, Index::slewTime, Index::darkFactor,
        Index::noiseLevel, Index::aliasing
    };
    constexpr Index switchOrder[] {
        Index::bypass, Index::echo1, Index::echo2, Index::echo3, Index::echo4,
        Index::swell1, Index::swell2, Index::swell3, Index::swell4,
        Index::mode, Index::delaySync, Index::noiseEnvelope, Index::stereo, Index::send
    };

    struct RandomizerFixture : public ::testing::Test
    {
        // Members are destroyed in reverse order, so the temporary home outlasts the processor.
        corvex::test::ScopedTemporaryHome home;
        CorvexProcessor processor;

        // Keeps the order of the given indices and marks those also found in locked. The result
        // points at the processor's own parameters, so it must not outlive the fixture.
        std::vector<CorvexRandomizer::Control> controls (const Index* begin, const Index* end,
                                                         const std::vector<Index>& locked = {})
        {
            std::vector<CorvexRandomizer::Control> result;
            for (auto* index = begin; index != end; ++index)
                result.push_back ({ &processor.getParameter (*index),
                                    std::find (locked.begin(), locked.end(), *index) != locked.end() });
            return result;
        }
    };

    // The lowest and highest normalised value the randomizer may give a parameter.
    struct Range { Index index; float lowest, highest; };
}

TEST_F (RandomizerFixture, TwoHundredRunsStayInRangeAndLeaveLockedBypassAndSendAlone)
{
    // Bypass and Send are handed over unlocked, yet they are expected to stay as they are: the
    // randomizer itself has to leave them out.
    const auto knobs = controls (std::begin (knobOrder), std::end (knobOrder), { Index::tone, Index::aliasing });
    const auto switches = controls (std::begin (switchOrder), std::end (switchOrder), { Index::echo2, Index::mode });

    // Values the randomizer must never change.
    const std::pair<Index, float> untouched[] {
        { Index::tone, 0.123f }, { Index::aliasing, 0.877f }, { Index::echo2, 1.0f },
        { Index::mode, 0.0f }, { Index::bypass, 1.0f }, { Index::send, 0.0f }
    };
    for (const auto& [index, value] : untouched)
        processor.getParameter (index).setValueNotifyingHost (value);

    // Covers the eleven knobs left unlocked above; the two locked ones, Tone and Aliasing, are in
    // untouched instead.
    const Range ranges[] {
        { Index::input, 0.4f, 0.5485f }, { Index::output, 0.4f, 0.5485f }, { Index::echo, 0.4f, 0.5485f },
        { Index::swell, 0.0f, 0.5445f }, { Index::noiseLevel, 0.0f, 0.099f },
        { Index::gyrofaneSpeed, 0.0f, 0.99f }, { Index::gyrofaneDepth, 0.0f, 0.99f }, { Index::dry, 0.0f, 0.99f },
        { Index::baseDelay, 0.0f, 0.99f }, { Index::slewTime, 0.0f, 0.99f }, { Index::darkFactor, 0.0f, 0.99f }
    };
    std::map<Index, std::pair<float, float>> seen;
    std::map<Index, int> onCounts;

    GestureCounter counter (processor);
    CorvexRandomizer randomizer (20260101);
    constexpr int runs = 200;
    constexpr float tolerance = 1.0e-4f;

    for (int run = 0; run < runs; ++run)
    {
        // Switched off before each run, so every run has to turn it on again, not just the first.
        processor.softClipEnabled = false;
        randomizer.randomize (processor, knobs, switches);
        ASSERT_TRUE (processor.softClipEnabled);

        for (const auto& range : ranges)
        {
            const auto v = processor.getParameter (range.index).getValue();
            ASSERT_GE (v, range.lowest - tolerance) << processor.getParameter (range.index).getName (50);
            ASSERT_LE (v, range.highest + tolerance) << processor.getParameter (range.index).getName (50);
            // The first value seen starts as both minimum and maximum, and later ones widen the
            // pair: 0.45 then 0.5 gives 0.45, 0.5.
            auto [entry, isNew] = seen.try_emplace (range.index, v, v);
            entry->second = { std::min (entry->second.first, v), std::max (entry->second.second, v) };
        }

        for (const auto& [index, value] : untouched)
            ASSERT_FLOAT_EQ (processor.getParameter (index).getValue(), value) << processor.getParameter (index).getName (50);

        for (auto index : switchOrder)
            onCounts[index] += processor.getParameter (index).getValue() >= 0.5f ? 1 : 0;
    }

    // The draws cover each range, not one corner of it.
    for (const auto& range : ranges)
    {
        const auto span = range.highest - range.lowest;
        // The extremes must fall in the outer tenths of the range. Input spans 0.1485, so over the
        // 200 runs its minimum must drop below 0.41485 and its maximum rise above 0.53365.
        EXPECT_LT (seen[range.index].first, range.lowest + 0.1f * span) << processor.getParameter (range.index).getName (50);
        EXPECT_GT (seen[range.index].second, range.highest - 0.1f * span) << processor.getParameter (range.index).getName (50);
    }

    for (auto index : { Index::echo1, Index::echo3, Index::swell1, Index::delaySync, Index::stereo })
    {
        // Each switch must be on in more than 50 and fewer than 150 of the 200 runs, which catches
        // one that is stuck or strongly biased without demanding an exact half.
        EXPECT_GT (onCounts[index], runs / 4) << processor.getParameter (index).getName (50);
        EXPECT_LT (onCounts[index], 3 * runs / 4) << processor.getParameter (index).getName (50);
    }

    // One gesture per changed control and run; none for the untouched ones.
    for (const auto& range : ranges)
        EXPECT_EQ (counter.of (range.index), std::make_pair (runs, runs)) << processor.getParameter (range.index).getName (50);

    // Stricter than the value check: rewriting a locked control with its old value inside a
    // gesture would also fail, since a host could record it.
    for (const auto& [index, value] : untouched)
        EXPECT_EQ (counter.of (index), std::make_pair (0, 0)) << processor.getParameter (index).getName (50);
}

TEST_F (RandomizerFixture, SameSeedGivesTheSameSound)
{
    const auto knobs = controls (std::begin (knobOrder), std::end (knobOrder));
    const auto switches = controls (std::begin (switchOrder), std::end (switchOrder));

    // Each call uses a new randomizer on the same processor, so the second run with seed 7 starts
    // from the values the first one left. Equal results show that the outcome does not depend on
    // the previous sound.
    auto valuesAfterRun = [&] (juce::int64 seed)
    {
        CorvexRandomizer randomizer (seed);
        randomizer.randomize (processor, knobs, switches);
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    };

    EXPECT_EQ (valuesAfterRun (7), valuesAfterRun (7));
    EXPECT_NE (valuesAfterRun (7), valuesAfterRun (8));
}

TEST_F (RandomizerFixture, SoftClipIsWrittenToTheSettingsFile)
{
    processor.softClipEnabled = false;
    // Stores the off state first, so the value read below cannot be left over from an earlier on
    // state.
    processor.writeProductSettings();

    CorvexRandomizer randomizer (1);
    // With no controls at all, the run still has to turn soft clip on and save it.
    randomizer.randomize (processor, {}, {});

    quartz::SettingsStore reader ("Corvex", "Harborline");
    reader.loadProductSettings (true);
    // The fallback is false, so a missing key fails the test just as a stored false does.
    EXPECT_TRUE (reader.getProductBool ("SoftClip", false));
}

TEST_F (RandomizerFixture, OldEchoesAreClearedAtTheNextBlock)
{
    auto setText = [this] (Index index, const juce::String& text)
    {
        auto& parameter = processor.getParameter (index);
        parameter.setValueNotifyingHost (parameter.getValueForText (text));
    };
    // Sets up a known echo 300 ms after the input. Dry and noise are muted, because either would
    // put signal in the output that the peak could not tell from an echo.
    setText (Index::mode, "Modern");
    setText (Index::baseDelay, "300ms");
    setText (Index::dry, "-inf");
    setText (Index::noiseLevel, "-inf");

    constexpr double rate = 48000.0;
    constexpr int block = 256;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);

    juce::MidiBuffer midi;
    // Sends one sample of the given level on both channels, then silence, and returns the highest
    // output level over all blocks, the first included. With 0 the input is silent throughout, so
    // anything heard was already in the delay lines.
    auto runSilenceAfter = [&] (float firstSample, int blocks)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, block);
            buffer.clear();
            if (b == 0)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, 0, firstSample);
            processor.processBlock (buffer, midi);
            peak = std::max (peak, buffer.getMagnitude (0, block));
        }
        return peak;
    };

    // 24000 / 256 gives 93 whole blocks, or 23808 samples, about 496 ms: long enough for the 300
    // ms echo to come out.
    const auto halfSecond = (int) (0.5 * rate) / block;
    // Proves that the echo is audible with these settings; without this, the silence expected at
    // the end would mean nothing.
    ASSERT_GT (runSilenceAfter (1.0f, halfSecond), 0.01f);
    // Four blocks are only about 21 ms, so the echo of this new impulse is still waiting in the
    // delay lines when the randomizer runs.
    runSilenceAfter (1.0f, 4);

    // Every control locked: the run only clears and turns soft clip on.
    const auto knobs = controls (std::begin (knobOrder), std::end (knobOrder), { std::begin (knobOrder), std::end (knobOrder) });
    // The locks also keep the 300 ms delay and the muted dry and noise levels, so silence
    // afterwards can come only from the clearing.
    CorvexRandomizer (3).randomize (processor, knobs, {});
    EXPECT_LT (runSilenceAfter (0.0f, halfSecond), 1.0e-4f);
}
