/*
 * Calls the mouse handlers of QuartzButton directly and compares three things: the state the
 * button shows, the value of its parameter and the gestures the host is told about. The fixture
 * supplies a processor, a panel as parent and one button. HostLog is attached after the starting
 * value is set, so it records only what the action under test causes. Delayed releases run on the
 * message loop, so those tests have to pump it.
 */
#include "WidgetTestSupport.h"
#include "support/TestEnvironment.h"

#include "kit/QuartzButton.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

using corvex::test::HostLog;
using corvex::test::mouseAt;
using corvex::test::Panel;
using corvex::test::wheel;
using quartz::QuartzButton;

namespace
{
juce::Image skin (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Image buttonOff()  { return skin (BinaryData::button_off_png, BinaryData::button_off_pngSize); }
juce::Image buttonOn()   { return skin (BinaryData::button_on_png, BinaryData::button_on_pngSize); }

// The panel is declared before the button, so the button is destroyed first and its parent is
// still there at that moment.
struct ButtonFixture : corvex::test::ProcessorSuite
{
    Panel panel { processor->getLookAndFeel() };
    QuartzButton button { "button" };

    // Binds the button at (20, 30) and leaves it at scale 2, which the scale test relies on.
    void place (CorvexProcessor::ParameterIndex index)
    {
        panel.addAndMakeVisible (button);
        button.placeButton (&parameter (index), buttonOff(), buttonOn(), 20, 30);
        button.setScale (2);
    }

    // Down and up happen at the same point, so the pair counts as a click and not as a drag that
    // left the button.
    void click (juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        button.mouseDown (mouseAt (button, { 5, 5 }, mods, { 5, 5 }));
        button.mouseUp (mouseAt (button, { 5, 5 }, mods, { 5, 5 }));
    }
};
}

TEST_F (ButtonFixture, ClickTogglesTheParameterInOneGesture)
{
    place (CorvexProcessor::echo2);
    auto& p = parameter (CorvexProcessor::echo2);
    // The starting state is read and not assumed, so the test does not depend on the parameter's
    // default.
    const auto wasOn = p.getValue() > 0.5f;
    HostLog log (p);

    click();

    EXPECT_EQ (button.getToggleState(), ! wasOn);
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    // Hosts record automation between the begin and end of a gesture, so a value must not be sent
    // outside one.
    EXPECT_EQ (log.valuesOutsideGesture, 0);
    EXPECT_EQ (p.getValue() > 0.5f, ! wasOn);
}

TEST_F (ButtonFixture, RefreshShowsExactlyHalfAsOff)
{
    // A switch parameter holds only its steps; a button on a continuous one sees the middle.
    place (CorvexProcessor::tone);
    // Starts from on, without telling the parameter, so that the refresh has to change something.
    // Only a value above 0.5 shows as on.
    button.setToggleState (true, juce::dontSendNotification);
    parameter (CorvexProcessor::tone).setValue (0.5f);
    button.refreshFromParameter();
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (ButtonFixture, MomentaryPressesAndReleasesTheParameter)
{
    place (CorvexProcessor::send);
    button.setMomentary (true);
    auto& p = parameter (CorvexProcessor::send);
    // Sent before the log is attached, so this change is not counted.
    p.setValueNotifyingHost (0.0f);
    button.refreshFromParameter();
    HostLog log (p);

    button.mouseDown (mouseAt (button, { 5, 5 }, juce::ModifierKeys::leftButtonModifier, { 5, 5 }));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FLOAT_EQ (p.getValue(), 1.0f);
    button.mouseUp (mouseAt (button, { 5, 5 }, juce::ModifierKeys::leftButtonModifier, { 5, 5 }));

    // The release follows some time after the mouse goes up, so the message loop has to run before
    // it shows.
    EXPECT_TRUE (corvex::test::pumpUntil ([this] { return ! button.getToggleState(); }));
    EXPECT_FLOAT_EQ (p.getValue(), 0.0f);
    // Press and release are separate gestures: one sends 1, the other sends 0.
    EXPECT_EQ (log.begins, 2);
    EXPECT_EQ (log.ends, 2);
    EXPECT_EQ (log.valuesOutsideGesture, 0);
}

TEST_F (ButtonFixture, MomentaryDeletedBeforeItsReleaseIsClean)
{
    auto& p = parameter (CorvexProcessor::send);
    // Declared outside the inner scope so that it goes on listening after the button is gone.
    HostLog log (p);
    {
        QuartzButton momentary;
        panel.addAndMakeVisible (momentary);
        momentary.placeButton (&p, buttonOff(), buttonOn(), 0, 0);
        momentary.setMomentary (true);
        momentary.mouseDown (mouseAt (momentary, { 5, 5 }, juce::ModifierKeys::leftButtonModifier, { 5, 5 }));
        momentary.mouseUp (mouseAt (momentary, { 5, 5 }, juce::ModifierKeys::leftButtonModifier, { 5, 5 }));
        // The editor closes before the 100 ms release.
    }
    // Waits well past the release time. The pending release must not reach the deleted button, and
    // the press must not leave a gesture open, so exactly one begin and one end remain.
    ASSERT_TRUE (corvex::test::pumpPast (200));
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
}

TEST_F (ButtonFixture, ScaleAndWheelThresholds)
{
    struct ScaleCase { int scale, width, height; };
    // button_off is 100 by 86.
    const ScaleCase scales[] = { { 1, 100, 86 }, { 2, 50, 43 }, { 3, 33, 28 }, { 0, 100, 86 }, { 4, 100, 86 } };

    for (const auto& c : scales)
    {
        SCOPED_TRACE (c.scale);
        // Ends at scale 2, so the full-size cases must really change the bounds and cannot pass by
        // leaving them alone.
        place (CorvexProcessor::echo3);
        button.setScale (c.scale);
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (20, 30, c.width, c.height));
    }

    struct WheelCase { bool startOn; float deltaY, deltaX; bool expected; };
    // The wheel sets a state and does not toggle. Up or a negative horizontal move means on, the
    // reverse means off, and a move of 0.01 is still too small. In the last row the button is
    // already on, so a large move changes nothing.
    const WheelCase wheels[] = {
        { false, 0.02f, 0.0f, true }, { true, -0.02f, 0.0f, false },
        { false, 0.0f, -0.02f, true }, { true, 0.0f, 0.02f, false },
        { false, 0.01f, 0.0f, false }, { true, -0.01f, 0.0f, true },
        { false, 0.0f, -0.01f, false }, { true, 0.0f, 0.01f, true },
        { true, 0.5f, 0.0f, true },
    };

    auto& p = parameter (CorvexProcessor::echo3);
    for (const auto& c : wheels)
    {
        SCOPED_TRACE (juce::String (c.deltaY) + ", " + juce::String (c.deltaX));
        p.setValueNotifyingHost (c.startOn ? 1.0f : 0.0f);
        button.refreshFromParameter();
        HostLog log (p);

        button.mouseWheelMove (mouseAt (button, { 5, 5 }, {}), wheel (c.deltaY, c.deltaX));

        EXPECT_EQ (button.getToggleState(), c.expected);
        EXPECT_EQ (p.getValue() > 0.5f, c.expected);
        // Without a change of state there is no gesture either.
        EXPECT_EQ (log.begins, c.startOn != c.expected ? 1 : 0);
        EXPECT_EQ (log.valuesOutsideGesture, 0);
    }
}

TEST_F (ButtonFixture, MouseDownRules)
{
    enum Outcome { presses, opensMenu, nothing };
    using M = juce::ModifierKeys;
    struct Case { bool leftHanded; int mods; bool withParameter; Outcome expected; };
    // Left-handed use swaps the two mouse buttons, and ctrl with the left button stands for the
    // right one. Without a parameter there is nothing to press and no entry to show.
    const Case cases[] = {
        { false, M::leftButtonModifier, true, presses },
        { false, M::rightButtonModifier, true, opensMenu },
        { false, M::leftButtonModifier | M::ctrlModifier, true, opensMenu },
        { false, M::leftButtonModifier | M::ctrlModifier, false, nothing },
        { false, M::rightButtonModifier, false, nothing },
        { true, M::leftButtonModifier, true, opensMenu },
        { true, M::rightButtonModifier, true, presses },
        { true, M::leftButtonModifier, false, nothing },
    };

    auto& p = parameter (CorvexProcessor::echo4);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.leftHanded ? "left-handed, " : "") + "mods " + juce::String (c.mods)
                      + (c.withParameter ? "" : ", no parameter"));
        p.setValueNotifyingHost (0.0f);
        // A new button per case starts with an empty menu, so any item found below was built by
        // this press.
        QuartzButton b;
        panel.addAndMakeVisible (b);
        b.placeButton (c.withParameter ? &p : nullptr, buttonOff(), buttonOn(), 0, 0);
        b.setLeftHanded (c.leftHanded);

        b.mouseDown (mouseAt (b, { 5, 5 }, c.mods, { 5, 5 }));
        // Has to be read between down and up, because the release clears it.
        const auto wasDown = b.isDown();
        b.mouseUp (mouseAt (b, { 5, 5 }, c.mods, { 5, 5 }));
        // A menu left open would outlast this button and get in the way of the next case.
        juce::PopupMenu::dismissAllActiveMenus();

        EXPECT_EQ (wasDown, c.expected == presses);
        EXPECT_EQ (b.getToggleState(), c.expected == presses);
        // The menu is built when it opens.
        EXPECT_EQ (b.getContextMenu().getMenu().getNumItems() > 0, c.expected == opensMenu);
    }
}

