/*
 * Drives a QuartzKnob with hand-made mouse, wheel, key and text input and checks what reaches its
 * parameter, what the host is told and which display opens. The events go straight into the
 * handlers, while fades and timers move on when a pump helper runs the message loop. A test that
 * needs a start value sets it and brings the knob in line before it creates the HostLog, so that
 * the set-up is not counted as a gesture. One test works without the fixture: it paints a knob
 * face into an image and reads single pixels.
 */
#include "WidgetTestSupport.h"
#include "support/TestEnvironment.h"

#include "kit/QuartzKnob.h"
#include "kit/QuartzKnobDisplays.h"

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
// The panel is built from the processor in a member initialiser, so the base class has to create
// the processor in its constructor; SetUp would be too late. The knob is declared after the panel
// and is destroyed first. It is not in the panel until a test puts it there.
struct KnobFixture : corvex::test::ProcessorSuite
{
    Panel panel { processor->getLookAndFeel() };
    QuartzKnob knob { "knob" };

    // Places the fixture's knob at (40, 40). At scale 2 it is 40 by 40 pixels, or 60 by 59 with a
    // label. The mouse positions in the tests count from the knob's own corner.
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

    // Plays a complete drag: press, halfway point, end, release. The halfway event splits the
    // movement in two, and both parts have to fall into one gesture. From { 20, 30 } to { 20, -20
    // } it lies at { 20, 5 }. The last argument of mouseAt stays at the press position throughout.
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
    // The knob works in the parameter's 0 to 1 range. An interval of 0 means no snapping. Two
    // steps leave just the ends 0 and 1, so the interval is 1. Without a parameter the knob falls
    // back to steps of 0.001 and the value 0.5.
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
    // The index is the proportion times frames - 1, cut to a whole number: 0.999 * 128 = 127.87
    // gives 127, which keeps the last frame for 1.0 itself. Exact steps are delicate for that
    // reason: 0.7 * 10 has to give 7, and a product a hair below would be cut to 6. A single frame
    // gives 0 for any proportion.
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
        // Frames are stacked from top to bottom, 10 by 10 pixels apiece. Their content plays no
        // part here, so the strip stays blank.
        const juce::Image strip (juce::Image::ARGB, 10, 10 * c.frames, true);
        k.attachParameter (nullptr, strip, c.frames, false, 0, 0, QuartzKnob::bubbleDisplay,
                           juce::Slider::RotaryHorizontalVerticalDrag);
        // Removes the 0.001 steps of a knob without a parameter. With them, 127 / 128 = 0.9921875
        // would snap to 0.992, and 0.992 * 128 = 126.98 would give frame 126 instead of 127.
        k.setRange (0.0, 1.0, 0.0);
        k.setValue (c.proportion, juce::dontSendNotification);
        EXPECT_EQ (k.getFrameIndex(), c.expected);
    }
}

TEST_F (KnobFixture, ScaleAndModeLayOutTheFilmStrip)
{
    struct Case { int scale, mode; int width, height; };
    // The scale divides the 80-pixel frame: 80 / 2 = 40, and 80 / 3 = 26.7 is rounded to 27. Label
    // mode widens the knob to 60 and adds a row of 16 under the gap.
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
        // The top-left corner stays where attachParameter put it, at any of these scales and in
        // the wider label mode too.
        EXPECT_EQ (k.getBounds(), juce::Rectangle<int> (30, 20, c.width, c.height));
    }
}

