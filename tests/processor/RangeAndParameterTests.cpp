/*
 * Tests the parameter classes and the range builder on their own, without a processor. A unit type
 * number selects both the curve between the normalised and the real value and the way that value
 * is written and read as text. The tables therefore go through the types row by row: first the
 * curves, then the texts, then the parsing. The remaining tests cover what the parameter objects
 * add: clamping, change callbacks, defaults and smoothing.
 */
#include "processor/QuartzParameters.h"
#include "processor/QuartzRangeBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quartz::QuartzParameterBool;
using quartz::QuartzParameterFloat;
using quartz::QuartzRangeBuilder;

namespace
{
    // One point on a curve, given from both sides: the position from 0 to 1 and the real value
    // that belongs to it.
    struct RangeCase
    {
        int unitType;
        float start, end;
        float proportion, value; // convertFrom0to1 (proportion) == value
        bool inverse;            // also convertTo0to1 (value) == proportion
    };

    class RangeMaps : public ::testing::TestWithParam<RangeCase> {};
}

TEST_P (RangeMaps, MapsProportionAndValue)
{
    const auto c = GetParam();
    const auto range = QuartzRangeBuilder::build (c.unitType, c.start, c.end);

    // The tolerance grows with the value above 1, since a float has fewer decimals left there, and
    // stays at 0.0001 below it.
    EXPECT_NEAR (range.convertFrom0to1 (c.proportion), c.value, 1.0e-4f * std::max (1.0f, std::abs (c.value)));

    if (c.inverse)
        EXPECT_NEAR (range.convertTo0to1 (c.value), c.proportion, 1.0e-5f);
}

// Worked points: type 2 up to 10 gives (2 * 0.25) squared = 0.25 in the lower half and 1 + 0.5 * 9
// = 5.5 at 0.75. The logarithmic types put the geometric mean in the middle, so 0.2 to 10 gives
// the root of 2. Type 5 gives 16 * 0.5 to the fourth power = 1, and type 7 gives 4 * 0.25 = 1.
INSTANTIATE_TEST_SUITE_P (UnitTypes, RangeMaps, ::testing::Values (
    // gain across unity: square below the middle, linear above
    RangeCase { 2, 0.0f, 10.0f, 0.5f, 1.0f, true },
    RangeCase { 2, 0.0f, 10.0f, 0.25f, 0.25f, true },
    RangeCase { 2, 0.0f, 10.0f, 0.75f, 5.5f, true },
    RangeCase { 2, 0.0f, 10.0f, 1.0f, 10.0f, true },
    // gain below unity: the square of the proportion
    RangeCase { 2, 0.0f, 1.0f, 0.1f, 0.01f, true },
    RangeCase { 2, 0.0f, 1.0f, 0.5f, 0.25f, true },
    // logarithmic
    RangeCase { 3, 0.01f, 100.0f, 0.5f, 1.0f, true },
    RangeCase { 3, 0.01f, 100.0f, 0.0f, 0.01f, true },
    RangeCase { 4, 0.2f, 10.0f, 0.5f, 1.41421356f, true },
    // fourth power, linear and square
    RangeCase { 5, 0.0f, 16.0f, 0.5f, 1.0f, true },
    RangeCase { 6, -2.0f, 2.0f, 0.75f, 1.0f, true },
    RangeCase { 7, 0.0f, 4.0f, 0.5f, 1.0f, true },
    // fixed ranges whatever ends are given
    RangeCase { 0, 5.0f, 50.0f, 0.3f, 0.3f, true },
    RangeCase { 8, 0.0f, 1.0f, 0.5f, 0.0f, true },
    RangeCase { 9, 3.0f, 4.0f, 0.0f, -100.0f, true },
    RangeCase { 11, 3.0f, 4.0f, 1.0f, 100.0f, true },
    // the framework's linear range for any other type
    RangeCase { 42, 10.0f, 20.0f, 0.5f, 15.0f, true }));

// The ends passed in are deliberately different from the ones expected, so a builder that used
// them would fail.
TEST (RangeBuilder, FixedRangesIgnoreTheGivenEnds)
{
    const auto percent = QuartzRangeBuilder::build (0, 5.0f, 50.0f);
    EXPECT_EQ (percent.start, 0.0f);
    EXPECT_EQ (percent.end, 1.0f);

    const auto pan = QuartzRangeBuilder::build (8, 0.0f, 1.0f);
    EXPECT_EQ (pan.start, -100.0f);
    EXPECT_EQ (pan.end, 100.0f);
}

