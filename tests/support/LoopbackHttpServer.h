#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

namespace corvex::test
{
    /** A tiny HTTP server on 127.0.0.1 (a free port) for the news feed: it
        answers every request with the reply set last, accepts and then
        never answers, or drips a reply a byte a second. The only network a
        test may use. */
    class LoopbackHttpServer : private juce::Thread
    {
    public:
        LoopbackHttpServer();
        ~LoopbackHttpServer() override;

        /** Base address to hand to the fetcher in place of the maker's. */
        juce::String getEndpoint() const;

        void answer (int status, const juce::String& body);
        void answerBytes (int status, const juce::MemoryBlock& body);
        /** Accepts connections and reads the request, never answers. */
        void stall();
        /** Answers status 200 with a long body sent one byte a second. */
        void drip();

        int getConnectionCount() const noexcept   { return connections.load(); }
        int getDrippedBytes() const noexcept      { return drippedBytes.load(); }
        juce::String getLastRequestLine() const;

    private:
        void run() override;
        void serve (juce::StreamingSocket&);
        void dripOneByte();

        enum class Mode { answering, stalling, dripping };

        juce::StreamingSocket listener;
        std::atomic<int> connections { 0 }, drippedBytes { 0 };
        std::atomic<Mode> mode { Mode::answering };
        double nextDrip = 0.0;

        juce::CriticalSection lock;
        int status = 200;
        juce::MemoryBlock body;
        juce::String lastRequestLine;
        juce::OwnedArray<juce::StreamingSocket> heldConnections, drippingConnections;
    };

    /** A loopback port whose listener's accept queue is full: a connect to
        it never completes, as to a server that stalls before accepting. */
    class StalledConnectListener
    {
    public:
        StalledConnectListener();
        ~StalledConnectListener();

        juce::String getEndpoint() const;

    private:
        int listenerSocket = -1;
        int port = 0;
        std::vector<int> queued;
    };
}
