#include "support/LoopbackHttpServer.h"

namespace corvex::test
{
LoopbackHttpServer::LoopbackHttpServer()
    : juce::Thread ("LoopbackHttpServer")
{
    listener.createListener (0, "127.0.0.1");
    startThread();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    signalThreadShouldExit();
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
    const juce::ScopedLock sl (lock);
    status = newStatus;
    body = bytes;
    stalling = false;
}

void LoopbackHttpServer::stall()
{
    stalling = true;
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
        if (listener.waitUntilReady (true, 20) != 1)
            continue;

        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

        if (connection == nullptr)
            continue;

        ++connections;
        serve (*connection);

        if (stalling)
        {
            const juce::ScopedLock sl (lock);
            heldConnections.add (connection.release());
        }
    }

    const juce::ScopedLock sl (lock);
    heldConnections.clear();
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
        const auto bytesRead = connection.read (buffer, (int) sizeof (buffer), false);

        if (bytesRead <= 0)
            break;

        request.write (buffer, (size_t) bytesRead);
    }

    juce::MemoryBlock reply;
    {
        const juce::ScopedLock sl (lock);
        lastRequestLine = request.toString().upToFirstOccurrenceOf ("\r\n", false, false);

        if (stalling)
            return;

        const auto header = "HTTP/1.1 " + juce::String (status) + (status == 200 ? " OK" : " Not OK")
                          + "\r\nContent-Type: text/xml\r\nContent-Length: " + juce::String ((int) body.getSize())
                          + "\r\nConnection: close\r\n\r\n";
        reply.append (header.toRawUTF8(), header.getNumBytesAsUTF8());
        reply.append (body.getData(), body.getSize());
    }

    connection.write (reply.getData(), (int) reply.getSize());
}
}
