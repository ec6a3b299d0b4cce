/*
 * Fetches a news feed, caches it in a file and turns it into at most one update notice per
 * instance. beginDownload hands the request to QuartzNewsDownload, and finishDownload then checks
 * the reply, writes the cache and has the live instances re-read it through readCache. The
 * instances' lock guards the list of instances and the fetch times, while noticeLock guards one
 * instance's notices, flag, cache path and last error. Where both are needed the instances' lock
 * comes first; the opposite order could deadlock the worker with the message thread.
 */
#include "kit/PluginNotifications.h"

#include "processor/QuartzSafeFiles.h"

#include <map>
#include <mutex>
#include <vector>

namespace quartz
{
    namespace
    {
        const char* const ownVersion = JucePlugin_VersionString;
        const char* const updateTitle = "New Version Available: v.";
        const char* const updateMessage = "Log in to your account to download the new version.";
        constexpr int redirectsToFollow = 5;
        constexpr int httpOk = 200;

        /** The live instances, which take the result of the process's
            download, and when each cache was last fetched. */
        struct Instances
        {
            std::mutex lock;
            std::vector<PluginNotifications*> live;
            // Keyed by the cache's full path and kept in memory only, so a new process starts with
            // no fetch recorded.
            std::map<juce::String, juce::Time> lastFetched;
        };

        // Made with the first instance, so before the download worker that
        // only an instance starts: the list outlives the worker at unload and
        // exit, and the worker, joined first, never finds it gone.
        Instances& getInstances()
        {
            static Instances instances;
            return instances;
        }
    }

    PluginNotifications::PluginNotifications (const juce::String& name, const juce::String& newsEndpoint)
        : feedName (name),
          endpoint (newsEndpoint)
    {
        // From here on finishDownload can reach this instance, from another thread, so the members
        // it touches must already be built.
        auto& instances = getInstances();
        const std::lock_guard<std::mutex> l (instances.lock);
        instances.live.push_back (this);
    }

    PluginNotifications::~PluginNotifications()
    {
        // Waits at most for a running cache read of this instance, never for
        // the network.
        auto& instances = getInstances();
        const std::lock_guard<std::mutex> l (instances.lock);
        instances.live.erase (std::find (instances.live.begin(), instances.live.end(), this));

        // While other instances live, the download goes on for them.
        if (instances.live.empty())
            QuartzNewsDownload::cancel();
    }

    //==============================================================================
    void PluginNotifications::refresh()
    {
        {
            // The notices go first, so a switched-off feed or a stale cache leaves an empty list
            // instead of the old one. The lock ends with this block and isn't held during the file
            // work below.
            const juce::ScopedLock sl (noticeLock);
            notices.clear();
        }

        settingsStore.loadMakerSettings (true);
        settingsStore.loadProductSettings (true);

        if (! settingsStore.getMakerBool (switchKey, true))
            return;

        const juce::File file (settingsStore.getNewsCacheFile());

        {
            // The worker reads this path through readCache, hence the lock for a plain assignment.
            const juce::ScopedLock sl (noticeLock);
            cacheFile = file;
        }

        if (file.exists())
        {
            // The age is that of the file on disk, so it also covers a cache written by an earlier
            // process. One of 36 hours is still shown; one of 37 stays unread here until a
            // download replaces it.
            const auto age = juce::Time::getCurrentTime() - file.getLastModificationTime();

            if (age.inHours() <= cacheHours)
                readCache();
        }
        else
        {
            // The new file is empty, and readCache makes no notice from an empty file.
            file.create();
        }
    }

