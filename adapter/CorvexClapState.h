#pragma once

#include <clap/stream.h>

#include <juce_audio_processors/juce_audio_processors.h>

/** The processor's state through CLAP streams, which may move any number
    of bytes per call.
*/
struct CorvexClapState
{
    // Writes all of getStateInformation. False on a stream error.
    static bool save (juce::AudioProcessor& processor, const clap_ostream_t* stream);

    // Reads the stream to its end into `data`. False on a stream error or
    // when it holds more than maxStateBytes.
    static bool readAll (const clap_istream_t* stream, juce::MemoryBlock& data);

    // True when `data` is a whole state this processor wrote: JUCE's binary XML
    // whose root is the processor's name followed by "_SETTINGS".
    static bool isValid (const juce::AudioProcessor& processor, const juce::MemoryBlock& data);

    static constexpr size_t maxStateBytes = 16 * 1024 * 1024;
};