TEST_F (ButtonFixture, PushButtonLightsWhilePressedAndIgnoresTheWheel)
{
    // Counts clicks through the listener, because this kind of button has no parameter that could
    // show them.
    struct Clicks : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override   { ++count; }
        int count = 0;
    } clicks;

    QuartzButton push;
    panel.addAndMakeVisible (push);
    push.placeButton (buttonOff(), buttonOn(), 0, 0, &clicks);

    push.mouseDown (mouseAt (push, { 5, 5 }, juce::ModifierKeys::leftButtonModifier, { 5, 5 }));
    EXPECT_TRUE (push.getToggleState());
    push.mouseUp (mouseAt (push, { 5, 5 }, juce::ModifierKeys::leftButtonModifier, { 5, 5 }));
    EXPECT_EQ (clicks.count, 1);
    // The listener has already been told, but the light goes out later, on the message loop, so
    // that a short click can be seen.
    EXPECT_TRUE (push.getToggleState());
    EXPECT_TRUE (corvex::test::pumpUntil ([&push] { return ! push.getToggleState(); }));

    // Far above the wheel threshold of the parameter buttons, so only the missing parameter
    // binding can explain that nothing happens.
    push.mouseWheelMove (mouseAt (push, { 5, 5 }, {}), wheel (1.0f));
    EXPECT_EQ (clicks.count, 1);
    EXPECT_FALSE (push.getToggleState());
}

TEST (CircularButton, DiameterIsAtLeast18AndOdd)
{
    struct Case { int requested, expected; };
    // The size is first raised to at least 18, then an even value goes up by one: 17 becomes 18
    // and then 19, 20 becomes 21, and 19 stays.
    const Case cases[] = { { 17, 19 }, { 18, 19 }, { 19, 19 }, { 20, 21 }, { 0, 19 }, { 40, 41 } };

    for (const auto& c : cases)
        EXPECT_EQ (quartz::QuartzCircularButton::legalDiameter (c.requested), c.expected) << c.requested;

    quartz::QuartzCircularButton b;
    b.placeCircularButton (nullptr, 3, 4, quartz::QuartzCircularButton::powerIcon, 24);
    // The requested 24 becomes 25 in both directions, while the position is kept.
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (3, 4, 25, 25));
}
