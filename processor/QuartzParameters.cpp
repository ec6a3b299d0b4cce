/*
 * Converts parameter values between three forms: the normalised 0 to 1 the host uses, the real
 * value that is stored, and the text shown or typed. In the float class a unit type selects the
 * range, the formatter and the parser, and each change passes through setValueCore, which snaps
 * it, stores it, retargets two smoothers and then calls the owner's callback. The bool class
 * follows the same order with only two steps. Callbacks read the parameter back, so the store has
 * to come first.
 */
#include "QuartzParameters.h"

#include "QuartzRangeBuilder.h"

#include <cmath>

namespace quartz
{
namespace
{
    const char* const minusInfinityText = "-inf";

    // A value that rounds to zero reads "0.0", never "-0.0": typing either
    // gives 0, which must show the text typed.
    juce::String withDecimals (double value, int decimals)
    {
        // With one decimal, -0.04 gives 0.4 here, which is below 0.5, and so reads "0.0".
        if (std::abs (value) * std::pow (10.0, decimals) < 0.5)
            value = 0.0;

        return juce::String (value, decimals);
    }

    juce::String truncatedInt (double value)
    {
        return juce::String ((int) value);
    }

    // Whole percent, truncated. A typed "70%" is stored as the float nearest
    // 0.7, a little below it; the small allowance keeps such a value at 70
    // instead of truncating it to 69.
    juce::String wholePercent (double fraction)
    {
        // The float nearest 0.7 gives about 69.999999, which the allowance lifts just past 70. A
        // real 69.99 still reads 69%.
        return truncatedInt (100.0 * fraction + 1.0e-4) + "%";
    }

    juce::String gainText (float v, bool zeroIsMinusInfinity)
    {
        if (zeroIsMinusInfinity && v == 0.0f)
            return minusInfinityText;

        // Zero and negative gains skip the logarithm, which has no finite result for them.
        auto decibels = v > 0.0f ? 20.0 * std::log10 ((double) v) : -100.0;

        // A gain of 0.000001 is -120 dB and shows as "-100.0 dB". Exact zero shows the same unless
        // the unit asks for "-inf".
        if (decibels <= -100.0)
            decibels = -100.0;

        return withDecimals (decibels, 1) + " dB";
    }

    // -100 dB itself is the floor that small gains show, so it reads back
    // as that gain; only lower levels and "-inf" give silence.
    float gainFromText (const juce::String& text)
    {
        if (text.trim().startsWithIgnoreCase (minusInfinityText))
            return 0.0f;

        const auto t = text.getFloatValue();
        // "-6 dB" gives 10 to the power -0.3, about 0.501. "-100 dB" gives 0.00001 and "-120 dB"
        // gives 0.
        return t >= -100.0f ? std::pow (10.0f, 0.05f * t) : 0.0f;
    }

    // 1500 reads "1.5kHz", 440.7 reads "440Hz", 12.5 reads "12.50Hz" and 0.05 reads "0.050Hz". The
    // tests run in this order because each later one relies on the earlier ones having failed.
    juce::String frequencyText (float v)
    {
        if (v > 999.0f)
            return withDecimals (v / 1000.0, 1) + "kHz";
        if (v < 0.1f)
            return withDecimals (v, 3) + "Hz";
        if (v < 20.0f)
            return withDecimals (v, 2) + "Hz";

        return truncatedInt (v) + "Hz";
    }

    juce::String panText (float v, const char* centreText)
    {
        if (v > 0.0f)
            return truncatedInt (v) + "R";
        if (v < 0.0f)
            return truncatedInt (-v) + "L";

        return centreText;
    }

    // The side letter carries the sign: "30L" gives -30 and "30R" gives 30. "Center" has no
    // leading number and reads as 0.
    float panFromText (const juce::String& text, bool dashIsCentre)
    {
        if (text.containsChar ('L'))
            return -text.getFloatValue();
        if (dashIsCentre && text.trim() == "-")
            return 0.0f;

        return text.getFloatValue();
    }

    // NaN gives 0, so a host sending garbage can never store it.
    float clampUnit (float x) noexcept
    {
        return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
    }

