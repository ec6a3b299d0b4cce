#pragma once

#include "kit/QuartzContextMenu.h"
#include "kit/QuartzKnobStyle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quartz
{
    /** The rotary knob and fader of every panel: a Slider whose value is the
        normalised value of one processor parameter, drawn from a film strip
        or from a QuartzKnobStyle, with a value label, a popup or bubble value
        display, an edit-value bubble, a lock badge and the context menu.

        The knob writes its parameter itself: every change the user makes (a
        drag, the wheel, a double-click or Alt-click to the default, a typed
        value, the edit bubble) reaches the host as beginChangeGesture,
        setValueNotifyingHost and endChangeGesture. An owner must not write
        the parameter again from a Slider::Listener. A drag keeps one gesture
        open from its first change to the mouse release (or to the knob's
        deletion). Values read back from the parameter (refreshFromParameter)
        are not sent to the host.

        Message thread only. Every display is owned by the knob and deleted
        with it; nothing pending outlives it.
    */
    class QuartzKnob : public juce::Slider,
                       public juce::ActionBroadcaster,
                       public juce::Label::Listener,
                       public juce::MultiTimer
    {
    public:
        enum DisplayMode
        {
            labelDisplay = 0,     // the value in the label under the knob
            popupDisplay = 1,     // a speech bubble beside the knob
            bubbleDisplay = 2,    // a rounded value tag fading in under (or over) the knob
            noDisplay = 3,        // nothing while touched; no lock items, no "Edit Value"
            faceEditDisplay = 4   // nothing while touched; "Edit Value" types on the face
        };

        static constexpr int labelHeight = 16;

        explicit QuartzKnob (const juce::String& componentName = {});
        ~QuartzKnob() override;

        //==============================================================================
        /** Binds the knob to a parameter (or none) and places it at (x, y),
            drawn from a film strip of numFrames frames. A discrete parameter
            of N > 1 steps gets the interval 1 / (N - 1). */
        void attachParameter (juce::RangedAudioParameter* parameter, const juce::Image& filmStrip,
                              int numFrames, bool horizontalStrip, int x, int y,
                              int displayMode, SliderStyle sliderStyle);

        /** As above, drawn procedurally from the style. */
        void attachParameter (juce::RangedAudioParameter* parameter, const QuartzKnobStyle& style,
                              int x, int y, int displayMode, SliderStyle sliderStyle);

        juce::RangedAudioParameter* getParameter() const noexcept   { return parameter; }

        /** Reads the parameter's value unless a drag is under way; sends nothing. */
        void refreshFromParameter();

        /** Sets the value and shows its text in the label. */
        void setValueWithLabel (double newValue, juce::NotificationType notification);

        //==============================================================================
        void setFilmStrip (const juce::Image& filmStrip, int numFrames, bool horizontalStrip);
        void setStyle (const QuartzKnobStyle& style, bool relayout);
        const QuartzKnobStyle& getStyle() const noexcept            { return style; }
        void setBaseSize (int baseSize);
        bool isProcedural() const noexcept                           { return procedural; }

        /** 1 to 3: the film strip's (or face's) pixels per component pixel. */
        void setScale (int newScale);
        int getScale() const noexcept                                { return scale; }

        int getFrameWidth() const noexcept                           { return frameWidth; }
        int getFrameHeight() const noexcept                          { return frameHeight; }
        /** The film-strip frame that shows the present value. */
        int getFrameIndex();

        //==============================================================================
        void setLocked (bool shouldBeLocked);
        bool isLocked() const noexcept                               { return menu.locked; }
        void setLockable (bool shouldBeLockable);
        bool isLockable() const noexcept                             { return menu.lockable; }
        void setLockDisplay (bool shouldShowLock);
        bool isLockBadgeVisible() const                              { return badge.isVisible(); }

        void setRandomizerLock (bool shouldFollowLock);
        bool hasRandomizerLock() const noexcept                      { return randomizerLock; }
        bool isRandomizerLocked() const noexcept                     { return randomizerLocked; }
        bool hasEditValue() const noexcept                           { return editValueEnabled; }

        void setMidiLearnEnabled (bool shouldOfferMidiLearn)         { menu.midiLearnEnabled = shouldOfferMidiLearn; }
        /** The owner reports the learned controller (-1: none). */
        void setMidiLearnedCC (int controllerNumber);
        void setMenuTargetsGrandparent (bool shouldTarget)           { menu.targetsGrandparent = shouldTarget; }

        /** Rebuilds the menu for the present flags (also done on every opening). */
        void buildContextMenu();
        const QuartzContextMenu& getContextMenu() const noexcept    { return menu; }
        /** Applies a menu result as if it had been chosen. */
        void handleMenuResult (int result);

        //==============================================================================
        void setDisplayMode (int newMode);
        int getDisplayMode() const noexcept                          { return displayMode; }
        void setShowNameWhenIdle (bool shouldShowName);
        void setNameInValue (bool shouldIncludeName)                 { nameInValue = shouldIncludeName; }
        void setLabelFont (const juce::Font& font);
        juce::Label& getValueLabel() noexcept                        { return valueLabel; }

        /** Where the bubbles live: a component of the window instead of the
            knob's own parent. */
        void setBubbleParent (juce::Component* parent);
        /** Added (truncated) to the knob's position when a bubble is placed. */
        void setBubbleOffset (float x, float y);
        void setFadeFactor (float opacity)                           { fadeFactor = opacity; }
        void setPopupMetrics (int distanceFromKnob, int arrowLength);
        void setPopupPlacement (int bubblePlacementFlags)            { popupPlacement = bubblePlacementFlags; }
        void setEditBubbleWidth (int width)                          { editBubbleWidth = width; }
        void setBubbleOnHover (bool shouldShowOnHover)               { bubbleOnHover = shouldShowOnHover; }
        void setBubbleKnobSuppressed (bool shouldSuppress);
        bool isBubbleKnobSuppressed() const noexcept                 { return bubbleSuppressed; }
        void setLeftHanded (bool shouldSwapButtons)                  { leftHanded = shouldSwapButtons; }
        bool isLeftHanded() const noexcept                           { return leftHanded; }

        //==============================================================================
        /** The edit-value bubble (or typing on the face, in mode 4). */
        void openEditBubble();
        /** Closes the edit bubble after the delay, or at once. */
        void closeEditBubble (int delayMs, bool now = false);
        /** The window's click on the panel: closes the edit bubble in 100 ms. */
        void hidePopup();
        bool isTypingOnFace() const noexcept                         { return typingOnFace; }

        juce::Component* getPopupComponent() const noexcept;
        juce::Component* getBubbleKnobComponent() const noexcept;
        juce::Component* getEditBubbleComponent() const noexcept;
        /** The edit bubble's text field (null until the bubble exists). */
        juce::TextEditor* getEditBubbleField() const noexcept;

        //==============================================================================
        juce::String getTextFromValue (double value) override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void moved() override;
        void parentHierarchyChanged() override;
        void visibilityChanged() override;
        void lookAndFeelChanged() override;
        void enablementChanged() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

        void labelTextChanged (juce::Label*) override;
        void editorHidden (juce::Label*, juce::TextEditor&) override;

        void timerCallback (int timerId) override;

        /** The displays; defined with the knob. */
        class PopupDisplayComponent;
        class QuartzBubbleKnob;
        class QuartzBubbleEditValueKnob;

    protected:
        void startedDragging() override;
        void stoppedDragging() override;
        void valueChanged() override;

    private:
        enum TimerId { hoverLabelTimer = 0 };

        void initialiseRange();
        void updateFrameSize();
        void updateLabelVisibility();
        void layout();
        void applyBadgeRule();
        juce::String getValueText();
        juce::String getNameText() const;
        void showValueInLabel();
        void showNameOrValueInLabel();
        bool isMouseOverKnobOrLabel() const;
        juce::Rectangle<float> getFaceArea() const;
        juce::Rectangle<float> getFaceTextArea() const;
        void paintFaceText (juce::Graphics&, juce::Rectangle<float> area);
        juce::Component& getBubbleHome();
        void showPopupDisplay();
        void showBubbleKnob (bool fast);
        void startPopupTimer (int ms);
        void startBubbleKnobTimer (int ms);
        void closeOpenEditBubble (int delayMs);
        void showContextMenu();
        void startTypingOnFace();
        void finishTypingOnFace();
        /** Sets the value from text in one gesture; returns false without a parameter. */
        void setValueFromText (const juce::String& text);
        void endGestureIfOpen();

        // The parameter and its host gestures.
        juce::RangedAudioParameter* parameter = nullptr;
        int dragDepth = 0;
        bool gestureOpen = false;

        // Drawing.
        int scale = 1;
        juce::Image filmStrip;
        int numFrames = 0;
        bool horizontalStrip = false;
        int frameWidth = 0, frameHeight = 0;
        bool procedural = false;
        QuartzKnobStyle style;
        juce::Font faceFont;
        float faceFontHeight = -1.0f;
        bool mouseIsOver = false;

        // Value label and its layout.
        juce::Label valueLabel;
        juce::Font valueFont;
        float labelXOffset = 0.0f;
        int labelX = 0, extraHeight = 0;
        juce::Point<int> position;
        bool showNameWhenIdle = false, nameInValue = false;
        int displayMode = popupDisplay;

        // Lock and menu.
        QuartzContextMenu menu { *this };
        QuartzLockBadge badge;
        bool lockDisplay = true;
        bool randomizerLock = false, randomizerLocked = false;
        bool editValueEnabled = false;

        // Value displays.
        juce::Component::SafePointer<juce::Component> bubbleParent;
        float bubbleOffsetX = 0.0f, bubbleOffsetY = 0.0f;
        float fadeFactor = 0.95f;
        int popupDistance = 10, popupArrowLength = 15;
        int popupPlacement = 15;
        int editBubbleWidth = 0;
        bool bubbleOnHover = false, bubbleSuppressed = false;
        bool mouseIsDown = false;
        bool sliderPressed = false;   // the present press went to the slider
        bool leftHanded = false;
        bool typingOnFace = false;

        std::unique_ptr<PopupDisplayComponent> popup;
        std::unique_ptr<QuartzBubbleKnob> bubbleKnob;
        std::unique_ptr<QuartzBubbleEditValueKnob> editBubble;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuartzKnob)
    };
}
