/*
 * Presents a JUCE processor to a CLAP host. The constructor fills the table of function pointers,
 * and getExtension hands out the constant extension tables; their lambdas find the instance
 * through plugin_data and forward to its methods. init creates the processor and its port layouts,
 * activate prepares it for a rate and block size, and startProcessing and process refuse to run
 * until that has succeeded. In process, a block goes to processPiece in pieces, which are split
 * again where events fall. Changes made by the product itself leave at the end of the block.
 */
#include "CorvexClapPlugin.h"

#include "CorvexClapBoundary.h"
#include "CorvexClapState.h"

#include "processor/CorvexPluginFactory.h"

#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include <algorithm>
#include <cstring>

namespace
{
CorvexClapPlugin& self (const clap_plugin_t* plugin) { return CorvexClapPlugin::from (plugin); }

// Every function the host calls into our code goes through the boundary.
using CorvexClapBoundary::call;

//==============================================================================
const clap_plugin_audio_ports_t audioPortsExtension {
    [] (const clap_plugin_t* p, bool isInput) { return call (0u, [&] { return self (p).countAudioPorts (isInput); }); },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    { return call (false, [&] { return info != nullptr && self (p).getAudioPort (index, isInput, *info); }); },
};

// Offers the layouts that init found the processor to accept. After a selection the audio ports
// above report the new widths, since they read the processor's current buses.
const clap_plugin_audio_ports_config_t audioPortsConfigExtension {
    [] (const clap_plugin_t* p) { return call (0u, [&] { return self (p).countPortsConfigs(); }); },
    [] (const clap_plugin_t* p, uint32_t index, clap_audio_ports_config_t* config)
    { return call (false, [&] { return config != nullptr && self (p).getPortsConfig (index, *config); }); },
    [] (const clap_plugin_t* p, clap_id configId) { return call (false, [&] { return self (p).selectPortsConfig (configId); }); },
};

// Null pointers for single results are turned away here because the methods take references.
// valueToText and textToValue still get the host's text pointers as they come.
const clap_plugin_params_t paramsExtension {
    [] (const clap_plugin_t* p) { return call (0u, [&] { return self (p).getParameters().count(); }); },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    { return call (false, [&] { return info != nullptr && self (p).getParameters().getInfo (index, *info); }); },
    [] (const clap_plugin_t* p, clap_id id, double* value)
    { return call (false, [&] { return value != nullptr && self (p).getParameters().getValue (id, *value); }); },
    [] (const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size)
    { return call (false, [&] { return self (p).getParameters().valueToText (id, value, display, size); }); },
    [] (const clap_plugin_t* p, clap_id id, const char* display, double* value)
    { return call (false, [&] { return value != nullptr && self (p).getParameters().textToValue (id, display, *value); }); },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    {
        // Exchanges parameters without audio. A null input list counts as empty, and the events
        // are applied in list order with no regard to their times, as there is no block to place
        // them in. They go straight to the parameters, so a transport event has no effect here.
        call ([&]
        {
            auto& parameters = self (p).getParameters();
            const auto count = in != nullptr ? in->size (in) : 0u;
            for (uint32_t i = 0; i < count; ++i)
                if (auto* event = in->get (in, i))
                    parameters.applyEvent (*event);
            // After the host's events, in the same order as in process.
            parameters.sendQueuedChanges (out);
        });
    },
};

const clap_plugin_state_t stateExtension {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return call (false, [&] { return self (p).saveState (stream); }); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) { return call (false, [&] { return self (p).loadState (stream); }); },
};

const clap_plugin_latency_t latencyExtension {
    [] (const clap_plugin_t* p) { return call (0u, [&] { return self (p).getLatency(); }); },
};

// No MIDI in or out.
const clap_plugin_note_ports_t notePortsExtension {
    [] (const clap_plugin_t*, bool) { return 0u; },
    [] (const clap_plugin_t*, uint32_t, bool, clap_note_port_info_t*) { return false; },
};

