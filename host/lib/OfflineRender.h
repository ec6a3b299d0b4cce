#pragma once

#include "HostTypes.h"
#include "PluginInstance.h"
#include "WavFile.h"

#include <optional>
#include <string>

namespace corvex::host
{

struct RenderSettings
{
    uint32_t blockSize = 256;
    uint32_t outputChannels = 2;
    bool offline = true;                 // render extension set to offline when offered
    bool inPlace = false;                // same buffers for input and output (needs equal channel counts)
    std::optional<Transport> transport;  // none: no transport sent
    double tailSeconds = 0.0;            // silence appended to the input
};

// Activates the (inactive) instance at the input's sample rate, processes
// the whole input block by block and deactivates again. False with *error
// set when activation or a block fails.
bool renderOffline (PluginInstance& instance, const AudioData& input, AudioData& output,
                    const RenderSettings& settings, std::string* error = nullptr);

} // namespace corvex::host
