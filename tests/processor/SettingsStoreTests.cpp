/*
 * Checks where a settings store keeps its folders and files, and how it reads, holds and writes
 * two XML files, one for the product and one for the maker. Most tests build a store in an empty
 * temporary home, put a file in place by hand, and compare what the getters return or what a save
 * leaves on disk. The store works on a copy in memory: setters change that copy, a last argument
 * of true also saves it, and loading with true takes the file's content again. The cases cover odd
 * environments, unusable folders, files that must be refused and failed writes.
 */
#include "processor/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using quartz::SettingsStore;

namespace
{
    // A null value removes the variable, while a blank one stays set. The tests need both, since
    // the two reach the store by different routes and must give the same folder.
    void setVariable (const char* name, const char* value)
    {
        if (value == nullptr)
            unsetenv (name);
        else
            setenv (name, value, 1);
    }

    juce::File productFile (SettingsStore& store)  { return juce::File (store.getProductSettingsFile()); }
}

//==============================================================================
TEST (SettingsStoreFolders, DataFolderPathFollowsEnvironmentRules)
{
    // A blank XDG_DATA_HOME, with or without white space, counts as unset and leads to
    // .local/share below HOME. If HOME is blank too, a literal ~ stands in for it, so the result
    // is never a path from the root such as /.local/share.
    struct Case { const char* xdg; const char* home; const char* expected; };
    const Case cases[] = {
        { "/data", "/home/u", "/data/Harborline" },
        { " \t ", "/home/u", "/home/u/.local/share/Harborline" },
        { "", "/home/u", "/home/u/.local/share/Harborline" },
        { "", "  ", "~/.local/share/Harborline" },
        { "", "", "~/.local/share/Harborline" },
    };

    for (auto& c : cases)
        EXPECT_EQ (SettingsStore::getDataFolderPath (c.xdg, c.home, "Harborline"), juce::String (c.expected))
            << "XDG_DATA_HOME '" << c.xdg << "', HOME '" << c.home << "'";
}

TEST (SettingsStoreFolders, DataFolderIsReadFromEnvironmentAndCreated)
{
    struct Case { const char* name; int xdg; }; // xdg: 0 unset, 1 blank, 2 the temporary data home
    const Case cases[] = { { "set", 2 }, { "blank", 1 }, { "unset", 0 } };

    for (auto& c : cases)
    {
        // A new home for each round, so that a folder made in one round cannot satisfy the
        // isDirectory check of the next.
        corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
        const auto dataHome = temporaryHome.getDataHome().getFullPathName();
        // Set once the temporary home exists and before the store is built, so that the store sees
        // this value and no other.
        setVariable ("XDG_DATA_HOME", c.xdg == 2 ? dataHome.toRawUTF8() : c.xdg == 1 ? "   " : nullptr);

        const auto expected = c.xdg == 2 ? temporaryHome.getDataHome().getChildFile ("Harborline")
                                         : temporaryHome.getHome().getChildFile (".local/share/Harborline");
        SettingsStore store ("Corvex", "Harborline");
        EXPECT_EQ (store.getDataFolder(), expected.getFullPathName()) << c.name;
        EXPECT_TRUE (expected.isDirectory()) << c.name;
    }
}

TEST (SettingsStoreFolders, FoldersAndFilesLieBelowTheDataFolder)
{
    corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
    SettingsStore store ("Cor vex", "Harbor line"); // spaces are dropped from both names
    const auto data = temporaryHome.getDataHome().getChildFile ("Harborline").getFullPathName();

    // created tells whether the folder should exist once the calls in the table have run. The rows
    // that name files are false, because asking for a path must not make anything there.
    struct Case { juce::String path, expected; bool created; };
    const Case cases[] = {
        { store.getSettingsFolder(), data + "/Settings", true },
        { store.getTempFolder(), data + "/Temp", true },
        { store.getNewsFolder(), data + "/Temp/News", true },
        { store.getPresetsFolder(), data + "/Presets/Corvex", true },
        { store.getLanguagesFolder (true), data + "/Languages/", true },
        { store.getLanguagesFolder (false), data + "/Languages/Corvex", true },
        { store.getDefaultSamplesPath(), data + "/Samples/Corvex", false },
        { store.getProductSettingsFile(), data + "/Settings/Corvex.hbs", false },
        { store.getMakerSettingsFile(), data + "/Settings/Harborline.hbs", false },
        { store.getProductHmlFile(), data + "/Settings/Corvex.hml", false },
        { store.getProductHcsFile(), data + "/Settings/Corvex.hcs", false },
        { store.getNewsCacheFile(), data + "/Temp/News/Corvex.hbn", false },
    };

    // The whole table is filled before this loop starts, so every getter has run by the time the
    // first folder is looked at.
    for (auto& c : cases)
    {
        EXPECT_EQ (c.path, c.expected);
        EXPECT_EQ (juce::File (c.path).isDirectory(), c.created) << c.path;
    }

    // Has to come after the loop: this call makes the samples folder, while getDefaultSamplesPath
    // only names it, and its row expects that nothing is there yet.
    EXPECT_EQ (store.getSamplesFolder(), data + "/Samples/Corvex");
    EXPECT_TRUE (juce::File (data + "/Samples/Corvex").isDirectory());
}

