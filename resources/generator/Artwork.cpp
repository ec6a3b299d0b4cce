/*
 * Paints the plug-in's images in code and hands them out by file name. draw looks the name up in
 * the table of drawers and calls the function found there, which paints into a new transparent
 * image. setTypefaces has to run before an image with text is drawn, because the font helpers read
 * the two typefaces it stores. Small helpers for shadows, wells, spun metal and glyphs are shared
 * by the controls, and filmStrip repeats one control's drawing over many values. Grain and rings
 * use random generators with fixed seeds, so they come out the same on each call.
 */
#include "Artwork.h"

#include "editor/CorvexPanelLayout.h"

#include <cmath>
#include <functional>
#include <map>

using namespace juce;

namespace artwork
{
namespace
{
namespace layout = corvex::layout;

Rectangle<float> toRectangle (const layout::Box& box)
{
    return { (float) box.x, (float) box.y, (float) box.w, (float) box.h };
}

// Null until setTypefaces is called. They are read through boldFont and regularFont, which serve
// the product name and the background; the other images hold no text.
Typeface::Ptr boldTypeface, regularTypeface;

// The product's palette.
const Colour accent (0xffe0813c);        // lit orange
const Colour accentDeep (0xffba6b36);    // the labels' orange
const Colour iconGrey (0xffd2d2d2);
const Colour cream (0xfff1ece3);
const Colour engraving (0xff8f8a82);

constexpr float pi = MathConstants<float>::pi;

Font boldFont (float height)    { return Font (boldTypeface).withHeight (height); }
Font regularFont (float height) { return Font (regularTypeface).withHeight (height); }

// The last argument clears the pixels, so whatever is not painted stays transparent. brushArea
// depends on this too, as it leaves pixels of alpha 0 alone.
Image blankImage (int w, int h)  { return Image (Image::ARGB, w, h, true); }

// Angle of a rotary control, 0 at twelve o'clock, clockwise.
float rotaryAngle (float proportion)
{
    // The sweep is 270 degrees with the gap at the bottom: 0 gives -135, 0.5 gives 0 (straight up)
    // and 1 gives +135.
    return degreesToRadians (-135.0f + 270.0f * proportion);
}

Point<float> onCircle (Point<float> centre, float radius, float angle)
{
    // Sine goes to x and minus cosine to y because y grows downwards: angle 0 is the point
    // straight above the centre, pi / 2 the point to its right.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

// A soft shadow: a few widening ellipses of falling alpha.
void softShadow (Graphics& g, Rectangle<float> area, float spread, float alpha)
{
    const int steps = 6;
    // Widest and faintest first. The outermost layer has t = 1 and alpha 0.02, the innermost t =
    // 1/6 and half of alpha plus 0.02. The layers add up towards the middle, and the shadow ends
    // exactly spread outside the area, which knobRadius counts on.
    for (int i = steps; i > 0; --i)
    {
        auto t = (float) i / (float) steps;
        g.setColour (Colours::black.withAlpha (alpha * (1.0f - t) * 0.6f + 0.02f));
        g.fillEllipse (area.expanded (spread * t));
    }
}

void softShadow (Graphics& g, Rectangle<float> area, float corner, float spread, float alpha)
{
    const int steps = 6;
    for (int i = steps; i > 0; --i)
    {
        auto t = (float) i / (float) steps;
        g.setColour (Colours::black.withAlpha (alpha * (1.0f - t) * 0.6f + 0.02f));
        // The corner grows by the same amount as the rectangle, so the outline of each layer runs
        // parallel to the shape that casts the shadow.
        g.fillRoundedRectangle (area.expanded (spread * t), corner + spread * t);
    }
}

// Frames stacked vertically, frame i showing proportion i / (frames - 1).
Image filmStrip (int frameWidth, int frameHeight, int frames,
                 const std::function<void (Graphics&, Rectangle<float>, float)>& drawFrame)
{
    auto image = blankImage (frameWidth, frameHeight * frames);
    Graphics g (image);
    for (int i = 0; i < frames; ++i)
    {
        // reduceClipRegion can only narrow the clip, so the state has to be restored before the
        // next frame. The clip keeps shadows and glows from running into the neighbouring frames.
        Graphics::ScopedSaveState state (g);
        Rectangle<int> frame (0, i * frameHeight, frameWidth, frameHeight);
        g.reduceClipRegion (frame);
        // The frame passed on has its real position in the strip, so drawing code must measure
        // from the frame's own edges. With 129 frames, frame 64 shows 64 / 128 = 0.5; a single
        // frame shows 0 and avoids a division by zero.
        drawFrame (g, frame.toFloat(), frames > 1 ? (float) i / (float) (frames - 1) : 0.0f);
    }
    return image;
}

// Brushed metal: streaks along x (random values smoothed over a long run) plus
// fine grain, applied as a brightness change to the pixels already drawn.
void brushArea (Image& image, Rectangle<int> area, float streakAmount, float grainAmount, int seed)
{
    // The pixel access below must lie inside the image, so an area reaching beyond it is cut first
    // and an empty one is left alone.
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return;

    Random random (seed);
    Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              Image::BitmapData::readWrite);
    const int w = area.getWidth();
    // The window of 48 values runs past the right edge: at the last pixel, x = w - 1, the sliding
    // step reads index w + 47. The 64 spare values cover that, so the modulo below does not wrap.
    std::vector<float> raw ((size_t) w + 64), streak ((size_t) w);
    float rowTone = 0.0f;

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (auto& v : raw)
            v = random.nextFloat() * 2.0f - 1.0f;

        // running mean over 48 pixels gives the long brush strokes
        float sum = 0.0f;
        // Fills the window for pixel 0 with raw values 0 to 47.
        for (int i = 0; i < 48; ++i)
            sum += raw[(size_t) i];
        for (int x = 0; x < w; ++x)
        {
            streak[(size_t) x] = sum / 48.0f;
            // Slides the window one pixel on by adding the value that enters and taking away the
            // one that leaves. The cost per pixel stays the same however long the window is.
            sum += raw[(size_t) (x + 48) % raw.size()] - raw[(size_t) x];
        }

        // Six tenths of the row above and four tenths of a new random value: neighbouring rows
        // resemble each other, which gives soft bands. The result stays between -1 and 1.
        rowTone = rowTone * 0.6f + (random.nextFloat() * 2.0f - 1.0f) * 0.4f;

        for (int x = 0; x < w; ++x)
        {
            auto c = pixels.getPixelColour (x, y);
            // Skipping clear pixels keeps the brushing inside the shapes already drawn.
            if (c.getAlpha() == 0)
                continue;
            // The mean of 48 random values lies close to 0, so it is scaled by 3 to count beside
            // the row's tone. Grain is drawn per pixel and not smoothed.
            auto delta = streakAmount * (streak[(size_t) x] * 3.0f + rowTone)
                       + grainAmount * (random.nextFloat() * 2.0f - 1.0f);
            // The same shift goes to red, green and blue, so the brightness changes and, short of
            // clipping, the tint does not. A grain amount of 0.012 moves a value by at most 0.012
            // * 255, about 3 steps.
            auto shift = [delta] (uint8 v) { return (uint8) jlimit (0, 255, roundToInt ((float) v + delta * 255.0f)); };
            pixels.setPixelColour (x, y, Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue()), c.getAlpha()));
        }
    }
}

// Spun metal: fine concentric rings, as on a machined knob cap.
void spunRings (Graphics& g, Point<float> centre, float radius, int seed)
{
    Random random (seed);
    // Rings lie 0.9 apart with a stroke of 0.6, so the metal below shows between them.
    for (float r = 1.0f; r < radius; r += 0.9f)
    {
        // One random value picks both tone and strength: 0.8 gives white at alpha 0.028, 0.2 gives
        // black at 0.048. As the seed is fixed, all frames of a knob's strip get the same rings
        // and the cap does not flicker when it turns.
        auto light = random.nextFloat();
        g.setColour (light > 0.5f ? Colours::white.withAlpha (0.035f * light)
                                  : Colours::black.withAlpha (0.06f * (1.0f - light)));
        g.drawEllipse (Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (centre), 0.6f);
    }
}

// Text cut into the panel: a dark edge above, a light edge below.
void engrave (Graphics& g, const String& text, Rectangle<float> area, Font font, Justification j,
              Colour colour = engraving)
{
    g.setFont (font);
    g.setColour (Colours::black.withAlpha (0.7f));
    g.drawText (text, area.translated (0.0f, -1.0f), j, false);
    g.setColour (Colours::white.withAlpha (0.10f));
    g.drawText (text, area.translated (0.0f, 1.0f), j, false);
    g.setColour (colour);
    // Has to come last: it covers the two shifted copies except for their edges, and those edges
    // make the cut.
    g.drawText (text, area, j, false);
}

