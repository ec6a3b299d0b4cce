/*
 * Sends one HTTP request at a time on a worker thread, using a libcurl found at run time instead
 * of one linked in. A first start builds the static Worker, which loads libcurl; its thread then
 * sets up the transfer, drives it in a perform-and-poll loop and hands the reply to the
 * completion. The caller's threads and the worker share a few flags and the current multi handle
 * under one mutex, while a second mutex guards the thread object. Cancelling sets a flag and wakes
 * the poll; the thread is joined later, by the next start or by the destructor.
 */
#include "kit/QuartzNewsDownload.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace quartz
{
    namespace
    {
        // Linux takes at most 15 characters for a thread name and refuses a longer one outright;
        // this has 12.
        const char* const workerThreadName = "HarborlinePN";
        // The longest a wait inside libcurl lasts before the worker looks at
        // its stop flag again, should a wake-up ever be lost.
        constexpr int pollMilliseconds = 1000;
        // As the landed request had it: a reply slower than this many bytes a
        // second for the connection time-out is given up.
        constexpr long lowSpeedBytesPerSecond = 100;
        // One byte each for major, minor and patch, so versions compare as plain integers: 0x57 is
        // 87, and 8.0.0 (0x080000) ranks above it.
        constexpr unsigned int quickExitVersion = 0x075700; // 7.87.0

        /** The few libcurl calls used, looked up in a libcurl this code loads
            itself. Trivially destructible: nothing of it is torn down at exit. */
        struct Curl
        {
            // True only when every pointer below was found; nothing may be called through them
            // otherwise.
            bool loaded = false;
            decltype (&curl_global_init) globalInit = nullptr;
            decltype (&curl_version_info) versionInfo = nullptr;
            decltype (&curl_easy_init) easyInit = nullptr;
            decltype (&curl_easy_setopt) easySetopt = nullptr;
            decltype (&curl_easy_getinfo) easyGetinfo = nullptr;
            decltype (&curl_easy_cleanup) easyCleanup = nullptr;
            decltype (&curl_multi_init) multiInit = nullptr;
            decltype (&curl_multi_add_handle) multiAddHandle = nullptr;
            decltype (&curl_multi_remove_handle) multiRemoveHandle = nullptr;
            decltype (&curl_multi_perform) multiPerform = nullptr;
            decltype (&curl_multi_poll) multiPoll = nullptr;
            decltype (&curl_multi_wakeup) multiWakeup = nullptr;
            decltype (&curl_multi_info_read) multiInfoRead = nullptr;
            decltype (&curl_multi_cleanup) multiCleanup = nullptr;
        };

        template <typename Function>
        bool lookUp (void* library, Function& function, const char* name)
        {
            function = reinterpret_cast<Function> (dlsym (library, name));
            return function != nullptr;
        }

        // Tries each name in turn and keeps the first library that has all the functions, is new
        // enough and initialises. A library that fails any of these is passed over, and when none
        // is left the result has loaded false, which transfer() turns into a failed reply.
        Curl loadCurl()
        {
            for (auto* name : { "libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so" })
            {
                // RTLD_NODELETE: a lookup that a quick-exit cleanup left
                // behind goes on running libcurl's code in its own thread.
                auto* library = dlopen (name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);

                if (library == nullptr)
                    continue;

                Curl curl;
                // The chain stops at the first missing symbol, leaving the later pointers null. An
                // older libcurl without curl_multi_poll or curl_multi_wakeup already drops out
                // here.
                curl.loaded = lookUp (library, curl.globalInit, "curl_global_init")
                           && lookUp (library, curl.versionInfo, "curl_version_info")
                           && lookUp (library, curl.easyInit, "curl_easy_init")
                           && lookUp (library, curl.easySetopt, "curl_easy_setopt")
                           && lookUp (library, curl.easyGetinfo, "curl_easy_getinfo")
                           && lookUp (library, curl.easyCleanup, "curl_easy_cleanup")
                           && lookUp (library, curl.multiInit, "curl_multi_init")
                           && lookUp (library, curl.multiAddHandle, "curl_multi_add_handle")
                           && lookUp (library, curl.multiRemoveHandle, "curl_multi_remove_handle")
                           && lookUp (library, curl.multiPerform, "curl_multi_perform")
                           && lookUp (library, curl.multiPoll, "curl_multi_poll")
                           && lookUp (library, curl.multiWakeup, "curl_multi_wakeup")
                           && lookUp (library, curl.multiInfoRead, "curl_multi_info_read")
                           && lookUp (library, curl.multiCleanup, "curl_multi_cleanup");

                // The order matters: loaded is tested first because versionInfo may be null, and
                // the global set-up runs only for a library that will be used.
                if (curl.loaded && curl.versionInfo (CURLVERSION_NOW)->version_num >= quickExitVersion
                    && curl.globalInit (CURL_GLOBAL_DEFAULT) == CURLE_OK)
                    return curl;
            }

            return {};
        }

        // The load happens once, on the first call, and its outcome is kept even when it failed,
        // so a libcurl installed later is not seen until this code is loaded afresh.
        const Curl& getCurl()
        {
            static const Curl curl = loadCurl();
            return curl;
        }

        // Collects the body for one transfer. It lives on the stack of transfer(), which outlasts
        // the easy handle that points to it.
        struct Sink
        {
            juce::MemoryBlock data;
            size_t maximumBytes = 0;
            bool tooLarge = false;
        };

        // libcurl hands over the body in pieces, and a piece is taken whole or not at all. With a
        // maximum of 100 and 60 bytes held, a piece of 40 fits exactly; one of 50 sets tooLarge,
        // and returning 0 makes libcurl end with a write error. The 60 bytes already held stay in
        // the body.
        size_t writeToSink (char* bytes, size_t size, size_t count, void* user)
        {
            auto& sink = *static_cast<Sink*> (user);
            const auto length = size * count;

            if (sink.data.getSize() + length > sink.maximumBytes)
            {
                sink.tooLarge = true;
                return 0; // ends the transfer
            }

            sink.data.append (bytes, length);
            return length;
        }

        //==============================================================================
        class Worker
        {
        public:
            // libcurl and its TLS library are set up here, on the caller's
            // thread, before this object counts as made: the clean-up that
            // the TLS library registers to run at exit then runs after this
            // destructor has joined the worker, never under its feet.
            Worker()
            {
                getCurl();
                madeWorker = this;
            }

            // Runs when the library is unloaded and when the process exits:
            // afterwards no code of this library may run.
            ~Worker()
            {
                {
                    // Must come before stopAndJoin(). A start() that took the lock earlier has its
                    // request cancelled there; a later one sees the flag and gives up. The other
                    // way round, start() could clear the cancelled flag in between and the join
                    // would sit through a whole request.
                    const std::lock_guard<std::mutex> l (lock);
                    unloading = true;
                }

                stopAndJoin();
                madeWorker = nullptr;
            }

            /** The worker once the first request has made it: instances
                that never download load no libcurl. */
            static std::atomic<Worker*> madeWorker;

            // Refuses while a request is live, but waits for one that was cancelled. The join is
            // done holding joinLock alone, because the ending thread needs lock to finish.
            bool start (const QuartzNewsDownload::Request& request, QuartzNewsDownload::Completion completion)
            {
                if (isRunning())
                    return false;

                // A cancelled request is ending within moments: wait for it,
                // so that one runs at a time.
                const std::lock_guard<std::mutex> j (joinLock);
                cancel();

                // A thread that ended by itself is still joinable until joined, and assigning over
                // a joinable std::thread terminates the process.
                if (thread.joinable())
                    thread.join();

                const std::lock_guard<std::mutex> l (lock);

                // Checked under the same lock that the destructor sets it under, so no thread can
                // be started once the destructor has passed that point.
                if (unloading)
                    return false;

                running = true;
                cancelled = false;
                // The lambda copies the request and the completion, as the thread outlives this
                // call. The flags are set before the thread exists, so it cannot see the cancelled
                // state of its predecessor.
                thread = std::thread ([this, request, completion] { run (request, completion); });
                return true;
            }

            bool isRunning()
            {
                const std::lock_guard<std::mutex> l (lock);
                return running && ! cancelled;
            }

            // Leaves running true, since the thread is still ending. With nothing running it does
            // no harm: start() clears the flag again. The wake-up is sent with the lock held so
            // that transfer() cannot free the handle meanwhile.
            void cancel()
            {
                const std::lock_guard<std::mutex> l (lock);
                cancelled = true;

                if (multi != nullptr)
                    getCurl().multiWakeup (multi);
            }

        private:
            // Cancels before taking joinLock, and lets go of lock before joining, as run() takes
            // it at its end.
            void stopAndJoin()
            {
                cancel();
                const std::lock_guard<std::mutex> j (joinLock);

                if (thread.joinable())
                    thread.join();
            }

            bool isCancelled()
            {
                const std::lock_guard<std::mutex> l (lock);
                return cancelled;
            }

            // The completion is called without the lock, so it may call isRunning() itself. As
            // running drops only afterwards, a start() made directly from the completion of a live
            // request returns false.
            void run (const QuartzNewsDownload::Request& request, const QuartzNewsDownload::Completion& completion)
            {
                pthread_setname_np (pthread_self(), workerThreadName);
                const auto reply = transfer (request);

                if (! isCancelled())
                    completion (reply);

                const std::lock_guard<std::mutex> l (lock);
                running = false;
            }

            // Ends in a reply whatever goes wrong: without libcurl, or if the set-up fails, the
            // defaults stand (not completed, status 0) and the completion still hears of it.
            QuartzNewsDownload::Reply transfer (const QuartzNewsDownload::Request& request)
            {
                QuartzNewsDownload::Reply reply;
                const auto& curl = getCurl();

                if (! curl.loaded)
                    return reply;

                auto* easy = curl.easyInit();
                auto* newMulti = curl.multiInit();
                Sink sink;
                sink.maximumBytes = (size_t) request.maximumBytes;

                if (easy != nullptr && newMulti != nullptr && setOptions (curl, easy, request, sink)
                    && curl.multiAddHandle (newMulti, easy) == CURLM_OK)
                {
                    {
                        // From here cancel() can wake the poll. A cancel that came earlier found
                        // no handle, but perform() reads the flag before its first step.
                        const std::lock_guard<std::mutex> l (lock);
                        multi = newMulti;
                    }

                    const auto result = perform (curl, newMulti);

                    {
                        // Withdrawn before the clean-up below, so that cancel() never wakes a
                        // freed handle.
                        const std::lock_guard<std::mutex> l (lock);
                        multi = nullptr;
                    }

                    // libcurl writes a long through this pointer, so status has to stay a long.
                    curl.easyGetinfo (easy, CURLINFO_RESPONSE_CODE, &reply.status);
                    // Speaks of the transfer, not the answer: a 404 received in full is completed
                    // too, so the status needs its own check. A body that was too large gives
                    // completed false and tooLarge true.
                    reply.completed = result == CURLE_OK;
                    reply.tooLarge = sink.tooLarge;
                    reply.body = std::move (sink.data);
                    // libcurl wants this order: take the easy handle out of the multi, clean it
                    // up, then clean up the multi.
                    curl.multiRemoveHandle (newMulti, easy);
                }

                if (easy != nullptr)
                    curl.easyCleanup (easy);

                if (newMulti != nullptr)
                    curl.multiCleanup (newMulti);

                return reply;
            }

            // Stops at the first option refused, and then no request is made. The setter is
            // variadic and converts nothing, so numeric options must be passed as long, hence 1L
            // and the casts. libcurl copies the URL and user agent but keeps only a pointer to the
            // post data, which must therefore outlive the transfer, as a literal does.
            static bool setOptions (const Curl& curl, CURL* easy, const QuartzNewsDownload::Request& request, Sink& sink)
            {
                // Rounds up to whole seconds, the unit of the low-speed limit: 1500 ms gives 2499
                // / 1000 = 2, where plain division would give 1.
                const auto seconds = (long) (request.connectionTimeoutMilliseconds + 999) / 1000;
                const auto userAgent = juce::String ("curl/") + curl.versionInfo (CURLVERSION_NOW)->version;

                // Without the quick exit, ending the request could wait for a
                // stuck lookup: no request then.
                return curl.easySetopt (easy, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK
                    && curl.easySetopt (easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
                    && curl.easySetopt (easy, CURLOPT_URL, request.url.toRawUTF8()) == CURLE_OK
                    && curl.easySetopt (easy, CURLOPT_POSTFIELDSIZE, 0L) == CURLE_OK
                    && curl.easySetopt (easy, CURLOPT_POSTFIELDS, "") == CURLE_OK
                    && curl.easySetopt (easy, CURLOPT_USERAGENT, userAgent.toRawUTF8()) == CURLE_OK
                    && curl.easySetopt (easy, CURLOPT_FOLLOWLOCATION, request.redirectsToFollow > 0 ? 1L : 0L) == CURLE_OK
                    && curl.easySetopt (easy, CURLOPT_MAXREDIRS, (long) request.redirectsToFollow) == CURLE_OK
                    && curl.easySetopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) request.connectionTimeoutMilliseconds) == CURLE_OK
                    && curl.easySetopt (easy, CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytesPerSecond) == CURLE_OK
                    && curl.easySetopt (easy, CURLOPT_LOW_SPEED_TIME, seconds) == CURLE_OK
                    && curl.easySetopt (easy, CURLOPT_WRITEFUNCTION, writeToSink) == CURLE_OK
                    && curl.easySetopt (easy, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
            }

            // Runs the transfer to its end on the worker thread, looking at the cancelled flag
            // once a round. A cancel is reported as an aborted transfer, so the reply is not
            // completed.
            CURLcode perform (const Curl& curl, CURLM* handle)
            {
                while (! isCancelled())
                {
                    int stillRunning = 0;

                    if (curl.multiPerform (handle, &stillRunning) != CURLM_OK)
                        return CURLE_FAILED_INIT;

                    int messagesLeft = 0;

                    // Read before the stillRunning test: a finished transfer also leaves
                    // stillRunning at 0, and its real result would be lost as a failure.
                    while (auto* message = curl.multiInfoRead (handle, &messagesLeft))
                        if (message->msg == CURLMSG_DONE)
                            return message->data.result;

                    // Nothing runs and no result came: without this the loop would go on until
                    // cancelled.
                    if (stillRunning == 0)
                        return CURLE_FAILED_INIT;

                    // Sleeps until there is network activity, a wake-up or the time limit. A
                    // wake-up sent just before this call is remembered by libcurl and ends it at
                    // once.
                    curl.multiPoll (handle, nullptr, 0, pollMilliseconds, nullptr);
                }

                return CURLE_ABORTED_BY_CALLBACK;
            }

            // lock guards the flags and multi; joinLock guards thread. Where both are held,
            // joinLock is taken first; keep that order, or two threads can block each other.
            std::mutex lock, joinLock;
            bool running = false, cancelled = false, unloading = false;
            // Borrowed from transfer(), which owns it; not null only while perform() runs.
            CURLM* multi = nullptr;
            std::thread thread;
        };

        std::atomic<Worker*> Worker::madeWorker { nullptr };

        // Made on the first call and destroyed at exit or unload, which is what stops the thread.
        Worker& makeWorker()
        {
            static Worker worker;
            return worker;
        }
    }

    //==============================================================================
    bool QuartzNewsDownload::start (const Request& request, Completion completion)
    {
        return makeWorker().start (request, std::move (completion));
    }

    bool QuartzNewsDownload::isRunning()
    {
        // Goes through the pointer, not makeWorker(), so that merely asking does not load libcurl.
        // Null means no request was ever started, hence not running.
        auto* worker = Worker::madeWorker.load();
        return worker != nullptr && worker->isRunning();
    }

    void QuartzNewsDownload::cancel()
    {
        if (auto* worker = Worker::madeWorker.load())
            worker->cancel();
    }
}
