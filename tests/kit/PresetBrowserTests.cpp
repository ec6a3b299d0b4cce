/*
 * Runs a ComboboxSubmenu over real folders in the temp directory and compares its menu, flattened
 * to one line of text, with the expected line. A test puts files in place, passes the folder's
 * path to setRootFolder, then steps, selects or chooses and reads back the text, index and preset
 * count. The fixture records launches instead of running them and counts change messages, which
 * arrive once the message queue is pumped. Files added after setRootFolder show up only after a
 * rescan, a step or an opened menu, and several tests depend on that order.
 */
#include "support/TestEnvironment.h"
#include "support/WidgetTestSupport.h"

#include "kit/ComboboxSubmenu.h"
#include "kit/QuartzLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using quartz::ComboboxSubmenu;

namespace
{
// ChangeBroadcaster delivers its messages later, through the message queue, and merges those still
// waiting into one callback. The count is therefore up to date only after pumping, and two changes
// without a pump between them would add one.
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// A presets folder of its own for each test.
struct PresetFolder
{
    // createTempFile only picks an unused name, so the folder itself has to be made here. The root
    // member is initialised before this body runs, although it is declared last.
    PresetFolder()  { root.createDirectory(); }
    // The argument false keeps the deletion from following symbolic links. Some tests link to
    // another temporary tree or back to this root, and then just the link is removed here.
    ~PresetFolder() { root.deleteRecursively (false); }

    // The parent folders are made first, because a file can't be written into a missing one:
    // "A/A1/x.hbp" creates A and A1. The returned file gives a test the full path to select.
    juce::File add (const juce::String& relativePath)
    {
        auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<Corvex_SETTINGS/>");
        return file;
    }

    // Makes the folder with its missing parents but puts nothing in it, for cases where a folder
    // without presets matters.
    juce::File folder (const juce::String& relativePath)
    {
        auto f = root.getChildFile (relativePath);
        f.createDirectory();
        return f;
    }

    // Dates every folder an hour back, as a library made earlier would be.
    void age()
    {
        // An hour's distance makes a later addition or removal show as a clear jump in its
        // folder's modification time, even on a file system that stores coarse times. Call this
        // after the files are in place, since adding one sets its folder's time to now again.
        const auto earlier = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
        root.setLastModificationTime (earlier);

        // The iterator yields what lies below the root, so the root was dated separately above.
        // Setting a folder's time leaves its parent's time alone, so the order of the visit
        // doesn't matter.
        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findDirectories,
                                                                  juce::File::FollowSymlinks::no))
            entry.getFile().setLastModificationTime (earlier);
    }

    juce::File root = juce::File::createTempFile ("presets");
};

// The menu as lines: "name=id" for items, "[name" ... "]" around sub-menus.
void describe (const juce::PopupMenu& menu, juce::StringArray& lines)
{
    // Keeps the menu's own order and descends into a sub-menu where it stands, so the result shows
    // both nesting and numbering. A folder A holding y becomes "[A", "y=1", "]".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();

        // Separators become "---", and a ticked item ends in a star, as in "a=1*". A tick on a
        // sub-menu's own entry is not written out.
        if (item.isSeparator)
            lines.add ("---");
        else if (item.subMenu != nullptr)
        {
            lines.add ("[" + item.text);
            describe (*item.subMenu, lines);
            lines.add ("]");
        }
        else
            lines.add (item.text + "=" + juce::String (item.itemID) + (item.isTicked ? "*" : ""));
    }
}

// Joins the lines with single spaces, which is the form the expected strings use: "[A y=1 ] z=2
// --- ...".
juce::String describe (const ComboboxSubmenu& box)
{
    juce::StringArray lines;
    describe (box.getMenu(), lines);
    return lines.joinIntoString (" ");
}

// Members are destroyed in reverse order, so the box is gone before its preset folder is deleted.
// The listener and the list of launches are declared after the box and go before it.
struct PresetBox : public ::testing::Test
{
    void SetUp() override
    {
        // The bar between arguments keeps their boundaries visible: a program and one path are
        // recorded as "xdg-open|/path", whatever spaces the path holds.
        box.launch = [this] (const juce::StringArray& arguments) { opened.add (arguments.joinIntoString ("|")); };
        box.addChangeListener (&changes);
    }

