#include "WidgetTestSupport.h"
#include "support/TestEnvironment.h"

#include "kit/QuartzKnob.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

using corvex::test::HostLog;
using corvex::test::mouseAt;
using corvex::test::Panel;
using corvex::test::wheel;
using quartz::QuartzKnob;
using Index = CorvexProcessor::ParameterIndex;

namespace
{
struct KnobFixture : corvex::test::ProcessorSuite
{
    Panel panel { processor->getLookAndFeel() };
    QuartzKnob knob { "knob" };

    void attach (Index index, int mode = QuartzKnob::bubbleDisplay,
                 juce::Slider::SliderStyle style = juce::Slider::RotaryHorizontalVerticalDrag)
    {
        panel.addAndMakeVisible (knob);
        knob.attachParameter (&parameter (index), bareKnob(), 129, false, 40, 40, mode, style);
        knob.setScale (2);
    }

    static juce::Image bareKnob()
    {
        return juce::ImageCache::getFromMemory (BinaryData::bare_knob_png, BinaryData::bare_knob_pngSize);
    }

    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        knob.mouseDown (mouseAt (knob, from, mods, from));
        knob.mouseDrag (mouseAt (knob, (from + to) * 0.5f, mods, from));
        knob.mouseDrag (mouseAt (knob, to, mods, from));
        knob.mouseUp (mouseAt (knob, to, mods, from));
    }
};
}

//==============================================================================
TEST_F (KnobFixture, RangeFollowsTheParameterSteps)
{
    struct Case { const char* what; juce::RangedAudioParameter* parameter; double interval; double value, doubleClick; };

    auto& dry = parameter (CorvexProcessor::dry);
    auto& mode = parameter (CorvexProcessor::mode);
    const Case cases[] = {
        { "no parameter", nullptr, 0.001, 0.5, 0.5 },
        { "continuous", &dry, 0.0, dry.getValue(), dry.getDefaultValue() },
        { "two steps", &mode, 1.0, mode.getValue(), mode.getDefaultValue() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QuartzKnob k;
        k.attachParameter (c.parameter, bareKnob(), 129, false, 0, 0, QuartzKnob::labelDisplay,
                           juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_DOUBLE_EQ (k.getInterval(), c.interval);
        EXPECT_NEAR (k.getValue(), c.value, 1e-6);
        EXPECT_NEAR (k.getDoubleClickReturnValue(), c.doubleClick, 1e-6);
        EXPECT_EQ (k.getTextFromValue (k.getValue()) == "na", c.parameter == nullptr);
        EXPECT_EQ (k.isLockable(), c.parameter != nullptr);
    }
}

TEST_F (KnobFixture, FilmStripFrameIndexCoversEveryFrame)
{
    struct Case { int frames; double proportion; int expected; };
    const Case cases[] = {
        { 129, 0.0, 0 }, { 129, 1.0, 128 }, { 129, 0.5, 64 }, { 129, 0.25, 32 }, { 129, 0.75, 96 },
        { 129, 1.0 / 128.0, 1 }, { 129, 127.0 / 128.0, 127 }, { 129, 0.999, 127 },
        { 2, 0.0, 0 }, { 2, 0.99, 0 }, { 2, 1.0, 1 }, { 1, 0.7, 0 },
        // Exact steps of a stepped knob land on their own frame.
        { 11, 0.3, 3 }, { 11, 0.7, 7 }, { 5, 0.75, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frames) + " frames at " + juce::String (c.proportion));
        QuartzKnob k;
        const juce::Image strip (juce::Image::ARGB, 10, 10 * c.frames, true);
        k.attachParameter (nullptr, strip, c.frames, false, 0, 0, QuartzKnob::bubbleDisplay,
                           juce::Slider::RotaryHorizontalVerticalDrag);
        k.setRange (0.0, 1.0, 0.0);
        k.setValue (c.proportion, juce::dontSendNotification);
        EXPECT_EQ (k.getFrameIndex(), c.expected);
    }
}

TEST_F (KnobFixture, ScaleAndModeLayOutTheFilmStrip)
{
    struct Case { int scale, mode; int width, height; };
    const Case cases[] = {
        { 2, QuartzKnob::bubbleDisplay, 40, 40 },
        { 1, QuartzKnob::bubbleDisplay, 80, 80 },
        { 0, QuartzKnob::popupDisplay, 80, 80 },   // clamped to 1
        { 4, QuartzKnob::popupDisplay, 27, 27 },   // clamped to 3
        // The label row starts 3 pixels under the frame.
        { 2, QuartzKnob::labelDisplay, 60, 43 + 16 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("scale ") + juce::String (c.scale) + ", mode " + juce::String (c.mode));
        QuartzKnob k;
        panel.addAndMakeVisible (k);
        k.attachParameter (&parameter (CorvexProcessor::dry), bareKnob(), 129, false, 30, 20, c.mode,
                           juce::Slider::RotaryHorizontalVerticalDrag);
        k.setScale (c.scale);
        EXPECT_EQ (k.getBounds(), juce::Rectangle<int> (30, 20, c.width, c.height));
    }
}

//==============================================================================
TEST_F (KnobFixture, DragIsOneGestureWithTheDraggedValue)
{
    attach (CorvexProcessor::dry);
    auto& p = parameter (CorvexProcessor::dry);
    const auto before = p.getValue();
    HostLog log (p);

    // 250 pixels are the whole range; 50 up is a fifth of it.
    drag ({ 20, 30 }, { 20, -20 });

    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_EQ (log.valuesOutsideGesture, 0);
    EXPECT_EQ (log.badNesting, 0);
    ASSERT_FALSE (log.values.empty());
    EXPECT_NEAR (p.getValue(), before + 0.2f, 1e-4);
    EXPECT_NEAR (knob.getValue(), p.getValue(), 1e-6);
}

TEST_F (KnobFixture, TypedLabelValueAndEditBubbleValueAreOneGestureEach)
{
    attach (CorvexProcessor::tone, QuartzKnob::labelDisplay);
    auto& p = parameter (CorvexProcessor::tone);

    {
        HostLog log (p);
        knob.getValueLabel().setText ("70%", juce::sendNotificationSync);
        EXPECT_EQ (log.begins, 1);
        EXPECT_EQ (log.ends, 1);
        EXPECT_EQ (log.valuesOutsideGesture, 0);
        EXPECT_NEAR (p.getValue(), p.getValueForText ("70%"), 1e-6);
    }

    {
        HostLog log (p);
        knob.openEditBubble();
        auto* field = knob.getEditBubbleField();
        ASSERT_NE (field, nullptr);
        field->setText ("25%", juce::dontSendNotification);
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        corvex::test::pumpMessages (20);
        EXPECT_EQ (log.begins, 1);
        EXPECT_EQ (log.ends, 1);
        EXPECT_EQ (log.valuesOutsideGesture, 0);
        EXPECT_NEAR (p.getValue(), p.getValueForText ("25%"), 1e-6);
        // The field shows what the parameter now holds.
        EXPECT_EQ (field->getText(), p.getText (p.getValue(), 12));
    }
}

TEST_F (KnobFixture, DoubleClickAndAltClickReturnToTheDefaultInOneGesture)
{
    attach (CorvexProcessor::echo);
    auto& p = parameter (CorvexProcessor::echo);

    for (auto how : { 0, 1 })
    {
        SCOPED_TRACE (how == 0 ? "double click" : "alt click");
        p.setValueNotifyingHost (0.9f);
        knob.refreshFromParameter();
        HostLog log (p);

        if (how == 0)
            knob.mouseDoubleClick (mouseAt (knob, { 10, 10 }, juce::ModifierKeys::leftButtonModifier, { 10, 10 }, 2));
        else
        {
            const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
            knob.mouseDown (mouseAt (knob, { 10, 10 }, mods, { 10, 10 }));
            knob.mouseUp (mouseAt (knob, { 10, 10 }, mods, { 10, 10 }));
        }

        EXPECT_EQ (log.begins, 1);
        EXPECT_EQ (log.ends, 1);
        EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1e-6);
    }
}

