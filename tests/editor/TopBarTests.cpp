#include "EditorTestSupport.h"
#include "support/LoopbackHttpServer.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using Index = CorvexProcessor::ParameterIndex;

    juce::Component* findByTitle (juce::Component& root, const juce::String& title)
    {
        for (auto* child : root.getChildren())
            if (child->getTitle() == title)
                return child;
        return nullptr;
    }

    /** A window whose desktop calls are recorded instead of shown. */
    struct TopBarFixture : public ::testing::Test
    {
        corvex::test::EditorRig rig;
        juce::StringArray alerts, questions, openedPages;
        std::function<void()> pendingConfirmation;

        void SetUp() override
        {
            auto& desktop = window().desktop;
            desktop.showAlert = [this] (const juce::String& title, const juce::String& message) { alerts.add (title + ": " + message); };
            desktop.confirm = [this] (const juce::String& message, const juce::String& title, std::function<void()> onOk)
            {
                questions.add (title + ": " + message);
                pendingConfirmation = std::move (onOk);
            };
            desktop.openInBrowser = [this] (const juce::URL& page) { openedPages.add (page.toString (true)); };
        }

        CorvexPluginWindow& window()                { return rig.window(); }
        CorvexProcessor& processor()                { return *rig.processor; }
        juce::File presetsFolder()                  { return juce::File (processor().getSettingsStore().getPresetsFolder()); }

        juce::Button& button (const juce::String& title)
        {
            auto* component = findByTitle (window(), title);
            EXPECT_NE (component, nullptr) << title;
            return *dynamic_cast<juce::Button*> (component);
        }

        void click (const juce::String& title)
        {
            button (title).triggerClick();
            EXPECT_TRUE (corvex::test::pumpPending()) << title;
        }

        /** Presets whose "Tone" tells them apart. */
        juce::File writePreset (const juce::String& name, float tone)
        {
            processor().getParameter (Index::tone).setValueNotifyingHost (tone);
            const auto file = presetsFolder().getChildFile (name + ".hbp");
            EXPECT_TRUE (processor().writePresetFile (file).isEmpty());
            return file;
        }

        float tone()                                { return processor().getParameter (Index::tone).getValue(); }

    };
}

TEST_F (TopBarFixture, EveryTopBarControlStandsInItsPlace)
{
    const std::pair<const char*, juce::Rectangle<int>> expected[] {
        { "Logo", { 16, 26, 140, 46 } },
        { "Prev Preset", { 281, 34, 21, 12 } }, { "Next Preset", { 281, 48, 21, 12 } },
        { "Preset Box", { 302, 34, 202, 25 } },
        { "Save Preset", { 505, 34, 25, 25 } }, { "Delete Preset", { 537, 34, 25, 25 } },
        { "Randomizer", { 569, 34, 25, 25 } },
        { "Notifications", { 731, 37, 20, 20 } }, { "Options", { 759, 37, 20, 20 } },
        { "Bypass", { 787, 37, 20, 20 } }
    };

    auto check = [&]
    {
        for (const auto& [title, bounds] : expected)
        {
            const auto* component = findByTitle (window(), title);
            ASSERT_NE (component, nullptr) << title;
            EXPECT_EQ (component->getBounds(), bounds) << title;
            EXPECT_TRUE (component->isVisible()) << title;
        }

        const auto& areas = CorvexPluginWindow::topBarBounds;
        for (int i = 1; i < 7; ++i)
            EXPECT_TRUE (areas.presetArea.contains (expected[i].second)) << expected[i].first;
        for (int i = 7; i < 10; ++i)
            EXPECT_TRUE (areas.notificationsArea.contains (expected[i].second)) << expected[i].first;

        EXPECT_EQ (window().getNoticeBadge().getBounds(), juce::Rectangle<int> (743, 34, 10, 20));
        EXPECT_EQ (window().getButtonList().front()->getTitle(), "Bypass");
    };

    check();
    const auto buttons = window().getButtonList().size();
    const auto children = window().getNumChildComponents();

    // A graphics rebuild builds the bar again in the same places, once.
    window().updateGraphics();
    ASSERT_TRUE (corvex::test::pumpUntil ([this] { return ! window().getLoadingOverlay().isVisible(); }));
    check();
    EXPECT_EQ (window().getButtonList().size(), buttons);
    EXPECT_EQ (window().getNumChildComponents(), children);
}

