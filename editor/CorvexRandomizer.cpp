/*
 * Draws knob values in steps of 0.01, shapes them by parameter name and sends them to the host as
 * complete gestures, with a coin toss for switches. Values are drawn only for controls that are
 * really set, so locking one control shifts what the later ones get from the same seed.
 */
#include "CorvexRandomizer.h"

#include <cmath>

namespace
{
    void setInsideGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalisedValue);
        parameter.endChangeGesture();
    }
}

CorvexRandomizer::CorvexRandomizer() = default;

CorvexRandomizer::CorvexRandomizer (juce::int64 seed) : random (seed) {}

float CorvexRandomizer::nextStep()
{
    // Rounds down to hundredths: 0.4379 becomes 0.43, and 1.0 is never reached.
    return std::floor (100.0f * random.nextFloat()) / 100.0f;
}

float CorvexRandomizer::knobValueFor (const juce::String& parameterName, float r)
{
    // A draw of 0.5 gives 0.475 here, 0.275 for "Swell" and 0.05 for "Noise Level"; other names
    // keep 0.5.
    if (parameterName == "Input" || parameterName == "Output" || parameterName == "Echo")
        return 0.4f + 0.15f * r;

    if (parameterName == "Swell")
        return 0.55f * r;

    if (parameterName == "Noise Level")
        return 0.1f * r;

    return r;
}

bool CorvexRandomizer::isExcluded (const juce::String& parameterName)
{
    return parameterName == "Bypass" || parameterName == "Send";
}

void CorvexRandomizer::randomize (CorvexProcessor& processor,
                                  const std::vector<Control>& knobs,
                                  const std::vector<Control>& switches)
{
    processor.requestEngineClear();

    // Random settings can be loud: the output is always clipped softly, and
    // the menu's "Soft Clip" tick and the settings file say so too.
    if (! processor.softClipEnabled.exchange (true))
        processor.writeProductSettings();

    for (const auto& knob : knobs)
    {
        if (knob.parameter == nullptr || knob.locked)
            continue;

        const auto name = knob.parameter->getName (50);

        // The name test comes first, so an excluded knob uses up no draw.
        if (! isExcluded (name))
            setInsideGesture (*knob.parameter, knobValueFor (name, nextStep()));
    }

    for (const auto& control : switches)
        if (control.parameter != nullptr && ! control.locked && ! isExcluded (control.parameter->getName (50)))
            setInsideGesture (*control.parameter, random.nextBool() ? 1.0f : 0.0f);
}
