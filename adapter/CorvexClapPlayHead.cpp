/*
 * Holds the host's transport and, on each getPosition call, builds JUCE's position info from it.
 * While playing, beats and seconds are moved on by the distance from the sample the transport
 * applies to up to the start of the current part. That is why setPartStart has to run before each
 * processBlock call.
 */
#include "CorvexClapPlayHead.h"

#include <cmath>

void CorvexClapPlayHead::setTransport (const clap_event_transport_t& transport, uint32_t sampleInBlock) noexcept
{
    current = transport;
    hasTransport = true;
    transportSample = sampleInBlock;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> CorvexClapPlayHead::getPosition() const
{
    // An empty result tells the processor that there is no position for this block.
    if (! hasTransport)
        return {};

    const auto flags = current.flags;
    const bool playing = (flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    // A tempo of zero or less counts as no tempo, even if the host sets the flag.
    const bool hasTempo = (flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 && current.tempo > 0.0;

    // How far this part of the block lies past the transport's sample.
    const double elapsedSeconds = playing && sampleRate > 0.0
                                      ? (double) ((int64_t) partStart - (int64_t) transportSample) / sampleRate
                                      : 0.0;

    PositionInfo info;
    info.setIsPlaying (playing);
    info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);

    if (hasTempo)
        info.setBpm (current.tempo);

    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0 && current.tsig_num > 0 && current.tsig_denom > 0)
        info.setTimeSignature (TimeSignature { current.tsig_num, current.tsig_denom });

    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        const double beatFactor = (double) CLAP_BEATTIME_FACTOR;
        // At 120 BPM, 24000 samples at 48 kHz are 0.5 s, which adds 0.5 * 120 / 60 = 1 beat.
        // Without a tempo nothing is added.
        const double elapsedBeats = hasTempo ? elapsedSeconds * current.tempo / 60.0 : 0.0;
        info.setPpqPosition ((double) current.song_pos_beats / beatFactor + elapsedBeats);
        info.setPpqPositionOfLastBarStart ((double) current.bar_start / beatFactor);
        info.setBarCount (current.bar_number);

        if ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0)
            info.setLoopPoints (LoopPoints { (double) current.loop_start_beats / beatFactor,
                                             (double) current.loop_end_beats / beatFactor });
    }

    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
    {
        const double seconds = (double) current.song_pos_seconds / (double) CLAP_SECTIME_FACTOR + elapsedSeconds;
        info.setTimeInSeconds (seconds);
        // Rounded, not cut off: 1.5 s at 48 kHz gives sample 72000.
        info.setTimeInSamples ((int64_t) std::llround (seconds * sampleRate));
    }

    return info;
}