TEST_F (TopBarFixture, PreviousAndNextWrapAroundAndLoadThePreset)
{
    const auto a = writePreset ("A", 0.1f), b = writePreset ("B", 0.5f), c = writePreset ("C", 0.9f);
    window().getPresetBox().selectPreset (a.getFullPathName(), false, true);

    const std::pair<const char*, juce::File> steps[] { { "Prev Preset", c }, { "Prev Preset", b }, { "Next Preset", c }, { "Next Preset", a } };
    const std::map<juce::File, float> tones { { a, 0.1f }, { b, 0.5f }, { c, 0.9f } };

    for (const auto& [title, expected] : steps)
    {
        click (title);
        EXPECT_EQ (window().getPresetBox().currentPresetText(), expected.getFullPathName()) << title;
        EXPECT_EQ (processor().getCurrentPresetPath(), expected.getFullPathName()) << title;
        EXPECT_NEAR (tone(), tones.at (expected), 1.0e-6f) << title;
    }
}

TEST_F (TopBarFixture, SavingAddsTheExtensionSelectsAndRemembersThePreset)
{
    window().savePresetAs (presetsFolder().getChildFile ("foo"));

    const auto saved = presetsFolder().getChildFile ("foo.hbp");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_TRUE (alerts.isEmpty());
    EXPECT_EQ (window().getPresetBox().currentPresetText(), saved.getFullPathName());
    EXPECT_EQ (processor().getCurrentPresetPath(), saved.getFullPathName());
    EXPECT_EQ (processor().lastPresetFolder, presetsFolder());

    // A chooser closed without a file does nothing.
    window().savePresetAs (juce::File());
    EXPECT_TRUE (alerts.isEmpty());
}

TEST_F (TopBarFixture, SavingWithoutTheExtensionOverAPresetAsksFirst)
{
    const auto existing = writePreset ("foo", 0.2f);
    const auto oldText = existing.loadFileAsString();
    processor().getParameter (Index::tone).setValueNotifyingHost (0.9f);

    window().savePresetAs (presetsFolder().getChildFile ("foo"));
    ASSERT_EQ (questions.size(), 1);
    EXPECT_EQ (questions[0], "File already exists: There's already a file called: " + existing.getFullPathName()
                                 + "\n\nAre you sure you want to overwrite it?");

    // Until OK the preset on disk is the old one; then it is replaced and selected.
    EXPECT_EQ (existing.loadFileAsString(), oldText);
    EXPECT_NE (processor().getCurrentPresetPath(), existing.getFullPathName());

    pendingConfirmation();
    EXPECT_NE (existing.loadFileAsString(), oldText);
    EXPECT_EQ (processor().getCurrentPresetPath(), existing.getFullPathName());
    EXPECT_EQ (window().getPresetBox().currentPresetText(), existing.getFullPathName());
    EXPECT_TRUE (alerts.isEmpty());

    // A name typed with its extension was already warned about by the chooser.
    questions.clear();
    window().savePresetAs (existing);
    EXPECT_TRUE (questions.isEmpty());
}

TEST_F (TopBarFixture, AFailedSaveShowsTheAlertAndKeepsTheSelection)
{
    const auto a = writePreset ("A", 0.2f);
    window().getPresetBox().selectPreset (a.getFullPathName(), false, true);
    processor().setCurrentPresetPath (a.getFullPathName());

    const auto blocker = rig.home.getHome().getChildFile ("not-a-folder");
    blocker.replaceWithText ("x");
    window().savePresetAs (blocker.getChildFile ("new"));

    ASSERT_EQ (alerts.size(), 1);
    EXPECT_TRUE (alerts[0].startsWith ("Save Preset: "));
    EXPECT_EQ (window().getPresetBox().currentPresetText(), a.getFullPathName());
    EXPECT_EQ (processor().getCurrentPresetPath(), a.getFullPathName());
}