// A recessed well in the panel, lit from above.
void recess (Graphics& g, Rectangle<float> area, float corner)
{
    g.setGradientFill (ColourGradient (Colour (0xff1b1c1d), area.getX(), area.getY(),
                                       Colour (0xff262729), area.getX(), area.getBottom(), false));
    g.fillRoundedRectangle (area, corner);

    // Five outlines step inwards by 0.7 while their alpha falls from 0.16 to 0.04, which reads as
    // a soft inner shadow along the whole edge.
    for (int i = 0; i < 5; ++i)
    {
        g.setColour (Colours::black.withAlpha (0.16f - 0.03f * (float) i));
        g.drawRoundedRectangle (area.reduced (0.5f + (float) i * 0.7f), corner, 1.0f);
    }

    ColourGradient topShade (Colours::black.withAlpha (0.35f), 0.0f, area.getY(),
                             Colours::transparentBlack, 0.0f, area.getY() + 9.0f, false);
    g.setGradientFill (topShade);
    g.fillRoundedRectangle (area.withHeight (9.0f), corner);

    // the lit lower lip
    Path lip;
    // The lip runs 0.8 outside the well. Its gradient is clear down to the well's middle and
    // reaches 0.16 white at the bottom, so the upper half of the outline stays unseen.
    lip.addRoundedRectangle (area.expanded (0.8f), corner + 0.8f);
    g.setGradientFill (ColourGradient (Colours::transparentWhite, 0.0f, area.getCentreY(),
                                       Colours::white.withAlpha (0.16f), 0.0f, area.getBottom(), false));
    g.strokePath (lip, PathStrokeType (0.9f));
}

// A raised, lighter plate: the dark tap numerals read on it as well as the lit ones.
void raisedPlate (Graphics& g, Rectangle<float> area, float corner)
{
    softShadow (g, area.translated (0.0f, 3.0f), corner, 5.0f, 0.7f);
    g.setGradientFill (ColourGradient (Colour (0xff6a6b6e), 0.0f, area.getY(),
                                       Colour (0xff505154), 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, corner);
    g.setColour (Colours::white.withAlpha (0.22f));
    // drawHorizontalLine takes a whole-number y, hence the cast. The line stops a corner's length
    // from both sides so that it does not stick out of the rounded corners.
    g.drawHorizontalLine ((int) area.getY() + 1, area.getX() + corner, area.getRight() - corner);
    g.setColour (Colours::black.withAlpha (0.75f));
    g.drawRoundedRectangle (area, corner, 1.0f);
}

void screw (Graphics& g, Point<float> centre, float radius, float slotAngle)
{
    softShadow (g, Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre.translated (0.0f, 0.8f)), 1.5f, 0.6f);
    auto head = Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setGradientFill (ColourGradient (Colour (0xff8d8e90), head.getX(), head.getY(),
                                       Colour (0xff2c2d2f), head.getRight(), head.getBottom(), false));
    g.fillEllipse (head);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.drawEllipse (head, 0.6f);

    // The two ends are half a turn apart, so the slot passes through the centre at whatever angle
    // it is given.
    auto a = onCircle (centre, radius * 0.75f, slotAngle), b = onCircle (centre, radius * 0.75f, slotAngle + pi);
    g.setColour (Colour (0xff141415));
    g.drawLine ({ a, b }, radius * 0.32f);
    g.setColour (Colours::white.withAlpha (0.18f));
    g.drawLine (Line<float> (a, b).withShortenedStart (0.5f).withShortenedEnd (0.5f).toFloat(), 0.4f);
}

//==============================================================================
// Rotary knob: knurled black skirt, spun-metal cap, cream pointer.

// The skirt's drop shadow reaches this far below it, in parts of its radius.
constexpr float knobShadowOffset = 0.07f, knobShadowSpread = 0.09f;

// The skirt's radius in a frame of the given size: large enough to fill the
// frame, small enough that the shadow ends inside it and is never cut off.
float knobRadius (float frameSize)
{
    // Solves r + 0.07 r + 0.09 r = size / 2 - 1. For a frame of 132 that is 65 / 1.16 = 56.0, and
    // the shadow ends 65 below the centre, one pixel inside the frame. knobRow uses the same
    // function to place its tick marks.
    return (frameSize * 0.5f - 1.0f) / (1.0f + knobShadowOffset + knobShadowSpread);
}
// The defaults describe the plain knob: the strip "bare_knob.png" is drawn with them, while the
// other knob strips pass their own values.
struct KnobLook
{
    bool valueArc = false;      // an orange arc of the value around the skirt
    int knurls = 40;
};

void drawKnob (Graphics& g, Rectangle<float> frame, float proportion, KnobLook look = {})
{
    auto size = jmin (frame.getWidth(), frame.getHeight());
    auto centre = frame.getCentre();
    // With the arc the skirt shrinks to 0.37 of the frame to make room. The arc is centred at
    // 0.45, and its glow is 0.099 wide, so it ends at 0.4995, just inside the frame's half width
    // of 0.5.
    auto radius = look.valueArc ? size * 0.5f * 0.74f : knobRadius (size);
    auto angle = rotaryAngle (proportion);
    auto disc = [&] (float r) { return Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (centre); };

    if (look.valueArc)
    {
        auto arcRadius = size * 0.45f;
        auto thickness = size * 0.045f;
        Path track, value;
        track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryAngle (0.0f), rotaryAngle (1.0f), true);
        g.setColour (Colour (0xff0d0d0e));
        g.strokePath (track, PathStrokeType (thickness, PathStrokeType::curved, PathStrokeType::rounded));
        // At 0 the arc would have no length, so the dark track stands alone. Otherwise the wide,
        // faint stroke goes first as a glow and the solid one lies on top of it.
        if (proportion > 0.0f)
        {
            value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryAngle (0.0f), angle, true);
            g.setColour (accent.withAlpha (0.35f));
            g.strokePath (value, PathStrokeType (thickness * 2.2f, PathStrokeType::curved, PathStrokeType::rounded));
            g.setColour (accent);
            g.strokePath (value, PathStrokeType (thickness, PathStrokeType::curved, PathStrokeType::rounded));
        }
    }

    // Offset and spread are the two constants that knobRadius allows for; a larger value here
    // alone would be cut off at the frame's lower edge.
    softShadow (g, disc (radius).translated (0.0f, radius * knobShadowOffset), radius * knobShadowSpread, 0.9f);

    // skirt
    g.setGradientFill (ColourGradient (Colour (0xff3a3b3d), centre.x, centre.y - radius,
                                       Colour (0xff0b0b0c), centre.x, centre.y + radius, false));
    g.fillEllipse (disc (radius));

    // knurls turn with the knob
    for (int i = 0; i < look.knurls; ++i)
    {
        // Counted from the pointer's angle, so the first knurl lies under the pointer and the
        // whole ring turns with it.
        auto a = angle + 2.0f * pi * (float) i / (float) look.knurls;
        // Largest where a is -pi / 4, the upper left, and 0 at the opposite side. The alpha
        // therefore runs from 0.05 to 0.18 and depends on where a knurl stands at the moment, not
        // on which knurl it is.
        auto lightness = 0.5f + 0.5f * std::cos (a + pi * 0.25f);   // light from the upper left
        g.setColour (Colours::white.withAlpha (0.05f + 0.13f * lightness));
        // The lower limit keeps the lines visible on small knobs: in a frame of 40 the radius is
        // 16.4, and 0.035 of it would be less than 0.6 pixels.
        g.drawLine (Line<float> (onCircle (centre, radius * 0.83f, a), onCircle (centre, radius * 0.985f, a)),
                    jmax (0.8f, radius * 0.035f));
        g.setColour (Colours::black.withAlpha (0.45f));
        // Half a step further on, so dark grooves fall midway between the light ridges: with 40
        // knurls, ridges are 9 degrees apart and grooves lie 4.5 degrees after them.
        auto b = a + pi / (float) look.knurls;
        g.drawLine (Line<float> (onCircle (centre, radius * 0.83f, b), onCircle (centre, radius * 0.985f, b)),
                    jmax (0.6f, radius * 0.025f));
    }
    g.setColour (Colours::black.withAlpha (0.8f));
    g.drawEllipse (disc (radius), jmax (0.8f, radius * 0.02f));

    // skirt index mark
    g.setColour (accent);
    g.drawLine (Line<float> (onCircle (centre, radius * 0.84f, angle), onCircle (centre, radius * 0.98f, angle)),
                jmax (1.2f, radius * 0.07f));

    // cap
    auto capRadius = radius * 0.74f;
    softShadow (g, disc (capRadius).translated (0.0f, radius * 0.04f), radius * 0.06f, 0.7f);
    g.setGradientFill (ColourGradient (Colour (0xff6d6e71), centre.x - capRadius * 0.6f, centre.y - capRadius,
                                       Colour (0xff222325), centre.x + capRadius * 0.6f, centre.y + capRadius, false));
    g.fillEllipse (disc (capRadius));
    spunRings (g, centre, capRadius, 7);

    // fixed specular wedges: the light does not turn with the knob
    for (auto wedgeAngle : { -0.25f * pi, 0.75f * pi })
    {
        // Wedge angles are fixed numbers and leave out the knob's own angle. The two lie opposite
        // each other, each 0.6 radians wide, with the upper left one a little over twice as strong
        // as the lower right one.
        Path wedge;
        wedge.addPieSegment (disc (capRadius), wedgeAngle - 0.3f, wedgeAngle + 0.3f, 0.0f);
        g.setColour (Colours::white.withAlpha (wedgeAngle < 0.0f ? 0.09f : 0.04f));
        g.fillPath (wedge);
    }

    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.35f), centre.x, centre.y - capRadius,
                                       Colours::black.withAlpha (0.5f), centre.x, centre.y + capRadius, false));
    g.drawEllipse (disc (capRadius), jmax (0.8f, radius * 0.03f));

    // pointer
    auto thickness = jmax (1.6f, radius * 0.1f);
    // Runs from 0.3 to 0.9 of the cap's radius, so the pointer touches neither the centre nor the
    // rim.
    Line<float> pointer (onCircle (centre, capRadius * 0.3f, angle), onCircle (centre, capRadius * 0.9f, angle));
    g.setColour (Colours::black.withAlpha (0.6f));
    g.drawLine (pointer.toFloat().withLengthenedStart (0.0f), thickness + 1.2f);
    g.setColour (cream);
    Path p;
    p.addLineSegment (pointer, thickness);
    // The line segment is a thin box with sharp corners. Stroking its outline with curved joints
    // rounds them, and the fill after it closes the inside.
    g.strokePath (p, PathStrokeType (thickness * 0.2f, PathStrokeType::curved, PathStrokeType::rounded));
    g.fillPath (p);
}

