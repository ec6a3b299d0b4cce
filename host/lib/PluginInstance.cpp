#include "PluginInstance.h"

#include "adapter/ClapExtensions.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>
#include <clap/process.h>
#include <clap/stream.h>

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace corvex::host
{

namespace
{
    using Clock = std::chrono::steady_clock;

    std::string safe (const char* text) { return text != nullptr ? text : ""; }

    std::string lowerCase (std::string text)
    {
        for (auto& c : text)
            c = (char) std::tolower ((unsigned char) c);
        return text;
    }

    // One queued event, copied byte for byte (8-byte aligned storage is
    // enough for every CLAP event).
    struct QueuedEvent
    {
        std::vector<uint64_t> storage;

        explicit QueuedEvent (const clap_event_header_t& event)
            : storage ((event.size + sizeof (uint64_t) - 1) / sizeof (uint64_t))
        {
            std::memcpy (storage.data(), &event, event.size);
        }

        const clap_event_header_t* header() const
        {
            return reinterpret_cast<const clap_event_header_t*> (storage.data());
        }
    };

    clap_event_transport_t toClapTransport (const Transport& t, uint32_t time)
    {
        clap_event_transport_t e {};
        e.header.size = sizeof (e);
        e.header.time = time;
        e.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        e.header.type = CLAP_EVENT_TRANSPORT;
        e.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE
                  | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
        if (t.playing)
            e.flags |= CLAP_TRANSPORT_IS_PLAYING;
        if (t.recording)
            e.flags |= CLAP_TRANSPORT_IS_RECORDING;
        if (t.looping)
            e.flags |= CLAP_TRANSPORT_IS_LOOP_ACTIVE;
        const auto beats = [] (double x) { return (clap_beattime) std::llround (x * (double) CLAP_BEATTIME_FACTOR); };
        const auto seconds = [] (double x) { return (clap_sectime) std::llround (x * (double) CLAP_SECTIME_FACTOR); };
        const double secondsPerBeat = t.tempo > 0.0 ? 60.0 / t.tempo : 0.0;
        e.song_pos_beats = beats (t.beatPosition);
        e.song_pos_seconds = seconds (t.secondsPosition);
        e.tempo = t.tempo;
        e.tempo_inc = 0.0;
        e.loop_start_beats = beats (t.loopStartBeats);
        e.loop_end_beats = beats (t.loopEndBeats);
        e.loop_start_seconds = seconds (t.loopStartBeats * secondsPerBeat);
        e.loop_end_seconds = seconds (t.loopEndBeats * secondsPerBeat);
        e.bar_start = beats (t.barStartBeats);
        e.bar_number = t.barNumber;
        e.tsig_num = t.timeSigNumerator;
        e.tsig_denom = t.timeSigDenominator;
        return e;
    }

    void advanceTransport (Transport& t, uint32_t frames, double sampleRate)
    {
        if (! t.playing || sampleRate <= 0.0)
            return;
        const double seconds = frames / sampleRate;
        t.secondsPosition += seconds;
        t.beatPosition += seconds * t.tempo / 60.0;
        if (t.timeSigNumerator > 0 && t.timeSigDenominator > 0)
        {
            const double beatsPerBar = t.timeSigNumerator * 4.0 / t.timeSigDenominator;
            t.barNumber = (int32_t) std::floor (t.beatPosition / beatsPerBar);
            t.barStartBeats = t.barNumber * beatsPerBar;
        }
    }
} // namespace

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

    bool isAudioThreadNow() const
    {
        return inAudioContext.load() && audioThread.load() == std::this_thread::get_id();
    }
    bool isMainThreadNow() const { return std::this_thread::get_id() == mainThread && ! isAudioThreadNow(); }

    void addViolation (const std::string& text)
    {
        std::lock_guard<std::mutex> lock (mutex);
        violations.push_back (text);
    }

    // Records a host call that the plug-in made while creating or on a
    // thread the CLAP rules do not allow. Returns true when it was allowed.
    bool checkCall (const char* what, bool mainThreadOnly)
    {
        if (creating)
        {
            addViolation (std::string (what) + " called inside clap_plugin_factory.create_plugin");
            return false;
        }
        if (mainThreadOnly && ! isMainThreadNow())
        {
            addViolation (std::string (what) + " called off the main thread");
            return false;
        }
        return true;
    }

    // A strict host cannot take a timer or fd before init has returned.
    bool refusedInInit (const char* what)
    {
        if (! initialising || ! options.refuseTimersAndFdsInInit)
            return false;
        addViolation (std::string (what) + " called inside init, before the host knows the plug-in's support");
        return true;
    }

    template <typename Fn>
    void request (Fn&& change)
    {
        std::lock_guard<std::mutex> lock (mutex);
        change (requests);
    }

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

    template <typename Ext>
    const Ext* ext (const char* id) const
    {
        if (plugin == nullptr || plugin->get_extension == nullptr)
            return nullptr;
        return static_cast<const Ext*> (plugin->get_extension (plugin, id));
    }

    //==========================================================================
    // Event lists
    struct InputList
    {
        clap_input_events_t list {};
        std::vector<const clap_event_header_t*> events;

        explicit InputList (const std::vector<QueuedEvent>& queued)
        {
            for (const auto& e : queued)
                events.push_back (e.header());
            std::stable_sort (events.begin(), events.end(),
                              [] (auto* a, auto* b) { return a->time < b->time; });
            list.ctx = this;
            list.size = [] (const clap_input_events_t* l) -> uint32_t
            { return (uint32_t) static_cast<const InputList*> (l->ctx)->events.size(); };
            list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
            {
                const auto& all = static_cast<const InputList*> (l->ctx)->events;
                return index < all.size() ? all[index] : nullptr;
            };
        }
    };

    struct OutputList
    {
        clap_output_events_t list {};
        Impl& impl;
        const char* context;
        uint32_t frames; // 0: no block (flush), times are not bounded
        uint32_t lastTime = 0;
        bool any = false, reportedOrder = false, reportedRange = false;

        OutputList (Impl& i, const char* ctx, uint32_t numFrames) : impl (i), context (ctx), frames (numFrames)
        {
            list.ctx = this;
            list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* e)
            { return static_cast<OutputList*> (l->ctx)->push (e); };
        }

        bool push (const clap_event_header_t* e)
        {
            if (e == nullptr || e->size < sizeof (clap_event_header_t))
            {
                impl.addViolation (std::string ("malformed output event in ") + context);
                return false;
            }
            if (any && e->time < lastTime && ! reportedOrder)
            {
                reportedOrder = true;
                impl.addViolation (std::string ("output events out of time order in ") + context + " (time "
                                   + std::to_string (e->time) + " after " + std::to_string (lastTime) + ")");
            }
            if (frames > 0 && e->time >= frames && ! reportedRange)
            {
                reportedRange = true;
                impl.addViolation (std::string ("output event at time ") + std::to_string (e->time) + " in "
                                   + context + " of " + std::to_string (frames) + " frames");
            }
            any = true;
            lastTime = std::max (lastTime, e->time);

            OutputEvent out;
            out.type = e->type;
            out.spaceId = e->space_id;
            out.time = e->time;
            if (e->space_id == CLAP_CORE_EVENT_SPACE_ID)
            {
                if (e->type == CLAP_EVENT_PARAM_VALUE && e->size >= sizeof (clap_event_param_value_t))
                {
                    const auto* p = reinterpret_cast<const clap_event_param_value_t*> (e);
                    out.paramId = p->param_id;
                    out.value = p->value;
                }
                else if ((e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END)
                         && e->size >= sizeof (clap_event_param_gesture_t))
                {
                    out.paramId = reinterpret_cast<const clap_event_param_gesture_t*> (e)->param_id;
                }
            }
            std::lock_guard<std::mutex> lock (impl.mutex);
            impl.outputEvents.push_back (out);
            return true;
        }
    };

    //==========================================================================
    // Host extensions
    static const void* getHostExtension (const clap_host_t* h, const char* id)
    {
        auto& self = from (h);
        if (self.creating)
            self.addViolation (std::string ("host.get_extension(\"") + safe (id)
                               + "\") called inside clap_plugin_factory.create_plugin");
        if (id == nullptr)
            return nullptr;

        const auto& o = self.options;
        const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };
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

    // Host extension tables (defined below the struct).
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

    void initHost()
    {
        host.clap_version = CLAP_VERSION;
        host.host_data = this;
        host.name = options.name.c_str();
        host.vendor = "Harborline";
        host.url = "";
        host.version = "1.0";
        host.get_extension = &getHostExtension;
        host.request_restart = [] (const clap_host_t* h)
        {
            auto& self = from (h);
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
            self.callbackRequested.store (true);
        };
    }

    //==========================================================================
    bool flush()
    {
        const auto* params = ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
        if (params == nullptr || params->flush == nullptr)
            return false;
        InputList in (inputEvents);
        OutputList out (*this, "params.flush", 0);
        flushRequested.store (false);
        if (active)
            inAudio ([&] { params->flush (plugin, &in.list, &out.list); });
        else
            params->flush (plugin, &in.list, &out.list);
        inputEvents.clear();
        return true;
    }

    int servicePendingRequests()
    {
        int calls = 0;
        if (plugin != nullptr && callbackRequested.exchange (false) && plugin->on_main_thread != nullptr)
        {
            plugin->on_main_thread (plugin);
            ++calls;
        }
        // While processing, the next process call carries the flush.
        if (plugin != nullptr && ! processing && flushRequested.load() && flush())
            ++calls;
        return calls;
    }

    int fireTimers (bool onlyDue)
    {
        const auto* support = ext<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
        std::vector<clap_id> ids;
        {
            std::lock_guard<std::mutex> lock (mutex);
            const auto now = Clock::now();
            for (auto& t : timers)
            {
                if (onlyDue && t.due > now)
                    continue;
                ids.push_back (t.id);
                const auto period = std::chrono::milliseconds (std::max<uint32_t> (t.periodMs, 1));
                t.due += period;
                if (t.due <= now)
                    t.due = now + period; // no burst after a long stall
            }
        }
        if (support == nullptr || support->on_timer == nullptr)
            return 0;

        int calls = 0;
        for (const auto id : ids)
        {
            // A callback may have unregistered a later timer.
            bool stillRegistered;
            {
                std::lock_guard<std::mutex> lock (mutex);
                stillRegistered = std::any_of (timers.begin(), timers.end(), [id] (const Timer& t) { return t.id == id; });
            }
            if (stillRegistered && plugin != nullptr)
            {
                support->on_timer (plugin, id);
                ++calls;
            }
        }
        return calls;
    }

    int pollFds (int timeoutMs)
    {
        std::vector<pollfd> polled;
        {
            std::lock_guard<std::mutex> lock (mutex);
            for (const auto& [fd, flags] : fds)
            {
                short events = 0;
                if (flags & CLAP_POSIX_FD_READ)
                    events |= POLLIN;
                if (flags & CLAP_POSIX_FD_WRITE)
                    events |= POLLOUT;
                polled.push_back ({ fd, events, 0 });
            }
        }

        if (::poll (polled.empty() ? nullptr : polled.data(), (nfds_t) polled.size(), timeoutMs) <= 0)
            return 0;

        const auto* support = ext<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);
        int calls = 0;
        for (const auto& p : polled)
        {
            if (p.revents == 0)
                continue;
            if ((p.revents & POLLNVAL)
                && std::find (invalidFdsReported.begin(), invalidFdsReported.end(), p.fd) == invalidFdsReported.end())
            {
                invalidFdsReported.push_back (p.fd);
                addViolation ("fd " + std::to_string (p.fd) + " is registered but not open");
            }
            clap_posix_fd_flags_t flags = 0;
            if (p.revents & (POLLIN | POLLHUP))
                flags |= CLAP_POSIX_FD_READ;
            if (p.revents & POLLOUT)
                flags |= CLAP_POSIX_FD_WRITE;
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
                flags |= CLAP_POSIX_FD_ERROR;

            bool stillRegistered;
            {
                std::lock_guard<std::mutex> lock (mutex);
                stillRegistered = fds.count (p.fd) > 0;
            }
            if (stillRegistered && plugin != nullptr && support != nullptr && support->on_fd != nullptr)
            {
                support->on_fd (plugin, p.fd, flags);
                ++calls;
            }
        }
        return calls;
    }

    int millisecondsToNextTimer() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (timers.empty())
            return -1;
        auto due = timers.front().due;
        for (const auto& t : timers)
            due = std::min (due, t.due);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds> (due - Clock::now()).count();
        return (int) std::max<int64_t> (wait, 0);
    }

    //==========================================================================
    // Byte streams for state, optionally slow or failing.
    struct Stream
    {
        const StreamOptions& options;
        uint64_t done = 0;

        // How many of `size` bytes this call moves; -1 for an error.
        int64_t allow (uint64_t size) const
        {
            uint64_t n = size;
            if (options.maxBytesPerCall > 0)
                n = std::min (n, options.maxBytesPerCall);
            if (options.failAfterBytes >= 0)
            {
                const auto limit = (uint64_t) options.failAfterBytes;
                if (done >= limit)
                    return -1;
                n = std::min (n, limit - done);
            }
            return (int64_t) n;
        }
    };

    struct OutStream : Stream
    {
        std::vector<uint8_t>& data;
        clap_ostream_t stream {};

        OutStream (const StreamOptions& o, std::vector<uint8_t>& d) : Stream { o }, data (d)
        {
            stream.ctx = this;
            stream.write = [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
            {
                auto& self = *static_cast<OutStream*> (s->ctx);
                if (buffer == nullptr && size > 0)
                    return -1;
                const auto n = self.allow (size);
                if (n > 0)
                {
                    const auto* bytes = static_cast<const uint8_t*> (buffer);
                    self.data.insert (self.data.end(), bytes, bytes + n);
                    self.done += (uint64_t) n;
                }
                return n;
            };
        }
    };

    struct InStream : Stream
    {
        const std::vector<uint8_t>& data;
        clap_istream_t stream {};

        InStream (const StreamOptions& o, const std::vector<uint8_t>& d) : Stream { o }, data (d)
        {
            stream.ctx = this;
            stream.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
            {
                auto& self = *static_cast<InStream*> (s->ctx);
                if (buffer == nullptr && size > 0)
                    return -1;
                auto n = self.allow (std::min<uint64_t> (size, self.data.size() - self.done));
                if (n > 0)
                {
                    std::memcpy (buffer, self.data.data() + self.done, (size_t) n);
                    self.done += (uint64_t) n;
                }
                return n;
            };
        }
    };
};