TEST_F (TopBarFixture, DeletingMovesThePresetIntoAFreshTrash)
{
    const auto a = writePreset ("Lead", 0.3f);
    window().getPresetBox().selectPreset (a.getFullPathName(), false, true);
    const auto trash = rig.home.getDataHome().getChildFile ("Trash");
    ASSERT_FALSE (trash.exists());

    click ("Delete Preset");
    ASSERT_EQ (questions, juce::StringArray { "Delete Preset: Are you sure you want to delete Lead?" });
    EXPECT_TRUE (a.existsAsFile());

    pendingConfirmation();
    EXPECT_FALSE (a.exists());
    EXPECT_TRUE (trash.getChildFile ("files/Lead.hbp").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/Lead.hbp.trashinfo").existsAsFile());
    EXPECT_TRUE (alerts.isEmpty());
}

TEST_F (TopBarFixture, ADeleteThatCannotMoveKeepsTheFileAndSaysSo)
{
    const auto a = writePreset ("Pad", 0.3f);
    window().getPresetBox().selectPreset (a.getFullPathName(), false, true);
    rig.home.getDataHome().getChildFile ("Trash").replaceWithText ("in the way");

    click ("Delete Preset");
    ASSERT_TRUE (pendingConfirmation != nullptr);
    pendingConfirmation();
    EXPECT_TRUE (a.existsAsFile());
    ASSERT_EQ (alerts.size(), 1);
    EXPECT_TRUE (alerts[0].startsWith ("Delete Preset: The preset was kept"));
}

TEST_F (TopBarFixture, DeleteWithoutASelectedPresetAsksNothing)
{
    writePreset ("Pad", 0.3f);
    window().getPresetBox().rescanPresets (false);
    ASSERT_TRUE (window().getPresetBox().currentPresetText().isEmpty());

    click ("Delete Preset");
    EXPECT_TRUE (questions.isEmpty());
}

namespace
{
    /** News switched on, served from a loopback server; the first reply
        announces nothing new. */
    struct NewsRig
    {
        NewsRig()
        {
            server.answer (200, "<HarborlineNews version=\"1.1.0\" kind=\"news\"/>");
            processor = std::make_unique<CorvexProcessor> (server.getEndpoint());
            editor = std::make_unique<CorvexEditor> (*processor);
            waitForDownload();
        }

        void waitForDownload()
        {
            EXPECT_TRUE (corvex::test::pumpUntil ([&]
            {
                return ! quartz::PluginNotifications::isDownloadRunning() && server.getConnectionCount() > 0;
            })) << "no download";
        }

        /** A newer version arrives while the editor is open. */
        void announceNewVersion()
        {
            server.answer (200, "<HarborlineNews version=\"9.0.0\" kind=\"important update\"/>");
            processor->getNotifications().startDownload();
            EXPECT_TRUE (corvex::test::pumpUntil ([this] { return editor->getPluginWindow().getNoticeBadge().amount != 0; }))
                << "no badge";
        }

        corvex::test::ScopedTemporaryHome home { corvex::test::HomeContents::empty };
        corvex::test::LoopbackHttpServer server;
        std::unique_ptr<CorvexProcessor> processor;
        std::unique_ptr<CorvexEditor> editor;
    };
}

TEST (TopBarNews, TheBellShowsTheNoticesAndTheBadgeFollowsLateNews)
{
    NewsRig rig;
    auto& feed = rig.processor->getNotifications();
    auto& window = rig.editor->getPluginWindow();
    auto& list = window.getNotificationWindow().getList();
    auto& bell = *dynamic_cast<juce::Button*> (findByTitle (window, "Notifications"));
    auto clickBell = [&] { bell.triggerClick(); EXPECT_TRUE (corvex::test::pumpPending()); };

    // No notice: the one fixed entry, without a link.
    clickBell();
    ASSERT_EQ (list.getNumEntries(), 1);
    EXPECT_TRUE (list.getEntry (0)->getOpenableLink().isEmpty());
    EXPECT_TRUE (window.getNotificationWindow().isVisible());
    EXPECT_EQ (window.getNoticeBadge().amount, 0);

    // The panel hangs under the bell, inside the editor.
    const auto panel = window.getNotificationWindow().getPanelBounds();
    EXPECT_LE (panel.getRight(), bell.getRight());
    EXPECT_GE (panel.getRight(), bell.getRight() - 10);
    EXPECT_EQ (panel.getY(), bell.getY() + 24);
    EXPECT_TRUE (window.getLocalBounds().contains (panel));

    // A newer version announced after the editor opened lights the badge.
    rig.announceNewVersion();
    EXPECT_EQ (window.getNoticeBadge().amount, 1);

    clickBell();
    ASSERT_EQ (list.getNumEntries(), 1);
    EXPECT_EQ (list.getEntry (0)->getOpenableLink().toString (true), quartz::PluginNotifications::accountPage);
    EXPECT_EQ (window.getNoticeBadge().amount, 0);
    EXPECT_FALSE (feed.hasNewNotice());
    ASSERT_TRUE (corvex::test::pumpPast (CorvexPluginWindow::refreshIntervalMs));
    EXPECT_EQ (window.getNoticeBadge().amount, 0) << "the refresh lit the badge again";

    // Three notices fill the list (the feed itself gives one at most).
    juce::Array<quartz::NotificationRecord> three;
    for (int i = 0; i < 3; ++i)
        three.add ({ "Title " + juce::String (i), "Message", "#", "news" });
    window.getNotificationWindow().setNotices (three);
    window.getNotificationWindow().showNotifications (1);
    EXPECT_EQ (list.getNumEntries(), 3);
}

TEST_F (TopBarFixture, RandomizerLeavesBypassSendAndLockedKnobsAlone)
{
    auto& knobs = window().getKnobList();
    quartz::QuartzKnob* toneKnob = nullptr;
    for (auto* knob : knobs)
        if (knob->getParameter() == &processor().getParameter (Index::tone))
            toneKnob = knob;
    ASSERT_NE (toneKnob, nullptr);
    toneKnob->setLockable (true);
    toneKnob->setLocked (true);

    rig.set (Index::tone, 0.123f);
    rig.set (Index::bypass, 1.0f);
    rig.set (Index::send, 0.0f);

    corvex::test::GestureCounter counter;
    for (auto* parameter : processor().getParameters())
        parameter->addListener (&counter);

    // The knobs show the new values at once, not on the next refresh.
    juce::StringArray lagging;
    const auto knobsShowTheirParameters = [&]
    {
        lagging.clear();
        for (auto* knob : knobs)
            if (std::abs (knob->getValue() - knob->getParameter()->getValue()) > 1.0e-4)
                lagging.add (knob->getParameter()->getName (50));
        return lagging.isEmpty();
    };
    for (int run = 0; run < 20; ++run)
    {
        button ("Randomizer").triggerClick();
        EXPECT_TRUE (corvex::test::checkAfterPosted (knobsShowTheirParameters)) << lagging.joinIntoString (", ");
    }
    EXPECT_TRUE (corvex::test::pumpPending());

    for (auto* parameter : processor().getParameters())
        parameter->removeListener (&counter);

    EXPECT_FLOAT_EQ (tone(), 0.123f);
    EXPECT_EQ (processor().getParameter (Index::bypass).getValue(), 1.0f);
    EXPECT_EQ (processor().getParameter (Index::send).getValue(), 0.0f);
    EXPECT_TRUE (processor().softClipEnabled);

    const auto echoIndex = processor().getParameter (Index::echo).getParameterIndex();
    EXPECT_EQ (counter.begins.size() , counter.ends.size());
    EXPECT_EQ (counter.begins.indexOf (processor().getParameter (Index::tone).getParameterIndex()), -1);
    EXPECT_EQ (counter.begins.indexOf (processor().getParameter (Index::bypass).getParameterIndex()), -1);
    EXPECT_EQ (counter.begins.indexOf (processor().getParameter (Index::send).getParameterIndex()), -1);
    int echoGestures = 0;
    for (auto index : counter.begins)
        echoGestures += index == echoIndex ? 1 : 0;
    EXPECT_EQ (echoGestures, 20);

    // The knobs show the new values at once.
    for (auto* knob : knobs)
        EXPECT_NEAR (knob->getValue(), knob->getParameter()->getValue(), 1.0e-4) << knob->getParameter()->getName (50);
}

namespace
{
    /** Puts the editor in a focused window of its own. A popup menu places
        itself on the screen's displays, even as a child component, and
        closes at once unless a window of the process has the focus: this
        needs a display where the focus stays (openDisplayForFocusedWindows,
        asked for before the editor is made). */
    void showFocused (juce::Component& editor)
    {
        editor.addToDesktop (0);
        editor.setVisible (true);
        editor.setWantsKeyboardFocus (true);
        editor.toFront (true);
        editor.grabKeyboardFocus();
    }

    /** Asks for the display before the fixture makes the editor (which opens it). */
    struct FocusedDisplay
    {
        const bool available = corvex::test::openDisplayForFocusedWindows();
    };

    struct TopBarOnScreen : FocusedDisplay, TopBarFixture {};

    /** True while a popup menu shows inside the component: the look-and-feel
        makes menus children of the window that holds their button. */
    bool showsAMenu (juce::Component& component)
    {
        for (auto* child : component.getChildren())
            if ((child->getName() == "menu" && child->isVisible()) || showsAMenu (*child))
                return true;
        return false;
    }

    /** Writes the picture once what it has to show is there. */
    void writeEditorPicture (juce::Component& editor, const juce::String& name, const std::function<bool()>& shown)
    {
        EXPECT_TRUE (corvex::test::pumpUntil (shown)) << name;
        EXPECT_TRUE (corvex::test::pumpPending()) << name;
        EXPECT_TRUE (corvex::test::writePicture (editor.createComponentSnapshot (editor.getLocalBounds()), "editor/" + name));
    }
}

// For people: the top bar's menus as the editor shows them.
TEST_F (TopBarOnScreen, PicturesOfTheMenus)
{
    if (! available)
        GTEST_SKIP() << "no display";

    auto& editor = *rig.editor;
    showFocused (editor);

    window().getPresetBox().selectPreset (writePreset ("Warm Tape", 0.4f).getFullPathName(), false, true);

    auto picture = [&] (const juce::String& name) { writeEditorPicture (editor, name, [&] { return showsAMenu (editor); }); };

    click ("Options");
    picture ("options_menu.png");
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (corvex::test::pumpUntil ([&] { return ! showsAMenu (editor); }));

    click ("Logo");
    picture ("logo_menu.png");

    // Its pages open through the window's browser hook, never in a test's browser.
    for (juce::PopupMenu::MenuItemIterator it (window().getLogoMenu()); it.next();)
        it.getItem().action();
    ASSERT_EQ (openedPages.size(), 6);
    EXPECT_EQ (openedPages[0], "https://www.harborline.example/");
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (corvex::test::pumpUntil ([&] { return ! showsAMenu (editor); }));
}

namespace
{
    /** The mouse as the windowing layer drives it: the pointer moves on the
        display and the events go in through the editor's window, so JUCE's
        mouse source knows what is under the pointer and sends enter, down,
        drag and up as for a user's mouse. Needs a display of the process's
        own (openDisplayForFocusedWindows). */
    struct WindowMouse
    {
        explicit WindowMouse (juce::Component& editor) : peer (*editor.getPeer()) {}
        ~WindowMouse()      { juce::ModifierKeys::currentModifiers = {}; }

        void send (juce::Point<float> at, juce::ModifierKeys mods)
        {
            // The pointer itself goes there too: a button asks where it is. The
            // X11 layer keeps the keys and buttons held here before each event.
            juce::Desktop::setMousePosition (peer.localToGlobal (at).roundToInt());
            juce::ModifierKeys::currentModifiers = mods;
            peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                   juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                   time += 400);
        }

        juce::ComponentPeer& peer;
        juce::int64 time = juce::Time::currentTimeMillis();
    };

    struct Clicks : juce::Button::Listener
    {
        void buttonClicked (juce::Button* b) override   { fired.add (b->getTitle()); }
        juce::StringArray fired;
    };
}

