/*
 * Runs the atomic file replacement behind settings and presets against real files in a temporary
 * home. Small helpers read modes, work out the mode a new file gets and count hidden leftovers, so
 * a test can check content, permissions and clean-up after a write. The first two tests call the
 * replacement directly, through chains of links and a loop of links. The later ones reach it
 * through a settings store and the processor, where stale temporary files have to be swept and a
 * private preset has to stay private.
 */
#include "processor/CorvexProcessor.h"
#include "processor/QuartzSafeFiles.h"
#include "processor/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // stat follows links, so this is the mode of the final target. The mask drops the file type
    // bits. A failed stat gives 0, which differs from modes such as 0600, so a missing file fails
    // the comparison.
    mode_t modeOf (const juce::File& file)
    {
        struct stat info;
        return stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    // The umask can only be read by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 a new file gets 0666 & ~022 = 0644.
    mode_t defaultMode()
    {
        const auto mask = umask (0);
        umask (mask);
        return 0666 & ~mask;
    }

    // The length is in bytes without the terminating zero, so "new" is passed as three bytes.
    bool write (const juce::File& file, const juce::String& text)
    {
        return quartz::SafeFiles::replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // Looks in this one folder and not below it, so subfolders have to be asked about separately.
    int numberOfHiddenFiles (const juce::File& folder)
    {
        return folder.getNumberOfChildFiles (juce::File::findFiles, ".*");
    }
}

// The file written is the final target of any chain of links, keeps the mode
// of the file it replaces, and the links stay links.
TEST (SafeFiles, ReplacingKeepsTheModeAndWritesThroughLinks)
{
    corvex::test::ScopedTemporaryHome home;
    const auto folder = home.getHome();
    folder.getChildFile ("sub").createDirectory();

    enum class Setup { plain, none, absoluteChain, relativeChain, danglingChain };
    // An oldMode of 0 means there is no old file, and the result should then have the mode the
    // umask gives a new one.
    struct Case { const char* name; Setup setup; mode_t oldMode; };
    const Case cases[] = {
        { "private file", Setup::plain, 0600 },
        { "group-readable file", Setup::plain, 0640 },
        { "read-only file", Setup::plain, 0400 },
        { "new file", Setup::none, 0 },
        { "two absolute links", Setup::absoluteChain, 0600 },
        { "two relative links through a folder", Setup::relativeChain, 0600 },
        { "two links to a file not there yet", Setup::danglingChain, 0 },
    };

    for (const auto& c : cases)
    {
        const auto written = folder.getChildFile ("Settings.hbs");
        const auto middle = folder.getChildFile ("sub/Middle.hbs");
        const auto target = folder.getChildFile ("Target.hbs");
        // The cases share one folder, and symlink fails on a path that is already taken, so the
        // files and links of the case before have to go first.
        for (auto f : { written, middle, target })
            f.deleteFile();

        if (c.setup == Setup::plain)
        {
            ASSERT_TRUE (written.replaceWithText ("old"));
        }
        else if (c.setup != Setup::none)
        {
            if (c.setup != Setup::danglingChain)
            {
                ASSERT_TRUE (target.replaceWithText ("old"));
            }

            const bool relative = c.setup == Setup::relativeChain;
            // A relative link is resolved from the folder that holds it, not from the working
            // directory: Middle lies in sub and needs ../ to reach Target, while Settings lies
            // beside sub.
            ASSERT_EQ (symlink (relative ? "../Target.hbs" : target.getFullPathName().toRawUTF8(),
                                middle.getFullPathName().toRawUTF8()), 0);
            ASSERT_EQ (symlink (relative ? "sub/Middle.hbs" : middle.getFullPathName().toRawUTF8(),
                                written.getFullPathName().toRawUTF8()), 0);
        }

        const auto real = c.setup == Setup::plain || c.setup == Setup::none ? written : target;

        if (c.oldMode != 0)
        {
            ASSERT_EQ (chmod (real.getFullPathName().toRawUTF8(), c.oldMode), 0);
        }

        // The 0400 case can pass because putting a new file in the place of an old one needs write
        // permission on the folder, not on the file.
        ASSERT_TRUE (write (written, "new")) << c.name;
        EXPECT_EQ (real.loadFileAsString(), "new") << c.name;
        EXPECT_EQ (modeOf (real), c.oldMode != 0 ? c.oldMode : defaultMode()) << c.name;

        if (real != written)
        {
            EXPECT_TRUE (written.isSymbolicLink()) << c.name;
            EXPECT_TRUE (middle.isSymbolicLink()) << c.name;
        }

        EXPECT_EQ (numberOfHiddenFiles (folder) + numberOfHiddenFiles (folder.getChildFile ("sub")), 0) << c.name;
    }
}

TEST (SafeFiles, LinkLoopFailsAndLeavesNothingBehind)
{
    corvex::test::ScopedTemporaryHome home;
    const auto a = home.getHome().getChildFile ("A.hbs"), b = home.getHome().getChildFile ("B.hbs");
    // The argument is the link to make and the object is its target: B now points at A, and the
    // next line closes the loop by pointing A at B.
    ASSERT_TRUE (a.createSymbolicLink (b, true));
    ASSERT_TRUE (b.createSymbolicLink (a, true));

    EXPECT_FALSE (write (a, "x"));
    EXPECT_TRUE (a.isSymbolicLink());
    EXPECT_TRUE (b.isSymbolicLink());
    EXPECT_EQ (numberOfHiddenFiles (home.getHome()), 0);
}

// A save killed half way leaves its hidden temporary file; the next write
// into that folder removes it, and nothing that may still be in use.
TEST (SafeFiles, StaleTemporaryFilesAreRemovedByTheNextWrite)
{
    corvex::test::ScopedTemporaryHome home;
    quartz::SettingsStore store ("Corvex", "Harborline");
    const juce::File folder (store.getSettingsFolder());
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    // A writer really killed while it held its file.
    const auto killed = folder.getChildFile (".Corvex_temp1a2b3c4d.hbs");
    const auto killedPath = killed.getFullPathName().toStdString(); // the child may not allocate
    const auto pid = fork();
    ASSERT_GE (pid, 0);

    if (pid == 0)
    {
        const auto fd = open (killedPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        flock (fd, LOCK_EX);
        [[maybe_unused]] const auto written = ::write (fd, "<Corvex_GLOBAL", 14);
        // SIGKILL cannot be caught, so the child never runs on into the rest of the test or into
        // destructors that would act on the parent's temporary home. The kernel drops its lock but
        // leaves the file.
        raise (SIGKILL);
    }

    int status = 0;
    // After this wait the file is there and its lock is gone, which the check on the sweep depends
    // on.
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    ASSERT_TRUE (WIFSIGNALED (status));

    struct Case { const char* name; bool old, locked, removed; };
    // Only the first two rows go: hidden, _temp followed by hex digits, ending in .hbs, old and
    // unlocked. The later rows each break at least one of these conditions.
    const Case cases[] = {
        { ".Harborline_tempdeadbeef.hbs", true, false, true },
        { ".Corvex_temp7.hbs", true, false, true },
        { ".Corvex_temp0badf00d.hbs", false, false, false }, // may be a writer that has not locked it yet
        { ".Corvex_temp12345678.hbs", true, true, false },   // a writer still at work
        { ".Corvex_temp1a2b3c4d.hbp", true, false, false },  // not a settings file
        { "Corvex_temp1a2b3c4d.hbs", true, false, false },   // not hidden
        { ".notes_temp.hbs", true, false, false },
        { ".Corvex_tempXYZ.hbs", true, false, false },
    };

    // An flock lasts as long as its open descriptor, so these stay open until the checks are done.
    std::vector<int> locks;

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithText ("partial"));

        if (c.locked)
        {
            locks.push_back (open (file.getFullPathName().toRawUTF8(), O_RDONLY));
            ASSERT_EQ (flock (locks.back(), LOCK_EX), 0);
        }

        // Comes after the text is written, because writing sets the modification time to now.
        if (c.old)
        {
            ASSERT_TRUE (file.setLastModificationTime (old));
        }
    }

    ASSERT_TRUE (killed.setLastModificationTime (old));

    // Passing true saves at once, and this save is the write that sweeps the folder.
    store.setProductInt ("HQ", 1, true);

    EXPECT_FALSE (killed.exists());
    for (const auto& c : cases)
        EXPECT_EQ (folder.getChildFile (c.name).exists(), ! c.removed) << c.name;

    EXPECT_EQ (store.loadProductSettings (true).getIntAttribute ("HQ"), 1);

    for (auto fd : locks)
        close (fd);
}

TEST (SafeFiles, PresetOverAPrivatePresetStaysPrivate)
{
    corvex::test::ScopedTemporaryHome home;
    CorvexProcessor processor;
    const auto preset = home.getHome().getChildFile ("Mine.hbp");
    ASSERT_EQ (processor.writePresetFile (preset), "");
    ASSERT_EQ (chmod (preset.getFullPathName().toRawUTF8(), 0600), 0);

    processor.getParameter (CorvexProcessor::tone).setValueNotifyingHost (0.2f);
    ASSERT_EQ (processor.writePresetFile (preset), "");
    EXPECT_EQ (modeOf (preset), (mode_t) 0600);
    // The new value shows that the second write took place. The closing quote is left out because
    // 0.2f may be printed with more digits.
    EXPECT_TRUE (preset.loadFileAsString().contains ("Tone=\"0.2"));
}
