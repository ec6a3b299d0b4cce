#pragma once

#include "HostTypes.h"
#include "PluginLibrary.h"

#include <clap/host.h>
#include <clap/plugin.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvex::host
{

// One plug-in instance driven as a DAW would drive it, with the host object
// and host extensions it sees.
//
// Threads: the thread that calls create() is the main thread. process(),
// startProcessing() and stopProcessing() run the plug-in in the host's
// audio context: while they run, thread-check answers "audio thread" and
// "not main thread", so the plug-in behaves as it would on a real audio
// thread. Host calls made from the wrong thread are recorded in
// getThreadViolations().
class PluginInstance
{
public:
    // Creates the plug-in by id through the factory and calls init. The id is
    // passed to the factory unchecked, so a wrong id tests the plug-in: null
    // (with *error set) when the factory gives null or init fails.
    static std::unique_ptr<PluginInstance> create (std::shared_ptr<PluginLibrary> library,
                                                   const std::string& pluginId,
                                                   std::string* error = nullptr,
                                                   const HostOptions& options = {});
    ~PluginInstance(); // stops processing, deactivates, destroys

    PluginInstance (const PluginInstance&) = delete;
    PluginInstance& operator= (const PluginInstance&) = delete;

    const clap_plugin_t* getPlugin() const;
    const clap_host_t* getHost() const;
    // The plug-in's extension by id, or null.
    const void* getExtension (const char* extensionId) const;
    bool hasExtension (const char* extensionId) const { return getExtension (extensionId) != nullptr; }
    Descriptor getDescriptor() const;

    //==========================================================================
    // Lifecycle (main thread)
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    // Destroys the plug-in now. With deactivateFirst false the plug-in is
    // destroyed while still active/processing (a rude host); afterwards only
    // the destructor may be called.
    void destroy (bool deactivateFirst = true);

    bool isActive() const;
    bool isProcessing() const;
    double getSampleRate() const;
    uint32_t getMaxFrames() const;

    //==========================================================================
    // Audio. Buffers are 32-bit, one pointer per channel, each `frames`
    // long; pass the same pointers for in-place processing. inputChannels
    // may be 0 (no input buffer). Queued input events (below) are sorted by
    // time (stable) and sent with this block, then cleared; output events are
    // collected (takeOutputEvents). Starts processing first if needed.
    // Returns the plug-in's status, or CLAP_PROCESS_ERROR when not active.
    clap_process_status process (float* const* inputs, uint32_t inputChannels,
                                 float* const* outputs, uint32_t outputChannels,
                                 uint32_t frames);

    // Transport passed in clap_process.transport of each following block
    // (advanced by the block length while playing); nullopt sends none.
    void setTransport (const std::optional<Transport>& transport);
    std::optional<Transport> getTransport() const;
    int64_t getSteadyTime() const; // samples processed since activation

    //==========================================================================
    // Input events for the next process() or flushParams().
    void addParamValue (uint32_t sampleOffset, clap_id paramId, double value);
    void addParamGesture (uint32_t sampleOffset, clap_id paramId, bool begin);
    void addTransportEvent (uint32_t sampleOffset, const Transport& transport);
    // Any event, copied as is (header.size bytes); e.g. with a foreign space id.
    void addRawEvent (const clap_event_header_t& event);
    void clearInputEvents();

    // Events the plug-in pushed since the last take, in the order pushed.
    std::vector<OutputEvent> takeOutputEvents();

    //==========================================================================
    // Parameters (main thread)
    std::vector<ParamInfo> getParams() const;
    std::optional<ParamInfo> findParam (const std::string& name) const; // exact name first, then case-insensitive
    std::optional<ParamInfo> findParam (clap_id id) const;
    std::optional<double> getParamValue (clap_id id) const;
    std::optional<std::string> valueToText (clap_id id, double value) const;
    std::optional<double> textToValue (clap_id id, const std::string& text) const;
    // params.flush with the queued input events (outside process); output
    // events are collected. False when the plug-in has no params extension.
    bool flushParams();
    // Sets a value through flush (inactive) or the next process (active).
    bool setParamValue (clap_id id, double value);

    //==========================================================================
    // State (main thread)
    bool saveState (std::vector<uint8_t>& data, const StreamOptions& options = {}) const;
    bool loadState (const std::vector<uint8_t>& data, const StreamOptions& options = {});
    // Bytes the plug-in read from the last loadState stream.
    uint64_t getLastLoadBytesRead() const;

    //==========================================================================
    // Ports, render mode, latency (main thread)
    std::vector<AudioPortInfo> getAudioPorts (bool isInput) const;
    std::vector<AudioPortsConfigInfo> getAudioPortsConfigs() const;
    bool selectAudioPortsConfig (clap_id configId);
    bool setRenderMode (bool offline); // false without the render extension
    std::optional<bool> hasHardRealtimeRequirement() const;
    std::optional<uint32_t> getLatency() const;

    //==========================================================================
    // GUI (main thread), through the plug-in's gui extension; false (or
    // nullopt) without it. Sizes are the plug-in's, in physical pixels.
    using GuiSize = std::pair<uint32_t, uint32_t>;
    bool guiIsApiSupported (const char* api, bool floating) const;
    bool guiCreate (const char* api, bool floating);
    void guiDestroy();
    bool guiSetScale (double scale);
    std::optional<GuiSize> guiGetSize() const;
    bool guiCanResize() const;
    std::optional<GuiResizeHints> guiGetResizeHints() const;
    std::optional<GuiSize> guiAdjustSize (uint32_t width, uint32_t height) const;
    bool guiSetSize (uint32_t width, uint32_t height);
    bool guiSetParent (unsigned long x11Window);
    bool guiSetTransient (unsigned long x11Window);
    bool guiShow();
    bool guiHide();

    //==========================================================================
    // The main loop. Runs for about `milliseconds` (0: one pass without
    // waiting): fires due timers, calls on_fd for ready fds, services
    // request_callback (on_main_thread) and request_flush (flush while not
    // processing). Returns the number of plug-in callbacks made.
    int pump (int milliseconds = 0);
    // Fires every registered timer once, now.
    int fireTimers();

    std::vector<TimerInfo> getRegisteredTimers() const;
    std::vector<FdInfo> getRegisteredFds() const;

    //==========================================================================
    // What the plug-in asked of the host.
    HostRequests getRequests() const;
    void resetRequests();
    std::vector<LogMessage> getLogMessages() const;
    void clearLogMessages();
    // Host calls made on the wrong thread, and other breaches of the CLAP
    // rules seen by the host (e.g. output events out of time order).
    std::vector<std::string> getThreadViolations() const;

private:
    PluginInstance();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace corvex::host
