/*
 * Gives tests a local HTTP peer that answers, stays silent or trickles its reply, and a second
 * peer whose port never completes a connection. In the first, one background thread accepts, reads
 * and replies to connections in turn, while the test's thread changes the mode and the reply; a
 * lock guards the reply, the last request line and the kept connections. The second needs no
 * thread: its constructor fills the listener's queue and leaves it full.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvex::test
{
LoopbackHttpServer::LoopbackHttpServer()
    : juce::Thread ("LoopbackHttpServer")
{
    // Port 0 lets the system choose a free one, which getEndpoint() reads back. The listener is
    // bound before the thread starts, because run() uses it at once.
    listener.createListener (0, "127.0.0.1");
    startThread();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    signalThreadShouldExit();
    // The thread's waits last 20 ms and 200 ms, so it normally notices the exit flag well within
    // this limit. The listener is closed only after that.
    stopThread (2000);
    listener.close();
}

juce::String LoopbackHttpServer::getEndpoint() const
{
    return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/feeds/";
}

void LoopbackHttpServer::answer (int newStatus, const juce::String& text)
{
    answerBytes (newStatus, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

void LoopbackHttpServer::answerBytes (int newStatus, const juce::MemoryBlock& bytes)
{
    // Status and body change under the lock that serve() holds while building a reply, so one
    // reply cannot mix an old status with a new body.
    const juce::ScopedLock sl (lock);
    status = newStatus;
    body = bytes;
    mode = Mode::answering;
}

void LoopbackHttpServer::stall()
{
    // Connections already held stay held if the mode changes later; they are freed when the thread
    // ends.
    mode = Mode::stalling;
}

void LoopbackHttpServer::drip()
{
    mode = Mode::dripping;
}

juce::String LoopbackHttpServer::getLastRequestLine() const
{
    const juce::ScopedLock sl (lock);
    return lastRequestLine;
}

void LoopbackHttpServer::run()
{
    while (! threadShouldExit())
    {
        dripOneByte();

        // The short timeout keeps the loop turning when nobody connects, so drips go out on time
        // and the exit flag is seen.
        if (listener.waitUntilReady (true, 20) != 1)
            continue;

        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

        if (connection == nullptr)
            continue;

        ++connections;
        serve (*connection);

        const juce::ScopedLock sl (lock);

        // Ownership moves to a list so that the socket stays open and the client keeps waiting. An
        // answered connection is closed when the pointer goes out of scope.
        if (mode == Mode::stalling)
            heldConnections.add (connection.release());
        else if (mode == Mode::dripping)
            drippingConnections.add (connection.release());
    }

    const juce::ScopedLock sl (lock);
    heldConnections.clear();
    drippingConnections.clear();
}

void LoopbackHttpServer::dripOneByte()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const juce::ScopedLock sl (lock);

    if (drippingConnections.isEmpty() || now < nextDrip)
        return;

    // One timer serves all dripping connections. It counts from now, so a late drip is not
    // followed by a burst.
    nextDrip = now + 1000.0;

    // A client that went away must not raise SIGPIPE in the test.
    for (auto* connection : drippingConnections)
        if (::send (connection->getRawSocketHandle(), " ", 1, MSG_NOSIGNAL) == 1)
            ++drippedBytes;
}

void LoopbackHttpServer::serve (juce::StreamingSocket& connection)
{
    juce::MemoryOutputStream request;

    // The headers end with an empty line; POST bodies of the fetcher are empty.
    while (! threadShouldExit() && ! request.toString().contains ("\r\n\r\n"))
    {
        if (connection.waitUntilReady (true, 200) != 1)
            break;

        char buffer[1024];
        // With false the call returns what has arrived instead of waiting for the buffer to fill.
        const auto bytesRead = connection.read (buffer, (int) sizeof (buffer), false);

        if (bytesRead <= 0)
            break;

        request.write (buffer, (size_t) bytesRead);
    }

    juce::MemoryBlock reply;
    {
        const juce::ScopedLock sl (lock);
        // Recorded before the mode is looked at, so requests that get no answer are recorded too.
        lastRequestLine = request.toString().upToFirstOccurrenceOf ("\r\n", false, false);

        if (mode == Mode::stalling)
            return;

        if (mode == Mode::dripping)
        {
            // At a byte a second the promised 100000 bytes would take more than 27 hours, so the
            // client sees a reply that keeps moving but does not finish.
            const juce::String header ("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 100000\r\n\r\n");
            connection.write (header.toRawUTF8(), (int) header.getNumBytesAsUTF8());
            nextDrip = juce::Time::getMillisecondCounterHiRes() + 1000.0;
            return;
        }

        const auto header = "HTTP/1.1 " + juce::String (status) + (status == 200 ? " OK" : " Not OK")
                          + "\r\nContent-Type: text/xml\r\nContent-Length: " + juce::String ((int) body.getSize())
                          + "\r\nConnection: close\r\n\r\n";
        reply.append (header.toRawUTF8(), header.getNumBytesAsUTF8());
        reply.append (body.getData(), body.getSize());
    }

    // Written after the lock is released, so a slow client does not block a test calling answer().
    connection.write (reply.getData(), (int) reply.getSize());
}
}

namespace corvex::test
{
StalledConnectListener::StalledConnectListener()
{
    listenerSocket = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);

    // The port in the address is 0, so bind() picks one and getsockname() reports it. On failure
    // the port stays 0 and no clients are queued.
    if (::bind (listenerSocket, reinterpret_cast<sockaddr*> (&address), length) != 0
        || ::listen (listenerSocket, 0) != 0
        || ::getsockname (listenerSocket, reinterpret_cast<sockaddr*> (&address), &length) != 0)
        return;

    port = ntohs (address.sin_port);

    // A queue of length 0 holds one connection; the ones after it are dropped
    // at their first packet, so their connects never complete.
    for (int i = 0; i < 2; ++i)
    {
        // Non-blocking, since a connect that never completes would otherwise hang this
        // constructor.
        const auto client = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect (client, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        queued.push_back (client);
    }

    // Gives the connects time to fill the queue before a test tries its own.
    juce::Thread::sleep (50);
}

StalledConnectListener::~StalledConnectListener()
{
    for (auto client : queued)
        ::close (client);

    if (listenerSocket >= 0)
        ::close (listenerSocket);
}

juce::String StalledConnectListener::getEndpoint() const
{
    return "http://127.0.0.1:" + juce::String (port) + "/feeds/";
}
}
