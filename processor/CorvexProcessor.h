#pragma once

#include "engine/EchoEngine.h"
#include "kit/PluginNotifications.h"
#include "kit/QuartzLookAndFeel.h"

#include "QuartzParameters.h"
#include "QuartzProcessor.h"
#include "SharedData.h"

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

    /** newsEndpoint: where the news feed is fetched from (tests give a
        loopback server). */
    explicit CorvexProcessor (const juce::String& newsEndpoint = quartz::PluginNotifications::defaultEndpoint);
    ~CorvexProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    void reset() override;

    bool hasEditor() const override                 { return true; }
    /** A new CorvexEditor for this processor. */
    juce::AudioProcessorEditor* createEditor() override;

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

    /** Presets: the state element as an XML file. Loading one leaves
        "Bypass" and the locked parameters alone; writing one returns an
        empty string on success, else the message to show. */
    void loadPreset (const juce::String& path);
    juce::String writePresetFile (const juce::File& file);
    void loadInitPreset();

    void copyStateToClipboard();
    void pasteStateFromClipboard();
    /** Applies state text (as copied to the clipboard); false when it is not
        a state of this product. */
    bool applyStateText (const juce::String& text);

    /** Marker every preset file holds in its first bytes. */
    juce::String getPresetMarker() const            { return "<" + getStateTag(); }
    static constexpr const char* presetSaveFailedMessage = "The preset could not be saved.";

    //==============================================================================
    /** Reads the maker-wide and product settings into the members below. */
    void loadGlobalSettings();
    /** Reloads the product settings file, writes every product key from the
        members and saves it; false when the file could not be written. */
    bool writeProductSettings();
    /** Reloads the maker-wide file, sets one bool key and saves it. */
    void writeMakerSetting (const juce::String& key, bool value);

    /** Settings read by the audio thread. */
    std::atomic<bool> softClipEnabled { false }, highQuality { true };
    std::atomic<bool> clearOnStart { true }, clearOnReset { false }, clearOnBypass { false };

    juce::String getStateTag() const                { return productName.removeCharacters (" ") + "_SETTINGS"; }
    const juce::String& getCurrentPresetPath() const { return currentPresetPath; }
    const juce::String& getLockedParameterString() const { return lockedParameterString; }
    const juce::StringArray& getLockedParameters() const { return lockedParameters; }

    /** The preset the editor shows; saved with the host state under "Preset". */
    void setCurrentPresetPath (const juce::String& path)    { currentPresetPath = path; }
    /** Replaces the locked-parameter list (empty names dropped); the state
        keeps it joined with "|" under "ParameterLock". */
    void setLockedParameters (const juce::StringArray& names);
    /** Sets the HQ flag and hands it to both engines at once, so the mode
        that is not running does not come back in the old quality. */
    void setHighQuality (bool shouldUseHighQuality);
    /** Any thread: both engines are emptied at the start of their next block,
        on the audio thread (preset change, randomizer), never while one runs. */
    void requestEngineClear() noexcept;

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

    /** Bypass crossfade, plus a clear of both engines once the bypass is
        fully engaged, so no old echo is heard on the way back. */
    void setBypassState (bool bypassed) override;

    /** The look-and-feel of the editor and every widget. */
    quartz::QuartzLookAndFeel& getLookAndFeel() const noexcept  { return *lookAndFeel; }
    /** The process-wide skins the panel is drawn from. */
    quartz::SharedData& getSharedData() const noexcept          { return *sharedData; }

    /** The news feed, fetched once at construction; its notices fill the
        editor's notification window. */
    quartz::PluginNotifications& getNotifications() noexcept    { return notifications; }

    /** Raised by every parameter change; the audio thread takes it once per block. */
    bool takeParametersChanged() noexcept           { return parametersChanged.exchange (false); }

    /** Engine 0 ("Modern") or 1 ("Vintage"), for reading its settings. */
    const corvex::EchoEngine& getEngine (int modeIndex) const   { return engines[(size_t) juce::jlimit (0, 1, modeIndex)]; }

    /** The folder of the last preset saved from the editor. */
    juce::File lastPresetFolder;

private:
    void createParameters();

    /** Calls function with every parameter as its own class, float or bool. */
    template <typename Function>
    void forEachQuartzParameter (Function&& function) const
    {
        for (auto* parameter : parameterTable)
        {
            if (auto* floatParameter = dynamic_cast<quartz::QuartzParameterFloat*> (parameter))
                function (*floatParameter);
            else if (auto* boolParameter = dynamic_cast<quartz::QuartzParameterBool*> (parameter))
                function (*boolParameter);
        }
    }
    /** The element when it carries this product's state tag, else null. */
    std::unique_ptr<juce::XmlElement> asStateElement (std::unique_ptr<juce::XmlElement> element) const;
    /** The preset marker stands in the file's first 4096 bytes. */
    bool startsLikePreset (const juce::File& file) const;
    void updateParameters();
    void processMain (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void readPlayHead();
    void advanceModeCrossfade();
    void switchToPendingMode();
    void applySoftClipAndOutputGain (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void clearEngines();
    double getSyncedStageDelay() const;
    bool isOn (ParameterIndex index) const          { return getParameter (index).getValue() >= 0.5f; }

    // Engine 0 runs in "Modern" mode, engine 1 in "Vintage".
    std::array<corvex::EchoEngine, 2> engines;

    juce::AudioBuffer<float> stereoWork, dryCopy;
    double hostBpm = defaultTempo;
    bool hostPlaying = false;
    bool clearArmed = false;
    bool bypassClearRequested = false;
    quartz::QuartzLinearSmoother inputGain = quartz::QuartzLinearSmoother::startingAt (1.0f);
    quartz::QuartzLinearSmoother outputGain = quartz::QuartzLinearSmoother::startingAt (1.0f);

    // "Mode" changes fade the output out, clear the old engine, switch and
    // fade back in: state 0 -> 1 (fading out) -> 2 -> 3 (fading in) -> -1.
    quartz::QuartzLinearSmoother modeGain = quartz::QuartzLinearSmoother::startingAt (1.0f);
    int modeState = -1, activeMode = 1, pendingMode = 1;

    std::atomic<bool> parametersChanged { false };
    std::array<juce::RangedAudioParameter*, numParameters> parameterTable {};

    // Destroyed after the look-and-feel; its destructor stops the download.
    quartz::PluginNotifications notifications;
    std::unique_ptr<quartz::QuartzLookAndFeel> lookAndFeel;

    // The process-wide skins; obtained before the settings are read, which
    // may recolour them.
    std::shared_ptr<quartz::SharedData> sharedData;

    juce::String currentPresetPath, lockedParameterString;
    juce::StringArray lockedParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvexProcessor)
};
