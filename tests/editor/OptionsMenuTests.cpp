/*
 * Builds the options and logo menus and runs their entries directly, without showing a popup.
 * Entries are found by a path of texts, and their effects are checked in three places: the
 * processor's fields, the settings files as a newly loaded store reads them, and the calls
 * recorded by the fake window actions. Because a menu is a snapshot of the state at build time,
 * the helpers build a new one for each choice or tick they look at. The last two tests need no
 * fixture: one counts the news fetches at a local server, the other walks the logo menu.
 */
#include "editor/CorvexOptionsMenu.h"
#include "editor/CorvexWebPages.h"
#include "support/LoopbackHttpServer.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    /** The menu as text: "*" marks a tick, "---" a separator, [ ] a submenu. */
    juce::String describe (const juce::PopupMenu& menu)
    {
        // Submenus are described by recursion, so one string holds the whole tree, as in "Clear
        // Buffer[Off,Host Playback*,Host Reset]". Disabled entries look like enabled ones here,
        // which is why the first test checks isEnabled separately.
        juce::StringArray parts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                parts.add ("---");
            else if (item.subMenu != nullptr)
                parts.add (item.text + "[" + describe (*item.subMenu) + "]");
            else
                parts.add (item.text + (item.isTicked ? "*" : ""));
        }

        return parts.joinIntoString (",");
    }

    /** The item at a path of texts such as "Look/Brightness/+10%". */
    const juce::PopupMenu::Item* find (const juce::PopupMenu& menu, const juce::String& path)
    {
        // "Look/Brightness/+10%" splits into "Look" and "Brightness/+10%". Without a slash, first
        // is the whole text and rest is empty, which ends the recursion.
        const auto first = path.upToFirstOccurrenceOf ("/", false, false);
        const auto rest = path.fromFirstOccurrenceOf ("/", false, false);

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.text != first || item.isSeparator)
                continue;
            // The pointer refers to an item inside the menu, so the caller has to keep that menu
            // alive while using it.
            if (rest.isEmpty())
                return &item;
            // The first entry with a matching text decides: if it has no submenu while part of the
            // path is left, the search ends with null and later entries are not tried.
            return item.subMenu != nullptr ? find (*item.subMenu, rest) : nullptr;
        }

        return nullptr;
    }

    // Member order matters: the temporary home must exist before the processor is built, and the
    // server before its endpoint is handed over. Destruction runs the other way, so the processor
    // goes first.
    struct OptionsMenuFixture : public ::testing::Test
    {
        // A fresh install has the news switched on: its feed comes from a
        // server of the test's own.
        corvex::test::ScopedTemporaryHome home { corvex::test::HomeContents::empty };
        corvex::test::LoopbackHttpServer newsServer;
        CorvexProcessor processor { newsServer.getEndpoint() };
        juce::Component window;

        // What the menu asked of the window.
        int graphicsUpdates = 0, aboutShown = 0;
        juce::Array<juce::Point<int>> editorSizes;
        juce::Array<bool> openGLStates, leftHandedStates;
        juce::StringArray openedPages;
        juce::String clipboard;

        CorvexOptionsMenu::WindowActions actions()
        {
            // Every action only records its call in the fixture. Copy and paste share one string,
            // which keeps the tests off the system clipboard.
            CorvexOptionsMenu::WindowActions a;
            a.updateGraphics = [this] { ++graphicsUpdates; };
            a.setEditorSize = [this] (int w, int h) { editorSizes.add ({ w, h }); };
            a.setOpenGLAcceleration = [this] (bool on) { openGLStates.add (on); };
            a.setLeftHandedMouse = [this] (bool on) { leftHandedStates.add (on); };
            a.showAbout = [this] { ++aboutShown; };
            a.openInBrowser = [this] (const juce::URL& url) { openedPages.add (url.toString (true)); };
            a.copyText = [this] (const juce::String& text) { clipboard = text; };
            a.pasteText = [this] { return clipboard; };
            return a;
        }

        juce::PopupMenu build()     { return CorvexOptionsMenu::build (processor, window, actions()); }

        /** Builds the menu as a click on Options does and runs one entry. */
        void choose (const juce::String& path)
        {
            // The named local keeps the item valid until its action has returned; a temporary menu
            // would be gone after the find call.
            const auto menu = build();
            const auto* item = find (menu, path);
            // A failed ASSERT leaves only this helper, not the test that called it, so the checks
            // after a choose still run.
            ASSERT_NE (item, nullptr) << path;
            ASSERT_TRUE (item->isEnabled && item->itemID != 0 && item->action != nullptr) << path;
            item->action();
        }

        bool isTicked (const juce::String& path)
        {
            const auto menu = build();
            const auto* item = find (menu, path);
            // A path that is not found counts as unticked.
            return item != nullptr && item->isTicked;
        }

        static juce::String productKey (const juce::String& key)
        {
            // A store of its own reads the file from disk, so a value that changed only in the
            // processor's memory does not pass. The fallback "missing" is a text none of the tests
            // expects.
            quartz::SettingsStore reader ("Corvex", "Harborline");
            reader.loadProductSettings (true);
            return reader.getProductString (key, "missing");
        }

        static juce::String makerKey (const juce::String& key)
        {
            quartz::SettingsStore reader ("Corvex", "Harborline");
            reader.loadMakerSettings (true);
            return reader.getMakerString (key, "missing");
        }
    };

    const juce::String lookSteps = "-30%,-25%,-20%,-15%,-10%,-5%,0%,+5%,+10%,+15%,+20%,+25%,+30%";
}

