#pragma once

// The state behind one PluginInstance, shared by the files that implement
// it by concern: HostExtensions (the clap_host_t and the small extensions),
// HostThreadChecks, HostEventLists, HostTimers, HostFds, HostStateStreams,
// HostGui, PluginQueries (the plug-in's params, ports, render and latency)
// and PluginInstance (life cycle, process, main loop). Private to the host
// library.

#include "PluginInstance.h"

#include "adapter/ClapExtensions.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvex::host
{

using Clock = std::chrono::steady_clock;

inline std::string safe (const char* text) { return text != nullptr ? text : ""; }

// One queued event, copied byte for byte (8-byte aligned storage is enough
// for every CLAP event).
struct QueuedEvent
{
    std::vector<uint64_t> storage;

    explicit QueuedEvent (const clap_event_header_t& event);
    const clap_event_header_t* header() const
    {
        return reinterpret_cast<const clap_event_header_t*> (storage.data());
    }
};

clap_event_transport_t toClapTransport (const Transport& transport, uint32_t time);
// Moves a playing transport on by one block.
void advanceTransport (Transport& transport, uint32_t frames, double sampleRate);

//==============================================================================
struct PluginInstance::Impl
{
    std::shared_ptr<PluginLibrary> library;
    HostOptions options;
    clap_host_t host {};
    const clap_plugin_t* plugin = nullptr;
    bool creating = false, initialising = false;

    bool active = false, processing = false;
    double sampleRate = 0.0;
    uint32_t maxFrames = 0;
    int64_t steadyTime = 0;
    std::optional<Transport> transport;

    // Thread-check: the creating thread is the main thread; the thread
    // inside process/start/stop is the audio thread for that time.
    std::thread::id mainThread;
    std::atomic<bool> inAudioContext { false };
    std::atomic<std::thread::id> audioThread {};

    std::vector<QueuedEvent> inputEvents;

    mutable std::mutex mutex; // guards everything below
    std::vector<OutputEvent> outputEvents;
    HostRequests requests;
    std::vector<LogMessage> logMessages;
    std::vector<std::string> violations;

    std::atomic<bool> callbackRequested { false }, flushRequested { false };

    struct Timer
    {
        clap_id id;
        uint32_t periodMs;
        Clock::time_point due;
    };
    std::vector<Timer> timers;
    clap_id nextTimerId = 1;
    std::map<int, uint32_t> fds;
    std::vector<int> invalidFdsReported;

    uint64_t lastLoadBytesRead = 0;
    bool guiCreated = false;

    //==========================================================================
    static Impl& from (const clap_host_t* h) { return *static_cast<Impl*> (h->host_data); }

    template <typename Ext>
    const Ext* ext (const char* id) const
    {
        if (plugin == nullptr || plugin->get_extension == nullptr)
            return nullptr;
        return static_cast<const Ext*> (plugin->get_extension (plugin, id));
    }

    template <typename Fn>
    void request (Fn&& change)
    {
        std::lock_guard<std::mutex> lock (mutex);
        change (requests);
    }

    //==========================================================================
    // Thread checks (HostThreadChecks.cpp)
    bool isAudioThreadNow() const;
    bool isMainThreadNow() const;
    void addViolation (const std::string& text);
    // Records a host call that the plug-in made while creating or on a
    // thread the CLAP rules do not allow. Returns true when it was allowed.
    bool checkCall (const char* what, bool mainThreadOnly);
    // A strict host cannot take a timer or fd before init has returned.
    bool refusedInInit (const char* what);

    // Runs fn as the audio thread would: thread-check answers accordingly.
    template <typename Fn>
    auto inAudio (Fn&& fn)
    {
        struct Scope
        {
            Impl& impl;
            explicit Scope (Impl& i) : impl (i)
            {
                impl.audioThread.store (std::this_thread::get_id());
                impl.inAudioContext.store (true);
            }
            ~Scope() { impl.inAudioContext.store (false); }
        } scope (*this);
        return fn();
    }

    //==========================================================================
    // Event lists (HostEventLists.cpp)
    struct InputList
    {
        clap_input_events_t list {};
        std::vector<const clap_event_header_t*> events;

        explicit InputList (const std::vector<QueuedEvent>& queued);
    };

    struct OutputList
    {
        clap_output_events_t list {};
        Impl& impl;
        const char* context;
        uint32_t frames; // 0: no block (flush), times are not bounded
        uint32_t lastTime = 0;
        bool any = false, reportedOrder = false, reportedRange = false;

        OutputList (Impl& i, const char* ctx, uint32_t numFrames);
        bool push (const clap_event_header_t* e);
    };

    //==========================================================================
    // The host object and its extensions (HostExtensions.cpp; the tables of
    // the other concerns live with them).
    void initHost();
    static const void* getHostExtension (const clap_host_t* h, const char* id);

    static const clap_host_log_t hostLog;
    static const clap_host_thread_check_t hostThreadCheck;
    static const clap_host_params_t hostParams;
    static const clap_host_state_t hostState;
    static const clap_host_timer_support_t hostTimerSupport;
    static const clap_host_posix_fd_support_t hostPosixFdSupport;
    static const clap_host_latency_t hostLatency;
    static const clap_host_audio_ports_t hostAudioPorts;
    static const clap_host_audio_ports_config_t hostAudioPortsConfig;
    static const clap_host_gui_t hostGui;

    //==========================================================================
    // The main loop's parts
    bool flush();                    // PluginQueries.cpp
    int servicePendingRequests();    // PluginInstance.cpp
    int fireTimers (bool onlyDue);   // HostTimers.cpp
    int millisecondsToNextTimer() const;
    int pollFds (int timeoutMs);     // HostFds.cpp
};

} // namespace corvex::host
