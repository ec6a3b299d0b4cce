#pragma once

#include "kit/QuartzContextMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quartz
{
    /** The two-state image button of the panels and the top bar, optionally
        bound to a boolean parameter, with the lock badge and context menu.

        A bound toggle writes its parameter itself, in one host gesture per
        change (a click or a wheel step); a momentary button writes 1 on the
        press and 0 shortly after the release. Owners listen for clicks to
        act, not to write the parameter again.

        A push button (clicking does not toggle it) shows its on image while
        pressed and for 80 ms after the release. Message thread only; nothing
        pending outlives the button.
    */
    class QuartzButton : public juce::ImageButton,
                         public juce::ActionBroadcaster,
                         public juce::Timer
    {
    public:
        static constexpr int pushReleaseMs = 80, momentaryReleaseMs = 100;

        explicit QuartzButton (const juce::String& componentName = {});
        ~QuartzButton() override;

        /** A toggle bound to a parameter (or none) at (x, y), sized by its images. */
        void placeButton (juce::RangedAudioParameter* parameter, const juce::Image& offImage,
                          const juce::Image& onImage, int x, int y);
        /** A push button with a click listener (or none). */
        void placeButton (const juce::Image& offImage, const juce::Image& onImage, int x, int y,
                          juce::Button::Listener* listener);

        void setImages (const juce::Image& offImage, const juce::Image& onImage, bool relayout, float opacity = 1.0f);
        void addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener);

        juce::RangedAudioParameter* getParameter() const noexcept   { return parameter; }
        /** Toggle state from the parameter (value above 0.5); sends nothing. */
        void refreshFromParameter();

        /** 1 to 3; other values count as 1. */
        void setScale (int newScale);
        int getScale() const noexcept                   { return scale; }
        int getImageWidth() const noexcept              { return imageWidth; }
        int getImageHeight() const noexcept             { return imageHeight; }

        void setMomentary (bool shouldBeMomentary);
        bool isMomentary() const noexcept               { return momentary; }
        void setLeftHanded (bool shouldSwapButtons)     { leftHanded = shouldSwapButtons; }
        bool isLeftHanded() const noexcept              { return leftHanded; }

        //==============================================================================
        /** Marks the button locked (or not) and applies the badge rule. */
        void setLocked (bool shouldBeLocked);
        bool isLocked() const noexcept                  { return menu.locked; }
        void setLockable (bool shouldBeLockable);
        bool isLockable() const noexcept                { return menu.lockable; }
        bool isLockBadgeVisible() const                 { return badge.isVisible(); }
        QuartzLockBadge& getLockBadge() noexcept        { return badge; }

        void setMidiLearnEnabled (bool shouldOfferMidiLearn)   { menu.midiLearnEnabled = shouldOfferMidiLearn; }
        void setMidiLearnedCC (int controllerNumber);

        void buildContextMenu()                         { menu.buildForButton(); }
        const QuartzContextMenu& getContextMenu() const noexcept  { return menu; }
        void handleMenuResult (int result);

        //==============================================================================
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void visibilityChanged() override;
        void lookAndFeelChanged() override;
        void moved() override;
        void parentHierarchyChanged() override;
        bool keyPressed (const juce::KeyPress&) override    { return false; }
        void timerCallback() override;

    protected:
        void clicked() override;
        void layout();
        /** Two blank images of the given size, for the subclasses that draw themselves. */
        void setBlankImages (int width, int height);

    private:
        void applyBadgeRule();
        void showContextMenu();
        void releaseMomentary();
        void writeParameter (float value);

        juce::RangedAudioParameter* parameter = nullptr;
        int scale = 1;
        int imageWidth = 1, imageHeight = 1;
        bool momentary = false, momentaryPressed = false;
        // The last press was a plain one, not a menu click (the secondary button or Ctrl).
        bool primaryPress = false;
        bool leftHanded = false;

        QuartzContextMenu menu { *this };
        QuartzLockBadge badge;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuartzButton)
    };

    //==============================================================================
    /** A sliding switch drawn procedurally. */
    class QuartzSwitch : public QuartzButton
    {
    public:
        explicit QuartzSwitch (const juce::String& componentName = {});

        void placeSwitch (juce::RangedAudioParameter* parameter, int x, int y, int width, int height);
        void placeSwitch (int x, int y, int width, int height, juce::Button::Listener* listener);
        void setSwitchSize (int width, int height, bool relayout);

        void setOffThumbColour (juce::Colour);
        void setOnThumbColour (juce::Colour);
        void setInnerTrackColour (juce::Colour);
        void setOuterTrackColour (juce::Colour);
        void setColours (juce::Colour offThumb, juce::Colour onThumb, juce::Colour innerTrack);
        void setBevel (bool shouldDrawBevel);

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        int switchWidth = 38, switchHeight = 21;
        juce::Colour offThumb { 0xffc7bcab }, onThumb { 0xff8f9f6e };
        juce::Colour innerTrack { 0xff181914 }, outerTrack { 0xff050505 };
        bool bevel = true;
    };

    //==============================================================================
    /** A round push button with one of five icons, drawn procedurally. */
    class QuartzCircularButton : public QuartzButton
    {
    public:
        enum Icon { powerIcon = 0, recordIcon, saturationIcon, diamondIcon, playStopIcon };

        explicit QuartzCircularButton (const juce::String& componentName = {});

        void placeCircularButton (juce::RangedAudioParameter* parameter, int x, int y, int iconKind, int diameter);
        void placeCircularButton (int x, int y, int iconKind, int diameter, juce::Button::Listener* listener);
        void setDiameter (int newDiameter, bool relayout);
        int getDiameter() const noexcept            { return diameter; }
        void setIconKind (int kind);
        void setAccentColour (juce::Colour);
        void clearAccentColour();

        /** At least 18 and odd: an even diameter gains a pixel, so the icon has a centre pixel. */
        static int legalDiameter (int requested);

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        void paintIcon (juce::Graphics&, juce::Rectangle<float> area, float d, bool on, float alpha);

        int diameter = 20;
        int iconKind = powerIcon;
        juce::Colour accent { 0xfff6b36d };
        bool hasAccent = false;
    };
}
