/*
 * Checks how a preset's file name is formed and what a save leaves behind in the processor. A
 * successful save writes the file and updates both the current preset path and the last folder; a
 * failed one reports an error and leaves both as they were.
 */
#include "editor/CorvexPresetFiles.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// Only a final .hbp counts as the extension, in either case, and it is normalised to lower case.
// Any other dot belongs to the name, so my.lead becomes my.lead.hbp, not my.hbp.
TEST (PresetFiles, ChosenNamesGetTheExtensionOnce)
{
    const juce::File folder ("/tmp/presets");
    const std::pair<const char*, const char*> cases[] {
        { "foo", "foo.hbp" }, { "foo.hbp", "foo.hbp" }, { "foo.HBP", "foo.hbp" },
        { "my.lead", "my.lead.hbp" }, { "foo.hbp.txt", "foo.hbp.txt.hbp" }
    };

    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ (CorvexPresetFiles::withPresetExtension (folder.getChildFile (chosen)), folder.getChildFile (expected)) << chosen;
}

TEST (PresetFiles, SaveWritesTheFileAndRemembersIt)
{
    // Declared before the processor, so it is destroyed after it.
    corvex::test::ScopedTemporaryHome home;
    CorvexProcessor processor;
    const juce::File folder (processor.getSettingsStore().getPresetsFolder());

    const auto result = CorvexPresetFiles::save (processor, folder.getChildFile ("foo"));
    ASSERT_TRUE (result.succeeded()) << result.error;
    EXPECT_EQ (result.file, folder.getChildFile ("foo.hbp"));
    EXPECT_TRUE (result.file.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("foo").exists());
    EXPECT_EQ (processor.getCurrentPresetPath(), result.file.getFullPathName());
    EXPECT_EQ (processor.lastPresetFolder, folder);
    EXPECT_EQ (CorvexPresetFiles::nameOf (processor.getCurrentPresetPath()), "foo");

    // The saved file loads back.
    auto& tone = processor.getParameter (CorvexProcessor::tone);
    const auto saved = tone.getValue();
    // Moves the tone at least 0.4 away from the saved value (0.5 goes to 0.9, 0.7 to 0.1), so only
    // a real load can bring it back.
    tone.setValueNotifyingHost (saved > 0.5f ? 0.1f : 0.9f);
    processor.loadPreset (result.file.getFullPathName());
    EXPECT_FLOAT_EQ (tone.getValue(), saved);
}

TEST (PresetFiles, FailedSaveKeepsThePresetPath)
{
    corvex::test::ScopedTemporaryHome home;
    CorvexProcessor processor;
    processor.setCurrentPresetPath ("/somewhere/Old.hbp");

    // A regular file where the folder should be.
    const auto blocker = home.getHome().getChildFile ("blocker");
    // With a file in the folder's place, no child of it can be created, so the save has to fail.
    blocker.replaceWithText ("x");

    const auto result = CorvexPresetFiles::save (processor, blocker.getChildFile ("new"));
    EXPECT_FALSE (result.succeeded());
    EXPECT_TRUE (result.error.isNotEmpty());
    EXPECT_EQ (processor.getCurrentPresetPath(), "/somewhere/Old.hbp");
    EXPECT_EQ (processor.lastPresetFolder, juce::File());
}