TEST (RangeBuilder, ValuesBeyondTheRangeAreClampedBySnapping)
{
    const auto gain = QuartzRangeBuilder::build (2, 0.0f, 10.0f);
    EXPECT_EQ (gain.snapToLegalValue (25.0f), 10.0f);
    EXPECT_EQ (gain.snapToLegalValue (-1.0f), 0.0f);

    // A logarithm has no finite value at zero or below, so such inputs must come out at the bottom
    // of the range and not as an infinity or a NaN.
    const auto level = QuartzRangeBuilder::build (3, 0.01f, 100.0f);
    EXPECT_EQ (level.convertTo0to1 (0.0f), 0.0f);
    EXPECT_EQ (level.convertTo0to1 (-5.0f), 0.0f);
}

// setValue takes a normalised value and get returns real units. NaN compares false with
// everything, so a plain clamp cannot be relied on to catch it; it has to give the start of the
// range. Positive infinity does have an order and is clamped to the end, 10.
TEST (QuartzParameterFloat, NonFiniteSetsGiveTheRangeStart)
{
    QuartzParameterFloat parameter ({ "Dry", 1 }, {}, 2, 0.0f, 10.0f);
    parameter.setValue (std::nanf (""));
    EXPECT_EQ (parameter.get(), 0.0f);
    parameter.setValue (std::numeric_limits<float>::infinity());
    EXPECT_EQ (parameter.get(), 10.0f);
}

//==============================================================================
namespace
{
    struct TextCase
    {
        int unitType;
        float start, end;
        float value;          // in real units
        const char* text;
    };

    class UnitTexts : public ::testing::TestWithParam<TextCase> {};
}

// getText expects a normalised value, so the real one first goes through the parameter's own
// range. The shown text therefore includes the rounding of that trip, as it would in use.
TEST_P (UnitTexts, ShowValue)
{
    const auto c = GetParam();
    QuartzParameterFloat parameter ({ "Test", 1 }, {}, c.unitType, c.start, c.end);
    const auto& range = parameter.getNormalisableRange();

    EXPECT_EQ (parameter.getText (range.convertTo0to1 (c.value), 50), juce::String (c.text));
}

// Percentages are cut, not rounded: 0.6999 shows 69%, yet 0.7 must still show 70% although its
// float lies just below. Type 1 counts from the middle, so 0.6 is +20%. For type 2 a gain of
// 0.000005 is about -106 dB and shows the floor of -100, while only a true 0 shows "-inf". Pan is
// cut as well, from 20.5 to 20.
INSTANTIATE_TEST_SUITE_P (UnitTypes, UnitTexts, ::testing::Values (
    TextCase { 0, 0.0f, 1.0f, 0.5f, "50%" },
    TextCase { 0, 0.0f, 1.0f, 0.7f, "70%" },     // the float nearest 0.7 lies below it
    TextCase { 0, 0.0f, 1.0f, 0.6999f, "69%" },
    TextCase { 1, 0.0f, 1.0f, 0.5f, "off" },
    TextCase { 1, 0.0f, 1.0f, 0.6f, "+20%" },
    TextCase { 10, 0.0f, 1.0f, 0.29f, "29%" },
    TextCase { 3, 0.01f, 100.0f, 0.99999f, "0.0 dB" }, // never "-0.0 dB"
    TextCase { 6, -2.0f, 2.0f, 0.01f, "0.0" },
    TextCase { 1, 0.0f, 1.0f, 0.75f, "+50%" },
    TextCase { 1, 0.0f, 1.0f, 0.25f, "-50%" },
    TextCase { 2, 0.0f, 10.0f, 0.0f, "-inf" },
    TextCase { 2, 0.0f, 10.0f, 0.000005f, "-100.0 dB" },
    TextCase { 2, 0.0f, 10.0f, 1.0f, "0.0 dB" },
    TextCase { 2, 0.0f, 1.0f, 0.01f, "-40.0 dB" },
    TextCase { 3, 0.01f, 100.0f, 1.0f, "0.0 dB" },
    TextCase { 4, 0.2f, 10.0f, 1.41421356f, "1.41Hz" },
    TextCase { 4, 20.0f, 20000.0f, 440.0f, "440Hz" },
    TextCase { 4, 20.0f, 20000.0f, 2500.0f, "2.5kHz" },
    TextCase { 4, 0.01f, 10.0f, 0.05f, "0.050Hz" },
    TextCase { 6, -2.0f, 2.0f, 1.5f, "+1.5" },
    TextCase { 7, -2.0f, 2.0f, -1.5f, "-1.5" },
    TextCase { 8, 0.0f, 0.0f, 20.5f, "20R" },
    TextCase { 8, 0.0f, 0.0f, -20.5f, "20L" },
    TextCase { 8, 0.0f, 0.0f, 0.0f, "Center" },
    TextCase { 9, 0.0f, 0.0f, 0.0f, "-" },
    TextCase { 10, 0.0f, 1.0f, 0.0f, "mono" },
    TextCase { 10, 0.0f, 1.0f, 0.5f, "off" },
    TextCase { 10, 0.0f, 1.0f, 1.0f, "wide" },
    TextCase { 10, 0.0f, 1.0f, 0.25f, "25%" },
    TextCase { 11, 0.0f, 0.0f, 3.0f, "+3" },
    TextCase { 11, 0.0f, 0.0f, -3.0f, "-3" },
    TextCase { 11, 0.0f, 0.0f, 0.0f, "off" }));