// A secondary click that slips by a pixel before the release is still no
// click: no top-bar button is pressed or runs its action, and the bypass
// (which has a menu) only opens its menu.
TEST_F (TopBarOnScreen, ASecondaryDragPressesAndFiresNoButton)
{
    if (! available)
        GTEST_SKIP() << "no display";

    const juce::StringArray titles { "Logo", "Prev Preset", "Next Preset", "Save Preset", "Delete Preset",
                                     "Randomizer", "Notifications", "Options", "Bypass" };
    // The left-handed mapping reaches the buttons of the window's list: on
    // the top bar, the bypass.
    using M = juce::ModifierKeys;
    struct Gesture { const char* name; int held, released; bool leftHanded; juce::StringArray on; };
    const Gesture gestures[] {
        { "right drag", M::rightButtonModifier, 0, false, titles },
        { "Ctrl drag", M::leftButtonModifier | M::ctrlModifier, M::ctrlModifier, false, titles },
        { "left drag, left-handed", M::leftButtonModifier, 0, true, { "Bypass" } },
    };

    // Down on the button's centre, a pixel to the right, up there, in an
    // editor of its own (what one slip opens would stand in the next one's
    // way): whether the drag had the button down, and the clicks it made.
    Clicks clicks;
    const auto slip = [&] (const juce::String& title, int held, int released)
    {
        auto& editor = *rig.editor;
        showFocused (editor);
        auto& b = button (title);
        b.addListener (&clicks);

        WindowMouse mouse (editor);
        const auto centre = editor.getLocalPoint (&b, b.getLocalBounds().getCentre()).toFloat();
        const auto beside = centre + juce::Point<float> (1.0f, 0.0f);
        mouse.send (centre, {});
        mouse.send (centre, held);
        mouse.send (beside, held);
        const auto pressed = b.isDown();
        mouse.send (beside, released);
        EXPECT_TRUE (corvex::test::pumpPending());
        b.removeListener (&clicks);
        return pressed;
    };
    const auto reopen = [this]
    {
        rig.editor.reset();
        rig.editor = std::make_unique<CorvexEditor> (processor());
        SetUp();
    };

    rig.set (Index::bypass, 0.0f);

    for (const auto& gesture : gestures)
    {
        processor().lhMouse = gesture.leftHanded;

        for (auto& title : gesture.on)
        {
            SCOPED_TRACE (juce::String (gesture.name) + " on " + title);
            reopen();
            const auto tone = this->tone();
            EXPECT_FALSE (slip (title, gesture.held, gesture.released)) << "pressed by the drag";
            EXPECT_TRUE (clicks.fired.isEmpty()) << clicks.fired.joinIntoString (", ");
            EXPECT_FALSE (button (title).getToggleState());
            EXPECT_EQ (showsAMenu (*rig.editor), title == "Bypass");
            EXPECT_FALSE (window().getNotificationWindow().isVisible());
            EXPECT_TRUE (questions.isEmpty()) << questions.joinIntoString (", ");
            EXPECT_EQ (processor().getParameter (Index::bypass).getValue(), 0.0f);
            EXPECT_FLOAT_EQ (this->tone(), tone) << "randomized";
            clicks.fired.clear();
        }
    }
    processor().lhMouse = false;

    // For people: the bar after a right-drag on "Save Preset", nothing lit.
    reopen();
    slip ("Save Preset", M::rightButtonModifier, 0);
    EXPECT_TRUE (corvex::test::writePicture (rig.editor->createComponentSnapshot ({ 0, 0, 850, 100 }),
                                             "editor/top_bar_after_right_drag.png"));
    EXPECT_TRUE (clicks.fired.isEmpty());

    // The same slip with the left button is a click.
    EXPECT_TRUE (slip ("Next Preset", M::leftButtonModifier, 0));
    EXPECT_EQ (clicks.fired, juce::StringArray { "Next Preset" });
}

