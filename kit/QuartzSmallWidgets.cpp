/*
 * Paints and drives the kit's small widgets: clickable labels, a waiting overlay, rounded boxes, a
 * fading text bubble and message boxes. The setters of the box and the bubble store their values
 * and ask for a repaint, and paint() works from that stored state alone plus the current size and
 * colours. The bubble shows and hides through its animator and tells its change listeners when it
 * starts to hide. The message boxes open without blocking; their answer arrives later through a
 * handler that first checks whether its owner still exists.
 */
#include "kit/QuartzSmallWidgets.h"

#include "kit/QuartzLookAndFeel.h"

#include <algorithm>

namespace quartz
{
    juce::Font kitFont (float height, bool bold)
    {
        return juce::Font (bold ? QuartzLookAndFeel::getBoldTypeface() : QuartzLookAndFeel::getRegularTypeface())
            .withHeight (height);
    }

    // Both tests are needed: a new bubble is hidden with alpha 0, while one that has faded out is
    // hidden with its alpha still above 0.
    bool isFadedIn (const juce::Component& component)
    {
        // A fade-out hides the component and leaves its alpha alone.
        return component.isVisible() && component.getAlpha() > 0.0f;
    }

    //==============================================================================
    void QuartzLabel::mouseDown (const juce::MouseEvent& event)
    {
        juce::Label::mouseDown (event);

        if (onClick)
            onClick();
    }

