#include "processor/CorvexProcessor.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using quartz::PluginNotifications;
using corvex::test::waitFor;

namespace
{
void switchNews (bool on)
{
    quartz::SettingsStore ("Corvex", "Harborline").setMakerInt (PluginNotifications::switchKey, on ? 1 : 0, true);
}
} // namespace

// Every test home switches the news off, so a processor made anywhere in the
// tests never reaches for the maker's server.
TEST (ProcessorNews, TestHomesSwitchTheNewsOff)
{
    corvex::test::ScopedTemporaryHome home;
    CorvexProcessor processor;
    EXPECT_FALSE (PluginNotifications::isDownloadRunning());
    EXPECT_FALSE (juce::File (quartz::SettingsStore ("Corvex", "Harborline").getNewsCacheFile()).exists());
}

TEST (ProcessorNews, SwitchedOffMakesNoConnection)
{
    corvex::test::ScopedTemporaryHome home;
    corvex::test::LoopbackHttpServer server;
    server.answer (200, "<HarborlineNews version=\"9.0\" kind=\"update\"/>");

    CorvexProcessor processor (server.getEndpoint());
    // A download it started would still run now, waiting for the server's
    // reply, however slow the machine; the pause gives a late one its chance.
    EXPECT_FALSE (PluginNotifications::isDownloadRunning());
    juce::Thread::sleep (200);
    EXPECT_FALSE (PluginNotifications::isDownloadRunning());
    EXPECT_EQ (server.getConnectionCount(), 0);
    EXPECT_EQ (processor.getNotifications().getNumEntries(), 0);
}

// Scans, renders and projects whose editors stay closed never reach the
// network; a fresh cache still shows at once.
TEST (ProcessorNews, InstancesWithoutAnEditorMakeNoConnection)
{
    struct Case { const char* what; double cacheHours; int notices; };
    const Case cases[] = { { "no cache", -1.0, 0 }, { "a fresh cache", 1.0, 1 }, { "an old cache", 40.0, 0 } };

    for (auto& c : cases)
    {
        corvex::test::ScopedTemporaryHome home;
        switchNews (true);
        const juce::File cache (quartz::SettingsStore ("Corvex", "Harborline").getNewsCacheFile());

        if (c.cacheHours >= 0.0)
        {
            ASSERT_TRUE (cache.replaceWithText ("<HarborlineNews version=\"9.0\" kind=\"update\"/>"));
            ASSERT_TRUE (cache.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (c.cacheHours)));
        }

        corvex::test::LoopbackHttpServer server;
        server.answer (200, "<HarborlineNews version=\"9.0\" kind=\"update\"/>");

        std::vector<std::unique_ptr<CorvexProcessor>> processors;

        for (int i = 0; i < 4; ++i)
        {
            auto& processor = processors.emplace_back (std::make_unique<CorvexProcessor> (server.getEndpoint()));
            EXPECT_EQ (processor->getNotifications().getNumEntries(), c.notices) << c.what;

            processor->prepareToPlay (48000.0, 256);
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            processor->setStateInformation (state.getData(), (int) state.getSize());
            processor->releaseResources();
        }

        // A download started on the way would have connected by now, however
        // slow the machine; the pause gives a late one its chance.
        juce::Thread::sleep (200);
        processors.clear();
        EXPECT_EQ (server.getConnectionCount(), 0) << c.what;
        EXPECT_EQ (dlopen ("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD), nullptr) << c.what << ": libcurl was loaded";
    }
}

TEST (ProcessorNews, UnloadingWhileTheServerStallsIsQuick)
{
    corvex::test::ScopedTemporaryHome home;
    switchNews (true);
    corvex::test::LoopbackHttpServer server;
    server.stall();

    auto processor = std::make_unique<CorvexProcessor> (server.getEndpoint());
    processor->getNotifications().startDownload();
    ASSERT_TRUE (waitFor ([&] { return server.getLastRequestLine().isNotEmpty(); }));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 100.0) << "at once, whatever the server does";
}
