/*
 * Paints a knob face from a style, a normalised value and an area, with no state kept between
 * calls. drawKnobFace() reduces the area to a centre and one unit length, the smaller inner side,
 * and packs them with the clamped value into a Face, whose methods each paint one layer. Style
 * radii, insets and thicknesses are fractions of that unit, so a face scales with its area, while
 * some outlines, shadow offsets and minimum thicknesses are fixed in pixels. Layers are painted
 * from back to front, so the order of the calls decides what covers what. Angles are in radians.
 */
#include "kit/QuartzKnobStyle.h"

namespace quartz
{
    namespace
    {
        using juce::Colour;
        using juce::Point;
        using juce::Rectangle;

        // Because y grows downwards, angle 0 points right and larger angles turn clockwise: from
        // centre (10, 10) with radius 5, a quarter turn gives (10, 15), straight below.
        Point<float> polar (Point<float> centre, float radius, float angle)
        {
            return centre + Point<float> (radius * std::cos (angle), radius * std::sin (angle));
        }

        Rectangle<float> circle (Point<float> centre, float radius)
        {
            return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
        }

        // Three-colour gradient along the line between two points, which need not lie on the
        // ellipse's edge. middleAt is the middle colour's place on that line, from 0 to 1. The
        // colours are used as passed, so callers apply fade() first.
        void fillLinear (juce::Graphics& g, Rectangle<float> ellipse,
                         Colour light, Point<float> from, Colour middle, float middleAt,
                         Colour dark, Point<float> to)
        {
            juce::ColourGradient gradient (light, from, dark, to, false);
            gradient.addColour (middleAt, middle);
            g.setGradientFill (gradient);
            g.fillEllipse (ellipse);
        }