    // The counter is destroyed before the box, so it is taken off the listener list while both
    // still exist.
    void TearDown() override { box.removeChangeListener (&changes); }

    // Pumps first, because a change sent by the previous call is still waiting in the queue. Tests
    // that expect one message per step call this after each step, or the messages would merge.
    int changeCount()
    {
        EXPECT_TRUE (corvex::test::pumpPending());
        return changes.count;
    }

    PresetFolder presets;
    ComboboxSubmenu box;
    ChangeCounter changes;
    juce::StringArray opened;
};
} // namespace

// Digits compare as numbers, so 2 comes before 10, where plain text order would put "Lead 10"
// first. Case is ignored, which puts "lead 1" at the top, and the .txt file gets neither an item
// nor a number.
TEST_F (PresetBox, NaturalOrderIgnoringCase)
{
    presets.add ("Lead 2.hbp");
    presets.add ("Lead 10.hbp");
    presets.add ("lead 1.hbp");
    presets.add ("notes.txt");
    box.setRootFolder (presets.root.getFullPathName());

    EXPECT_EQ (describe (box), "lead 1=1 Lead 2=2 Lead 10=3 --- Open presets folder=99999");
}

// Numbers are given depth first, with a folder's sub-folders ahead of its own files: x in A/A1 is
// 1, y in A is 2, z in the root is 3. An item's number is thus its place in the whole list, not in
// its sub-menu.
TEST_F (PresetBox, NestedFoldersAreNumberedBeforeTheirParentsFiles)
{
    presets.add ("A/A1/x.hbp");
    presets.add ("A/y.hbp");
    presets.add ("z.hbp");
    presets.folder ("Empty");
    box.setRootFolder (presets.root.getFullPathName());

    EXPECT_EQ (describe (box), "[A [A1 x=1 ] y=2 ] z=3 --- Open presets folder=99999") << "Empty holds no preset";
    EXPECT_EQ (box.getNumPresets(), 3);

    // With skipping on, a folder needs a preset directly inside it. B has one just in B1, so the
    // whole branch is left out, w included: four presets on disk, three in the list.
    presets.add ("B/B1/w.hbp");
    box.setSkipEmptyFolders (true);
    box.rescanPresets (false);
    EXPECT_EQ (describe (box), "[A [A1 x=1 ] y=2 ] z=3 --- Open presets folder=99999")
        << "A holds a preset of its own, B only in a nested folder";

    // The exclusion takes effect without a rescan call here. With x gone, y and z move from 2 and
    // 3 to 1 and 2, so a number holds for one state of the list and must not be kept across a
    // rebuild.
    box.setExcludedFolders ({ "A1" });
    EXPECT_EQ (describe (box), "[A y=1 ] z=2 --- Open presets folder=99999");
}

TEST_F (PresetBox, AMissingFolderListsOnlyTheFolderItem)
{
    // The path names nothing on disk. The folder item keeps its fixed id, and without presets
    // there is nothing for a separator to divide.
    box.setRootFolder (presets.root.getChildFile ("missing").getFullPathName());
    EXPECT_EQ (describe (box), "Open presets folder=99999") << "a menu never starts with a separator";
}