TEST_F (OptionsMenuFixture, EntriesTicksAndSeparatorsOfAFreshInstall)
{
    EXPECT_EQ (describe (build()),
               "Clear Buffer[Off,Host Playback*,Host Reset],---,"
               "HQ mode*,Soft Clip,---,"
               "State[Copy State,Paste State],---,"
               "Notifications*,Left-Handed Mouse,---,"
               "OpenGL Acceleration,"
               "Look[Brightness[" + lookSteps + "],Contrast[" + lookSteps + "],---,Reset],"
               "Window Size[75%,100%*,125%],---,"
               "Visit Website,About");

    // Every entry can be chosen and has an id of its own.
    std::set<int> ids;
    // The second iterator argument makes it descend into submenus, so ids are compared across the
    // whole tree and not per level.
    const auto menu = build();
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator || item.subMenu != nullptr)
            continue;
        EXPECT_TRUE (item.isEnabled && item.action != nullptr) << item.text;
        // The set refuses a second insert of the same id, which turns .second false for a
        // duplicate.
        EXPECT_TRUE (ids.insert (item.itemID).second) << item.text;
        EXPECT_GT (item.itemID, 0) << item.text;
    }
    // The terms follow the menu from top to bottom, with 13 steps each for brightness and
    // contrast, and add up to 42. A new entry needs its term changed here as well as the text
    // above.
    EXPECT_EQ (ids.size(), 3u + 2u + 2u + 3u + 13u + 13u + 1u + 3u + 2u);
}

TEST_F (OptionsMenuFixture, ClearRulesExcludeEachOtherAndAreWrittenAtOnce)
{
    struct Case { const char* entry; bool start, reset; };
    // The walk starts from the ticked Host Playback and visits each rule after a different one, so
    // every step has to clear or set something. No case has both flags true.
    const Case cases[] { { "Host Reset", false, true }, { "Off", false, false }, { "Host Playback", true, false }, { "Host Reset", false, true } };

    for (const auto& c : cases)
    {
        choose (juce::String ("Clear Buffer/") + c.entry);
        EXPECT_EQ ((bool) processor.clearOnStart, c.start) << c.entry;
        EXPECT_EQ ((bool) processor.clearOnReset, c.reset) << c.entry;
        EXPECT_EQ (productKey ("ClearStart"), c.start ? "1" : "0") << c.entry;
        EXPECT_EQ (productKey ("ClearReset"), c.reset ? "1" : "0") << c.entry;

        int ticks = 0;
        for (const auto* other : { "Off", "Host Playback", "Host Reset" })
            ticks += isTicked (juce::String ("Clear Buffer/") + other) ? 1 : 0;
        EXPECT_EQ (ticks, 1) << c.entry;
        EXPECT_TRUE (isTicked (juce::String ("Clear Buffer/") + c.entry));
    }
}

