/*
 * Checks that a CorvexProcessor's parameter values and global settings survive being saved and
 * restored, and that damaged input leaves them alone or gives defaults. Parameter values leave one
 * processor as a binary host block, XML text or a preset file, and a second processor takes them
 * in and is compared with the first. Global settings take another path: they go into the settings
 * store and are picked up while a processor is constructed, so those tests must write the file
 * before creating the processor that reads it. The tests share a fixture whose temporary home
 * holds the preset files.
 */
#include "processor/CorvexProcessor.h"
#include "processor/SharedData.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    using Index = CorvexProcessor::ParameterIndex;

    // GoogleTest builds a new fixture for each test. The home is a member, so it exists before the
    // test body runs and outlives the processors created there.
    struct StateFixture : public ::testing::Test
    {
        corvex::test::ScopedTemporaryHome home;

        // Values depend on the index, so mixed-up parameters tend to show in a comparison.
        // Switches alternate, 0 at an even index and 1 at an odd one. The others step by 0.137 and
        // wrap at 1, which keeps them in JUCE's normalised range: a seed of 0.3 gives about 0.985
        // at index 5 and 0.122 at index 6.
        static void setAll (CorvexProcessor& processor, float seed)
        {
            for (int i = 0; i < CorvexProcessor::numParameters; ++i)
            {
                auto& parameter = processor.getParameter ((Index) i);
                const auto v = parameter.isBoolean() ? (i % 2 == 0 ? 0.0f : 1.0f)
                                                     : std::fmod (seed + 0.137f * (float) i, 1.0f);
                parameter.setValueNotifyingHost (v);
            }
        }

        // Values come in the order of getParameters(), so the lists of two processors can be
        // compared position by position, with no tolerance.
        static std::vector<float> valuesOf (CorvexProcessor& processor)
        {
            std::vector<float> values;
            for (auto* parameter : processor.getParameters())
                values.push_back (parameter->getValue());
            return values;
        }

        static juce::MemoryBlock stateOf (CorvexProcessor& processor)
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            return block;
        }

        // Asks a short-lived processor for the path; only the path outlives the call.
        juce::File presetsFolder()
        {
            CorvexProcessor probe;
            return juce::File (probe.getSettingsStore().getPresetsFolder());
        }
    };
}

TEST_F (StateFixture, HostStateHoldsEveryParameterByName)
{
    CorvexProcessor processor;
    const auto block = stateOf (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getTagName(), "Corvex_SETTINGS");
    // One attribute for each of the 27 parameters, plus Version, Preset and ParameterLock. Adding
    // a parameter means raising the 27.
    EXPECT_EQ (xml->getNumAttributes(), 27 + 3);
    EXPECT_EQ (xml->getStringAttribute ("Version"), "1.1.0");
    // Both attributes must be there even though this processor has loaded no preset and locked
    // nothing.
    EXPECT_TRUE (xml->hasAttribute ("Preset"));
    EXPECT_TRUE (xml->hasAttribute ("ParameterLock"));

    for (auto* parameter : processor.getParameters())
    {
        // XML attribute names cannot contain spaces, so the state stores each parameter under its
        // name with the spaces taken out.
        const auto name = parameter->getName (50).removeCharacters (" ");
        ASSERT_TRUE (xml->hasAttribute (name)) << name;
        // The value has been through decimal text, hence the small tolerance.
        EXPECT_NEAR (xml->getDoubleAttribute (name), parameter->getValue(), 1.0e-7);
    }
}

TEST_F (StateFixture, RestoreIntoAFreshProcessorGivesEveryValueBack)
{
    CorvexProcessor source;
    setAll (source, 0.3f);
    const auto block = stateOf (source);

    CorvexProcessor target;
    target.setStateInformation (block.getData(), (int) block.getSize());
    // Exact equality: the float values must come through the text form without losing a bit that
    // matters.
    EXPECT_EQ (valuesOf (target), valuesOf (source));
}

TEST_F (StateFixture, ForeignTruncatedOrEmptyStateChangesNothing)
{
    CorvexProcessor source;
    setAll (source, 0.6f);
    const auto good = stateOf (source);

    juce::MemoryBlock foreign;
    // This block is intact and well-formed; the root tag is its only reason to be refused.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Other_SETTINGS"), foreign);
    const juce::String garbage ("not a state at all");

    CorvexProcessor target;
    const auto before = valuesOf (target);

    // Half of a valid block keeps a proper start but cuts the XML off before its end. The four bad
    // inputs go into the same target one after another, and one comparison at the end covers them.
    target.setStateInformation (good.getData(), (int) good.getSize() / 2);
    target.setStateInformation (foreign.getData(), (int) foreign.getSize());
    target.setStateInformation (garbage.toRawUTF8(), (int) garbage.getNumBytesAsUTF8());
    target.setStateInformation (nullptr, 0);
    EXPECT_EQ (valuesOf (target), before);
}