// Two instances' editors in one host process: closing one leaves the menu
// open in the other, and closes its own.
TEST (TopBarMenus, ClosingAnEditorLeavesTheOtherEditorsMenuOpen)
{
    if (! corvex::test::openDisplayForFocusedWindows())
        GTEST_SKIP() << "no display";

    corvex::test::EditorRig first, second;
    auto& editor = *first.editor;
    showFocused (editor);

    auto* options = dynamic_cast<juce::Button*> (findByTitle (first.window(), "Options"));
    ASSERT_NE (options, nullptr);
    options->triggerClick();
    ASSERT_TRUE (corvex::test::pumpUntil ([&] { return showsAMenu (editor); }));

    second.editor.reset();
    EXPECT_TRUE (corvex::test::pumpPending());
    EXPECT_TRUE (showsAMenu (editor)) << "closed with the other editor";
    EXPECT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    first.editor.reset();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (corvex::test::pumpPending());
}

TEST (TopBarNews, PicturesOfTheBadgeAndTheNewsList)
{
    if (! corvex::test::openDisplayForFocusedWindows())
        GTEST_SKIP() << "no display";

    NewsRig rig;
    auto& editor = *rig.editor;
    showFocused (editor);

    rig.announceNewVersion();
    auto& window = editor.getPluginWindow();
    writeEditorPicture (editor, "top_bar_with_news_badge.png", [&] { return window.getNoticeBadge().amount > 0; });
    dynamic_cast<juce::Button*> (findByTitle (window, "Notifications"))->triggerClick();
    writeEditorPicture (editor, "news_list.png", [&]
    {
        // Hidden, the window has full alpha too: the fade starts with the click.
        const auto& news = window.getNotificationWindow();
        return news.isVisible() && news.getAlpha() >= 1.0f;
    });
}

