// A stand-in for the plug-in file in the unload tests: the product's news
// fetcher inside a library the probe can load and unload, pointed at a
// loopback server. Opening one is an instance whose editor has been opened.
#include "kit/PluginNotifications.h"

extern "C" __attribute__ ((visibility ("default"))) void* corvex_news_open (const char* endpoint)
{
    auto* fetcher = new quartz::PluginNotifications ("Corvex", endpoint);
    fetcher->refresh();
    fetcher->startDownloadForEditor();
    return fetcher;
}

extern "C" __attribute__ ((visibility ("default"))) void corvex_news_close (void* fetcher)
{
    delete static_cast<quartz::PluginNotifications*> (fetcher);
}
