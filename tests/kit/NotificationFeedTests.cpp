/*
 * Runs the news fetcher against a local loopback server and checks the notices, the cache file and
 * the error text it leaves behind. A test sets the server's behaviour, optionally writes a cache
 * of a chosen age, then calls refresh, which reads the cache, and startDownload, which asks the
 * server. A reply that is taken replaces both cache and notices; a refused one leaves both as they
 * were. The cache outlives a fetcher within a test, so a later fetcher starts from what an earlier
 * one stored. Whether a download is running is shared by all fetchers, not kept per instance.
 */
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

#include "kit/PluginNotifications.h"

#include <gtest/gtest.h>

using quartz::PluginNotifications;
using corvex::test::waitFor;

namespace
{
// The item child is there to be passed over: a reply with it must still give one notice, made from
// the root's attributes.
juce::String feed (const juce::String& version, const juce::String& kind = "update")
{
    return "<?xml version=\"1.0\"?>\n<HarborlineNews version=\"" + version + "\" kind=\"" + kind + "\">\n"
           "  <item>ignored</item>\n</HarborlineNews>\n";
}

// The largest reply taken, written out rather than read from the fetcher, so
// that the tests below notice a change of the cap.
constexpr int replyCapBytes = 64 * 1024;

// A well-formed feed padded to exactly the given size in bytes.
juce::String feedOfSize (const juce::String& version, int bytes)
{
    // The padding goes inside an XML comment, so the feed stays well formed at whatever size. For
    // version 2.0 the head is 48 bytes and the tail 20, so 65536 bytes need 65468 of padding. The
    // size asked for must be at least head plus tail, or the padding turns negative.
    const auto head = "<HarborlineNews version=\"" + version + "\" kind=\"update\"><!--";
    const juce::String tail ("--></HarborlineNews>");
    const auto padding = bytes - (int) head.getNumBytesAsUTF8() - (int) tail.getNumBytesAsUTF8();
    return head + juce::String::repeatedString ("x", padding) + tail;
}

// The member order matters: the temporary home is in place before the settings are built and is
// destroyed after them and the server. Fetchers live in the test bodies, so they are gone before
// the server is.
struct Feed : public ::testing::Test
{
    void SetUp() override
    {
        settings.setMakerInt (PluginNotifications::switchKey, 1, true);
    }

    // The endpoint is this test's own server; the name given here becomes the file name in the
    // request path.
    std::unique_ptr<PluginNotifications> makeFetcher()
    {
        return std::make_unique<PluginNotifications> ("Corvex", server.getEndpoint());
    }

    // Refreshes, downloads and waits for the download to end.
    void refreshAndWait (PluginNotifications& fetcher)
    {
        fetcher.refresh();
        fetcher.startDownload();
        // The wait relies on the download counting as running by the time startDownload returns;
        // otherwise it would pass at once and the checks would see the old state. A time-out here
        // leaves just this helper, with the test marked as failed, and the caller's next lines
        // still run.
        ASSERT_TRUE (waitFor ([&] { return ! PluginNotifications::isDownloadRunning(); }));
    }

    juce::File cacheFile() const { return juce::File (settings.getNewsCacheFile()); }

    void writeCache (const juce::String& text, double hoursOld)
    {
        ASSERT_TRUE (cacheFile().replaceWithText (text));
        // Writing the file sets its time to now, so the age has to be put on afterwards.
        ASSERT_TRUE (cacheFile().setLastModificationTime (juce::Time::getCurrentTime()
                                                          - juce::RelativeTime::hours (hoursOld)));
    }

    corvex::test::ScopedTemporaryHome home;
    quartz::SettingsStore settings { "Corvex", "Harborline" };
    corvex::test::LoopbackHttpServer server;
};
} // namespace

TEST_F (Feed, VersionsNewerThanOursGiveOneUpdateNotice)
{
    struct Case { const char* version; bool newer; };
    const Case cases[] = {
        { "1.1.1", true }, { "1.2", true }, { "2", true }, { "1.1.0.1", true }, { "1.10", true },
        { "1.1.0", false }, { "1.1", false }, { "1.0.9", false }, { "", false }, { "1..0", false },
    };

    // The cases share one cache. When 1.1.0 is tried, the cache still holds 1.10 and refresh shows
    // that notice, so the reply has to bring the count back to zero.
    for (auto& c : cases)
    {
        server.answer (200, feed (c.version));
        auto fetcher = makeFetcher();
        refreshAndWait (*fetcher);

        ASSERT_EQ (fetcher->getNumEntries(), c.newer ? 1 : 0) << "version '" << c.version << "'";

        if (c.newer)
        {
            const auto notice = fetcher->getNotices().getFirst();
            EXPECT_EQ (notice.title, "New Version Available: v." + juce::String (c.version));
            EXPECT_EQ (notice.message, "Log in to your account to download the new version.");
            EXPECT_TRUE (notice.link.endsWith ("/account/?source=pni"));
            EXPECT_EQ (notice.kind, "update");
        }
    }

    EXPECT_TRUE (server.getLastRequestLine().startsWith ("POST /feeds/Corvex.hbn HTTP/"));
}

