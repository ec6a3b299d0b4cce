// The clap_host_t that the plug-in sees, the lookup of the host
// extensions, and the small extensions that only count what the plug-in
// asked for (log, params, state, latency, audio ports). Timers, fds and the
// GUI have files of their own.

#include "PluginInstanceImpl.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace corvex::host
{

// Fills the host struct given to the plug-in and answers its extension queries from static tables.
// Nearly all callbacks follow one path: find the Impl from the host pointer, let checkCall record
// a forbidden call, then count the request through request(). Nothing asked for is carried out
// here; two callbacks also raise a flag for later work. The getters at the end copy or reset the
// record under the mutex that the log callback uses too.
void PluginInstance::Impl::initHost()
{
    host.clap_version = CLAP_VERSION;
    // The callbacks are plain C functions without state, so the Impl has to travel in the struct.
    host.host_data = this;
    // This points into the options string, which must stay unchanged while the plug-in can read
    // the struct.
    host.name = options.name.c_str();
    host.vendor = "Harborline";
    host.url = "";
    host.version = "1.0";
    host.get_extension = &getHostExtension;
    host.request_restart = [] (const clap_host_t* h)
    {
        auto& self = from (h);
        // The false argument allows any thread. The result is ignored, so a call made too early is
        // reported and still counted.
        self.checkCall ("host.request_restart", false);
        self.request ([] (HostRequests& r) { ++r.restart; });
    };
    host.request_process = [] (const clap_host_t* h)
    {
        auto& self = from (h);
        self.checkCall ("host.request_process", false);
        self.request ([] (HostRequests& r) { ++r.process; });
    };
    host.request_callback = [] (const clap_host_t* h)
    {
        auto& self = from (h);
        self.checkCall ("host.request_callback", false);
        self.request ([] (HostRequests& r) { ++r.callback; });
        // The flag is separate from the counter: resetRequests zeroes the count but leaves a
        // pending callback pending.
        self.callbackRequested.store (true);
    };
}

const void* PluginInstance::Impl::getHostExtension (const clap_host_t* h, const char* id)
{
    auto& self = from (h);
    // A query made during creation is recorded as a violation but still gets its normal answer.
    if (self.creating)
        self.addViolation (std::string ("host.get_extension(\"") + safe (id)
                           + "\") called inside clap_plugin_factory.create_plugin");
    // Needed before the lookups below, since strcmp may not be given null.
    if (id == nullptr)
        return nullptr;

    const auto& o = self.options;
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };
    // An extension whose option is off falls through to null, as if the host did not know it. Ids
    // are compared by content because the plug-in has its own copies of the strings.
    if (o.offerLog && is (CLAP_EXT_LOG))
        return &hostLog;
    if (o.offerThreadCheck && is (CLAP_EXT_THREAD_CHECK))
        return &hostThreadCheck;
    if (o.offerParams && is (CLAP_EXT_PARAMS))
        return &hostParams;
    if (o.offerState && is (CLAP_EXT_STATE))
        return &hostState;
    if (o.offerTimerSupport && is (CLAP_EXT_TIMER_SUPPORT))
        return &hostTimerSupport;
    if (o.offerPosixFdSupport && is (CLAP_EXT_POSIX_FD_SUPPORT))
        return &hostPosixFdSupport;
    if (o.offerLatency && is (CLAP_EXT_LATENCY))
        return &hostLatency;
    if (o.offerAudioPorts && is (CLAP_EXT_AUDIO_PORTS))
        return &hostAudioPorts;
    if (o.offerAudioPortsConfig && is (CLAP_EXT_AUDIO_PORTS_CONFIG))
        return &hostAudioPortsConfig;
    if (o.offerGui && is (CLAP_EXT_GUI))
        return &hostGui;
    return nullptr;
}

//==============================================================================
const clap_host_log_t PluginInstance::Impl::hostLog {
    [] (const clap_host_t* h, clap_log_severity severity, const char* message)
    {
        auto& self = from (h);
        // The text is copied because the plug-in's buffer need not outlive the call. Logging is
        // allowed from any thread, so there is no checkCall here.
        LogMessage entry { severity, safe (message) };
        if (self.options.echoLogToStderr)
            std::fprintf (stderr, "[plug-in log %d] %s\n", (int) severity, entry.text.c_str());
        std::lock_guard<std::mutex> lock (self.mutex);
        self.logMessages.push_back (std::move (entry));
    }
};

// The entries are positional and must keep the order of the CLAP struct: rescan, clear,
// request_flush.
const clap_host_params_t PluginInstance::Impl::hostParams {
    [] (const clap_host_t* h, clap_param_rescan_flags flags)
    {
        auto& self = from (h);
        self.checkCall ("params.rescan", true);
        // Flags gather over several calls: rescans with 1 and then 4 leave 5, with the count
        // raised by two.
        self.request ([flags] (HostRequests& r) { ++r.paramsRescan; r.paramsRescanFlags |= flags; });
    },
    [] (const clap_host_t* h, clap_id, clap_param_clear_flags)
    {
        auto& self = from (h);
        self.checkCall ("params.clear", true);
        self.request ([] (HostRequests& r) { ++r.paramsClear; });
    },
    [] (const clap_host_t* h)
    {
        auto& self = from (h);
        // Any thread but the audio thread may ask for a flush. Testing checkCall first keeps a
        // call made during creation from being reported twice. The request is counted either way.
        if (self.checkCall ("params.request_flush", false) && self.isAudioThreadNow())
            self.addViolation ("params.request_flush called on the audio thread");
        self.request ([] (HostRequests& r) { ++r.paramsFlush; });
        self.flushRequested.store (true);
    }
};

const clap_host_state_t PluginInstance::Impl::hostState {
    [] (const clap_host_t* h)
    {
        auto& self = from (h);
        self.checkCall ("state.mark_dirty", true);
        self.request ([] (HostRequests& r) { ++r.stateDirty; });
    }
};

const clap_host_latency_t PluginInstance::Impl::hostLatency {
    [] (const clap_host_t* h)
    {
        auto& self = from (h);
        self.checkCall ("latency.changed", true);
        self.request ([] (HostRequests& r) { ++r.latencyChanged; });
    }
};

const clap_host_audio_ports_t PluginInstance::Impl::hostAudioPorts {
    [] (const clap_host_t* h, uint32_t)
    {
        from (h).checkCall ("audio-ports.is_rescan_flag_supported", true);
        // Every rescan flag is reported as supported, even when the call came from the wrong
        // thread.
        return true;
    },
    [] (const clap_host_t* h, uint32_t)
    {
        auto& self = from (h);
        self.checkCall ("audio-ports.rescan", true);
        self.request ([] (HostRequests& r) { ++r.audioPortsRescan; });
    }
};

const clap_host_audio_ports_config_t PluginInstance::Impl::hostAudioPortsConfig {
    [] (const clap_host_t* h)
    {
        auto& self = from (h);
        self.checkCall ("audio-ports-config.rescan", true);
        self.request ([] (HostRequests& r) { ++r.audioPortsConfigRescan; });
    }
};

//==============================================================================
HostRequests PluginInstance::getRequests() const
{
    // Callbacks can arrive from other threads, so the counters are copied as one consistent set.
    std::lock_guard<std::mutex> lock (impl->mutex);
    return impl->requests;
}

void PluginInstance::resetRequests()
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    // Clears the remembered sizes and flags along with the counts.
    impl->requests = {};
}

std::vector<LogMessage> PluginInstance::getLogMessages() const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    return impl->logMessages;
}

void PluginInstance::clearLogMessages()
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    impl->logMessages.clear();
}

} // namespace corvex::host
