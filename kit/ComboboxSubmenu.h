#pragma once

#include "processor/SettingsStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace quartz
{
    /** The preset selector: shows the current preset's name and opens a menu
        that mirrors the presets folder as nested sub-menus, one item per
        ".hbp" file. Choosing or stepping to a preset sends a change message;
        the listener loads currentPresetText().

        Item ids 1 .. n are the preset files, numbered from the top of the
        menu downwards (the files of a nested folder before its parent's own
        files); openFolderId opens the presets folder. Only folders that lead
        to presets are listed, and names starting with a dot (hidden files,
        the temporary files of a save) are left out. The folders are walked
        level by level and each real folder once, so a symbolic-link loop is
        listed once and ends, and a link to a big tree uses up the walk's
        bounds only after every folder nearer the top has been read.
    */
    class ComboboxSubmenu : public juce::Component,
                            public juce::ChangeBroadcaster,
                            private juce::Timer
    {
    public:
        ComboboxSubmenu();
        ~ComboboxSubmenu() override;

        /** Rebuilds the menu at once, or 1 s later (clearing the selection)
            when later is set. */
        void rescanPresets (bool later);

        /** Shows a preset by its path (or "Init") without sending a change
            message; with textOnly the text is shown as it is. */
        void selectPreset (const juce::String& path, bool textOnly, bool rescanFirst);

        void nextPreset();
        void previousPreset();

        /** The full path of the selected preset, empty when none. */
        juce::String currentPresetText() const;

        void setMenuLookAndFeel (juce::LookAndFeel*);
        void setFont (const juce::Font&);
        void setRootFolder (const juce::String&);
        void setFolders (const juce::StringArray&);
        void setExcludedFolders (const juce::StringArray&);
        void setSkipEmptyFolders (bool);

        /** Marks the shown name with a trailing " *" while set. */
        void setModified (bool);

        /** Handles the menu's result: a preset id, openFolderId or 0. */
        void menuItemChosen (int result);

        const juce::PopupMenu& getMenu() const noexcept    { return menu; }
        juce::String getShownText() const                  { return label.getText(); }
        int getCurrentIndex() const noexcept               { return currentIndex; }
        int getNumPresets() const noexcept                 { return nextItemId - 1; }

        /** How many times the folders were walked: steps through folders
            that did not change leave it as it is. */
        int getNumScans() const noexcept                   { return numScans; }

        /** The folder that "Open presets folder" opens. */
        juce::File getRootFolder() const;

        void mouseDown (const juce::MouseEvent&) override;
        void lookAndFeelChanged() override;
        void resized() override;

        /** When set, a click runs this instead of opening the menu. */
        std::function<void()> onClick;

        /** Starts a program from its arguments, the first naming it (looked
            up on the PATH), with no shell between and without waiting for it. */
        static void startProgram (const juce::StringArray& arguments);

        /** What "Open presets folder" starts the desktop's file browser with:
            the program and the folder, one argument each. */
        std::function<void (const juce::StringArray&)> launch = startProgram;

        static constexpr int openFolderId = 99999;
        static constexpr const char* openFolderText = "Open presets folder";
        static constexpr const char* presetPattern = "*.hbp";

        /** Bounds on one walk of the folders, so that a link to a big tree
            cannot stall the message thread: folders read, and entries (files
            and folders) seen in them. What was found until then is listed. */
        static constexpr int maxScannedFolders = 1000, maxScannedEntries = 10000;

        /** A stored path as this system writes it: '/' separators and no
            leading drive letter of another system. */
        static juce::String normalisePresetPath (const juce::String& path);

    private:
        struct Walk;

        /** What a folder read by a walk looked like: adding, removing or
            renaming an entry in it changes its stamp. */
        struct FolderStamp
        {
            juce::String path;
            juce::int64 device = 0, inode = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;

            bool operator== (const FolderStamp&) const;
            static FolderStamp of (const juce::String& path);
        };

        void timerCallback() override;
        juce::StringArray rootPaths() const;
        void rebuild();
        void addFolderItems (const Walk& walk, int folder, juce::PopupMenu& into);
        bool foldersChanged() const;
        void selectStepped (const juce::String& path);
        void openRootFolder();
        juce::String presetPathFor (int id) const;
        void showText (const juce::String& text);

        bool menuBuilt = false;
        bool modified = false;
        juce::Label label;
        juce::PopupMenu menu;
        juce::StringArray presetPaths;
        juce::String rootFolderOverride;
        juce::StringArray excludedFolderNames;
        bool skipEmptyFolders = false;
        juce::StringArray rootFolders;
        int nextItemId = 1;
        int currentIndex = -1;
        int numScans = 0;
        std::vector<FolderStamp> folderStamps;
        bool lastWalkMayMissChanges = true;
        SettingsStore settingsStore { "Corvex", "Harborline" };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxSubmenu)
    };
}