//==============================================================================
// Vertical fader: a slot and a ridged cap with an index line.
void drawFader (Graphics& g, Rectangle<float> frame, float proportion)
{
    // The index line's travel, as the panel's table has it, in strip pixels.
    const float travelTop = (float) ((layout::faderTravelTop - layout::faderY) * layout::skinScale);
    const float travelBottom = (float) ((layout::faderTravelBottom - layout::faderY) * layout::skinScale);
    auto cx = frame.getCentreX();
    // Screen y grows downwards, so 0 puts the cap at the bottom of the travel and 1 at the top.
    // The frame's own y is added because the frames are stacked in one image.
    auto capY = frame.getY() + travelBottom - proportion * (travelBottom - travelTop);

    // slot
    auto slot = Rectangle<float> (cx - 6.0f, frame.getY() + 22.0f, 12.0f, 458.0f);
    g.setColour (Colours::white.withAlpha (0.10f));
    g.fillRoundedRectangle (slot.expanded (1.5f).translated (0.0f, 1.0f), 7.0f);
    g.setColour (Colour (0xff070707));
    // The slot starts 22 below the frame's top and ends at 480, which leaves 22 free at the bottom
    // of a frame 502 high.
    g.fillRoundedRectangle (slot, 6.0f);
    g.setGradientFill (ColourGradient (Colours::black.withAlpha (0.0f), slot.getX(), 0.0f,
                                       Colours::white.withAlpha (0.06f), slot.getRight(), 0.0f, false));
    g.fillRoundedRectangle (slot.reduced (2.0f), 4.0f);

    // the lit part of the slot below the cap
    auto lit = slot.reduced (3.5f).withTop (capY).withBottom (slot.getBottom() - 3.5f);
    // Height is 0 when the cap stands at or below the slot's lower end; nothing is lit then.
    if (lit.getHeight() > 0.0f)
    {
        g.setColour (accent.withAlpha (0.22f));
        g.fillRoundedRectangle (lit.expanded (1.5f, 0.0f), 3.0f);
        g.setColour (accent.withAlpha (0.8f));
        g.fillRoundedRectangle (lit.reduced (1.0f, 0.0f), 2.0f);
    }

    // cap
    auto cap = Rectangle<float> (76.0f, 46.0f).withCentre ({ cx, capY });
    softShadow (g, cap.translated (0.0f, 7.0f), 6.0f, 8.0f, 0.95f);
    g.setGradientFill (ColourGradient (Colour (0xff77787b), 0.0f, cap.getY(),
                                       Colour (0xff2a2b2d), 0.0f, cap.getBottom(), false));
    g.fillRoundedRectangle (cap, 6.0f);

    // two sloped faces meeting at the index line
    auto upper = cap.reduced (3.0f).withBottom (capY - 2.0f);
    // The faces stop 2 short of the index position on either side. The gap of 4 takes the index
    // line, which is 3 high.
    auto lower = cap.reduced (3.0f).withTop (capY + 2.0f);
    g.setGradientFill (ColourGradient (Colour (0xff5d5e61), 0.0f, upper.getY(),
                                       Colour (0xff3b3c3f), 0.0f, upper.getBottom(), false));
    g.fillRoundedRectangle (upper, 4.0f);
    g.setGradientFill (ColourGradient (Colour (0xff2c2d2f), 0.0f, lower.getY(),
                                       Colour (0xff1c1d1f), 0.0f, lower.getBottom(), false));
    g.fillRoundedRectangle (lower, 4.0f);

    for (int i = 1; i <= 3; ++i)
    {
        // Ridges lie 4.5, 9 and 13.5 away from the gap, mirrored above and below. Each is a dark
        // line with a thin light one at its lower edge, as if lit from above.
        auto dy = 4.5f * (float) i;
        g.setColour (Colours::black.withAlpha (0.45f));
        g.fillRect (Rectangle<float> (upper.getX() + 4.0f, capY - 2.0f - dy - 1.0f, upper.getWidth() - 8.0f, 1.2f));
        g.fillRect (Rectangle<float> (lower.getX() + 4.0f, capY + 2.0f + dy - 1.0f, lower.getWidth() - 8.0f, 1.2f));
        g.setColour (Colours::white.withAlpha (0.12f));
        g.fillRect (Rectangle<float> (upper.getX() + 4.0f, capY - 2.0f - dy + 0.2f, upper.getWidth() - 8.0f, 0.8f));
        g.fillRect (Rectangle<float> (lower.getX() + 4.0f, capY + 2.0f + dy + 0.2f, lower.getWidth() - 8.0f, 0.8f));
    }

    g.setColour (cream);
    // Centred on capY, so this line is what marks the value on the scales printed beside the
    // fader. It is drawn after the faces and ridges to stay on top of them.
    g.fillRect (Rectangle<float> (cap.getX() + 2.0f, capY - 1.5f, cap.getWidth() - 4.0f, 3.0f));
    g.setColour (Colours::white.withAlpha (0.3f));
    g.drawHorizontalLine ((int) cap.getY() + 1, cap.getX() + 5.0f, cap.getRight() - 5.0f);
    g.setColour (Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (cap, 6.0f, 1.2f);
}

//==============================================================================
// Square push button with a lens that lights up; the lower part of the image
// stays free for the label under it.
void drawPushButton (Graphics& g, Rectangle<float> image, bool on, Colour light)
{
    // In the button's image of 100 by 86 the cap is centred across (14 + 72 + 14) and ends at y =
    // 56, which leaves 30 pixels below it for the label.
    auto cap = Rectangle<float> (image.getX() + 14.0f, image.getY() + 6.0f, 72.0f, 50.0f);

    if (on)
    {
        // Eight layers of alpha 0.05 overlap close to the cap and add up to about 0.34; further
        // out fewer layers overlap, so the glow fades. It is painted before the shadow and bezel,
        // which cover its middle.
        for (int i = 8; i > 0; --i)
        {
            g.setColour (light.withAlpha (0.05f));
            g.fillRoundedRectangle (cap.expanded ((float) i * 1.3f), 8.0f + (float) i);
        }
    }

    softShadow (g, cap.translated (0.0f, 5.0f), 7.0f, 6.0f, 0.9f);

    // bezel
    g.setGradientFill (ColourGradient (Colour (0xff5a5b5e), 0.0f, cap.getY(),
                                       Colour (0xff18191a), 0.0f, cap.getBottom(), false));
    g.fillRoundedRectangle (cap, 7.0f);
    g.setColour (Colours::black);
    g.drawRoundedRectangle (cap, 7.0f, 1.2f);

    // lens
    auto lens = cap.reduced (6.0f);
    if (on)
    {
        // A radial gradient: its centre sits 4 above the lens's middle and its edge passes through
        // the lower left corner. The pure light colour comes at 45 percent of the way, between a
        // bright core and a dark rim.
        ColourGradient glow (light.brighter (0.6f), lens.getCentreX(), lens.getCentreY() - 4.0f,
                             light.darker (0.5f), lens.getX(), lens.getBottom(), true);
        glow.addColour (0.45, light);
        g.setGradientFill (glow);
    }
    else
    {
        g.setGradientFill (ColourGradient (Colour (0xff3a3633), 0.0f, lens.getY(),
                                           Colour (0xff1a1816), 0.0f, lens.getBottom(), false));
    }
    g.fillRoundedRectangle (lens, 4.0f);

    // a faint grid in the lens, as in a diffuser
    g.setColour (Colours::black.withAlpha (on ? 0.08f : 0.18f));
    // One line every 3 pixels, starting and ending inside the lens so that its frame stays whole.
    for (float x = lens.getX() + 3.0f; x < lens.getRight(); x += 3.0f)
        g.drawVerticalLine ((int) x, lens.getY() + 1.0f, lens.getBottom() - 1.0f);

    // gloss
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (on ? 0.35f : 0.13f), 0.0f, lens.getY(),
                                       Colours::transparentWhite, 0.0f, lens.getY() + lens.getHeight() * 0.5f, false));
    // The gloss covers the upper half of the lens and has faded out at its lower edge, so no hard
    // line shows across the middle.
    g.fillRoundedRectangle (lens.reduced (1.0f).withHeight (lens.getHeight() * 0.5f), 3.0f);

    g.setColour (Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (lens, 4.0f, 1.0f);
}

