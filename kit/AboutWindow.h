#pragma once

#include "kit/QuartzSmallWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The About panel: a light rounded panel in the middle of the editor with
    the maker's logo, the product name, the version and the credits. A click
    outside the logo closes it; clicking the logo again and again brings up
    a bubble whose text changes.

    The owner keeps it sized to the whole editor and hidden until showAbout.
*/
class AboutWindow : public juce::Component
{
public:
    AboutWindow();
    ~AboutWindow() override;

    /** Fades the panel in; clickLimit outside clicks close it again. */
    void showAbout (int clickLimit);
    void hideAbout();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Panel position and size in the window. */
    juce::Rectangle<int> getPanelBounds() const   { return { panelX, panelY, panelWidth, panelHeight }; }
    const quartz::QuartzBubble& getBubble() const { return bubble; }
    int getLogoClickCount() const noexcept        { return logoClickCount; }

    static constexpr const char* bubbleText = "You are uncommonly curious!";
    static constexpr int fadeMilliseconds = 35;

    /** The bubble's text after the given number of logo clicks; null for a
        count that does not change it. */
    static const char* bubbleTextForClick (int count);

private:
    void layOut();
    void layOutLabel (juce::Label&, int y, int height, const juce::Font&, const juce::String& text);
    bool isInLogoStrip (juce::Point<int>) const;

    std::unique_ptr<juce::Drawable> logo;
    juce::Label productName, versionLine;
    std::array<juce::Label, 4> headings, texts;
    juce::Label makerBlock;
    quartz::QuartzBubble bubble;
    juce::ComponentAnimator animator;
    int panelWidth = 240, panelHeight = 360;
    int panelX = 1, panelY = 1;
    int logoClickCount = 0;
    int outsideClickCount = 0;
    int clickLimit = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