TEST_F (OptionsMenuFixture, WindowSizeTicksFollowTheScale)
{
    // In these cases the ticked entry is the one closest to the scale: 1.2 is 0.05 away from 125%
    // but 0.2 away from 100%. Scales beyond the ends, 0.5 and 2.0, tick the outermost entry.
    const std::pair<double, const char*> cases[] {
        { 0.5, "75%" }, { 0.75, "75%" }, { 0.99, "100%" }, { 1.0, "100%" }, { 1.01, "100%" }, { 1.2, "125%" }, { 2.0, "125%" }
    };

    for (const auto& [scale, ticked] : cases)
    {
        processor.windowScale = scale;
        for (const auto* size : { "75%", "100%", "125%" })
            EXPECT_EQ (isTicked (juce::String ("Window Size/") + size), juce::String (size) == ticked) << scale << " " << size;
    }
}

TEST_F (OptionsMenuFixture, WindowSizeEntriesResizeTheEditorAndAreWritten)
{
    // The design size is 850 by 670 and fractions are dropped: 0.75 gives 637.5 and 502.5, hence
    // 637 by 502. 100% comes last so that it has to change the size rather than repeat the
    // starting one.
    const std::tuple<const char*, double, juce::Point<int>> cases[] {
        { "75%", 0.75, { 637, 502 } }, { "125%", 1.25, { 1062, 837 } }, { "100%", 1.0, { 850, 670 } }
    };

    for (const auto& [entry, scale, size] : cases)
    {
        choose (juce::String ("Window Size/") + entry);
        EXPECT_DOUBLE_EQ (processor.windowScale, scale);
        EXPECT_EQ (editorSizes.getLast(), size);
        EXPECT_DOUBLE_EQ (productKey ("WindowSize").getDoubleValue(), scale);
    }
}

TEST_F (OptionsMenuFixture, HighQualityReachesBothEnginesAndTheFileAtOnce)
{
    // The entry is a toggle and a fresh install has it on, so the first choice switches it off.
    for (const bool expected : { false, true })
    {
        choose ("HQ mode");
        EXPECT_EQ ((bool) processor.highQuality, expected);
        EXPECT_EQ (processor.getEngine (0).isHighQuality(), expected);
        EXPECT_EQ (processor.getEngine (1).isHighQuality(), expected);
        EXPECT_EQ (productKey ("HQ"), expected ? "1" : "0");
        EXPECT_EQ (isTicked ("HQ mode"), expected);
    }
}

TEST_F (OptionsMenuFixture, SoftClipIsWrittenAtOnce)
{
    // Soft clip starts off, so the expected order is the reverse of the HQ test.
    for (const bool expected : { true, false })
    {
        choose ("Soft Clip");
        EXPECT_EQ ((bool) processor.softClipEnabled, expected);
        EXPECT_EQ (productKey ("SoftClip"), expected ? "1" : "0");
    }
}

TEST_F (OptionsMenuFixture, LookEntriesSetTheValueRebuildAndWrite)
{
    choose ("Look/Brightness/+10%");
    EXPECT_FLOAT_EQ (processor.brightness, 0.1f);
    EXPECT_EQ (graphicsUpdates, 1);
    // The tolerance is needed because 0.1f is not exactly 0.1 once it is read back as a double.
    EXPECT_NEAR (productKey ("Brightness").getDoubleValue(), 0.1, 1.0e-6);

    choose ("Look/Contrast/-30%");
    EXPECT_FLOAT_EQ (processor.contrast, -0.3f);
    EXPECT_FLOAT_EQ (processor.brightness, 0.1f);
    EXPECT_EQ (graphicsUpdates, 2);
    EXPECT_NEAR (productKey ("Contrast").getDoubleValue(), -0.3, 1.0e-6);

    // Reset clears both values with a single rebuild: the count goes from 2 to 3, not to 4.
    choose ("Look/Reset");
    EXPECT_EQ (processor.brightness, 0.0f);
    EXPECT_EQ (processor.contrast, 0.0f);
    EXPECT_EQ (graphicsUpdates, 3);
    EXPECT_EQ (productKey ("Brightness").getDoubleValue(), 0.0);
    EXPECT_EQ (productKey ("Contrast").getDoubleValue(), 0.0);
}