TEST (UnitTexts, LevelTypeShowsFloorAtZero)
{
    // Type 3 has no "-inf": a value of 0 sits at the floor.
    const auto textAtZero = QuartzParameterFloat::valueToTextForUnit (3) (0.0f, 50);
    EXPECT_EQ (textAtZero, "-100.0 dB");
}

namespace
{
    struct ParseCase
    {
        int unitType;
        const char* text;
        float value; // in real units
    };

    class UnitParsing : public ::testing::TestWithParam<ParseCase> {};
}

// Tests the parser alone: it returns real units, before any range has mapped or clamped them.
TEST_P (UnitParsing, ReadsText)
{
    const auto c = GetParam();
    // The tolerance is relative, with a floor of 1e-9 so that rows expecting 0 do not demand an
    // exact match. The floor is small enough to tell the gain 0.00001 from 0.
    EXPECT_NEAR (QuartzParameterFloat::textToValueForUnit (c.unitType) (c.text), c.value,
                 std::max (1.0e-4f * std::abs (c.value), 1.0e-9f)) << c.text;
}

// -100 dB reads as the gain 0.00001, but anything lower reads as 0, so the floor text and "-inf"
// stay distinct. -6 dB is 10 to the power of -0.3, or 0.5011872. Type 1 maps 50 to 0.5 + 0.25 =
// 0.75. Type 11 lands 0.0001 further from zero than the number typed, for both signs.
INSTANTIATE_TEST_SUITE_P (UnitTypes, UnitParsing, ::testing::Values (
    ParseCase { 0, "50", 0.5f },
    ParseCase { 2, "-100.0 dB", 0.00001f },     // the floor that small gains show
    ParseCase { 2, "-inf", 0.0f },
    ParseCase { 2, "-120", 0.0f },
    ParseCase { 1, "0", 0.5f },
    ParseCase { 1, "50", 0.75f },
    ParseCase { 2, "-6.0 dB", 0.5011872f },
    ParseCase { 2, "-120", 0.0f },
    ParseCase { 4, "2k", 2000.0f },
    ParseCase { 4, "2", 2.0f },
    ParseCase { 8, "20L", -20.0f },
    ParseCase { 9, "-", 0.0f },
    ParseCase { 11, "3", 3.0001f },
    ParseCase { 11, "-3", -3.0001f }));

TEST (QuartzParameterFloat, StartsInTheMiddleAndReportsEverySet)
{
    int calls = 0;
    float lastNormalised = -1.0f;
    // The callback captures the counters by reference, so they are declared before the parameter
    // and outlive it.
    QuartzParameterFloat parameter ({ "Gyrofane Speed", 1 },
                                    [&] (const juce::String& name, float normalised)
                                    {
                                        EXPECT_EQ (name, "Gyrofane Speed");
                                        ++calls;
                                        lastNormalised = normalised;
                                    },
                                    4, 0.2f, 10.0f);

    EXPECT_EQ (parameter.getParameterID(), "GyrofaneSpeed");
    EXPECT_EQ (parameter.getName (50), "Gyrofane Speed");
    EXPECT_NEAR (parameter.get(), 1.41421f, 1.0e-4f);
    EXPECT_NEAR (parameter.getDefaultValue(), 0.5f, 1.0e-6f);

    // Drops any calls made during construction, so the next count belongs to setValue alone.
    calls = 0;
    parameter.setValue (1.0f);
    EXPECT_EQ (calls, 1);
    EXPECT_FLOAT_EQ (parameter.get(), 10.0f);
    EXPECT_FLOAT_EQ (lastNormalised, 1.0f);

    parameter.setValue (3.0f); // beyond the normalised range
    EXPECT_FLOAT_EQ (parameter.getValue(), 1.0f);
}

