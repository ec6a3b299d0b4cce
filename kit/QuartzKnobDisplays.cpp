/*
 * Shows the knob's value in three kinds of bubble and decides when each one goes away. The speech
 * bubble ends with its timer, which deletes the object through the knob's owning pointer; the two
 * rounded bubbles stay alive and are shown and hidden by fading their own opacity. Fades in both
 * directions share one animator and one flag, and the flag tells a finished animation whether to
 * hide the bubble. Text typed in the edit bubble goes to the knob, and the field is then refilled
 * from the parameter. Each bubble keeps a reference to its knob, so the knob must outlive it.
 */
#include "kit/QuartzKnobDisplays.h"

namespace quartz
{
    namespace
    {
        // The colour is looked up on the knob at each paint, so a colour set on the knob itself
        // takes effect here. Text too wide for the area is squeezed or shortened, never wrapped.
        void paintOneLine (juce::Graphics& g, juce::Component& owner, const juce::Font& font,
                           const juce::String& text, juce::Rectangle<int> area)
        {
            g.setFont (font);
            g.setColour (owner.findColour (juce::TooltipWindow::textColourId));
            g.drawFittedText (text, area, juce::Justification::centred, 1);
        }
    }

    //==============================================================================
    QuartzKnob::PopupDisplayComponent::PopupDisplayComponent (QuartzKnob& ownerToUse)
        : owner (ownerToUse),
          font (ownerToUse.getLookAndFeel().getSliderPopupFont (ownerToUse))
    {
        setAlpha (owner.fadeFactor);
        setAlwaysOnTop (true);
        setAllowedPlacement (owner.popupPlacement);
        setLookAndFeel (&owner.getLookAndFeel());
        setInterceptsMouseClicks (false, false);
    }

    void QuartzKnob::PopupDisplayComponent::setText (const juce::String& newText)
    {
        text = newText;
        repaint();
    }

    void QuartzKnob::PopupDisplayComponent::getContentSize (int& width, int& height)
    {
        // The 18 pixels leave 9 at either side of the text. A font 15 high gives a height of 24.
        // BubbleComponent asks for this size when it is positioned, so a longer text needs a new
        // placement as well as setText().
        width = font.getStringWidth (text) + 18;
        height = (int) (font.getHeight() * 1.6f);
    }

    void QuartzKnob::PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
    {
        paintOneLine (g, owner, font, text, { width, height });
    }

    void QuartzKnob::PopupDisplayComponent::timerCallback()
    {
        stopTimer();
        owner.popup.reset();   // deletes this; nothing may follow
    }

    //==============================================================================
    QuartzFadingBubble::QuartzFadingBubble (QuartzKnob& ownerToUse)
        : owner (ownerToUse)
    {
        setAlwaysOnTop (true);
        setAlpha (0.0f);
        setVisible (false);
        setLookAndFeel (&owner.getLookAndFeel());
        animator.addChangeListener (this);
    }

    QuartzFadingBubble::~QuartzFadingBubble()
    {
        // The listener goes first, so that cancelling sends nothing to a bubble being destroyed;
        // false leaves the bubble as it is instead of jumping to the end state.
        animator.removeChangeListener (this);
        animator.cancelAllAnimations (false);
        setLookAndFeel (nullptr);
    }

    void QuartzFadingBubble::fadeIn (float targetAlpha, int ms)
    {
        // Clearing the flag first is what brings back a bubble that was fading out: when the new
        // animation ends, the listener no longer hides it. A running hide timer is left alone and
        // will still fire.
        fadingOut = false;
        setVisible (true);
        // The target bounds are the present ones, so only the opacity changes; place the bubble
        // before calling this. Two speeds of 1.0 give a constant rate.
        animator.animateComponent (this, getBounds(), targetAlpha, ms, false, 1.0, 1.0);
    }

    void QuartzFadingBubble::fadeOut (int ms)
    {
        // Nothing can be seen to fade, so the bubble is hidden directly. The cancel matters when a
        // fade in has started but not yet raised the opacity: it would otherwise carry on.
        if (! isVisible() || getAlpha() <= 0.0f)
        {
            animator.cancelAnimation (this, false);
            setAlpha (0.0f);
            setVisible (false);
            return;
        }

        // Fades the bubble itself rather than a snapshot proxy: a proxy needs
        // the desktop's display list, and the bubble hides when it is done.
        fadingOut = true;
        animator.animateComponent (this, getBounds(), 0.0f, ms, false, 1.0, 1.0);
    }