TEST_F (OptionsMenuFixture, MakerWideSwitchesAreWrittenToTheSharedFile)
{
    choose ("Left-Handed Mouse");
    EXPECT_TRUE (processor.lhMouse);
    EXPECT_EQ (makerKey ("HB-LHMouse"), "1");
    EXPECT_EQ (leftHandedStates, juce::Array<bool> { true });
    EXPECT_TRUE (isTicked ("Left-Handed Mouse"));

    // The notifications switch is the key the news feed reads.
    EXPECT_STREQ (CorvexOptionsMenu::notificationsKey, "HB-pn1");
    EXPECT_STREQ (quartz::PluginNotifications::switchKey, "HB-pn1");
    choose ("Notifications");
    EXPECT_EQ (makerKey ("HB-pn1"), "0");
    EXPECT_FALSE (isTicked ("Notifications"));
    choose ("Notifications");
    EXPECT_EQ (makerKey ("HB-pn1"), "1");
}

TEST_F (OptionsMenuFixture, OpenGLEntrySetsTheOppositeOfTheTickTheUserSaw)
{
    // Another instance switched acceleration on after this one started.
    processor.accelerateGui = false;
    // This store writes the shared file behind the processor's back: the file now says on while
    // accelerateGui still says false, and the tick has to follow the file.
    quartz::SettingsStore other ("Corvex", "Harborline");
    other.loadMakerSettings (true);
    other.setMakerInt ("HB-AccelerateGUI", 1, true);

    const auto menu = build();
    const auto* entry = find (menu, "OpenGL Acceleration");
    ASSERT_NE (entry, nullptr);
    EXPECT_TRUE (entry->isTicked);

    // The tick was on, so choosing the entry must switch off. Inverting the processor's stale
    // false would have switched on instead.
    entry->action();
    EXPECT_FALSE (processor.accelerateGui);
    EXPECT_EQ (makerKey ("HB-AccelerateGUI"), "0");
    EXPECT_EQ (openGLStates, juce::Array<bool> { false });

    choose ("OpenGL Acceleration");
    EXPECT_TRUE (processor.accelerateGui);
    EXPECT_EQ (makerKey ("HB-AccelerateGUI"), "1");
    EXPECT_EQ (openGLStates, juce::Array<bool> ({ false, true }));
}

TEST_F (OptionsMenuFixture, CopyThenPasteRestoresChangedParameters)
{
    auto& tone = processor.getParameter (CorvexProcessor::tone);
    auto& bypass = processor.getParameter (CorvexProcessor::bypass);
    tone.setValueNotifyingHost (0.25f);

    choose ("State/Copy State");
    EXPECT_TRUE (clipboard.startsWith ("<?xml"));
    EXPECT_TRUE (clipboard.contains ("<Corvex_SETTINGS"));

    tone.setValueNotifyingHost (0.75f);
    // Bypass was not touched before the copy, so the 1.0 expected after pasting is the value it
    // started with.
    bypass.setValueNotifyingHost (0.0f);
    choose ("State/Paste State");
    EXPECT_NEAR (tone.getValue(), 0.25f, 1.0e-6f);
    EXPECT_EQ (bypass.getValue(), 1.0f);

    // Text that is not a state of this product changes nothing.
    for (const auto* foreign : { "", "not xml", "<Other_SETTINGS Tone=\"0.9\"/>" })
    {
        // The third text is well-formed XML with a Tone of its own; if its root tag were ignored,
        // tone could move away from 0.25.
        clipboard = foreign;
        choose ("State/Paste State");
        EXPECT_NEAR (tone.getValue(), 0.25f, 1.0e-6f) << foreign;
    }
}