// The first entry reports no hard real-time requirement, so the host is free to render faster or
// slower than real time.
const clap_plugin_render_t renderExtension {
    [] (const clap_plugin_t*) { return false; },
    [] (const clap_plugin_t* p, clap_plugin_render_mode mode) { return call (false, [&] { return self (p).setRenderMode (mode); }); },
};

const clap_plugin_timer_support_t timerSupportExtension {
    [] (const clap_plugin_t* p, clap_id timerId) { call ([&] { self (p).onTimer (timerId); }); },
};

// Embedded X11 windows only: set_transient and suggest_title are for
// floating ones.
const clap_plugin_gui_t guiExtension {
    [] (const clap_plugin_t*, const char* api, bool isFloating) { return CorvexClapGui::isApiSupported (api, isFloating); },
    [] (const clap_plugin_t*, const char** api, bool* isFloating)
    {
        if (api == nullptr || isFloating == nullptr)
            return false;
        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool isFloating) { return call (false, [&] { return self (p).createGui (api, isFloating); }); },
    [] (const clap_plugin_t* p) { call ([&] { self (p).getGui().destroy(); }); },
    [] (const clap_plugin_t* p, double scale) { return call (false, [&] { return self (p).getGui().setScale (scale); }); },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    { return call (false, [&] { return width != nullptr && height != nullptr && self (p).getGui().getSize (*width, *height); }); },
    [] (const clap_plugin_t*) { return true; },
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
    { return call (false, [&] { return hints != nullptr && self (p).getGui().getResizeHints (*hints); }); },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    { return call (false, [&] { return width != nullptr && height != nullptr && self (p).getGui().adjustSize (*width, *height); }); },
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height) { return call (false, [&] { return self (p).getGui().setSize (width, height); }); },
    [] (const clap_plugin_t* p, const clap_window_t* window)
    { return call (false, [&] { return window != nullptr && self (p).getGui().setParent (*window); }); },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) { return call (false, [&] { return self (p).getGui().show(); }); },
    [] (const clap_plugin_t* p) { return call (false, [&] { return self (p).getGui().hide(); }); },
};

// The flags are dropped, so the message loop learns which fd woke up but not why.
const clap_plugin_posix_fd_support_t posixFdSupportExtension {
    [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t) { call ([&] { self (p).onFd (fd); }); },
};

// Cuts names to CLAP_NAME_SIZE - 1 bytes. strncpy writes no terminator when the source fills the
// whole count, so the last byte is set separately.
void copyName (const char* name, char* destination)
{
    std::strncpy (destination, name, CLAP_NAME_SIZE - 1);
    destination[CLAP_NAME_SIZE - 1] = '\0';
}

// For other widths the type is null, which CLAP reads as unspecified.
const char* portType (int channels)
{
    return channels == 1 ? CLAP_PORT_MONO : channels == 2 ? CLAP_PORT_STEREO : nullptr;
}

// Every count but 1 gives stereo, so callers must pass 1 or 2, as the layouts in init do.
juce::AudioChannelSet channelSet (int channels)
{
    return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

// The two ids must differ: getAudioPort names the opposite port by its id when it offers in-place
// processing.
constexpr clap_id inputPortId = 0;
constexpr clap_id outputPortId = 1;
} // namespace