//==============================================================================
// Toggle switch with a chrome lever: up when off, down when on.
void drawLeverSwitch (Graphics& g, Rectangle<float> image, bool on)
{
    auto centre = image.getCentre();

    // mounting plate
    auto plate = Rectangle<float> (52.0f, 52.0f).withCentre (centre);
    softShadow (g, plate.translated (0.0f, 3.0f), 26.0f, 4.0f, 0.8f);
    g.setGradientFill (ColourGradient (Colour (0xff9a9b9e), plate.getX(), plate.getY(),
                                       Colour (0xff2b2c2e), plate.getRight(), plate.getBottom(), false));
    g.fillEllipse (plate);
    spunRings (g, centre, 26.0f, 3);
    g.setColour (Colours::black.withAlpha (0.75f));
    g.drawEllipse (plate, 1.0f);

    // nut
    Path nut;
    // Six corners at radius 17. The turn of 30 degrees puts flat sides at the top and bottom,
    // where the lever passes over them.
    nut.addPolygon (centre, 6, 17.0f, pi / 6.0f);
    g.setGradientFill (ColourGradient (Colour (0xffd3d4d6), centre.x - 12.0f, centre.y - 14.0f,
                                       Colour (0xff4a4b4e), centre.x + 12.0f, centre.y + 14.0f, false));
    g.fillPath (nut);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.strokePath (nut, PathStrokeType (1.0f));

    auto hole = Rectangle<float> (16.0f, 16.0f).withCentre (centre);
    g.setColour (Colour (0xff0c0c0d));
    g.fillEllipse (hole);

    // lever: a tapered bat seen at an angle
    const float direction = on ? 1.0f : -1.0f;
    // On moves the tip 30 down and off moves it 30 up. In an image 114 high the tip lies at 87 or
    // 27, and its end of 12 by 18 stays well inside either way.
    auto tip = centre.translated (0.0f, direction * 30.0f);
    Path lever;
    lever.startNewSubPath (centre.x - 5.0f, centre.y);
    // The lever widens from 10 at the hole to 16 at the tip, so the end nearer the viewer looks
    // larger.
    lever.lineTo (tip.x - 8.0f, tip.y);
    lever.lineTo (tip.x + 8.0f, tip.y);
    lever.lineTo (centre.x + 5.0f, centre.y);
    lever.closeSubPath();
    lever.addEllipse (Rectangle<float> (18.0f, 12.0f).withCentre (tip));

    g.setColour (Colours::black.withAlpha (0.45f));
    // The lever's own outline shifted right and down serves as its shadow; it must be filled
    // before the lever itself.
    g.fillPath (lever, AffineTransform::translation (4.0f, 5.0f));
    g.setGradientFill (ColourGradient (Colour (0xff6a6b6e), tip.x - 9.0f, 0.0f,
                                       Colour (0xff6a6b6e), tip.x + 9.0f, 0.0f, false));
    ColourGradient chrome (Colour (0xff5b5c5f), tip.x - 9.0f, 0.0f, Colour (0xff3a3b3e), tip.x + 9.0f, 0.0f, false);
    // The stops run across the lever: a bright streak at 35 percent, falling to mid grey at 55 and
    // dark at both sides, which makes the flat shape look round.
    chrome.addColour (0.35, Colour (0xfff4f4f5));
    chrome.addColour (0.55, Colour (0xffa9aaad));
    g.setGradientFill (chrome);
    g.fillPath (lever);
    g.setColour (Colours::black.withAlpha (0.7f));
    g.strokePath (lever, PathStrokeType (1.0f));

    auto end = Rectangle<float> (18.0f, 12.0f).withCentre (tip);
    g.setGradientFill (ColourGradient (Colours::white, end.getCentreX() - 3.0f, end.getY(),
                                       Colour (0xff8a8b8e), end.getCentreX() + 4.0f, end.getBottom(), false));
    g.fillEllipse (end.reduced (1.0f));
}

//==============================================================================
// Small round button with a glyph; the ring and glyph light when on.
void drawRoundButton (Graphics& g, Rectangle<float> image, bool on,
                      const std::function<void (Graphics&, Rectangle<float>, Colour)>& glyph)
{
    // The margin of 9 percent is room for the glow: in an image of 40 it is 3.6 pixels, and the
    // widest glow layer reaches 5 * 0.6 = 3 pixels beyond the body.
    auto body = image.reduced (image.getWidth() * 0.09f);
    if (on)
        for (int i = 5; i > 0; --i)
        {
            g.setColour (accent.withAlpha (0.07f));
            g.fillEllipse (body.expanded ((float) i * 0.6f));
        }

    softShadow (g, body.translated (0.0f, 1.5f), 1.5f, 0.8f);
    g.setGradientFill (ColourGradient (Colour (0xff505154), 0.0f, body.getY(),
                                       Colour (0xff141415), 0.0f, body.getBottom(), false));
    g.fillEllipse (body);

    auto ring = body.reduced (body.getWidth() * 0.06f);
    g.setColour (on ? accent : Colour (0xff0c0c0d));
    g.drawEllipse (ring, body.getWidth() * 0.05f);

    auto face = body.reduced (body.getWidth() * 0.12f);
    g.setGradientFill (ColourGradient (Colour (on ? 0xff3a3430 : 0xff38393b), 0.0f, face.getY(),
                                       Colour (on ? 0xff221e1b : 0xff202123), 0.0f, face.getBottom(), false));
    g.fillEllipse (face);
    g.setColour (Colours::white.withAlpha (0.08f));
    g.fillEllipse (face.withHeight (face.getHeight() * 0.45f).reduced (face.getWidth() * 0.15f, 0.0f));

    // The glyph gets a square in the middle of the face. For an image of 40 the body is 32.8 wide,
    // the face 24.9 and the glyph's square about 15. Glyph functions size themselves from that
    // square.
    glyph (g, face.reduced (face.getWidth() * 0.2f), on ? accent.brighter (0.2f) : Colour (0xffa9a59f));
    g.setColour (Colours::black);
    g.drawEllipse (body, 0.8f);
}

void strokeGlyph (Graphics& g, const Path& path, Colour colour, float thickness)
{
    g.setColour (Colours::black.withAlpha (0.6f));
    // A dark copy 0.8 lower, drawn first, gives the glyph an edge against light and dark
    // backgrounds alike.
    g.strokePath (path, PathStrokeType (thickness, PathStrokeType::curved, PathStrokeType::rounded),
                  AffineTransform::translation (0.0f, 0.8f));
    g.setColour (colour);
    g.strokePath (path, PathStrokeType (thickness, PathStrokeType::curved, PathStrokeType::rounded));
}

void fillGlyph (Graphics& g, const Path& path, Colour colour)
{
    g.setColour (Colours::black.withAlpha (0.6f));
    g.fillPath (path, AffineTransform::translation (0.0f, 0.8f));
    g.setColour (colour);
    g.fillPath (path);
}

