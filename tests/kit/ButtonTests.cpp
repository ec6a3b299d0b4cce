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

struct ButtonFixture : corvex::test::ProcessorSuite
{
    Panel panel { processor->getLookAndFeel() };
    QuartzButton button { "button" };

    void place (CorvexProcessor::ParameterIndex index)
    {
        panel.addAndMakeVisible (button);
        button.placeButton (&parameter (index), buttonOff(), buttonOn(), 20, 30);
        button.setScale (2);
    }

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
    const auto wasOn = p.getValue() > 0.5f;
    HostLog log (p);

    click();

    EXPECT_EQ (button.getToggleState(), ! wasOn);
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_EQ (log.valuesOutsideGesture, 0);
    EXPECT_EQ (p.getValue() > 0.5f, ! wasOn);
}

TEST_F (ButtonFixture, RefreshShowsExactlyHalfAsOff)
{
    // A switch parameter holds only its steps; a button on a continuous one sees the middle.
    place (CorvexProcessor::tone);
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
    p.setValueNotifyingHost (0.0f);
    button.refreshFromParameter();
    HostLog log (p);

    button.mouseDown (mouseAt (button, { 5, 5 }, juce::ModifierKeys::leftButtonModifier, { 5, 5 }));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FLOAT_EQ (p.getValue(), 1.0f);
    button.mouseUp (mouseAt (button, { 5, 5 }, juce::ModifierKeys::leftButtonModifier, { 5, 5 }));

    corvex::test::pumpMessages (200);

    EXPECT_FALSE (button.getToggleState());
    EXPECT_FLOAT_EQ (p.getValue(), 0.0f);
    EXPECT_EQ (log.begins, 2);
    EXPECT_EQ (log.ends, 2);
    EXPECT_EQ (log.valuesOutsideGesture, 0);
}

TEST_F (ButtonFixture, MomentaryDeletedBeforeItsReleaseIsClean)
{
    auto& p = parameter (CorvexProcessor::send);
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
    corvex::test::pumpMessages (200);
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
}
