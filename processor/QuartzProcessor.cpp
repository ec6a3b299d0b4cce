/*
 * Fills in the product-independent processor base: accepted bus layouts and a click-free bypass. A
 * bypass change only sets new targets on two gain smoothers; the audio changes when the per-sample
 * crossfade steps them. Preparation sets the ramp length from the sample rate and puts both gains
 * at rest.
 */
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

void QuartzProcessor::setBypassState (bool bypassed)
{
    // Recorded even when the early return below leaves the running fade alone.
    bypassRequested = bypassed;

    if (bypassed == bypassActive)
        return;

    bypassActive = bypassed;
    bypassEffectGain.setTarget (bypassed ? 0.0f : 1.0f);
    bypassDryGain.setTarget (bypassed ? 1.0f : 0.0f);
}

void QuartzProcessor::prepareBypass (double sampleRate) noexcept
{
    // 0.02 s at 48000 Hz gives a ramp of 960 samples.
    const auto length = (int) (bypassFadeSeconds * sampleRate);
    bypassEffectGain.setRampLength (length);
    bypassDryGain.setRampLength (length);
    // Jumping avoids a fade at start-up: the gains begin at the values that match the present
    // state.
    bypassEffectGain.jumpTo (bypassActive ? 0.0f : 1.0f);
    bypassDryGain.jumpTo (bypassActive ? 1.0f : 0.0f);
}

void QuartzProcessor::applyBypassCrossfade (juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& dry,
                                            int startSample, int numSamples) noexcept
{
    // Only the idle, not bypassed state skips the loop. When fully bypassed the dry gain is 1, so
    // the loop still runs and replaces the wet signal.
    if (! bypassEffectGain.isSmoothing() && ! bypassDryGain.isSmoothing() && bypassDryGain.current == 0.0f)
        return;

    const auto channels = juce::jmin (wet.getNumChannels(), dry.getNumChannels());

    for (int i = 0; i < numSamples; ++i)
    {
        // Stepped once per sample, outside the channel loop, so that all channels share one gain
        // and the ramp keeps its length.
        const auto effectGain = bypassEffectGain.getNextValue();
        const auto dryGain = bypassDryGain.getNextValue();

        for (int channel = 0; channel < channels; ++channel)
        {
            // The offset applies to wet only; dry is read from its index 0.
            auto* out = wet.getWritePointer (channel, startSample);
            out[i] = out[i] * effectGain + dry.getReadPointer (channel)[i] * dryGain;
        }
    }
}
}
