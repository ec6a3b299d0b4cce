#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace corvex::test
{
    /** Runs pending messages until the condition holds or the time-out
        passes; returns the condition. Fades and timers run late on a loaded
        machine, so tests wait for the state they need, not a fixed time. */
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

    /** Waits, without running messages, until a condition that another thread
        makes true holds or the time-out passes; returns the condition. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds = 10000);

    /** Runs messages until a timer started now for the given time has fired:
        every timer due earlier and every message posted before has run too,
        however late the machine runs. */
    bool pumpPast (int milliseconds, int timeoutMilliseconds = 10000);

    /** Runs the messages pending now and those they post in turn (a click's
        command message, the change message it sends...) until none is left;
        returns false if the queue never ran dry within the time-out. */
    bool pumpPending (int timeoutMilliseconds = 10000);

    /** Runs messages until a timer started now for the given time fires and
        returns what the check gives inside that timer's callback: after every
        timer due earlier, before any due later, however late the machine
        runs. Checks that something has NOT happened yet by a given time use
        this; a late machine fires both timers in one go, so a check made after
        pumpPast may already see the later one. A time-out fails the test. */
    bool checkAfter (int milliseconds, const std::function<bool()>& check, int timeoutMilliseconds = 10000);

    /** Runs the messages posted so far and returns what the check gives right
        after them, before a timer that came due meanwhile has run: shows that
        a click did its work at once rather than on the next refresh. */
    bool checkAfterPosted (const std::function<bool()>& check, int timeoutMilliseconds = 10000);

    /** A call made once by a timer started on construction. Destroying it
        cancels the call, so a test that stops early leaves nothing behind
        that reaches into its objects. Steps that must keep their order with
        the product's own timers run from these, all started at one moment. */
    class ScheduledCall : private juce::Timer
    {
    public:
        ScheduledCall (int milliseconds, std::function<void()> callToMake);
        ~ScheduledCall() override;

        bool hasRun() const noexcept    { return ran; }

    private:
        void timerCallback() override;

        std::function<void()> call;
        bool ran = false;
    };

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
