#pragma once

/** Where everything stands on the Corvex panel, in screen pixels of the
    850 x 670 design (the skins are drawn at twice that resolution).

    The one table of these numbers: the panel places its controls and labels
    from it, and the skin generator draws the background's wells, plates,
    scales and tabs around the same numbers, so the two cannot drift apart.
    Plain constexpr C++, so the generator needs nothing of the editor.
*/
namespace corvex::layout
{
struct Box
{
    int x = 0, y = 0, w = 0, h = 0;

    constexpr int right() const noexcept            { return x + w; }
    constexpr int bottom() const noexcept           { return y + h; }
    constexpr float centreX() const noexcept        { return (float) x + (float) w * 0.5f; }
    constexpr float centreY() const noexcept        { return (float) y + (float) h * 0.5f; }
    constexpr bool contains (const Box& other) const noexcept
    {
        return other.x >= x && other.y >= y && other.right() <= right() && other.bottom() <= bottom();
    }
    constexpr bool overlaps (const Box& other) const noexcept
    {
        return other.x < right() && x < other.right() && other.y < bottom() && y < other.bottom();
    }
    constexpr bool operator== (const Box& other) const noexcept
    {
        return x == other.x && y == other.y && w == other.w && h == other.h;
    }
};

constexpr int width = 850, height = 670;

/** Skins and their film strips are drawn at this many pixels per screen pixel. */
constexpr int skinScale = 2;

/** The label height of every panel text. */
constexpr int labelHeight = 16;

//==============================================================================
// Faders: "Gyrofane Speed", "Gyrofane Depth", "Dry", "Echo", "Tone", "Swell",
// "Input", "Output". Frames of the slider strip are 126 x 502.
constexpr int numFaders = 8;
constexpr int faderY = 316;
constexpr int faderWidth = 63, faderHeight = 251;
constexpr int faderStep[numFaders] = { 114, 69, 108, 69, 70, 69, 107, 69 };   // first x, then the gaps

constexpr int faderX (int index) noexcept
{
    int x = 0;
    for (int i = 0; i <= index; ++i)
        x += faderStep[i];
    return x;
}

constexpr Box fader (int index) noexcept    { return { faderX (index), faderY, faderWidth, faderHeight }; }
constexpr int faderBottom = faderY + faderHeight;

/** The cap's index line runs from here (maximum) to here (minimum). */
constexpr int faderTravelTop = faderY + 20, faderTravelBottom = faderY + 227;

enum FaderIndex { gyrofaneSpeedFader, gyrofaneDepthFader, dryFader, echoFader, toneFader, swellFader,
                  inputFader, outputFader };

/** The name under each fader. */
constexpr Box faderName (int index) noexcept { return { faderX (index) - 10, faderBottom + 2, faderWidth + 20, labelHeight }; }

/** The "max" and "min" ends of the scales left of "Dry" and of "Input". */
constexpr Box scaleMax (int faderIndex) noexcept
{
    return { faderX (faderIndex) - (faderIndex == inputFader ? 59 : 55), faderY + 12, faderWidth + 10, labelHeight };
}
constexpr Box scaleMin (int faderIndex) noexcept
{
    return { scaleMax (faderIndex).x, faderBottom - 32, faderWidth + 10, labelHeight };
}

/** The "-" and "+" glyphs beside "Tone". */
constexpr Box toneMinus = { faderX (toneFader) + 27, faderBottom - 8, 7, 8 };
constexpr Box tonePlus = { faderX (toneFader) + 27, faderY - 2, 8, 8 };

//==============================================================================
// The delay row: the "Mode" lever, five knobs ("Base Delay", "Slew Time",
// "Dark Factor", "Noise Level", "Aliasing"), the "Stereo" lever and "Send".
constexpr int numKnobs = 5;
constexpr Box modeSwitch = { 115, 104, 37, 57 };                  // switch skins 74 x 114
constexpr int knobY = 103, knobSize = 40, knobStep = 82;          // bare knob frames 80 x 80

enum KnobIndex { baseDelayKnob, slewTimeKnob, darkFactorKnob, noiseLevelKnob, aliasingKnob };

constexpr Box knob (int index) noexcept     { return { modeSwitch.x + knobStep * (index + 1), knobY, knobSize, knobSize }; }
constexpr Box knobName (int index) noexcept { return { knob (index).x - 21, knobY + 47, knobSize + 42, labelHeight }; }

constexpr Box delaySyncSwitch = { knob (baseDelayKnob).x - 17, knobY - 9, 20, 20 };          // 40 x 40
constexpr Box noiseEnvelopeSwitch = { knob (noiseLevelKnob).x - 17, knobY - 9, 20, 20 };
constexpr Box stereoSwitch = { knob (aliasingKnob).x + 85, 104, 37, 57 };
constexpr Box sendSwitch = { stereoSwitch.x + 76, knobY + 5, 50, 43 };                        // 100 x 86

constexpr Box modernLabel = { modeSwitch.x - 15, modeSwitch.y - 12, modeSwitch.w + 30, labelHeight };
constexpr Box vintageLabel = { modeSwitch.x - 15, modeSwitch.bottom() - 12, modeSwitch.w + 30, labelHeight };
constexpr Box monoLabel = { stereoSwitch.x - 10, stereoSwitch.y - 12, stereoSwitch.w + 20, labelHeight };
constexpr Box stereoLabel = { stereoSwitch.x - 15, stereoSwitch.bottom() - 12, stereoSwitch.w + 30, labelHeight };
constexpr Box sendLabel = { sendSwitch.x - 10, sendSwitch.bottom() - 11, sendSwitch.w + 20, labelHeight };

//==============================================================================
// The tap rows: "Echo 1" to "Echo 4" and "Swell 1" to "Swell 4".
constexpr int numTaps = 4;
constexpr int tapY = 260, tapStep = 45;
constexpr Box echoSwitch (int tap) noexcept  { return { 183 + tapStep * tap, tapY, 50, 43 }; }
constexpr Box swellSwitch (int tap) noexcept { return { 491 + tapStep * tap, tapY, 50, 43 }; }
constexpr Box tapNumeral (const Box& tapSwitch) noexcept { return { tapSwitch.x, tapSwitch.bottom() - 11, tapSwitch.w, labelHeight }; }
constexpr Box rowHeading (const Box& secondSwitch) noexcept { return { secondSwitch.x + 14, secondSwitch.y - 36, secondSwitch.w + 20, labelHeight }; }
constexpr Box echoHeading = rowHeading (echoSwitch (1));
constexpr Box swellHeading = rowHeading (swellSwitch (1));

/** The product's badge between the rows. */
constexpr Box productImage = { width / 2 - 21, 261, 48, 24 };

//==============================================================================
// What the background draws around the controls.

/** The well of the delay row and the well of the faders. */
constexpr Box knobRowWell = { modeSwitch.x - 23, 88, sendSwitch.right() + 22 - (modeSwitch.x - 23), 90 };
constexpr Box faderWell = { fader (0).x - 18, faderY + 2, fader (7).right() + 18 - (fader (0).x - 18), 276 };

/** The raised plates under the tap rows. */
constexpr Box tapPlate (const Box& firstSwitch, const Box& lastSwitch, const Box& heading) noexcept
{
    return { firstSwitch.x - 15, heading.y - 10, lastSwitch.right() + 14 - (firstSwitch.x - 15),
             tapNumeral (lastSwitch).bottom() + 4 - (heading.y - 10) };
}
constexpr Box echoPlate = tapPlate (echoSwitch (0), echoSwitch (3), echoHeading);
constexpr Box swellPlate = tapPlate (swellSwitch (0), swellSwitch (3), swellHeading);

/** The thin walls between the fader groups, at these x positions. */
constexpr int faderGroupWall[2] = { 253, 567 };

/** The tick scales either side of every fader, x offset from its centre. */
constexpr int faderScaleOffset = 20;

/** The tabs on the lower edge of the fader well; the first carries the
    "GYROFANE" label of the panel, the others their own engraved words. */
constexpr int tabY = faderWell.bottom() - 7, tabHeight = 13;
constexpr Box gyrofaneTab = { (fader (0).x + fader (1).right()) / 2 - 42, tabY, 84, tabHeight };
constexpr float mixTabCentreX = (float) (fader (dryFader).x + fader (swellFader).right()) * 0.5f;
constexpr float levelTabCentreX = (float) (fader (inputFader).x + fader (outputFader).right()) * 0.5f;
}