TEST (SettingsStoreFolders, LinkedDataFolderResolvesToItsTargetAndCreatesIt)
{
    corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
    const auto target = temporaryHome.getHome().getChildFile ("elsewhere/Harborline");
    const auto link = temporaryHome.getDataHome().getChildFile ("Harborline");
    // The link is made at the data folder's place and points to a target that is not there. The
    // parent folder "elsewhere" is missing as well, so the store has to make more than one level.
    ASSERT_TRUE (target.createSymbolicLink (link, true));
    ASSERT_FALSE (target.exists());

    SettingsStore store ("Corvex", "Harborline");
    // The path given out is the target's, not the link's.
    EXPECT_EQ (store.getDataFolder(), target.getFullPathName());
    EXPECT_TRUE (target.isDirectory());
}

TEST (SettingsStoreFolders, UnusableDataFolderFallsBackToDefaultsAndFailedWrites)
{
    corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
    const auto link = temporaryHome.getDataHome().getChildFile ("Harborline");

    // Loops through two links, and a plain file standing where the folder belongs.
    const auto other = temporaryHome.getDataHome().getChildFile ("Other");
    ASSERT_TRUE (link.createSymbolicLink (other, true));
    ASSERT_TRUE (other.createSymbolicLink (link, true));

    // Round 0 has the loop of links, round 1 the plain file. Both must behave alike: no data
    // folder, yet a store that goes on working in memory.
    for (int round = 0; round < 2; ++round)
    {
        if (round == 1)
        {
            // Both links have to go first, or the text would be written to a path that still
            // loops.
            link.deleteFile();
            other.deleteFile();
            ASSERT_TRUE (link.replaceWithText ("not a folder"));
        }

        SettingsStore store ("Corvex", "Harborline");
        EXPECT_FALSE (juce::File (store.getDataFolder()).isDirectory());
        EXPECT_TRUE (store.getProductBool ("Flag", true));
        EXPECT_EQ (store.getMakerInt ("Count", 7), 7);
        // With false nothing is saved. The 0 is read back from memory, and it shows because the
        // default asked for is true.
        store.setProductInt ("Flag", 0, false);
        EXPECT_FALSE (store.getProductBool ("Flag", true));
        EXPECT_FALSE (store.saveProductSettings());
        // Here the setter tries to save by itself. That cannot succeed, and the new value must
        // still be kept in memory.
        store.setMakerInt ("Count", 3, true);
        EXPECT_EQ (store.getMakerInt ("Count", 7), 3);
    }
}

//==============================================================================
TEST (SettingsStoreFiles, ReloadSortsAttributesAndDropsChildren)
{
    corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
    SettingsStore store ("Corvex", "Harborline");
    // The file holds b, A, c in that order, with a child element and loose text that a save should
    // not write back.
    ASSERT_TRUE (productFile (store).replaceWithText (
        "<Corvex_GLOBAL_SETTINGS b=\"1\" A=\"2\" c=\"3\"><Child x=\"1\"/>text</Corvex_GLOBAL_SETTINGS>"));

    store.loadProductSettings (true);
    // Names are case-sensitive, so B is a new attribute beside b. It is added at the end, because
    // sorting is done on loading and not on setting: the save gives A, b, c, B.
    store.setProductInt ("B", 4, false);
    ASSERT_TRUE (store.saveProductSettings());
    const auto saved = productFile (store).loadFileAsString();
    EXPECT_TRUE (saved.contains ("A=\"2\" b=\"1\" c=\"3\" B=\"4\"")) << saved;
    EXPECT_FALSE (saved.contains ("Child"));
    EXPECT_FALSE (saved.contains ("text"));

    // This load sorts again, now without regard to case: B moves from the end to stand beside b,
    // where plain character order would have put both capitals first.
    auto& reloaded = store.loadProductSettings (true);
    juce::StringArray order;
    for (int i = 0; i < reloaded.getNumAttributes(); ++i)
        order.add (reloaded.getAttributeName (i));
    EXPECT_EQ (order.joinIntoString (","), "A,b,B,c");
}

