/*
 * Pins down what a host sees of a freshly built CorvexProcessor: the order, IDs and texts of its
 * parameters, the changed flag, the accepted bus layouts and a few fixed answers. Parameters are
 * driven with normalised values from 0 to 1 and mostly checked through their texts, so a change to
 * a curve, a rounding or a word surfaces as a differing string. Base Delay is the special case:
 * Mode and Delay Sync decide how its number is shown and read, so the tests set that context
 * before they ask for a text or parse one.
 */
#include "processor/CorvexDivisions.h"
#include "processor/CorvexProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using Index = CorvexProcessor::ParameterIndex;

    // GoogleTest builds a new fixture for each test, so a test starts from the default values and
    // nothing it sets leaks into the next one.
    struct ProcessorFixture : public ::testing::Test
    {
        CorvexProcessor processor;

        void set (Index index, float normalised)
        {
            processor.getParameter (index).setValueNotifyingHost (normalised);
        }

        juce::String text (Index index)
        {
            return processor.getParameter (index).getCurrentValueAsText();
        }
    };
}

// Two orders are in play: getParameters() gives the order the host sees, while getParameter()
// looks up by enum value. The loop pins the first by name, and the checks after it pin the second.
TEST_F (ProcessorFixture, HostOrderAndTableOrder)
{
    const char* hostOrder[] = {
        "Echo 1", "Echo 2", "Echo 3", "Echo 4", "Swell 1", "Swell 2", "Swell 3", "Swell 4",
        "Gyrofane Speed", "Gyrofane Depth", "Dry", "Echo", "Tone", "Swell", "Input", "Output",
        "Base Delay", "Slew Time", "Dark Factor", "Noise Level", "Noise Envelope", "Aliasing",
        "Delay Sync", "Send", "Mode", "Stereo", "Bypass"
    };

    const auto& parameters = processor.getParameters();
    // A fatal check, because the loop below dereferences 27 entries and must not run on a shorter
    // list.
    ASSERT_EQ (parameters.size(), 27);

    for (int i = 0; i < 27; ++i)
    {
        EXPECT_EQ (parameters[i]->getName (50), juce::String (hostOrder[i])) << i;
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        // The ID is the name without its spaces, so "Gyrofane Speed" must have "GyrofaneSpeed".
        // Renaming a parameter without its ID, or the other way round, fails here.
        EXPECT_EQ (withId->getParameterID(), juce::String (hostOrder[i]).removeCharacters (" "));
    }

    EXPECT_EQ (processor.getParameter (CorvexProcessor::aliasing).getName (50), "Aliasing");
    EXPECT_EQ (processor.getParameter (CorvexProcessor::noiseEnvelope).getName (50), "Noise Envelope");
    EXPECT_EQ (processor.getParameter (CorvexProcessor::delaySync).getName (50), "Delay Sync");
    EXPECT_EQ (processor.getParameter (CorvexProcessor::send).getName (50), "Send");
    EXPECT_EQ (processor.getParameter (CorvexProcessor::mode).getName (50), "Mode");
    EXPECT_EQ (processor.getParameter (CorvexProcessor::stereo).getName (50), "Stereo");
    // Compares addresses, not names: both lookups must reach the same object. Counting from 0,
    // "Noise Envelope" is entry 20 of the host order and "Delay Sync" is entry 22.
    EXPECT_EQ (parameters[20], &processor.getParameter (CorvexProcessor::noiseEnvelope));
    EXPECT_EQ (parameters[22], &processor.getParameter (CorvexProcessor::delaySync));
}

