#include "WidgetTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/WidgetTestSupport.h"

#include "kit/QuartzKnob.h"
#include "kit/QuartzKnobDisplays.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

using corvex::test::HostLog;
using quartz::QuartzKnob;

namespace
{
/** A real window on the display, so the edit bubble's field can hold the keyboard focus. */
struct Window : corvex::test::Panel
{
    explicit Window (juce::LookAndFeel& lookAndFeel) : Panel (lookAndFeel, 300, 200)
    {
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
        toFront (true);
    }
    ~Window() override   { removeFromDesktop(); }
};

struct EditBubbleFocus : corvex::test::ProcessorSuite {};
}

TEST_F (EditBubbleFocus, ReturnSetsTheValueAndEscapeClosesWithTheFocusInTheField)
{
    if (! corvex::test::openDisplayForFocusedWindows())
        GTEST_SKIP() << "needs a display";

    Window window (processor->getLookAndFeel());
    QuartzKnob knob;
    window.addAndMakeVisible (knob);
    auto& p = parameter (CorvexProcessor::aliasing);
    knob.attachParameter (&p, juce::ImageCache::getFromMemory (BinaryData::bare_knob_png, BinaryData::bare_knob_pngSize),
                          129, false, 100, 40, QuartzKnob::bubbleDisplay, juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setScale (2);
    // The field can take the focus only once the window holds it.
    ASSERT_TRUE (corvex::test::pumpUntil ([&window] { auto* peer = window.getPeer(); return peer != nullptr && peer->isFocused(); }));

    knob.openEditBubble();
    auto* field = knob.getEditBubbleField();
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (corvex::test::pumpUntil ([field] { return field->hasKeyboardFocus (true); }));
    EXPECT_EQ (field->getHighlightedRegion().getLength(), field->getText().length());

    // Keys go where the focus is: through the window's peer, as typed.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    HostLog log (p);
    field->setText ("40%", juce::dontSendNotification);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    corvex::test::pumpPast (50);

    EXPECT_NEAR (p.getValue(), p.getValueForText ("40%"), 1e-6);
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_TRUE (field->hasKeyboardFocus (true));
    auto* bubble = static_cast<quartz::QuartzFadingBubble*> (knob.getEditBubbleComponent());
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_FALSE (bubble->isFadingOut());
    EXPECT_FALSE (bubble->isHideTimerRunning());

    // The bubble closes 250 ms after Escape and then fades: wait for the
    // fade it needs (a loaded machine runs the animator late), not a fixed time.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (corvex::test::pumpUntil ([bubble] { return ! bubble->isVisible(); }));
    EXPECT_EQ (log.begins, 1);
}