TEST (SettingsStoreFiles, ForeignRootTagIsKept)
{
    corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
    SettingsStore store ("Corvex", "Harborline");
    ASSERT_TRUE (productFile (store).replaceWithText ("<Other z=\"5\"/>"));

    EXPECT_EQ (store.loadProductSettings (true).getTagName(), "Other");
    EXPECT_EQ (store.getProductInt ("z", 0), 5);
    // The root tag that was read is written back, not replaced by the product's own tag, so a file
    // with another root survives a load and a save unchanged in name and content.
    ASSERT_TRUE (store.saveProductSettings());
    EXPECT_TRUE (productFile (store).loadFileAsString().contains ("<Other z=\"5\"/>"));
}

TEST (SettingsStoreFiles, EmptyFileGivesDefaultsAndFirstSaveWritesTheRoot)
{
    struct Case { bool maker; const char* root; };
    // The product's name keeps its case in the root tag, while the maker's is put in capitals.
    const Case cases[] = { { false, "Corvex_GLOBAL_SETTINGS" }, { true, "HARBORLINE_GLOBAL_SETTINGS" } };

    for (auto& c : cases)
    {
        corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
        SettingsStore store ("Corvex", "Harborline");
        const juce::File file (c.maker ? store.getMakerSettingsFile() : store.getProductSettingsFile());
        ASSERT_TRUE (file.create());

        // Both branches make the same calls, one on each file. The getters come first, while the
        // file is still empty, so they can only return the defaults passed to them.
        if (c.maker)
        {
            EXPECT_EQ (store.getMakerString ("S", "none"), "none");
            EXPECT_TRUE (store.getMakerBool ("B", true));
            EXPECT_EQ (store.getMakerInt ("I", -3), -3);
            EXPECT_EQ (store.getMakerDouble ("D", 2.5), 2.5);
            store.setMakerString ("S", "a b", false);
            store.setMakerInt ("B", 0, false);
            store.setMakerDouble ("D", 0.25, false);
            // The three calls before this one only change the memory copy; this one saves, and all
            // four values go out together.
            store.setMakerInt ("I", 12, true);
        }
        else
        {
            EXPECT_EQ (store.getProductString ("S", "none"), "none");
            EXPECT_TRUE (store.getProductBool ("B", true));
            EXPECT_EQ (store.getProductInt ("I", -3), -3);
            EXPECT_EQ (store.getProductDouble ("D", 2.5), 2.5);
            store.setProductString ("S", "a b", false);
            store.setProductInt ("B", 0, false);
            store.setProductDouble ("D", 0.25, false);
            store.setProductInt ("I", 12, true);
        }

        // Compares the file's exact text, CR LF line ends included. The attributes stand in the
        // order they were set, S, B, D, I, because nothing has loaded the file again and sorted
        // them.
        EXPECT_EQ (file.loadFileAsString(),
                   juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<") + c.root
                       + " S=\"a b\" B=\"0\" D=\"0.25\" I=\"12\"/>\r\n");
    }
}

TEST (SettingsStoreFiles, LongElementsWrapAtSixtyColumnsWithCrLf)
{
    corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
    SettingsStore store ("Corvex", "Harborline");

    // The keys are written in the order they are set. A sort would have put Key10 straight after
    // Key1.
    for (int i = 0; i < 12; ++i)
        store.setProductString ("Key" + juce::String (i), "value", false);

    ASSERT_TRUE (store.saveProductSettings());
    // A line breaks before the next attribute once its attributes pass 60 characters.
    const juce::String indent (juce::String::repeatedString (" ", 24));
    // Up to Key9 an attribute takes 13 characters with its leading space. Four make 52, which
    // leaves room for another; five make 65, which is past 60, so the break comes before Key5 and
    // again before Key10. The indent of 24 is the length of "<Corvex_GLOBAL_SETTINGS " and lines
    // the attributes up.
    EXPECT_EQ (productFile (store).loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<Corvex_GLOBAL_SETTINGS Key0=\"value\" Key1=\"value\" Key2=\"value\" Key3=\"value\" Key4=\"value\"\r\n"
               + indent + "Key5=\"value\" Key6=\"value\" Key7=\"value\" Key8=\"value\" Key9=\"value\"\r\n"
               + indent + "Key10=\"value\" Key11=\"value\"/>\r\n");
}

