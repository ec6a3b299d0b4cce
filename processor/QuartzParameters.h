#pragma once

#include "QuartzLinearSmoother.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace quartz
{
/** Called with (parameter name, normalised value) on every set. */
using ParameterChangeCallback = std::function<void (const juce::String&, float)>;

//==============================================================================
/** A float parameter holding its value in real units.

    Its unit type picks both the range curve (QuartzRangeBuilder) and the
    text shown for a value:
      0  percent           "50%"
      1  bipolar percent   "+20%", "-20%", "off" at the middle
      2  gain in dB        "-inf" at 0, else "-6.0 dB" (floor -100 dB)
      3  level in dB       as 2, but 0 reads "-100.0 dB"
      4, 5 frequency       "1.41Hz", "440Hz", "2.5kHz"
      6  signed number     "+1.5"
      7  number            "1.5"
      8  pan               "20L", "Center", "20R"
      9  pan               as 8, "-" at the centre
      10 width             "mono", "off", "wide" at 0, 0.5 and 1, else percent
      11, 12 offset        "+3", "-3", "off"
*/
class QuartzParameterFloat : public juce::RangedAudioParameter
{
public:
    using ValueToText = std::function<juce::String (float, int)>;
    using TextToValue = std::function<float (const juce::String&)>;

    /** Range, texts and default (the middle of the range) from the unit type. */
    QuartzParameterFloat (const juce::ParameterID& parameterID, ParameterChangeCallback onChange,
                          int unitType, float rangeStart, float rangeEnd);

    /** As above with an explicit meta flag and normalised default. */
    QuartzParameterFloat (const juce::ParameterID& parameterID, ParameterChangeCallback onChange,
                          int unitType, float rangeStart, float rangeEnd,
                          bool isMeta, float normalisedDefault);

    /** A caller-built range with its own text functions. An empty valueToText
        prints the value with as many decimals as the interval needs; an empty
        textToValue reads the text as a number. */
    QuartzParameterFloat (const juce::ParameterID& parameterID, juce::NormalisableRange<float> range,
                          ValueToText valueToText, TextToValue textToValue,
                          ParameterChangeCallback onChange, float normalisedDefault, bool isMeta);

    /** The value in real units. */
    float get() const noexcept              { return value.load(); }

    /** The default in real units. */
    float getDefault() const noexcept       { return defaultValue; }

    /** Makes the present value the default (used by the factory preset). */
    void makeCurrentValueDefault();

    void prepareSmoothers (double sampleRate) noexcept;
    QuartzLinearSmoother& getRealSmoother() noexcept        { return realSmoother; }
    QuartzLinearSmoother& getNormalisedSmoother() noexcept  { return normalisedSmoother; }

    //==============================================================================
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override   { return isMeta; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override  { return range; }

    static ValueToText valueToTextForUnit (int unitType);
    static TextToValue textToValueForUnit (int unitType);

private:
    void setValueCore (float normalisedValue);
    float toNormalised (float realValue) const;
    void useDefaultTexts();

    juce::NormalisableRange<float> range;
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    ValueToText valueToText;
    TextToValue textToValue;
    ParameterChangeCallback onChange;
    bool isMeta = false;
    QuartzLinearSmoother realSmoother, normalisedSmoother;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuartzParameterFloat)
};

//==============================================================================
/** A switch. Its value is tested against 0.5; the two words (off, on) are
    its texts, and typing either word, a common synonym ("yes", "disabled",
    ...) or a number sets it. */
class QuartzParameterBool : public juce::RangedAudioParameter
{
public:
    QuartzParameterBool (const juce::ParameterID& parameterID, const juce::String& name, bool defaultState,
                         ParameterChangeCallback onChange, const juce::StringArray& words = {});

    bool isOn() const noexcept              { return value.load() >= 0.5f; }
    bool getDefaultState() const noexcept   { return defaultValue >= 0.5f; }
    void makeCurrentValueDefault()          { defaultValue = value.load(); }

    void prepareSmoothers (double sampleRate) noexcept  { smoother.prepare (sampleRate); }
    QuartzLinearSmoother& getSmoother() noexcept        { return smoother; }

    bool textToBool (const juce::String& text) const;
    juce::String boolToText (bool state) const;

    //==============================================================================
    float getValue() const override         { return value.load(); }
    void setValue (float newValue) override;
    float getDefaultValue() const override  { return defaultValue; }
    int getNumSteps() const override        { return 2; }
    bool isDiscrete() const override        { return true; }
    bool isBoolean() const override         { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override  { return range; }

private:
    const juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f, 1.0f };
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    juce::StringArray words;
    ParameterChangeCallback onChange;
    QuartzLinearSmoother smoother;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuartzParameterBool)
};
}
