#include "CorvexClapState.h"

#include "processor/QuartzSafeFiles.h"

bool CorvexClapState::save (juce::AudioProcessor& processor, const clap_ostream_t* stream)
{
    if (stream == nullptr || stream->write == nullptr)
        return false;

    juce::MemoryBlock data;
    processor.getStateInformation (data);

    auto* bytes = static_cast<const char*> (data.getData());
    uint64_t written = 0;
    while (written < data.getSize())
    {
        const auto result = stream->write (stream, bytes + written, data.getSize() - written);
        // A stream that takes nothing would loop forever: count it as failed.
        if (result <= 0 || (uint64_t) result > data.getSize() - written)
            return false;
        written += (uint64_t) result;
    }
    return true;
}

bool CorvexClapState::readAll (const clap_istream_t* stream, juce::MemoryBlock& data)
{
    data.reset();
    if (stream == nullptr || stream->read == nullptr)
        return false;

    char chunk[16384];
    for (;;)
    {
        const auto result = stream->read (stream, chunk, sizeof (chunk));
        if (result == 0)
            return true;
        if (result < 0 || (uint64_t) result > sizeof (chunk) || data.getSize() + (size_t) result > maxStateBytes)
            return false;
        data.append (chunk, (size_t) result);
    }
}

bool CorvexClapState::isValid (const juce::AudioProcessor& processor, const juce::MemoryBlock& data)
{
    if (data.getSize() == 0)
        return false;

    // The processor's own reader: a state cut short, nested deep or not
    // clean is refused here, so the host hears that the load failed.
    const auto xml = quartz::SafeFiles::parseBinaryXml (data.getData(), data.getSize());
    return xml != nullptr && xml->getTagName() == processor.getName() + "_SETTINGS";
}