TEST (SettingsStoreFiles, CustomSamplesPathIsCutAtDoubleBar)
{
    corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
    SettingsStore store ("Corvex", "Harborline");
    // Written after the store is built and still seen below without a reload, so the store reads
    // its file no earlier than the first getter.
    ASSERT_TRUE (productFile (store).replaceWithText ("<Corvex_GLOBAL_SETTINGS CustomSamplesPath=\"/a/b||c\"/>"));

    EXPECT_EQ (store.getCustomSamplesPath(), "/a/b");
    // Asking for the path is not a pure read: the shortened value is also saved to the file.
    EXPECT_TRUE (productFile (store).loadFileAsString().contains ("CustomSamplesPath=\"/a/b\"/>"));
    EXPECT_EQ (store.getSamplesFolder(), "/a/b");
    // A custom folder is returned as it stands and not created, unlike the default samples folder.
    EXPECT_FALSE (juce::File ("/a/b").exists());
}

TEST (SettingsStoreFiles, BoolsFollowTheFirstCharacterRule)
{
    corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
    struct Case { const char* text; bool expected; };
    // The first character that is not a space decides: 1, t, T, y and Y mean true here. So "  1"
    // is true, while "2" is false although it is not zero.
    const Case cases[] = { { "yes", true }, { "Yes", true }, { "true", true }, { "T", true }, { "1", true },
                           { "  1", true }, { "no", false }, { "2", false }, { "0", false }, { "false", false },
                           { "", false } };

    juce::XmlElement file ("Corvex_GLOBAL_SETTINGS");
    for (int i = 0; i < juce::numElementsInArray (cases); ++i)
        file.setAttribute ("K" + juce::String (i), cases[i].text);

    SettingsStore store ("Corvex", "Harborline");
    ASSERT_TRUE (file.writeTo (productFile (store)));

    // The default passed in is the opposite of the expected value, so falling back to it fails the
    // check. For the last case, an empty text, the default is true and the answer must still be
    // false: an empty attribute is not a missing one.
    for (int i = 0; i < juce::numElementsInArray (cases); ++i)
        EXPECT_EQ (store.getProductBool ("K" + juce::String (i), ! cases[i].expected), cases[i].expected)
            << "'" << cases[i].text << "'";

    EXPECT_TRUE (store.getProductBool ("Missing", true));
    EXPECT_FALSE (store.getProductBool ("Missing", false));
}

TEST (SettingsStoreFiles, TwoStoresWritingDifferentKeysBothSurvive)
{
    corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
    SettingsStore first ("Corvex", "Harborline"), second ("Corvex", "Harborline");

    // Both read the file before either writes.
    EXPECT_EQ (first.getMakerInt ("First", 0), 0);
    EXPECT_EQ (second.getMakerInt ("Second", 0), 0);

    // Loading with true just before the change keeps the time between reading and writing short.
    first.loadMakerSettings (true);
    first.setMakerInt ("First", 1, false);
    first.saveMakerSettings();

    // This store last read the file before First was written. Loading again brings First = 1 into
    // its copy, so the save that follows writes both keys.
    second.loadMakerSettings (true);
    second.setMakerInt ("Second", 2, false);
    second.saveMakerSettings();

    // A third store has nothing in memory from the steps above, so its answers come from the file.
    SettingsStore fresh ("Corvex", "Harborline");
    EXPECT_EQ (fresh.getMakerInt ("First", 0), 1);
    EXPECT_EQ (fresh.getMakerInt ("Second", 0), 2);
}