TEST_F (StateFixture, MissingNanAndInfiniteAttributesGiveDefaults)
{
    CorvexProcessor processor;
    // Moves the values away from their defaults first, so that falling back to a default is a
    // visible change.
    setAll (processor, 0.9f);

    // Three attributes are present but not finite, and the other parameters have none at all, so
    // one call covers both cases. Missing means default here, not "keep the current value".
    juce::XmlElement state ("Corvex_SETTINGS");
    state.setAttribute ("Tone", "nan");
    state.setAttribute ("Dry", "inf");
    state.setAttribute ("Echo", "-inf");
    processor.applyState (state, false);

    for (auto* parameter : processor.getParameters())
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (50);
}

TEST_F (StateFixture, PresetLoadKeepsBypassAndLockedParameters)
{
    CorvexProcessor source;
    setAll (source, 0.2f);
    // A fresh target has Bypass at 1, so the preset has to carry 0 for the check below to tell
    // "kept" from "loaded".
    source.getParameter (CorvexProcessor::bypass).setValueNotifyingHost (0.0f);
    const auto preset = home.getHome().getChildFile ("Song.hbp");
    ASSERT_EQ (source.writePresetFile (preset), "");

    CorvexProcessor target;
    // The lock list arrives the way a host would deliver it, as names joined by "|". This state
    // has no parameter attributes, so restoring it also puts the target's values at their
    // defaults.
    juce::XmlElement lockState ("Corvex_SETTINGS");
    lockState.setAttribute ("ParameterLock", "Tone|Dry");
    juce::MemoryBlock lockBlock;
    juce::AudioProcessor::copyXmlToBinary (lockState, lockBlock);
    target.setStateInformation (lockBlock.getData(), (int) lockBlock.getSize());
    ASSERT_EQ (target.getLockedParameters(), juce::StringArray ({ "Tone", "Dry" }));

    // Read after the lock state is restored, because that restore sets values itself.
    const auto toneBefore = target.getParameter (CorvexProcessor::tone).getValue();
    const auto dryBefore = target.getParameter (CorvexProcessor::dry).getValue();
    target.loadPreset (preset.getFullPathName());

    EXPECT_EQ (target.getCurrentPresetPath(), preset.getFullPathName());
    EXPECT_FLOAT_EQ (target.getParameter (CorvexProcessor::bypass).getValue(), 1.0f);
    EXPECT_FLOAT_EQ (target.getParameter (CorvexProcessor::tone).getValue(), toneBefore);
    EXPECT_FLOAT_EQ (target.getParameter (CorvexProcessor::dry).getValue(), dryBefore);

    for (auto index : { CorvexProcessor::echo, CorvexProcessor::baseDelay, CorvexProcessor::mode })
        EXPECT_FLOAT_EQ (target.getParameter (index).getValue(), source.getParameter (index).getValue());

    // A host restore and a paste apply everything, "Bypass" included.
    const auto block = stateOf (source);
    target.setStateInformation (block.getData(), (int) block.getSize());
    // The comparison includes Tone and Dry, which the target had locked: locks hold back a preset
    // but not a host restore.
    EXPECT_EQ (valuesOf (target), valuesOf (source));

    CorvexProcessor pasted;
    ASSERT_TRUE (pasted.applyStateText (source.createStateXml()->toString()));
    EXPECT_EQ (valuesOf (pasted), valuesOf (source));
    // Well-formed XML with another root tag is refused just like text that is not XML, and the
    // caller learns of it from the return value.
    EXPECT_FALSE (pasted.applyStateText ("<Other_SETTINGS Tone=\"0\"/>"));
    EXPECT_FALSE (pasted.applyStateText ("plain words"));
}

TEST_F (StateFixture, PresetFileIsXmlWithTheStateElement)
{
    CorvexProcessor processor;
    const auto preset = home.getHome().getChildFile ("Plain.hbp");
    ASSERT_EQ (processor.writePresetFile (preset), "");

    const auto text = preset.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (text.contains ("<Corvex_SETTINGS"));
    // The lock list and the preset path belong to the host state only. A preset file carries
    // neither.
    EXPECT_FALSE (text.contains ("ParameterLock"));
    EXPECT_FALSE (text.contains ("Preset="));
}