TEST_F (KnobFixture, RefreshReadsTheParameterWithoutTellingTheHost)
{
    attach (CorvexProcessor::dry);
    auto& p = parameter (CorvexProcessor::dry);
    p.setValueNotifyingHost (0.3f);
    HostLog log (p);

    knob.refreshFromParameter();

    EXPECT_NEAR (knob.getValue(), 0.3, 1e-6);
    EXPECT_TRUE (log.values.empty());
    EXPECT_EQ (log.begins, 0);
}

//==============================================================================
TEST_F (KnobFixture, DeletedWhileADragOrBubblesArePendingIsClean)
{
    for (int mode : { QuartzKnob::popupDisplay, QuartzKnob::bubbleDisplay })
    {
        SCOPED_TRACE (mode);
        auto& p = parameter (CorvexProcessor::tone);
        HostLog log (p);
        {
            auto k = std::make_unique<QuartzKnob>();
            panel.addAndMakeVisible (*k);
            k->attachParameter (&p, bareKnob(), 129, false, 10, 10, mode, juce::Slider::RotaryHorizontalVerticalDrag);
            k->setScale (2);
            k->openEditBubble();
            k->mouseDown (mouseAt (*k, { 20, 20 }, juce::ModifierKeys::leftButtonModifier, { 20, 20 }));
            k->mouseDrag (mouseAt (*k, { 20, 0 }, juce::ModifierKeys::leftButtonModifier, { 20, 20 }));
            k->closeEditBubble (50);
            corvex::test::pumpMessages (20);
            // The editor closes mid-drag, bubbles fading and timers running.
        }
        corvex::test::pumpMessages (200);
        EXPECT_EQ (log.begins, log.ends);
        EXPECT_EQ (panel.getNumChildComponents(), 0);
    }
}
