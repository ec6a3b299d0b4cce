#include "EditorTestSupport.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <typeinfo>

using corvex::test::EditorRig;
using corvex::test::pumpPast;
using corvex::test::pumpPending;
using corvex::test::pumpUntil;
using P = CorvexProcessor;

namespace
{
    juce::StringArray lockedWidgets (CorvexPluginWindow& window)
    {
        juce::StringArray names;
        for (auto* knob : window.getKnobList())
            if (knob->isLocked())
                names.add (knob->getParameter()->getName (50));
        for (auto* button : window.getButtonList())
            if (button->isLocked())
                names.add (button->getParameter()->getName (50));
        return names;
    }

    quartz::QuartzButton* buttonFor (CorvexPluginWindow& window, const juce::String& name)
    {
        for (auto* button : window.getButtonList())
            if (button->getParameter()->getName (50) == name)
                return button;
        return nullptr;
    }

    void setLockList (P& processor, const juce::String& list)
    {
        processor.setLockedParameters (juce::StringArray::fromTokens (list, "|", ""));
    }

    quartz::QuartzKnob* knobFor (CorvexPluginWindow& window, const juce::String& name)
    {
        for (auto* knob : window.getKnobList())
            if (knob->getParameter()->getName (50) == name)
                return knob;
        return nullptr;
    }

    /** Keeps the shared graphics thread busy until released, so that the
        requests made meanwhile come while a pass is under way. */
    struct BusyGraphicsThread
    {
        explicit BusyGraphicsThread (quartz::SharedData& shared) : graphics (shared)
        {
            graphics.startPass (graphics.getBrightness(), graphics.getContrast(), [this]
            {
                entered.signal();
                released.wait (20000);
            });
            EXPECT_TRUE (entered.wait (20000));
        }

        ~BusyGraphicsThread()
        {
            release();
            EXPECT_TRUE (corvex::test::pumpUntil ([this] { return ! graphics.isThreadRunning(); }));
        }

        void release()      { released.signal(); }

        quartz::SharedData& graphics;
        juce::WaitableEvent entered, released { true };
    };

    /** Opens the rig's editor again, as a host does, for a processor whose
        stored lock list is already set. */
    void reopen (EditorRig& rig)
    {
        rig.editor.reset();
        rig.editor = std::make_unique<CorvexEditor> (*rig.processor);
    }

    void rebuildAndWait (EditorRig& rig)
    {
        rig.window().updateGraphics();
        EXPECT_TRUE (pumpUntil ([&] { return ! rig.window().getLoadingOverlay().isVisible(); }));
    }
}

// The widgets follow the stored list from the start and still after timer 1;
// the three lock messages act on every widget.
TEST (PluginWindow, LockListBadgesAndLockMessages)
{
    struct Case { const char* stored; const char* lockedAfterTimer; };
    const Case cases[] = {
        { "Tone|Dry|Mode", "Dry|Tone|Mode" },     // knob-list order, then button-list order
        { "Tone|Nope", "Tone" },                   // a name no widget has changes nothing
        { "", "" },
    };

    std::vector<std::unique_ptr<EditorRig>> rigs;
    for (const auto& c : cases)
    {
        rigs.push_back (std::make_unique<EditorRig>());
        setLockList (*rigs.back()->processor, c.stored);
        rigs.back()->editor = std::make_unique<CorvexEditor> (*rigs.back()->processor);
        EXPECT_EQ (lockedWidgets (rigs.back()->window()).joinIntoString ("|"), c.lockedAfterTimer) << "before timer 1";
    }

    // Started after every window's timer 1: it fires after all of them.
    ASSERT_TRUE (pumpPast (CorvexPluginWindow::lockBadgeDelayMs));

    for (size_t i = 0; i < rigs.size(); ++i)
    {
        SCOPED_TRACE (cases[i].stored);
        auto& window = rigs[i]->window();
        EXPECT_EQ (lockedWidgets (window).joinIntoString ("|"), cases[i].lockedAfterTimer);

        if (auto* mode = buttonFor (window, "Mode"); mode->isLocked())
        {
            EXPECT_TRUE (mode->isLockBadgeVisible());
        }
    }

    // Lock all, then unlock all: a button the user cannot unlock keeps its mark.
    auto& rig = *rigs[0];
    auto& window = rig.window();
    auto* send = buttonFor (window, "Send");
    send->setLockable (false);

    window.actionListenerCallback (quartz::ActionMessage::lockParameterAll);
    EXPECT_EQ (lockedWidgets (window).size(), 13 + 14);
    EXPECT_EQ (rig.processor->getLockedParameters().size(), 13 + 14);
    EXPECT_FALSE (send->isLockBadgeVisible());

    window.actionListenerCallback (quartz::ActionMessage::unlockParameterAll);
    EXPECT_EQ (lockedWidgets (window), juce::StringArray ("Send"));
    EXPECT_EQ (rig.processor->getLockedParameterString(), "Send");

    // One widget's own change rebuilds the list from the widgets.
    window.getKnobList()[4]->setLocked (true);
    window.actionListenerCallback (quartz::ActionMessage::lockParameterUpdate);
    EXPECT_EQ (rig.processor->getLockedParameterString(), "Tone|Send");

    window.actionListenerCallback ("midiLearning");
    EXPECT_EQ (rig.processor->getLockedParameterString(), "Tone|Send");
}