TEST_F (PresetBox, LinkLoopIsListedOnceAndEnds)
{
    presets.add ("Bank/a.hbp");
    // Again points at the folder it lies in and Top at the root, so following links blindly would
    // go Bank/Again/Again or Bank/Top/Bank without end. The symlink calls are asserted because
    // without the links the expected menu would prove nothing.
    ASSERT_EQ (symlink (presets.root.getChildFile ("Bank").getFullPathName().toRawUTF8(),
                        presets.root.getChildFile ("Bank/Again").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (presets.root.getFullPathName().toRawUTF8(),
                        presets.root.getChildFile ("Bank/Top").getFullPathName().toRawUTF8()), 0);
    box.setRootFolder (presets.root.getFullPathName());

    EXPECT_EQ (describe (box), "[Bank a=1 ] --- Open presets folder=99999");
}

// A leading dot hides a file, and on a folder it hides everything below: d has an ordinary name
// but lies in .Inner. Of six files two are listed, c as 1 and Lead as 2.
TEST_F (PresetBox, NamesStartingWithADotAreLeftOut)
{
    presets.add ("Lead.hbp");
    presets.add (".Lead_temp1a2b3c.hbp"); // left behind by a save that was killed
    presets.add (".Bank/a.hbp");
    presets.add ("Bank/.b.hbp");
    presets.add ("Bank/c.hbp");
    presets.add ("Bank/.Inner/d.hbp");
    box.setRootFolder (presets.root.getFullPathName());

    EXPECT_EQ (describe (box), "[Bank c=1 ] Lead=2 --- Open presets folder=99999");
}

// A link to a big tree (such as /usr) in the presets folder: the user's own
// banks, on either side of it, stay listed; of the tree only the folders
// that lead to presets are, and the walk stops after a bounded number of
// folders, keeping what it found.
TEST_F (PresetBox, ABigLinkedTreeIsListedOnlyWherePresetsAreAndUpToTheBound)
{
    PresetFolder big;
    // The depth is derived from the bound so that the tree has about three times as many folders
    // as the walk may visit. A bound of 2000, for instance, would give 100 levels of y and 60 x
    // 100 = 6000 folders.
    constexpr int wide = 60, deep = 3 * ComboboxSubmenu::maxScannedFolders / wide;

    for (int x = 0; x < wide; ++x)
        for (int y = 0; y < deep; ++y)
            ASSERT_TRUE (big.folder ("Empty/x" + juce::String (x) + "/y" + juce::String (y)).isDirectory());

    // Pad sits under A, ahead of the crowded Empty folder, while Late sits in its very last
    // branch. One is found before the bound is reached and the other is not.
    big.add ("A/Warm/Deep/Pad.hbp");
    big.add ("Empty/x" + juce::String (wide - 1) + "/y" + juce::String (deep - 1) + "/Late.hbp");
    presets.add ("Bank/Keep.hbp");
    presets.add ("Zoo/Also.hbp");
    presets.add ("Own.hbp");
    ASSERT_EQ (symlink (big.root.getFullPathName().toRawUTF8(),
                        presets.root.getChildFile ("Linked").getFullPathName().toRawUTF8()), 0);
    box.setRootFolder (presets.root.getFullPathName());

    // Zoo sorts after Linked and still has its preset, so a linked tree that uses up the bound
    // must not cost the user's later banks. Of the linked tree just the chain down to Pad remains.
    EXPECT_EQ (describe (box), "[Bank Keep=1 ] [Linked [A [Warm [Deep Pad=2 ] ] ] ] [Zoo Also=3 ] Own=4"
                               " --- Open presets folder=99999")
        << "Late lies past the bound";
}

TEST_F (PresetBox, AFolderOfMoreFilesThanTheBoundIsListedUpToIt)
{
    PresetFolder flat;
    constexpr int files = ComboboxSubmenu::maxScannedEntries + 500;

    for (int i = 0; i < files; ++i)
        ASSERT_TRUE (flat.root.getChildFile ("p" + juce::String (i) + ".hbp").create());

    presets.add ("Own.hbp");
    ASSERT_EQ (symlink (flat.root.getFullPathName().toRawUTF8(),
                        presets.root.getChildFile ("Flat").getFullPathName().toRawUTF8()), 0);
    box.setRootFolder (presets.root.getFullPathName());

    // A range is checked instead of an exact count. More than half the bound shows that the folder
    // was not dropped for its size, and the upper limit shows that the walk stopped, with 501 more
    // presets on disk than it allows.
    EXPECT_GT (box.getNumPresets(), ComboboxSubmenu::maxScannedEntries / 2);
    EXPECT_LE (box.getNumPresets(), ComboboxSubmenu::maxScannedEntries);
    // With nothing selected a step back lands on the last item. Files of the root are numbered
    // after those in sub-folders, so that item is Own.
    box.previousPreset();
    EXPECT_EQ (box.currentPresetText(), presets.root.getChildFile ("Own.hbp").getFullPathName())
        << "the root's own presets come first in the walk";
}

// Steps and choices read the list they have; a folder changed by hand
// (in a file manager) since the last walk has the next step walk again, and
// the step lands on the item of the list it saw (ticked).
TEST_F (PresetBox, StepsWalkTheFoldersAgainOnlyWhenOneChanged)
{
    presets.add ("Bank/a.hbp");
    presets.add ("Bank/Inner/b.hbp");
    presets.add ("c.hbp");
    presets.folder ("Empty");
    presets.age();
    box.setRootFolder (presets.root.getFullPathName());
    auto scans = box.getNumScans();

    // The list is b=1, a=2, c=3, so choosing item 3 shows c. That is also the starting point for
    // the table below.
    box.nextPreset();
    box.nextPreset();
    box.previousPreset();
    box.menuItemChosen (3);
    EXPECT_EQ (box.getShownText(), "c");
    EXPECT_EQ (box.getNumScans(), scans) << "nothing changed";

    const auto root = presets.root;
    // The rows build on each other, each starting from the files and the tick the one before left.
    // In the first, c has moved from 3 to 4 and is now last, so next wraps to b; counting on from
    // 3 would have landed on c again. In the fourth, the selected a.hbp no longer exists, so its
    // place 3 is kept and next gives 4.
    const struct { const char* what; std::function<void()> change; const char* menu; } changes[] = {
        { "a preset added to a listed folder", [&] { presets.add ("Bank/Inner/d.hbp"); },
          "[Bank [Inner b=1* d=2 ] a=3 ] c=4" },
        { "a preset added to a folder without presets", [&] { presets.add ("Empty/e.hbp"); },
          "[Bank [Inner b=1 d=2* ] a=3 ] [Empty e=4 ] c=5" },
        { "a bank added inside one", [&] { presets.add ("Empty/New/f.hbp"); },
          "[Bank [Inner b=1 d=2 ] a=3* ] [Empty [New f=4 ] e=5 ] c=6" },
        { "a preset renamed", [&] { root.getChildFile ("Bank/a.hbp").moveFileTo (root.getChildFile ("Bank/z.hbp")); },
          "[Bank [Inner b=1 d=2 ] z=3 ] [Empty [New f=4* ] e=5 ] c=6" },
        { "a preset removed", [&] { root.getChildFile ("c.hbp").deleteFile(); },
          "[Bank [Inner b=1 d=2 ] z=3 ] [Empty [New f=4 ] e=5* ]" },
    };

    for (auto& c : changes)
    {
        c.change();
        box.nextPreset();
        // Exactly one more walk is allowed per change. Empty is not in the menu when its first
        // preset arrives, so folders without presets have to be watched too.
        EXPECT_EQ (box.getNumScans(), ++scans) << c.what;
        EXPECT_EQ (describe (box), juce::String (c.menu) + " --- Open presets folder=99999") << c.what;
    }
}

TEST_F (PresetBox, OpeningTheMenuListsPresetsAddedByHand)
{
    if (! corvex::test::openDisplayForDesktopWindows())
        GTEST_SKIP() << "no display";

    presets.add ("a.hbp");
    box.setRootFolder (presets.root.getFullPathName());
    // Added after the list was built and with no rescan call, so the click itself must bring the
    // menu up to date.
    presets.add ("Bank/Inner/b.hbp");
    box.setSize (202, 25);

    box.mouseDown (corvex::test::mouseEventAt (box, { 10.0f, 10.0f }));
    EXPECT_EQ (describe (box), "[Bank [Inner b=1 ] ] a=2 --- Open presets folder=99999");

    // A dismissed menu finishes through the message queue. Pumping here lets that happen while the
    // box still exists.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (corvex::test::pumpPending());
}

// The folder's name goes to the file manager as it is: a stand-in for
// xdg-open first on the PATH writes down the arguments it was given.
TEST (PresetFolderOpening, ShellCharactersInTheNameReachTheFileManagerAsOneArgument)
{
    PresetFolder presets, bin;
    const auto record = bin.root.getChildFile ("arguments");
    const auto opener = bin.root.getChildFile ("xdg-open");
    // The script writes to a ".part" file and renames it, so once the record exists it is
    // complete. The explicit line ending keeps carriage returns out, which would otherwise become
    // part of the interpreter's name in the first line.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\n"
                                         "printf '%s\\n' \"$#\" \"$@\" > '" + record.getFullPathName() + ".part'\n"
                                         "mv '" + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const juce::String oldPath (std::getenv ("PATH"));
    // PATH is searched from left to right, so the folder in front wins over an installed xdg-open,
    // and child processes inherit the setting. It applies to the whole process and is put back at
    // the end, so the loop uses EXPECT, which does not leave the test early.
    setenv ("PATH", (bin.root.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    // Each name holds something a shell would act on. If a shell read it, "Sub $(echo ran) sub"
    // would arrive as "Sub ran sub".
    for (auto* name : { "Home $HOME here", "Tick `echo ran` tick", "Sub $(echo ran) sub",
                        "Quote \" and \\ slash", "It's; echo ran" })
    {
        const auto folder = presets.folder (name);
        // This box keeps its own launch function, unlike the fixture's, so a real process is
        // started and the test has to wait for its record.
        ComboboxSubmenu box;
        box.setRootFolder (folder.getFullPathName());
        box.menuItemChosen (ComboboxSubmenu::openFolderId);

        EXPECT_TRUE (corvex::test::pumpUntil ([&] { return record.existsAsFile(); }, 5000)) << name;
        EXPECT_EQ (record.loadFileAsString(), "1\n" + folder.getFullPathName() + "\n") << name;
        // Without this the next round would find the old record at once and compare it with the
        // new name.
        record.deleteFile();
    }

    setenv ("PATH", oldPath.toRawUTF8(), 1);
}

TEST_F (PresetBox, SelectingByPath)
{
    const auto bass = presets.add ("Bass/Sub.hbp");
    const auto odd = presets.add ("Tape X: 2/Warm.hbp");
    box.setRootFolder (presets.root.getFullPathName());

    struct Case { juce::String path; const char* text; int index; };
    // The rows run in order. A drive prefix and backslashes lead to the same file as the plain
    // path, Init goes back to index 1 from Warm's 2, and the missing Gone shows its name while the
    // index stays at that 1.
    const Case cases[] = {
        { bass.getFullPathName(), "Sub", 1 },
        { "C:" + bass.getFullPathName().replaceCharacter ('/', '\\'), "Sub", 1 },
        { odd.getFullPathName(), "Warm", 2 },
        { "Init", "Init", 1 },
        { presets.root.getChildFile ("Gone.hbp").getFullPathName(), "Gone", 1 },
    };

    for (auto& c : cases)
    {
        box.selectPreset (c.path, false, false);
        EXPECT_EQ (box.getShownText(), c.text) << c.path;
        EXPECT_EQ (box.getCurrentIndex(), c.index) << c.path << " (a missing file keeps the index)";
    }

    // A letter and colon are dropped at the start of the path only. The "X:" inside a folder name
    // is part of that name and stays.
    EXPECT_EQ (ComboboxSubmenu::normalisePresetPath ("C:\\Presets\\Bass\\Sub.hbp"), "/Presets/Bass/Sub.hbp");
    EXPECT_EQ (ComboboxSubmenu::normalisePresetPath ("/home/u/Tape X:2/Warm.hbp"), "/home/u/Tape X:2/Warm.hbp");
    EXPECT_EQ (changeCount(), 0) << "selecting is not a choice";

    box.selectPreset ("just text", true, false);
    EXPECT_EQ (box.getShownText(), "just text");
}

TEST_F (PresetBox, InitTicksTheFirstItemAfterARebuild)
{
    presets.add ("b.hbp");
    presets.add ("a.hbp");
    box.setRootFolder (presets.root.getFullPathName());
    // Init selects index 1 without naming a file. After the rebuild that index is ticked, and the
    // box reports the path of a.hbp instead of the word.
    box.selectPreset ("Init", false, false);
    box.rescanPresets (false);

    EXPECT_EQ (describe (box), "a=1* b=2 --- Open presets folder=99999");
    EXPECT_EQ (box.currentPresetText(), presets.root.getChildFile ("a.hbp").getFullPathName());
}

TEST_F (PresetBox, NextAndPreviousWrapAroundAndSendAChangeEach)
{
    for (auto* name : { "one.hbp", "two.hbp", "three.hbp" })
        presets.add (name);

    box.setRootFolder (presets.root.getFullPathName());
    box.selectPreset (presets.root.getChildFile ("two.hbp").getFullPathName(), false, false);
    ASSERT_EQ (box.getCurrentIndex(), 3); // one, three, two

    // The first row describes the nextPreset call made before the loop, so the loop checks it
    // without stepping. From there the index goes 1, 3, 2, 1, 2, wrapping backwards once.
    const struct { bool next; const char* text; int index; } steps[] = {
        { true, "one", 1 },  { false, "two", 3 }, { false, "three", 2 },
        { false, "one", 1 }, { true, "three", 2 },
    };
    box.nextPreset();
    EXPECT_EQ (box.getShownText(), "one") << "next on the last item wraps";
    EXPECT_EQ (changeCount(), 1);

    for (auto& step : steps)
    {
        if (&step != steps)
            step.next ? box.nextPreset() : box.previousPreset();

        EXPECT_EQ (box.getShownText(), step.text);
        EXPECT_EQ (box.getCurrentIndex(), step.index);
        // The pointer difference is the row number, so row 2 expects 3 messages in all.
        EXPECT_EQ (changeCount(), 1 + (int) (&step - steps)) << "one change message per step";
    }

    EXPECT_TRUE (opened.isEmpty());
}

TEST_F (PresetBox, StepsInAnEmptyListSelectNothing)
{
    box.setRootFolder (presets.root.getFullPathName());

    // There is no item to wrap to in a list of none, so both directions must leave the text and
    // the path empty.
    box.nextPreset();
    EXPECT_EQ (box.getShownText(), "");
    EXPECT_EQ (box.currentPresetText(), "");
    box.previousPreset();
    EXPECT_EQ (box.getShownText(), "");
    EXPECT_EQ (box.currentPresetText(), "");
}

TEST_F (PresetBox, MenuChoices)
{
    presets.add ("a.hbp");
    presets.add ("b.hbp");
    box.setRootFolder (presets.root.getFullPathName());
    box.selectPreset (presets.root.getChildFile ("a.hbp").getFullPathName(), false, false);

    // Zero is what a popup menu returns when it closes without a choice. Neither call may move the
    // selection or send a change, and just the first one launches something.
    box.menuItemChosen (ComboboxSubmenu::openFolderId);
    box.menuItemChosen (0);
    EXPECT_EQ (box.getShownText(), "a");
    EXPECT_EQ (box.getCurrentIndex(), 1);
    EXPECT_EQ (changeCount(), 0);
    EXPECT_EQ (opened, juce::StringArray ("xdg-open|" + presets.root.getFullPathName()));

    box.menuItemChosen (2);
    EXPECT_EQ (box.getShownText(), "b");
    EXPECT_EQ (box.currentPresetText(), presets.root.getChildFile ("b.hbp").getFullPathName());
    EXPECT_EQ (changeCount(), 1);
}

TEST_F (PresetBox, ModifiedMarker)
{
    box.selectPreset ("Init", false, false);
    box.setModified (true);
    EXPECT_EQ (box.getShownText(), "Init *");
    // Marking twice must not add a second star, and clearing has to restore the text exactly.
    box.setModified (true);
    EXPECT_EQ (box.getShownText(), "Init *");
    box.setModified (false);
    EXPECT_EQ (box.getShownText(), "Init");
}

TEST_F (PresetBox, ClickRunsOnClickInsteadOfTheMenu)
{
    int clicks = 0;
    box.onClick = [&] { ++clicks; };
    box.setSize (202, 25);
    box.mouseDown (corvex::test::mouseEventAt (box, { 10.0f, 10.0f }));
    EXPECT_EQ (clicks, 1);
    // dismissAllActiveMenus returns whether there was a menu to close, so false shows that the
    // click opened none.
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false);
}

// For people: the preset menu opened on a small nested folder, with the
// sub-menu of a bank open, inside a top-bar-like strip.
TEST_F (PresetBox, WritesAPictureOfTheOpenMenu)
{
    // Menus place themselves on a display's work area.
    if (! corvex::test::openDisplayForDesktopWindows())
        GTEST_SKIP() << "no display";

    for (auto* name : { "Factory/Bass/Sub Floor.hbp", "Factory/Bass/Deep Tape.hbp", "Factory/Bass/Bass 10.hbp",
                        "Factory/Bass/Bass 2.hbp", "Factory/Ambient Wash.hbp", "Factory/Slapback.hbp",
                        "User/Vocal Throw.hbp", "Init.hbp", "Long Tail.hbp" })
        presets.add (name);

    // Declared before the window, so it outlives it. The box belongs to the fixture and outlives
    // both, which is why it is detached from them at the end.
    quartz::QuartzLookAndFeel lookAndFeel;
    juce::Component window;
    window.setLookAndFeel (&lookAndFeel);
    window.setSize (560, 330);
    window.setOpaque (true);

    struct Backdrop : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff1a1b1c));
            g.setColour (juce::Colour (0xff333535));
            g.fillRoundedRectangle (8.0f, 8.0f, 240.0f, 29.0f, 3.0f);
        }
    } backdrop;
    window.addAndMakeVisible (backdrop);
    backdrop.setBounds (window.getLocalBounds());

    box.setMenuLookAndFeel (&lookAndFeel);
    box.setRootFolder (presets.root.getFullPathName());
    box.selectPreset (presets.root.getChildFile ("Factory/Bass/Deep Tape.hbp").getFullPathName(), false, false);
    window.addAndMakeVisible (box);
    box.setBounds (27, 10, 202, 25);

    // The menu opens inside the window; walk to the "Factory" bank and open it
    // with the keyboard, as a user could. No messages run meanwhile: with no
    // focused window (headless) the menu would close itself.
    box.mouseDown (corvex::test::mouseEventAt (box, { 20.0f, 10.0f }));
    // The menu's window has no name to look up, so it is found as the child that is neither the
    // backdrop nor the box. The two deeper menus are found the same way, leaving out those already
    // known.
    juce::Component* menuWindow = nullptr;
    for (auto* child : window.getChildren())
        if (child != &backdrop && child != &box)
            menuWindow = child;

    ASSERT_NE (menuWindow, nullptr) << "the menu is a child of the window";
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));

    juce::Component* bankMenu = nullptr;
    for (auto* child : window.getChildren())
        if (child != &backdrop && child != &box && child != menuWindow)
            bankMenu = child;

    ASSERT_NE (bankMenu, nullptr) << "the bank's sub-menu is open";

    juce::Component* innerMenu = nullptr;
    // Folders come before files, so Bass is the first entry of Factory and the right key opens it
    // without a step down.
    bankMenu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    for (auto* child : window.getChildren())
        if (child != &backdrop && child != &box && child != menuWindow && child != bankMenu)
            innerMenu = child;

    ASSERT_NE (innerMenu, nullptr) << "the nested folder's sub-menu is open";
    innerMenu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    EXPECT_TRUE (corvex::test::writePicture (corvex::test::snapshotOf (window), "kit-widgets/preset-menu.png"));

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (corvex::test::pumpPending());
    // The box and the backdrop leave the window, and both look-and-feel pointers are cleared,
    // before the local objects they refer to are destroyed.
    window.removeAllChildren();
    window.setLookAndFeel (nullptr);
    box.setMenuLookAndFeel (nullptr);
}

TEST_F (PresetBox, DelayedRescanClearsTheSelectionAndRebuildsASecondLater)
{
    presets.add ("a.hbp");
    box.setRootFolder (presets.root.getFullPathName());
    box.selectPreset (presets.root.getChildFile ("a.hbp").getFullPathName(), false, false);
    presets.add ("b.hbp");

    // A delayed rescan drops the selection at once but keeps the old list for now, so the index is
    // -1 while the count is still 1. After the rebuild no item carries a star: the selection is
    // not restored.
    box.rescanPresets (true);
    EXPECT_EQ (box.getCurrentIndex(), -1);
    EXPECT_EQ (box.getNumPresets(), 1) << "not yet";
    EXPECT_TRUE (corvex::test::checkAfter (800, [this] { return box.getNumPresets() == 1; })) << "rebuilt before a second";

    EXPECT_TRUE (corvex::test::pumpUntil ([this] { return box.getNumPresets() == 2; }));
    EXPECT_EQ (describe (box), "a=1 b=2 --- Open presets folder=99999");
}