//==============================================================================
TEST_F (KnobFixture, DragIsOneGestureWithTheDraggedValue)
{
    attach (CorvexProcessor::dry);
    auto& p = parameter (CorvexProcessor::dry);
    // The start has to be 0.8 or less, or the drag would hit the top of the range before it had
    // gained its 0.2.
    const auto before = p.getValue();
    HostLog log (p);

    // 250 pixels are the whole range; 50 up is a fifth of it.
    drag ({ 20, 30 }, { 20, -20 });

    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_EQ (log.valuesOutsideGesture, 0);
    EXPECT_EQ (log.badNesting, 0);
    // Backs up the check for values outside a gesture, which would also hold if nothing had been
    // sent.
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
        // The synchronous notification calls the label's listeners before setText returns, so the
        // counts can be read at once.
        knob.getValueLabel().setText ("70%", juce::sendNotificationSync);
        EXPECT_EQ (log.begins, 1);
        EXPECT_EQ (log.ends, 1);
        EXPECT_EQ (log.valuesOutsideGesture, 0);
        EXPECT_NEAR (p.getValue(), p.getValueForText ("70%"), 1e-6);
    }

    {
        // A fresh log, so that the gesture from the label is not counted again.
        HostLog log (p);
        knob.openEditBubble();
        auto* field = knob.getEditBubbleField();
        ASSERT_NE (field, nullptr);
        field->setText ("25%", juce::dontSendNotification);
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // Lets the message loop deliver what the key press left pending before the counts are
        // read.
        corvex::test::pumpPast (20);
        EXPECT_EQ (log.begins, 1);
        EXPECT_EQ (log.ends, 1);
        EXPECT_EQ (log.valuesOutsideGesture, 0);
        EXPECT_NEAR (p.getValue(), p.getValueForText ("25%"), 1e-6);
        // The field shows what the parameter now holds, and the bubble stays open.
        EXPECT_EQ (field->getText(), p.getText (p.getValue(), 12));
        auto* bubble = static_cast<quartz::QuartzFadingBubble*> (knob.getEditBubbleComponent());
        EXPECT_TRUE (bubble->isVisible());
        EXPECT_FALSE (bubble->isFadingOut());
        EXPECT_FALSE (bubble->isHideTimerRunning());

        // Escape closes it after a moment, sending nothing.
        field->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (corvex::test::pumpUntil ([bubble] { return ! bubble->isVisible(); }));
        EXPECT_EQ (log.begins, 1);
    }
}

TEST_F (KnobFixture, DoubleClickAndAltClickReturnToTheDefaultInOneGesture)
{
    attach (CorvexProcessor::echo);
    auto& p = parameter (CorvexProcessor::echo);

    // The double click calls its handler alone, with no press around it, so the knob has to open
    // and close the gesture there. The Alt click is a full press and release.
    // DoubleClickInsideItsPressAndALaterDragAreOneGesture covers a double click within its press.
    for (auto how : { 0, 1 })
    {
        SCOPED_TRACE (how == 0 ? "double click" : "alt click");
        // The first pass leaves the parameter at its default, so it has to be moved away again for
        // the second.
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
    // Created after the value is set, so an empty log means that the refresh sent nothing. A
    // refresh that notified would echo the host's own change back to it.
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
        // Lives outside the inner scope and so outlasts the knob. That lets it record the end of
        // the gesture when the knob is destroyed in mid-drag.
        HostLog log (p);
        {
            auto k = std::make_unique<QuartzKnob>();
            panel.addAndMakeVisible (*k);
            k->attachParameter (&p, bareKnob(), 129, false, 10, 10, mode, juce::Slider::RotaryHorizontalVerticalDrag);
            k->setScale (2);
            k->openEditBubble();
            k->mouseDown (mouseAt (*k, { 20, 20 }, juce::ModifierKeys::leftButtonModifier, { 20, 20 }));
            k->mouseDrag (mouseAt (*k, { 20, 0 }, juce::ModifierKeys::leftButtonModifier, { 20, 20 }));
            // The close is due after 50 ms and the pump below asks for 20, so the knob is deleted
            // with the close still ahead.
            k->closeEditBubble (50);
            corvex::test::pumpPast (20);
            // The editor closes mid-drag, bubbles fading and timers running.
        }
        // Runs well past those 50 ms, so that a callback which outlived the knob would fire here.
        corvex::test::pumpPast (200);
        EXPECT_EQ (log.begins, log.ends);
        // The fixture's own knob is not in the panel during this test, so a count of 0 means that
        // the deleted knob left nothing behind.
        EXPECT_EQ (panel.getNumChildComponents(), 0);
    }
}