TEST (PluginWindow, LabelColoursFollowTheirParameters)
{
    EditorRig rig;
    auto& window = rig.window();
    auto colourOf = [&] (const juce::String& text, int nth = 0)
    {
        juce::Label* found = nullptr;
        int seen = 0;
        for (auto* child : window.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text && seen++ == nth)
                found = label;
        return found != nullptr ? found->findColour (juce::Label::textColourId) : juce::Colours::transparentBlack;
    };

    const juce::Colour lit (0xffba6b36), dark (0xff202020), plain (0xffd2d2d2);

    struct Case { float value; bool on; };
    for (const auto& c : { Case { 0.0f, false }, Case { 0.49f, false }, Case { 0.5f, true }, Case { 1.0f, true } })
    {
        SCOPED_TRACE (c.value);
        rig.set (P::echo2, c.value);
        rig.set (P::swell3, c.value);
        rig.set (P::mode, c.value);
        rig.set (P::stereo, c.value);
        rig.set (P::send, c.value);
        ASSERT_TRUE (pumpPast (CorvexPluginWindow::refreshIntervalMs));

        EXPECT_EQ (colourOf ("II", 0), c.on ? lit : dark);      // the echo row's numeral
        EXPECT_EQ (colourOf ("III", 1), c.on ? lit : dark);     // the swell row's
        EXPECT_EQ (colourOf ("VINTAGE"), c.on ? lit : plain);
        EXPECT_EQ (colourOf ("MODERN"), c.on ? plain : lit);
        EXPECT_EQ (colourOf ("STEREO"), c.on ? lit : plain);
        EXPECT_EQ (colourOf ("MONO"), c.on ? plain : lit);
        EXPECT_EQ (colourOf ("SEND"), c.on ? lit : plain);
    }
}

// A preset chosen in the box is loaded by its full path, shown at once and
// heard without the old echoes.
TEST (PluginWindow, PresetChangeShowsNewValuesAndClearsTheEngines)
{
    EditorRig rig;
    auto& processor = *rig.processor;

    const auto folder = juce::File (processor.getSettingsStore().getPresetsFolder());
    ASSERT_TRUE (folder.getChildFile ("Bright").createDirectory());
    const auto preset = folder.getChildFile ("Bright").getChildFile ("Lead.hbp");
    {
        P source;
        source.getParameter (P::tone).setValueNotifyingHost (0.9f);
        source.getParameter (P::echo).setValueNotifyingHost (0.1f);
        source.getParameter (P::echo4).setValueNotifyingHost (1.0f);
        source.getParameter (P::noiseLevel).setValueNotifyingHost (0.0f);   // silence stays silent
        ASSERT_EQ (source.writePresetFile (preset), "");
    }
    // A preset of the same name elsewhere: the box's text alone would be ambiguous.
    {
        P other;
        other.getParameter (P::tone).setValueNotifyingHost (0.2f);
        ASSERT_EQ (other.writePresetFile (folder.getChildFile ("Lead.hbp")), "");
    }

    // Echoes in the delay lines before the change.
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    block.setSample (0, 0, 1.0f);
    block.setSample (1, 0, 1.0f);
    processor.processBlock (block, midi);

    auto& window = rig.window();
    auto& box = window.getPresetBox();
    box.selectPreset (preset.getFullPathName(), false, true);
    window.changeListenerCallback (&box);

    EXPECT_EQ (processor.getCurrentPresetPath(), preset.getFullPathName());
    EXPECT_NEAR (processor.getParameter (P::tone).getValue(), 0.9f, 1.0e-6f);
    EXPECT_NEAR (window.getKnobList()[4]->getValue(), 0.9, 1.0e-6) << "the knob waits for the refresh timer";
    EXPECT_TRUE (window.getButtonList()[4]->getToggleState()) << "the echo 4 switch waits for the refresh timer";

    float peak = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        block.clear();
        processor.processBlock (block, midi);
        peak = juce::jmax (peak, block.getMagnitude (0, 256));
    }
    EXPECT_LT (peak, 1.0e-4f) << "the old echo survived the preset change";

    // No selection: nothing is loaded.
    processor.getParameter (P::tone).setValueNotifyingHost (0.3f);
    box.selectPreset ("/nowhere/Gone.hbp", false, true);
    box.rescanPresets (true);
    window.changeListenerCallback (&box);
    EXPECT_NEAR (processor.getParameter (P::tone).getValue(), 0.3f, 1.0e-6f);
}

