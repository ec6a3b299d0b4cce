#pragma once

#include "QuartzParameters.h"
#include "QuartzProcessor.h"

#include <array>
#include <atomic>

/** The Corvex audio processor: the object the plug-in wrapper creates and
    drives. It owns the 27 parameters and the plug-in state.

    Inside the program every parameter is reached through parameterTable by
    the indices below; the host sees them in creation order, which differs
    for "Noise Envelope", "Aliasing", "Delay Sync", "Send", "Mode" and
    "Stereo".
*/
class CorvexProcessor : public quartz::QuartzProcessor
{
public:
    enum ParameterIndex
    {
        echo1, echo2, echo3, echo4,
        swell1, swell2, swell3, swell4,
        gyrofaneSpeed, gyrofaneDepth,
        dry, echo, tone, swell,
        input, output,
        baseDelay, slewTime, darkFactor,
        noiseLevel, aliasing, noiseEnvelope,
        send, mode, stereo, delaySync, bypass,
        numParameters
    };

    CorvexProcessor();
    ~CorvexProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    void reset() override;

    bool hasEditor() const override                 { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** The state element: one attribute per parameter (its name without
        spaces, the normalised value) and "Version". */
    std::unique_ptr<juce::XmlElement> createStateXml();

    /** Applies a state element to the parameters; with respectLocks, "Bypass"
        and the locked parameters keep their values. An element with another
        tag changes nothing. */
    bool applyState (const juce::XmlElement& state, bool respectLocks);

    juce::String getStateTag() const                { return productName.removeCharacters (" ") + "_SETTINGS"; }
    const juce::String& getCurrentPresetPath() const { return currentPresetPath; }
    const juce::String& getLockedParameterString() const { return lockedParameterString; }
    const juce::StringArray& getLockedParameters() const { return lockedParameters; }

    //==============================================================================
    juce::RangedAudioParameter& getParameter (ParameterIndex index) const  { return *parameterTable[(size_t) index]; }
    quartz::QuartzParameterFloat& getFloatParameter (ParameterIndex index) const;
    quartz::QuartzParameterBool& getBoolParameter (ParameterIndex index) const;

    /** "Delay Sync" on in "Modern" mode: "Base Delay" picks a tempo division. */
    bool isTempoSyncActive() const;

    juce::String delayTimeToText (float normalisedValue) const;
    float delayTimeFromText (const juce::String& text) const;
    static juce::String slewTimeToText (float normalisedValue);
    static float slewTimeFromText (const juce::String& text);

    /** Raised by every parameter change; the audio thread takes it once per block. */
    bool takeParametersChanged() noexcept           { return parametersChanged.exchange (false); }

private:
    void createParameters();
    bool isOn (ParameterIndex index) const          { return getParameter (index).getValue() >= 0.5f; }

    std::atomic<bool> parametersChanged { false };
    std::array<juce::RangedAudioParameter*, numParameters> parameterTable {};

    juce::String currentPresetPath, lockedParameterString;
    juce::StringArray lockedParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvexProcessor)
};