// The default is given as a position, not as a gain: 0.1 on the square curve is 0.01, which is -40
// dB.
TEST (QuartzParameterFloat, ExplicitNormalisedDefault)
{
    QuartzParameterFloat noise ({ "Noise Level", 1 }, {}, 2, 0.0f, 1.0f, false, 0.1f);
    EXPECT_NEAR (noise.get(), 0.01f, 1.0e-6f);
    EXPECT_NEAR (noise.getDefaultValue(), 0.1f, 1.0e-6f);
    EXPECT_EQ (noise.getCurrentValueAsText(), "-40.0 dB");
    EXPECT_FALSE (noise.isMetaParameter());
}

// With no text function passed, the parameter formats the number itself. An interval of 0 gives
// seven decimals, 0.05 gives two and 1 gives none. The default is normalised here too: 0.025 of
// the range up to 10 is 0.25.
TEST (QuartzParameterFloat, DefaultTextUsesTheIntervalsDecimals)
{
    struct Case { float interval; const char* text; };

    for (const auto c : { Case { 0.0f, "0.2500000" }, Case { 0.05f, "0.25" }, Case { 1.0f, "0" } })
    {
        QuartzParameterFloat parameter ({ "Plain", 1 }, juce::NormalisableRange<float> (0.0f, 10.0f, c.interval),
                                        {}, {}, {}, c.interval == 1.0f ? 0.0f : 0.025f, false);
        // A maximum length of 0 means no limit, so the full text comes back.
        EXPECT_EQ (parameter.getText (parameter.getValue(), 0), juce::String (c.text)) << c.interval;
    }
}

// Ten milliseconds at 48000 Hz are 480 steps. After 479 of them the ramp from 0.5 stands at 0.5 +
// 0.5 * 479 / 480 = 0.99896, and the next step must land on 1 and stay there.
TEST (QuartzParameterFloat, SmoothersRampOverTenMilliseconds)
{
    QuartzParameterFloat parameter ({ "Tone", 1 }, {}, 0, 0.0f, 1.0f);
    parameter.prepareSmoothers (48000.0);
    auto& smoother = parameter.getRealSmoother();
    // No ramp is running yet, so this step only confirms the resting value and uses up none of the
    // 480.
    EXPECT_FLOAT_EQ (smoother.getNextValue(), 0.5f);

    parameter.setValue (1.0f);
    float last = 0.0f;
    for (int i = 0; i < 479; ++i)
        last = smoother.getNextValue();

    EXPECT_LT (last, 1.0f);
    EXPECT_GT (last, 0.99f);
    EXPECT_FLOAT_EQ (smoother.getNextValue(), 1.0f);
    EXPECT_FLOAT_EQ (smoother.getNextValue(), 1.0f);
}

//==============================================================================
TEST (QuartzParameterBool, WordsAndSynonyms)
{
    // The word for off comes first in the pair. Values below one half show it, and typed words
    // match in either case.
    QuartzParameterBool mode ({ "Mode", 1 }, "Mode", true, {}, { "Modern", "Vintage" });
    EXPECT_EQ (mode.getCurrentValueAsText(), "Vintage");
    EXPECT_EQ (mode.getText (0.2f, 50), "Modern");
    EXPECT_EQ (mode.getValueForText ("modern"), 0.0f);
    EXPECT_EQ (mode.getValueForText ("VINTAGE"), 1.0f);

    QuartzParameterBool plain ({ "Send", 1 }, "Send", false, {}, { "off", "on" });
    struct Case { const char* text; float value; };

    // Beyond its own two words the parameter accepts common synonyms and numbers, where any number
    // other than 0 counts as on. Text it cannot place counts as off.
    for (const auto c : { Case { "Yes", 1.0f }, Case { "Disabled", 0.0f }, Case { "7", 1.0f },
                          Case { "abc", 0.0f }, Case { "on", 1.0f }, Case { "0", 0.0f } })
        EXPECT_EQ (plain.getValueForText (c.text), c.value) << c.text;
}

TEST (QuartzParameterBool, SetReportsTheValue)
{
    // Starts outside the range of 0 to 1, so a callback that never ran cannot pass for a reported
    // value.
    float reported = -1.0f;
    QuartzParameterBool parameter ({ "Stereo", 1 }, "Stereo", false,
                                   [&] (const juce::String&, float v) { reported = v; }, { "off", "on" });
    EXPECT_FALSE (parameter.isOn());
    EXPECT_EQ (parameter.getNumSteps(), 2);
    EXPECT_TRUE (parameter.isBoolean());

    parameter.setValue (1.0f);
    EXPECT_TRUE (parameter.isOn());
    EXPECT_EQ (reported, 1.0f);
}
