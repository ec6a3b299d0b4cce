/*
 * Checks the panel's layout and the way its controls and parameters drive each other. Each test
 * builds its own EditorRig, takes the window from it, and then either sets parameters or clicks,
 * reading the result back from the components or the parameters. The order of the two tables is
 * part of what is tested: row i stands for knob i, but for button i + 1, because Bypass leads the
 * button list. The fixed indices 9 and 10 used further down rest on that same order. Changes made
 * through a parameter reach the widgets with the refresh timer, so the message loop must run
 * before they are checked.
 */
#include "EditorTestSupport.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

using corvex::test::EditorRig;
using P = CorvexProcessor;

namespace
{
    // One row of the expected layout: the parameter's display name and the control's bounds
    // relative to the window.
    struct Expected
    {
        const char* parameter;
        int x, y, w, h;
    };

    // Where the panel puts every control, in design pixels: the faders'
    // strips show 126 x 502 frames and the knobs' 80 x 80 frames at half
    // size, the switches their skins at half size.
    const Expected knobTable[] = {
        { "Gyrofane Speed", 114, 316, 63, 251 }, { "Gyrofane Depth", 183, 316, 63, 251 },
        { "Dry", 291, 316, 63, 251 },            { "Echo", 360, 316, 63, 251 },
        { "Tone", 430, 316, 63, 251 },           { "Swell", 499, 316, 63, 251 },
        { "Input", 606, 316, 63, 251 },          { "Output", 675, 316, 63, 251 },
        { "Base Delay", 197, 103, 40, 40 },      { "Slew Time", 279, 103, 40, 40 },
        { "Dark Factor", 361, 103, 40, 40 },     { "Noise Level", 443, 103, 40, 40 },
        { "Aliasing", 525, 103, 40, 40 },
    };

    // In button-list order, after the bypass switch of the top bar.
    const Expected buttonTable[] = {
        { "Echo 1", 183, 260, 50, 43 },  { "Echo 2", 228, 260, 50, 43 },
        { "Echo 3", 273, 260, 50, 43 },  { "Echo 4", 318, 260, 50, 43 },
        { "Swell 1", 491, 260, 50, 43 }, { "Swell 2", 536, 260, 50, 43 },
        { "Swell 3", 581, 260, 50, 43 }, { "Swell 4", 626, 260, 50, 43 },
        { "Mode", 115, 104, 37, 57 },    { "Delay Sync", 180, 94, 20, 20 },
        { "Noise Envelope", 426, 94, 20, 20 }, { "Stereo", 610, 104, 37, 57 },
        { "Send", 686, 108, 50, 43 },
    };
}

TEST (Panel, EveryControlStandsWhereTheDesignPutsItBoundToItsParameter)
{
    EditorRig rig;
    auto& window = rig.window();

    const auto& knobs = window.getKnobList();
    // Stops the test on a mismatch, since the loop below indexes knobTable by the knob's position
    // and would run past its end if the window had more knobs.
    ASSERT_EQ (knobs.size(), std::size (knobTable));
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& e = knobTable[i];
        SCOPED_TRACE (e.parameter);
        ASSERT_NE (knobs[i]->getParameter(), nullptr);
        EXPECT_EQ (knobs[i]->getParameter()->getName (50), e.parameter);
        EXPECT_EQ (knobs[i]->getBounds(), juce::Rectangle<int> (e.x, e.y, e.w, e.h));
        // Bounds are relative to the parent, so the numbers above are window coordinates only
        // while the window itself is the parent.
        EXPECT_EQ (knobs[i]->getParentComponent(), &window);
        // The first eight rows are the faders, Gyrofane Speed to Output; the five from Base Delay
        // on are rotary knobs. A new fader must go before row 8 and move this limit.
        EXPECT_EQ (knobs[i]->getSliderStyle(), i < 8 ? juce::Slider::LinearVertical : juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_TRUE (knobs[i]->isLockable());
    }

    const auto& buttons = window.getButtonList();
    ASSERT_EQ (buttons.size(), 1 + std::size (buttonTable));
    EXPECT_EQ (buttons.front()->getParameter()->getName (50), "Bypass");
    for (size_t i = 0; i < std::size (buttonTable); ++i)
    {
        const auto& e = buttonTable[i];
        SCOPED_TRACE (e.parameter);
        // Skips Bypass: row 0, Echo 1, is button 1, and the last row, Send, is button 13.
        auto* button = buttons[i + 1];
        ASSERT_NE (button->getParameter(), nullptr);
        EXPECT_EQ (button->getParameter()->getName (50), e.parameter);
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (e.x, e.y, e.w, e.h));
        // The lock badge lives in the window, at the switch's corner.
        EXPECT_EQ (button->getLockBadge().getParentComponent(), &window);
        // Two pixels in from the switch's top left corner: Echo 1 at 183, 260 has its badge at
        // 185, 262. As a child of the window the badge does not move with its switch, so both
        // positions have to agree.
        EXPECT_EQ (button->getLockBadge().getBounds(), juce::Rectangle<int> (e.x + 2, e.y + 2, 13, 13));
    }

    // The selector and send labels frame their switches.
    EXPECT_NE (window.findLabel ("GYROFANE"), nullptr);
    // Each label is centred on its switch. Mode spans 115 to 152, so its middle is 133.5, the same
    // as 100 + 67 / 2. For Stereo both middles are 628.5, and for Send 711. Moving a switch
    // therefore means moving its labels too.
    EXPECT_EQ (window.findLabel ("MODERN")->getBounds(), juce::Rectangle<int> (100, 92, 67, 16));
    EXPECT_EQ (window.findLabel ("VINTAGE")->getBounds(), juce::Rectangle<int> (100, 149, 67, 16));
    EXPECT_EQ (window.findLabel ("MONO")->getBounds(), juce::Rectangle<int> (600, 92, 57, 16));
    EXPECT_EQ (window.findLabel ("STEREO")->getBounds(), juce::Rectangle<int> (595, 149, 67, 16));
    EXPECT_EQ (window.findLabel ("SEND")->getBounds(), juce::Rectangle<int> (676, 140, 70, 16));
}

