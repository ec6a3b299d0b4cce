#pragma once

// Plain data the bundled host hands to its callers: descriptors, parameter
// and port information, transport settings, events and log lines.

#include <clap/events.h>
#include <clap/id.h>
#include <clap/version.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvex::host
{

struct Descriptor
{
    std::string id, name, vendor, url, manualUrl, supportUrl, version, description;
    std::vector<std::string> features;
    clap_version_t clapVersion {};
};

struct ParamInfo
{
    clap_id id = CLAP_INVALID_ID;
    uint32_t flags = 0;
    std::string name, module;
    double minValue = 0.0, maxValue = 0.0, defaultValue = 0.0;
};

struct AudioPortInfo
{
    clap_id id = CLAP_INVALID_ID;
    std::string name;
    uint32_t flags = 0;
    uint32_t channelCount = 0;
    std::string portType; // empty when the plug-in gives none
    clap_id inPlacePair = CLAP_INVALID_ID;
};

struct AudioPortsConfigInfo
{
    clap_id id = CLAP_INVALID_ID;
    std::string name;
    uint32_t inputPortCount = 0, outputPortCount = 0;
    bool hasMainInput = false;
    uint32_t mainInputChannelCount = 0;
    std::string mainInputPortType;
    bool hasMainOutput = false;
    uint32_t mainOutputChannelCount = 0;
    std::string mainOutputPortType;
};

// The host's song position. While playing, PluginInstance advances the beat
// and second positions by each processed block.
struct Transport
{
    double tempo = 120.0; // BPM
    bool playing = false;
    bool recording = false;
    bool looping = false;
    double beatPosition = 0.0;
    double secondsPosition = 0.0;
    double barStartBeats = 0.0;
    int32_t barNumber = 0;
    uint16_t timeSigNumerator = 4;
    uint16_t timeSigDenominator = 4;
    double loopStartBeats = 0.0, loopEndBeats = 0.0;
};

// An event the plug-in pushed to the host's output list (process or flush).
// type is the CLAP event type (CLAP_EVENT_PARAM_VALUE,
// CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_GESTURE_END, ...).
struct OutputEvent
{
    uint16_t type = 0;
    uint16_t spaceId = CLAP_CORE_EVENT_SPACE_ID;
    uint32_t time = 0;
    clap_id paramId = CLAP_INVALID_ID; // for parameter events
    double value = 0.0;                // for CLAP_EVENT_PARAM_VALUE
};

struct LogMessage
{
    int32_t severity = 0; // clap_log_severity
    std::string text;
};

// Makes state streams behave like a slow or failing file, to test plug-ins.
struct StreamOptions
{
    uint64_t maxBytesPerCall = 0;  // 0: as many as asked
    int64_t failAfterBytes = -1;   // >= 0: report an error once this many bytes went through
};

// Which host extensions the host offers to the plug-in.
struct HostOptions
{
    std::string name = "corvex-host";
    bool offerLog = true;
    bool offerThreadCheck = true;
    bool offerParams = true;
    bool offerState = true;
    bool offerTimerSupport = true;
    bool offerPosixFdSupport = true;
    bool offerLatency = true;
    bool offerAudioPorts = true;
    bool offerAudioPortsConfig = true;
    bool offerGui = true;
    // As a strict host: the plug-in's timer and fd support is unknown until
    // init returns, so registering inside init is refused (and recorded).
    bool refuseTimersAndFdsInInit = false;
    bool echoLogToStderr = false; // also print every log line
    // As a host whose editor window has a fixed size: every gui resize
    // request is answered no (and counted).
    bool refuseGuiResize = false;
};

// Counts of what the plug-in asked of the host (see PluginInstance::requests).
struct HostRequests
{
    int restart = 0;
    int process = 0;
    int callback = 0;
    int paramsRescan = 0;
    uint32_t paramsRescanFlags = 0; // every flag seen, or-ed
    int paramsClear = 0;
    int paramsFlush = 0;
    int stateDirty = 0;
    int latencyChanged = 0;
    int audioPortsRescan = 0;
    int audioPortsConfigRescan = 0;
    int guiResize = 0;
    int guiResizeRefused = 0;
    uint32_t guiWidth = 0, guiHeight = 0; // the last resize asked for
    int guiShow = 0, guiHide = 0, guiClosed = 0, guiHintsChanged = 0;
};

struct GuiResizeHints
{
    bool canResizeHorizontally = false, canResizeVertically = false;
    bool preserveAspectRatio = false;
    uint32_t aspectWidth = 0, aspectHeight = 0;
};

struct TimerInfo
{
    clap_id id = CLAP_INVALID_ID;
    uint32_t periodMs = 0;
};

struct FdInfo
{
    int fd = -1;
    uint32_t flags = 0; // clap_posix_fd_flags_t
};

} // namespace corvex::host