//==============================================================================
namespace
{
    /** The question and alert boxes this process shows on the desktop. */
    juce::Array<juce::AlertWindow*> boxesOnTheDesktop()
    {
        juce::Array<juce::AlertWindow*> boxes;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                boxes.add (box);
        return boxes;
    }

    /** A preset to ask about, in the box, in a fresh home. */
    struct BoxRig : corvex::test::EditorRig
    {
        BoxRig()
        {
            processor->getParameter (Index::tone).setValueNotifyingHost (0.3f);
            EXPECT_TRUE (processor->writePresetFile (preset).isEmpty());
            window().getPresetBox().selectPreset (preset.getFullPathName(), false, true);
        }

        const juce::File presets { processor->getSettingsStore().getPresetsFolder() };
        const juce::File preset = presets.getChildFile ("Lead.hbp");
    };
}

// Closing the editor closes the boxes it opened, whichever is up: none is
// left on the desktop, none answers later, and the next editor takes clicks
// at once.
TEST (TopBarBoxes, CloseWithTheEditor)
{
    if (! corvex::test::openDisplayForFocusedWindows())
        GTEST_SKIP() << "no display";

    struct Case { const char* what; const char* title; int buttons; std::function<void (BoxRig&)> open; };
    const Case cases[] {
        { "the delete question", "Delete Preset", 2, [] (BoxRig& rig) { rig.window().askToDeleteSelectedPreset(); } },
        { "the overwrite question", "File already exists", 2,
          [] (BoxRig& rig) { rig.window().savePresetAs (rig.presets.getChildFile ("Lead")); } },
        { "the failed save", "Save Preset", 1, [] (BoxRig& rig)
          {
              const auto blocker = rig.home.getHome().getChildFile ("not-a-folder");
              blocker.replaceWithText ("x");
              rig.window().savePresetAs (blocker.getChildFile ("new"));
          } },
        { "the failed delete", "Delete Preset", 1, [] (BoxRig& rig)
          {
              rig.home.getDataHome().getChildFile ("Trash").replaceWithText ("in the way");
              rig.window().askToDeleteSelectedPreset();
              auto boxes = boxesOnTheDesktop();
              ASSERT_EQ (boxes.size(), 1);
              boxes[0]->exitModalState (1);
              EXPECT_TRUE (corvex::test::pumpUntil ([] { return boxesOnTheDesktop().size() == 1
                                                                 && boxesOnTheDesktop()[0]->getNumButtons() == 1; }));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BoxRig rig;
        ASSERT_TRUE (boxesOnTheDesktop().isEmpty());

        c.open (rig);
        const auto boxes = boxesOnTheDesktop();
        ASSERT_EQ (boxes.size(), 1);
        EXPECT_EQ (boxes[0]->getName(), c.title);
        EXPECT_EQ (boxes[0]->getNumButtons(), c.buttons);

        rig.editor.reset();
        EXPECT_TRUE (boxesOnTheDesktop().isEmpty());

        rig.editor = std::make_unique<CorvexEditor> (*rig.processor);
        EXPECT_FALSE (rig.editor->isCurrentlyBlockedByAnotherModalComponent());

        EXPECT_TRUE (corvex::test::pumpPending());
        EXPECT_TRUE (boxesOnTheDesktop().isEmpty());
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_TRUE (rig.preset.existsAsFile());

        // A box left behind would block the next case too.
        for (auto* box : boxesOnTheDesktop())
            delete box;
    }
}

//==============================================================================
namespace
{
    /** Runs an entry of the window's options menu as a click on it does. */
    void chooseOption (CorvexPluginWindow& window, const juce::String& path)
    {
        window.initMorePopupMenu();
        const auto* menu = &window.getOptionsMenu();
        juce::StringArray names;
        names.addTokens (path, "/", {});

        for (int level = 0; level < names.size(); ++level)
        {
            const juce::PopupMenu::Item* found = nullptr;
            for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
                if (it.getItem().text == names[level])
                    found = &it.getItem();

            ASSERT_NE (found, nullptr) << path;

            if (level + 1 < names.size())
            {
                ASSERT_NE (found->subMenu, nullptr) << path;
                menu = found->subMenu.get();
            }
            else
            {
                ASSERT_TRUE (found->action != nullptr) << path;
                found->action();
            }
        }
    }
}

TEST_F (TopBarFixture, LeftHandedMouseReachesEveryKnobAndButtonAndLaterEditors)
{
    chooseOption (window(), "Left-Handed Mouse");
    ASSERT_TRUE (processor().lhMouse);

    auto expectAll = [] (CorvexPluginWindow& w, bool on)
    {
        for (auto* knob : w.getKnobList())
            EXPECT_EQ (knob->isLeftHanded(), on) << knob->getParameter()->getName (50);
        for (auto* button : w.getButtonList())
            EXPECT_EQ (button->isLeftHanded(), on) << button->getTitle();
    };
    expectAll (window(), true);

    rig.editor.reset();
    rig.editor = std::make_unique<CorvexEditor> (processor());
    expectAll (window(), true);

    SetUp();
    chooseOption (window(), "Left-Handed Mouse");
    expectAll (window(), false);
}

TEST_F (TopBarFixture, BrightnessReachesTheSkinsRebuildsThePanelAndIsWritten)
{
    const auto before = processor().getSharedData().getSkin (quartz::SharedData::backgroundSkin).getPixelAt (400, 400);

    chooseOption (window(), "Look/Brightness/+30%");
    EXPECT_TRUE (window().getLoadingOverlay().isVisible());
    ASSERT_TRUE (corvex::test::pumpUntil ([this] { return ! window().getLoadingOverlay().isVisible(); }));

    EXPECT_FLOAT_EQ (processor().getSharedData().getBrightness(), 0.3f);
    const auto after = processor().getSharedData().getSkin (quartz::SharedData::backgroundSkin).getPixelAt (400, 400);
    EXPECT_GT (after.getBrightness(), before.getBrightness());
    EXPECT_EQ (window().getButtonList().front()->getTitle(), "Bypass");

    quartz::SettingsStore reader ("Corvex", "Harborline");
    reader.loadProductSettings (true);
    EXPECT_NEAR (reader.getProductDouble ("Brightness", 0.0), 0.3, 1.0e-6);

    chooseOption (window(), "Look/Reset");
    EXPECT_TRUE (corvex::test::pumpUntil ([this] { return ! window().getLoadingOverlay().isVisible(); }));
    EXPECT_EQ (processor().getSharedData().getBrightness(), 0.0f);
    EXPECT_EQ (processor().getSharedData().getSkin (quartz::SharedData::backgroundSkin).getPixelAt (400, 400), before);
}

TEST_F (TopBarFixture, WindowSizeEntriesResizeTheEditor)
{
    chooseOption (window(), "Window Size/75%");
    EXPECT_EQ (rig.editor->getWidth(), 637);
    EXPECT_EQ (rig.editor->getHeight(), 502);
    chooseOption (window(), "Window Size/125%");
    EXPECT_EQ (rig.editor->getWidth(), 1062);
    EXPECT_EQ (rig.editor->getHeight(), 837);
}

// A project of many instances downloads the feed once, when an editor first
// opens, and every instance takes the result; none waits for the network
// when it goes.
TEST (TopBarNews, EditorsOfManyInstancesShareOneDownload)
{
    corvex::test::ScopedTemporaryHome home { corvex::test::HomeContents::empty };
    corvex::test::LoopbackHttpServer server;
    server.stall();

    struct Instance
    {
        std::unique_ptr<CorvexProcessor> processor;
        std::unique_ptr<CorvexEditor> editor;
    };

    std::vector<Instance> instances (8);
    auto openAll = [&]
    {
        for (auto& i : instances)
        {
            if (i.processor == nullptr)
                i.processor = std::make_unique<CorvexProcessor> (server.getEndpoint());

            i.editor = std::make_unique<CorvexEditor> (*i.processor);
        }
    };

    openAll();
    EXPECT_TRUE (corvex::test::pumpUntil ([&] { return server.getConnectionCount() > 0; }));
    ASSERT_TRUE (corvex::test::pumpPast (200));
    EXPECT_EQ (server.getConnectionCount(), 1) << "one download at a time";

    for (auto& i : instances)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        i.editor.reset();
        i.processor.reset();
        const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_LT (waited, 100.0) << "destroying an instance while the server stalls took " << waited << " ms";
    }

    server.answer (200, "<HarborlineNews version=\"9.0.0\" kind=\"important update\"/>");
    openAll();
    EXPECT_TRUE (corvex::test::pumpUntil ([&]
    {
        return std::all_of (instances.begin(), instances.end(), [] (const Instance& i)
                            { return i.editor->getPluginWindow().getNoticeBadge().amount == 1; });
    })) << "every instance shows the news";
    EXPECT_EQ (server.getConnectionCount(), 2);

    for (auto& i : instances)
        EXPECT_EQ (i.processor->getNotifications().getNumEntries(), 1);

    // Editors opened after a good download fetch nothing more.
    instances.resize (12);
    openAll();
    ASSERT_TRUE (corvex::test::pumpPast (200));
    EXPECT_EQ (server.getConnectionCount(), 2);
    EXPECT_EQ (instances.back().processor->getNotifications().getNumEntries(), 1) << "read from the cache";
}

TEST (TopBarNews, SwitchingNotificationsOffStopsTheNextFetch)
{
    NewsRig rig;
    const auto connections = rig.server.getConnectionCount();
    ASSERT_GT (connections, 0);

    // Switched off, no download starts: one it started would still run now,
    // waiting for the server's reply.
    chooseOption (rig.editor->getPluginWindow(), "Notifications");
    rig.processor->getNotifications().startDownload();
    EXPECT_FALSE (quartz::PluginNotifications::isDownloadRunning());
    ASSERT_TRUE (corvex::test::pumpPast (100));
    EXPECT_FALSE (quartz::PluginNotifications::isDownloadRunning());
    EXPECT_EQ (rig.server.getConnectionCount(), connections);

    chooseOption (rig.editor->getPluginWindow(), "Notifications");
    rig.processor->getNotifications().startDownload();
    rig.waitForDownload();
    EXPECT_EQ (rig.server.getConnectionCount(), connections + 1);
}
