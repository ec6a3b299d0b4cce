/*
 * Checks the context menus of knobs and buttons by turning each menu into a line of text and
 * comparing it with the expected one. The menus are built, and their results handed in, by direct
 * calls, so no popup has to open. The later tests follow a chosen result into the control: its
 * lock flag, badge, learn state, edit bubble and the message sent to listeners. Those messages are
 * posted, so the message loop must run before they are read.
 */
#include "WidgetTestSupport.h"
#include "support/TestEnvironment.h"

#include "kit/QuartzButton.h"
#include "kit/QuartzKnob.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

using corvex::test::Panel;
using quartz::QuartzButton;
using quartz::QuartzKnob;

namespace
{
/** The menu as text: "id text" per item, "-" for a separator, "!" before a
    disabled item, sub-menus as "title>[...]". */
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        // Separators and sub-menus are handled first because their item ids are left out of the
        // text. An @ at the end marks an item with an image, as in "1 Lock@". Sub-menus are
        // described by the same function, to any depth.
        const auto& item = it.getItem();
        if (item.isSeparator)
            parts.add ("-");
        else if (item.subMenu != nullptr)
            parts.add (item.text + ">[" + describe (*item.subMenu) + "]");
        else
            parts.add ((item.isEnabled ? "" : "!") + juce::String (item.itemID) + " " + item.text
                       + (item.image != nullptr ? "@" : ""));
    }

    return parts.joinIntoString ("|");
}

// Keeps messages in order of arrival. Nothing arrives until the message loop has run.
struct MessageLog : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override   { messages.add (message); }
    juce::StringArray messages;
};

struct MenuFixture : corvex::test::ProcessorSuite
{
    Panel panel { processor->getLookAndFeel() };

    static juce::Image bareKnob()
    {
        return juce::ImageCache::getFromMemory (BinaryData::bare_knob_png, BinaryData::bare_knob_pngSize);
    }

    static juce::Image offImage()
    {
        return juce::ImageCache::getFromMemory (BinaryData::button_off_png, BinaryData::button_off_pngSize);
    }
};

// The two lists differ only in the first entry, which offers the opposite of the present state.
// They serve as a whole menu for a button and as the content of a sub-menu for a knob.
const char* lockItems = "1 Lock@|-|3 Lock All|4 Unlock All";
const char* unlockItems = "2 Unlock@|-|3 Lock All|4 Unlock All";
}