TEST_F (OptionsMenuFixture, WebPageAndAboutGoThroughTheWindow)
{
    choose ("Visit Website");
    EXPECT_EQ (openedPages, juce::StringArray { CorvexWebPages::product });
    choose ("About");
    EXPECT_EQ (aboutShown, 1);
}

TEST_F (OptionsMenuFixture, EntriesChosenAfterTheWindowClosedDoNothing)
{
    auto shortLived = std::make_unique<juce::Component>();
    const auto menu = CorvexOptionsMenu::build (processor, *shortLived, actions());
    // The menu outlives its window here, and its actions can still be called. The fixture's
    // callbacks remain valid, so a call that got through would be counted.
    shortLived.reset();

    // Three kinds of entry are tried: one that changes the processor, one that also asks for a
    // rebuild, and one that only calls the window.
    find (menu, "Soft Clip")->action();
    find (menu, "Look/Reset")->action();
    find (menu, "About")->action();
    EXPECT_FALSE (processor.softClipEnabled);
    EXPECT_EQ (graphicsUpdates, 0);
    EXPECT_EQ (aboutShown, 0);
}

TEST (OptionsMenuNews, SwitchingNotificationsOffStopsTheNextFetch)
{
    corvex::test::ScopedTemporaryHome home (corvex::test::HomeContents::empty);
    corvex::test::LoopbackHttpServer server;
    server.answer (200, "<HarborlineNews version=\"1.1.0\" kind=\"news\"/>");
    CorvexProcessor processor (server.getEndpoint());
    auto& feed = processor.getNotifications();

    auto waitForDownload = [&]
    {
        EXPECT_TRUE (corvex::test::pumpUntil ([&]
        {
            // The connection count keeps the first wait from ending before anything was fetched.
            // In the last wait it is already above zero, so the running flag alone decides.
            return ! quartz::PluginNotifications::isDownloadRunning() && server.getConnectionCount() > 0;
        })) << "no download";
    };
    feed.startDownload();
    waitForDownload();
    const auto connections = server.getConnectionCount();
    ASSERT_GT (connections, 0);

    juce::Component window;
    auto toggleNotifications = [&]
    {
        // Empty window actions are enough here, because this entry works on the setting and not on
        // the window.
        const auto menu = CorvexOptionsMenu::build (processor, window, {});
        find (menu, "Notifications")->action();
    };

    // Switched off, no download starts: one it started would still run now,
    // waiting for the server's reply.
    toggleNotifications();
    feed.startDownload();
    EXPECT_FALSE (quartz::PluginNotifications::isDownloadRunning());
    // Pumping for a moment gives a download that starts late the chance to show up in the flag or
    // the count.
    ASSERT_TRUE (corvex::test::pumpPast (50));
    EXPECT_FALSE (quartz::PluginNotifications::isDownloadRunning());
    EXPECT_EQ (server.getConnectionCount(), connections);

    toggleNotifications();
    feed.startDownload();
    waitForDownload();
    EXPECT_EQ (server.getConnectionCount(), connections + 1);
}

TEST (LogoMenu, SixPagesOfTheMakerInOrder)
{
    juce::StringArray opened;
    const auto menu = CorvexOptionsMenu::buildLogoMenu ([&] (const juce::URL& url) { opened.add (url.toString (true)); });

    const juce::StringArray texts { CorvexWebPages::makerAddress, "Join our Discord server", "Follow us on Instagram",
                                    "Follow us on Bluesky", "Follow us on Facebook", "Watch us on Youtube" };
    // One counter serves as the expected id, as the number of pages opened so far and, less one,
    // as the index into the texts. After six entries it stands at 7.
    int expectedId = 1;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        EXPECT_EQ (item.itemID, expectedId);
        EXPECT_EQ (item.text, texts[expectedId - 1]);
        item.action();
        EXPECT_EQ (opened.size(), expectedId);
        EXPECT_TRUE (opened[expectedId - 1].startsWith ("https://www.harborline.example/")) << opened[expectedId - 1];
        ++expectedId;
    }

    EXPECT_EQ (expectedId, 7);
    // Comparing with case, six addresses must remain, so no two entries open the same page.
    opened.removeDuplicates (false);
    EXPECT_EQ (opened.size(), 6);
}
