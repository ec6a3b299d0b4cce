#pragma once

#include "kit/QuartzNewsDownload.h"
#include "processor/SettingsStore.h"

#include <juce_core/juce_core.h>

namespace quartz
{
    /** One notice of the news feed. */
    struct NotificationRecord
    {
        juce::String title, message, link, kind;
    };

    /** Keeps the maker's news feed for this product: the last good reply is
        cached in a file (Temp/News/<product>.hbn) and a newer version
        announced there becomes an update notice.

        Creating, using and destroying one makes no network request: the
        download starts when an editor opens. It is the process's one
        download (QuartzNewsDownload), shared by every instance: while it
        runs no other starts, and when it ends every live instance re-reads
        the cache. The destructor never waits for the network; the last
        instance to go abandons a running download.

        Only a reply with HTTP status 200 whose text is a feed document (and
        does not contain "error") replaces the cache; anything else leaves
        the cache and the notices as they were. The notices and the
        new-notice flag are shared with the message thread under a lock.
    */
    class PluginNotifications
    {
    public:
        /** The maker's news endpoint; tests give a loopback address instead. */
        static constexpr const char* defaultEndpoint = "https://news.harborline.example/feeds/";

        PluginNotifications (const juce::String& feedName, const juce::String& endpoint = defaultEndpoint);
        ~PluginNotifications();

        /** Message thread: empties the notices and shows a fresh enough cache
            at once, unless notifications are switched off. No network. */
        void refresh();

        /** Message thread, as an editor opens: starts the download, unless
            this process already fetched the feed into this cache within
            cacheHours. */
        void startDownloadForEditor();

        /** Message thread: starts the download unless notifications are
            switched off or a download is running. */
        void startDownload();

        /** True while the process's download runs. */
        static bool isDownloadRunning();

        /** Rebuilds the notices from the cache file. */
        void readCache();

        int getNumEntries() const;
        juce::Array<NotificationRecord> getNotices() const;
        bool hasNewNotice() const;
        void clearNewNotice();
        juce::String getLastError() const;

        /** The maker-wide switch of the options menu (bool, default on). */
        static constexpr const char* switchKey = "HB-pn1";
        static constexpr const char* feedRootTag = "HarborlineNews";
        static constexpr const char* versionAttribute = "version";
        static constexpr const char* kindAttribute = "kind";
        static constexpr const char* highlightWord = "important";
        static constexpr const char* connectionFailureText = "The news server could not be reached.";
        static constexpr const char* accountPage = "https://www.harborline.example/account/?source=pni";
        static constexpr double cacheHours = 36.0;
        static constexpr int connectionTimeoutMilliseconds = 3000;
        static constexpr int maximumReplyBytes = 64 * 1024;

        /** True when feedVersion is newer than ownVersion, part by part as
            numbers; the shorter version counts as padded with zeros. */
        static bool isNewerVersion (const juce::String& feedVersion, const juce::String& ownVersion);

    private:
        bool isSwitchedOn();
        void beginDownload();
        static void finishDownload (const juce::String& cachePath, const QuartzNewsDownload::Reply&);
        static juce::String checkReply (const QuartzNewsDownload::Reply&, juce::String& text);
        static bool isFeed (const juce::String& text);
        juce::File getCacheFile() const;
        void setLastError (const juce::String&);

        const juce::String feedName;
        const juce::String endpoint;
        SettingsStore settingsStore { "Corvex", "Harborline" };

        mutable juce::CriticalSection noticeLock;
        juce::File cacheFile;
        juce::String lastError;
        int newNotice = 0;
        juce::Array<NotificationRecord> notices;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
    };
}