    void PluginNotifications::startDownloadForEditor()
    {
        if (! isSwitchedOn())
            return;

        {
            const auto path = juce::File (settingsStore.getNewsCacheFile()).getFullPathName();
            auto& instances = getInstances();
            const std::lock_guard<std::mutex> l (instances.lock);
            const auto fetched = instances.lastFetched.find (path);

            // Only a stored reply gets a time, so after a failed download the next editor tries
            // again at once. A feed stored 2 hours ago is not fetched again.
            if (fetched != instances.lastFetched.end()
                && (juce::Time::getCurrentTime() - fetched->second).inHours() < cacheHours)
                return;
        }

        // The lock must be released by now: beginDownload takes the same mutex, which is not
        // recursive.
        beginDownload();
    }

    void PluginNotifications::startDownload()
    {
        // Unlike startDownloadForEditor this ignores the time of the last fetch.
        if (isSwitchedOn())
            beginDownload();
    }

    bool PluginNotifications::isSwitchedOn()
    {
        settingsStore.loadMakerSettings (true);
        return settingsStore.getMakerBool (switchKey, true);
    }

    void PluginNotifications::beginDownload()
    {
        // Nothing is lost by leaving here: the running download reports to all live instances,
        // this one included.
        if (QuartzNewsDownload::isRunning())
            return;

        const juce::File file (settingsStore.getNewsCacheFile());

        {
            const juce::ScopedLock sl (noticeLock);
            cacheFile = file;
        }

        {
            auto& instances = getInstances();
            const std::lock_guard<std::mutex> l (instances.lock);

            // The result will go to every live instance, so an old error is cleared in all of
            // them, not just in the one that starts.
            for (auto* instance : instances.live)
                instance->setLastError ({});
        }

        // Not under the instances' lock: starting may wait for a cancelled
        // download to end, and that one may be waiting for the lock.
        const auto path = file.getFullPathName();
        // The callback holds a copy of the path and calls a static method. It must not capture
        // this, because the instance may be destroyed while the download runs.
        QuartzNewsDownload::start ({ endpoint + feedName + ".hbn", connectionTimeoutMilliseconds,
                                     maximumReplyBytes, redirectsToFollow },
                                   [path] (const QuartzNewsDownload::Reply& reply) { finishDownload (path, reply); });
    }

    bool PluginNotifications::isDownloadRunning()
    {
        return QuartzNewsDownload::isRunning();
    }

    //==============================================================================
    // The worker thread, once a download has ended.
    void PluginNotifications::finishDownload (const juce::String& cachePath, const QuartzNewsDownload::Reply& reply)
    {
        juce::String text;
        const auto error = checkReply (reply, text);

        // An empty reply is neither an error nor news: the cache stays as it is, and no fetch time
        // is recorded.
        if (error.isEmpty() && text.isEmpty())
            return;

        // Written before the lock is taken, so the message thread doesn't wait for the disk.
        const bool stored = error.isEmpty() && juce::File (cachePath).replaceWithText (text, false, false, "\r\n");
        auto& instances = getInstances();
        const std::lock_guard<std::mutex> l (instances.lock);

        if (stored)
            instances.lastFetched[cachePath] = juce::Time::getCurrentTime();

        // Holding the lock keeps each instance alive during its turn, since the destructor needs
        // the same lock to take itself off the list.
        for (auto* instance : instances.live)
        {
            if (error.isNotEmpty())
                instance->setLastError (error);
            else if (stored)
                instance->readCache();
        }
    }

    // The error text for a reply that is refused, else empty with the reply's
    // text, which ends at the first zero byte.
    juce::String PluginNotifications::checkReply (const QuartzNewsDownload::Reply& reply, juce::String& text)
    {
        // A reply cut off for its size may be incomplete too, so it is let past this test to get
        // its own message further down.
        if (reply.status == 0 || (! reply.completed && ! reply.tooLarge))
            return connectionFailureText;

        // Comes before the size test, so an oversized 404 page is reported as status 404.
        if (reply.status != httpOk)
            return "The news server answered with status " + juce::String (reply.status) + ".";

        if (reply.tooLarge)
            return "The news reply is too large.";

        // Searches within the body's size only, so a body without a zero byte is taken whole. A
        // text that is refused below is returned itself as the error.
        const auto* bytes = static_cast<const char*> (reply.body.getData());
        const auto length = std::find (bytes, bytes + reply.body.getSize(), '\0') - bytes;
        text = juce::String::fromUTF8 (bytes, (int) length);

        // A server error page or a captive portal's page is no feed.
        if (text.isNotEmpty() && (text.contains ("error") || ! isFeed (text)))
            return text;

        return {};
    }