    // Decimals enough to show a value on the interval's grid: 7 for a
    // continuous range, 0 for whole steps, else 7 less one per trailing
    // zero of the interval written with 7 decimals.
    int decimalsForInterval (float interval)
    {
        if (interval == 0.0f)
            return 7;
        if (std::floor (interval) == interval)
            return 0;

        // Rounding matters: the float nearest 0.01 lies just below it, and truncation would give
        // 99999 instead of 100000. From 100000 five zeros are stripped, leaving 2 decimals; 0.25
        // gives 2500000 and also ends at 2.
        auto scaled = (juce::int64) std::llround ((double) interval * 1.0e7);
        int decimals = 7;

        // The test for zero stops an interval too small for 7 decimals from being stripped down to
        // 0 decimals.
        while (decimals > 0 && scaled != 0 && scaled % 10 == 0)
        {
            scaled /= 10;
            --decimals;
        }

        return decimals;
    }
}

//==============================================================================
QuartzParameterFloat::ValueToText QuartzParameterFloat::valueToTextForUnit (int unitType)
{
    switch (unitType)
    {
        case 0:  return [] (float v, int) { return wholePercent (v); };
        // A two-sided amount with its centre at 0.5: 0.75 reads "+50%" and 0.25 reads "-50%".
        case 1:  return [] (float v, int) -> juce::String
                 {
                     if (v > 0.5f)
                         return "+" + wholePercent ((v - 0.5) * 2.0);
                     if (v < 0.5f)
                         return "-" + wholePercent (1.0 - 2.0 * v);
                     return "off";
                 };
        case 2:  return [] (float v, int) { return gainText (v, true); };
        case 3:  return [] (float v, int) { return gainText (v, false); };
        case 4:
        case 5:  return [] (float v, int) { return frequencyText (v); };
        case 6:  return [] (float v, int)
                 {
                     const auto text = withDecimals (v, 1);
                     // The sign depends on the rounded text, so 0.04 reads "0.0" and not "+0.0",
                     // while 2.5 reads "+2.5".
                     return (v > 0.0f && text != "0.0" ? "+" : "") + text;
                 };
        case 7:  return [] (float v, int) { return withDecimals (v, 1); };
        case 8:  return [] (float v, int) { return panText (v, "Center"); };
        case 9:  return [] (float v, int) { return panText (v, "-"); };
        // The three named positions are matched exactly; a value between them, such as 0.7, reads
        // "70%".
        case 10: return [] (float v, int) -> juce::String
                 {
                     if (v == 0.0f)  return "mono";
                     if (v == 0.5f)  return "off";
                     if (v == 1.0f)  return "wide";
                     return wholePercent (v);
                 };
        case 11:
        case 12: return [] (float v, int) -> juce::String
                 {
                     if (v > 0.001f)
                         return "+" + truncatedInt (v);
                     // Only the positive branch adds a sign, as a negative number brings its own.
                     if (v < -0.001f)
                         return truncatedInt (v);
                     return "off";
                 };
        default: return {};
    }
}

QuartzParameterFloat::TextToValue QuartzParameterFloat::textToValueForUnit (int unitType)
{
    switch (unitType)
    {
        case 0:
        case 10: return [] (const juce::String& t) { return t.getFloatValue() / 100.0f; };
        case 1:  return [] (const juce::String& t)
                 {
                     const auto x = t.getFloatValue();
                     // Undoes the two-sided percentage: "+50%" gives 0.75 and "-50%" gives 0.25.
                     // "off" has no number, reads as 0 and lands on the centre.
                     return x == 0.0f ? 0.5f : x / 100.0f * 0.5f + 0.5f;
                 };
        case 2:
        case 3:  return gainFromText;
        case 4:
        case 5:  return [] (const juce::String& t)
                 {
                     const auto x = t.getFloatValue();
                     // Parsing stops at the letter, so "1.5kHz" yields 1.5 and the "k" then scales
                     // it to 1500.
                     return t.containsChar ('k') ? x * 1000.0f : x;
                 };
        case 6:
        case 7:  return [] (const juce::String& t) { return t.getFloatValue(); };
        case 8:  return [] (const juce::String& t) { return panFromText (t, false); };
        case 9:  return [] (const juce::String& t) { return panFromText (t, true); };
        case 11:
        case 12: return [] (const juce::String& t)
                 {
                     const auto x = t.getFloatValue();
                     // The formatter truncates, so a value that came back from the range as
                     // 4.99999 would read "+4". The small push away from zero stores "5" as
                     // 5.0001, which still reads "+5".
                     return x > 0.0f ? x + 0.0001f : (x < 0.0f ? x - 0.0001f : 0.0f);
                 };
        default: return {};
    }
}

//==============================================================================
QuartzParameterFloat::QuartzParameterFloat (const juce::ParameterID& parameterID, ParameterChangeCallback callback,
                                            int unitType, float rangeStart, float rangeEnd)
    : QuartzParameterFloat (parameterID, std::move (callback), unitType, rangeStart, rangeEnd, false, 0.5f)
{
}

// Builds the range and both text functions from the unit type. The shorter constructor above comes
// through here as a non-meta parameter with its default at the normalised middle, 0.5.
QuartzParameterFloat::QuartzParameterFloat (const juce::ParameterID& parameterID, ParameterChangeCallback callback,
                                            int unitType, float rangeStart, float rangeEnd,
                                            bool meta, float normalisedDefault)
    : QuartzParameterFloat (parameterID, QuartzRangeBuilder::build (unitType, rangeStart, rangeEnd),
                            valueToTextForUnit (unitType), textToValueForUnit (unitType),
                            std::move (callback), normalisedDefault, meta)
{
}

// The text given as ID becomes the display name unchanged, while the real ID is the same text
// without spaces: "Base Delay" gets the ID "BaseDelay".
QuartzParameterFloat::QuartzParameterFloat (const juce::ParameterID& parameterID, juce::NormalisableRange<float> newRange,
                                            ValueToText newValueToText, TextToValue newTextToValue,
                                            ParameterChangeCallback callback, float normalisedDefault, bool meta)
    : juce::RangedAudioParameter (juce::ParameterID (parameterID.getParamID().removeCharacters (" "),
                                                     parameterID.getVersionHint()),
                                  parameterID.getParamID()),
      range (std::move (newRange)),
      valueToText (std::move (newValueToText)),
      textToValue (std::move (newTextToValue)),
      onChange (std::move (callback)),
      isMeta (meta)
{
    useDefaultTexts();

    const auto clampedDefault = clampUnit (normalisedDefault);
    // The default is kept as a real value, already snapped to the range's grid.
    defaultValue = range.snapToLegalValue (range.convertFrom0to1 (clampedDefault));
    // Stored before the callback, which is handed getValue and would otherwise not see the
    // default.
    value.store (defaultValue);

    if (onChange)
        onChange (getName (50), getValue());

    // Gives the smoothers their target and calls the callback a second time. Both calls happen
    // before the constructor returns, so the callback must not assume the owner already holds this
    // parameter.
    setValueCore (clampedDefault);
}

void QuartzParameterFloat::useDefaultTexts()
{
    if (! valueToText)
    {
        const auto decimals = decimalsForInterval (range.interval);
        valueToText = [decimals] (float v, int maximumLength)
        {
            auto text = juce::String (v, decimals);
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        };
    }

    if (! textToValue)
        textToValue = [] (const juce::String& text) { return text.getFloatValue(); };
}

float QuartzParameterFloat::toNormalised (float realValue) const
{
    // NaN would pass through the range arithmetic, so it is replaced by the start of the range.
    // Values outside the range end up at its nearest end.
    if (std::isnan (realValue))
        realValue = range.start;

    return clampUnit (range.convertTo0to1 (range.snapToLegalValue (realValue)));
}

void QuartzParameterFloat::setValueCore (float normalisedValue)
{
    normalisedValue = std::isinf (normalisedValue) ? (normalisedValue > 0.0f ? 1.0f : 0.0f) : clampUnit (normalisedValue);
    normalisedSmoother.setTarget (normalisedValue);

    const auto real = range.snapToLegalValue (range.convertFrom0to1 (clampUnit (normalisedValue)));
    value.store (real);
    realSmoother.setTarget (real);

    if (onChange)
        onChange (getName (50), getValue());
}

// Changes what getDefaultValue returns from now on and leaves the value itself alone;
// loadInitPreset uses it after loading the factory preset.
void QuartzParameterFloat::makeCurrentValueDefault()
{
    defaultValue = range.snapToLegalValue (range.convertFrom0to1 (getValue()));
}

// Both smoothers jump to their targets, ending any ramp under way. At 48000 Hz later ramps take
// 480 samples.
void QuartzParameterFloat::prepareSmoothers (double sampleRate) noexcept
{
    realSmoother.prepare (sampleRate);
    normalisedSmoother.prepare (sampleRate);
}

float QuartzParameterFloat::getValue() const          { return toNormalised (value.load()); }
void QuartzParameterFloat::setValue (float newValue)   { setValueCore (newValue); }
float QuartzParameterFloat::getDefaultValue() const   { return toNormalised (defaultValue); }

juce::String QuartzParameterFloat::getText (float normalisedValue, int maximumLength) const
{
    // Snapped as in setValueCore, so the text shows the value that would really be stored, not the
    // raw position.
    const auto real = range.snapToLegalValue (range.convertFrom0to1 (clampUnit (normalisedValue)));
    return valueToText ? valueToText (real, maximumLength) : juce::String (real);
}

float QuartzParameterFloat::getValueForText (const juce::String& text) const
{
    // Parsers return real values without checking them; toNormalised does the limiting, so a typed
    // number beyond the range gives 0 or 1.
    return toNormalised (textToValue ? textToValue (text) : text.getFloatValue());
}

//==============================================================================
QuartzParameterBool::QuartzParameterBool (const juce::ParameterID& parameterID, const juce::String& name,
                                          bool defaultState, ParameterChangeCallback callback,
                                          const juce::StringArray& customWords)
    : juce::RangedAudioParameter (parameterID, name),
      defaultValue (defaultState ? 1.0f : 0.0f),
      words (customWords.size() >= 2 ? customWords : juce::StringArray { "off", "on" }),
      onChange (std::move (callback))
{
    // A custom list with fewer than two entries was replaced by "off" and "on", so words[0] and
    // words[1] both exist. Unlike the float class, construction does not call the callback.
    value.store (defaultValue);
    smoother.setTarget (defaultValue);
}

void QuartzParameterBool::setValue (float newValue)
{
    // A switch holds only its two steps, whatever a host, state or preset
    // sends; NaN gives off.
    newValue = clampUnit (newValue) >= 0.5f ? 1.0f : 0.0f;
    value.store (newValue);
    smoother.setTarget (newValue);

    if (onChange)
        onChange (getName (50), getValue());
}

// Tries the words for on, then the words for off, ignoring case and outer spaces. Other text is
// read as a whole number: "2" is on, while "0" or an unknown word is off.
bool QuartzParameterBool::textToBool (const juce::String& text) const
{
    const auto lower = text.trim().toLowerCase();

    if (lower == "on" || lower == "yes" || lower == "true" || lower == "enable" || lower == "enabled"
        || lower == words[1].toLowerCase())
        return true;

    if (lower == "off" || lower == "no" || lower == "false" || lower == "disable" || lower == "disabled"
        || lower == words[0].toLowerCase())
        return false;

    return lower.getIntValue() != 0;
}

juce::String QuartzParameterBool::boolToText (bool state) const
{
    return words[state ? 1 : 0];
}

juce::String QuartzParameterBool::getText (float normalisedValue, int maximumLength) const
{
    // Uses the same threshold as setValue, so the word matches the step that would be stored.
    auto text = boolToText (normalisedValue >= 0.5f);
    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
}

float QuartzParameterBool::getValueForText (const juce::String& text) const
{
    return textToBool (text) ? 1.0f : 0.0f;
}
}