// Tempo sync: a quarter note.
void noteGlyph (Graphics& g, Rectangle<float> r, Colour colour)
{
    Path note;
    auto head = Rectangle<float> (r.getWidth() * 0.5f, r.getHeight() * 0.36f)
                    .withPosition (r.getX() + r.getWidth() * 0.12f, r.getBottom() - r.getHeight() * 0.36f);
    note.addEllipse (head);
    // The transform turns whatever the path holds so far. It has to stand before the stem and flag
    // are added, or they would tilt along with the head.
    note.applyTransform (AffineTransform::rotation (-0.35f, head.getCentreX(), head.getCentreY()));
    auto stemX = head.getRight() - r.getWidth() * 0.04f;
    note.addRectangle (stemX - r.getWidth() * 0.1f, r.getY(), r.getWidth() * 0.1f, head.getCentreY() - r.getY());
    note.startNewSubPath (stemX - r.getWidth() * 0.05f, r.getY());
    // The flag goes out from the top of the stem in one curve and comes back in a second, flatter
    // one, so the closed shape is thick at the stem and thin at its tip.
    note.quadraticTo (stemX + r.getWidth() * 0.35f, r.getY() + r.getHeight() * 0.1f,
                      stemX + r.getWidth() * 0.22f, r.getY() + r.getHeight() * 0.45f);
    note.quadraticTo (stemX + r.getWidth() * 0.2f, r.getY() + r.getHeight() * 0.22f,
                      stemX - r.getWidth() * 0.05f, r.getY() + r.getHeight() * 0.2f);
    note.closeSubPath();
    fillGlyph (g, note, colour);
}

// Envelope follower: attack, decay, sustain, release.
void envelopeGlyph (Graphics& g, Rectangle<float> r, Colour colour)
{
    Path p;
    // The path stays open at the bottom: it is stroked, and closing it would add a base line. The
    // peak lies at a quarter of the width, and the level part runs from 45 to 72 percent.
    p.startNewSubPath (r.getX(), r.getBottom());
    p.lineTo (r.getX() + r.getWidth() * 0.25f, r.getY());
    p.lineTo (r.getX() + r.getWidth() * 0.45f, r.getY() + r.getHeight() * 0.45f);
    p.lineTo (r.getX() + r.getWidth() * 0.72f, r.getY() + r.getHeight() * 0.45f);
    p.lineTo (r.getRight(), r.getBottom());
    strokeGlyph (g, p, colour, jmax (1.4f, r.getWidth() * 0.12f));
}

void powerGlyph (Graphics& g, Rectangle<float> r, Colour colour, float thickness)
{
    auto c = r.getCentre();
    auto radius = jmin (r.getWidth(), r.getHeight()) * 0.42f;
    Path p;
    // The arc leaves out 0.7 radians on both sides of twelve o'clock, a gap of about 80 degrees,
    // and the upright bar stands in that gap.
    p.addCentredArc (c.x, c.y + radius * 0.08f, radius, radius, 0.0f, 0.7f, 2.0f * pi - 0.7f, true);
    p.startNewSubPath (c.x, c.y - radius * 1.08f);
    p.lineTo (c.x, c.y - radius * 0.05f);
    strokeGlyph (g, p, colour, thickness);
}

void monoGlyph (Graphics& g, Rectangle<float> r, Colour colour)
{
    Path p;
    p.addEllipse (r.reduced (r.getWidth() * 0.18f));
    strokeGlyph (g, p, colour, jmax (1.4f, r.getWidth() * 0.1f));
}

void stereoGlyph (Graphics& g, Rectangle<float> r, Colour colour)
{
    Path p;
    // Two circles of 0.64 of the width with centres 0.18 to either side span 0.36 + 0.64 = 1, the
    // full width. monoGlyph's circle has the same size, so switching between the two shows one
    // ring becoming two.
    auto d = r.getWidth() * 0.64f;
    p.addEllipse (Rectangle<float> (d, d).withCentre (r.getCentre().translated (-r.getWidth() * 0.18f, 0.0f)));
    p.addEllipse (Rectangle<float> (d, d).withCentre (r.getCentre().translated (r.getWidth() * 0.18f, 0.0f)));
    strokeGlyph (g, p, colour, jmax (1.4f, r.getWidth() * 0.1f));
}

//==============================================================================
// Top-bar icons, drawn at twice the screen resolution.
Colour topBarColour (bool on) { return on ? accent : iconGrey.withAlpha (0.86f); }

Image topBarIcon (int w, int h, bool on, const std::function<void (Path&, Rectangle<float>)>& build,
                  bool filled = false)
{
    auto image = blankImage (w, h);
    Graphics g (image);
    Path p;
    // The builder adds lines to the path in pixels of this image, measured from its top left
    // corner; colour and shadow are applied here, the same for all icons made this way.
    build (p, Rectangle<float> ((float) w, (float) h));
    const float thickness = 3.2f;
    if (filled)
        fillGlyph (g, p, topBarColour (on));
    else
        strokeGlyph (g, p, topBarColour (on), thickness);
    return image;
}

void bellPath (Path& p, Rectangle<float> r)
{
    auto c = r.getCentreX();
    auto top = r.getY() + r.getHeight() * 0.2f, rim = r.getY() + r.getHeight() * 0.72f;
    p.startNewSubPath (c - r.getWidth() * 0.32f, rim);
    p.quadraticTo (c - r.getWidth() * 0.24f, rim - r.getHeight() * 0.1f, c - r.getWidth() * 0.24f, rim - r.getHeight() * 0.26f);
    // A cubic curve with both control points at one height comes three quarters of the way to
    // them. In an icon of 40 the shoulders are at y = 18.4 and the control points at 8, so the
    // dome peaks at 10.6.
    p.cubicTo (c - r.getWidth() * 0.24f, top, c + r.getWidth() * 0.24f, top, c + r.getWidth() * 0.24f, rim - r.getHeight() * 0.26f);
    p.quadraticTo (c + r.getWidth() * 0.24f, rim - r.getHeight() * 0.1f, c + r.getWidth() * 0.32f, rim);
    p.closeSubPath();
    p.startNewSubPath (c, top - r.getHeight() * 0.05f);
    p.lineTo (c, top - r.getHeight() * 0.07f);
    // From pi / 2 to 3 pi / 2 the arc passes through the bottom, so just the lower half of the
    // clapper shows below the rim.
    p.addCentredArc (c, rim + r.getHeight() * 0.02f, r.getWidth() * 0.1f, r.getHeight() * 0.1f, 0.0f,
                     pi * 0.5f, pi * 1.5f, true);
}

void trashPath (Path& p, Rectangle<float> r)
{
    // In an icon of 50 the bin spans x 15 to 35 and y 15 to 38. Its sides lean in by 2 at the
    // foot, and the top is left open because the lid is a line of its own.
    auto body = r.reduced (r.getWidth() * 0.3f, r.getHeight() * 0.24f).withTrimmedTop (r.getHeight() * 0.06f);
    p.startNewSubPath (body.getX(), body.getY());
    p.lineTo (body.getX() + 2.0f, body.getBottom());
    p.lineTo (body.getRight() - 2.0f, body.getBottom());
    p.lineTo (body.getRight(), body.getY());
    auto lidY = body.getY() - r.getHeight() * 0.04f;
    p.startNewSubPath (body.getX() - r.getWidth() * 0.06f, lidY);
    p.lineTo (body.getRight() + r.getWidth() * 0.06f, lidY);
    p.startNewSubPath (r.getCentreX() - r.getWidth() * 0.08f, lidY);
    p.lineTo (r.getCentreX() - r.getWidth() * 0.08f, lidY - r.getHeight() * 0.06f);
    p.lineTo (r.getCentreX() + r.getWidth() * 0.08f, lidY - r.getHeight() * 0.06f);
    p.lineTo (r.getCentreX() + r.getWidth() * 0.08f, lidY);
    // Three ribs at a third, half and two thirds of the width, kept clear of the top edge and the
    // floor so that the strokes do not merge.
    for (auto f : { 0.33f, 0.5f, 0.67f })
    {
        auto x = body.getX() + body.getWidth() * f;
        p.startNewSubPath (x, body.getY() + body.getHeight() * 0.2f);
        p.lineTo (x, body.getBottom() - body.getHeight() * 0.15f);
    }
}