    bool PluginNotifications::isFeed (const juce::String& text)
    {
        // Text that isn't XML gives no root and so counts as no feed. The tag is compared without
        // regard to case, as in readCache.
        const auto root = SafeFiles::parseXml (text);
        return root != nullptr && root->getTagName().equalsIgnoreCase (feedRootTag);
    }

    //==============================================================================
    juce::File PluginNotifications::getCacheFile() const
    {
        const juce::ScopedLock sl (noticeLock);
        return cacheFile;
    }

    void PluginNotifications::readCache()
    {
        // The file is parsed before noticeLock is taken, so a getter on the message thread doesn't
        // wait for the disk. getCacheFile takes and releases that lock by itself.
        const auto root = SafeFiles::parseXmlFile (getCacheFile());
        const juce::ScopedLock sl (noticeLock);
        notices.clear();

        if (root == nullptr || ! root->getTagName().equalsIgnoreCase (feedRootTag))
            return;

        const auto version = root->getStringAttribute (versionAttribute);
        const auto kind = root->getStringAttribute (kindAttribute);

        // The same or an older version leaves the list empty, as does a missing attribute, whose
        // empty text counts as zeros.
        if (! isNewerVersion (version, ownVersion))
            return;

        notices.add ({ updateTitle + version, updateMessage, accountPage, kind });

        // Set here and reset only by clearNewNotice, so the flag outlasts a refresh that empties
        // the notices.
        if (kind.contains (highlightWord))
            newNotice = 1;
    }

    bool PluginNotifications::isNewerVersion (const juce::String& feedVersion, const juce::String& own)
    {
        auto split = [] (const juce::String& version)
        {
            juce::StringArray parts;

            if (version.isNotEmpty())
                parts.addTokens (version, ".", {});

            return parts;
        };

        auto feedParts = split (feedVersion), ownParts = split (own);

        // After both loops the lists are equally long: "1.4" against "1.4.1" becomes 1.4.0 against
        // 1.4.1.
        while (feedParts.size() < ownParts.size())
            feedParts.add ("0");

        while (ownParts.size() < feedParts.size())
            ownParts.add ("0");

        for (int i = 0; i < feedParts.size(); ++i)
        {
            // Numbers, not text: "1.10" beats "1.9" because 10 > 9, while as text it would sort
            // first. The first differing part decides, so 2.0 beats 1.9.
            const auto a = feedParts[i].getIntValue(), b = ownParts[i].getIntValue();

            if (a != b)
                return a > b;
        }

        return false;
    }

    //==============================================================================
    int PluginNotifications::getNumEntries() const
    {
        const juce::ScopedLock sl (noticeLock);
        return notices.size();
    }

    juce::Array<NotificationRecord> PluginNotifications::getNotices() const
    {
        // The caller gets a copy and can go through it without the lock while the worker rebuilds
        // the original.
        const juce::ScopedLock sl (noticeLock);
        return notices;
    }

    bool PluginNotifications::hasNewNotice() const
    {
        const juce::ScopedLock sl (noticeLock);
        return newNotice != 0;
    }

    void PluginNotifications::clearNewNotice()
    {
        const juce::ScopedLock sl (noticeLock);
        newNotice = 0;
    }

    juce::String PluginNotifications::getLastError() const
    {
        const juce::ScopedLock sl (noticeLock);
        return lastError;
    }

    void PluginNotifications::setLastError (const juce::String& text)
    {
        const juce::ScopedLock sl (noticeLock);
        lastError = text;
    }
}
