/*
 * Shows a fading credits panel and counts the clicks made on it. showAbout lays everything out
 * afresh, fades the window in and sets both click counters to zero. From then on mouseDown sorts a
 * click into one of three places: the bubble, the logo strip or anywhere else. Logo clicks drive
 * the bubble, while the others count towards clickLimit and the fade-out. layOut and paint only
 * read panelX and panelY, so resized has to run first for the panel to be centred.
 */
#include "kit/AboutWindow.h"
#include "kit/QuartzLookAndFeel.h"

#include "BinaryData.h"

namespace
{
    const juce::Colour panelColour { 0xffd2d2d2 };

    // Offsets from the panel's top. isInLogoStrip leaves out the first and includes the last, so
    // rows 11 to 59 count as the logo.
    constexpr int logoStripTop = 10, logoStripBottom = 59;

    // layOut joins these around the version and adds the closing bracket itself: version X gives
    // "Version X (CLAP, Linux 64-bit)".
    const char* const versionLeadIn = "Version ";
    const char* const versionFormat = " (CLAP";
    const char* const versionSystem = ", Linux 64-bit";

    const char* const headingTexts[] = { "Concept and Sound", "Development", "Built With", "Thanks" };
    const char* const creditTexts[] = { "The Harborline team", "Made in-house at Harborline",
                                        "JUCE and the CLAP standard", "Everyone who tried the betas" };
    const char* const makerText = "Harborline makes audio tools\nfor people who listen closely.";
}

//==============================================================================
AboutWindow::AboutWindow()
{
    setAlwaysOnTop (true);

    for (auto* label : { &productName, &versionLine, &makerBlock })
        addAndMakeVisible (*label);

    for (size_t i = 0; i < headings.size(); ++i)
    {
        addAndMakeVisible (headings[i]);
        addAndMakeVisible (texts[i]);
    }

    addChildComponent (bubble);
    // The bubble receives its own clicks, so listening to it is what brings them to mouseDown as
    // well.
    bubble.addMouseListener (this, true);
}

AboutWindow::~AboutWindow()
{
    bubble.removeMouseListener (this);
}

//==============================================================================
const char* AboutWindow::bubbleTextForClick (int count)
{
    switch (count)
    {
        case 6:  return "Still here? The logo does nothing else.";
        case 8:  return "Really, nothing else.";
        case 10: return "Fine. Keep clicking, then.";
        case 38: return "You have clicked the logo 38 times.";
        case 42: return "42: that is the answer.";
        default: return nullptr;
    }
}

void AboutWindow::showAbout (int newClickLimit)
{
    // Also puts the bubble's text back to bubbleText, in case earlier logo clicks had changed it.
    layOut();
    animator.fadeIn (this, fadeMilliseconds);
    clickLimit = newClickLimit;
    logoClickCount = 0;
    outsideClickCount = 0;
    bubble.fadeOut();
}

void AboutWindow::hideAbout()
{
    if (getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMilliseconds);
}

//==============================================================================
void AboutWindow::resized()
{
    panelX = (getWidth() - panelWidth) / 2;
    panelY = (getHeight() - panelHeight) / 2;
    layOut();
}

void AboutWindow::layOutLabel (juce::Label& label, int y, int height, const juce::Font& font, const juce::String& text)
{
    label.setBounds (panelX, y, panelWidth, height);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    // Labels let clicks through to the window; otherwise a click on the credits would not count
    // towards closing.
    label.setInterceptsMouseClicks (false, false);
    label.setText (text, juce::dontSendNotification);
}

void AboutWindow::layOut()
{
    const auto px = panelX, py = panelY, pw = panelWidth;

    // Each layout makes a new drawable, and assigning it deletes the one before. With a null
    // result the rest of the panel is still laid out.
    logo = quartz::QuartzLookAndFeel::copyDrawable (*this, BinaryData::harborlinelogo_svg, BinaryData::harborlinelogo_svgSize,
                                                    findColour (juce::Label::textColourId));

    if (logo != nullptr)
    {
        logo->setTransformToFit (juce::Rectangle<int> (px, py + 11, pw, 48).toFloat(), juce::RectanglePlacement::centred);
        addAndMakeVisible (*logo);
        logo->setInterceptsMouseClicks (false, false);
        logo->toBack();
    }

    const auto heading = quartz::kitFont (14.0f, true), text = quartz::kitFont (14.0f);

    layOutLabel (productName, py + 73, 20, quartz::kitFont (16.0f, true), JucePlugin_Name);
    layOutLabel (versionLine, py + 93, 20, quartz::kitFont (12.0f),
                 juce::String (versionLeadIn) + JucePlugin_VersionString + versionFormat + versionSystem + ")");

    auto headingY = py + 125, textY = py + 141;

    for (size_t i = 0; i < headings.size(); ++i)
    {
        layOutLabel (headings[i], headingY, 22, heading, headingTexts[i]);
        layOutLabel (texts[i], textY, 22, text, creditTexts[i]);
        headingY += 45;
        textY += 45;
    }

    // After four rows textY is 141 + 4 * 45 = 321 below the panel's top, so the block starts at
    // 321 - 45 + 32 = 308 and ends at 350, inside the panel's 360.
    layOutLabel (makerBlock, textY - 45 + 32, 42, text, makerText);

    bubble.setBounds (px + 15, py + 78, pw - 30, 38);
    bubble.setFont (text);
    bubble.setText (bubbleText);
    bubble.toFront (false);
}

//==============================================================================
void AboutWindow::paint (juce::Graphics& g)
{
    // Inset by one pixel so that the outline, drawn centred on this edge, stays within the panel's
    // bounds.
    const auto panel = juce::Rectangle<int> (panelX + 1, panelY + 1, panelWidth - 2, panelHeight - 2).toFloat();

    g.setColour (panelColour.withAlpha (0.95f));
    g.fillRoundedRectangle (panel, 9.0f);
    g.setColour (panelColour.darker (0.4f).withAlpha (0.45f));
    g.drawRoundedRectangle (panel, 9.0f, 1.0f);
}

bool AboutWindow::isInLogoStrip (juce::Point<int> position) const
{
    return position.x >= panelX && position.x <= panelX + panelWidth
        && position.y > panelY + logoStripTop && position.y <= panelY + logoStripBottom;
}

void AboutWindow::mouseDown (const juce::MouseEvent& event)
{
    // A click on the showing bubble fades it out in the bubble's own
    // mouseDown; one where the hidden bubble would be does nothing.
    const auto position = event.getEventRelativeTo (this).getPosition();

    if (event.eventComponent == &bubble || bubble.getBounds().contains (position))
        return;

    if (isInLogoStrip (position))
    {
        ++logoClickCount;

        // Clicks 1 to 3 only count, click 4 shows the bubble, click 5 changes nothing and click 6
        // replaces the text.
        if (logoClickCount == 4)
        {
            bubble.fadeIn();
            bubble.sendChangeMessage();
        }
        else if (auto* text = bubbleTextForClick (logoClickCount))
        {
            bubble.setText (text);
        }

        return;
    }

    ++outsideClickCount;

    // With a limit of 1 the first outside click closes the panel, with 3 the third. The alpha test
    // avoids starting a fade on a window that is already transparent.
    if (outsideClickCount >= clickLimit && getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMilliseconds);
}
