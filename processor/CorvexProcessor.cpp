/*
 * Sets up the processor and its parameters, and translates the two delay-like knobs to text and
 * back. createParameters fills parameterTable, through which the rest of the class reaches each
 * parameter by index. A parameter change only raises a flag; the audio path reads the new values
 * later. The texts of "Base Delay" depend on two other parameters, "Delay Sync" and "Mode", so the
 * same knob position can read as a division or as one of two millisecond scales.
 */
#include "CorvexProcessor.h"

#include "editor/CorvexEditor.h"

#include "CorvexDivisions.h"
#include "CorvexPluginFactory.h"

#include <cmath>

CorvexProcessor::CorvexProcessor (const juce::String& newsEndpoint)
    : juce::AudioProcessor (makeBusesProperties()),
      quartz::QuartzProcessor ("Corvex", "Harborline"),
      notifications (productName.removeCharacters (" "), newsEndpoint),
      sharedData (quartz::SharedData::getInstance())
{
    loadGlobalSettings();
    lookAndFeel = std::make_unique<quartz::QuartzLookAndFeel>();
    createParameters();
    loadInitPreset();
    notifications.refresh();
}

CorvexProcessor::~CorvexProcessor()
{
    sharedData.reset();
    lookAndFeel.reset();
}

// The order of the calls is the order in which the host sees the parameters, and the identifiers
// tie them to saved automation, so neither can change without affecting existing sessions.
void CorvexProcessor::createParameters()
{
    // Hosts may change parameters from different threads, so the callback does no work beyond
    // setting an atomic flag, which processBlock takes down.
    const quartz::ParameterChangeCallback onChange = [this] (const juce::String&, float)
    {
        parametersChanged.store (true, std::memory_order_seq_cst);
    };

    const juce::StringArray offOn { "off", "on" };

    auto addBool = [&] (ParameterIndex index, const juce::String& name, bool defaultState,
                        const juce::StringArray& words)
    {
        // The identifier drops the spaces, so "Echo 1" has the identifier "Echo1". The float
        // parameters keep theirs, as in "Slew Time".
        auto parameter = std::make_unique<quartz::QuartzParameterBool> (juce::ParameterID (name.removeCharacters (" "), 1),
                                                                        name, defaultState, onChange, words);
        // The table only borrows the pointer. addParameter hands the object to the
        // juce::AudioProcessor, which deletes it.
        parameterTable[(size_t) index] = parameter.get();
        addParameter (parameter.release());
    };

    auto addFloat = [&] (ParameterIndex index, std::unique_ptr<quartz::QuartzParameterFloat> parameter)
    {
        parameterTable[(size_t) index] = parameter.get();
        addParameter (parameter.release());
    };

    auto unitFloat = [&] (ParameterIndex index, const char* name, int unitType, float start, float end)
    {
        addFloat (index, std::make_unique<quartz::QuartzParameterFloat> (juce::ParameterID (name, 1), onChange,
                                                                         unitType, start, end));
    };

    // Only the first of the four starts switched on.
    for (int i = 0; i < 4; ++i)
        addBool ((ParameterIndex) (echo1 + i), "Echo " + juce::String (i + 1), i == 0, offOn);

    for (int i = 0; i < 4; ++i)
        addBool ((ParameterIndex) (swell1 + i), "Swell " + juce::String (i + 1), i == 0, offOn);

    unitFloat (gyrofaneSpeed, "Gyrofane Speed", 4, 0.2f, 10.0f);
    unitFloat (gyrofaneDepth, "Gyrofane Depth", 0, 0.0f, 1.0f);
    unitFloat (dry, "Dry", 2, 0.0f, 10.0f);
    unitFloat (echo, "Echo", 2, 0.0f, 10.0f);
    unitFloat (tone, "Tone", 0, 0.0f, 1.0f);
    unitFloat (swell, "Swell", 0, 0.0f, 1.0f);
    unitFloat (input, "Input", 3, 0.01f, 100.0f);
    unitFloat (output, "Output", 3, 0.01f, 100.0f);

    // No step and no skew: the knob stays linear, and the curves live in the text functions and in
    // updateParameters.
    const juce::NormalisableRange<float> unitRange (0.0f, 1.0f, 0.0f, 1.0f);

    // The default reads as 1.024 + 101.376 * 0.64689064, about 66.6 ms, in Vintage, the default
    // mode.
    addFloat (baseDelay, std::make_unique<quartz::QuartzParameterFloat> (
                             juce::ParameterID ("Base Delay", 1), unitRange,
                             [this] (float v, int) { return delayTimeToText (v); },
                             [this] (const juce::String& text) { return delayTimeFromText (text); },
                             onChange, 0.64689064f, false));

    addFloat (slewTime, std::make_unique<quartz::QuartzParameterFloat> (
                            juce::ParameterID ("Slew Time", 1), unitRange,
                            [] (float v, int) { return slewTimeToText (v); },
                            [] (const juce::String& text) { return slewTimeFromText (text); },
                            onChange, 0.1f, false));

    unitFloat (darkFactor, "Dark Factor", 0, 0.0f, 1.0f);
    addFloat (noiseLevel, std::make_unique<quartz::QuartzParameterFloat> (juce::ParameterID ("Noise Level", 1), onChange,
                                                                          2, 0.0f, 1.0f, false, 0.1f));
    addBool (noiseEnvelope, "Noise Envelope", false, offOn);
    unitFloat (aliasing, "Aliasing", 0, 0.0f, 1.0f);
    addBool (delaySync, "Delay Sync", false, offOn);
    addBool (send, "Send", true, offOn);
    addBool (mode, "Mode", true, { "Modern", "Vintage" });
    addBool (stereo, "Stereo", true, offOn);
    addBool (bypass, "Bypass", true, offOn);
}