TEST_F (StateFixture, FailedPresetWriteIsReported)
{
    CorvexProcessor processor;
    const auto blocked = home.getHome().getChildFile ("Blocked.hbp");
    blocked.createDirectory(); // a folder where the file should go

    EXPECT_EQ (processor.writePresetFile (blocked), CorvexProcessor::presetSaveFailedMessage);
    // The parent folders do not exist and writePresetFile does not create them, so this is a
    // failure too. Success is an empty string, as the other tests assert.
    EXPECT_EQ (processor.writePresetFile (home.getHome().getChildFile ("missing/folder/x.hbp")),
               CorvexProcessor::presetSaveFailedMessage);
}

TEST_F (StateFixture, HostilePresetsChangeNothing)
{
    const auto secret = home.getHome().getChildFile ("secret.txt");
    // The text is a usable Tone value, so a reader that followed the external entity below would
    // move Tone to 0.123 and be caught.
    secret.replaceWithText ("0.123");

    struct Case { const char* name; juce::String content; };
    const juce::String entity = "<?xml version=\"1.0\"?>\n<!DOCTYPE Corvex_SETTINGS [<!ENTITY x SYSTEM \""
                                + secret.getFullPathName() + "\">]>\n<Corvex_SETTINGS Tone=\"&x;\"/>";
    // Apart from its size the document is valid, and Tone comes before the 5 MiB of filler, so a
    // reader that stopped partway and kept what it had would set Tone to 0.
    juce::String huge = "<Corvex_SETTINGS Tone=\"0.0\" Filler=\"";
    huge += juce::String::repeatedString ("x", 5 * 1024 * 1024) + "\"/>";

    // The last three fail by root tag, by a missing end and by having no content. The files that
    // name a Tone value give 0.0 or the entity, both different from the fresh processor's 0.5.
    const Case cases[] = {
        { "entity.hbp", entity },
        { "huge.hbp", huge },
        { "foreign.hbp", "<Other_SETTINGS Tone=\"0.0\"/>" },
        { "broken.hbp", "<Corvex_SETTINGS Tone=\"0.0\"" },
        { "empty.hbp", "" },
    };

    CorvexProcessor processor;
    const auto before = processor.getParameter (CorvexProcessor::tone).getValue();

    for (const auto& c : cases)
    {
        const auto file = home.getHome().getChildFile (c.name);
        file.replaceWithText (c.content);
        processor.loadPreset (file.getFullPathName());
        EXPECT_FLOAT_EQ (processor.getParameter (CorvexProcessor::tone).getValue(), before) << c.name;
    }

    processor.loadPreset (home.getHome().getChildFile ("absent.hbp").getFullPathName());
    // This device never reaches an end of file, so a loader that read until the end would hang
    // here instead of failing.
    processor.loadPreset ("/dev/zero");
    EXPECT_FLOAT_EQ (processor.getParameter (CorvexProcessor::tone).getValue(), before);
}

// The order matters: the built-in defaults are checked while no Init.hbp exists, then the file is
// written, and only a processor constructed after that sees it.
TEST_F (StateFixture, InitPresetSetsValuesAndDefaults)
{
    {
        CorvexProcessor plain;
        for (auto* parameter : plain.getParameters())
            EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue());
        EXPECT_FLOAT_EQ (plain.getParameter (CorvexProcessor::tone).getDefaultValue(), 0.5f);
    }

    {
        CorvexProcessor author;
        author.getParameter (CorvexProcessor::tone).setValueNotifyingHost (0.8f);
        author.getParameter (CorvexProcessor::echo3).setValueNotifyingHost (1.0f);
        ASSERT_EQ (author.writePresetFile (presetsFolder().getChildFile ("Init.hbp")), "");
    }

    CorvexProcessor processor;
    auto& tone = processor.getParameter (CorvexProcessor::tone);
    // No load call was made, so the constructor itself read Init.hbp. It moves the default along
    // with the value, which means a later reset to default goes to 0.8 rather than 0.5.
    EXPECT_NEAR (tone.getValue(), 0.8f, 1.0e-6f);
    EXPECT_NEAR (tone.getDefaultValue(), 0.8f, 1.0e-6f);
    EXPECT_FLOAT_EQ (processor.getParameter (CorvexProcessor::echo3).getDefaultValue(), 1.0f);
    EXPECT_EQ (processor.getParameter (CorvexProcessor::tone).getCurrentValueAsText(), "80%");
}