// Nothing is set here, so these are the values of an untouched instance. The Base Delay text also
// rests on the default mode: the same position would read 837.5ms in Modern.
TEST_F (ProcessorFixture, DefaultTexts)
{
    struct Case { Index index; const char* text; };

    for (const auto c : { Case { CorvexProcessor::echo1, "on" }, Case { CorvexProcessor::echo2, "off" },
                          Case { CorvexProcessor::swell1, "on" }, Case { CorvexProcessor::swell4, "off" },
                          Case { CorvexProcessor::gyrofaneSpeed, "1.41Hz" },
                          Case { CorvexProcessor::gyrofaneDepth, "50%" },
                          Case { CorvexProcessor::dry, "0.0 dB" }, Case { CorvexProcessor::echo, "0.0 dB" },
                          Case { CorvexProcessor::input, "0.0 dB" }, Case { CorvexProcessor::output, "0.0 dB" },
                          Case { CorvexProcessor::baseDelay, "66.6ms" }, Case { CorvexProcessor::slewTime, "10ms" },
                          Case { CorvexProcessor::noiseLevel, "-40.0 dB" },
                          Case { CorvexProcessor::noiseEnvelope, "off" }, Case { CorvexProcessor::send, "on" },
                          Case { CorvexProcessor::mode, "Vintage" }, Case { CorvexProcessor::stereo, "on" },
                          Case { CorvexProcessor::delaySync, "off" }, Case { CorvexProcessor::bypass, "on" } })
        EXPECT_EQ (text (c.index), juce::String (c.text)) << processor.getParameter (c.index).getName (50);
}

TEST_F (ProcessorFixture, BaseDelayTextFollowsModeAndSync)
{
    struct Case { float mode, sync, value; const char* text; };

    for (const auto c : { Case { 0.0f, 1.0f, 0.64689064f, "1/4D" },
                          Case { 0.0f, 0.0f, 0.64689064f, "837.5ms" },
                          Case { 1.0f, 0.0f, 0.64689064f, "66.6ms" },
                          Case { 1.0f, 1.0f, 0.64689064f, "66.6ms" }, // sync only applies in Modern
                          Case { 0.0f, 0.0f, 0.0f, "1.0ms" },
                          Case { 0.0f, 0.0f, 1.0f, "2000.0ms" },
                          Case { 1.0f, 0.0f, 0.0f, "1.0ms" },
                          Case { 1.0f, 0.0f, 1.0f, "102.4ms" },
                          Case { 0.0f, 1.0f, 1.0f, "2/1" },
                          Case { 0.0f, 1.0f, 0.0f, "1/32" } })
    {
        // Both switches are set for every row because the processor is shared by the whole loop,
        // and they must come before getText, which reads them live. The value itself is only
        // passed in, so Base Delay is never moved.
        set (CorvexProcessor::mode, c.mode);
        set (CorvexProcessor::delaySync, c.sync);
        EXPECT_EQ (processor.getParameter (CorvexProcessor::baseDelay).getText (c.value, 50), juce::String (c.text))
            << "mode " << c.mode << " sync " << c.sync << " value " << c.value;
    }
}

// Goes from text to value, from value to table index and back to text, so the table's texts, its
// values and the lookup have to agree with one another.
TEST_F (ProcessorFixture, EveryDivisionTextRoundTrips)
{
    // Divisions are shown only in Modern with sync on; in any other context the parameter works in
    // milliseconds.
    set (CorvexProcessor::mode, 0.0f);
    set (CorvexProcessor::delaySync, 1.0f);
    auto& baseDelay = processor.getParameter (CorvexProcessor::baseDelay);

    for (int i = 0; i < CorvexDivisions::numDivisions; ++i)
    {
        const juce::String division (CorvexDivisions::texts[(size_t) i]);
        const auto value = baseDelay.getValueForText (division);
        EXPECT_FLOAT_EQ (value, CorvexDivisions::normalisedValues[(size_t) i]);
        EXPECT_EQ (CorvexDivisions::indexFor (value), i) << division;
        EXPECT_EQ (baseDelay.getText (value, 50), division);
    }

    // A text that is not in the table gives a fixed fallback value, not an error.
    EXPECT_FLOAT_EQ (baseDelay.getValueForText ("3/7"), 0.33333334f);
    // Values outside 0 to 1 end at the nearest end of the table. The index runs against the value:
    // low values have the high indices, so -0.5 gives 15 and 1.5 gives 0.
    EXPECT_EQ (CorvexDivisions::indexFor (-0.5), 15);
    EXPECT_EQ (CorvexDivisions::indexFor (1.5), 0);
}

