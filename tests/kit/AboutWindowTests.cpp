/*
 * Drives the about window with simulated mouse clicks and checks where the panel sits, how the
 * bubble's text follows the number of logo clicks, when outside clicks close the window and what
 * gets painted. The fixture shows the window and waits until it is opaque before each test. Its
 * click helper also runs the pending messages, so a test can look at the state straight
 * afterwards. Fades take real time, and tests pump the message loop where they need one finished.
 */
#include "support/TestEnvironment.h"
#include "support/WidgetTestSupport.h"

#include "kit/AboutWindow.h"
#include "kit/QuartzLookAndFeel.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
// JUCE delivers change messages through the message loop and merges those sent before it runs. The
// count is therefore only meaningful after pumping, which click does.
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

struct About : public ::testing::Test
{
    void SetUp() override
    {
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (850, 670);
        // The argument is the number of outside clicks needed to close the window: one here, two
        // in the test that shows it again.
        window.showAbout (1);
        ASSERT_TRUE (corvex::test::pumpUntil ([this] { return window.getAlpha() >= 1.0f; }));
    }

    // The window must let go of the look and feel before that object is destroyed.
    void TearDown() override { window.setLookAndFeel (nullptr); }

    // Both targets are offsets from the panel, so they follow it when the window is resized. At
    // 850 by 670 the logo is clicked at (425, 185) and the bubble at (425, 250).
    juce::Point<int> logo() const    { return window.getPanelBounds().getPosition() + juce::Point<int> (120, 30); }
    juce::Point<int> bubble() const  { return window.getPanelBounds().getPosition() + juce::Point<int> (120, 95); }
    juce::Point<int> outside() const { return { 20, 20 }; }

    void click (juce::Point<int> where)
    {
        corvex::test::clickAt (window, where);
        EXPECT_TRUE (corvex::test::pumpPending());
    }

    // Declared before the window so that it is destroyed after it.
    quartz::QuartzLookAndFeel lookAndFeel;
    AboutWindow window;
};
} // namespace

TEST_F (About, PanelIsCentred)
{
    // (850 - 240) / 2 = 305 and (670 - 360) / 2 = 155.
    EXPECT_EQ (window.getPanelBounds(), juce::Rectangle<int> (305, 155, 240, 360));
    EXPECT_TRUE (quartz::isFadedIn (window));
}

TEST_F (About, LogoClickSequence)
{
    // The state expected once the total number of logo clicks has reached the given count. Rows
    // must be in rising order, because the loop only adds the clicks still missing.
    struct Step { int click; bool bubbleShows; const char* text; };
    // A text stays until the next count that has its own: click 7 still shows the text of 6, and
    // click 37 that of 10. The bubble first appears at click 4.
    const Step steps[] = {
        { 3, false, AboutWindow::bubbleText },
        { 4, true, AboutWindow::bubbleText },
        { 5, true, AboutWindow::bubbleText },
        { 6, true, AboutWindow::bubbleTextForClick (6) },
        { 7, true, AboutWindow::bubbleTextForClick (6) },
        { 8, true, AboutWindow::bubbleTextForClick (8) },
        { 10, true, AboutWindow::bubbleTextForClick (10) },
        { 37, true, AboutWindow::bubbleTextForClick (10) },
        { 38, true, AboutWindow::bubbleTextForClick (38) },
        { 42, true, AboutWindow::bubbleTextForClick (42) },
    };

    ChangeCounter changes;
    // Adding a listener needs a non-const bubble, while the getter hands out a const one.
    auto& theBubble = const_cast<quartz::QuartzBubble&> (window.getBubble());
    theBubble.addChangeListener (&changes);

    for (auto& step : steps)
    {
        while (window.getLogoClickCount() < step.click)
            click (logo());

        if (step.click == 4)
        {
            // Later clicks should meet a bubble that is fully visible, so its fade-in is allowed
            // to finish here.
            ASSERT_TRUE (corvex::test::pumpUntil ([&] { return theBubble.getAlpha() >= 1.0f; }));
        }
        EXPECT_EQ (quartz::isFadedIn (theBubble), step.bubbleShows) << "after click " << step.click;
        EXPECT_EQ (theBubble.getText(), juce::String (step.text)) << "after click " << step.click;
        EXPECT_TRUE (quartz::isFadedIn (window)) << "logo clicks never close the window";
    }

    // Changing the text at clicks 6, 8, 10, 38 and 42 sends no further message.
    EXPECT_EQ (changes.count, 1) << "the bubble's appearance is announced";

    click (bubble());
    EXPECT_FALSE (quartz::isFadedIn (theBubble)) << "a click on the bubble fades it out";
    EXPECT_TRUE (quartz::isFadedIn (window));
    EXPECT_EQ (changes.count, 2);

    // The spot lies inside the panel, so this does not count as an outside click either.
    click (bubble());
    EXPECT_TRUE (quartz::isFadedIn (window)) << "a click where the hidden bubble was does nothing";
    EXPECT_EQ (changes.count, 2);
    theBubble.removeChangeListener (&changes);
}