//==============================================================================
TEST_F (StateFixture, GlobalSettingsAreClampedAndDefaulted)
{
    {
        CorvexProcessor fresh;
        EXPECT_EQ (fresh.windowScale, 1.0);
        EXPECT_EQ (fresh.brightness, 0.0f);
        EXPECT_TRUE (fresh.clearOnStart);
        EXPECT_FALSE (fresh.clearOnReset);
        EXPECT_TRUE (fresh.highQuality);
        EXPECT_FALSE (fresh.softClipEnabled);
        EXPECT_FALSE (fresh.accelerateGui);
    }

    // The first three fields are what the store holds, the last three what the processor must make
    // of them.
    struct Case { double windowSize, brightness, contrast; double scale; float b, c; };

    // The first case lies outside each range: 3.0 becomes 2.0, 0.9 becomes 0.5 and -0.9 becomes
    // -0.5. In the second only the window size does, 0.1 being raised to 0.5, while 0.2 and 0.1
    // pass unchanged.
    for (const auto c : { Case { 3.0, 0.9, -0.9, 2.0, 0.5f, -0.5f }, Case { 0.1, 0.2, 0.1, 0.5, 0.2f, 0.1f } })
    {
        {
            quartz::SettingsStore store ("Corvex", "Harborline");
            store.loadProductSettings (true);
            store.setProductDouble ("WindowSize", c.windowSize, false);
            store.setProductDouble ("Brightness", c.brightness, false);
            store.setProductDouble ("Contrast", c.contrast, false);
            store.setProductInt ("SoftClip", 1, false);
            store.setProductInt ("HQ", 0, true);
        }

        CorvexProcessor processor;
        EXPECT_EQ (processor.windowScale, c.scale);
        EXPECT_FLOAT_EQ (processor.brightness, c.b);
        EXPECT_FLOAT_EQ (processor.contrast, c.c);
        // Both switches were stored as the opposite of their defaults, so these checks fail if the
        // stored values are ignored.
        EXPECT_TRUE (processor.softClipEnabled);
        EXPECT_FALSE (processor.highQuality);
    }
}

TEST_F (StateFixture, NonFiniteSettingsGiveDefaultsAndAreNotWrittenBack)
{
    {
        quartz::SettingsStore store ("Corvex", "Harborline");
        // The text is written straight into the file, so the values reach the processor without
        // going through the store's setters.
        ASSERT_TRUE (juce::File (store.getProductSettingsFile()).replaceWithText (
            "<Corvex_GLOBAL_SETTINGS WindowSize=\"nan\" Brightness=\"inf\" Contrast=\"-inf\"/>"));
    }

    CorvexProcessor processor;
    EXPECT_EQ (processor.windowScale, 1.0);
    EXPECT_EQ (processor.brightness, 0.0f);
    EXPECT_EQ (processor.contrast, 0.0f);

    ASSERT_TRUE (processor.writeProductSettings());
    const auto written = juce::File (processor.getSettingsStore().getProductSettingsFile()).loadFileAsString();
    // The search covers the whole file, names included, so a future key containing "inf" or "nan"
    // would fail here as well.
    EXPECT_FALSE (written.containsIgnoreCase ("nan")) << written;
    EXPECT_FALSE (written.containsIgnoreCase ("inf")) << written;
    EXPECT_TRUE (written.contains ("WindowSize=\"1.0\"")) << written;
}

TEST_F (StateFixture, NonNeutralColoursRecolourTheSkinsAtConstruction)
{
    // Samples the shared skin, not the processor it is handed. Both calls are made while a
    // processor is alive.
    auto centrePixel = [] (const CorvexProcessor&)
    {
        const auto skin = quartz::SharedData::getInstance()->getSkin (quartz::SharedData::backgroundSkin);
        return skin.getPixelAt (skin.getWidth() / 2, skin.getHeight() / 2);
    };

    juce::Colour neutral;
    {
        CorvexProcessor processor;
        neutral = centrePixel (processor);
    }

    {
        quartz::SettingsStore store ("Corvex", "Harborline");
        store.loadProductSettings (true);
        store.setProductDouble ("Brightness", 0.25, true);
    }

    CorvexProcessor brighter;
    const auto recoloured = centrePixel (brighter);
    // A brightness of 0.25 adds 32 to a channel, capped at 255: a red of 100 becomes 132 and one
    // of 240 becomes 255. Alpha stays as it was.
    EXPECT_EQ ((int) recoloured.getRed(), juce::jmin (255, neutral.getRed() + 32));
    EXPECT_EQ (recoloured.getAlpha(), neutral.getAlpha());
}

