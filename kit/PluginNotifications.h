#pragma once

#include "processor/SettingsStore.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace quartz
{
    /** One notice of the news feed. */
    struct NotificationRecord
    {
        juce::String title, message, link, kind;
    };

    /** Fetches the maker's news feed for this product on its own thread,
        keeps the last good reply in a cache file (Temp/News/<product>.hbn)
        and turns a newer version announced there into an update notice.

        The notices and the new-notice flag are shared with the message
        thread under a lock. The download never holds up the host: the
        request gives up after a few seconds without progress, the reply is
        capped in size, and the destructor cancels the request and waits at
        most about a second.

        Only a reply with HTTP status 200 whose text is a feed document (and
        does not contain "error") replaces the cache; anything else leaves
        the cache and the notices as they were.
    */
    class PluginNotifications : public juce::Thread
    {
    public:
        /** The maker's news endpoint; tests give a loopback address instead. */
        static constexpr const char* defaultEndpoint = "https://news.harborline.example/feeds/";

        PluginNotifications (const juce::String& feedName, const juce::String& endpoint = defaultEndpoint);
        ~PluginNotifications() override;

        /** Message thread: empties the notices, shows a fresh enough cache at
            once and starts a download, unless notifications are switched
            off. */
        void refresh();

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
        static constexpr int shutdownWaitMilliseconds = 1000;
        static constexpr int maximumReplyBytes = 64 * 1024;

        /** True when feedVersion is newer than ownVersion, part by part as
            numbers; the shorter version counts as padded with zeros. */
        static bool isNewerVersion (const juce::String& feedVersion, const juce::String& ownVersion);

    private:
        void run() override;
        juce::String download();
        bool isFeed (const juce::String& text) const;
        void setLastError (const juce::String&);

        const juce::String feedName;
        const juce::String endpoint;
        SettingsStore settingsStore { "Corvex", "Harborline" };
        juce::File cacheFile;

        mutable juce::CriticalSection noticeLock;
        juce::String lastError;
        int newNotice = 0;
        juce::Array<NotificationRecord> notices;

        juce::CriticalSection streamLock;
        std::unique_ptr<juce::WebInputStream> stream;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
    };
}
