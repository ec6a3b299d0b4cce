/*
 * Makes image buttons into parameter controls with a lock badge and a context menu, and paints two
 * kinds without pictures: a sliding switch and a round icon button. A press, click or wheel step
 * changes the toggle state, and writeParameter passes it on as a host gesture;
 * refreshFromParameter goes the other way without notification, so nothing is written back. A
 * button is a toggle, a push button that a timer switches off, or a momentary one that writes 1 on
 * press and 0 after release. The painted kinds supply blank images, whose size divided by the
 * scale gives the bounds.
 */
#include "kit/QuartzButton.h"

namespace quartz
{
    QuartzButton::QuartzButton (const juce::String& componentName)
        : juce::ImageButton (componentName)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setWantsKeyboardFocus (false);
        menu.setLookAndFeel (&getLookAndFeel());
    }

    QuartzButton::~QuartzButton()
    {
        // No timer callback may arrive during destruction, and the menu must not keep a
        // look-and-feel pointer taken from this button.
        stopTimer();
        menu.setLookAndFeel (nullptr);
    }

    //==============================================================================
    void QuartzButton::setImages (const juce::Image& offImage, const juce::Image& onImage, bool relayout, float opacity)
    {
        // The image for "down" also shows while the toggle state is on, which is how onImage
        // becomes the on state. There is no separate hover image. The last argument, 0, makes the
        // whole rectangle clickable, transparent pixels included, and this is what lets blank
        // images work as buttons.
        juce::ImageButton::setImages (true, true, true,
                                      offImage, opacity, {},
                                      {}, opacity, {},
                                      onImage, opacity, {}, 0.0f);
        // Kept for layout, which computes the bounds from the image and not from the current size.
        // Until it runs, the button has the image's full size.
        imageWidth = offImage.getWidth();
        imageHeight = offImage.getHeight();

        if (relayout)
            layout();
    }

    void QuartzButton::placeButton (juce::RangedAudioParameter* newParameter, const juce::Image& offImage,
                                    const juce::Image& onImage, int x, int y)
    {
        // Only the position lasts: the size of 50 is replaced by the image's in setImages and by
        // the scaled one in layout.
        setBounds (x, y, 50, 50);
        setImages (offImage, onImage, false);
        // Reads the momentary flag, so setMomentary has to be called before the button is placed.
        setClickingTogglesState (! momentary);
        parameter = newParameter;

        if (parameter != nullptr)
        {
            menu.lockable = true;
            // Shows the current value without notification, so placing a button writes nothing to
            // the parameter. A value of exactly 0.5 counts as off.
            setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
            setTitle (parameter->getName (50));
        }

        layout();
        menu.setLookAndFeel (&getLookAndFeel());
    }

    void QuartzButton::placeButton (const juce::Image& offImage, const juce::Image& onImage, int x, int y,
                                    juce::Button::Listener* listener)
    {
        setBounds (x, y, 50, 50);
        setImages (offImage, onImage, false);
        if (listener != nullptr)
            addListener (listener);
        // Makes this a push button: mouseDown turns it on and the timer turns it off after the
        // release.
        setClickingTogglesState (false);
    }

    void QuartzButton::setBlankImages (int width, int height)
    {
        // An image needs at least one pixel each way, so sizes of 0 or below become 1.
        const juce::Image blank (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        setImages (blank, blank.createCopy(), false);
    }

    void QuartzButton::addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener)
    {
        if (buttonListener != nullptr)
            addListener (buttonListener);
        if (actionListener != nullptr)
            addActionListener (actionListener);
    }

    void QuartzButton::layout()
    {
        // Whole-number division: an image 101 wide at scale 2 gives a button 50 wide.
        setBounds (getX(), getY(), imageWidth / scale, imageHeight / scale);
        badge.attachTo (*this);
        applyBadgeRule();
    }

    void QuartzButton::setScale (int newScale)
    {
        // Anything outside 1 to 3 falls back to 1, so 0 can't reach the division in layout and 4
        // gives full size, not 3.
        scale = newScale >= 1 && newScale <= 3 ? newScale : 1;
        layout();
    }

    void QuartzButton::refreshFromParameter()
    {
        // Without notification neither clicked nor the listeners run, so the value just read isn't
        // sent back as a new gesture.
        if (parameter != nullptr)
            setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
    }

    void QuartzButton::setMomentary (bool shouldBeMomentary)
    {
        // Passing false doesn't bring toggling back; placing the button with its parameter
        // afterwards does.
        momentary = shouldBeMomentary;
        // The press and the delayed release set the state; a click must not flip it.
        if (momentary)
            setClickingTogglesState (false);
    }

    //==============================================================================
    void QuartzButton::writeParameter (float value)
    {
        // The begin and end calls frame the change, so a host can record it as one user action.
        // The parameter must not be null; the callers test it.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    void QuartzButton::clicked()
    {
        // A toggle's click or wheel step: one gesture with the new state.
        if (parameter != nullptr && getClickingTogglesState() && ! momentary)
            writeParameter (getToggleState() ? 1.0f : 0.0f);
    }

    void QuartzButton::mouseDown (const juce::MouseEvent& e)
    {
        // The result is kept in primaryPress because mouseDrag needs to know how the press began.
        const auto mods = remapForHand (e.mods, leftHanded);
        primaryPress = ! (mods.isRightButtonDown() || mods.isCtrlDown());

        if (! primaryPress)
        {
            // A secondary press returns without calling the base class, so it causes no click.
            // With nothing to lock or learn it does nothing at all.
            if (menu.lockable || menu.midiLearnEnabled)
                showContextMenu();
            return;
        }

        // Push and momentary buttons light up at once. A toggle waits for the click on release, so
        // a press that is dragged off leaves it unchanged.
        if (! getClickingTogglesState())
            setToggleState (true, juce::dontSendNotification);

        if (momentary)
        {
            // Tells mouseUp that a release is owed, so a secondary press, which doesn't get here,
            // sends none.
            momentaryPressed = true;
            if (parameter != nullptr)
                writeParameter (1.0f);
        }

        juce::ImageButton::mouseDown (e);
    }

    void QuartzButton::mouseDrag (const juce::MouseEvent& e)
    {
        // juce::Button's drag presses the button whenever the pointer is over
        // it, and its release then fires it: a secondary click must stay no click.
        if (primaryPress)
            juce::ImageButton::mouseDrag (e);
    }

    void QuartzButton::mouseUp (const juce::MouseEvent& e)
    {
        // The button being released no longer counts as held; only Ctrl can still be.
        if (! e.mods.isCtrlDown())
        {
            // A momentary button goes off with its own release, which tells the listeners.
            if (! getClickingTogglesState() && ! momentary)
                startTimer (pushReleaseMs);

            if (momentary && momentaryPressed)
            {
                // Cleared before the delay starts, so one press leads to one release.
                momentaryPressed = false;
                // The button may be deleted before the delay ends; the safe pointer then turns
                // null and the callback does nothing.
                juce::Component::SafePointer<QuartzButton> safeThis (this);
                juce::Timer::callAfterDelay (momentaryReleaseMs, [safeThis]
                {
                    if (safeThis != nullptr)
                        safeThis->releaseMomentary();
                });
            }
        }

        juce::ImageButton::mouseUp (e);
    }

    void QuartzButton::releaseMomentary()
    {
        stopTimer();
        // The notification also runs clicked, which skips momentary buttons, so the 0 is written
        // here and only once.
        setToggleState (false, juce::sendNotification);
        if (parameter != nullptr)
            writeParameter (0.0f);
    }

    void QuartzButton::timerCallback()
    {
        // One shot: the timer would otherwise keep firing. Listeners already had the click, so the
        // return to off is silent.
        stopTimer();
        setToggleState (false, juce::dontSendNotification);
    }

    void QuartzButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
    {
        // Only toggles take the wheel: on a push button a scroll would run its action.
        if (! getClickingTogglesState())
            return;

        // Up or left is on, down or right is off, and movements up to 0.01 are ignored. Setting a
        // state the button already has sends nothing, so a long scroll upwards writes the
        // parameter once.
        if (wheel.deltaY > 0.01f || wheel.deltaX < -0.01f)
            setToggleState (true, juce::sendNotification);
        else if (wheel.deltaY < -0.01f || wheel.deltaX > 0.01f)
            setToggleState (false, juce::sendNotification);
    }

    //==============================================================================
    void QuartzButton::applyBadgeRule()
    {
        // Must run after a change to any of these three conditions, which is why the setters, the
        // menu result and visibilityChanged all call it.
        const auto show = isVisible() && menu.lockable && menu.locked;
        badge.setVisible (show);
        if (show)
            badge.toFront (false);
    }

    void QuartzButton::setLocked (bool shouldBeLocked)
    {
        menu.locked = shouldBeLocked;
        applyBadgeRule();
    }

    void QuartzButton::setLockable (bool shouldBeLockable)
    {
        menu.lockable = shouldBeLockable;
        applyBadgeRule();
    }

    void QuartzButton::setMidiLearnedCC (int controllerNumber)
    {
        if (menu.setLearnedController (controllerNumber))
            buildContextMenu();
    }

    void QuartzButton::showContextMenu()
    {
        // Rebuilt for each showing, so the items match the current lock and MIDI state.
        buildContextMenu();
        if (! menu.isEmpty())
            menu.show ([this] (int result) { handleMenuResult (result); });
    }

    void QuartzButton::handleMenuResult (int result)
    {
        // The menu changes its own state; what remains here is the badge and the message for the
        // action listeners.
        const auto outcome = menu.apply (result);

        if (outcome.lockChanged)
            applyBadgeRule();

        if (outcome.message.isNotEmpty())
            sendActionMessage (outcome.message);
    }

    void QuartzButton::visibilityChanged()
    {
        juce::ImageButton::visibilityChanged();
        // The badge is a child of the button's parent, not of the button, so hiding the button
        // wouldn't hide it.
        applyBadgeRule();
    }

    void QuartzButton::lookAndFeelChanged()
    {
        juce::ImageButton::lookAndFeelChanged();
        // The menu holds a pointer it was given, so it needs the new one whenever the button's
        // look and feel changes.
        menu.setLookAndFeel (&getLookAndFeel());
    }

    void QuartzButton::moved()
    {
        // As a sibling the badge doesn't move along by itself.
        badge.placeFor (*this);
    }

    void QuartzButton::parentHierarchyChanged()
    {
        juce::ImageButton::parentHierarchyChanged();

        // With no parent, as after a removal, the badge is left alone. Under a new parent it is
        // attached again, which also covers a button placed before it was added to one.
        if (auto* parent = getParentComponent())
            if (badge.getParentComponent() != parent)
                badge.attachTo (*this);
    }

    //==============================================================================
    QuartzSwitch::QuartzSwitch (const juce::String& componentName)
        : QuartzButton (componentName)
    {
    }

    void QuartzSwitch::placeSwitch (juce::RangedAudioParameter* parameter, int x, int y, int width, int height)
    {
        // At least 12 each way, so the track and thumb that paintButton derives keep a positive
        // size at scale 1. The blank images then carry this size into layout.
        switchWidth = juce::jmax (12, width);
        switchHeight = juce::jmax (12, height);
        const juce::Image blank (juce::Image::ARGB, switchWidth, switchHeight, true);
        placeButton (parameter, blank, blank.createCopy(), x, y);
    }

    void QuartzSwitch::placeSwitch (int x, int y, int width, int height, juce::Button::Listener* listener)
    {
        switchWidth = juce::jmax (12, width);
        switchHeight = juce::jmax (12, height);
        const juce::Image blank (juce::Image::ARGB, switchWidth, switchHeight, true);
        placeButton (blank, blank.createCopy(), x, y, listener);
    }

    void QuartzSwitch::setSwitchSize (int width, int height, bool relayout)
    {
        switchWidth = juce::jmax (12, width);
        switchHeight = juce::jmax (12, height);
        // This alone gives the button the full image size; layout applies the scale again and
        // moves the badge.
        setBlankImages (switchWidth, switchHeight);
        if (relayout)
            layout();
        repaint();
    }

    void QuartzSwitch::setOffThumbColour (juce::Colour c)     { offThumb = c; repaint(); }
    void QuartzSwitch::setOnThumbColour (juce::Colour c)      { onThumb = c; repaint(); }
    void QuartzSwitch::setInnerTrackColour (juce::Colour c)   { innerTrack = c; repaint(); }
    void QuartzSwitch::setOuterTrackColour (juce::Colour c)   { outerTrack = c; repaint(); }
    void QuartzSwitch::setBevel (bool shouldDrawBevel)        { bevel = shouldDrawBevel; repaint(); }

    void QuartzSwitch::setColours (juce::Colour offThumbColour, juce::Colour onThumbColour, juce::Colour innerTrackColour)
    {
        // Three of the four colours change with a single repaint; the outer track keeps its own.
        offThumb = offThumbColour;
        onThumb = onThumbColour;
        innerTrack = innerTrackColour;
        repaint();
    }

    void QuartzSwitch::paintButton (juce::Graphics& g, bool highlighted, bool)
    {
        // A disabled switch is drawn at half strength, and every colour below is multiplied by
        // this.
        const auto a = isEnabled() ? 1.0f : 0.5f;
        const auto bounds = getLocalBounds().toFloat();
        const auto x = bounds.getX(), y = bounds.getY();

        const auto tw = juce::jmax (0.0f, bounds.getWidth() - 1.0f);
        // Leaves 3 pixels at the bottom, into which the bevel reaches. A switch of 40 by 20 gets a
        // track of 39 by 17.
        const auto th = juce::jmax (0.0f, bounds.getHeight() - 3.0f);
        const juce::Rectangle<float> track (x + 0.5f, y + 0.5f, tw, th);

        // The inner track sits 1.2 pixels inside the outer one on each side: 36.6 by 14.6 in the
        // same example.
        const auto iw = juce::jmax (0.0f, tw - 2.4f), ih = juce::jmax (0.0f, th - 2.4f);
        const juce::Rectangle<float> inner (x + 1.7f, y + 1.7f, iw, ih);

        if (bevel)
        {
            // Drawn first and 2 pixels lower, so the tracks cover all but a thin light lip. In the
            // example it ends at 18.3 and the track at 17.5.
            g.setColour (innerTrack.brighter (0.15f).withMultipliedAlpha (a));
            g.fillRoundedRectangle (inner.getX() - 1.0f, inner.getY() + 2.0f, iw + 2.0f, ih, ih * 0.5f);
        }

        g.setColour (outerTrack.withMultipliedAlpha (a));
        g.fillRoundedRectangle (track, th * 0.5f);
        g.setColour (innerTrack.withMultipliedAlpha (a));
        g.fillRoundedRectangle (inner, ih * 0.5f);

        // The thumb is a circle 1 pixel inside the inner track, 12.6 wide in the example. Its left
        // edge goes from 2.7 when off to 24.7 when on.
        const auto td = juce::jmax (0.0f, ih - 2.0f);
        const auto on = getToggleState();
        const juce::Rectangle<float> thumb (on ? inner.getX() + iw - 1.0f - td : inner.getX() + 1.0f,
                                            inner.getY() + 1.0f, td, td);

        auto thumbColour = on ? onThumb : offThumb;
        if (highlighted)
            thumbColour = thumbColour.brighter (0.02f);
        g.setColour (thumbColour.withMultipliedAlpha (a));
        g.fillEllipse (thumb);

        g.setColour (outerTrack.withAlpha (0.1f * a));
        g.drawEllipse (thumb, 0.8f);

        g.setColour (juce::Colours::white.withAlpha (0.045f * a));
        // A faint gloss: 0.22 of the thumb free on either side leaves it 0.56 wide and centred.
        g.fillEllipse (thumb.getX() + 0.22f * td, thumb.getY() + 0.13f * td, juce::jmax (0.0f, td - 0.44f * td), 0.14f * td);
    }

    //==============================================================================
    QuartzCircularButton::QuartzCircularButton (const juce::String& componentName)
        : QuartzButton (componentName)
    {
    }

    // Gives an odd number of at least 19, so the circle has a middle pixel: 24 becomes 25, 25
    // stays, and 10 is raised to 18 and then 19.
    int QuartzCircularButton::legalDiameter (int requested)
    {
        const auto d = juce::jmax (18, requested);
        return d % 2 == 0 ? d + 1 : d;
    }

    void QuartzCircularButton::placeCircularButton (juce::RangedAudioParameter* parameter, int x, int y,
                                                    int kind, int newDiameter)
    {
        setIconKind (kind);
        // Must be set along with an image of the same size, because paintButton compares the image
        // with the bounds to find its scale.
        diameter = legalDiameter (newDiameter);
        const juce::Image blank (juce::Image::ARGB, diameter, diameter, true);
        placeButton (parameter, blank, blank.createCopy(), x, y);
    }

    void QuartzCircularButton::placeCircularButton (int x, int y, int kind, int newDiameter,
                                                    juce::Button::Listener* listener)
    {
        setIconKind (kind);
        diameter = legalDiameter (newDiameter);
        const juce::Image blank (juce::Image::ARGB, diameter, diameter, true);
        placeButton (blank, blank.createCopy(), x, y, listener);
    }

    void QuartzCircularButton::setDiameter (int newDiameter, bool relayout)
    {
        diameter = legalDiameter (newDiameter);
        setBlankImages (diameter, diameter);
        if (relayout)
            layout();
        repaint();
    }

    void QuartzCircularButton::setIconKind (int kind)
    {
        // Setting the same kind again costs no repaint.
        if (kind != iconKind)
        {
            iconKind = kind;
            repaint();
        }
    }

    void QuartzCircularButton::setAccentColour (juce::Colour colour)
    {
        accent = colour;
        hasAccent = true;
        repaint();
    }

    void QuartzCircularButton::clearAccentColour()
    {
        // Goes back to the stock colour. The accent shows only while the button is on, so an off
        // button looks the same after this.
        accent = juce::Colour (0xfff6b36d);
        hasAccent = false;
        repaint();
    }

    void QuartzCircularButton::paintButton (juce::Graphics& g, bool, bool)
    {
        const auto a = isEnabled() ? 1.0f : 0.45f;
        const auto on = getToggleState();
        const auto bounds = getLocalBounds().toFloat();

        // Finds the scale from the real bounds. A diameter of 51 at scale 2 is 25 pixels wide, so
        // k is 25 / 51 and d about 24.5. Without an image k is 1.
        const auto largest = juce::jmax (getImageWidth(), getImageHeight());
        const auto k = largest > 0 ? juce::jmin (bounds.getWidth(), bounds.getHeight()) / (float) largest : 1.0f;
        const auto d = juce::jmax (1.0f, ((float) diameter - 1.0f) * k);

        const auto O = 0.97f * d;
        // The body is moved up to leave room for its shadow. For a diameter of 101 at full size, d
        // is 100: the body ends at 95.5 and the shadow, 5 lower, at 100.5.
        const auto body = juce::Rectangle<float> (O, O).withCentre (bounds.getCentre())
                              .translated (0.0f, -(0.03f * d + 0.5f));
        const auto r = 0.08f * d;
        const auto I = juce::jmax (0.0f, O - 2.0f * r);
        const juce::Rectangle<float> inner (body.getX() + r, body.getY() + r, I, I);

        // Only an off button casts a shadow; without it the on state looks pressed in.
        if (! on)
        {
            g.setColour (juce::Colour (0xff202121).withAlpha (0.45f * a));
            g.fillEllipse (body.translated (0.0f, 0.05f * d));
        }

        // A dark disc that the face below covers except for a ring. With d = 100 the ring is 7
        // wide: a rim of 8 less the 1 taken off here.
        g.setColour (juce::Colour (on ? 0xff14110f : 0xff171717).withMultipliedAlpha (a));
        g.fillEllipse (body.reduced (0.01f * d));

        const auto light = on ? accent.brighter (0.3f) : juce::Colour (0xffb8b4ae);
        const auto middle = on ? accent : juce::Colour (0xffa19c96);
        const auto dark = on ? accent.darker (0.24f) : juce::Colour (0xff87837e);
        juce::ColourGradient gradient (light.withMultipliedAlpha (a), inner.getCentreX(), inner.getY(),
                                       dark.withMultipliedAlpha (a), inner.getCentreX(), inner.getBottom(), false);
        // Added before the gradient is handed over, because the graphics context takes a copy.
        gradient.addColour (0.55, middle.withMultipliedAlpha (a));
        g.setGradientFill (gradient);
        g.fillEllipse (inner);

        g.setColour (juce::Colours::white.withAlpha ((on ? 0.05f : 0.035f) * a));
        g.fillEllipse (inner.getX() + 0.27f * I, inner.getY() + 0.15f * I, juce::jmax (0.0f, I - 0.54f * I), 0.11f * I);

        g.setColour (juce::Colours::white.withAlpha ((on ? 0.05f : 0.07f) * a));
        // The line widths follow the size but have a lower limit, so the edges stay visible on
        // small buttons.
        g.drawEllipse (inner.reduced (0.012f * d), juce::jmax (0.75f, 0.011f * d));

        g.setColour (juce::Colours::black.withAlpha ((on ? 0.14f : 0.18f) * a));
        g.drawEllipse (inner, juce::jmax (0.85f, 0.015f * d));

        // Comes last, since each layer covers the ones before it.
        paintIcon (g, inner.reduced (0.04f * d, 0.045f * d), d, on, a);
    }

    void QuartzCircularButton::paintIcon (juce::Graphics& g, juce::Rectangle<float> area, float d, bool on, float a)
    {
        const auto side = juce::jmin (area.getWidth(), area.getHeight());
        const auto centre = area.getCentre();
        const juce::PathStrokeType stroke (juce::jmax (1.15f, 0.054f * d), juce::PathStrokeType::curved,
                                           juce::PathStrokeType::rounded);
        juce::Path path;
        auto stroked = false;

        switch (iconKind)
        {
            case powerIcon:
            {
                const auto radius = 0.41f * side;
                // Angles run clockwise from the top, so the arc goes from about 39.6 to 320.4
                // degrees and leaves a gap of about 79 at the top for the bar.
                path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.6911504f, 5.5920348f, true);
                path.startNewSubPath (centre.x, centre.y - radius * 1.12f);
                path.lineTo (centre.x, centre.y - radius * 0.2f);
                stroked = true;
                break;
            }
            case recordIcon:
                path.addEllipse (juce::Rectangle<float> (0.42f * side, 0.42f * side).withCentre (centre));
                break;
            case saturationIcon:
                for (int i = 0; i <= 20; ++i)
                {
                    // Draws an S curve through 21 points. The divisor is tanh (2.65), which scales
                    // the ends to exactly -1 and 1, so the curve rises from 0.27 of the height
                    // below the centre to 0.27 above it. The minus sign is there because y grows
                    // downwards.
                    const auto t = (float) i / 20.0f;
                    const juce::Point<float> p (area.getX() + area.getWidth() * (0.16f + 0.68f * t),
                                                centre.y - std::tanh (2.65f * (2.0f * t - 1.0f)) / 0.9900664f
                                                               * 0.27f * area.getHeight());
                    if (i == 0)
                        path.startNewSubPath (p);
                    else
                        path.lineTo (p);
                }
                stroked = true;
                break;
            case diamondIcon:
            {
                const auto h = 0.26f * side;
                path.addQuadrilateral (centre.x, centre.y - h, centre.x + h, centre.y,
                                       centre.x, centre.y + h, centre.x - h, centre.y);
                break;
            }
            case playStopIcon:
                // The icon shows what a click will do: a square to stop while on, a triangle to
                // play while off.
                if (on)
                {
                    const auto s = 0.52f * side;
                    path.addRoundedRectangle (juce::Rectangle<float> (s, s).withCentre (centre), 0.08f * s);
                }
                else
                {
                    const auto h = 0.3f * side;
                    path.addTriangle (centre.x - 0.8f * h, centre.y - h, centre.x - 0.8f * h, centre.y + h,
                                      centre.x + 1.1f * h, centre.y);
                }
                break;
            default:
                // An unknown kind leaves a plain button without an icon.
                return;
        }

        auto draw = [&] (juce::Colour colour, float dy)
        {
            g.setColour (colour);
            const auto transform = juce::AffineTransform::translation (0.0f, dy);
            if (stroked)
                g.strokePath (path, stroke, transform);
            else
                g.fillPath (path, transform);
        };

        // The same path is drawn twice: first a faint copy 0.45 pixels lower as a shadow, then the
        // icon over it.
        draw (juce::Colours::black.withAlpha (0.11f * a), 0.45f);
        draw (juce::Colour (on ? 0xff1c1610 : 0xff232323).withMultipliedAlpha (a), 0.0f);
    }
}