//==============================================================================
TEST (SettingsStoreFiles, HostileOrOddFilesGiveDefaults)
{
    corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
    const auto secret = temporaryHome.getHome().getChildFile ("secret.xml");
    ASSERT_TRUE (secret.replaceWithText ("<Corvex_GLOBAL_SETTINGS Leak=\"1\"/>"));

    enum class Kind { text, fifo, device };
    struct Case { const char* name; Kind kind; juce::String content; };
    // Leak must come out false for each of these. The second and third texts hold a plain
    // Leak="1", so they fail the test if the doctype or the size, padded by 5 MiB, does not lead
    // to refusal.
    const Case cases[] = {
        { "doctype naming a local file", Kind::text,
          "<!DOCTYPE x SYSTEM \"" + secret.getFullPathName() + "\"><Corvex_GLOBAL_SETTINGS Leak=\"&e;\"/>" },
        { "doctype with entities", Kind::text,
          "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaa\">]><Corvex_GLOBAL_SETTINGS Leak=\"1\"/>" },
        { "too large", Kind::text,
          "<Corvex_GLOBAL_SETTINGS Leak=\"1\" Pad=\"" + juce::String::repeatedString ("x", 5 * 1024 * 1024) + "\"/>" },
        { "not xml", Kind::text, "Leak=1" },
        { "fifo", Kind::fifo, {} },
        { "link to a device", Kind::device, {} },
    };

    for (auto& c : cases)
    {
        // A new store for each case, so no values are carried over in memory; the file, fifo or
        // link of the case before is deleted below.
        SettingsStore store ("Corvex", "Harborline");
        const auto file = productFile (store);
        file.deleteFile();

        // Opening a fifo that has no writer can block, and /dev/zero never ends. A plain read of
        // either would hang the test instead of failing it.
        if (c.kind == Kind::text)
            ASSERT_TRUE (file.replaceWithText (c.content)) << c.name;
        else if (c.kind == Kind::fifo)
            ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        else
            ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, true));

        // A refused file counts as an empty one: the store starts from a new element with the
        // product's own root tag.
        EXPECT_EQ (store.loadProductSettings (true).getTagName(), "Corvex_GLOBAL_SETTINGS") << c.name;
        EXPECT_FALSE (store.getProductBool ("Leak", false)) << c.name;
    }
}

TEST (SettingsStoreFiles, FailedWriteIsReportedAndLeavesNoTemporaryFile)
{
    corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
    SettingsStore store ("Corvex", "Harborline");
    const auto file = productFile (store);
    // A folder stands where the file belongs, and a file cannot be renamed over a folder, so the
    // save has to fail even though the settings folder can be written to.
    ASSERT_TRUE (file.createDirectory());

    store.setProductInt ("Kept", 3, false);
    EXPECT_FALSE (store.saveProductSettings());
    // A failed save does not undo the change in memory, so a later save could still write it.
    EXPECT_EQ (store.getProductInt ("Kept", 0), 3);
    EXPECT_TRUE (file.isDirectory());
    // Folders are not counted by findFiles, but hidden files are, so 0 means that no temporary
    // file was left.
    EXPECT_EQ (juce::File (store.getSettingsFolder()).getNumberOfChildFiles (juce::File::findFiles, "*"), 0);
}

TEST (SettingsStoreFiles, SavedFileReplacesTheOldOneWhole)
{
    corvex::test::ScopedTemporaryHome temporaryHome { corvex::test::HomeContents::empty };
    SettingsStore store ("Corvex", "Harborline");
    const auto file = productFile (store);
    ASSERT_TRUE (file.replaceWithText ("<Corvex_GLOBAL_SETTINGS Long=\"" + juce::String::repeatedString ("x", 500) + "\"/>"));

    // The element returned is the store's own copy, not a duplicate: removing an attribute from it
    // changes what the next save writes.
    store.loadProductSettings (true).removeAttribute ("Long");
    ASSERT_TRUE (store.saveProductSettings());
    // The new text is far shorter than the old one with its 500 x, so an exact match shows that no
    // tail of the old file is left.
    EXPECT_EQ (file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Corvex_GLOBAL_SETTINGS/>\r\n");
    EXPECT_EQ (juce::File (store.getSettingsFolder()).getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST (SettingsStoreFiles, NonFiniteDoublesGiveTheDefault)
{
    corvex::test::ScopedTemporaryHome temporaryHome;
    // The last two are ordinary numbers in form, but too large for a double and become infinite.
    // They have to be caught by their value, not by their spelling.
    const char* texts[] = { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e999" };

    juce::XmlElement product ("Corvex_GLOBAL_SETTINGS"), maker ("HARBORLINE_GLOBAL_SETTINGS");
    for (int i = 0; i < juce::numElementsInArray (texts); ++i)
    {
        product.setAttribute ("K" + juce::String (i), texts[i]);
        maker.setAttribute ("K" + juce::String (i), texts[i]);
    }

    SettingsStore store ("Corvex", "Harborline");
    ASSERT_TRUE (product.writeTo (productFile (store)));
    ASSERT_TRUE (maker.writeTo (juce::File (store.getMakerSettingsFile())));

    for (int i = 0; i < juce::numElementsInArray (texts); ++i)
    {
        // The two files get different defaults, 0.25 and -2.0, so each getter must return the one
        // it was given.
        EXPECT_EQ (store.getProductDouble ("K" + juce::String (i), 0.25), 0.25) << texts[i];
        EXPECT_EQ (store.getMakerDouble ("K" + juce::String (i), -2.0), -2.0) << texts[i];
    }

    EXPECT_EQ (store.getProductDouble ("Missing", 0.5), 0.5);
}
