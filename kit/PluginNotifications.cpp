#include "kit/PluginNotifications.h"

#include "processor/QuartzSafeFiles.h"

namespace quartz
{
    namespace
    {
        const char* const fetcherThreadName = "HarborlinePN";
        const char* const ownVersion = JucePlugin_VersionString;
        const char* const updateTitle = "New Version Available: v.";
        const char* const updateMessage = "Log in to your account to download the new version.";
        constexpr int redirectsToFollow = 5;
        constexpr int httpOk = 200;
    }

    PluginNotifications::PluginNotifications (const juce::String& name, const juce::String& newsEndpoint)
        : juce::Thread (fetcherThreadName),
          feedName (name),
          endpoint (newsEndpoint)
    {
    }

    PluginNotifications::~PluginNotifications()
    {
        // A stalled server must not hold up the host that unloads us: the
        // request is cancelled and the wait is bounded.
        signalThreadShouldExit();

        {
            const juce::ScopedLock sl (streamLock);

            if (stream != nullptr)
                stream->cancel();
        }

        stopThread (shutdownWaitMilliseconds);
    }

    //==============================================================================
    void PluginNotifications::refresh()
    {
        {
            const juce::ScopedLock sl (noticeLock);
            notices.clear();
        }

        settingsStore.loadMakerSettings (true);
        settingsStore.loadProductSettings (true);

        if (! settingsStore.getMakerBool (switchKey, true))
            return;

        // The running download reads the file; its path never changes.
        if (! isThreadRunning())
            cacheFile = juce::File (settingsStore.getNewsCacheFile());

        if (cacheFile.exists())
        {
            const auto age = juce::Time::getCurrentTime() - cacheFile.getLastModificationTime();

            if (age.inHours() <= cacheHours)
                readCache();
        }
        else
        {
            cacheFile.create();
        }

        startThread();
    }

    //==============================================================================
    void PluginNotifications::run()
    {
        setLastError ({});
        const auto reply = download();

        if (reply.isEmpty() || threadShouldExit())
            return;

        // A server error page or a captive portal's page is no feed.
        if (reply.contains ("error") || ! isFeed (reply))
        {
            setLastError (reply);
            return;
        }

        if (! cacheFile.replaceWithText (reply, false, false, "\r\n"))
            return;

        readCache();
    }

    juce::String PluginNotifications::download()
    {
        const juce::URL address (endpoint + feedName + ".hbn");

        {
            const juce::ScopedLock sl (streamLock);

            if (threadShouldExit())
                return {};

            stream = std::make_unique<juce::WebInputStream> (address, true);
            stream->withConnectionTimeout (connectionTimeoutMilliseconds)
                .withNumRedirectsToFollow (redirectsToFollow);
        }

        const auto connected = stream->connect (nullptr);

        if (threadShouldExit())
            return {};

        // Without a reply curl still "connects", with no status.
        if (! connected || stream->getStatusCode() == 0)
        {
            setLastError (connectionFailureText);
            return {};
        }

        if (stream->getStatusCode() != httpOk)
        {
            setLastError ("The news server answered with status " + juce::String (stream->getStatusCode()) + ".");
            return {};
        }

        juce::MemoryBlock data;
        char buffer[4096];

        while (! stream->isExhausted() && ! threadShouldExit())
        {
            const auto bytesRead = stream->read (buffer, (int) sizeof (buffer));

            if (bytesRead <= 0)
                break;

            data.append (buffer, (size_t) bytesRead);

            if (data.getSize() > (size_t) maximumReplyBytes)
            {
                setLastError ("The news reply is too large.");
                return {};
            }
        }

        if (threadShouldExit())
            return {};

        // The text ends at the first zero byte.
        const auto* bytes = static_cast<const char*> (data.getData());
        const auto length = std::find (bytes, bytes + data.getSize(), '\0') - bytes;
        return juce::String::fromUTF8 (bytes, (int) length);
    }

    bool PluginNotifications::isFeed (const juce::String& text) const
    {
        const auto root = SafeFiles::parseXml (text);
        return root != nullptr && root->getTagName().equalsIgnoreCase (feedRootTag);
    }

    //==============================================================================
    void PluginNotifications::readCache()
    {
        const auto root = SafeFiles::parseXml (SafeFiles::readRegularFileAsText (cacheFile));
        const juce::ScopedLock sl (noticeLock);
        notices.clear();

        if (root == nullptr || ! root->getTagName().equalsIgnoreCase (feedRootTag))
            return;

        const auto version = root->getStringAttribute (versionAttribute);
        const auto kind = root->getStringAttribute (kindAttribute);

        if (! isNewerVersion (version, ownVersion))
            return;

        notices.add ({ updateTitle + version, updateMessage, accountPage, kind });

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

        while (feedParts.size() < ownParts.size())
            feedParts.add ("0");

        while (ownParts.size() < feedParts.size())
            ownParts.add ("0");

        for (int i = 0; i < feedParts.size(); ++i)
        {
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