// A brightness rebuild gives the same panel, not a doubled one, and the
// editor may close while it is under way.
TEST (PluginWindow, RebuildKeepsThePanelAndSurvivesClosing)
{
    EditorRig rig;
    auto& window = rig.window();
    const auto children = window.getNumChildComponents();
    const auto knobs = window.getKnobList();
    const auto buttons = window.getButtonList();

    rig.processor->brightness = 0.1f;
    window.updateGraphics();
    EXPECT_TRUE (window.getLoadingOverlay().isVisible());
    EXPECT_TRUE (pumpUntil ([&] { return ! window.getLoadingOverlay().isVisible(); }));
    EXPECT_EQ (window.getNumChildComponents(), children);
    EXPECT_EQ (window.getKnobList(), knobs);
    EXPECT_EQ (window.getButtonList(), buttons);
    ASSERT_NE (window.findLabel ("GYROFANE"), nullptr);
    // The rebuilt labels take their colours again (the default mode is lit).
    EXPECT_EQ (window.findLabel ("VINTAGE")->findColour (juce::Label::textColourId), juce::Colour (0xffba6b36));
    EXPECT_EQ (window.getButtonList().front()->getParameter(), &rig.parameter (P::bypass));

    // Closing at once, and closing after the recolouring but before the
    // rebuild reached the message thread.
    auto& graphicsThread = rig.processor->getSharedData();
    for (bool afterRecolouring : { false, true })
    {
        rig.editor = std::make_unique<CorvexEditor> (*rig.processor);
        rig.editor->getPluginWindow().updateGraphics();
        // The pass posts the rebuild before it ends; no message runs meanwhile.
        if (afterRecolouring)
        {
            ASSERT_TRUE (corvex::test::waitFor ([&] { return ! graphicsThread.isThreadRunning(); }));
        }
        rig.editor.reset();
        EXPECT_TRUE (pumpPending());
    }
    EXPECT_TRUE (pumpUntil ([&] { return ! graphicsThread.isThreadRunning(); }));
    EXPECT_TRUE (pumpPending());
    rig.processor->brightness = 0.0f;
}