//==============================================================================
const clap_host_log_t PluginInstance::Impl::hostLog {
    [] (const clap_host_t* h, clap_log_severity severity, const char* message)
    {
        auto& self = from (h);
        LogMessage entry { severity, safe (message) };
        if (self.options.echoLogToStderr)
            std::fprintf (stderr, "[plug-in log %d] %s\n", (int) severity, entry.text.c_str());
        std::lock_guard<std::mutex> lock (self.mutex);
        self.logMessages.push_back (std::move (entry));
    }
};

const clap_host_thread_check_t PluginInstance::Impl::hostThreadCheck {
    [] (const clap_host_t* h) { return from (h).isMainThreadNow(); },
    [] (const clap_host_t* h) { return from (h).isAudioThreadNow(); }
};

const clap_host_params_t PluginInstance::Impl::hostParams {
    [] (const clap_host_t* h, clap_param_rescan_flags flags)
    {
        auto& self = from (h);
        self.checkCall ("params.rescan", true);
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

const clap_host_timer_support_t PluginInstance::Impl::hostTimerSupport {
    [] (const clap_host_t* h, uint32_t periodMs, clap_id* timerId)
    {
        auto& self = from (h);
        if (! self.checkCall ("timer-support.register_timer", true) || timerId == nullptr
            || self.refusedInInit ("timer-support.register_timer"))
            return false;
        std::lock_guard<std::mutex> lock (self.mutex);
        const auto id = self.nextTimerId++;
        self.timers.push_back ({ id, periodMs, Clock::now() + std::chrono::milliseconds (periodMs) });
        *timerId = id;
        return true;
    },
    [] (const clap_host_t* h, clap_id timerId)
    {
        auto& self = from (h);
        self.checkCall ("timer-support.unregister_timer", true);
        std::lock_guard<std::mutex> lock (self.mutex);
        const auto it = std::find_if (self.timers.begin(), self.timers.end(),
                                      [timerId] (const Timer& t) { return t.id == timerId; });
        if (it == self.timers.end())
            return false;
        self.timers.erase (it);
        return true;
    }
};

const clap_host_posix_fd_support_t PluginInstance::Impl::hostPosixFdSupport {
    [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
    {
        auto& self = from (h);
        if (! self.checkCall ("posix-fd-support.register_fd", true) || fd < 0
            || self.refusedInInit ("posix-fd-support.register_fd"))
            return false;
        std::lock_guard<std::mutex> lock (self.mutex);
        return self.fds.emplace (fd, flags).second;
    },
    [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
    {
        auto& self = from (h);
        if (! self.checkCall ("posix-fd-support.modify_fd", true))
            return false;
        std::lock_guard<std::mutex> lock (self.mutex);
        const auto it = self.fds.find (fd);
        if (it == self.fds.end())
            return false;
        it->second = flags;
        return true;
    },
    [] (const clap_host_t* h, int fd)
    {
        auto& self = from (h);
        if (! self.checkCall ("posix-fd-support.unregister_fd", true))
            return false;
        std::lock_guard<std::mutex> lock (self.mutex);
        return self.fds.erase (fd) > 0;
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

const clap_host_gui_t PluginInstance::Impl::hostGui {
    [] (const clap_host_t* h)
    {
        auto& self = from (h);
        self.checkCall ("gui.resize_hints_changed", false);
        self.request ([] (HostRequests& r) { ++r.guiHintsChanged; });
    },
    [] (const clap_host_t* h, uint32_t width, uint32_t height)
    {
        auto& self = from (h);
        self.checkCall ("gui.request_resize", false);
        self.request ([=] (HostRequests& r) { ++r.guiResize; r.guiWidth = width; r.guiHeight = height; });
        return true;
    },
    [] (const clap_host_t* h)
    {
        auto& self = from (h);
        self.checkCall ("gui.request_show", false);
        self.request ([] (HostRequests& r) { ++r.guiShow; });
        return true;
    },
    [] (const clap_host_t* h)
    {
        auto& self = from (h);
        self.checkCall ("gui.request_hide", false);
        self.request ([] (HostRequests& r) { ++r.guiHide; });
        return true;
    },
    [] (const clap_host_t* h, bool)
    {
        auto& self = from (h);
        self.checkCall ("gui.closed", false);
        self.request ([] (HostRequests& r) { ++r.guiClosed; });
    }
};

//==============================================================================
PluginInstance::PluginInstance() : impl (std::make_unique<Impl>()) {}

PluginInstance::~PluginInstance()
{
    if (impl->plugin != nullptr)
        destroy (true);
}

std::unique_ptr<PluginInstance> PluginInstance::create (std::shared_ptr<PluginLibrary> library,
                                                        const std::string& pluginId, std::string* error,
                                                        const HostOptions& options)
{
    const auto fail = [error] (const std::string& message)
    {
        if (error != nullptr)
            *error = message;
        return nullptr;
    };

    if (library == nullptr)
        return fail ("no plug-in library");
    const auto* factory = library->getFactory();
    if (factory == nullptr || factory->create_plugin == nullptr)
        return fail ("'" + library->getPath() + "' has no plug-in factory");

    std::unique_ptr<PluginInstance> instance (new PluginInstance());
    auto& impl = *instance->impl;
    impl.library = std::move (library);
    impl.options = options;
    impl.mainThread = std::this_thread::get_id();
    impl.initHost();

    impl.creating = true;
    const auto* plugin = factory->create_plugin (factory, &impl.host, pluginId.c_str());
    impl.creating = false;
    if (plugin == nullptr)
        return fail ("no plug-in with id '" + pluginId + "' in '" + impl.library->getPath() + "'");

    impl.initialising = true;
    const bool initialised = plugin->init != nullptr && plugin->init (plugin);
    impl.initialising = false;
    if (! initialised)
    {
        if (plugin->destroy != nullptr)
            plugin->destroy (plugin);
        return fail ("plug-in '" + pluginId + "' failed to initialise");
    }
    impl.plugin = plugin;
    return instance;
}

const clap_plugin_t* PluginInstance::getPlugin() const { return impl->plugin; }
const clap_host_t* PluginInstance::getHost() const { return &impl->host; }

const void* PluginInstance::getExtension (const char* extensionId) const
{
    return impl->ext<void> (extensionId);
}

Descriptor PluginInstance::getDescriptor() const
{
    if (impl->plugin == nullptr || impl->plugin->desc == nullptr)
        return {};
    return PluginLibrary::describe (*impl->plugin->desc);
}

//==============================================================================
bool PluginInstance::activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    auto& i = *impl;
    if (i.plugin == nullptr || i.active)
        return false;
    if (! i.plugin->activate (i.plugin, sampleRate, minFrames, maxFrames))
        return false;
    i.active = true;
    i.sampleRate = sampleRate;
    i.maxFrames = maxFrames;
    i.steadyTime = 0;
    return true;
}

void PluginInstance::deactivate()
{
    auto& i = *impl;
    if (i.plugin == nullptr || ! i.active)
        return;
    stopProcessing();
    i.plugin->deactivate (i.plugin);
    i.active = false;
}

bool PluginInstance::startProcessing()
{
    auto& i = *impl;
    if (i.plugin == nullptr || ! i.active)
        return false;
    if (i.processing)
        return true;
    i.processing = i.inAudio ([&] { return i.plugin->start_processing (i.plugin); });
    return i.processing;
}

void PluginInstance::stopProcessing()
{
    auto& i = *impl;
    if (i.plugin == nullptr || ! i.processing)
        return;
    i.inAudio ([&] { i.plugin->stop_processing (i.plugin); });
    i.processing = false;
}

void PluginInstance::reset()
{
    auto& i = *impl;
    if (i.plugin == nullptr || ! i.active)
        return;
    i.inAudio ([&] { i.plugin->reset (i.plugin); });
}

void PluginInstance::destroy (bool deactivateFirst)
{
    auto& i = *impl;
    if (i.plugin == nullptr)
        return;
    if (deactivateFirst)
    {
        if (i.guiCreated)
            guiDestroy();
        deactivate();
    }
    i.plugin->destroy (i.plugin);
    i.plugin = nullptr;
    i.active = i.processing = i.guiCreated = false;
    i.inputEvents.clear();

    std::lock_guard<std::mutex> lock (i.mutex);
    if (! i.timers.empty())
        i.violations.push_back (std::to_string (i.timers.size()) + " timer(s) still registered after destroy");
    if (! i.fds.empty())
        i.violations.push_back (std::to_string (i.fds.size()) + " fd(s) still registered after destroy");
    i.timers.clear();
    i.fds.clear();
}

bool PluginInstance::isActive() const { return impl->active; }
bool PluginInstance::isProcessing() const { return impl->processing; }
double PluginInstance::getSampleRate() const { return impl->sampleRate; }
uint32_t PluginInstance::getMaxFrames() const { return impl->maxFrames; }

//==============================================================================
clap_process_status PluginInstance::process (float* const* inputs, uint32_t inputChannels,
                                             float* const* outputs, uint32_t outputChannels,
                                             uint32_t frames)
{
    auto& i = *impl;
    if (i.plugin == nullptr || ! i.active)
        return CLAP_PROCESS_ERROR;
    if (frames > i.maxFrames)
    {
        i.addViolation ("process asked for " + std::to_string (frames) + " frames, above the activated maximum of "
                        + std::to_string (i.maxFrames));
        return CLAP_PROCESS_ERROR;
    }
    if (! i.processing && ! startProcessing())
        return CLAP_PROCESS_ERROR;

    clap_audio_buffer_t in {};
    in.data32 = const_cast<float**> (inputs);
    in.channel_count = inputChannels;
    clap_audio_buffer_t out {};
    out.data32 = const_cast<float**> (outputs);
    out.channel_count = outputChannels;

    clap_event_transport_t transport {};
    if (i.transport)
        transport = toClapTransport (*i.transport, 0);

    Impl::InputList inEvents (i.inputEvents);
    Impl::OutputList outEvents (i, "process", frames);

    clap_process_t process {};
    process.steady_time = i.steadyTime;
    process.frames_count = frames;
    process.transport = i.transport ? &transport : nullptr;
    process.audio_inputs = inputChannels > 0 ? &in : nullptr;
    process.audio_inputs_count = inputChannels > 0 ? 1 : 0;
    process.audio_outputs = outputChannels > 0 ? &out : nullptr;
    process.audio_outputs_count = outputChannels > 0 ? 1 : 0;
    process.in_events = &inEvents.list;
    process.out_events = &outEvents.list;

    // Parameter changes travel with this block, which makes a pending flush
    // request moot.
    i.flushRequested.store (false);
    const auto status = i.inAudio ([&] { return i.plugin->process (i.plugin, &process); });
    i.inputEvents.clear();
    i.steadyTime += frames;
    if (i.transport)
        advanceTransport (*i.transport, frames, i.sampleRate);
    return status;
}

void PluginInstance::setTransport (const std::optional<Transport>& transport) { impl->transport = transport; }
std::optional<Transport> PluginInstance::getTransport() const { return impl->transport; }
int64_t PluginInstance::getSteadyTime() const { return impl->steadyTime; }

//==============================================================================
void PluginInstance::addParamValue (uint32_t sampleOffset, clap_id paramId, double value)
{
    clap_event_param_value_t e {};
    e.header = { sizeof (e), sampleOffset, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    e.param_id = paramId;
    e.cookie = nullptr;
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    addRawEvent (e.header);
}

void PluginInstance::addParamGesture (uint32_t sampleOffset, clap_id paramId, bool begin)
{
    clap_event_param_gesture_t e {};
    e.header = { sizeof (e), sampleOffset, CLAP_CORE_EVENT_SPACE_ID,
                 (uint16_t) (begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END), 0 };
    e.param_id = paramId;
    addRawEvent (e.header);
}

void PluginInstance::addTransportEvent (uint32_t sampleOffset, const Transport& transport)
{
    const auto e = toClapTransport (transport, sampleOffset);
    addRawEvent (e.header);
}

void PluginInstance::addRawEvent (const clap_event_header_t& event)
{
    if (event.size < sizeof (clap_event_header_t))
        return;
    impl->inputEvents.emplace_back (event);
}

void PluginInstance::clearInputEvents() { impl->inputEvents.clear(); }

std::vector<OutputEvent> PluginInstance::takeOutputEvents()
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    return std::exchange (impl->outputEvents, {});
}

//==============================================================================
std::vector<ParamInfo> PluginInstance::getParams() const
{
    std::vector<ParamInfo> result;
    const auto* params = impl->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    if (params == nullptr)
        return result;
    const auto count = params->count (impl->plugin);
    for (uint32_t index = 0; index < count; ++index)
    {
        clap_param_info_t info {};
        if (! params->get_info (impl->plugin, index, &info))
            continue;
        ParamInfo p;
        p.id = info.id;
        p.flags = info.flags;
        p.name = std::string (info.name, strnlen (info.name, sizeof (info.name)));
        p.module = std::string (info.module, strnlen (info.module, sizeof (info.module)));
        p.minValue = info.min_value;
        p.maxValue = info.max_value;
        p.defaultValue = info.default_value;
        result.push_back (std::move (p));
    }
    return result;
}

std::optional<ParamInfo> PluginInstance::findParam (const std::string& name) const
{
    const auto params = getParams();
    for (const auto& p : params)
        if (p.name == name)
            return p;
    const auto wanted = lowerCase (name);
    for (const auto& p : params)
        if (lowerCase (p.name) == wanted)
            return p;
    return std::nullopt;
}

std::optional<ParamInfo> PluginInstance::findParam (clap_id id) const
{
    for (const auto& p : getParams())
        if (p.id == id)
            return p;
    return std::nullopt;
}

std::optional<double> PluginInstance::getParamValue (clap_id id) const
{
    const auto* params = impl->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    double value = 0.0;
    if (params == nullptr || ! params->get_value (impl->plugin, id, &value))
        return std::nullopt;
    return value;
}

std::optional<std::string> PluginInstance::valueToText (clap_id id, double value) const
{
    const auto* params = impl->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    char text[256] = {};
    if (params == nullptr || ! params->value_to_text (impl->plugin, id, value, text, sizeof (text)))
        return std::nullopt;
    return std::string (text, strnlen (text, sizeof (text)));
}

std::optional<double> PluginInstance::textToValue (clap_id id, const std::string& text) const
{
    const auto* params = impl->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    double value = 0.0;
    if (params == nullptr || ! params->text_to_value (impl->plugin, id, text.c_str(), &value))
        return std::nullopt;
    return value;
}

bool PluginInstance::flushParams() { return impl->flush(); }

bool PluginInstance::setParamValue (clap_id id, double value)
{
    if (impl->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS) == nullptr)
        return false;
    addParamValue (0, id, value);
    return impl->active || flushParams();
}

//==============================================================================
bool PluginInstance::saveState (std::vector<uint8_t>& data, const StreamOptions& options) const
{
    data.clear();
    const auto* state = impl->ext<clap_plugin_state_t> (CLAP_EXT_STATE);
    if (state == nullptr)
        return false;
    Impl::OutStream stream (options, data);
    return state->save (impl->plugin, &stream.stream);
}

bool PluginInstance::loadState (const std::vector<uint8_t>& data, const StreamOptions& options)
{
    impl->lastLoadBytesRead = 0;
    const auto* state = impl->ext<clap_plugin_state_t> (CLAP_EXT_STATE);
    if (state == nullptr)
        return false;
    Impl::InStream stream (options, data);
    const bool ok = state->load (impl->plugin, &stream.stream);
    impl->lastLoadBytesRead = stream.done;
    return ok;
}

uint64_t PluginInstance::getLastLoadBytesRead() const { return impl->lastLoadBytesRead; }

//==============================================================================
std::vector<AudioPortInfo> PluginInstance::getAudioPorts (bool isInput) const
{
    std::vector<AudioPortInfo> result;
    const auto* ports = impl->ext<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    if (ports == nullptr)
        return result;
    const auto count = ports->count (impl->plugin, isInput);
    for (uint32_t index = 0; index < count; ++index)
    {
        clap_audio_port_info_t info {};
        if (! ports->get (impl->plugin, index, isInput, &info))
            continue;
        AudioPortInfo p;
        p.id = info.id;
        p.name = std::string (info.name, strnlen (info.name, sizeof (info.name)));
        p.flags = info.flags;
        p.channelCount = info.channel_count;
        p.portType = safe (info.port_type);
        p.inPlacePair = info.in_place_pair;
        result.push_back (std::move (p));
    }
    return result;
}

std::vector<AudioPortsConfigInfo> PluginInstance::getAudioPortsConfigs() const
{
    std::vector<AudioPortsConfigInfo> result;
    const auto* configs = impl->ext<clap_plugin_audio_ports_config_t> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    if (configs == nullptr)
        return result;
    const auto count = configs->count (impl->plugin);
    for (uint32_t index = 0; index < count; ++index)
    {
        clap_audio_ports_config_t info {};
        if (! configs->get (impl->plugin, index, &info))
            continue;
        AudioPortsConfigInfo c;
        c.id = info.id;
        c.name = std::string (info.name, strnlen (info.name, sizeof (info.name)));
        c.inputPortCount = info.input_port_count;
        c.outputPortCount = info.output_port_count;
        c.hasMainInput = info.has_main_input;
        c.mainInputChannelCount = info.main_input_channel_count;
        c.mainInputPortType = safe (info.main_input_port_type);
        c.hasMainOutput = info.has_main_output;
        c.mainOutputChannelCount = info.main_output_channel_count;
        c.mainOutputPortType = safe (info.main_output_port_type);
        result.push_back (std::move (c));
    }
    return result;
}

bool PluginInstance::selectAudioPortsConfig (clap_id configId)
{
    // Only allowed while inactive.
    const auto* configs = impl->ext<clap_plugin_audio_ports_config_t> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    if (configs == nullptr || impl->active)
        return false;
    return configs->select (impl->plugin, configId);
}

bool PluginInstance::setRenderMode (bool offline)
{
    const auto* render = impl->ext<clap_plugin_render_t> (CLAP_EXT_RENDER);
    if (render == nullptr)
        return false;
    return render->set (impl->plugin, offline ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME);
}

std::optional<bool> PluginInstance::hasHardRealtimeRequirement() const
{
    const auto* render = impl->ext<clap_plugin_render_t> (CLAP_EXT_RENDER);
    if (render == nullptr)
        return std::nullopt;
    return render->has_hard_realtime_requirement (impl->plugin);
}

std::optional<uint32_t> PluginInstance::getLatency() const
{
    const auto* latency = impl->ext<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    if (latency == nullptr)
        return std::nullopt;
    return latency->get (impl->plugin);
}

//==============================================================================
bool PluginInstance::guiIsApiSupported (const char* api, bool floating) const
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    return gui != nullptr && gui->is_api_supported (impl->plugin, api, floating);
}

bool PluginInstance::guiCreate (const char* api, bool floating)
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    if (gui == nullptr || impl->guiCreated)
        return false;
    impl->guiCreated = gui->create (impl->plugin, api, floating);
    return impl->guiCreated;
}

void PluginInstance::guiDestroy()
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    if (gui == nullptr || ! impl->guiCreated)
        return;
    gui->destroy (impl->plugin);
    impl->guiCreated = false;
}

std::optional<std::pair<uint32_t, uint32_t>> PluginInstance::guiGetSize() const
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    uint32_t width = 0, height = 0;
    if (gui == nullptr || ! gui->get_size (impl->plugin, &width, &height))
        return std::nullopt;
    return std::make_pair (width, height);
}