//==============================================================================
CorvexClapPlugin::CorvexClapPlugin (const clap_host_t* hostToUse, const clap_plugin_descriptor_t* descriptor)
    : host (hostToUse)
{
    clapPlugin.desc = descriptor;
    // from() casts this pointer back to the instance, so it has to be set before the host can call
    // any entry below.
    clapPlugin.plugin_data = this;
    clapPlugin.init = [] (const clap_plugin_t* p) { return call (false, [&] { return self (p).init(); }); };
    // Left unguarded: the destructor is noexcept, so no exception leaves it.
    clapPlugin.destroy = [] (const clap_plugin_t* p) { delete &self (p); };
    // The host's minimum block size is ignored, since process takes blocks of any length, even
    // empty ones.
    clapPlugin.activate = [] (const clap_plugin_t* p, double rate, uint32_t, uint32_t maxFramesCount)
    { return call (false, [&] { return self (p).activate (rate, maxFramesCount); }); };
    clapPlugin.deactivate = [] (const clap_plugin_t* p) { call ([&] { self (p).deactivate(); }); };
    clapPlugin.start_processing = [] (const clap_plugin_t* p) { return call (false, [&] { return self (p).startProcessing(); }); };
    clapPlugin.stop_processing = [] (const clap_plugin_t* p) { call ([&] { self (p).stopProcessing(); }); };
    clapPlugin.reset = [] (const clap_plugin_t* p) { call ([&] { self (p).reset(); }); };
    clapPlugin.process = [] (const clap_plugin_t* p, const clap_process_t* process)
    { return call (CLAP_PROCESS_ERROR, [&] { return process != nullptr ? self (p).process (*process) : CLAP_PROCESS_ERROR; }); };
    clapPlugin.get_extension = [] (const clap_plugin_t* p, const char* id)
    { return call (nullptr, [&] { return self (p).getExtension (id); }); };
    clapPlugin.on_main_thread = [] (const clap_plugin_t* p) { call ([&] { self (p).onMainThread(); }); };
}

CorvexClapPlugin::~CorvexClapPlugin()
{
    // A host may destroy a plug-in that is still active.
    processing = false;
    parameters.setProcessing (false);
    if (active)
        deactivate();

    // The editor first, then the processor, then the host's timer and fds;
    // the JUCE initialiser, the first member, last.
    gui.destroy();
    // The parameter list holds plain pointers to objects the processor owns, so it has to be let
    // go before the processor is deleted.
    parameters.detach();
    processor = nullptr;
    messageLoop.stop();
}

CorvexClapPlugin& CorvexClapPlugin::from (const clap_plugin_t* plugin) noexcept
{
    return *static_cast<CorvexClapPlugin*> (plugin->plugin_data);
}

//==============================================================================
bool CorvexClapPlugin::init()
{
    // CLAP forbids asking the host for extensions before init, so this cannot move to the
    // constructor.
    host.queryExtensions();
    host.expectMainThread ("init");

    // JUCE's message thread must be the host's main thread before the
    // processor starts any timer. The host's timer and fds follow in the
    // first on_main_thread: inside init the host cannot know yet that this
    // plug-in supports them.
    messageLoop.start();

    // The factory returns a new object, owned by this member from here on.
    processor.reset (createPluginFilter());
    if (processor == nullptr)
        return false;

    // JUCE stores only the pointer. The destructor deletes the processor in its body, before the
    // play head member goes.
    processor->setPlayHead (&playHead);
    processor->setNonRealtime (false);

    // With two parameters on one id, a host event or saved automation could not tell them apart,
    // so the plug-in refuses to load.
    if (! parameters.attach (*processor))
    {
        host.logMessage (CLAP_LOG_ERROR, "two parameter IDs give the same CLAP id");
        return false;
    }

    // Each entry is id, name, input channels and output channels. The order is the preference: the
    // first layout the processor accepts becomes the initial one. The ids are what the host passes
    // back to select a layout, so a changed id would point existing selections at something else.
    static constexpr PortsConfig candidates[] = {
        { 0, "Stereo", 2, 2 },
        { 1, "Mono", 1, 1 },
        { 2, "Mono to Stereo", 1, 2 },
    };
    for (const auto& config : candidates)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channelSet (config.inputChannels));
        layout.outputBuses.add (channelSet (config.outputChannels));
        // This only asks; the processor's buses stay as they are until applyLayout.
        if (processor->checkBusesLayoutSupported (layout))
            portsConfigs.push_back (config);
    }

    // The empty test has to come first, because front() on an empty vector is undefined.
    if (portsConfigs.empty() || ! applyLayout (portsConfigs.front()))
    {
        host.logMessage (CLAP_LOG_ERROR, "the processor accepts none of the port layouts");
        return false;
    }
    return true;
}

