/*
 * Feeds a whole clip through a plug-in instance in blocks and collects what comes out. Settings
 * are checked before the instance is touched; it is then activated, run block by block and
 * deactivated, so it ends inactive after success and after a failed block alike. The result is
 * built aside and moved to the caller at the end, so a failed render leaves the caller's output as
 * it was.
 */
#include "OfflineRender.h"

#include <clap/process.h>

#include <algorithm>
#include <cmath>

namespace corvex::host
{

bool renderOffline (PluginInstance& instance, const AudioData& input, AudioData& output,
                    const RenderSettings& settings, std::string* error)
{
    const auto fail = [error] (const std::string& message)
    {
        if (error != nullptr)
            *error = message;
        return false;
    };

    const uint32_t inChannels = input.getNumChannels();
    const uint32_t outChannels = settings.outputChannels;
    const uint32_t block = settings.blockSize;

    if (instance.getPlugin() == nullptr)
        return fail ("the plug-in was destroyed");
    if (instance.isActive())
        return fail ("the plug-in is already active");
    if (block == 0)
        return fail ("block size must be above 0");
    if (input.sampleRate == 0)
        return fail ("input sample rate must be above 0");
    for (const auto& channel : input.channels)
        if (channel.size() != input.getNumFrames())
            return fail ("input channels differ in length");
    if (settings.inPlace && inChannels != outChannels)
        return fail ("in-place rendering needs as many input as output channels");

    const size_t inputFrames = input.getNumFrames();
    // Rounded to whole frames: 0.5 s at 44100 Hz adds 22050 frames. Zero or negative seconds add
    // none.
    const size_t tailFrames = settings.tailSeconds > 0.0
                                  ? (size_t) std::llround (settings.tailSeconds * input.sampleRate)
                                  : 0;
    const size_t totalFrames = inputFrames + tailFrames;

    instance.setRenderMode (settings.offline); // no-op without the render extension
    instance.setTransport (settings.transport);
    // The minimum is 1 because the last block can be short: 1000 frames in blocks of 256 run as
    // 256, 256, 256 and 232.
    if (! instance.activate (input.sampleRate, 1, block))
        return fail ("the plug-in refused to activate at " + std::to_string (input.sampleRate) + " Hz");

    std::vector<std::vector<float>> inBuffers (settings.inPlace ? 0 : inChannels, std::vector<float> (block));
    std::vector<std::vector<float>> outBuffers (outChannels, std::vector<float> (block));
    std::vector<float*> inPointers, outPointers;
    for (auto& b : outBuffers)
        outPointers.push_back (b.data());
    // In place, both lists point at the same memory, which is why the channel counts had to match
    // above.
    if (settings.inPlace)
        inPointers = outPointers;
    else
        for (auto& b : inBuffers)
            inPointers.push_back (b.data());

    AudioData result;
    result.sampleRate = input.sampleRate;
    result.channels.assign (outChannels, std::vector<float> (totalFrames));

    for (size_t pos = 0; pos < totalFrames; pos += block)
    {
        const auto frames = (uint32_t) std::min<size_t> (block, totalFrames - pos);

        for (uint32_t c = 0; c < inChannels; ++c)
        {
            float* dest = inPointers[c];
            const auto& source = input.channels[c];
            // Splits the block into input and silence: with 1000 input frames and a longer total,
            // the block of 256 at 768 gets 232 input frames and 24 zeros.
            const size_t available = pos < inputFrames ? std::min<size_t> (frames, inputFrames - pos) : 0;
            std::copy_n (source.begin() + (std::ptrdiff_t) pos, available, dest);
            std::fill (dest + available, dest + frames, 0.0f);
        }
        // Clearing keeps the previous block out of the result if the plug-in writes nothing. In
        // place it would wipe the input just copied.
        if (! settings.inPlace)
            for (auto* p : outPointers)
                std::fill (p, p + frames, 0.0f);

        const auto status = instance.process (inPointers.data(), inChannels, outPointers.data(), outChannels, frames);
        if (status == CLAP_PROCESS_ERROR)
        {
            // This also stops processing, so the caller can activate the instance again.
            instance.deactivate();
            return fail ("the plug-in reported an error processing frames " + std::to_string (pos) + " to "
                         + std::to_string (pos + frames));
        }

        for (uint32_t c = 0; c < outChannels; ++c)
            std::copy_n (outPointers[c], frames, result.channels[c].begin() + (std::ptrdiff_t) pos);
    }

    instance.deactivate();
    output = std::move (result);
    return true;
}

} // namespace corvex::host