//==============================================================================
TEST_F (KnobFixture, WheelStepsAStepKnobAndIgnoresASidewaysScroll)
{
    struct Case { const char* what; float start, deltaY, deltaX; bool reversed; float expected; int gestures; };
    // A step knob goes by the wheel's direction and not its size: 0.5 moves it a whole step. The
    // reversed flag flips the direction. Up at the top changes nothing and opens no gesture. In
    // the sideways cases deltaY is 0, which must not pass for a direction: read as "not up, so
    // down", it would take the first of them from 1 to 0.
    const Case cases[] = {
        { "up", 0.0f, 1.0f, 0.0f, false, 1.0f, 1 },
        { "up at the top", 1.0f, 1.0f, 0.0f, false, 1.0f, 0 },
        { "down", 1.0f, -1.0f, 0.0f, false, 0.0f, 1 },
        { "down, reversed", 0.0f, -1.0f, 0.0f, true, 1.0f, 1 },
        { "up, reversed", 1.0f, 0.5f, 0.0f, true, 0.0f, 1 },
        { "sideways only", 1.0f, 0.0f, 1.0f, false, 1.0f, 0 },
        { "sideways only, reversed", 0.0f, 0.0f, -1.0f, true, 0.0f, 0 },
    };

    attach (CorvexProcessor::echo1);
    auto& p = parameter (CorvexProcessor::echo1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        p.setValueNotifyingHost (c.start);
        knob.refreshFromParameter();
        HostLog log (p);

        knob.mouseWheelMove (mouseAt (knob, { 10, 10 }, {}), wheel (c.deltaY, c.deltaX, c.reversed));

        EXPECT_FLOAT_EQ (p.getValue(), c.expected);
        EXPECT_EQ (log.begins, c.gestures);
        EXPECT_EQ (log.ends, c.gestures);
        EXPECT_EQ (log.valuesOutsideGesture, 0);
    }
}

TEST_F (KnobFixture, WheelOnAContinuousKnobIsOneGesture)
{
    attach (CorvexProcessor::tone);
    auto& p = parameter (CorvexProcessor::tone);
    p.setValueNotifyingHost (0.5f);
    knob.refreshFromParameter();
    HostLog log (p);

    knob.mouseWheelMove (mouseAt (knob, { 10, 10 }, {}), wheel (0.1f));

    // Just the direction is checked, not the distance per wheel unit. The start at 0.5 leaves room
    // to rise.
    EXPECT_GT (p.getValue(), 0.5f);
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_EQ (log.valuesOutsideGesture, 0);
}

TEST_F (KnobFixture, FirstWheelEventShowsTheDisplayAndTheNextStartsItsHideTimer)
{
    for (int mode : { QuartzKnob::popupDisplay, QuartzKnob::bubbleDisplay })
    {
        SCOPED_TRACE (mode);
        QuartzKnob k;
        panel.addAndMakeVisible (k);
        k.attachParameter (&parameter (CorvexProcessor::tone), bareKnob(), 129, false, 10, 10, mode,
                           juce::Slider::RotaryHorizontalVerticalDrag);

        // Popup and bubble are different classes, so the mode picks the cast. Call this after
        // display() has been checked for null, because it dereferences the component.
        auto hideTimerRunning = [&]
        {
            if (mode == QuartzKnob::popupDisplay)
                return static_cast<QuartzKnob::PopupDisplayComponent*> (k.getPopupComponent())->isHideTimerRunning();
            return static_cast<quartz::QuartzFadingBubble*> (k.getBubbleKnobComponent())->isHideTimerRunning();
        };
        auto display = [&] { return mode == QuartzKnob::popupDisplay ? k.getPopupComponent() : k.getBubbleKnobComponent(); };

        k.mouseWheelMove (mouseAt (k, { 10, 10 }, {}), wheel (0.1f));
        ASSERT_NE (display(), nullptr);
        EXPECT_TRUE (display()->isVisible());
        EXPECT_FALSE (hideTimerRunning());

        k.mouseWheelMove (mouseAt (k, { 10, 10 }, {}), wheel (0.1f));
        EXPECT_TRUE (hideTimerRunning());
    }
}