void floppyPath (Path& p, Rectangle<float> r)
{
    auto d = r.reduced (r.getWidth() * 0.26f);
    // The cut corner at the top right: in an icon of 50 the disk is 24 wide and the cut about 5.3.
    auto notch = d.getWidth() * 0.22f;
    p.startNewSubPath (d.getX(), d.getY());
    p.lineTo (d.getRight() - notch, d.getY());
    p.lineTo (d.getRight(), d.getY() + notch);
    p.lineTo (d.getRight(), d.getBottom());
    p.lineTo (d.getX(), d.getBottom());
    p.closeSubPath();
    auto shutter = Rectangle<float> (d.getX() + d.getWidth() * 0.22f, d.getY(), d.getWidth() * 0.46f, d.getHeight() * 0.3f);
    // The shutter is left open at the top and the label below at the bottom, where both meet the
    // disk's outline, so those edges are not stroked a second time.
    p.startNewSubPath (shutter.getX(), shutter.getY());
    p.lineTo (shutter.getX(), shutter.getBottom());
    p.lineTo (shutter.getRight(), shutter.getBottom());
    p.lineTo (shutter.getRight(), shutter.getY());
    auto label = Rectangle<float> (d.getX() + d.getWidth() * 0.18f, d.getY() + d.getHeight() * 0.56f,
                                   d.getWidth() * 0.64f, d.getHeight() * 0.44f);
    p.startNewSubPath (label.getX(), label.getBottom());
    p.lineTo (label.getX(), label.getY());
    p.lineTo (label.getRight(), label.getY());
    p.lineTo (label.getRight(), label.getBottom());
}

Image diceIcon (bool on)
{
    auto image = blankImage (50, 50);
    Graphics g (image);
    auto colour = topBarColour (on);
    auto die = Rectangle<float> (24.0f, 24.0f).withCentre ({ 25.0f, 25.0f });
    Path outline;
    outline.addRoundedRectangle (die, 5.0f);
    // Outline and pips are turned by the same angle about the same point, the centre of the die,
    // so the pips keep their places on its face. They are separate paths because one is stroked
    // and the other filled.
    outline.applyTransform (AffineTransform::rotation (0.26f, 25.0f, 25.0f));
    strokeGlyph (g, outline, colour, 3.0f);

    Path pips;
    const float pip = 4.4f;
    for (auto offset : { Point<float> (-6.0f, -6.0f), Point<float> (6.0f, -6.0f), Point<float> (0.0f, 0.0f),
                         Point<float> (-6.0f, 6.0f), Point<float> (6.0f, 6.0f) })
        pips.addEllipse (Rectangle<float> (pip, pip).withCentre (Point<float> (25.0f, 25.0f) + offset));
    pips.applyTransform (AffineTransform::rotation (0.26f, 25.0f, 25.0f));
    fillGlyph (g, pips, colour);
    return image;
}

Image moreIcon (bool on)
{
    auto image = blankImage (40, 40);
    Graphics g (image);
    Path dots;
    // Spaced 9 apart around x = 20, the middle of the image.
    for (auto x : { 11.0f, 20.0f, 29.0f })
        dots.addEllipse (Rectangle<float> (5.6f, 5.6f).withCentre ({ x, 20.0f }));
    fillGlyph (g, dots, topBarColour (on));
    return image;
}

Image arrowIcon (bool on, bool up)
{
    auto image = blankImage (42, 24);
    Graphics g (image);
    Path arrow;
    const float cx = 21.0f, cy = 12.0f, halfWidth = 8.5f, halfHeight = 4.5f;
    // The sign swaps tip and ends: for down the ends are at y = 7.5 and the tip at 16.5, for up it
    // is the other way round.
    auto dir = up ? -1.0f : 1.0f;
    arrow.startNewSubPath (cx - halfWidth, cy - dir * halfHeight);
    arrow.lineTo (cx, cy + dir * halfHeight);
    arrow.lineTo (cx + halfWidth, cy - dir * halfHeight);
    strokeGlyph (g, arrow, topBarColour (on), 3.4f);
    return image;
}

Image bypassTopIcon (bool on)
{
    auto image = blankImage (40, 40);
    Graphics g (image);
    powerGlyph (g, Rectangle<float> (40.0f, 40.0f).reduced (9.0f), topBarColour (on), 3.2f);
    return image;
}

//==============================================================================
Image padlock (bool locked)
{
    auto image = blankImage (64, 64);
    Graphics g (image);
    const Colour body = locked ? accent : Colour (0xffbdb9b2);

    Path shackle;
    auto left = 19.0f, right = 45.0f, top = 8.0f, base = 30.0f;
    // Open means lifted by 7: the left leg still reaches down to 30, inside the body, while the
    // right one ends at 23 - 7 = 16, 12 above the body's top edge at 28.
    auto lift = locked ? 0.0f : 7.0f;
    shackle.startNewSubPath (left, base);
    shackle.lineTo (left, 20.0f - lift);
    shackle.cubicTo (left, top - 4.0f - lift, right, top - 4.0f - lift, right, 20.0f - lift);
    shackle.lineTo (right, locked ? base : 23.0f - lift);

    g.setColour (Colours::black.withAlpha (0.85f));
    // Dark at width 11 under light at width 6 leaves a rim of 2.5 on both sides, the same as the
    // rim around the body below.
    g.strokePath (shackle, PathStrokeType (11.0f, PathStrokeType::curved, PathStrokeType::rounded));
    g.setColour (Colour (0xffe6e3de));
    g.strokePath (shackle, PathStrokeType (6.0f, PathStrokeType::curved, PathStrokeType::rounded));

    auto box = Rectangle<float> (10.0f, 28.0f, 44.0f, 32.0f);
    g.setColour (Colours::black.withAlpha (0.85f));
    // Painted after the shackle, so the body hides the ends of the legs that reach 2 pixels into
    // it.
    g.fillRoundedRectangle (box.expanded (2.5f), 8.0f);
    g.setGradientFill (ColourGradient (body.brighter (0.3f), 0.0f, box.getY(), body.darker (0.3f), 0.0f, box.getBottom(), false));
    g.fillRoundedRectangle (box, 6.0f);

    Path keyhole;
    keyhole.addEllipse (Rectangle<float> (9.0f, 9.0f).withCentre ({ 32.0f, 40.0f }));
    keyhole.addRectangle (29.8f, 41.0f, 4.4f, 10.0f);
    g.setColour (Colour (0xff1a1a1a));
    g.fillPath (keyhole);
    return image;
}

//==============================================================================
Image productName()
{
    auto image = blankImage (96, 48);
    Graphics g (image);
    auto area = Rectangle<float> (96.0f, 48.0f);
    auto font = boldFont (34.0f).withExtraKerningFactor (-0.02f);

    GlyphArrangement glyphs;
    // One line at a minimum horizontal scale of 1, so the letters are not squeezed to fit.
    glyphs.addFittedText (font, "Corvex", 0.0f, 0.0f, 96.0f, 44.0f, Justification::centred, 1, 1.0f);
    Path text;
    // As a path the word can be filled with a gradient, drawn again as its own shadow and measured
    // exactly for the line below it.
    glyphs.createPath (text);

    g.setColour (Colours::black.withAlpha (0.75f));
    g.fillPath (text, AffineTransform::translation (0.0f, 2.0f));
    g.setGradientFill (ColourGradient (Colour (0xfff3efe8), 0.0f, 8.0f, Colour (0xffa39e95), 0.0f, 40.0f, false));
    g.fillPath (text);

    // the accent under the name
    auto bounds = text.getBounds();
    g.setColour (accent);
    // Follows the lower edge of the letters, but starts at y = 44 at the latest, so its height of
    // 2.5 stays inside an image of 48.
    g.fillRoundedRectangle (Rectangle<float> (bounds.getX() + 2.0f, jmin (area.getBottom() - 4.0f, bounds.getBottom() + 3.0f),
                                              bounds.getWidth() * 0.3f, 2.5f), 1.2f);
    return image;
}

Image meterBox()
{
    auto image = blankImage (704, 132);
    Graphics g (image);
    auto box = Rectangle<float> (704.0f, 132.0f).reduced (6.0f);
    softShadow (g, box.translated (0.0f, 2.0f), 12.0f, 5.0f, 0.6f);
    g.setColour (Colour (0xff2d2e30));
    g.fillRoundedRectangle (box, 12.0f);
    auto glass = box.reduced (10.0f);
    g.setGradientFill (ColourGradient (Colour (0xff0e0f10), 0.0f, glass.getY(), Colour (0xff1b1c1e), 0.0f, glass.getBottom(), false));
    g.fillRoundedRectangle (glass, 8.0f);

    const int segments = 32;
    auto lane = glass.reduced (18.0f, 30.0f);
    // The lane is 636 wide, so a step is 19.875: a segment of 15.875 and a gap of 4.
    auto step = lane.getWidth() / (float) segments;
    for (int i = 0; i < segments; ++i)
    {
        auto seg = Rectangle<float> (lane.getX() + step * (float) i + 2.0f, lane.getY(), step - 4.0f, lane.getHeight());
        // Segments 0 to 21 are green, 22 to 27 yellow and 28 to 31 red, in dark tones as for a
        // meter at rest.
        auto colour = i < 22 ? Colour (0xff3c4a2c) : i < 28 ? Colour (0xff4d4420) : Colour (0xff4d2620);
        g.setColour (colour);
        g.fillRoundedRectangle (seg, 2.0f);
    }
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.09f), 0.0f, glass.getY(),
                                       Colours::transparentWhite, 0.0f, glass.getCentreY(), false));
    g.fillRoundedRectangle (glass.withHeight (glass.getHeight() * 0.5f), 8.0f);
    g.setColour (Colours::black);
    g.drawRoundedRectangle (box, 12.0f, 1.5f);
    return image;
}

