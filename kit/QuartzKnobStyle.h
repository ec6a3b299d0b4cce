#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quartz
{
    /** How a knob without a film strip draws itself. Sizes are fractions of
        the face size f (the smaller side of the drawing area less 2 pixels);
        angles are in radians, 0 at three o'clock, clockwise on screen. */
    struct QuartzKnobStyle
    {
        /** Every default, with the value ring, pointer and centre dot in one accent. */
        static QuartzKnobStyle withAccent (juce::Colour accent);

        int baseSize = 70;
        float startAngle = 2.3561945f;
        float endAngle = 7.0685835f;

        bool showTicks = true;
        int tickCount = 25;
        bool ticksLeaveRoomForDots = true;
        float tickEndGap = 0.0f;
        float tickOuterRadius = 0.49f;
        float tickLength = 0.048f;
        float tickThickness = 0.014f;
        float tickTintAmount = 0.0f;
        juce::Colour tickColour { 0xfff4f0e9 };
        juce::Colour tickShadowColour { 0x28000000 };

        bool showEndDots = true;
        float endDotRadius = 0.028f;
        float endDotDistance = 0.47f;
        juce::Colour endDotColour { 0xffb9aea0 };
        juce::Colour endDotShadowColour { 0x30000000 };

        float bodyDiameter = 0.78f;
        float bodyRingInset = 0.055f;
        float bodyRingThickness = 0.028f;
        juce::Colour bodyShadowColour { 0x66000000 };
        juce::Colour bodyLight { 0xffd8cfc1 }, bodyMiddle { 0xffb0a496 }, bodyDark { 0xff49433d };
        juce::Colour bodyRingColour { 0x82000000 };
        juce::Colour bodyRingHighlightColour { 0x28ffffff };
        juce::Colour bodyOutlineColour { 0xb0000000 };
        juce::Colour bodyTopHighlightColour { 0x36ffffff };

        bool showValueRing = true;
        bool valueArcMode = false;
        bool arcFromCentre = false;
        bool roundArcEnds = true;
        float valueRingInset = 0.19f;
        float valueRingThickness = 0.044f;
        juce::Colour trackColour { 0xff151513 };
        juce::Colour valueColour { 0xff156694 };
        juce::Colour spareColour1 { 0x99000000 }, spareColour2 { 0x60d6eeff };

        float capInset = 0.245f;
        juce::Colour capLight { 0xffb7ab9c }, capMiddle { 0xff9d9183 }, capDark { 0xff7c7267 };
        juce::Colour capShadowColour { 0x22000000 };
        juce::Colour capRingColour { 0x52000000 };
        juce::Colour capOutlineColour { 0x70000000 };
        juce::Colour capHighlightColour { 0x2bffffff };

        bool showValueText = false;
        float valueTextInset = 0.2f;
        float valueTextHeight = 0.24f;
        juce::Colour valueTextColour { 0xfff4f0e9 };
        juce::Colour valueTextShadowColour { 0xaa000000 };

        float pointerInnerRadius = 0.12f;
        float pointerLength = 0.28f;
        float pointerThickness = 0.062f;
        float pointerGapBeforeTicks = 0.022f;
        juce::Colour pointerColour { 0xff156694 };
        juce::Colour pointerShadowColour { 0x99000000 };
        juce::Colour pointerCoreColour { 0xff181816 };

        bool showCentreDot = true;
        float centreDotRadius = 0.072f;
        juce::Colour centreDotColour { 0xff156694 };
        juce::Colour centreDotLight { 0xff4c463f }, centreDotDark { 0xff242320 };
        juce::Colour centreDotShadowColour { 0x80000000 };
        juce::Colour centreDotOutlineColour { 0xaa000000 };
    };

    /** Draws the face of a knob (dots, ticks, body, value ring, cap, pointer,
        centre dot) for value v (0..1) into the area. Nothing is drawn when the
        area is empty. The value text is not part of the face. */
    void drawKnobFace (juce::Graphics&, juce::Rectangle<float> area, float value,
                       const QuartzKnobStyle&, bool enabled);

    /** The span of the ticks as proportions of the sweep, given the style. */
    juce::Range<float> getTickSpan (const QuartzKnobStyle&);
}