// JUCE allows a bus change only while the processor is not running. Both callers keep to that:
// init runs before any activation, and selectPortsConfig refuses while active.
bool CorvexClapPlugin::applyLayout (const PortsConfig& config)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet (config.inputChannels));
    layout.outputBuses.add (channelSet (config.outputChannels));
    if (! processor->setBusesLayout (layout))
        return false;

    // Recorded only after the processor has accepted, so a refused layout leaves the previous id
    // in place.
    selectedConfig = config.id;
    return true;
}

// Each failure returns before active is set, so process keeps refusing. A second call without a
// deactivate in between fails too.
bool CorvexClapPlugin::activate (double newSampleRate, uint32_t maxFramesCount)
{
    host.expectMainThread ("activate");
    // The delay lines grow with the rate: above the highest rate served
    // (and for a rate that is no number) the plug-in refuses to start.
    if (processor == nullptr || active || ! (newSampleRate > 0.0 && newSampleRate <= maxSampleRate) || maxFramesCount == 0)
        return false;

    // Also for a host that has not served the callback asked for in init.
    messageLoop.connect();

    // Kept for the audio thread. The counts stay true until deactivate, because selectPortsConfig
    // refuses to change the layout while active.
    numInputs = processor->getMainBusNumInputChannels();
    numOutputs = processor->getMainBusNumOutputChannels();
    // processPiece keeps its channel pointers in an array of maxChannels, so a wider layout would
    // write past its end. No input is accepted, but there must be an output.
    if (numInputs > maxChannels || numOutputs > maxChannels || numOutputs < 1)
        return false;

    // This limits one piece, not the host's block: process cuts longer blocks into pieces of this
    // size.
    maxFrames = std::min (maxFramesCount, maxPartFrames);
    // Allocated here so that the audio thread need not do it. One piece of maxFrames is enough, as
    // each piece starts again at the front of the buffer.
    scratch.setSize (maxChannels, (int) maxFrames);
    scratch.clear();
    playHead.setSampleRate (newSampleRate);

    // processPiece hands over float buffers and reads only the host's data32 pointers.
    processor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    // Makes the processor's own getSampleRate and getBlockSize correct before prepareToPlay, which
    // may read them.
    processor->setRateAndBufferSizeDetails (newSampleRate, (int) maxFrames);
    processor->prepareToPlay (newSampleRate, (int) maxFrames);
    // Last, so that process refuses blocks until prepareToPlay has finished.
    active = true;
    return true;
}

void CorvexClapPlugin::deactivate()
{
    host.expectMainThread ("deactivate");
    if (! active)
        return;

    // Cleared before the resources go, so that process refuses from here on. A repeated call
    // returns above and releases nothing twice.
    active = false;
    processor->releaseResources();
}

bool CorvexClapPlugin::startProcessing()
{
    host.expectAudioThread ("start_processing");
    if (! active)
        return false;

    processing = true;
    parameters.setProcessing (true);
    return true;
}

void CorvexClapPlugin::stopProcessing()
{
    host.expectAudioThread ("stop_processing");
    processing = false;
    parameters.setProcessing (false);
}

void CorvexClapPlugin::reset()
{
    if (processor != nullptr && active)
    {
        // process holds the same lock around its pieces, so the processor is never reset in the
        // middle of a processBlock call.
        const juce::ScopedLock lock (processor->getCallbackLock());
        processor->reset();
    }
}

//==============================================================================
const clap_event_header_t* CorvexClapPlugin::EventCursor::peek() const
{
    // Does not advance the cursor. Null can mean the end of the list or an empty slot in it;
    // applyEventsUntil tells them apart by comparing next with size.
    return next < size ? list->get (list, next) : nullptr;
}

void CorvexClapPlugin::applyEvent (const clap_event_header_t& event)
{
    // Type numbers have a meaning only within their event space, so the space is checked before
    // the type.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    // The size is checked before the cast, as a shorter event would be read past its end. Such an
    // event goes on to the parameters, which ignore its type. The event's time is a sample in the
    // whole block, the same scale that setPartStart uses.
    if (event.type == CLAP_EVENT_TRANSPORT && event.size >= sizeof (clap_event_transport_t))
        playHead.setTransport (reinterpret_cast<const clap_event_transport_t&> (event), event.time);
    else
        parameters.applyEvent (event);
}