//==============================================================================
// The panel, drawn in screen units (850 by 670) on the double-size image.
void rotaryScale (Graphics& g, Point<float> centre, float inner, float outer, int ticks)
{
    for (int i = 0; i < ticks; ++i)
    {
        // Needs at least two ticks, as the sweep is divided by ticks - 1. With 11 ticks they are
        // 27 degrees apart, from -135 to +135, on the same angles that the knobs turn through.
        auto angle = rotaryAngle ((float) i / (float) (ticks - 1));
        // First, last and middle. The middle one falls on half the range for an odd count alone:
        // with 11 ticks it is tick 5, straight up.
        auto major = i == 0 || i == ticks - 1 || i == ticks / 2;
        Line<float> tick (onCircle (centre, inner, angle), onCircle (centre, major ? outer + 1.0f : outer, angle));
        g.setColour (Colours::black.withAlpha (0.6f));
        g.drawLine (tick.toFloat(), major ? 1.6f : 1.2f);
        g.setColour (major ? Colour (0xffb4afa6) : engraving);
        g.drawLine (tick, major ? 1.0f : 0.7f);
    }
}

void faderScale (Graphics& g, float x, float top, float bottom, float width, int ticks, bool withEnds)
{
    // Without the ends the loop runs from 1 to ticks - 2, so 11 ticks leave 9, in the same places
    // as before; the middle one is then the single long tick.
    for (int i = withEnds ? 0 : 1; i < (withEnds ? ticks : ticks - 1); ++i)
    {
        auto y = top + (bottom - top) * (float) i / (float) (ticks - 1);
        auto major = i == 0 || i == ticks - 1 || i == ticks / 2;
        auto w = major ? width : width * 0.55f;
        g.setColour (Colours::black.withAlpha (0.55f));
        g.fillRect (Rectangle<float> (x - w * 0.5f, y - 0.5f, w, 1.4f));
        g.setColour (major ? Colour (0xffa8a39a) : engraving.withAlpha (0.8f));
        g.fillRect (Rectangle<float> (x - w * 0.5f, y - 0.5f, w, 0.8f));
    }
}

Font tabFont()      { return boldFont (9.5f).withExtraKerningFactor (0.18f); }