//==============================================================================
TEST_F (KnobFixture, MouseDownRules)
{
    enum Outcome { drags, opensMenu, opensEditBubble, returnsToDefault };
    enum Button { left, right };
    struct Case { bool leftHanded; Button button; int modifier; bool withParameter; Outcome expected; };

    using M = juce::ModifierKeys;
    // Alt and Shift win over the button: they return to the default and open the edit bubble with
    // either one. Left-handed mode swaps the plain roles of the two buttons. Ctrl with the left
    // button drags, although JUCE counts a Ctrl-click as a menu click on macOS.
    const Case cases[] = {
        { false, left, 0, true, drags },
        { false, right, 0, true, opensMenu },
        { false, left, M::ctrlModifier, true, drags },
        { false, left, M::altModifier, true, returnsToDefault },
        { false, right, M::altModifier, true, returnsToDefault },
        { false, left, M::shiftModifier, true, opensEditBubble },
        { false, right, M::shiftModifier, true, opensEditBubble },
        { true, left, 0, true, opensMenu },
        { true, right, 0, true, drags },
        { true, right, M::shiftModifier, true, opensEditBubble },
        { true, left, M::altModifier, true, returnsToDefault },
        // Without a parameter there is no menu and no edit bubble: the knob just drags.
        { false, right, 0, false, drags },
        { false, left, M::shiftModifier, false, drags },
    };

    const char* outcomeNames[] = { "drags", "opens the menu", "opens the edit bubble", "returns to the default" };
    auto& p = parameter (CorvexProcessor::tone);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.leftHanded ? "left-handed " : "") + (c.button == left ? "left" : "right")
                      + " button, modifiers " + juce::String (c.modifier) + (c.withParameter ? "" : ", no parameter")
                      + ": " + outcomeNames[c.expected]);

        // A new panel and knob for each case, since a menu or bubble left from an earlier one
        // would look as if this press had opened it.
        Panel host { processor->getLookAndFeel() };
        QuartzKnob k;
        host.addAndMakeVisible (k);
        k.attachParameter (c.withParameter ? &p : nullptr, bareKnob(), 129, false, 10, 10, QuartzKnob::bubbleDisplay,
                           juce::Slider::RotaryHorizontalVerticalDrag);
        k.setLeftHanded (c.leftHanded);
        p.setValueNotifyingHost (0.2f);
        // The knob is set directly as well, because without a parameter it has nothing to read the
        // 0.2 from.
        k.setValue (0.2, juce::dontSendNotification);

        const juce::ModifierKeys mods (c.modifier | (c.button == left ? M::leftButtonModifier : M::rightButtonModifier));
        k.mouseDown (mouseAt (k, { 10, 30 }, mods, { 10, 30 }));
        // Moves up 25 pixels whatever the press did. After a menu, an edit bubble or a return to
        // the default, this movement must not change the value. A plain drag gains 25 / 250 = 0.1
        // and ends at about 0.3.
        k.mouseDrag (mouseAt (k, { 10, 5 }, mods, { 10, 30 }));
        k.mouseUp (mouseAt (k, { 10, 5 }, mods, { 10, 30 }));

        const auto editOpen = k.getEditBubbleComponent() != nullptr && k.getEditBubbleComponent()->isVisible();
        // The menu is built when it opens (and shown when there is a display).
        const auto menuOpen = k.getContextMenu().getMenu().getNumItems() > 0;

        EXPECT_EQ (menuOpen, c.expected == opensMenu);
        EXPECT_EQ (editOpen, c.expected == opensEditBubble);
        if (c.expected == returnsToDefault)
            EXPECT_NEAR (k.getValue(), k.getDoubleClickReturnValue(), 1e-6);
        else if (c.expected == drags)
            EXPECT_GT (k.getValue(), 0.2);
        else
            EXPECT_NEAR (k.getValue(), 0.2, 1e-6);

        // Closes a menu that is showing and runs the pending messages while the knob and its panel
        // still exist.
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (corvex::test::pumpPending());
    }
}