// Applies events up to and including sampleTime and leaves the cursor on the first later one. This
// relies on the list being sorted by time, as CLAP requires. One cursor serves the whole block, so
// no event is applied twice across pieces.
void CorvexClapPlugin::applyEventsUntil (EventCursor& events, uint32_t sampleTime)
{
    while (events.next < events.size)
    {
        const auto* event = events.peek();
        if (event != nullptr && event->time > sampleTime)
            return;

        if (event != nullptr)
            applyEvent (*event);
        // Empty slots are stepped over too; staying on one would keep the loop from ending.
        ++events.next;
    }
}

clap_process_status CorvexClapPlugin::process (const clap_process_t& process)
{
    // Lasts for the whole call. Decaying signals would otherwise reach denormal values, which many
    // CPUs process far more slowly.
    juce::ScopedNoDenormals noDenormals;

    if (! active)
        return CLAP_PROCESS_ERROR;

    // Set or cleared for each block, so that a position from an earlier block does not linger.
    if (process.transport != nullptr)
        playHead.setTransport (*process.transport, 0);
    else
        playHead.clearTransport();

    EventCursor events;
    if (process.in_events != nullptr && process.in_events->size != nullptr && process.in_events->get != nullptr)
    {
        events.list = process.in_events;
        events.size = process.in_events->size (process.in_events);
    }

    {
        // JUCE code on other threads takes this lock to keep processBlock out while it changes the
        // processor. It is released before the leftover events and the output events are handled.
        const juce::ScopedLock lock (processor->getCallbackLock());

        // With maxFrames at 512, a block of 1200 frames gives pieces at 0, 512 and 1024 with 512,
        // 512 and 176 frames. An empty block gives none.
        for (uint32_t offset = 0; offset < process.frames_count; offset += maxFrames)
            processPiece (process, offset, std::min (maxFrames, process.frames_count - offset), events);
    }

    // Events at or past the block's end (or of an empty block) still count.
    applyEventsUntil (events, UINT32_MAX);
    // Last, so that changes queued while processBlock ran still leave with this block.
    parameters.sendQueuedChanges (process.out_events);
    // Asks the host to keep calling even when the input falls silent, so that tails can ring out.
    return CLAP_PROCESS_CONTINUE;
}