        // Butt ends stop exactly at a and b; round ends reach half the thickness beyond them.
        void strokeLine (juce::Graphics& g, Point<float> a, Point<float> b, float thickness, bool roundEnds)
        {
            juce::Path path;
            path.startNewSubPath (a);
            path.lineTo (b);
            g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                                      roundEnds ? juce::PathStrokeType::rounded
                                                                : juce::PathStrokeType::butt));
        }

        // The measurements shared by the layers of one paint. It is filled by position in
        // drawKnobFace(), so the order of the fields must match the braces there. It holds
        // references to the graphics context and the style and must not outlive that call.
        struct Face
        {
            juce::Graphics& g;
            const QuartzKnobStyle& s;
            // alpha is 1 or, for a disabled knob, 0.5; v is the value already limited to 0..1; f
            // is the unit length in pixels by which style fractions are multiplied.
            float alpha, v, f;
            Point<float> c;
            // Body diameter in pixels; b below is the top left corner of the body's square, so
            // that c stays its centre.
            float D;
            Point<float> b;

            // Multiplies the colour's own alpha, so a translucent style colour stays
            // proportionally translucent on a disabled knob.
            Colour fade (Colour colour) const   { return colour.withMultipliedAlpha (alpha); }
            // Linear from startAngle at 0 to endAngle at 1. With a sweep from 135 to 405 degrees,
            // 0.5 gives 270 degrees, which points straight up.
            float angleAt (float t) const       { return s.startAngle + t * (s.endAngle - s.startAngle); }

            void endDots()
            {
                const auto r = s.endDotRadius * f;

                for (auto angle : { s.startAngle, s.endAngle })
                {
                    const auto centre = polar (c, s.endDotDistance * f, angle);
                    g.setColour (fade (s.endDotShadowColour));
                    // The shadow drops by a fixed 0.8 pixels whatever the knob's size, and is
                    // drawn first so that the dot covers most of it.
                    g.fillEllipse (circle (centre, r).translated (0.0f, 0.8f));
                    g.setColour (fade (s.endDotColour));
                    g.fillEllipse (circle (centre, r));
                }
            }

            void ticks()
            {
                const auto n = s.tickCount;
                if (n <= 0)
                    return;

                // Must come after the test for n: the span divides by the tick count plus one.
                const auto span = getTickSpan (s);
                const auto outer = s.tickOuterRadius * f;
                const auto inner = outer - s.tickLength * f;
                const auto thickness = juce::jmax (s.tickThickness * f, 1.0f);

                for (int i = 0; i < n; ++i)
                {
                    // A single tick sits in the middle of the span, which also avoids dividing by
                    // zero. With 11 ticks over 0..1, tick 3 lies at 0.3.
                    const auto t = span.getStart() + span.getLength() * (n == 1 ? 0.5f : (float) i / (float) (n - 1));
                    const auto angle = angleAt (t);
                    const auto from = polar (c, inner, angle), to = polar (c, outer, angle);

                    g.setColour (fade (s.tickShadowColour));
                    strokeLine (g, from.translated (0.0f, 0.7f), to.translated (0.0f, 0.7f), thickness, false);

                    auto colour = s.tickColour;
                    // Ticks up to and including the value are tinted: with 11 ticks over 0..1 and
                    // a value of 0.5, the first six.
                    if (s.tickTintAmount > 0.0f && t <= v)
                        colour = colour.interpolatedWith (s.valueColour, s.tickTintAmount);
                    g.setColour (fade (colour));
                    strokeLine (g, from, to, thickness, false);
                }
            }

            void body()
            {
                const Rectangle<float> area (b.x, b.y, D, D);

                g.setColour (fade (s.bodyShadowColour));
                g.fillEllipse (area.translated (0.0f, 0.022f * f));

                // The light starts near the upper left of the body, not at its corner, and runs to
                // the lower right corner of its square.
                fillLinear (g, area, fade (s.bodyLight), b + Point<float> (0.24f * D, 0.14f * D),
                            fade (s.bodyMiddle), 0.5f, fade (s.bodyDark), b + Point<float> (D, D));

                const auto ring = area.reduced (s.bodyRingInset * f);
                g.setColour (fade (s.bodyRingColour));
                g.drawEllipse (ring, s.bodyRingThickness * f);
                g.setColour (fade (s.bodyRingHighlightColour));
                g.drawEllipse (ring.translated (0.0f, -0.4f), 0.38f * s.bodyRingThickness * f);

                g.setColour (fade (s.bodyTopHighlightColour));
                // Centred sideways and close to the top: for a body 100 wide it spans 18 to 82
                // across and 9 to 23 down.
                g.fillEllipse (b.x + 0.18f * D, b.y + 0.09f * D, D - 0.36f * D, 0.14f * D);

                g.setColour (fade (s.bodyOutlineColour));
                g.drawEllipse (area, 1.0f);
            }

            void valueRing()
            {
                const auto inset = s.valueRingInset * f;
                // An inset larger than the body's radius gives a ring of size zero instead of a
                // negative one.
                const auto diameter = juce::jmax (0.0f, D - 2.0f * inset);
                const auto thickness = juce::jmax (s.valueRingThickness * f, 1.0f);
                const Rectangle<float> ring (b.x + inset, b.y + inset, diameter, diameter);

                // Without arc mode the ring is a full circle that does not depend on the value.
                // The track lies under the value colour and shows only where that is translucent.
                if (! s.valueArcMode)
                {
                    g.setColour (fade (s.trackColour));
                    g.drawEllipse (ring, thickness);
                    g.setColour (fade (s.valueColour));
                    g.drawEllipse (ring, thickness);
                    return;
                }

                const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved,
                                                   s.roundArcEnds ? juce::PathStrokeType::rounded
                                                                  : juce::PathStrokeType::butt);
                const auto radius = diameter * 0.5f;
                auto arc = [&] (float from, float to, Colour colour)
                {
                    // The arc's own angles start at twelve o'clock.
                    const auto quarter = juce::MathConstants<float>::halfPi;
                    juce::Path path;
                    path.addCentredArc (ring.getCentreX(), ring.getCentreY(), radius, radius, 0.0f,
                                        from + quarter, to + quarter, true);
                    g.setColour (fade (colour));
                    g.strokePath (path, stroke);
                };

                arc (s.startAngle, s.endAngle, s.trackColour);

                const auto valueAngle = angleAt (v);
                if (! s.arcFromCentre)
                {
                    // At exactly 0 there is nothing to fill and only the track is seen.
                    if (v > 0.0f)
                        arc (s.startAngle, valueAngle, s.valueColour);
                    return;
                }

                const auto middle = angleAt (0.5f);
                // Close to the middle an arc would be too short to see, so a sliver of 0.2% of the
                // sweep is drawn to either side as a centre mark. Values from 0.4975 to 0.5025 end
                // here; all others pass one of the two tests below, so 0.6 fills from the middle
                // up to 0.6 and 0.25 from 0.25 up to the middle.
                if (std::abs (v - 0.5f) <= 0.0025f)
                {
                    const auto sliver = 0.002f * std::abs (s.endAngle - s.startAngle);
                    arc (middle - sliver, middle + sliver, s.valueColour);
                }
                else if (v > 0.501f)
                {
                    arc (middle, valueAngle, s.valueColour);
                }
                else if (v < 0.499f)
                {
                    arc (valueAngle, middle, s.valueColour);
                }
            }

            void cap()
            {
                const auto inset = s.capInset * f;
                // Cap diameter, held at zero if the inset is larger than the body's radius.
                const auto C = juce::jmax (0.0f, D - 2.0f * inset);
                const Point<float> k (b.x + inset, b.y + inset);
                const Rectangle<float> area (k.x, k.y, C, C);

                g.setColour (fade (s.capShadowColour));
                g.fillEllipse (area.translated (0.0f, 0.012f * f));

                g.setColour (fade (s.capRingColour));
                // The stroke is 0.02 f wide on an ellipse 0.01 f outside the cap, so it reaches
                // from the cap's edge outwards and the cap's fill does not hide it.
                g.drawEllipse (area.expanded (0.01f * f), 0.02f * f);

                const auto centreX = k.x + C * 0.5f;
                fillLinear (g, area, fade (s.capLight), { centreX - 0.18f * C, k.y + 0.18f * C },
                            fade (s.capMiddle), 0.55f, fade (s.capDark), { centreX + 0.38f * C, k.y + C });

                g.setColour (fade (s.capHighlightColour));
                g.fillEllipse (k.x + 0.18f * C, k.y + 0.13f * C, C - 0.36f * C, 0.18f * C);

                g.setColour (fade (s.capOutlineColour));
                g.drawEllipse (area, 1.0f);
            }

            void pointer()
            {
                const auto angle = angleAt (v);
                const auto thickness = juce::jmax (s.pointerThickness * f, 2.0f);
                const auto ri = s.pointerInnerRadius * f;
                auto ro = (s.pointerInnerRadius + s.pointerLength) * f;

                // Keeps the tip clear of the ticks. For example, with inner radius 0.1 and length
                // 0.4 the tip would be at 0.5; ticks with outer radius 0.48 and length 0.05 and a
                // gap of 0.02 pull it back to 0.41.
                if (s.showTicks)
                    ro = juce::jmin (ro, (s.tickOuterRadius - s.tickLength - s.pointerGapBeforeTicks) * f);
                // Applied last, so it wins over the tick limit: the pointer stays at least as long
                // as it is thick and cannot turn inside out.
                ro = juce::jmax (ro, ri + thickness);

                const auto from = polar (c, ri, angle), to = polar (c, ro, angle);

                g.setColour (fade (s.pointerShadowColour));
                // One pixel thicker than the pointer and shifted right and down, so a dark edge
                // shows beside it.
                strokeLine (g, from.translated (0.8f, 1.0f), to.translated (0.8f, 1.0f), thickness + 1.0f, true);
                g.setColour (fade (s.pointerColour));
                strokeLine (g, from, to, thickness, true);
                g.setColour (fade (s.pointerCoreColour));
                strokeLine (g, from, to, 0.32f * thickness, true);
            }

            void centreDot()
            {
                const auto r = s.centreDotRadius * f;
                const auto dot = circle (c, r);

                g.setColour (fade (s.centreDotShadowColour));
                g.fillEllipse (dot.translated (0.0f, 0.8f));
                g.setColour (fade (s.centreDotColour));
                g.fillEllipse (dot);

                // The inner disc has 0.68 of the dot's radius, which leaves a rim of the dot's own
                // colour around the gradient.
                const auto disc = dot.reduced (0.32f * r);
                juce::ColourGradient gradient (fade (s.centreDotLight),
                                               disc.getPosition() + Point<float> (0.3f * disc.getWidth(), 0.2f * disc.getHeight()),
                                               fade (s.centreDotDark), disc.getBottomRight(), false);
                g.setGradientFill (gradient);
                g.fillEllipse (disc);

                g.setColour (fade (s.centreDotOutlineColour));
                g.drawEllipse (dot, 1.0f);
            }
        };
    }

    // Everything but these three colours keeps the style's defaults. Ticks follow the accent only
    // through tickTintAmount, which mixes in valueColour.
    QuartzKnobStyle QuartzKnobStyle::withAccent (juce::Colour accent)
    {
        QuartzKnobStyle style;
        style.valueColour = style.pointerColour = style.centreDotColour = accent;
        return style;
    }

    juce::Range<float> getTickSpan (const QuartzKnobStyle& s)
    {
        if (s.showEndDots && s.ticksLeaveRoomForDots)
        {
            // With no extra gap, the dots at 0 and 1 continue the even spacing of the ticks: 9
            // ticks give a room of 0.1, a span of 0.1 to 0.9 and a step of 0.1. tickEndGap widens
            // the space at both ends.
            const auto room = 1.0f / (float) (s.tickCount + 1) + s.tickEndGap;
            return { room, 1.0f - room };
        }
        return { 0.0f, 1.0f };
    }

    void drawKnobFace (juce::Graphics& g, juce::Rectangle<float> area, float value,
                       const QuartzKnobStyle& style, bool enabled)
    {
        if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
            return;

        // One pixel is left free on each side. An area of 50 by 40 gives 48 by 38 and a unit of
        // 38; the face stays round and centred in the longer direction. A side of 2 pixels or less
        // leaves nothing to draw.
        const auto w = juce::jmax (0.0f, area.getWidth() - 2.0f);
        const auto h = juce::jmax (0.0f, area.getHeight() - 2.0f);
        const auto f = juce::jmin (w, h);
        if (f <= 0.0f)
            return;

        const Point<float> c (area.getX() + 1.0f + w * 0.5f, area.getY() + 1.0f + h * 0.5f);
        const auto D = style.bodyDiameter * f;

        Face face { g, style, enabled ? 1.0f : 0.5f, juce::jlimit (0.0f, 1.0f, value), f, c, D,
                    c - Point<float> (D * 0.5f, D * 0.5f) };

        // Dots and ticks go under the body, the cap over the value ring, and the pointer over the
        // cap. The centre dot comes last to cover the pointer's inner end where they overlap.
        if (style.showEndDots)
            face.endDots();
        if (style.showTicks)
            face.ticks();
        face.body();
        if (style.showValueRing)
            face.valueRing();
        face.cap();
        face.pointer();
        if (style.showCentreDot)
            face.centreDot();
    }
}
