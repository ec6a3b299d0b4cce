#pragma once

#include "kit/QuartzKnob.h"

namespace quartz
{
    /** The speech bubble of display mode 1. Deleted by its own timer. */
    class QuartzKnob::PopupDisplayComponent : public juce::BubbleComponent,
                                              private juce::Timer
    {
    public:
        explicit PopupDisplayComponent (QuartzKnob& owner);

        void setText (const juce::String& newText);
        const juce::String& getText() const noexcept   { return text; }
        void startHideTimer (int ms)                    { startTimer (ms); }
        bool isHideTimerRunning() const                 { return isTimerRunning(); }

        void getContentSize (int& width, int& height) override;
        void paintContent (juce::Graphics&, int width, int height) override;

    private:
        void timerCallback() override;

        QuartzKnob& owner;
        juce::Font font;
        juce::String text;
    };

    //==============================================================================
    /** A rounded bubble that fades in to the knob's fade factor and out again
        after its timer; the base of the bubble knob and the edit bubble. */
    class QuartzFadingBubble : public juce::Component,
                               protected juce::Timer,
                               private juce::ChangeListener
    {
    public:
        explicit QuartzFadingBubble (QuartzKnob& owner);
        ~QuartzFadingBubble() override;

        /** Shows the bubble, fading in over the given time; a bubble that is
            fading out comes back. */
        void fadeIn (float targetAlpha, int ms);
        /** Fades out now over the given time, then hides. */
        void fadeOut (int ms);
        void startHideTimer (int ms)            { startTimer (ms); }
        void stopHideTimer()                    { stopTimer(); }
        bool isHideTimerRunning() const         { return isTimerRunning(); }
        bool isFadingOut() const noexcept       { return fadingOut; }

    protected:
        void paintBackground (juce::Graphics&);
        void timerCallback() override           { stopTimer(); fadeOut (300); }

        QuartzKnob& owner;

    private:
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

        juce::ComponentAnimator animator;
        bool fadingOut = false;
    };

    //==============================================================================
    /** The value tag of display mode 2, under (or, with an offset, over) the knob. */
    class QuartzKnob::QuartzBubbleKnob : public QuartzFadingBubble
    {
    public:
        explicit QuartzBubbleKnob (QuartzKnob& owner);

        void setText (const juce::String& newText)      { text = newText; repaint(); }
        const juce::String& getText() const noexcept    { return text; }
        const juce::Font& getFont() const noexcept      { return font; }

        void paint (juce::Graphics&) override;

    private:
        juce::Font font;
        juce::String text;
    };

    //==============================================================================
    /** The small bubble with a text field in which a value is typed. */
    class QuartzKnob::QuartzBubbleEditValueKnob : public QuartzFadingBubble,
                                                  private juce::TextEditor::Listener
    {
    public:
        static constexpr int height = 28, maximumTextLength = 12;

        explicit QuartzBubbleEditValueKnob (QuartzKnob& owner);
        ~QuartzBubbleEditValueKnob() override;

        juce::TextEditor& getField() noexcept           { return field; }
        void showText (const juce::String& text);

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        void textEditorReturnKeyPressed (juce::TextEditor&) override;
        void textEditorEscapeKeyPressed (juce::TextEditor&) override;
        void textEditorFocusLost (juce::TextEditor&) override;

        juce::TextEditor field;
    };
}
