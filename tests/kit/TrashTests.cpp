#include "kit/QuartzTrash.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    juce::File makeFile (const juce::File& folder, const juce::String& name, const juce::String& content)
    {
        folder.createDirectory();
        auto file = folder.getChildFile (name);
        file.replaceWithText (content);
        return file;
    }
}

TEST (QuartzTrash, FreshHomeGetsItsTrashAndTheFileWithItsRecord)
{
    corvex::test::ScopedTemporaryHome home;
    const auto trash = home.getDataHome().getChildFile ("Trash");
    ASSERT_FALSE (trash.exists());
    EXPECT_EQ (quartz::QuartzTrash::getTrashFolder(), trash);

    const auto preset = makeFile (home.getDataHome().getChildFile ("presets"), "My Lead #1.hbp", "sound");
    ASSERT_TRUE (quartz::QuartzTrash::moveToTrash (preset).wasOk());

    EXPECT_FALSE (preset.exists());
    const auto trashed = trash.getChildFile ("files/My Lead #1.hbp");
    EXPECT_EQ (trashed.loadFileAsString(), "sound");

    const auto record = trash.getChildFile ("info/My Lead #1.hbp.trashinfo");
    juce::StringArray lines;
    lines.addLines (record.loadFileAsString());
    ASSERT_GE (lines.size(), 3);
    EXPECT_EQ (lines[0], "[Trash Info]");
    EXPECT_EQ (lines[1], "Path=" + quartz::QuartzTrash::encodePath (preset.getFullPathName()));
    EXPECT_TRUE (lines[1].endsWith ("/My%20Lead%20%231.hbp"));
    EXPECT_TRUE (lines[2].startsWith ("DeletionDate=20"));
    EXPECT_EQ (lines[2].length(), juce::String ("DeletionDate=2026-01-01T12:00:00").length());
}

TEST (QuartzTrash, WithoutDataHomeTheTrashLiesBelowHome)
{
    corvex::test::ScopedTemporaryHome home;
    setenv ("XDG_DATA_HOME", "  ", 1);
    EXPECT_EQ (quartz::QuartzTrash::getTrashFolder(), home.getHome().getChildFile (".local/share/Trash"));
}

TEST (QuartzTrash, TakenNamesGetNumbers)
{
    corvex::test::ScopedTemporaryHome home;
    const auto folder = home.getHome().getChildFile ("p");

    for (const auto* content : { "one", "two", "three" })
        ASSERT_TRUE (quartz::QuartzTrash::moveToTrash (makeFile (folder, "Pad.hbp", content)).wasOk());

    const auto files = quartz::QuartzTrash::getTrashFolder().getChildFile ("files");
    EXPECT_EQ (files.getChildFile ("Pad.hbp").loadFileAsString(), "one");
    EXPECT_EQ (files.getChildFile ("Pad.2.hbp").loadFileAsString(), "two");
    EXPECT_EQ (files.getChildFile ("Pad.3.hbp").loadFileAsString(), "three");
    EXPECT_TRUE (quartz::QuartzTrash::getTrashFolder().getChildFile ("info/Pad.3.hbp.trashinfo").existsAsFile());
}

TEST (QuartzTrash, FailuresKeepTheFileAndSaySo)
{
    corvex::test::ScopedTemporaryHome home;
    const auto preset = makeFile (home.getHome().getChildFile ("p"), "Keep.hbp", "keep");

    // A file where the trash folder should be: nothing can be created there.
    home.getDataHome().getChildFile ("Trash").replaceWithText ("in the way");
    const auto blocked = quartz::QuartzTrash::moveToTrash (preset);
    EXPECT_TRUE (blocked.failed());
    EXPECT_TRUE (blocked.getErrorMessage().isNotEmpty());
    EXPECT_EQ (preset.loadFileAsString(), "keep");

    const auto missing = quartz::QuartzTrash::moveToTrash (home.getHome().getChildFile ("none.hbp"));
    EXPECT_TRUE (missing.failed());
}

TEST (QuartzTrash, AFailedMoveLeavesNoRecordBehind)
{
    corvex::test::ScopedTemporaryHome home;
    const auto dataHome = home.getDataHome();
    makeFile (dataHome, "inside.txt", "x");

    // A folder cannot be moved into a folder below itself.
    EXPECT_TRUE (quartz::QuartzTrash::moveToTrash (dataHome).failed());
    EXPECT_TRUE (dataHome.getChildFile ("inside.txt").existsAsFile());
    EXPECT_EQ (dataHome.getChildFile ("Trash/info").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
