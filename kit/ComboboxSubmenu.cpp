#include "kit/ComboboxSubmenu.h"

#include <climits>
#include <cstdlib>

namespace quartz
{
    namespace
    {
        constexpr int firstDriveLetter = 'C', lastDriveLetter = 'Z';
        constexpr int delayedRescanMilliseconds = 1000;
        constexpr const char* initPresetName = "Init";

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
        label.setInterceptsMouseClicks (false, false);
        menu.setLookAndFeel (&getLookAndFeel());
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    ComboboxSubmenu::~ComboboxSubmenu()
    {
        stopTimer();
    }

    //==============================================================================
    void ComboboxSubmenu::rescanPresets (bool later)
    {
        if (later)
        {
            currentIndex = -1;
            startTimer (delayedRescanMilliseconds);
            return;
        }

        rebuild();
    }

    void ComboboxSubmenu::timerCallback()
    {
        stopTimer();
        rebuild();
    }

    juce::File ComboboxSubmenu::getRootFolder() const
    {
        const auto path = rootFolderOverride.isNotEmpty() ? rootFolderOverride : settingsStore.getPresetsFolder();
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    void ComboboxSubmenu::rebuild()
    {
        menu.clear();
        presetPaths.clear();
        nextItemId = 1;

        std::set<juce::String> scanned;
        juce::StringArray roots (rootFolders);

        if (roots.isEmpty())
            roots.add (getRootFolder().getFullPathName());

        for (auto& root : roots)
        {
            const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (root);
            const auto real = canonicalPath (folder);

            // Two entries naming one folder list it once.
            if (real.isEmpty() || ! scanned.insert (real).second)
                continue;

            scanFolder (folder, menu, scanned);
            addPresetFiles (folder, menu);
        }

        menu.addSeparator();
        menu.addItem (openFolderId, openFolderText, true, false);
        menuBuilt = true;
    }

    void ComboboxSubmenu::scanFolder (const juce::File& folder, juce::PopupMenu& into, std::set<juce::String>& scanned)
    {
        auto folders = folder.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::yes);
        sortByName (folders);

        for (auto& child : folders)
        {
            const auto name = child.getFileName();
            const auto subFolder = child.isSymbolicLink() ? child.getLinkedTarget() : child;

            if (! subFolder.isDirectory())
                continue;

            if (! excludedFolderNames.isEmpty() && excludedFolderNames.contains (name))
                continue;

            if (skipEmptyFolders && ! holdsPresets (subFolder))
                continue;

            // A link back to a folder already listed would recurse forever.
            const auto real = canonicalPath (subFolder);

            if (real.isEmpty() || ! scanned.insert (real).second)
                continue;

            juce::PopupMenu subMenu;
            scanFolder (subFolder, subMenu, scanned);
            addPresetFiles (subFolder, subMenu);
            into.addSubMenu (name, subMenu, true);
        }
    }

    bool ComboboxSubmenu::holdsPresets (const juce::File& folder) const
    {
        return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, presetPattern) > 0;
    }

    void ComboboxSubmenu::addPresetFiles (const juce::File& folder, juce::PopupMenu& into)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, presetPattern, juce::File::FollowSymlinks::yes);
        sortByName (files);

        for (auto& file : files)
        {
            const auto id = nextItemId++;
            into.addItem (id, file.getFileNameWithoutExtension(), true, id == currentIndex);
            presetPaths.add (file.getFullPathName());
        }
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

        selectPreset (presetPathFor (c), false, true);
        sendChangeMessage();
    }

    void ComboboxSubmenu::previousPreset()
    {
        const auto old = currentIndex;
        const auto b = currentIndex - 1;
        currentIndex = b;
        juce::String path;

        if (old == 1 || b < 0)
        {
            currentIndex = nextItemId - 1;

            if (nextItemId == openFolderId + 1)
            {
                openRootFolder();
                return;
            }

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

        selectPreset (path, false, true);
        sendChangeMessage();
    }

    void ComboboxSubmenu::menuItemChosen (int result)
    {
        if (result == 0)
            return;

        if (result == openFolderId)
        {
            openRootFolder();
            return;
        }

        currentIndex = result;
        selectPreset (presetPathFor (result), false, true);
        sendChangeMessage();
    }

    void ComboboxSubmenu::openRootFolder()
    {
        if (openFolder)
            openFolder (getRootFolder());
    }

    //==============================================================================
    void ComboboxSubmenu::showText (const juce::String& text)
    {
        auto shown = text;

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

        const auto options = juce::PopupMenu::Options()
                                 .withTargetComponent (this)
                                 .withMinimumWidth (getWidth())
                                 .withMaximumNumColumns (2)
                                 .withStandardItemHeight (24);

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
