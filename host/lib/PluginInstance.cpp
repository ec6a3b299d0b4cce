// One plug-in instance: creation and init, the life cycle, process calls
// and the main loop that serves timers, fds and requests.

#include "PluginInstanceImpl.h"

#include <clap/plugin-factory.h>
#include <clap/process.h>

#include <algorithm>

namespace corvex::host
{

// Returns how many calls were made into the plug-in, which pump adds to its total.
int PluginInstance::Impl::servicePendingRequests()
{
    int calls = 0;
    // The exchange clears the flag before the call, so a callback requested from inside
    // on_main_thread stays pending for the next pass.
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

//==============================================================================
PluginInstance::PluginInstance() : impl (std::make_unique<Impl>()) {}

// The plug-in pointer is null here after an explicit destroy or a failed create, and then nothing
// is left to tear down.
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
    // The instance shares ownership of the library, so the plug-in's code stays loaded while the
    // instance lives. The parameter is empty from here on, so later messages read impl.library.
    impl.library = std::move (library);
    impl.options = options;
    impl.mainThread = std::this_thread::get_id();
    impl.initHost();

    // Marks the span of the factory call, in which the plug-in may not call the host yet;
    // checkCall records such calls.
    impl.creating = true;
    const auto* plugin = factory->create_plugin (factory, &impl.host, pluginId.c_str());
    impl.creating = false;
    if (plugin == nullptr)
        return fail ("no plug-in with id '" + pluginId + "' in '" + impl.library->getPath() + "'");

    // impl.plugin is still null during init, so extension lookups through the instance give null
    // until init has succeeded.
    impl.initialising = true;
    const bool initialised = plugin->init != nullptr && plugin->init (plugin);
    impl.initialising = false;
    if (! initialised)
    {
        // CLAP wants a plug-in destroyed even when its init fails. As impl.plugin was never set,
        // the instance's destructor does not destroy it a second time.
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
    // State changes only once the plug-in has accepted, so a refusal keeps the earlier rate and
    // block limit. Steady time restarts at 0 with each activation.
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
    // CLAP requires processing to have stopped before deactivate; the call does nothing if it
    // never started.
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
    // The plug-in may refuse, which leaves processing false, so a later call tries again.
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
    // CLAP makes reset an audio-thread call for an active plug-in, hence the check above and the
    // audio context here.
    i.inAudio ([&] { i.plugin->reset (i.plugin); });
}

void PluginInstance::destroy (bool deactivateFirst)
{
    auto& i = *impl;
    if (i.plugin == nullptr)
        return;
    // The editor goes first, then processing and activation, while the plug-in is still alive to
    // answer.
    if (deactivateFirst)
    {
        if (i.guiCreated)
            guiDestroy();
        deactivate();
    }
    i.plugin->destroy (i.plugin);
    i.plugin = nullptr;
    // With the pointer null and the flags cleared, a second destroy, deactivate or process returns
    // early.
    i.active = i.processing = i.guiCreated = false;
    i.inputEvents.clear();

    // Locked only after the plug-in's destroy has returned: host calls it makes on the way out may
    // go through request(), which takes this same non-recursive mutex.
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
    // Refused before anything is consumed: queued events, steady time and transport stay as they
    // were.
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
    // Time 0 places the transport at the first frame of the block.
    if (i.transport)
        transport = toClapTransport (*i.transport, 0);

    Impl::InputList inEvents (i.inputEvents);
    Impl::OutputList outEvents (i, "process", frames);

    // A side without channels is passed as no port at all, with a null pointer and a count of 0,
    // rather than as a port of zero channels.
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
    // The flush flag was cleared before this call, so a flush requested during the block is kept
    // for later.
    const auto status = i.inAudio ([&] { return i.plugin->process (i.plugin, &process); });
    // inEvents holds pointers to event headers, not copies, so the queue is emptied only after the
    // plug-in has returned.
    i.inputEvents.clear();
    // Time moves on whatever the status. Blocks of 256, 256 and 232 frames see steady times 0, 256
    // and 512, and the count ends at 744.
    i.steadyTime += frames;
    if (i.transport)
        advanceTransport (*i.transport, frames, i.sampleRate);
    return status;
}

void PluginInstance::setTransport (const std::optional<Transport>& transport) { impl->transport = transport; }
std::optional<Transport> PluginInstance::getTransport() const { return impl->transport; }
int64_t PluginInstance::getSteadyTime() const { return impl->steadyTime; }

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

        // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning with zero timeouts until
        // the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds> (deadline - Clock::now()).count();
        int timeout = (int) std::max<int64_t> (left, 0);
        const auto toTimer = i.millisecondsToNextTimer();
        // A negative value means there is no timer to wait for. With 50 ms left and a timer due in
        // 10, the poll waits at most 10 so the timer is not late.
        if (toTimer >= 0)
            timeout = std::min (timeout, toTimer);
        calls += i.pollFds (timeout);

        // Tested at the end of the pass, so pump (0) still serves timers, requests and fds once.
        if (Clock::now() >= deadline)
            break;
    }
    // Picks up requests that fd callbacks raised in the last pass, after its own servicing had
    // run.
    return calls + i.servicePendingRequests();
}

} // namespace corvex::host
