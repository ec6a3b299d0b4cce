/*
 * Checks the layout table by itself, without creating a component: wells and plates must contain
 * the controls, labels and numerals placed on them, and areas meant to be separate must not
 * overlap. The second test ties the scale labels to the ends of the fader travel. The loops run to
 * the table's own counts, so an added control is checked too.
 */
#include "editor/CorvexPanelLayout.h"

#include <gtest/gtest.h>

namespace layout = corvex::layout;

// The background is drawn around the same table the panel reads: what it
// draws has to frame the controls, not run into them.
TEST (PanelLayout, BackgroundFramesTheControls)
{
    const layout::Box delayRow[] = {
        layout::modeSwitch, layout::delaySyncSwitch, layout::noiseEnvelopeSwitch, layout::stereoSwitch,
        layout::sendSwitch, layout::modernLabel, layout::vintageLabel, layout::monoLabel, layout::stereoLabel,
        layout::sendLabel,
    };
    for (const auto& box : delayRow)
        EXPECT_TRUE (layout::knobRowWell.contains (box)) << box.x << ", " << box.y;
    for (int i = 0; i < layout::numKnobs; ++i)
    {
        EXPECT_TRUE (layout::knobRowWell.contains (layout::knob (i))) << i;
        EXPECT_TRUE (layout::knobRowWell.contains (layout::knobName (i))) << i;
    }

    for (int tap = 0; tap < layout::numTaps; ++tap)
    {
        EXPECT_TRUE (layout::echoPlate.contains (layout::echoSwitch (tap)));
        // The numeral's box is derived from the switch's box, so moving a switch moves both, and
        // either can leave the plate.
        EXPECT_TRUE (layout::echoPlate.contains (layout::tapNumeral (layout::echoSwitch (tap))));
        EXPECT_TRUE (layout::swellPlate.contains (layout::swellSwitch (tap)));
        EXPECT_TRUE (layout::swellPlate.contains (layout::tapNumeral (layout::swellSwitch (tap))));
    }
    EXPECT_TRUE (layout::echoPlate.contains (layout::echoHeading));
    EXPECT_TRUE (layout::swellPlate.contains (layout::swellHeading));
    EXPECT_FALSE (layout::productImage.overlaps (layout::echoPlate));
    EXPECT_FALSE (layout::productImage.overlaps (layout::swellPlate));

    for (int i = 0; i < layout::numFaders; ++i)
    {
        const auto fader = layout::fader (i);
        // Faders are held to the well by their left and right edges alone; their vertical extent
        // is not compared here.
        EXPECT_GE (fader.x, layout::faderWell.x) << i;
        EXPECT_LE (fader.right(), layout::faderWell.right()) << i;
        EXPECT_TRUE (layout::faderWell.contains (layout::faderName (i))) << i;
        EXPECT_FALSE (fader.overlaps (layout::echoPlate) || fader.overlaps (layout::swellPlate)) << i;
        // Both comparisons are strict: a wall exactly on a fader's left or right edge passes, one
        // between them fails.
        for (auto wall : layout::faderGroupWall)
            EXPECT_FALSE (wall > fader.x && wall < fader.right()) << i;
    }

    // "GYROFANE" has a tab of its own, clear of the echo plate and the names.
    EXPECT_FALSE (layout::gyrofaneTab.overlaps (layout::echoPlate));
    for (int i = 0; i < layout::numFaders; ++i)
        EXPECT_FALSE (layout::gyrofaneTab.overlaps (layout::faderName (i))) << i;
    // The tab straddles the well's lower edge, with its middle one unit above bottom().
    EXPECT_EQ (layout::gyrofaneTab.y + layout::gyrofaneTab.h / 2, layout::faderWell.bottom() - 1) << "not on the well's edge";
}

// The level scales run over the cap's travel, with "max" and "min" on their ends.
TEST (PanelLayout, ScaleEndsAreTheFaderTravel)
{
    for (auto faderIndex : { layout::dryFader, layout::inputFader })
    {
        SCOPED_TRACE (faderIndex);
        EXPECT_FLOAT_EQ (layout::scaleMax (faderIndex).centreY(), (float) layout::faderTravelTop);
        EXPECT_FLOAT_EQ (layout::scaleMin (faderIndex).centreY(), (float) layout::faderTravelBottom);
        EXPECT_FLOAT_EQ (layout::scaleMax (faderIndex).centreX(), layout::scaleMin (faderIndex).centreX());
    }
    // Fixed numbers pin the travel to 543 - 336 = 207 units, since the checks above would still
    // hold if labels and travel moved together.
    EXPECT_EQ (layout::faderTravelTop, 336);
    EXPECT_EQ (layout::faderTravelBottom, 543);
}