    void QuartzFadingBubble::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        // The animator reports starts as well as stops, so both tests are needed: one ignores the
        // start of a fade out, the other the end of a fade in.
        if (fadingOut && ! animator.isAnimating (this))
        {
            fadingOut = false;
            setAlpha (0.0f);
            setVisible (false);
        }
    }

    void QuartzFadingBubble::paintBackground (juce::Graphics& g)
    {
        // The inset of 1 keeps the one-pixel outline, which straddles the edge of this area,
        // inside the component.
        const auto area = getLocalBounds().toFloat().reduced (1.0f);
        g.setColour (owner.findColour (juce::BubbleComponent::backgroundColourId));
        g.fillRoundedRectangle (area, 9.0f);
        g.setColour (owner.findColour (juce::BubbleComponent::outlineColourId));
        g.drawRoundedRectangle (area, 9.0f, 1.0f);
    }

    //==============================================================================
    QuartzKnob::QuartzBubbleKnob::QuartzBubbleKnob (QuartzKnob& ownerToUse)
        : QuartzFadingBubble (ownerToUse),
          font (ownerToUse.getLookAndFeel().getSliderPopupFont (ownerToUse))
    {
        setInterceptsMouseClicks (false, false);
    }

    void QuartzKnob::QuartzBubbleKnob::paint (juce::Graphics& g)
    {
        // Suppression only skips the drawing; fades and the hide timer run on as usual.
        if (owner.bubbleSuppressed)
            return;

        paintBackground (g);
        paintOneLine (g, owner, font, text, getLocalBounds());
    }

    //==============================================================================
    QuartzKnob::QuartzBubbleEditValueKnob::QuartzBubbleEditValueKnob (QuartzKnob& ownerToUse)
        : QuartzFadingBubble (ownerToUse)
    {
        auto font = ownerToUse.getLookAndFeel().getSliderPopupFont (ownerToUse).withHeight (14.0f);
        field.setJustification (juce::Justification::centred);
        // Font and text colour apply to text added afterwards, so they are set before setText().
        // The transparent colours let the rounded background painted by the bubble show through.
        field.setFont (font);
        field.setColour (juce::TextEditor::textColourId, juce::Colour (0xff202020));
        field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        field.setSelectAllWhenFocused (false);
        field.setText ("0", juce::dontSendNotification);
        field.addListener (this);
        addAndMakeVisible (field);
    }

    QuartzKnob::QuartzBubbleEditValueKnob::~QuartzBubbleEditValueKnob()
    {
        // Detached while the bubble is still whole, so that nothing the field sends during its own
        // destruction arrives here.
        field.removeListener (this);
    }

    void QuartzKnob::QuartzBubbleEditValueKnob::showText (const juce::String& text)
    {
        // Keeps the first 12 characters and selects them, so the next key typed replaces the whole
        // value.
        field.setText (text.substring (0, maximumTextLength), juce::dontSendNotification);
        field.selectAll();
    }

    void QuartzKnob::QuartzBubbleEditValueKnob::paint (juce::Graphics& g)
    {
        paintBackground (g);
    }

    void QuartzKnob::QuartzBubbleEditValueKnob::resized()
    {
        // With a bubble height of 28 the field runs from -2 to 28, which puts its middle at 13,
        // one pixel above the bubble's own.
        field.setBounds (0, -2, getWidth(), getHeight() + 2);
    }

    void QuartzKnob::QuartzBubbleEditValueKnob::textEditorReturnKeyPressed (juce::TextEditor&)
    {
        owner.setValueFromText (field.getText());

        // Shows the parameter's own wording of the value it now has, not the text as typed.
        // Without a parameter the typed text stays.
        if (auto* parameter = owner.getParameter())
            showText (parameter->getText (parameter->getValue(), maximumTextLength));

        // The bubble stays open for another value. Only a showing component may take the keyboard
        // focus.
        if (field.isShowing())
            field.grabKeyboardFocus();
    }

    void QuartzKnob::QuartzBubbleEditValueKnob::textEditorEscapeKeyPressed (juce::TextEditor&)
    {
        // Together with the 300 ms fade in timerCallback() the bubble is gone after about 550 ms.
        // There is one timer, so a later call replaces the delay of an earlier one.
        startHideTimer (250);
    }

    void QuartzKnob::QuartzBubbleEditValueKnob::textEditorFocusLost (juce::TextEditor&)
    {
        startHideTimer (500);
    }
}