    void QuartzLabel::mouseEnter (const juce::MouseEvent& event)
    {
        juce::Label::mouseEnter (event);

        // The hand shows only on labels that have a click handler.
        if (onClick)
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    //==============================================================================
    void LoadingOverlay::timerCallback()
    {
        // Steps through one, two, three and no dots: the fourth is added and cleared in the same
        // call, so it is never drawn.
        dots << ".";

        if (dots.length() > 3)
            dots.clear();

        repaint();
    }

    void LoadingOverlay::paint (juce::Graphics& g)
    {
        const auto w = getWidth(), h = getHeight();

        g.fillAll (juce::Colour (0xffd2d2d2).darker (0.04f).withAlpha (0.55f));

        g.setFont (kitFont (50.0f));
        g.setColour (juce::Colour (0xff202020).brighter (0.15f));
        // The word ends where the dots begin, so it stays still as they come and go. At 400 by 300
        // it is right-aligned in x 0 to 250, y 125 to 175, and the dots start at x 250.
        g.drawText (waitingWord, 0, h / 2 - 25, w / 2 + 50, 50, juce::Justification::centredRight, true);
        g.drawText (dots, w / 2 + 50, h / 2 - 25, w / 2, 50, juce::Justification::centredLeft, true);

        // One dash and one gap of 12 pixels each; the 2 passed below is the length of this array
        // and must follow it.
        const float dashes[] = { 12.0f, 12.0f };
        // The inset leaves room for the stroke: 5 pixels wide and centred on 7, it covers 4.5 to
        // 9.5.
        const auto left = 7.0f, top = 7.0f, right = (float) w - 7.0f, bottom = (float) h - 7.0f;
        const juce::Line<float> frame[] = { { left, top, right, top }, { right, top, right, bottom },
                                            { right, bottom, left, bottom }, { left, bottom, left, top } };

        for (auto& line : frame)
            g.drawDashedLine (line, dashes, 2, 5.0f);
    }

    //==============================================================================
    void BoxStyle::paint (juce::Graphics& g, int width, int height) const
    {
        // The two outlines differ by one pixel in height. For a box 40 high, the lower one ends at
        // y 39 and the main one at 38. Drawn last, the main outline covers the other along the
        // top, leaving the lower colour to show as a thin line beneath the box.
        const auto corner = (float) cornerSize;
        const auto w = (float) width - 2.0f;

        g.setColour (fill);
        g.fillRoundedRectangle (1.0f, 1.0f, w, (float) height - 3.0f, corner);
        g.setColour (lowerOutline);
        g.drawRoundedRectangle (1.0f, 1.0f, w, (float) height - 2.0f, corner, 1.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (1.0f, 1.0f, w, (float) height - 3.0f, corner, 1.0f);
    }

    QuartzTopBox::QuartzTopBox (int cornerSize, juce::Colour fill, juce::Colour outline, juce::Colour lowerOutline)
        : style { cornerSize, fill, outline, lowerOutline }
    {
    }

    // Leaves the corner size as the constructor set it.
    void QuartzTopBox::setColours (juce::Colour fill, juce::Colour outline, juce::Colour lowerOutline)
    {
        style.fill = fill;
        style.outline = outline;
        style.lowerOutline = lowerOutline;
        repaint();
    }

    void QuartzTopBox::paint (juce::Graphics& g)
    {
        style.paint (g, getWidth(), getHeight());
    }

    //==============================================================================
    QuartzBubble::QuartzBubble()
    {
        // Starts hidden and transparent, so that the first fadeIn() rises from nothing.
        setAlwaysOnTop (true);
        setAlpha (0.0f);
        setVisible (false);
    }

    void QuartzBubble::setText (const juce::String& newText)
    {
        text = newText;
        repaint();
    }

    void QuartzBubble::setFont (const juce::Font& newFont)
    {
        // Setting the same font again costs no repaint.
        if (newFont == font)
            return;

        font = newFont;
        repaint();
    }

    // Both the body area and the tip are in the bubble's own coordinates, and they are used only
    // while the arrow is on. The component must be larger than the body to leave room for the
    // arrow.
    void QuartzBubble::setArrow (bool on, juce::Rectangle<float> newBodyArea, juce::Point<float> tip)
    {
        arrowOn = on;
        bodyArea = newBodyArea;
        arrowTip = tip;
        repaint();
    }

    void QuartzBubble::fadeIn()
    {
        animator.fadeIn (this, fadeMilliseconds);
    }

    void QuartzBubble::fadeOut()
    {
        // A second call while hidden does nothing, so listeners get no further message for the
        // same hiding.
        if (! isFadedIn (*this))
            return;

        animator.fadeOut (this, fadeMilliseconds);
        // Delivered later, from the message loop; by then fadeOut has already made the bubble
        // invisible, though its image may still be fading.
        sendChangeMessage();
    }

    void QuartzBubble::paint (juce::Graphics& g)
    {
        const auto background = findColour (juce::BubbleComponent::backgroundColourId);
        const auto outline = findColour (juce::BubbleComponent::outlineColourId);
        const auto textColour = findColour (juce::TooltipWindow::textColourId, true);
        const auto bounds = getLocalBounds().toFloat();

        if (arrowOn)
        {
            // The body and arrow form one path, kept within the component's bounds, with a corner
            // size of 4 and an arrow base 5 wide.
            juce::Path bubble;
            bubble.addBubble (bodyArea, bounds, arrowTip, 4.0f, 5.0f);
            g.setColour (background);
            g.fillPath (bubble);
            g.setColour (outline);
            g.strokePath (bubble, juce::PathStrokeType (1.2f));
        }
        else
        {
            // Half a pixel in, so the 1-pixel outline stays whole: in a width of 120 the path runs
            // from 0.5 to 119.5 and its stroke from 0 to 120.
            const auto body = bounds.reduced (0.5f);
            g.setColour (background);
            g.fillRoundedRectangle (body, 4.0f);
            g.setColour (outline);
            g.drawRoundedRectangle (body, 4.0f, 1.0f);
        }

        g.setFont (font);
        g.setColour (textColour);
        // With an arrow the text is centred in the body alone; centring it in the full bounds
        // would shift it towards the arrow.
        g.drawText (text, arrowOn ? bodyArea.toNearestInt() : getLocalBounds(), juce::Justification::centred, true);
    }

    void QuartzBubble::mouseDown (const juce::MouseEvent&)
    {
        fadeOut();
    }

    //==============================================================================
    namespace Dialogs
    {
        // hadOwner is kept apart because a null safeOwner has two meanings. If no owner was given,
        // OK still runs onOk; if there was one and it has been deleted, nothing runs, as onOk may
        // refer to it. A result of 0 means cancelled or closed.
        std::function<void (int)> makeConfirmHandler (juce::Component* owner, std::function<void()> onOk)
        {
            return [safeOwner = juce::Component::SafePointer<juce::Component> (owner),
                    hadOwner = owner != nullptr, onOk = std::move (onOk)] (int result)
            {
                // The editor may have been closed while the box was open.
                if (hadOwner && safeOwner == nullptr)
                    return;

                if (result != 0 && onOk)
                    onOk();
            };
        }

        namespace
        {
            // JUCE puts a box up at once on the message thread, as the newest
            // modal component.
            juce::Component* newestBox()
            {
                // The cast gives null when no modal component is open or the newest is not an
                // AlertWindow, so callers must allow for null.
                return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent (0));
            }
        }

        // Takes the message before the title, while alert() takes the title first. Both are
        // strings, so the compiler will not notice a swap.
        juce::Component* confirm (juce::Component* associatedComponent, const juce::String& message,
                                  const juce::String& title, std::function<void()> onOk)
        {
            juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, {}, {},
                                                associatedComponent,
                                                juce::ModalCallbackFunction::create (
                                                    makeConfirmHandler (associatedComponent, std::move (onOk))));
            // Has to follow the show call directly: anything modal opened in between would be
            // returned instead. JUCE deletes the box once it is answered, so keep the pointer only
            // in something that notices this, such as OpenBoxes.
            return newestBox();
        }

        juce::Component* alert (juce::Component* associatedComponent, const juce::String& title,
                                const juce::String& message)
        {
            juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                              .withIconType (juce::MessageBoxIconType::WarningIcon)
                                              .withTitle (title)
                                              .withMessage (message)
                                              .withButton ("OK")
                                              .withAssociatedComponent (associatedComponent),
                                          nullptr);
            return newestBox();
        }

        // Because the handler gets 0, a confirm box closed this way never runs its onOk.
        OpenBoxes::~OpenBoxes()
        {
            // Deleting a box ends its modal state at once; JUCE then calls its
            // handler with 0 and no longer deletes it itself.
            for (auto& box : boxes)
                delete box.getComponent();
        }

        void OpenBoxes::add (juce::Component* box)
        {
            // Boxes that have been answered and deleted read as null here; dropping them keeps the
            // list from growing with each new box.
            boxes.erase (std::remove (boxes.begin(), boxes.end(), nullptr), boxes.end());

            // Null is ignored, so the result of confirm() or alert() can be passed straight in.
            if (box != nullptr)
                boxes.emplace_back (box);
        }
    }
}
