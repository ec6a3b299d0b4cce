#pragma once

#include "QuartzLinearSmoother.h"
#include "SettingsStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quartz
{
/** What every product of the in-house kit shares: its names, the bus layouts
    it accepts, the host type and the transport defaults used until the host
    reports its own.

    juce::AudioProcessor is a virtual base, so the product's processor
    constructs it (with makeBusesProperties) before this class.
*/
class QuartzProcessor : public virtual juce::AudioProcessor
{
public:
    QuartzProcessor (const juce::String& productName, const juce::String& makerName);
    ~QuartzProcessor() override;

    /** One stereo input and one stereo output bus, both enabled. */
    static juce::AudioProcessor::BusesProperties makeBusesProperties();

    /** Mono to mono, mono to stereo and stereo to stereo. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    const juce::String getName() const override     { return productName; }
    bool acceptsMidi() const override               { return false; }
    bool producesMidi() const override              { return false; }
    bool isMidiEffect() const override              { return false; }
    double getTailLengthSeconds() const override    { return 0.0; }
    int getNumPrograms() override                   { return 1; }
    int getCurrentProgram() override                { return 0; }
    void setCurrentProgram (int) override           {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void releaseResources() override                {}

    /** Starts the crossfade into (true) or out of bypass. */
    virtual void setBypassState (bool bypassed);

    /** Bypassed and the crossfade into bypass has ended: the input passes
        through untouched. */
    bool isBypassFullyEngaged() const noexcept
    {
        return bypassActive && ! bypassEffectGain.isSmoothing() && bypassEffectGain.current == 0.0f;
    }

    const juce::String& getProductName() const noexcept  { return productName; }
    const juce::String& getMakerName() const noexcept    { return makerName; }
    const juce::PluginHostType& getHostType() const noexcept { return hostType; }
    SettingsStore& getSettingsStore() noexcept           { return settingsStore; }

    /** Editor scale ("WindowSize"), panel brightness and contrast. */
    double windowScale = 1.0;
    float brightness = 0.0f, contrast = 0.0f;

    /** Maker-wide: left-handed knob mapping ("HB-LHMouse") and an OpenGL
        painted editor ("HB-AccelerateGUI"). */
    bool lhMouse = false;
    bool accelerateGui = false;

protected:
    static constexpr double defaultTempo = 120.0;
    static constexpr double bypassFadeSeconds = 0.02;

    void prepareBypass (double sampleRate) noexcept;

    /** While crossfading: wet = wet * effect gain + dry * dry gain, per sample. */
    void applyBypassCrossfade (juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& dry,
                               int startSample, int numSamples) noexcept;

    bool bypassRequested = false, bypassActive = false;
    QuartzLinearSmoother bypassEffectGain = QuartzLinearSmoother::startingAt (1.0f);
    QuartzLinearSmoother bypassDryGain = QuartzLinearSmoother::startingAt (0.0f);

    const juce::String productName, makerName;
    double currentSampleRate = 44100.0;
    int currentBlockSize = 256;
    double tempo = defaultTempo;
    int timeSignatureNumerator = 4, timeSignatureDenominator = 4;
    SettingsStore settingsStore;
    const juce::PluginHostType hostType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuartzProcessor)
};
}
