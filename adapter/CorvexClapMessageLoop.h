#pragma once

#include "CorvexClapHost.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

// JUCE's hooks for hosts that run its event loop. The module header leaves
// this one out (it has no include guard, so only this header includes it).
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace juce
{
// Part of juce_events on Linux, declared only inside it: dispatches what is
// pending on JUCE's fds; false when nothing was.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Runs JUCE's message loop on the host's main thread.

    JUCE has no thread of its own inside a plug-in: timers, AsyncUpdaters,
    callAsync and X11 input all arrive through the file descriptors of its
    event loop. A host timer dispatches whatever is pending, and every JUCE
    fd is handed to the host's own poll loop so input is handled promptly.
    The fd set follows JUCE's (the X11 connection opens with the first
    window).

    The host learns of the plug-in's timer and fd support only once init has
    returned, so a host that follows the CLAP rules refuses (or aborts on)
    registrations made inside init. start() therefore only asks for a main
    thread callback; the timer and fds are registered in connect(), from
    the first on_main_thread (or the first main-thread call that needs the
    loop). Messages posted before then wait in JUCE's queue and are
    dispatched as soon as the host drives the loop.
*/
class CorvexClapMessageLoop : private juce::LinuxEventLoopInternal::Listener
{
public:
    explicit CorvexClapMessageLoop (const CorvexClapHost& hostToUse) : host (hostToUse) {}
    ~CorvexClapMessageLoop() override;

    // Main thread, from init: makes it JUCE's message thread and asks the
    // host for a main-thread callback. Registers nothing with the host yet.
    void start();
    // Main thread, after init: registers the timer and fds once and
    // dispatches what waited for them. Does nothing after the first time.
    void connect();
    // Main thread: unregisters everything from the host.
    void stop();

    // True when the host drives the loop (timer or fds): without it nothing
    // that waits for a JUCE message may be started.
    bool isDriven() const noexcept { return timerId != CLAP_INVALID_ID || ! registeredFds.empty(); }

    void onTimer (clap_id id);
    void onFd (int fd);
    // Main thread, from the host's on_main_thread: connects, and catches up
    // with fd changes that JUCE announced on another thread.
    void onMainThread();

    static constexpr uint32_t timerPeriodMs = 20;

private:
    void fdCallbacksChanged() override;
    void syncFds();
    static void dispatchPendingMessages();

    const CorvexClapHost& host;
    bool started = false;
    bool connected = false; // main thread only
    clap_id timerId = CLAP_INVALID_ID;
    std::vector<int> registeredFds;
    std::atomic<bool> fdsChangedElsewhere { false };
};