TEST_F (StateFixture, SettingsWriteBackAndMakerKeysAreShared)
{
    {
        CorvexProcessor first;
        first.windowScale = 1.5;
        first.clearOnStart = false;
        ASSERT_TRUE (first.writeProductSettings());
        // This key is written after writeProductSettings(), so it must reach the next processor
        // without that call's help.
        first.writeMakerSetting ("HB-AccelerateGUI", true);
    }

    CorvexProcessor later;
    EXPECT_EQ (later.windowScale, 1.5);
    EXPECT_FALSE (later.clearOnStart);
    EXPECT_TRUE (later.accelerateGui);
    // Nothing wrote this setting, so it shows the default next to the stored values.
    EXPECT_FALSE (later.lhMouse);
}

TEST_F (StateFixture, EditorSetsPresetPathAndLockListForTheHostState)
{
    CorvexProcessor processor;
    processor.setCurrentPresetPath ("/presets/Warm.hbp");
    // Four entries go in and three come out: the blank one is dropped, so the joined string has no
    // doubled separator.
    processor.setLockedParameters ({ "Tone", "", "Dry", "Mode" });
    EXPECT_EQ (processor.getLockedParameters(), juce::StringArray ({ "Tone", "Dry", "Mode" }));
    EXPECT_EQ (processor.getLockedParameterString(), "Tone|Dry|Mode");

    const auto block = stateOf (processor);
    const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (state, nullptr);
    // The path is stored as plain text; the test creates no such file.
    EXPECT_EQ (state->getStringAttribute ("Preset"), "/presets/Warm.hbp");
    EXPECT_EQ (state->getStringAttribute ("ParameterLock"), "Tone|Dry|Mode");

    CorvexProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.getLockedParameters(), processor.getLockedParameters());

    processor.setLockedParameters ({});
    EXPECT_EQ (processor.getLockedParameterString(), "");
}

//==============================================================================
// A switch holds only its two steps, whichever door a fractional value
// comes through.
TEST_F (StateFixture, SwitchesHoldOnlyTheirSteps)
{
    struct Case { float sent; float held; };
    // The threshold is 0.5 and belongs to the upper step: 0.4999 gives 0, 0.5 gives 1. The values
    // 0.0005 and 0.9995 check that something almost on a step still lands exactly on it.
    const Case cases[] = { { 0.3f, 0.0f }, { 0.0005f, 0.0f }, { 0.4999f, 0.0f }, { 0.5f, 1.0f },
                           { 0.7f, 1.0f }, { 0.9995f, 1.0f } };

    // The three routes are a direct setValue(), a state element passed to applyState(), and the
    // same element saved to a file and loaded as a preset.
    enum class Door { host, state, preset };
    const auto preset = home.getHome().getChildFile ("Fractions.hbp");

    // One processor goes through all 18 combinations, so each case starts from the values the
    // previous one left.
    CorvexProcessor processor;

    for (auto door : { Door::host, Door::state, Door::preset })
    {
        for (const auto& c : cases)
        {
            juce::XmlElement state ("Corvex_SETTINGS");
            std::vector<juce::AudioProcessorParameter*> switches;

            for (auto* parameter : processor.getParameters())
            {
                if (! parameter->isBoolean())
                    continue;

                switches.push_back (parameter);
                state.setAttribute (parameter->getName (50).removeCharacters (" "), (double) c.sent);

                // JUCE's plug-in wrappers deliver host automation through setValue(), so the
                // rounding has to happen there and not only in the state reader.
                if (door == Door::host)
                    parameter->setValue (c.sent);
            }

            if (door == Door::state)
                processor.applyState (state, false);

            if (door == Door::preset)
            {
                ASSERT_TRUE (state.writeTo (preset));
                processor.loadPreset (preset.getFullPathName());
            }

            // Guards the loop below, which would pass without checking anything if no switch were
            // found. The number changes when a switch is added or removed.
            EXPECT_EQ (switches.size(), 14u);

            for (auto* parameter : switches)
            {
                // "Bypass" keeps its value through a preset.
                if (door == Door::preset && parameter->getName (50) == "Bypass")
                    continue;

                EXPECT_EQ (parameter->getValue(), c.held)
                    << parameter->getName (50) << " sent " << c.sent << " door " << (int) door;
                // The displayed text must be that of the held step, not of the fraction sent.
                EXPECT_EQ (parameter->getCurrentValueAsText(), parameter->getText (c.held, 1024));
            }
        }
    }
}