TEST_F (KnobFixture, EditBubbleIsCentredUnderTheKnobAndOpensAgainAfterClosing)
{
    QuartzKnob k;
    panel.addAndMakeVisible (k);
    const juce::Image strip (juce::Image::ARGB, 40, 40 * 3, true);
    k.attachParameter (&parameter (CorvexProcessor::tone), strip, 3, false, 100, 50, QuartzKnob::bubbleDisplay,
                       juce::Slider::RotaryHorizontalVerticalDrag);

    // The bubble's expected place follows from the knob's: its centre is at x = 100 + 20 = 120,
    // and half of the 50-pixel width to the left of that is 95. Downwards, 50 + 40 and a gap of 5
    // give 95 too.
    k.openEditBubble();
    auto* bubble = k.getEditBubbleComponent();
    ASSERT_NE (bubble, nullptr);
    // A width of 0 means automatic: at least 50 pixels, centred on the 40-pixel knob.
    EXPECT_EQ (bubble->getBounds(), juce::Rectangle<int> (95, 50 + 40 + 5, 50, 28));

    // The fade ends at an alpha of 0.95 and not at 1, hence the narrow band around that value.
    const auto fadedIn = [bubble] { return bubble->isVisible() && std::abs (bubble->getAlpha() - 0.95f) < 0.01f; };
    EXPECT_TRUE (corvex::test::pumpUntil (fadedIn)) << bubble->getAlpha();

    k.closeEditBubble (0, true);
    EXPECT_TRUE (corvex::test::pumpUntil ([bubble] { return ! bubble->isVisible(); }));

    // The pointer from the first opening is used again below, so the knob has to keep its bubble
    // when it closes and show the same one.
    k.openEditBubble();
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_TRUE (corvex::test::pumpUntil (fadedIn)) << bubble->getAlpha();
}

TEST_F (KnobFixture, TypingOnTheFaceSetsTheValueInOneGesture)
{
    auto style = quartz::QuartzKnobStyle::withAccent (juce::Colour (0xffba6b36));
    style.showValueText = true;
    panel.addAndMakeVisible (knob);
    auto& p = parameter (CorvexProcessor::darkFactor);
    p.setValueNotifyingHost (0.1f);
    // In this mode the knob's own label serves as the editor and lies within the face, so no edit
    // bubble is created.
    knob.attachParameter (&p, style, 20, 20, QuartzKnob::faceEditDisplay, juce::Slider::RotaryHorizontalVerticalDrag);
    knob.refreshFromParameter();
    HostLog log (p);

    knob.openEditBubble();
    auto& label = knob.getValueLabel();
    ASSERT_TRUE (knob.isTypingOnFace());
    EXPECT_EQ (knob.getEditBubbleComponent(), nullptr);
    EXPECT_TRUE (label.isVisible());
    EXPECT_TRUE (knob.getLocalBounds().contains (label.getBounds()));
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getCurrentTextEditor()->getText(), p.getText (p.getValue(), 12));

    // While typing, the window's click on the panel leaves the editor open.
    // Past the 100 ms an edit bubble would take to close.
    knob.hidePopup();
    corvex::test::pumpPast (150);
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);

    label.getCurrentTextEditor()->setText ("60%", juce::dontSendNotification);
    // False means that the typed text is not discarded: closing the editor commits it, and that
    // commit is the one gesture counted below.
    label.hideEditor (false);

    EXPECT_FALSE (knob.isTypingOnFace());
    EXPECT_FALSE (label.isVisible());
    EXPECT_NEAR (p.getValue(), p.getValueForText ("60%"), 1e-6);
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_EQ (log.valuesOutsideGesture, 0);
}