// Renders the frames from offset on. frames must not exceed maxFrames, the length of the scratch
// buffer.
void CorvexClapPlugin::processPiece (const clap_process_t& process, uint32_t offset, uint32_t frames,
                                     EventCursor& events)
{
    // Only the first port of each direction is used, since countAudioPorts never reports more than
    // one.
    const auto* in = process.audio_inputs_count > 0 ? process.audio_inputs : nullptr;
    const auto* out = process.audio_outputs_count > 0 ? process.audio_outputs : nullptr;
    // JUCE uses one buffer for both directions: it holds the inputs on entry and the outputs on
    // return. Mono to Stereo therefore needs max (1, 2) = 2 channels, the second of them silent on
    // entry.
    const int numChannels = std::max (numInputs, numOutputs);

    // The processor works in place: on the host's output channels where
    // they exist, with the input copied in first.
    float* channels[maxChannels] {};
    for (int c = 0; c < numChannels; ++c)
    {
        // Null where the host gives no such channel, or where the layout has an input but no
        // output there. Scratch memory then stands in, so the processor gets a valid pointer for
        // each channel.
        float* hostChannel = out != nullptr && out->data32 != nullptr && c < numOutputs
                                     && (uint32_t) c < out->channel_count
                                 ? out->data32[c]
                                 : nullptr;
        // Scratch gets no offset, because it holds a single piece and is used again for the next.
        channels[c] = hostChannel != nullptr ? hostChannel + offset : scratch.getWritePointer (c);
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const float* source = in != nullptr && in->data32 != nullptr && c < numInputs
                                      && (uint32_t) c < in->channel_count && in->data32[c] != nullptr
                                  ? in->data32[c] + offset
                                  : nullptr;
        // Without a source, the channel must be cleared, as it may still hold old samples. When
        // the host uses one buffer for input and output, the samples are already in place and the
        // copy is skipped.
        if (source == nullptr)
            std::fill (channels[c], channels[c] + frames, 0.0f);
        else if (source != channels[c])
            std::memmove (channels[c], source, frames * sizeof (float));
    }

    // Split where events fall, so each applies from its own sample on.
    for (uint32_t start = 0; start < frames;)
    {
        // Includes events exactly at this sample, so the next one lies strictly later. Each part
        // therefore has at least one frame and the loop always moves on.
        applyEventsUntil (events, offset + start);

        // With offset 512, 512 frames and an event at block sample 700, the first part ends at 700
        // - 512 = 188 and the second runs from 188 to 512. An event beyond this piece leaves the
        // end at frames.
        uint32_t end = frames;
        if (const auto* next = events.peek())
            end = std::min (end, next->time - offset);

        // The play head counts from the start of the block, but the view below from the start of
        // the piece, since the channel pointers already include the offset.
        playHead.setPartStart (offset + start);
        partView.setDataToReferTo (channels, numChannels, (int) start, (int) (end - start));
        // The processor may have written MIDI in the previous part, and there is no note port to
        // send it to.
        midi.clear();

        // A suspended processor must not be called. The view is cleared because it still holds the
        // copied input, which would otherwise be heard unprocessed.
        if (processor->isSuspended())
            partView.clear();
        else
            processor->processBlock (partView, midi);

        start = end;
    }

    // Host channels beyond the layout stay silent.
    if (out != nullptr && out->data32 != nullptr)
        for (uint32_t c = (uint32_t) numOutputs; c < out->channel_count; ++c)
            if (out->data32[c] != nullptr)
                std::fill (out->data32[c] + offset, out->data32[c] + offset + frames, 0.0f);
}

//==============================================================================
const void* CorvexClapPlugin::getExtension (const char* id) const
{
    if (id == nullptr)
        return nullptr;

    struct Entry
    {
        const char* id;
        const void* extension;
    };
    // The gui extension is kept out of this table because its answer depends on the processor
    // having an editor.
    static const Entry extensions[] = {
        { CLAP_EXT_AUDIO_PORTS, &audioPortsExtension },
        { CLAP_EXT_AUDIO_PORTS_CONFIG, &audioPortsConfigExtension },
        { CLAP_EXT_PARAMS, &paramsExtension },
        { CLAP_EXT_STATE, &stateExtension },
        { CLAP_EXT_LATENCY, &latencyExtension },
        { CLAP_EXT_NOTE_PORTS, &notePortsExtension },
        { CLAP_EXT_RENDER, &renderExtension },
        { CLAP_EXT_TIMER_SUPPORT, &timerSupportExtension },
        { CLAP_EXT_POSIX_FD_SUPPORT, &posixFdSupportExtension },
    };

    // A host shows an editor button for the gui extension.
    if (std::strcmp (id, CLAP_EXT_GUI) == 0)
        return processor != nullptr && processor->hasEditor() ? &guiExtension : nullptr;

    // Compares the text, as the host's id string need not be the same pointer as ours.
    for (const auto& entry : extensions)
        if (std::strcmp (id, entry.id) == 0)
            return entry.extension;

    return nullptr;
}

bool CorvexClapPlugin::createGui (const char* api, bool isFloating)
{
    return processor != nullptr && gui.create (*processor, api, isFloating);
}

void CorvexClapPlugin::onMainThread()
{
    messageLoop.onMainThread();
}

//==============================================================================
uint32_t CorvexClapPlugin::countAudioPorts (bool isInput) const
{
    if (processor == nullptr)
        return 0;

    return (isInput ? processor->getMainBusNumInputChannels() : processor->getMainBusNumOutputChannels()) > 0 ? 1u : 0u;
}