// The cast is unchecked: the index must belong to a parameter made by addFloat, and
// createParameters must have run.
quartz::QuartzParameterFloat& CorvexProcessor::getFloatParameter (ParameterIndex index) const
{
    return *static_cast<quartz::QuartzParameterFloat*> (parameterTable[(size_t) index]);
}

quartz::QuartzParameterBool& CorvexProcessor::getBoolParameter (ParameterIndex index) const
{
    return *static_cast<quartz::QuartzParameterBool*> (parameterTable[(size_t) index]);
}

//==============================================================================
bool CorvexProcessor::isTempoSyncActive() const
{
    // The text functions of "Base Delay" may run before the switches exist.
    if (parameterTable[delaySync] == nullptr || parameterTable[mode] == nullptr)
        return false;

    // Sync counts only in Modern; in Vintage the switch has no effect on time or text.
    return isOn (delaySync) && ! isOn (mode);
}

juce::String CorvexProcessor::delayTimeToText (float v) const
{
    if (isTempoSyncActive())
        return CorvexDivisions::texts[(size_t) CorvexDivisions::indexFor (v)];

    // "Mode" is created after "Base Delay"; until it exists, Vintage is assumed, which is also its
    // default.
    const bool vintage = parameterTable[mode] == nullptr || isOn (mode);
    // The time shown is that of the first echo, two stage delays. At 0.1 Vintage gives 11.1616 ms
    // and Modern 1 + 1999 * 0.01 = 20.99 ms.
    const auto milliseconds = vintage ? 1.024 + 101.376 * v : 1.0 + 1999.0 * v * v;

    return juce::String (milliseconds, milliseconds < 1.0 ? 2 : 1) + "ms";
}

float CorvexProcessor::delayTimeFromText (const juce::String& text) const
{
    if (isTempoSyncActive())
    {
        // Apart from outer spaces the text must match exactly. "1/8D" gives 0.4666667, which
        // indexFor turns back into entry 8.
        const auto trimmed = text.trim();

        for (size_t i = 0; i < CorvexDivisions::texts.size(); ++i)
            if (trimmed == CorvexDivisions::texts[i])
                return CorvexDivisions::normalisedValues[i];

        return CorvexDivisions::fallbackValue;
    }

    // Reads the leading number and ignores a unit after it. Text without a number counts as 0 and
    // ends at the shortest time.
    const auto x = text.getDoubleValue();
    const bool vintage = parameterTable[mode] == nullptr || isOn (mode);
    double v;

    if (vintage)
        v = x < 1.024 ? 0.0 : (x > 102.4 ? 1.0 : (x - 1.024) * 0.009864268);
    else
        v = x < 1.0 ? 0.0 : (x > 2000.0 ? 1.0 : std::sqrt ((x - 1.0) * 0.00050025014));

    // The rounded factors can overshoot: 2000 ms in Modern gives the root of 1999 * 0.00050025014,
    // a hair above 1.
    return (float) juce::jlimit (0.0, 1.0, v);
}

juce::String CorvexProcessor::slewTimeToText (float v)
{
    const auto milliseconds = (double) v * v * 999.9 + 0.1;

    // Two decimals while they read below 1. A typed whole number lands a
    // hair either side of itself; the allowance keeps it from truncating to
    // the number below.
    if (milliseconds < 0.995)
        return juce::String (milliseconds, 2) + "ms";

    // From 0.995 on, two decimals would round to "1.00", so such values are already shown as whole
    // milliseconds.
    const auto whole = (int) (milliseconds + 0.005);
    return whole >= 1000 ? juce::String ("1sec") : juce::String (whole) + "ms";
}

float CorvexProcessor::slewTimeFromText (const juce::String& text)
{
    // An "s" without "ms" means seconds, and the only such text the knob shows is "1sec", its top
    // position.
    if (text.containsChar ('s') && ! text.contains ("ms"))
        return 1.0f;

    // A negative time would give the square root of a negative number.
    const auto milliseconds = juce::jmax (0.0, text.getDoubleValue());

    // Below 1 ms the text has two decimals, so it must map back exactly;
    // whole milliseconds keep the simple rule, which lands inside the
    // millisecond that was typed.
    if (milliseconds < 1.0)
        return (float) std::sqrt (juce::jmax (0.0, milliseconds - 0.1) / 999.9);

    // A typed n reads back as 0.9999 n + 0.1, at or just above n: 10 gives 10.099 and 999 gives
    // 999.0001, shown as 10 and 999.
    return (float) std::sqrt (milliseconds / 1000.0);
}

//==============================================================================
void CorvexProcessor::setLockedParameters (const juce::StringArray& names)
{
    // The list and its joined string are set together, and empty names are dropped before joining
    // so that no empty entry appears between the bars.
    lockedParameters = names;
    lockedParameters.removeEmptyStrings();
    lockedParameterString = lockedParameters.joinIntoString ("|");
}

void CorvexProcessor::setHighQuality (bool shouldUseHighQuality)
{
    // Kept here as well as in the engines, because updateParameters passes this member to them
    // again on each update.
    highQuality = shouldUseHighQuality;

    for (auto& engine : engines)
        engine.setHighQuality (shouldUseHighQuality);
}

void CorvexProcessor::requestEngineClear() noexcept
{
    for (auto& engine : engines)
        engine.requestClear();
}

juce::AudioProcessorEditor* CorvexProcessor::createEditor()
{
    // The caller owns the editor. It is built on a reference to this processor, so it must be
    // deleted first.
    return new CorvexEditor (*this);
}

//==============================================================================
juce::AudioProcessor* createPluginFilter()
{
    // JUCE's plug-in wrappers call this function by its exact name to get an instance.
    return new CorvexProcessor();
}
