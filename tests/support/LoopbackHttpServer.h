#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace corvex::test
{
    /** A tiny HTTP server on 127.0.0.1 (a free port) for the news feed: it
        answers every request with the reply set last, or accepts and then
        never answers. The only network a test may use. */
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

        int getConnectionCount() const noexcept   { return connections.load(); }
        juce::String getLastRequestLine() const;

    private:
        void run() override;
        void serve (juce::StreamingSocket&);

        juce::StreamingSocket listener;
        std::atomic<int> connections { 0 };
        std::atomic<bool> stalling { false };

        juce::CriticalSection lock;
        int status = 200;
        juce::MemoryBlock body;
        juce::String lastRequestLine;
        juce::OwnedArray<juce::StreamingSocket> heldConnections;
    };
}