TEST_F (About, OutsideClickClosesAndShowingAgainStartsOver)
{
    // These two clicks give the counter something to lose when the window is shown again.
    click (logo());
    click (logo());
    click (outside());
    EXPECT_FALSE (quartz::isFadedIn (window));

    window.showAbout (2);
    ASSERT_TRUE (corvex::test::pumpUntil ([this] { return window.getAlpha() >= 1.0f; }));
    EXPECT_EQ (window.getLogoClickCount(), 0);
    click (outside());
    EXPECT_TRUE (quartz::isFadedIn (window)) << "a limit of two needs two clicks";
    click (outside());
    EXPECT_FALSE (quartz::isFadedIn (window));
}

TEST_F (About, ResizingRecentresAndResetsTheBubble)
{
    // Six clicks are needed because the text of the fourth and fifth is still the initial one, and
    // a reset to it could not be seen.
    for (int i = 0; i < 6; ++i)
        click (logo());

    ASSERT_NE (window.getBubble().getText(), AboutWindow::bubbleText);
    window.setSize (600, 500);
    EXPECT_EQ (window.getPanelBounds(), juce::Rectangle<int> (180, 70, 240, 360));
    EXPECT_EQ (window.getBubble().getText(), AboutWindow::bubbleText);
    // The bubble is centred in the panel: 180 + (240 - 210) / 2 = 195. Its top is 78 below the
    // panel's top at 70.
    EXPECT_EQ (window.getBubble().getBounds(), juce::Rectangle<int> (195, 148, 210, 38));
}

TEST_F (About, PaintsThePanelOverTheEditor)
{
    auto background = juce::ImageFileFormat::loadFrom (BinaryData::background_png, (size_t) BinaryData::background_pngSize);
    ASSERT_TRUE (background.isValid());

    juce::Image picture (juce::Image::ARGB, 850, 670, true);
    {
        juce::Graphics g (picture);
        g.drawImage (background, picture.getBounds().toFloat());
        window.paintEntireComponent (g, false);
    }

    const auto panel = window.getPanelBounds();
    // Panel grey at 95 % over black: 210 * 0.95 is about 200 per channel. The comparison allows a
    // distance of 2 for rounding in the blend.
    const auto fill = juce::Colours::black.overlaidWith (juce::Colour (0xffd2d2d2).withAlpha (0.95f));
    // A plain black ground makes the expected colours computable. The picture over the skin is
    // only written out to be looked at.
    juce::Image bare (juce::Image::ARGB, 850, 670, true);
    {
        juce::Graphics g (bare);
        g.fillAll (juce::Colours::black);
        window.paintEntireComponent (g, false);
    }

    EXPECT_LE (corvex::test::colourDistance (bare.getPixelAt (panel.getX() + 10, panel.getY() + 118), fill), 2);
    EXPECT_EQ (bare.getPixelAt (panel.getX() - 5, panel.getY() + 100), juce::Colours::black) << "nothing outside the panel";

    // Counts pixels near the label colour in a strip 48 rows high across the panel. The limit of
    // 40 lets in partly blended edge pixels.
    int logoInk = 0;
    for (int x = panel.getX(); x < panel.getRight(); ++x)
        for (int y = panel.getY() + 11; y < panel.getY() + 59; ++y)
            logoInk += corvex::test::colourDistance (bare.getPixelAt (x, y), juce::Colour (0xff202020)) < 40 ? 1 : 0;
    EXPECT_GT (logoInk, 100) << "the logo is drawn in the label colour";

    EXPECT_TRUE (corvex::test::writePicture (picture, "kit-widgets/about-window.png"));

    // The fourth click is the one that brings up the bubble.
    for (int i = 0; i < 4; ++i)
        click (logo());
    ASSERT_TRUE (corvex::test::pumpUntil ([this] { return window.getBubble().getAlpha() >= 1.0f; }));

    juce::Image withBubble (juce::Image::ARGB, 850, 670, true);
    {
        juce::Graphics g (withBubble);
        g.drawImage (background, withBubble.getBounds().toFloat());
        window.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (corvex::test::writePicture (withBubble, "kit-widgets/about-window-bubble.png"));
}