//==============================================================================
TEST (KnobFace, TinyAreasDrawNothingAndTheBipolarArcShowsItsMiddle)
{
    auto paint = [] (int size, float value, const quartz::QuartzKnobStyle& style)
    {
        // The image starts out fully transparent, so a pixel with alpha 0 has not been drawn on.
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        quartz::drawKnobFace (g, { 0.0f, 0.0f, (float) size, (float) size }, value, style, true);
        return image;
    };

    // The face keeps one pixel free on either side: an image of 100 holds a face of 98, while 2 or
    // 1 leave no room at all.
    for (int size : { 1, 2 })
    {
        const auto image = paint (size, 0.5f, {});
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << size;
    }

    quartz::QuartzKnobStyle style;
    style.valueArcMode = style.arcFromCentre = true;
    style.showTicks = false;
    // With a blue track and a red value arc, a single pixel tells whether the arc covers that
    // spot.
    style.trackColour = juce::Colours::blue;
    style.valueColour = juce::Colours::red;
    // No pointer, so the ring's top is visible.
    style.pointerColour = style.pointerShadowColour = style.pointerCoreColour = juce::Colours::transparentBlack;

    // Face of 98 pixels centred at (50, 50): the value ring's radius is 19.6.
    auto ringAt = [] (float angle) { return juce::Point<int> (juce::roundToInt (50.0f + 19.6f * std::cos (angle)),
                                                               juce::roundToInt (50.0f + 19.6f * std::sin (angle))); };
    // In image coordinates y grows downwards, so minus half pi points up. Taking 0.4 off goes left
    // of the top and adding it goes right: the pixels read are (50, 30), (42, 32) and (58, 32).
    const auto top = -juce::MathConstants<float>::halfPi;
    struct Case { float value; float angle; bool red; };
    const Case cases[] = {
        { 0.5f, top, true },            // a sliver at the middle, not nothing
        { 0.5f, top - 0.4f, false },
        { 0.2f, top - 0.4f, true },     // from the value up to the middle
        { 0.2f, top + 0.4f, false },
        { 0.8f, top + 0.4f, true },
        { 0.8f, top - 0.4f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " at " + juce::String (c.angle));
        const auto image = paint (100, c.value, style);
        const auto pixel = image.getPixelAt (ringAt (c.angle).x, ringAt (c.angle).y);
        // Compares the two channels instead of exact colours, because smoothed edges can blend arc
        // and track.
        EXPECT_EQ (pixel.getRed() > pixel.getBlue(), c.red) << pixel.toDisplayString (true);
    }
}

TEST_F (KnobFixture, LabelShowsTheNameWhenIdleAndTheValueWhileHovered)
{
    attach (CorvexProcessor::slewTime, QuartzKnob::labelDisplay);
    auto& p = parameter (CorvexProcessor::slewTime);
    knob.setShowNameWhenIdle (true);
    EXPECT_EQ (knob.getValueLabel().getText(), "Slew Time");

    // Polls for the text, so the label may change some time after the mouse call. A timeout gives
    // false, and the checks then print what the label shows.
    const auto labelShows = [this] (const juce::String& text)
    {
        return corvex::test::pumpUntil ([this, text] { return knob.getValueLabel().getText() == text; });
    };

    knob.mouseEnter (mouseAt (knob, { 5, 5 }, {}));
    EXPECT_TRUE (labelShows (p.getText (p.getValue(), 50))) << knob.getValueLabel().getText();

    knob.mouseExit (mouseAt (knob, { -5, -5 }, {}));
    EXPECT_TRUE (labelShows ("Slew Time")) << knob.getValueLabel().getText();
}

TEST_F (KnobFixture, DoubleClickInsideItsPressAndALaterDragAreOneGesture)
{
    attach (CorvexProcessor::swell);
    auto& p = parameter (CorvexProcessor::swell);
    p.setValueNotifyingHost (0.9f);
    knob.refreshFromParameter();
    HostLog log (p);

    // The second click's press, the double-click, then a drag before the release.
    const auto left = juce::ModifierKeys::leftButtonModifier;
    // The press opens the gesture, the double click and the drag change the value inside it, and
    // the release ends it. If the double click opened another of its own, as it has to without a
    // press, the log would count two begins.
    knob.mouseDown (mouseAt (knob, { 20, 20 }, left, { 20, 20 }, 2));
    knob.mouseDoubleClick (mouseAt (knob, { 20, 20 }, left, { 20, 20 }, 2));
    EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1e-6);
    knob.mouseDrag (mouseAt (knob, { 20, 0 }, left, { 20, 20 }, 2));
    knob.mouseUp (mouseAt (knob, { 20, 0 }, left, { 20, 20 }, 2));

    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_EQ (log.valuesOutsideGesture, 0);
    EXPECT_EQ (log.badNesting, 0);
}