// Delay Sync stays at its default of off, so the texts are read as milliseconds, with or without
// the unit. Times outside the range of the mode are clamped: 500 is beyond Vintage's 102.4 ms and
// gives 1.
TEST_F (ProcessorFixture, DelayTimeParsing)
{
    struct Case { float mode; const char* text; float value; };
    auto& baseDelay = processor.getParameter (CorvexProcessor::baseDelay);

    for (const auto c : { Case { 1.0f, "66.6ms", 0.6468906f }, Case { 1.0f, "0.5", 0.0f }, Case { 1.0f, "500", 1.0f },
                          Case { 0.0f, "837.5ms", 0.6468906f }, Case { 0.0f, "0", 0.0f }, Case { 0.0f, "5000", 1.0f } })
    {
        // The mode must be set before parsing, as it chooses the curve. In Vintage 66.6 gives 65.6
        // / 101.4 = 0.64694, slightly off 0.64689 because the text is rounded, hence the
        // tolerance.
        set (CorvexProcessor::mode, c.mode);
        EXPECT_NEAR (baseDelay.getValueForText (c.text), c.value, 1.0e-4f) << c.text;
    }
}

// The curve is a square over one second: 0.5 * 0.5 gives 250ms, and reading 250ms takes the root
// again. The bottom shows 0.10ms instead of zero, and "sec" must be read as a different unit from
// "ms".
TEST_F (ProcessorFixture, SlewTimeTexts)
{
    auto& slew = processor.getParameter (CorvexProcessor::slewTime);
    EXPECT_EQ (slew.getText (1.0f, 50), "1sec");
    EXPECT_EQ (slew.getText (0.0f, 50), "0.10ms");
    EXPECT_EQ (slew.getText (0.5f, 50), "250ms");
    EXPECT_FLOAT_EQ (slew.getValueForText ("1sec"), 1.0f);
    EXPECT_NEAR (slew.getValueForText ("250ms"), 0.5f, 1.0e-6f);
    EXPECT_FLOAT_EQ (slew.getValueForText ("-20ms"), 0.0f);
}

TEST_F (ProcessorFixture, EverySetRaisesTheChangedFlagOnce)
{
    // Taking the flag also clears it. This first call throws away whatever construction left
    // behind, so that the next answer is known to be false.
    processor.takeParametersChanged();
    EXPECT_FALSE (processor.takeParametersChanged());

    set (CorvexProcessor::tone, 0.25f);
    EXPECT_TRUE (processor.takeParametersChanged());
    EXPECT_FALSE (processor.takeParametersChanged());
}

TEST_F (ProcessorFixture, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    // Each list holds one entry per bus, so an empty list means no bus at all, which is refused on
    // either side.
    auto layout = [] (std::initializer_list<Set> ins, std::initializer_list<Set> outs)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.addArray (ins);
        l.outputBuses.addArray (outs);
        return l;
    };

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout ({ Set::mono() }, { Set::mono() })));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout ({ Set::mono() }, { Set::stereo() })));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout ({ Set::stereo() }, { Set::stereo() })));
    // Mono may be widened to stereo, but stereo is not folded down to mono.
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout ({ Set::stereo() }, { Set::mono() })));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout ({}, { Set::stereo() })));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout ({ Set::stereo() }, {})));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout ({ Set::create5point1() }, { Set::create5point1() })));
}

TEST_F (ProcessorFixture, FixedAnswers)
{
    EXPECT_EQ (processor.getName(), "Corvex");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "");
}