bool PluginInstance::guiSetParent (unsigned long x11Window)
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    if (gui == nullptr)
        return false;
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = x11Window;
    return gui->set_parent (impl->plugin, &window);
}

bool PluginInstance::guiShow()
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    return gui != nullptr && gui->show (impl->plugin);
}

bool PluginInstance::guiHide()
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    return gui != nullptr && gui->hide (impl->plugin);
}

//==============================================================================
int PluginInstance::pump (int milliseconds)
{
    auto& i = *impl;
    const auto deadline = Clock::now() + std::chrono::milliseconds (std::max (milliseconds, 0));
    int calls = 0;
    for (;;)
    {
        calls += i.fireTimers (true);
        calls += i.servicePendingRequests();

        const auto left = std::chrono::ceil<std::chrono::milliseconds> (deadline - Clock::now()).count();
        int timeout = (int) std::max<int64_t> (left, 0);
        const auto toTimer = i.millisecondsToNextTimer();
        if (toTimer >= 0)
            timeout = std::min (timeout, toTimer);
        calls += i.pollFds (timeout);

        if (Clock::now() >= deadline)
            break;
    }
    return calls + i.servicePendingRequests();
}

int PluginInstance::fireTimers() { return impl->fireTimers (false); }

std::vector<TimerInfo> PluginInstance::getRegisteredTimers() const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    std::vector<TimerInfo> result;
    for (const auto& t : impl->timers)
        result.push_back ({ t.id, t.periodMs });
    return result;
}

std::vector<FdInfo> PluginInstance::getRegisteredFds() const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    std::vector<FdInfo> result;
    for (const auto& [fd, flags] : impl->fds)
        result.push_back ({ fd, flags });
    return result;
}

//==============================================================================
HostRequests PluginInstance::getRequests() const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    return impl->requests;
}

void PluginInstance::resetRequests()
{
    std::lock_guard<std::mutex> lock (impl->mutex);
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

std::vector<std::string> PluginInstance::getThreadViolations() const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    return impl->violations;
}

} // namespace corvex::host
