#include "processor/CorvexProcessor.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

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
    EXPECT_FALSE (processor.getNotifications().isThreadRunning());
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
    EXPECT_FALSE (processor.getNotifications().isThreadRunning());
    juce::Thread::sleep (200);
    EXPECT_FALSE (processor.getNotifications().isThreadRunning());
    EXPECT_EQ (server.getConnectionCount(), 0);
    EXPECT_EQ (processor.getNotifications().getNumEntries(), 0);
}

TEST (ProcessorNews, ConstructionShowsTheCacheAndStartsOneDownload)
{
    corvex::test::ScopedTemporaryHome home;
    switchNews (true);
    ASSERT_TRUE (juce::File (quartz::SettingsStore ("Corvex", "Harborline").getNewsCacheFile())
                     .replaceWithText ("<HarborlineNews version=\"9.0\" kind=\"update\"/>"));
    corvex::test::LoopbackHttpServer server;
    server.stall();

    CorvexProcessor processor (server.getEndpoint());
    EXPECT_EQ (processor.getNotifications().getNumEntries(), 1) << "the cache is read before any download";
    EXPECT_TRUE (waitFor ([&] { return server.getLastRequestLine().isNotEmpty(); }));
    EXPECT_EQ (server.getConnectionCount(), 1);
    EXPECT_TRUE (server.getLastRequestLine().startsWith ("POST /feeds/Corvex.hbn"));
}

TEST (ProcessorNews, UnloadingWhileTheServerStallsIsQuick)
{
    corvex::test::ScopedTemporaryHome home;
    switchNews (true);
    corvex::test::LoopbackHttpServer server;
    server.stall();

    auto processor = std::make_unique<CorvexProcessor> (server.getEndpoint());
    ASSERT_TRUE (waitFor ([&] { return server.getConnectionCount() == 1; }));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1500.0) << "about a second at most";
}
