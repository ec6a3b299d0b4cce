// Calls into the plug-in's own extensions: parameters (with flush),
// audio ports and their configurations, render mode and latency.

#include "PluginInstanceImpl.h"

#include <cctype>
#include <cstring>

namespace corvex::host
{

namespace
{
std::string lowerCase (std::string text)
{
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the cast to unsigned char.
    for (auto& c : text)
        c = (char) std::tolower ((unsigned char) c);
    return text;
}
} // namespace

// Hands the queued input events to the plug-in outside of processing and receives its output
// events through `out`. Without a usable flush function it returns false and leaves the queue as
// it was.
bool PluginInstance::Impl::flush()
{
    const auto* params = ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    if (params == nullptr || params->flush == nullptr)
        return false;
    InputList in (inputEvents);
    OutputList out (*this, "params.flush", 0);
    // Cleared before the call, not after, so a request raised while the plug-in is flushing is not
    // wiped out here.
    flushRequested.store (false);
    // CLAP wants flush on the audio thread while the plug-in is active and on the main thread
    // otherwise, hence the two paths.
    if (active)
        inAudio ([&] { params->flush (plugin, &in.list, &out.list); });
    else
        params->flush (plugin, &in.list, &out.list);
    // Cleared after the call because the input list was built on these events; left in place, they
    // would be delivered again by the next flush.
    inputEvents.clear();
    return true;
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
        // A parameter the plug-in refuses to describe is left out, so the result can be shorter
        // than count and its positions are not parameter indices. Address parameters by id.
        if (! params->get_info (impl->plugin, index, &info))
            continue;
        ParamInfo p;
        p.id = info.id;
        p.flags = info.flags;
        // The name is a fixed-size array filled by the plug-in; strnlen stops at its end even when
        // no terminator was written.
        p.name = std::string (info.name, strnlen (info.name, sizeof (info.name)));
        p.module = std::string (info.module, strnlen (info.module, sizeof (info.module)));
        p.minValue = info.min_value;
        p.maxValue = info.max_value;
        p.defaultValue = info.default_value;
        result.push_back (std::move (p));
    }
    return result;
}

// Looks for an exact match in the whole list before ignoring case. With parameters "Gain" and
// "gain", the name "gain" finds the second, while "GAIN" matches neither exactly and gets the
// first. Among equal names the lowest index wins.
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

// Queries the full parameter list on every call, so code that looks up many ids does better to
// call getParams once.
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
    // An empty result covers both a plug-in without parameters and one that rejects this id; a
    // real value of 0.0 stays distinguishable from either.
    if (params == nullptr || ! params->get_value (impl->plugin, id, &value))
        return std::nullopt;
    return value;
}

std::optional<std::string> PluginInstance::valueToText (clap_id id, double value) const
{
    const auto* params = impl->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    char text[256] = {};
    // The text is the plug-in's own formatting of the given value, which need not be the current
    // one. At most 256 bytes come back.
    if (params == nullptr || ! params->value_to_text (impl->plugin, id, value, text, sizeof (text)))
        return std::nullopt;
    return std::string (text, strnlen (text, sizeof (text)));
}

// Counterpart of valueToText: the plug-in does the parsing, so which spellings and units are
// accepted depends on it. The parameter itself is not changed.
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
    // Tested first so that no event is added for a plug-in that has no parameters to receive it.
    if (impl->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS) == nullptr)
        return false;
    addParamValue (0, id, value);
    // While active, true means just that the event was added; no flush happens here. While
    // inactive the event is flushed at once, and the result is false if the plug-in has no flush
    // function.
    return impl->active || flushParams();
}

//==============================================================================
std::vector<AudioPortInfo> PluginInstance::getAudioPorts (bool isInput) const
{
    std::vector<AudioPortInfo> result;
    const auto* ports = impl->ext<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    if (ports == nullptr)
        return result;
    // Inputs and outputs are numbered separately, so index 0 names a different port for each value
    // of isInput.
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
        // Holds the id of a port in the other direction, not an index; CLAP_INVALID_ID means there
        // is no pair.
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
        // The main input's channel count and type mean something just when this flag is set; the
        // same goes for the main output below.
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
    // An active plug-in is refused here without being asked. After a successful select, port lists
    // fetched earlier may describe the old layout, so call getAudioPorts again.
    if (configs == nullptr || impl->active)
        return false;
    return configs->select (impl->plugin, configId);
}

// False means either that the plug-in has no render extension or that it declined the mode.
bool PluginInstance::setRenderMode (bool offline)
{
    const auto* render = impl->ext<clap_plugin_render_t> (CLAP_EXT_RENDER);
    if (render == nullptr)
        return false;
    return render->set (impl->plugin, offline ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME);
}

// Three outcomes: unknown, no and yes. Test for a value before reading it, because an optional
// that holds false still converts to true.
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
    // An empty result means the plug-in doesn't report latency, which differs from a reported
    // latency of 0 frames.
    if (latency == nullptr)
        return std::nullopt;
    return latency->get (impl->plugin);
}

} // namespace corvex::host