TEST_F (MenuFixture, KnobMenuFollowsItsFlags)
{
    // A learn value of 1 starts learning before the menu is built; other values do nothing. A
    // controller of -1 means that none is assigned.
    struct Case { const char* what; bool withParameter; int mode; bool locked, midiLearn; int learn; int controller; juce::String expected; };
    const juce::String lockMenu = juce::String ("Parameter Lock>[") + lockItems + "]";
    // Edit Value and the lock entries need a parameter, MIDI learn does not. With noDisplay the
    // menu stays empty even though a parameter is bound. Separators stand only between groups, so
    // the last case has none.
    const Case cases[] = {
        { "no parameter", false, QuartzKnob::bubbleDisplay, false, false, 0, -1, "" },
        { "mode 3", true, QuartzKnob::noDisplay, false, false, 0, -1, "" },
        { "bound", true, QuartzKnob::bubbleDisplay, false, false, 0, -1, "8 Edit Value|-|" + lockMenu },
        { "locked", true, QuartzKnob::bubbleDisplay, true, false, 0, -1,
          juce::String ("8 Edit Value|-|Parameter Lock>[") + unlockItems + "]" },
        { "learn", true, QuartzKnob::bubbleDisplay, false, true, 0, -1,
          "8 Edit Value|-|MIDI Learn>[5 Learn...]|-|" + lockMenu },
        { "learning", true, QuartzKnob::bubbleDisplay, false, true, 1, -1,
          "8 Edit Value|-|MIDI Learn>[!5 Learning...|6 Stop Learning]|-|" + lockMenu },
        { "learned 0", true, QuartzKnob::bubbleDisplay, false, true, -1, 0,
          "8 Edit Value|-|MIDI Learn>[7 Remove CC(0)]|-|" + lockMenu },
        { "learn without parameter", false, QuartzKnob::bubbleDisplay, false, true, 0, -1, "MIDI Learn>[5 Learn...]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QuartzKnob k;
        panel.addAndMakeVisible (k);
        k.attachParameter (c.withParameter ? &parameter (CorvexProcessor::dry) : nullptr, bareKnob(), 129, false,
                           0, 0, c.mode, juce::Slider::RotaryHorizontalVerticalDrag);
        k.setLocked (c.locked);
        k.setMidiLearnEnabled (c.midiLearn);
        // Learning is started by the same call that a menu choice makes, so the state is reached
        // the way a user would reach it.
        if (c.learn == 1)
            k.handleMenuResult (quartz::QuartzContextMenu::learnId);
        // Controller 0 is a valid number, so the test is for 0 and above. The case "learned 0"
        // would fail if zero were taken for none.
        if (c.controller >= 0)
            k.setMidiLearnedCC (c.controller);

        // Comes after all the setters so that the text reflects every flag of the case.
        k.buildContextMenu();
        EXPECT_EQ (describe (k.getContextMenu().getMenu()), c.expected);
    }
}

TEST_F (MenuFixture, ButtonMenuFollowsItsFlags)
{
    struct Case { const char* what; bool withParameter, midiLearn; juce::String expected; };
    // On its own the lock group stands at the top level. Once MIDI learn joins it, it moves into a
    // sub-menu. Buttons have no Edit Value entry.
    const Case cases[] = {
        { "no parameter", false, false, "" },
        { "bound", true, false, lockItems },
        { "bound, learn", true, true, juce::String ("Parameter Lock>[") + lockItems + "]|-|MIDI Learn>[5 Learn...]" },
        { "learn only", false, true, "MIDI Learn>[5 Learn...]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QuartzButton b;
        panel.addAndMakeVisible (b);
        b.placeButton (c.withParameter ? &parameter (CorvexProcessor::echo1) : nullptr, offImage(), offImage(), 0, 0);
        b.setMidiLearnEnabled (c.midiLearn);
        b.buildContextMenu();
        EXPECT_EQ (describe (b.getContextMenu().getMenu()), c.expected);
    }
}

TEST_F (MenuFixture, ResultsSetFlagsBadgeAndMessage)
{
    using Menu = quartz::QuartzContextMenu;
    // startLocked is the state before the menu result, the fields after it describe the state
    // afterwards. Both differ only for Lock and Unlock.
    struct Case { int result; bool startLocked; bool locked, badge; int learnState; const char* message; bool editBubble; };
    // The last row is result 0, which a JUCE popup returns when it is dismissed without a choice.
    // It must change nothing and send nothing.
    const Case cases[] = {
        { Menu::lockId, false, true, true, Menu::idle, "LockParameterUpdate", false },
        { Menu::unlockId, true, false, false, Menu::idle, "LockParameterUpdate", false },
        // Lock All and Unlock All change nothing by themselves: the window does.
        { Menu::lockAllId, false, false, false, Menu::idle, "LockParameterAll", false },
        { Menu::unlockAllId, true, true, true, Menu::idle, "unLockParameterAll", false },
        { Menu::learnId, false, false, false, Menu::learning, "midiLearning", false },
        { Menu::stopLearningId, false, false, false, Menu::idle, "midiLearnCancel", false },
        { Menu::removeControllerId, false, false, false, Menu::idle, "removeMidiLearned", false },
        { Menu::editValueId, false, false, false, Menu::idle, "", true },
        { 0, true, true, true, Menu::idle, "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        // Declared before the knob, so it outlives the knob that holds it as a listener.
        MessageLog log;
        QuartzKnob k;
        panel.addAndMakeVisible (k);
        k.attachParameter (&parameter (CorvexProcessor::dry), bareKnob(), 129, false, 0, 0,
                           QuartzKnob::bubbleDisplay, juce::Slider::RotaryHorizontalVerticalDrag);
        k.setScale (2);
        // Set before the listener is added, so that only the menu result can account for the
        // messages in the log.
        k.setLocked (c.startLocked);
        k.addActionListener (&log);

        k.handleMenuResult (c.result);
        // Action messages are posted; this runs every one of them.
        corvex::test::pumpPast (10);

        EXPECT_EQ (k.isLocked(), c.locked);
        EXPECT_EQ (k.isRandomizerLocked(), c.locked);
        EXPECT_EQ (k.isLockBadgeVisible(), c.badge);
        EXPECT_EQ (k.getContextMenu().learnState, c.learnState);
        EXPECT_EQ (k.getContextMenu().controllerRemoved, c.result == Menu::removeControllerId);
        // Messages are joined with commas, so one sent twice would fail here as well as one that
        // is wrong or missing.
        EXPECT_EQ (log.messages.joinIntoString (","), c.message);
        // The bubble may not exist yet, so the pointer is tested before its visibility.
        EXPECT_EQ (k.getEditBubbleComponent() != nullptr && k.getEditBubbleComponent()->isVisible(), c.editBubble);
        k.removeActionListener (&log);
    }
}

TEST_F (MenuFixture, LearnedControllerAndBadgeRule)
{
    QuartzButton b;
    panel.addAndMakeVisible (b);
    b.placeButton (&parameter (CorvexProcessor::echo1), offImage(), offImage(), 40, 30);
    b.setMidiLearnEnabled (true);

    b.setMidiLearnedCC (7);
    EXPECT_EQ (b.getContextMenu().learnState, quartz::QuartzContextMenu::learned);
    // A negative number takes the assignment away and returns the control to idle.
    b.setMidiLearnedCC (-1);
    EXPECT_EQ (b.getContextMenu().learnState, quartz::QuartzContextMenu::idle);
    // No build is requested in this test, so the menu must already be up to date after the calls
    // above.
    EXPECT_EQ (describe (b.getContextMenu().getMenu()), juce::String ("Parameter Lock>[") + lockItems + "]|-|MIDI Learn>[5 Learn...]");

    // The badge lives in the parent at the button's corner and follows its visibility.
    b.setLocked (true);
    EXPECT_TRUE (b.isLockBadgeVisible());
    EXPECT_EQ (b.getLockBadge().getParentComponent(), &panel);
    // The badge is 13 pixels square and sits 2 pixels in from the button's corner at (40, 30). The
    // numbers are in the panel's coordinates, since the panel is its parent.
    EXPECT_EQ (b.getLockBadge().getBounds(), juce::Rectangle<int> (42, 32, 13, 13));
    // As a child of the panel the badge is not hidden along with the button by JUCE, so the button
    // has to pass the change on.
    b.setVisible (false);
    EXPECT_FALSE (b.isLockBadgeVisible());
    b.setVisible (true);
    EXPECT_TRUE (b.isLockBadgeVisible());
    // The lock is still set at this point; a control that cannot be locked shows no badge
    // regardless.
    b.setLockable (false);
    EXPECT_FALSE (b.isLockBadgeVisible());
}