TEST_F (Feed, HighlightedKindRaisesTheNewNoticeFlagUntilCleared)
{
    // The highlight word stands beside the kind in the same attribute, separated by a space.
    server.answer (200, feed ("3.0", "update important"));
    auto fetcher = makeFetcher();
    refreshAndWait (*fetcher);
    EXPECT_TRUE (fetcher->hasNewNotice());

    fetcher->clearNewNotice();
    EXPECT_FALSE (fetcher->hasNewNotice());
    EXPECT_EQ (fetcher->getNumEntries(), 1) << "clearing the flag keeps the notice";

    server.answer (200, feed ("3.0", "update"));
    fetcher = makeFetcher();
    ASSERT_TRUE (cacheFile().deleteFile()); // the fresh cache would raise it again
    refreshAndWait (*fetcher);
    EXPECT_EQ (fetcher->getNumEntries(), 1) << fetcher->getLastError();
    EXPECT_FALSE (fetcher->hasNewNotice()) << "a notice without the highlight word";
}

TEST_F (Feed, FreshCacheShowsAtOnceAndOldCacheWaitsForTheDownload)
{
    struct Case { double hours; int atOnce; };
    // The two ages lie on either side of the limit, which is therefore above 35 and no more than
    // 37 hours.
    const Case cases[] = { { 35.0, 1 }, { 37.0, 0 } };

    for (auto& c : cases)
    {
        writeCache (feed ("1.5"), c.hours);
        // With the server stalled no reply can arrive, so a notice seen now can have come from the
        // cache alone.
        server.stall();
        const auto connectionsBefore = server.getConnectionCount();
        auto fetcher = makeFetcher();
        fetcher->refresh();

        EXPECT_EQ (fetcher->getNumEntries(), c.atOnce) << c.hours << " hours";
        fetcher->startDownload();
        EXPECT_TRUE (waitFor ([&] { return server.getConnectionCount() == connectionsBefore + 1; }))
            << "a download starts whatever the cache's age";
        // Ends the stalled fetcher before the server starts to answer, so the next result belongs
        // to the new one.
        fetcher.reset();

        server.answer (200, feed ("1.6"));
        fetcher = makeFetcher();
        // The cache is read by refresh, not by the constructor, so writing it after making the
        // fetcher is early enough. At 35 hours the 1.5 notice shows first and must be replaced by
        // 1.6, not joined by it.
        writeCache (feed ("1.5"), c.hours);
        refreshAndWait (*fetcher);
        ASSERT_EQ (fetcher->getNumEntries(), 1);
        EXPECT_EQ (fetcher->getNotices().getFirst().title, "New Version Available: v.1.6");
    }
}

TEST_F (Feed, ReplyIsCachedWithCrLfLineEnds)
{
    server.answer (200, "<HarborlineNews\n  version=\"1.2\"\n  kind=\"update\"/>\n");
    auto fetcher = makeFetcher();
    refreshAndWait (*fetcher);

    // The server sent three bare line feeds; each must be stored as a carriage return and line
    // feed.
    EXPECT_EQ (cacheFile().loadFileAsString(), "<HarborlineNews\r\n  version=\"1.2\"\r\n  kind=\"update\"/>\r\n");
    EXPECT_EQ (fetcher->getNumEntries(), 1);
}

TEST_F (Feed, RefusedRepliesLeaveCacheAndNoticesAlone)
{
    // The document type below names a file that exists and holds a valid feed, so its refusal
    // cannot be put down to a missing file.
    const auto secret = home.getHome().getChildFile ("secret.xml");
    ASSERT_TRUE (secret.replaceWithText (feed ("9.9")));

    struct Case { const char* what; int status; juce::String body; };
    // Most bodies carry version 2.0, which would show as a notice if taken. The 404 row has a
    // perfectly good feed, so the status alone must refuse it; the last row is 65537 bytes long.
    const Case cases[] = {
        { "a reply containing error", 200, feed ("2.0", "error") },
        { "an error status", 404, feed ("2.0") },
        { "a server failure", 500, "<html><body>Internal Server Error</body></html>" },
        { "a captive portal page", 200, "<html><head><title>Sign in</title></head><body/></html>" },
        { "a truncated feed", 200, "<HarborlineNews version=\"2.0\" kind=\"upd" },
        { "a document type", 200, "<!DOCTYPE HarborlineNews SYSTEM \"" + secret.getFullPathName() + "\">" + feed ("2.0") },
        { "a feed one byte over the cap", 200, feedOfSize ("2.0", replyCapBytes + 1) },
    };

    for (auto& c : cases)
    {
        // An hour-old cache is fresh, so 1.5 is on show before the reply comes and must still be
        // there after it.
        writeCache (feed ("1.5"), 1.0);
        const auto before = cacheFile().loadFileAsString();
        server.answer (c.status, c.body);
        auto fetcher = makeFetcher();
        refreshAndWait (*fetcher);

        EXPECT_EQ (cacheFile().loadFileAsString(), before) << c.what;
        ASSERT_EQ (fetcher->getNumEntries(), 1) << c.what;
        EXPECT_EQ (fetcher->getNotices().getFirst().title, "New Version Available: v.1.5") << c.what;
        EXPECT_TRUE (fetcher->getLastError().isNotEmpty()) << c.what;
    }
}