bool CorvexClapPlugin::getAudioPort (uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    // Also covers a missing processor: the count is then 0, so each index is refused before the
    // processor is used below.
    if (index >= countAudioPorts (isInput))
        return false;

    const int channels = isInput ? processor->getMainBusNumInputChannels() : processor->getMainBusNumOutputChannels();
    // For Mono to Stereo the widths are 1 and 2, so neither port offers an in-place pair.
    const int otherChannels = isInput ? processor->getMainBusNumOutputChannels() : processor->getMainBusNumInputChannels();

    info = {};
    info.id = isInput ? inputPortId : outputPortId;
    copyName (isInput ? "Input" : "Output", info.name);
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = (uint32_t) channels;
    info.port_type = portType (channels);
    // In place works only between ports of the same width.
    info.in_place_pair = channels == otherChannels ? (isInput ? outputPortId : inputPortId) : CLAP_INVALID_ID;
    return true;
}

bool CorvexClapPlugin::getPortsConfig (uint32_t index, clap_audio_ports_config_t& config) const
{
    // The index is a position among the accepted layouts, not an id. If the processor refuses
    // Stereo, index 0 is Mono with id 1.
    if (index >= portsConfigs.size())
        return false;

    const auto& source = portsConfigs[index];
    config = {};
    config.id = source.id;
    copyName (source.name, config.name);
    config.input_port_count = 1;
    config.output_port_count = 1;
    config.has_main_input = true;
    config.main_input_channel_count = (uint32_t) source.inputChannels;
    config.main_input_port_type = portType (source.inputChannels);
    config.has_main_output = true;
    config.main_output_channel_count = (uint32_t) source.outputChannels;
    config.main_output_port_type = portType (source.outputChannels);
    return true;
}

bool CorvexClapPlugin::selectPortsConfig (clap_id configId)
{
    host.expectMainThread ("audio_ports_config.select");
    // activate has stored the channel counts and prepared the processor for them, so the host must
    // deactivate before it changes the layout.
    if (active)
        return false;

    for (const auto& config : portsConfigs)
        if (config.id == configId)
            return applyLayout (config);

    // Reached for an unknown id, and also for a layout that the processor turned down in init.
    return false;
}

//==============================================================================
bool CorvexClapPlugin::saveState (const clap_ostream_t* stream)
{
    host.expectMainThread ("state.save");
    return processor != nullptr && CorvexClapState::save (*processor, stream);
}

bool CorvexClapPlugin::loadState (const clap_istream_t* stream)
{
    host.expectMainThread ("state.load");
    if (processor == nullptr)
        return false;

    // Read and check everything first: a bad stream changes nothing.
    juce::MemoryBlock data;
    if (! CorvexClapState::readAll (stream, data) || ! CorvexClapState::isValid (*processor, data))
        return false;

    {
        // Lives only for the call below. The host learns the loaded values from the rescan that
        // follows, so they need not be queued as changes of the product.
        const CorvexClapParameters::ScopedHostChange fromHost (parameters);
        processor->setStateInformation (data.getData(), (int) data.getSize());
    }

    host.rescanParamValues();
    return true;
}

//==============================================================================
bool CorvexClapPlugin::setRenderMode (clap_plugin_render_mode mode)
{
    host.expectMainThread ("render.set");
    // An unknown mode is refused and the current one stays.
    if (processor == nullptr || (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE))
        return false;

    processor->setNonRealtime (mode == CLAP_RENDER_OFFLINE);
    return true;
}

// Negative values are raised to 0 before the cast, as -1 would otherwise become 4294967295
// samples.
uint32_t CorvexClapPlugin::getLatency() const
{
    return processor != nullptr ? (uint32_t) std::max (0, processor->getLatencySamples()) : 0u;
}

void CorvexClapPlugin::onTimer (clap_id timerId)
{
    // Served first, so that a parameter change made by the work of this tick can be seen by the
    // flush check right after it.
    messageLoop.onTimer (timerId);
    parameters.requestFlushIfPending();
}

void CorvexClapPlugin::onFd (int fd)
{
    messageLoop.onFd (fd);
}
