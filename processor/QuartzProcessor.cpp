#include "QuartzProcessor.h"

namespace quartz
{
QuartzProcessor::QuartzProcessor (const juce::String& product, const juce::String& maker)
    : productName (product), makerName (maker), settingsStore (product, maker)
{
}

QuartzProcessor::~QuartzProcessor() = default;

juce::AudioProcessor::BusesProperties QuartzProcessor::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

bool QuartzProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.size() != 1 || layouts.outputBuses.size() != 1)
        return false;

    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    return (in == mono && out == mono) || (in == mono && out == stereo) || (in == stereo && out == stereo);
}
}
