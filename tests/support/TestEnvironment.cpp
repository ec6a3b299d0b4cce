/*
 * Drives the JUCE message queue from inside a test and gives the test a temporary home. pumpPast
 * and both check helpers rest on pumpUntil: they start a ScheduledCall or post a message, then
 * pump until it has run, so the order of timers and messages decides rather than elapsed time.
 * waitFor only sleeps, for conditions that another thread makes true. ScopedTemporaryHome saves
 * two environment variables, points them into a new folder and puts them back when destroyed.
 */
#include "support/TestEnvironment.h"

#include "kit/PluginNotifications.h"
#include "processor/SettingsStore.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <juce_events/juce_events.h>

namespace juce
{
    // Defined by juce_events on Linux; the same call the CLAP adapter uses.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace corvex::test
{
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        // Sleeps only when nothing was dispatched, so a backlog runs without pauses and the
        // condition is still tested between dispatches.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

bool pumpPast (int milliseconds, int timeoutMilliseconds)
{
    ScheduledCall marker (milliseconds, [] {});
    // The time-out is added to the timer's own delay: 500 ms with the default gives up after 10500
    // ms.
    return pumpUntil ([&marker] { return marker.hasRun(); }, milliseconds + timeoutMilliseconds);
}

bool pumpPending (int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    // The clock is read only after a dispatch, so an empty queue gives true even with a time-out
    // of zero.
    while (juce::dispatchNextMessageOnSystemQueue (true))
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
    return true;
}

bool checkAfter (int milliseconds, const std::function<bool()>& check, int timeoutMilliseconds)
{
    bool result = false;
    // Capturing locals by reference works because call is destroyed before result, and that
    // cancels a timer that has not fired.
    ScheduledCall call (milliseconds, [&] { result = check(); });
    if (! pumpUntil ([&call] { return call.hasRun(); }, milliseconds + timeoutMilliseconds))
        ADD_FAILURE() << "a timer of " << milliseconds << " ms did not fire";
    return result;
}

bool checkAfterPosted (const std::function<bool()>& check, int timeoutMilliseconds)
{
    // Posted messages run in order: this one runs right after those before it.
    struct State { bool ran = false, result = false; std::function<bool()> check; };
    // A posted message cannot be cancelled and may run after a time-out has returned, so the
    // message shares ownership of its state.
    auto state = std::make_shared<State>();
    state->check = check;
    juce::MessageManager::callAsync ([state]
    {
        if (state->check != nullptr)
            state->result = state->check();
        state->ran = true;
    });

    if (! pumpUntil ([&state] { return state->ran; }, timeoutMilliseconds))
        ADD_FAILURE() << "a posted message did not run";
    // Drops the check, so a message that runs late finds null and does not reach into the test's
    // dead objects.
    state->check = nullptr;
    return state->result;
}

ScheduledCall::ScheduledCall (int milliseconds, std::function<void()> callToMake)
    : call (std::move (callToMake))
{
    startTimer (milliseconds);
}

ScheduledCall::~ScheduledCall()
{
    stopTimer();
}

void ScheduledCall::timerCallback()
{
    // JUCE timers repeat until stopped. Stopping before the call keeps it single even if the call
    // pumps messages itself.
    stopTimer();
    ran = true;
    call();
}

static void restoreVariable (const char* name, bool had, const juce::String& value)
{
    // The flag tells a variable that was unset from one set to an empty string, which the saved
    // value alone cannot.
    if (had)
        setenv (name, value.toRawUTF8(), 1);
    else
        unsetenv (name);
}

ScopedTemporaryHome::ScopedTemporaryHome (HomeContents contents)
{
    if (auto* h = std::getenv ("HOME")) { hadHome = true; oldHome = h; }
    if (auto* d = std::getenv ("XDG_DATA_HOME")) { hadDataHome = true; oldDataHome = d; }

    // createTempFile only picks an unused name; the folder itself is made by the next call.
    root = juce::File::createTempFile ("corvex-test");
    root.createDirectory();
    home = root.getChildFile ("home");
    dataHome = root.getChildFile ("data");
    home.createDirectory();
    dataHome.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    // Must follow the setenv calls, so that the setting lands below the temporary data home.
    if (contents == HomeContents::newsSwitchedOff)
        quartz::SettingsStore ("Corvex", "Harborline").setMakerInt (quartz::PluginNotifications::switchKey, 0, true);
}

ScopedTemporaryHome::~ScopedTemporaryHome()
{
    restoreVariable ("HOME", hadHome, oldHome);
    restoreVariable ("XDG_DATA_HOME", hadDataHome, oldDataHome);
    root.deleteRecursively();
}

juce::File getTestOutputFolder()
{
    juce::File folder (CORVEX_TEST_OUTPUT_DIR);
    folder.createDirectory();
    return folder;
}
}