void tabPlate (Graphics& g, Rectangle<float> tab)
{
    g.setColour (Colour (0xff2a2b2d));
    g.fillRoundedRectangle (tab, 3.0f);
    g.setColour (Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (tab, 3.0f, 0.8f);
    g.setColour (Colours::white.withAlpha (0.07f));
    g.drawHorizontalLine ((int) tab.getBottom(), tab.getX() + 2.0f, tab.getRight() - 2.0f);
}

void headingTab (Graphics& g, const String& text, float centreX, float y)
{
    auto font = tabFont();
    // The plate follows the measured text with 9 units to spare on both sides, so a longer heading
    // widens its tab evenly around centreX.
    auto width = font.getStringWidthFloat (text) + 18.0f;
    auto tab = Rectangle<float> (width, (float) layout::tabHeight).withCentre ({ centreX, y });
    tabPlate (g, tab);
    g.setFont (font);
    g.setColour (Colour (0xffa49f96));
    g.drawText (text, tab.translated (font.getExtraKerningFactor() * 4.0f, 0.5f), Justification::centred, false);
}

// Every position below comes from the panel's table (editor/CorvexPanelLayout.h).
void knobRow (Graphics& g)
{
    auto well = toRectangle (layout::knobRowWell);
    recess (g, well, 8.0f);

    // Worked out in image pixels and then divided, because knobRadius takes off a fixed margin of
    // one pixel; calling it with screen units would take off a whole unit. A frame of 80 gives 39
    // / 1.16 = 33.6 pixels.
    const auto radius = knobRadius ((float) (layout::knobSize * layout::skinScale)) / (float) layout::skinScale;
    for (int i = 0; i < layout::numKnobs; ++i)
    {
        auto knob = toRectangle (layout::knob (i));
        rotaryScale (g, knob.getCentre(), radius + 4.5f, radius + 7.5f, 11);
    }

    // Between the sync and envelope buttons, which stand up into the well's edge.
    const auto headingCentre = (toRectangle (layout::delaySyncSwitch).getRight() + toRectangle (layout::noiseEnvelopeSwitch).getX()) * 0.5f;
    // The y passed is the centre of the tab, so the heading sits astride the upper edge of the
    // well.
    headingTab (g, "CLOCKED DELAY", headingCentre, well.getY());
    headingTab (g, "ROUTING", (toRectangle (layout::stereoSwitch).getX() + toRectangle (layout::sendSwitch).getRight()) * 0.5f,
                well.getY());
}

void productBadge (Graphics& g)
{
    auto badge = Rectangle<float> (66.0f, 34.0f).withCentre (toRectangle (layout::productImage).getCentre());
    softShadow (g, badge.translated (0.0f, 2.0f), 17.0f, 3.0f, 0.6f);
    g.setGradientFill (ColourGradient (Colour (0xff242527), 0.0f, badge.getY(), Colour (0xff121213), 0.0f, badge.getBottom(), false));
    // The corner of 17 is half the height of 34, which makes the badge a pill with fully round
    // ends.
    g.fillRoundedRectangle (badge, 17.0f);
    g.setColour (Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (badge.reduced (0.6f), 16.4f, 0.8f);
}

void faderSection (Graphics& g)
{
    auto well = toRectangle (layout::faderWell);
    recess (g, well, 10.0f);

    // A wall is a dark line with a faint light one directly to its right, both ending 12 short of
    // the well's top and bottom.
    for (auto x : layout::faderGroupWall)
    {
        g.setColour (Colours::black.withAlpha (0.55f));
        g.fillRect ((float) x - 0.5f, well.getY() + 12.0f, 1.0f, well.getHeight() - 24.0f);
        g.setColour (Colours::white.withAlpha (0.07f));
        g.fillRect ((float) x + 0.5f, well.getY() + 12.0f, 1.0f, well.getHeight() - 24.0f);
    }

    // Ticks from the cap's top to its bottom position, both sides of every fader.
    const auto top = (float) layout::faderTravelTop, bottom = (float) layout::faderTravelBottom;
    for (int i = 0; i < layout::numFaders; ++i)
    {
        const auto centre = toRectangle (layout::fader (i)).getCentreX();
        // Both scales take the travel limits that drawFader uses for its index line, so the ticks
        // and the line agree as long as both read the same table.
        faderScale (g, centre - (float) layout::faderScaleOffset, top, bottom, 7.0f, 11, true);
        faderScale (g, centre + (float) layout::faderScaleOffset, top, bottom, 7.0f, 11, true);
    }

    // The level scales between "max" and "min": the same travel, its two end
    // ticks left to the words, which stand on them.
    for (auto faderIndex : { layout::dryFader, layout::inputFader })
        faderScale (g, toRectangle (layout::scaleMax (faderIndex)).getCentreX(), top, bottom, 12.0f, 11, false);

    // The first tab is the "GYROFANE" label's: the panel writes the word.
    tabPlate (g, toRectangle (layout::gyrofaneTab));
    const auto tabCentreY = toRectangle (layout::gyrofaneTab).getCentreY();
    headingTab (g, "MIX", layout::mixTabCentreX, tabCentreY);
    headingTab (g, "LEVEL", layout::levelTabCentreX, tabCentreY);
}

Image background()
{
    auto image = blankImage (layout::width * layout::skinScale, layout::height * layout::skinScale);
    const auto scale = AffineTransform::scale ((float) layout::skinScale);
    {
        // The inner block ends this Graphics object before brushArea writes to the pixels
        // directly; a second one is made for the rest. The gradient is set before the transform is
        // added, so its height is in image pixels.
        Graphics g (image);
        g.setGradientFill (ColourGradient (Colour (0xff48494c), 0.0f, 0.0f, Colour (0xff2e2f31), 0.0f, (float) image.getHeight(), false));
        g.fillAll();

        // the tap rows' plates get the brushed finish too
        g.addTransform (scale);
        raisedPlate (g, toRectangle (layout::echoPlate), 7.0f);
        raisedPlate (g, toRectangle (layout::swellPlate), 7.0f);
    }
    // Brushed at this point so that the metal and the two plates get the grain, while the top bar,
    // wells, scales and lettering drawn later stay smooth.
    brushArea (image, image.getBounds(), 0.010f, 0.012f, 11);

    Graphics g (image);
    // From here on positions are in screen units; the transform enlarges them to the image's
    // pixels.
    g.addTransform (scale);
    const auto w = (float) layout::width, h = (float) layout::height;

    // top bar
    g.setGradientFill (ColourGradient (Colour (0xf0161718), 0.0f, 0.0f, Colour (0xf01f2022), 0.0f, 80.0f, false));
    // The bar's colours have alpha 0xf0, about 94 percent, so a trace of the brushed metal shows
    // through.
    g.fillRect (Rectangle<float> (0.0f, 0.0f, w, 80.0f));
    g.setColour (Colours::black);
    g.fillRect (0.0f, 79.0f, w, 1.0f);
    g.setColour (Colours::white.withAlpha (0.09f));
    g.fillRect (0.0f, 80.0f, w, 1.0f);
    g.setColour (accentDeep.withAlpha (0.85f));
    g.fillRect (0.0f, 0.0f, w, 2.0f);

    // the panel's outer frame
    auto plate = Rectangle<float> (8.0f, 86.0f, w - 16.0f, h - 94.0f);
    // On a panel of 850 by 670 the frame runs from (8, 86) to (842, 662): 8 from the sides and the
    // bottom, and just under the top bar.
    g.setColour (Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle (plate, 6.0f, 1.2f);
    g.setColour (Colours::white.withAlpha (0.06f));
    g.drawRoundedRectangle (plate.reduced (1.2f), 5.0f, 0.8f);
    // The slot angle is worked out from the position, so the four screws look turned differently
    // and yet come out the same each time. The one at the top left, (22, 100), gets 0.5 + 0.22 +
    // 0.3 = 1.02 radians.
    for (auto p : { plate.getTopLeft() + Point<float> (14.0f, 14.0f), plate.getTopRight() + Point<float> (-14.0f, 14.0f),
                    plate.getBottomLeft() + Point<float> (14.0f, -14.0f), plate.getBottomRight() + Point<float> (-14.0f, -14.0f) })
        screw (g, p, 6.0f, 0.5f + p.x * 0.01f + p.y * 0.003f);

    knobRow (g);
    productBadge (g);
    faderSection (g);

    // maker's plate
    engrave (g, "HARBORLINE", { 40.0f, h - 44.0f, 300.0f, 16.0f }, boldFont (11.0f).withExtraKerningFactor (0.3f),
             Justification::centredLeft, Colour (0xff9b968d));
    engrave (g, "CLOCKED ECHO", { w - 340.0f, h - 44.0f, 300.0f, 16.0f }, regularFont (11.0f).withExtraKerningFactor (0.3f),
             Justification::centredRight, Colour (0xff9b968d));
    return image;
}

//==============================================================================
using Drawer = std::function<Image()>;

Image roundButtonImage (bool on, const std::function<void (Graphics&, Rectangle<float>, Colour)>& glyph)
{
    auto image = blankImage (40, 40);
    Graphics g (image);
    drawRoundButton (g, Rectangle<float> (40.0f, 40.0f), on, glyph);
    return image;
}

Image pushButtonImage (bool on, Colour light)
{
    auto image = blankImage (100, 86);
    Graphics g (image);
    drawPushButton (g, Rectangle<float> (100.0f, 86.0f), on, light);
    return image;
}

Image leverImage (bool on)
{
    auto image = blankImage (74, 114);
    Graphics g (image);
    drawLeverSwitch (g, Rectangle<float> (74.0f, 114.0f), on);
    return image;
}

const std::map<String, Drawer>& drawers()
{
    // Built once, on the first call, and holds functions, not images, so building it draws
    // nothing. Knob and fader strips have 129 frames, steps of 1/128, except "bubbles_knob.png"
    // with 10. Sizes and frame counts are part of what the code that cuts up a strip has to know,
    // so change them on both sides together.
    static const std::map<String, Drawer> table {
        { "lock.png", [] { return padlock (true); } },
        { "unlock.png", [] { return padlock (false); } },
        { "envelope_off.png", [] { return roundButtonImage (false, envelopeGlyph); } },
        { "envelope_on.png", [] { return roundButtonImage (true, envelopeGlyph); } },
        { "switch_off.png", [] { return leverImage (false); } },
        { "switch_on.png", [] { return leverImage (true); } },
        { "bell_off_2x.png", [] { return topBarIcon (40, 40, false, bellPath); } },
        { "bell_on_2x.png", [] { return topBarIcon (40, 40, true, bellPath); } },
        { "bypass_off_2x.png", [] { return bypassTopIcon (false); } },
        { "bypass_on_2x.png", [] { return bypassTopIcon (true); } },
        { "more_off_2x.png", [] { return moreIcon (false); } },
        { "more_on_2x.png", [] { return moreIcon (true); } },
        { "delete_off_2x.png", [] { return topBarIcon (50, 50, false, trashPath); } },
        { "delete_on_2x.png", [] { return topBarIcon (50, 50, true, trashPath); } },
        { "next_off_2x.png", [] { return arrowIcon (false, false); } },
        { "next_on_2x.png", [] { return arrowIcon (true, false); } },
        { "prev_off_2x.png", [] { return arrowIcon (false, true); } },
        { "prev_on_2x.png", [] { return arrowIcon (true, true); } },
        { "random_off_2x.png", [] { return diceIcon (false); } },
        { "random_on_2x.png", [] { return diceIcon (true); } },
        { "save_off_2x.png", [] { return topBarIcon (50, 50, false, floppyPath); } },
        { "save_on_2x.png", [] { return topBarIcon (50, 50, true, floppyPath); } },
        { "background.png", background },
        { "big_knob.png", [] { return filmStrip (132, 132, 129, [] (Graphics& g, Rectangle<float> r, float p) { drawKnob (g, r, p, { false, 48 }); }); } },
        { "bubbles_knob.png", [] { return filmStrip (132, 132, 10, [] (Graphics& g, Rectangle<float> r, float p) { drawKnob (g, r, p, { true, 40 }); }); } },
        { "meter_box.png", meterBox },
        { "corvex.png", productName },
        { "sync_off.png", [] { return roundButtonImage (false, noteGlyph); } },
        { "tiny_knob.png", [] { return filmStrip (40, 40, 129, [] (Graphics& g, Rectangle<float> r, float p) { drawKnob (g, r, p, { false, 24 }); }); } },
        { "sync_on.png", [] { return roundButtonImage (true, noteGlyph); } },
        { "small_knob.png", [] { return filmStrip (94, 94, 129, [] (Graphics& g, Rectangle<float> r, float p) { drawKnob (g, r, p, { false, 40 }); }); } },
        { "button_off.png", [] { return pushButtonImage (false, accent); } },
        { "button_on.png", [] { return pushButtonImage (true, accent); } },
        { "button_on2.png", [] { return pushButtonImage (true, Colour (0xfff2c14e)); } },
        { "bypass_off.png", [] { return roundButtonImage (false, [] (Graphics& g, Rectangle<float> r, Colour c) { powerGlyph (g, r, c, 2.0f); }); } },
        { "bypass_on.png", [] { return roundButtonImage (true, [] (Graphics& g, Rectangle<float> r, Colour c) { powerGlyph (g, r, c, 2.0f); }); } },
        { "mono.png", [] { return roundButtonImage (false, monoGlyph); } },
        { "stereo.png", [] { return roundButtonImage (true, stereoGlyph); } },
        { "slider.png", [] { return filmStrip (126, 502, 129, drawFader); } },
        { "bare_knob.png", [] { return filmStrip (80, 80, 129, [] (Graphics& g, Rectangle<float> r, float p) { drawKnob (g, r, p); }); } },
    };
    return table;
}
}

void setTypefaces (Typeface::Ptr bold, Typeface::Ptr regular)
{
    // The pointers are reference-counted, so the typefaces stay alive here for as long as this
    // file's variables hold them.
    boldTypeface = bold;
    regularTypeface = regular;
}

Image draw (const String& fileName)
{
    auto& table = drawers();
    auto found = table.find (fileName);
    // The name must match a table entry exactly, upper and lower case included. An unknown name
    // gives an invalid image, so the caller has to test for that; a known one is painted anew on
    // each call, as nothing is cached.
    return found != table.end() ? found->second() : Image();
}
}
