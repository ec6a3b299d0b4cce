#pragma once

#include <clap/events.h>

#include <juce_audio_basics/juce_audio_basics.h>

/** The host's transport as JUCE's play head, read by processBlock.

    It holds the transport the host sent with the current block (in
    clap_process.transport, or a later transport event) and the sample it
    belongs to; when a block is split, the positions are moved on to the
    start of each part while playing. Only the audio thread touches it.
*/
class CorvexClapPlayHead : public juce::AudioPlayHead
{
public:
    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    // A transport valid from sample `sampleInBlock` of the current block.
    void setTransport (const clap_event_transport_t& transport, uint32_t sampleInBlock) noexcept;
    // The host sent no transport with this block.
    void clearTransport() noexcept { hasTransport = false; }

    // The part of the block about to be processed starts at this sample.
    void setPartStart (uint32_t sampleInBlock) noexcept { partStart = sampleInBlock; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    clap_event_transport_t current {};
    bool hasTransport = false;
    double sampleRate = 44100.0;
    uint32_t transportSample = 0; // where `current` applies in the block
    uint32_t partStart = 0;
};
