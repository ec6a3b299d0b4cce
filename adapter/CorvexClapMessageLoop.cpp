/*
 * Lets the host's timer, fd events and main-thread callbacks drive JUCE's event loop. start()
 * takes over the message thread and asks for a callback, connect() registers the timer and fds,
 * and stop() undoes both. In between, onTimer() dispatches pending messages, onFd() runs the
 * callback of one fd, and syncFds() keeps the host's fd set equal to JUCE's.
 */
#include "CorvexClapMessageLoop.h"

#include <algorithm>

CorvexClapMessageLoop::~CorvexClapMessageLoop()
{
    stop();
}

void CorvexClapMessageLoop::start()
{
    if (started)
        return;

    started = true;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    host.requestCallback();
}

void CorvexClapMessageLoop::connect()
{
    if (! started || connected)
        return;

    // Set before the dispatch below, so that fds JUCE adds on this thread while handling those
    // messages reach syncFds() through fdCallbacksChanged().
    connected = true;
    if (host.timerSupport != nullptr)
    {
        clap_id id = CLAP_INVALID_ID;
        if (host.timerSupport->register_timer (host.get(), timerPeriodMs, &id))
            timerId = id;
        else
            host.logMessage (CLAP_LOG_WARNING, "the host refused a timer: JUCE messages wait for fd events");
    }

    syncFds();
    dispatchPendingMessages();
}

void CorvexClapMessageLoop::stop()
{
    if (! started)
        return;

    // Clearing the flags first turns late onTimer(), onFd() and onMainThread() calls into no-ops,
    // and a second stop() too.
    started = false;
    connected = false;
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);

    // A valid timerId exists only if timerSupport was there to give it, so no null test is needed;
    // registeredFds vouches for posixFdSupport in the same way.
    if (timerId != CLAP_INVALID_ID)
        host.timerSupport->unregister_timer (host.get(), timerId);
    timerId = CLAP_INVALID_ID;

    for (auto fd : registeredFds)
        host.posixFdSupport->unregister_fd (host.get(), fd);
    registeredFds.clear();
}

void CorvexClapMessageLoop::onTimer (clap_id id)
{
    if (started && id == timerId)
        dispatchPendingMessages();
}

void CorvexClapMessageLoop::onFd (int fd)
{
    if (started)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void CorvexClapMessageLoop::onMainThread()
{
    if (! started)
        return;

    if (! connected)
    {
        // Cleared before connect() reads the fd set: a change announced during connect() sets the
        // flag again and is handled by the next callback.
        fdsChangedElsewhere = false;
        connect();
    }
    else if (fdsChangedElsewhere.exchange (false))
    {
        syncFds();
    }
}

void CorvexClapMessageLoop::dispatchPendingMessages()
{
    // Bounded, so a callback that keeps re-posting itself cannot hold the
    // host's main thread forever; the rest waits for the next tick.
    for (int i = 0; i < 256; ++i)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

void CorvexClapMessageLoop::fdCallbacksChanged()
{
    // The host's fd calls are main-thread only, and allowed only once
    // connected: connect() registers the whole set itself.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (connected)
            syncFds();
        return;
    }

    // The flag must be set before the callback is requested, or onMainThread() could run first and
    // find nothing to do.
    fdsChangedElsewhere = true;
    host.requestCallback();
}

void CorvexClapMessageLoop::syncFds()
{
    if (host.posixFdSupport == nullptr)
        return;

    auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
    // binary_search below needs sorted input. With 5 and 7 registered and 7 and 9 wanted, 5 is
    // unregistered, 7 is left alone and 9 is added.
    std::sort (wanted.begin(), wanted.end());

    for (auto it = registeredFds.begin(); it != registeredFds.end();)
    {
        if (std::binary_search (wanted.begin(), wanted.end(), *it))
        {
            ++it;
            continue;
        }

        host.posixFdSupport->unregister_fd (host.get(), *it);
        it = registeredFds.erase (it);
    }

    for (auto fd : wanted)
    {
        if (std::find (registeredFds.begin(), registeredFds.end(), fd) != registeredFds.end())
            continue;

        // Only accepted fds are recorded, so stop() never unregisters a refused one, and the next
        // sync offers it again.
        if (host.posixFdSupport->register_fd (host.get(), fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
            registeredFds.push_back (fd);
        else
            host.logMessage (CLAP_LOG_WARNING, "the host refused one of JUCE's file descriptors");
    }
}
