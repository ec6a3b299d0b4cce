#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace quartz
{
    /** The kit's Open Sans faces at a given height; a plain juce::Font would
        resolve through the process's default look-and-feel instead. */
    juce::Font kitFont (float height, bool bold = false);

    /** True while a component faded in by a ComponentAnimator can be seen. */
    bool isFadedIn (const juce::Component&);

    //==============================================================================
    /** A label that can be clicked: onClick runs after the label's own
        mouseDown, and the pointer becomes a hand while onClick is set. */
    class QuartzLabel : public juce::Label
    {
    public:
        using juce::Label::Label;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;

        std::function<void()> onClick;
    };

    //==============================================================================
    /** The veil with a waiting word and running dots shown while the panel
        is rebuilt. The owner starts its timer (350 ms) and hides it again. */
    class LoadingOverlay : public juce::Component,
                           public juce::Timer
    {
    public:
        LoadingOverlay() = default;

        void paint (juce::Graphics&) override;
        void timerCallback() override;

        const juce::String& getDots() const noexcept  { return dots; }

        static constexpr const char* waitingWord = "Loading";

    private:
        juce::String dots;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingOverlay)
    };

    //==============================================================================
    /** The colours and corner of a framed rounded box. */
    struct BoxStyle
    {
        int cornerSize = 3;
        juce::Colour fill, outline, lowerOutline;

        void paint (juce::Graphics&, int width, int height) const;
    };

    /** A framed rounded box of the top bar. */
    class QuartzTopBox : public juce::Component
    {
    public:
        QuartzTopBox() = default;
        QuartzTopBox (int cornerSize, juce::Colour fill, juce::Colour outline, juce::Colour lowerOutline);

        void setColours (juce::Colour fill, juce::Colour outline, juce::Colour lowerOutline);
        void paint (juce::Graphics&) override;

        BoxStyle style;
    };

    /** The same framed box, with an animator of its own to fade it in and out. */
    class RoundedBox : public QuartzTopBox
    {
    public:
        using QuartzTopBox::QuartzTopBox;

        juce::ComponentAnimator animator;
    };

    //==============================================================================
    /** A text bubble that fades out when clicked. It starts hidden and
        transparent; its owner fades it in with its animator. A change
        message goes out whenever a click starts the fade-out. */
    class QuartzBubble : public juce::Component,
                         public juce::ChangeBroadcaster
    {
    public:
        QuartzBubble();

        void setText (const juce::String&);
        const juce::String& getText() const noexcept   { return text; }
        void setFont (const juce::Font&);
        const juce::Font& getFont() const noexcept     { return font; }

        /** The speech-bubble shape: body area and arrow tip in the bubble's
            own coordinates. */
        void setArrow (bool on, juce::Rectangle<float> bodyArea = {}, juce::Point<float> tip = {});

        void fadeIn();
        /** Fades out and sends the change message, when the bubble shows. */
        void fadeOut();

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

        juce::ComponentAnimator animator;

        static constexpr int fadeMilliseconds = 300;

    private:
        juce::Font font;
        juce::String text;
        bool arrowOn = false;
        juce::Rectangle<float> bodyArea;
        juce::Point<float> arrowTip;
    };

    //==============================================================================
    namespace Dialogs
    {
        /** Asks an OK / Cancel question in JUCE's alert box, asynchronously,
            and runs onOk when OK closes it. The box belongs to the associated
            component: when that component is gone by the time the box
            closes, nothing runs. Returns the box (null if none came up). */
        juce::Component* confirm (juce::Component* associatedComponent, const juce::String& message,
                                  const juce::String& title, std::function<void()> onOk);

        /** Says something in JUCE's alert box with a warning icon and one OK
            button, asynchronously. Returns the box (null if none came up). */
        juce::Component* alert (juce::Component* associatedComponent, const juce::String& title,
                                const juce::String& message);

        /** The boxes an owner has open. Destroying it closes those still
            open at once, as Cancel would: their handlers get 0. An editor
            keeps one, so that no box of it outlives it on the desktop, or
            blocks the next editor as a modal window. */
        class OpenBoxes
        {
        public:
            OpenBoxes() = default;
            ~OpenBoxes();

            /** Keeps a box (null is ignored); boxes closed meanwhile drop out. */
            void add (juce::Component* box);

        private:
            std::vector<juce::Component::SafePointer<juce::Component>> boxes;

            JUCE_DECLARE_NON_COPYABLE (OpenBoxes)
        };

        /** The handler confirm gives the box: runs onOk for a result other
            than 0 while the owner still exists. */
        std::function<void (int)> makeConfirmHandler (juce::Component* owner, std::function<void()> onOk);
    }
}
