/*
 * Turns folders of preset files into a nested popup menu and keeps a current position in the flat
 * list of those files. rebuild is the one place that walks the disk: Walk collects the folders,
 * addFolderItems numbers the files and fills the menu, and the folder stamps are kept for later
 * comparison. Stepping and choosing both end in selectStepped, which walks again only if a stamp
 * differs, then shows the name and sends the change message. Item id and list position are tied
 * together: the file with id n is presetPaths[n - 1].
 */
#include "kit/ComboboxSubmenu.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quartz
{
    namespace
    {
        constexpr int firstDriveLetter = 'C', lastDriveLetter = 'Z';
        constexpr int delayedRescanMilliseconds = 1000;
        constexpr const char* initPresetName = "Init";
        constexpr const char* fileBrowserProgram = "xdg-open";

        // Folder times are coarse (a clock tick; two seconds on FAT): a folder
        // changed this close to a walk may change again unseen in its stamp.
        constexpr std::time_t recentChangeSeconds = 2;

        // The files' natural order: "lead 1", "Lead 2", "Lead 10".
        void sortByName (juce::Array<juce::File>& files)
        {
            if (files.size() < 2)
                return;

            std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                       { return a.getFileName().compareNatural (b.getFileName(), false) < 0; });
        }

        // The folder's real path with every link resolved; empty when it
        // cannot be resolved (a dangling link or a loop of links).
        juce::String canonicalPath (const juce::File& folder)
        {
            // realpath writes up to PATH_MAX bytes into a buffer it is given, so the array must
            // not be smaller.
            char resolved[PATH_MAX];

            if (realpath (folder.getFullPathName().toRawUTF8(), resolved) == nullptr)
                return {};

            return juce::String::fromUTF8 (resolved);
        }
    }

    //==============================================================================
    ComboboxSubmenu::ComboboxSubmenu()
    {
        addAndMakeVisible (label);
        label.setJustificationType (juce::Justification::centred);
        label.setFont (juce::Font (14.0f));
        label.setColour (juce::Label::textColourId, juce::Colour (0xffd2d2d2));
        // Lets clicks on the text reach this component's mouseDown, which opens the menu.
        label.setInterceptsMouseClicks (false, false);
        menu.setLookAndFeel (&getLookAndFeel());
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    ComboboxSubmenu::~ComboboxSubmenu()
    {
        // Ends a pending delayed rescan while the members that rebuild uses still exist.
        stopTimer();
    }

    //==============================================================================
    void ComboboxSubmenu::rescanPresets (bool later)
    {
        if (later)
        {
            // No preset has the id -1, so currentPresetText is empty until something is selected
            // again. Starting a running timer resets its countdown, so several calls in a row end
            // in one rebuild, a second after the last.
            currentIndex = -1;
            startTimer (delayedRescanMilliseconds);
            return;
        }

        rebuild();
    }

    void ComboboxSubmenu::timerCallback()
    {
        // Makes the timer fire once; a JUCE timer otherwise keeps repeating.
        stopTimer();
        rebuild();
    }

    juce::File ComboboxSubmenu::getRootFolder() const
    {
        const auto path = rootFolderOverride.isNotEmpty() ? rootFolderOverride : settingsStore.getPresetsFolder();
        // getChildFile returns an absolute path as it is, so the working directory matters only
        // for a relative one.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    juce::StringArray ComboboxSubmenu::rootPaths() const
    {
        // Folders given to setFolders take the place of the single root; the override and the
        // stored setting count only while that list is empty.
        if (rootFolders.isEmpty())
            return { getRootFolder().getFullPathName() };

        juce::StringArray paths;

        for (auto& root : rootFolders)
            paths.add (juce::File::getCurrentWorkingDirectory().getChildFile (root).getFullPathName());

        return paths;
    }

    //==============================================================================
    // One walk of the folders, level by level: the folders list is its own
    // queue (the roots first, then each folder's sub-folders as it is read),
    // so the bounds cut off the deepest folders and never the banks near the
    // top. A real folder is read once, however many links lead to it.
    struct ComboboxSubmenu::Walk
    {
        struct Folder
        {
            Folder (const juce::String& folderName, const juce::File& file) : name (folderName), folder (file) {}

            juce::String name;
            juce::File folder;
            juce::Array<juce::File> presets;
            // Indices into Walk::folders, not pointers, because that vector reallocates as it
            // grows.
            std::vector<int> children;
            bool leadsToPresets = false;
        };

        Walk (const juce::StringArray& roots, const juce::StringArray& excludedNames, bool skipFoldersWithoutOwnPresets)
            : excluded (excludedNames), skipEmpty (skipFoldersWithoutOwnPresets)
        {
            for (auto& root : roots)
            {
                folders.emplace_back (juce::String(), juce::File (root));
                // Stamped under the path as given, while the loop below stamps the resolved path.
                // stat follows links, so a root link pointed at another folder shows up as a
                // different device or inode.
                stamps.push_back (FolderStamp::of (root)); // a missing root stamps too: creating it is a change
            }

            numRoots = (int) folders.size();
            std::set<juce::String> read;

            for (size_t next = 0; next < folders.size() && foldersRead < maxScannedFolders && entriesSeen < maxScannedEntries; ++next)
            {
                const auto real = canonicalPath (folders[next].folder);

                // A repeated or unresolvable folder stays in the list with no presets and no
                // children. It therefore never leads to presets and gets no sub-menu.
                if (real.isEmpty() || ! read.insert (real).second)
                    continue;

                ++foldersRead;
                // The stamp is taken before the folder is read. An entry added in between then
                // makes the stored stamp out of date, which costs one more walk; the other order
                // could hide that entry.
                stamps.push_back (FolderStamp::of (real));
                readFolder ((int) next);
            }

            // Children come after their parents, so one backward pass sees every sub-tree.
            for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
                folder->leadsToPresets = ! folder->presets.isEmpty()
                                      || std::any_of (folder->children.begin(), folder->children.end(),
                                                      [this] (int child) { return folders[(size_t) child].leadsToPresets; });
        }

        // Collects one folder's entries into local arrays first, then sorts them and appends the
        // sub-folders to the queue. Reaching the entry bound ends the collecting, but what was
        // gathered so far is still sorted and kept.
        void readFolder (int index)
        {
            juce::Array<juce::File> subFolders, presets;
            bool namesAPreset = false;

            for (const auto& entry : juce::RangedDirectoryIterator (folders[(size_t) index].folder, false, "*",
                                                                    juce::File::findFilesAndDirectories))
            {
                if (entriesSeen >= maxScannedEntries)
                    break;

                // Counted before the dot test, so hidden entries use up the bound too.
                ++entriesSeen;
                const auto file = entry.getFile();
                const auto name = file.getFileName();

                if (name.startsWithChar ('.'))
                    continue;

                const auto isPreset = name.matchesWildcard (presetPattern, ! juce::File::areFileNamesCaseSensitive());
                // Set for a matching directory name as well, so a folder holding only a sub-folder
                // called "Pack.hbp" is not skipped below.
                namesAPreset = namesAPreset || isPreset;

                if (! entry.isDirectory())
                {
                    if (isPreset)
                        presets.add (file);
                }
                else if (! excluded.contains (name))
                {
                    subFolders.add (file);
                }
            }

            // Returning here drops the sub-folders along with the folder, so presets further down
            // that branch are not listed. Roots are exempt: their indices run from 0 to numRoots -
            // 1.
            if (skipEmpty && index >= numRoots && ! namesAPreset)
                return;

            sortByName (presets);
            sortByName (subFolders);
            folders[(size_t) index].presets = presets;

            for (auto& child : subFolders)
            {
                // The child's index is the size before it is appended. This makes it larger than
                // its parent's, which the backward pass in the constructor and the end of the
                // recursion in addFolderItems both depend on.
                folders[(size_t) index].children.push_back ((int) folders.size());
                // A link keeps its own name in the menu, but the walk goes on from its target, so
                // the presets below it are listed under the target's path.
                folders.emplace_back (child.getFileName(), child.isSymbolicLink() ? child.getLinkedTarget() : child);
            }
        }

        // Refers to the caller's array, so a Walk must not outlive it; rebuild keeps its Walk as a
        // local.
        const juce::StringArray& excluded;
        const bool skipEmpty;
        std::vector<Folder> folders;
        std::vector<FolderStamp> stamps;
        int numRoots = 0, foldersRead = 0, entriesSeen = 0;
    };

    ComboboxSubmenu::FolderStamp ComboboxSubmenu::FolderStamp::of (const juce::String& path)
    {
        // If stat fails the numbers stay zero. A missing folder thus equals its earlier missing
        // stamp and differs once it has been created.
        FolderStamp stamp { path };
        struct stat info {};

        if (stat (path.toRawUTF8(), &info) == 0)
        {
            stamp.device = (juce::int64) info.st_dev;
            stamp.inode = (juce::int64) info.st_ino;
            stamp.modifiedSeconds = (juce::int64) info.st_mtim.tv_sec;
            stamp.modifiedNanoseconds = (juce::int64) info.st_mtim.tv_nsec;
        }

        return stamp;
    }

    bool ComboboxSubmenu::FolderStamp::operator== (const FolderStamp& other) const
    {
        return path == other.path && device == other.device && inode == other.inode
            && modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
    }

    // Starts the numbering over, so a file's id may change with each call. currentIndex is left as
    // it is, and callers that need it to follow a file look the path up again afterwards.
    void ComboboxSubmenu::rebuild()
    {
        menu.clear();
        presetPaths.clear();
        nextItemId = 1;
        ++numScans;

        // Read before the walk, so that changes made while it runs count as recent however long it
        // takes.
        const auto started = std::time (nullptr);
        const Walk walk (rootPaths(), excludedFolderNames, skipEmptyFolders);

        for (int root = 0; root < walk.numRoots; ++root)
            addFolderItems (walk, root, menu);

        menu.addSeparator();
        // This fixed id is outside the numbering and getNumPresets does not count it. A walk sees
        // at most 10000 entries, so preset ids stay well below 99999.
        menu.addItem (openFolderId, openFolderText, true, false);
        menuBuilt = true;

        folderStamps = walk.stamps;
        // With a start at second 1000, a folder changed at 998 or later sets the flag and one
        // changed at 997 does not. While the flag is set foldersChanged is true without looking at
        // the disk, so each step walks again until a walk finds all stamps older.
        lastWalkMayMissChanges = std::any_of (folderStamps.begin(), folderStamps.end(), [started] (const FolderStamp& stamp)
                                              { return stamp.modifiedSeconds >= started - recentChangeSeconds; });
    }

    // A folder's sub-folders that lead to presets (nested first), then its own presets.
    void ComboboxSubmenu::addFolderItems (const Walk& walk, int index, juce::PopupMenu& into)
    {
        const auto& folder = walk.folders[(size_t) index];

        for (auto child : folder.children)
        {
            const auto& subFolder = walk.folders[(size_t) child];

            if (! subFolder.leadsToPresets)
                continue;

            juce::PopupMenu subMenu;
            // Filled before it is added, because addSubMenu takes the menu by value. This order
            // also sets the ids: with two files in "Bass" and one beside it, the files in "Bass"
            // get 1 and 2 and the other gets 3.
            addFolderItems (walk, child, subMenu);
            into.addSubMenu (subFolder.name, subMenu, true);
        }

        for (auto& file : folder.presets)
        {
            const auto id = nextItemId++;
            // The tick is fixed as the item is added, so a new selection shows it only after the
            // next rebuild.
            into.addItem (id, file.getFileNameWithoutExtension(), true, id == currentIndex);
            presetPaths.add (file.getFullPathName());
        }
    }

    // Entries added, removed or renamed in a folder the last walk read;
    // a later change deeper than its bounds shows when the menu opens.
    bool ComboboxSubmenu::foldersChanged() const
    {
        // Compares by stat alone and reads no directory, which keeps a step cheap. The flag starts
        // out true, so the first step always walks.
        return lastWalkMayMissChanges
            || std::any_of (folderStamps.begin(), folderStamps.end(), [] (const FolderStamp& stamp)
                            { return ! (FolderStamp::of (stamp.path) == stamp); });
    }

    //==============================================================================
    juce::String ComboboxSubmenu::normalisePresetPath (const juce::String& path)
    {
        auto normalised = path.replaceCharacter ('\\', '/');

        // Only a leading drive: "X:" inside a Linux name stays.
        if (normalised.length() >= 2 && normalised[1] == ':'
            && normalised[0] >= firstDriveLetter && normalised[0] <= lastDriveLetter)
            normalised = normalised.substring (2);

        return normalised;
    }

    void ComboboxSubmenu::selectPreset (const juce::String& path, bool textOnly, bool rescanFirst)
    {
        if (rescanFirst)
            rebuild();

        if (textOnly)
        {
            // Returns before currentIndex is touched: only the label changes, not the selection.
            showText (path);
            return;
        }

        if (path == initPresetName)
        {
            showText (initPresetName);
            currentIndex = 1;
            return;
        }

        const auto normalised = normalisePresetPath (path);

        // No preset: an out-of-range step or an empty list.
        if (normalised.isEmpty())
        {
            showText ({});

            if (! menuBuilt)
                rebuild();

            return;
        }

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (normalised);
        showText (file.getFileNameWithoutExtension());

        if (file.existsAsFile())
            currentIndex = presetPaths.indexOf (normalised) + 1;

        if (! menuBuilt)
            rebuild();
    }

    juce::String ComboboxSubmenu::presetPathFor (int id) const
    {
        return id >= 1 && id < nextItemId ? presetPaths[id - 1] : juce::String();
    }

    juce::String ComboboxSubmenu::currentPresetText() const
    {
        return presetPathFor (currentIndex);
    }

    void ComboboxSubmenu::nextPreset()
    {
        // With three presets nextItemId is 4: stepping on from 3 gives c = 4 and wraps to 1. In an
        // empty list c also ends as 1, but presetPathFor finds nothing there and the shown name is
        // cleared.
        const auto old = currentIndex;
        auto c = currentIndex + 1;
        currentIndex = c;

        if (c >= nextItemId)
        {
            currentIndex = 1;
            c = 1;
        }
        else if (old == openFolderId - 1)
        {
            openRootFolder();
            return;
        }

        selectStepped (presetPathFor (c));
    }

    void ComboboxSubmenu::previousPreset()
    {
        const auto old = currentIndex;
        const auto b = currentIndex - 1;
        currentIndex = b;
        juce::String path;

        // Wraps from the first preset, and also from no selection, where currentIndex is -1 or 0.
        // With three presets currentIndex becomes 3 and the path is presetPaths[2].
        if (old == 1 || b < 0)
        {
            currentIndex = nextItemId - 1;

            if (nextItemId == openFolderId + 1)
            {
                openRootFolder();
                return;
            }

            // An empty list has nextItemId 1, and the index would be -1, so this case takes an
            // empty path.
            path = nextItemId == 1 ? juce::String() : presetPaths[nextItemId - 2];
        }
        else if (old == openFolderId + 1)
        {
            openRootFolder();
            return;
        }
        else
        {
            path = b < nextItemId ? presetPaths[b - 1] : juce::String();
        }

        selectStepped (path);
    }

    void ComboboxSubmenu::menuItemChosen (int result)
    {
        // JUCE reports 0 when the menu is dismissed without a choice; the selection stays and no
        // message goes out.
        if (result == 0)
            return;

        if (result == openFolderId)
        {
            openRootFolder();
            return;
        }

        currentIndex = result;
        selectStepped (presetPathFor (result));
    }

    // A step or a choice walks the folders again only when one changed.
    void ComboboxSubmenu::selectStepped (const juce::String& path)
    {
        // The caller took the path out of the old list, since rebuilding may renumber it. Suppose
        // "a" is 1 and "b" is 2 and a step goes from "a" to "b" after "aa" was added: the rebuild
        // makes "b" number 3, and selectPreset finds it there by its path.
        if (foldersChanged())
            rebuild();

        selectPreset (path, false, false);
        // Sent last, so a listener that reads currentPresetText sees the new selection.
        sendChangeMessage();
    }

    void ComboboxSubmenu::openRootFolder()
    {
        if (launch)
            launch ({ fileBrowserProgram, getRootFolder().getFullPathName() });
    }

    void ComboboxSubmenu::startProgram (const juce::StringArray& arguments)
    {
        if (arguments.isEmpty())
            return;

        // Made before forking: the copy of a threaded host may only make
        // calls that take no lock.
        std::vector<std::string> strings;

        for (auto& argument : arguments)
            strings.push_back (argument.toStdString());

        // Filled only once strings is complete: these pointers lead into its elements, which move
        // when that vector grows.
        std::vector<char*> argv;

        for (auto& argument : strings)
            argv.push_back (argument.data());

        // posix_spawnp finds the end of the arguments by this null pointer.
        argv.push_back (nullptr);

        // The program runs in a grandchild that init adopts, so the host is
        // left no child to reap; we wait only for the one in between.
        const auto child = fork();

        if (child == 0)
        {
            // Gives the program a session of its own, apart from the host's.
            setsid();
            pid_t program = 0;
            // _exit rather than exit, so the forked copy does not run the host's exit handlers or
            // flush its buffers a second time.
            _exit (posix_spawnp (&program, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? 0 : 127);
        }

        // Skipped when fork failed with -1. A signal can interrupt the wait, and without the retry
        // the child in between could remain as a zombie.
        if (child > 0)
            while (waitpid (child, nullptr, 0) < 0 && errno == EINTR) {}
    }

    //==============================================================================
    void ComboboxSubmenu::showText (const juce::String& text)
    {
        auto shown = text;

        // A text already ending in a star gets no second one, so setModified can pass the label's
        // own text back in.
        if (modified && ! shown.endsWith ("*"))
            shown << " *";

        label.setText (shown, juce::dontSendNotification);
    }

    void ComboboxSubmenu::setModified (bool shouldBeModified)
    {
        if (shouldBeModified == modified)
            return;

        modified = shouldBeModified;
        const auto text = label.getText();

        if (modified)
            showText (text);
        else if (text.endsWith (" *"))
            label.setText (text.dropLastCharacters (2), juce::dontSendNotification);
    }

    void ComboboxSubmenu::setMenuLookAndFeel (juce::LookAndFeel* lookAndFeel)
    {
        label.setLookAndFeel (lookAndFeel);
        menu.setLookAndFeel (lookAndFeel);
    }

    void ComboboxSubmenu::setFont (const juce::Font& font)
    {
        label.setFont (font);
        repaint();
    }

    void ComboboxSubmenu::setRootFolder (const juce::String& folder)
    {
        rootFolderOverride = folder;
        rebuild();
    }

    void ComboboxSubmenu::setFolders (const juce::StringArray& folders)
    {
        rootFolders = folders;
        rebuild();
    }

    void ComboboxSubmenu::setExcludedFolders (const juce::StringArray& names)
    {
        excludedFolderNames = names;
        rebuild();
    }

    void ComboboxSubmenu::setSkipEmptyFolders (bool shouldSkip)
    {
        // Walks nothing itself, unlike the setters above; the new value applies from the next
        // rebuild.
        skipEmptyFolders = shouldSkip;
    }

    //==============================================================================
    void ComboboxSubmenu::mouseDown (const juce::MouseEvent&)
    {
        if (onClick)
        {
            onClick();
            return;
        }

        // Whatever was added by hand, however deep, shows in the menu.
        rebuild();

        const auto options = juce::PopupMenu::Options()
                                 .withTargetComponent (this)
                                 .withMinimumWidth (getWidth())
                                 .withMaximumNumColumns (2)
                                 .withStandardItemHeight (24);

        // The call returns while the menu is still open, and this component may be deleted before
        // the answer comes. The safe pointer is null by then, and the result is dropped.
        menu.showMenuAsync (options, [safeThis = SafePointer<ComboboxSubmenu> (this)] (int result)
                            {
                                if (safeThis != nullptr)
                                    safeThis->menuItemChosen (result);
                            });
    }

    void ComboboxSubmenu::lookAndFeelChanged()
    {
        menu.setLookAndFeel (&getLookAndFeel());
    }

    void ComboboxSubmenu::resized()
    {
        label.setBounds (getLocalBounds());
    }
}
