#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quartz
{
    /** The process's one HTTP request at a time, made on a worker thread of
        its own through libcurl's multi interface, so that nothing a stalled
        network does ever holds up the host.

        The worker waits in curl_multi_poll, which cancel() ends at once, and
        the request is made with CURLOPT_QUICK_EXIT, so that ending it never
        waits for a name lookup stuck in libcurl's resolver thread; libcurl is
        loaded once and never unloaded, as that lookup may end long after the
        library holding this code has gone. When this library is unloaded, or
        the process exits, the worker is stopped and joined (a matter of
        moments), so none of this code runs afterwards.

        Without libcurl 7.87 or later the request fails at once, as if no
        server answered.
    */
    class QuartzNewsDownload
    {
    public:
        struct Request
        {
            juce::String url;               // an HTTP POST with an empty body
            int connectionTimeoutMilliseconds = 0;
            int maximumBytes = 0;
            int redirectsToFollow = 0;
        };

        struct Reply
        {
            bool completed = false;         // a whole reply arrived
            long status = 0;                // the HTTP status, 0 when no server answered
            bool tooLarge = false;          // the body passed maximumBytes
            juce::MemoryBlock body;
        };

        /** Called on the worker thread when the request has ended, unless it
            was cancelled first. */
        using Completion = std::function<void (const Reply&)>;

        /** Starts the request; false, doing nothing, while one runs. */
        static bool start (const Request&, Completion);

        /** True from start until the completion has returned; false once
            cancelled (that request ends unheard, and start waits for it). */
        static bool isRunning();

        /** Asks the running request to end soon, without its completion;
            returns at once. */
        static void cancel();
    };
}
