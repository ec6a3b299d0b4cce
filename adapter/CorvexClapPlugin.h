#pragma once

#include "ClapExtensions.h"
#include "CorvexClapGui.h"
#include "CorvexClapHost.h"
#include "CorvexClapMessageLoop.h"
#include "CorvexClapParameters.h"
#include "CorvexClapPlayHead.h"

#include <clap/ext/audio-ports.h>
#include <clap/plugin.h>
#include <clap/process.h>
#include <clap/stream.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** One CLAP plug-in object around the product's juce::AudioProcessor.

    Created by the factory; the processor itself is made in init, on the
    host's main thread, which also becomes JUCE's message thread. The
    clap_plugin_t callbacks and the extension tables live in the .cpp and
    forward to the methods here.
*/
class CorvexClapPlugin
{
public:
    CorvexClapPlugin (const clap_host_t* host, const clap_plugin_descriptor_t* descriptor);
    ~CorvexClapPlugin();

    const clap_plugin_t* getClapPlugin() const noexcept { return &clapPlugin; }
    static CorvexClapPlugin& from (const clap_plugin_t* plugin) noexcept;

    // clap_plugin
    bool init();
    bool activate (double newSampleRate, uint32_t maxFramesCount);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process (const clap_process_t& process);
    const void* getExtension (const char* id) const;
    void onMainThread();

    // audio-ports and audio-ports-config
    uint32_t countAudioPorts (bool isInput) const;
    bool getAudioPort (uint32_t index, bool isInput, clap_audio_port_info_t& info) const;
    uint32_t countPortsConfigs() const noexcept { return (uint32_t) portsConfigs.size(); }
    bool getPortsConfig (uint32_t index, clap_audio_ports_config_t& config) const;
    bool selectPortsConfig (clap_id configId);

    // state
    bool saveState (const clap_ostream_t* stream);
    bool loadState (const clap_istream_t* stream);

    // render, latency, timer and fd support
    bool setRenderMode (clap_plugin_render_mode mode);
    uint32_t getLatency() const;
    void onTimer (clap_id timerId);
    void onFd (int fd);

    // gui (the editor needs the processor, which exists from init on)
    bool createGui (const char* api, bool isFloating);
    CorvexClapGui& getGui() noexcept { return gui; }

    CorvexClapParameters& getParameters() noexcept { return parameters; }

private:
    struct PortsConfig
    {
        clap_id id;
        const char* name;
        int inputChannels, outputChannels;
    };

    // The input events of one process call, read in time order.
    struct EventCursor
    {
        const clap_input_events_t* list = nullptr;
        uint32_t size = 0, next = 0;
        const clap_event_header_t* peek() const;
    };

    static constexpr int maxChannels = 2;
    // The highest sample rate the plug-in serves.
    static constexpr double maxSampleRate = 768000.0;
    // Longer host blocks are processed in parts of this size at most.
    static constexpr uint32_t maxPartFrames = 32768;

    void processPiece (const clap_process_t& process, uint32_t offset, uint32_t frames, EventCursor& events);
    void applyEventsUntil (EventCursor& events, uint32_t sampleTime);
    void applyEvent (const clap_event_header_t& event);
    bool applyLayout (const PortsConfig& config);

    // First member: JUCE's MessageManager lives until the last object goes.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    CorvexClapHost host;
    CorvexClapMessageLoop messageLoop { host };
    CorvexClapPlayHead playHead;
    std::unique_ptr<juce::AudioProcessor> processor;
    CorvexClapParameters parameters { host };
    CorvexClapGui gui { host, messageLoop };

    std::vector<PortsConfig> portsConfigs; // the layouts the processor accepts
    clap_id selectedConfig = CLAP_INVALID_ID;

    juce::AudioBuffer<float> scratch;   // stands in for channels the host left out
    juce::AudioBuffer<float> partView;  // refers to the host's channels, never allocates
    juce::MidiBuffer midi;
    int numInputs = 0, numOutputs = 0;
    uint32_t maxFrames = 0;
    bool active = false, processing = false;

    clap_plugin_t clapPlugin {};
};