TEST (Panel, VintageHidesDelaySync)
{
    EditorRig rig;
    auto& window = rig.window();
    auto* sync = window.getButtonList()[10];
    // Proves that index 10 is the Delay Sync switch before the rest of the test relies on it.
    ASSERT_EQ (sync->getParameter(), &rig.parameter (P::delaySync));

    // Starts and ends on Vintage (1), so the switch is seen to hide, come back and hide again, and
    // the click below starts from the hidden state.
    for (auto mode : { 1.0f, 0.0f, 1.0f })
    {
        rig.set (P::mode, mode);
        ASSERT_TRUE (corvex::test::pumpPast (CorvexPluginWindow::refreshIntervalMs));
        EXPECT_EQ (sync->isVisible(), mode < 0.5f) << mode;
    }

    // Clicking the mode switch itself applies the rule at once.
    auto* modeSwitch = window.getButtonList()[9];
    // JUCE delivers triggerClick through a posted message, so the result can be checked only after
    // that message has run. The check comes without pumping past the refresh interval, which tells
    // the click's own update from the timer's.
    modeSwitch->triggerClick();
    EXPECT_TRUE (corvex::test::checkAfterPosted ([&] { return sync->isVisible(); })) << "shown only by the refresh";
    EXPECT_EQ (rig.parameter (P::mode).getValue(), 0.0f);
    EXPECT_TRUE (sync->isVisible());
}

TEST (Panel, SelectorLabelsSetTheirParameterInOneGesture)
{
    struct Case { const char* text; P::ParameterIndex parameter; float value; };
    const Case cases[] = {
        { "MODERN", P::mode, 0.0f }, { "VINTAGE", P::mode, 1.0f },
        { "MONO", P::stereo, 0.0f }, { "STEREO", P::stereo, 1.0f },
    };

    EditorRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Puts the parameter at the opposite end first, so that the click has something to change.
        // This comes before the listener is added, which keeps the change out of the counts.
        rig.set (c.parameter, 1.0f - c.value);

        corvex::test::GestureCounter counter;
        rig.parameter (c.parameter).addListener (&counter);
        auto* label = rig.window().findLabel (c.text);
        ASSERT_NE (label, nullptr);
        corvex::test::clickAt (rig.window(), label->getBounds().getCentre());
        rig.parameter (c.parameter).removeListener (&counter);

        EXPECT_EQ (rig.parameter (c.parameter).getValue(), c.value);
        // One begin, one value and one end make a single undoable step or automation edit for a
        // host; a second value would mean the click was applied twice.
        EXPECT_EQ (counter.begins.size(), 1);
        EXPECT_EQ (counter.ends.size(), 1);
        EXPECT_EQ (counter.values.size(), 1);
    }
}

TEST (Panel, ClicksOnTheBackgroundReachTheWindow)
{
    EditorRig rig;
    auto& window = rig.window();
    // A point left of the first control, which starts at x = 114. getComponentAt returns the
    // window itself only if no child claims the point.
    const auto* hit = window.getComponentAt (juce::Point<int> (30, 400));
    EXPECT_EQ (hit, &window) << "the background image took the click";
}

// No two texts of the panel run into each other, at the fonts they are drawn in.
TEST (Panel, NoTwoLabelTextsOverlap)
{
    EditorRig rig;
    struct Text { juce::String text; juce::Rectangle<float> area; };
    std::vector<Text> texts;

    for (auto* child : rig.window().getChildren())
    {
        auto* label = dynamic_cast<juce::Label*> (child);
        if (label == nullptr || ! label->isVisible() || label->getText().isEmpty())
            continue;

        const auto font = label->getFont();
        const auto width = font.getStringWidthFloat (label->getText());
        // A text wider than its label would be squeezed or cut when drawn, and its measured width
        // would no longer match what is on screen.
        ASSERT_LE (width, (float) label->getWidth()) << label->getText().toStdString() << " does not fit its label";
        texts.push_back ({ label->getText(), juce::Rectangle<float> (width, font.getAscent())
                                                 .withCentre (label->getBounds().toFloat().getCentre()) });
    }
    // Keeps the pair check from passing on an empty or nearly empty list, for example if the
    // labels were no longer direct children of the window.
    ASSERT_GT (texts.size(), 30u);

    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE (texts[i].area.intersects (texts[j].area))
                << texts[i].text.toStdString() << " runs into " << texts[j].text.toStdString();
}
