#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace corvex::test
{
    /** Runs pending JUCE messages (timers, async updates, change messages)
        for about the given time on the calling (message) thread. */
    void pumpMessages (int milliseconds);

    /** Runs pending messages until the condition holds or the time-out
        passes; returns the condition. Fades and timers run late on a loaded
        machine, so tests wait for the state they need, not a fixed time. */
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 3000);

    /** Waits, without running messages, until a condition that another thread
        makes true holds or the time-out passes; returns the condition. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

    /** Runs messages until a timer started now for the given time has fired:
        every timer due earlier and every message posted before has run too,
        however late the machine runs. Checks that something has NOT happened
        by a given time use this, so a slow machine cannot hide a fault. */
    bool pumpPast (int milliseconds, int timeoutMilliseconds = 3000);

    enum class HomeContents
    {
        /** The maker-wide settings switch the news feed off, so a processor
            made in the test never reaches for the maker's server. */
        newsSwitchedOff,
        /** Nothing at all below the data home. */
        empty
    };

    /** A fresh temporary HOME and XDG_DATA_HOME for the lifetime of the
        object, so tests never touch the user's files. */
    class ScopedTemporaryHome
    {
    public:
        explicit ScopedTemporaryHome (HomeContents = HomeContents::newsSwitchedOff);
        ~ScopedTemporaryHome();

        juce::File getHome() const { return home; }
        juce::File getDataHome() const { return dataHome; }

    private:
        juce::String oldHome, oldDataHome;
        bool hadHome = false, hadDataHome = false;
        juce::File root, home, dataHome;
    };

    /** Folder under the build tree for files a person may want to look at. */
    juce::File getTestOutputFolder();
}
