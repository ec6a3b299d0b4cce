#include "support/TestEnvironment.h"

#include "kit/PluginNotifications.h"
#include "processor/SettingsStore.h"

#include <cstdlib>
#include <memory>
#include <juce_events/juce_events.h>

namespace juce
{
    // Defined by juce_events on Linux; the same call the CLAP adapter uses.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace corvex::test
{
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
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
    auto fired = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (milliseconds, [fired] { *fired = true; });
    return pumpUntil ([fired] { return *fired; }, milliseconds + timeoutMilliseconds);
}

static void restoreVariable (const char* name, bool had, const juce::String& value)
{
    if (had)
        setenv (name, value.toRawUTF8(), 1);
    else
        unsetenv (name);
}

ScopedTemporaryHome::ScopedTemporaryHome (HomeContents contents)
{
    if (auto* h = std::getenv ("HOME")) { hadHome = true; oldHome = h; }
    if (auto* d = std::getenv ("XDG_DATA_HOME")) { hadDataHome = true; oldDataHome = d; }

    root = juce::File::createTempFile ("corvex-test");
    root.createDirectory();
    home = root.getChildFile ("home");
    dataHome = root.getChildFile ("data");
    home.createDirectory();
    dataHome.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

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