// Together with the refused feed of one byte more, this fixes the cap from both sides.
TEST_F (Feed, FeedOfExactlyTheCapIsTaken)
{
    const auto body = feedOfSize ("2.0", replyCapBytes);
    ASSERT_EQ ((int) body.getNumBytesAsUTF8(), replyCapBytes);
    server.answer (200, body);
    auto fetcher = makeFetcher();
    refreshAndWait (*fetcher);

    EXPECT_EQ (fetcher->getNumEntries(), 1) << fetcher->getLastError();
    // Characters can be compared with bytes here because the body is plain ASCII. It also has no
    // line feeds, which would grow when cached.
    EXPECT_EQ (cacheFile().getSize(), (juce::int64) body.length());
}

TEST_F (Feed, CacheThatIsNoFeedGivesNoNotices)
{
    const auto secret = home.getHome().getChildFile ("secret.xml");
    ASSERT_TRUE (secret.replaceWithText (feed ("9.9")));

    struct Case { const char* what; juce::String text; int notices; };
    const Case cases[] = {
        { "a feed", "<HarborlineNews version=\"2.0\"/>", 1 },
        { "its root in other case", "<harborlinenews version=\"2.0\"/>", 1 },
        { "empty", "", 0 },
        { "not xml", "version 2.0", 0 },
        { "another root", "<OtherNews version=\"2.0\"/>", 0 },
        { "a document type naming a local file",
          "<!DOCTYPE x SYSTEM \"" + secret.getFullPathName() + "\"><HarborlineNews version=\"2.0\"/>", 0 },
    };

    server.stall();

    for (auto& c : cases)
    {
        // Age zero makes the cache fresh, so a count of zero comes from its content and not from
        // its age.
        writeCache (c.text, 0.0);
        auto fetcher = makeFetcher();
        fetcher->refresh();
        EXPECT_EQ (fetcher->getNumEntries(), c.notices) << c.what;
    }

    // A cache changed by hand into bytes that are no UTF-8 is no feed either.
    const char badUtf8[] = "<HarborlineNews version=\"2.0\" kind=\"\xc3\x28\"/>";
    // Written as raw bytes, without the literal's closing zero. The byte c3 opens a two-byte
    // sequence, but 28 cannot continue one.
    ASSERT_TRUE (cacheFile().replaceWithData (badUtf8, sizeof (badUtf8) - 1));
    auto fetcher = makeFetcher();
    fetcher->refresh();
    EXPECT_EQ (fetcher->getNumEntries(), 0) << "bad UTF-8";
}

TEST_F (Feed, StalledServerDoesNotHoldUpDestruction)
{
    server.stall();
    auto fetcher = makeFetcher();
    fetcher->refresh();
    fetcher->startDownload();
    // Once the request line has arrived, the download is waiting for its reply, which is the
    // moment destruction must not wait for.
    ASSERT_TRUE (waitFor ([&] { return server.getLastRequestLine().isNotEmpty(); }));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    fetcher.reset();
    const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_LT (waited, 100.0) << "unloading waited " << waited << " ms";
}

TEST_F (Feed, UnreachableServerIsAConnectionFailure)
{
    int closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The listener closes at the end of the block, so
        // the port is known but nothing listens on it.
        juce::StreamingSocket probe;
        ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
        closedPort = probe.getBoundPort();
    }

    PluginNotifications fetcher ("Corvex", "http://127.0.0.1:" + juce::String (closedPort) + "/feeds/");
    refreshAndWait (fetcher);
    EXPECT_EQ (fetcher.getLastError(), PluginNotifications::connectionFailureText);
    EXPECT_EQ (fetcher.getNumEntries(), 0);
}

TEST_F (Feed, SwitchedOffMakesNoConnectionAndTouchesNoCache)
{
    // Undoes the switch set in SetUp. The server would answer with a newer version, so a download
    // that did start would leave a notice, a connection or a cache file.
    settings.setMakerInt (PluginNotifications::switchKey, 0, true);
    server.answer (200, feed ("2.0"));
    auto fetcher = makeFetcher();
    fetcher->refresh();
    fetcher->startDownloadForEditor();
    fetcher->startDownload();
    // A download it started would still run now, waiting for the server's
    // reply, however slow the machine; the pause gives a late one its chance.
    EXPECT_FALSE (PluginNotifications::isDownloadRunning());
    juce::Thread::sleep (200);

    EXPECT_FALSE (PluginNotifications::isDownloadRunning());
    EXPECT_EQ (fetcher->getNumEntries(), 0);
    EXPECT_EQ (server.getConnectionCount(), 0);
    EXPECT_FALSE (cacheFile().exists());
}