// Every window that asks for a rebuild gets it, whatever other editors and a
// new instance (which recolours the skins at once, on the message thread) do
// while the graphics thread is busy; its overlay goes once the pass ends.
TEST (PluginWindow, EveryWindowThatAsksGetsItsRebuild)
{
    struct Case { const char* what; bool secondEditorAsks, newInstance; };
    const Case cases[] = {
        { "two editors change the look together", true, false },
        { "a new instance with a stored look is created", false, true },
        { "both at once", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorRig first, second;
        auto& firstOverlay = first.window().getLoadingOverlay();
        auto& secondOverlay = second.window().getLoadingOverlay();
        std::unique_ptr<P> newcomer;

        {
            BusyGraphicsThread busy (first.processor->getSharedData());

            first.processor->brightness = 0.1f;
            first.window().updateGraphics();

            if (c.secondEditorAsks)
            {
                second.processor->contrast = 0.2f;
                second.window().updateGraphics();
            }

            if (c.newInstance)
            {
                quartz::SettingsStore store ("Corvex", "Harborline");
                store.loadProductSettings (true);
                store.setProductDouble ("Brightness", 0.15, true);
                newcomer = std::make_unique<P>();
            }

            busy.release();
            EXPECT_TRUE (pumpUntil ([&] { return ! firstOverlay.isVisible() && ! secondOverlay.isVisible(); }))
                << "first " << (int) firstOverlay.isVisible() << ", second " << (int) secondOverlay.isVisible();
        }

        // The panel takes clicks again.
        auto& window = first.window();
        EXPECT_NE (window.getComponentAt (window.getLocalBounds().getCentre()), &firstOverlay);
    }
}

// The randomizer leaves the stored locks alone from the moment the controls
// exist: right after the editor opens and right after a look rebuild.
TEST (PluginWindow, RandomizerKeepsStoredLocksRightAfterOpeningAndAfterARebuild)
{
    struct Case { const char* what; bool rebuild; };
    for (const auto& c : { Case { "after opening", false }, Case { "after a rebuild", true } })
    {
        SCOPED_TRACE (c.what);
        EditorRig rig;
        setLockList (*rig.processor, "Tone|Base Delay|Echo 2|Mode");

        const struct { P::ParameterIndex index; float value; } locked[] = {
            { P::tone, 0.123f }, { P::baseDelay, 0.456f }, { P::echo2, 1.0f }, { P::mode, 0.0f }
        };
        for (const auto& l : locked)
            rig.set (l.index, l.value);

        reopen (rig);
        if (c.rebuild)
        {
            ASSERT_TRUE (pumpPast (CorvexPluginWindow::lockBadgeDelayMs));
            rebuildAndWait (rig);
        }

        rig.window().randomizeSound();
        for (const auto& l : locked)
            EXPECT_NEAR (rig.parameter (l.index).getValue(), l.value, 1.0e-5f) << rig.parameter (l.index).getName (50);
    }
}

// A lock changed before timer 1 has run rebuilds the stored list from
// widgets that already carry the other locks.
TEST (PluginWindow, ALockChangeInTheFirstSecondKeepsTheOtherLocks)
{
    struct Case { const char* what; bool rebuild; };
    for (const auto& c : { Case { "after opening", false }, Case { "after a rebuild", true } })
    {
        SCOPED_TRACE (c.what);
        EditorRig rig;
        setLockList (*rig.processor, "Tone|Dry|Mode");
        reopen (rig);
        if (c.rebuild)
        {
            ASSERT_TRUE (pumpPast (CorvexPluginWindow::lockBadgeDelayMs));
            rebuildAndWait (rig);
        }

        knobFor (rig.window(), "Echo")->handleMenuResult (quartz::QuartzContextMenu::lockId);
        ASSERT_TRUE (pumpPending());
        EXPECT_EQ (rig.processor->getLockedParameterString(), "Dry|Echo|Tone|Mode");
    }
}

// The OpenGL context paints the panel's widgets from its own thread: closing
// the editor detaches it before the first of them goes.
TEST (PluginWindow, OpenGLContextDetachesBeforeTheWidgetsGo)
{
    struct FirstDeletion : public juce::ComponentListener
    {
        void componentBeingDeleted (juce::Component& component) override
        {
            if (! name.isEmpty())
                return;
            name = component.getName().isNotEmpty() ? component.getName() : component.getTitle();
            if (name.isEmpty())
                name = typeid (component).name();
            stillTargeted = context->getTargetComponent() != nullptr;
            stillAttached = context->isAttached();
        }

        juce::OpenGLContext* context = nullptr;
        juce::String name;
        bool stillTargeted = false, stillAttached = false;
    };

    // Declared first: it outlives every component it listens to.
    FirstDeletion watcher;
    const bool onDisplay = corvex::test::openDisplayForDesktopWindows();

    EditorRig rig;
    rig.processor->accelerateGui = true;
    reopen (rig);
    auto& window = rig.window();
    auto& context = window.getOpenGLContext();
    ASSERT_EQ (context.getTargetComponent(), &window);

    if (onDisplay)
    {
        rig.editor->addToDesktop (0);
        rig.editor->setVisible (true);
        // The context really renders before the editor closes.
        EXPECT_TRUE (pumpUntil ([&] { return context.isAttached(); }));
    }

    watcher.context = &context;
    for (auto* child : window.getChildren())
        child->addComponentListener (&watcher);

    rig.editor.reset();
    ASSERT_TRUE (watcher.name.isNotEmpty());
    EXPECT_FALSE (watcher.stillTargeted) << "the context was still attached when " << watcher.name << " went";
    EXPECT_FALSE (watcher.stillAttached) << watcher.name;
}
