/*
 * Drives the notification window without a screen: it fills the list, waits for the fade-in, sends
 * mouse events straight to components and reads pixels from an image it paints into. Entries come
 * either one by one, which allows an empty list, or as a set, where an empty set gives a fixed
 * entry. Links that would open are recorded instead. Painting respects the window's transparency,
 * so pixel checks hold only after the fade has ended. The last tests cover the count badge and
 * write pictures to look at.
 */
#include "support/TestEnvironment.h"
#include "support/WidgetTestSupport.h"

#include "kit/NotificationWindow.h"
#include "kit/QuartzLookAndFeel.h"
#include "kit/QuartzSmallWidgets.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

using quartz::NotificationWindow;

namespace
{
// The three kinds lead to three different icons, in this order, and the icon test relies on it.
// The last notice has a link that must not open.
const quartz::NotificationRecord sampleNotices[] = {
    { "New Version Available: v.1.2.0", "Log in to your account to download the new version.",
      "https://www.harborline.example/account/?source=pni", "update important" },
    { "Spring sale", "All Harborline plug-ins are 30% off until Sunday.", "https://www.harborline.example/sale", "news" },
    { "Nothing to see", "This notice has no link.", "#", "none" },
};

struct Notifications : public ::testing::Test
{
    void SetUp() override
    {
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (850, 670);
        window.setAnchor (814, 34);
        // Replaces opening a browser with a note of the address. The query part is left out, so
        // compare counts or bare addresses.
        window.getList().openLink = [this] (const juce::URL& url) { opened.add (url.toString (false)); };
    }

    void TearDown() override { window.setLookAndFeel (nullptr); }

    // Adds entries singly rather than through setNotices, which would turn zero notices into one
    // fixed entry. Above three entries the samples repeat.
    void show (int entries)
    {
        juce::Array<quartz::NotificationRecord> notices;
        for (int i = 0; i < entries; ++i)
            notices.add (sampleNotices[i % 3]);

        window.clearEntries();
        for (auto& notice : notices)
            window.addEntry (notice.title, notice.message, notice.link, notice.kind);

        // The argument is the number of clicks outside the entries that it takes to fade the
        // window out.
        window.showNotifications (1);
        ASSERT_TRUE (corvex::test::pumpUntil ([this] { return window.getAlpha() >= 1.0f; }));
    }

    // White gives colours that can be worked out by hand; the plug-in's background is for the
    // pictures.
    juce::Image paintOver (bool onBackground)
    {
        juce::Image image (juce::Image::ARGB, 850, 670, true);
        juce::Graphics g (image);

        if (onBackground)
            g.drawImage (juce::ImageFileFormat::loadFrom (BinaryData::background_png, (size_t) BinaryData::background_pngSize),
                         image.getBounds().toFloat());
        else
            g.fillAll (juce::Colours::white);

        // The false keeps the window's own alpha in the drawing, so a half-faded window would give
        // mixed colours.
        window.paintEntireComponent (g, false);
        return image;
    }

    // Declared before the window so that it outlives it.
    quartz::QuartzLookAndFeel lookAndFeel;
    NotificationWindow window { 300 };
    juce::StringArray opened;
};
} // namespace

TEST_F (Notifications, PanelSizeFollowsTheNumberOfEntries)
{
    struct Case { int entries; int width, height; bool scrollBar; };
    // The rounded panel is drawn one pixel narrower than these widths: 289 and 299.
    const Case cases[] = { { 0, 290, 66, false }, { 1, 290, 66, false }, { 2, 290, 130, false }, { 3, 300, 130, true } };

    for (auto& c : cases)
    {
        show (c.entries);
        const auto panel = window.getPanelBounds();
        EXPECT_EQ (panel.getWidth(), c.width) << c.entries << " entries";
        EXPECT_EQ (panel.getHeight(), c.height) << c.entries << " entries";
        // The left edge stays at 514 for both widths; the panel grows to the right.
        EXPECT_EQ (panel.getPosition(), juce::Point<int> (514, 58)) << "under the anchor";
        EXPECT_EQ (window.getViewport().isVerticalScrollBarShown(), c.scrollBar) << c.entries << " entries";
        EXPECT_FALSE (window.getViewport().isHorizontalScrollBarShown());
        EXPECT_EQ (window.getList().getHeight(), c.entries * 64);

        const auto image = paintOver (false);
        const auto y = panel.getCentreY();
        // For a width of 290 the two samples are at x 801, inside the right edge, and 805, outside
        // it. White under the 45% black veil has a brightness of about 0.55, hence the limit of
        // 0.6 on the next line.
        EXPECT_GT (image.getPixelAt (panel.getX() + c.width - 3, y).getBrightness(), 0.7f) << "panel";
        EXPECT_LT (image.getPixelAt (panel.getX() + c.width + 1, y).getBrightness(), 0.6f) << "veil";
    }
}

TEST_F (Notifications, IconsSeparatorsAndLinks)
{
    show (3);
    auto& list = window.getList();
    const char* icons[] = { "download_svg", "newspaper_svg", "mehblank_svg" };

    for (int i = 0; i < 3; ++i)
    {
        auto* entry = list.getEntry (i);
        EXPECT_EQ (entry->getIconName(), icons[i]);
        ASSERT_NE (entry->getIcon(), nullptr);
        EXPECT_EQ (entry->isLast, i == 2) << "only the last entry has no separator";
        // Entries are 282 wide although three of them widen the panel to 300, so the scroll bar
        // does not cover them.
        EXPECT_EQ (entry->getBounds(), juce::Rectangle<int> (0, i * 64, 282, 64));
    }

    struct Case { const char* link; bool opens; };
    const Case links[] = {
        { "https://www.harborline.example/account/?source=pni", true }, { "http://harborline.example/", true },
        { "#", false }, { "", false }, { "file:///etc/passwd", false }, { "javascript:alert(1)", false },
        { "/home/user/notes.txt", false }, { "https://", false },
    };

    for (auto& c : links)
    {
        opened.clear();
        auto* entry = list.getEntry (0);
        entry->setContent ("Title", "Message", c.link, "news");
        // Goes straight to the entry, so the window's own click count and fade play no part. The
        // link opens on press, without waiting for the release.
        entry->mouseDown (corvex::test::mouseEventAt (*entry, { 100.0f, 20.0f }));
        EXPECT_EQ (opened.size(), c.opens ? 1 : 0) << c.link;
        EXPECT_EQ (entry->getMouseCursor(), juce::MouseCursor (c.opens ? juce::MouseCursor::PointingHandCursor
                                                                         : juce::MouseCursor::NormalCursor)) << c.link;
    }
}

TEST_F (Notifications, NoNoticesShowsTheFixedEntry)
{
    // Unlike clearing the entries, setting an empty list leaves one entry to tell the user there
    // is nothing.
    window.setNotices ({});
    ASSERT_EQ (window.getList().getNumEntries(), 1);
    EXPECT_EQ (window.getList().getEntry (0)->getIconName(), "mehblank_svg");

    // Two entries, not three: the new set replaces the fixed entry.
    window.setNotices ({ sampleNotices[0], sampleNotices[1] });
    EXPECT_EQ (window.getList().getNumEntries(), 2);
    EXPECT_EQ (window.getList().getEntry (0)->getIconName(), "download_svg");
}

TEST_F (Notifications, ClickOutsideTheEntriesFadesTheWindowOut)
{
    show (2);
    ASSERT_TRUE (quartz::isFadedIn (window));

    // The panel spans x 514 to 804 and y 58 to 188, so this point falls in the first entry and
    // opens its link.
    corvex::test::clickAt (window, { 600, 100 });
    EXPECT_TRUE (quartz::isFadedIn (window)) << "a click on an entry is not a click outside";
    EXPECT_TRUE (opened.size() == 1);

    // Left of the panel and below it, so this counts as outside; with a limit of one, a single
    // click is enough.
    corvex::test::clickAt (window, { 100, 400 });
    EXPECT_TRUE (corvex::test::pumpUntil ([this] { return ! quartz::isFadedIn (window); }));

    window.showNotifications (2);
    ASSERT_TRUE (corvex::test::pumpUntil ([this] { return window.getAlpha() >= 1.0f; }));
    corvex::test::clickAt (window, { 100, 400 });
    EXPECT_TRUE (quartz::isFadedIn (window)) << "a limit of two needs two clicks";
}

TEST_F (Notifications, HoveredEntryIsHighlighted)
{
    show (1);
    auto* entry = window.getList().getEntry (0);
    // The entry lies inside the scrolled list, so its point must be converted before it can be
    // looked up in the window's image.
    const auto centre = window.getLocalPoint (entry, juce::Point<int> (200, 50));
    const auto before = paintOver (false).getPixelAt (centre.x, centre.y);

    entry->mouseEnter (corvex::test::mouseEventAt (*entry, { 200.0f, 50.0f }));
    const auto hovered = paintOver (false).getPixelAt (centre.x, centre.y);
    EXPECT_GT (corvex::test::colourDistance (before, hovered), 3);

    entry->mouseExit (corvex::test::mouseEventAt (*entry, { 200.0f, 50.0f }));
    // Compared exactly: leaving must restore the plain look with no trace of the highlight.
    EXPECT_EQ (paintOver (false).getPixelAt (centre.x, centre.y), before);
}

TEST_F (Notifications, BadgeShowsTheCountOnlyAboveZero)
{
    quartz::QuartzTopNotificationAmount badge;
    badge.setSize (20, 20);
    // Both start as true, so a false can only have been written by the badge.
    bool clicks = true, childClicks = true;
    badge.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks) << "clicks reach the bell button";

    for (int amount : { 0, 3 })
    {
        badge.setAmount (amount);
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        {
            // The inner block ends the Graphics before the pixels are read.
            juce::Graphics g (image);
            badge.paintEntireComponent (g, false);
        }

        int red = 0, text = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
            {
                // The red must match exactly, which leaves out blended edge pixels; the text is
                // thin and mostly blended, so the next line accepts near colours.
                red += image.getPixelAt (x, y) == juce::Colour (0xffe74f47) ? 1 : 0;
                text += corvex::test::colourDistance (image.getPixelAt (x, y), juce::Colour (0xfff2f2f2)) < 30 ? 1 : 0;
            }

        // Compares two truths, so one line covers both amounts: with 3, more than 200 of the 400
        // pixels are red, and with 0 they are not.
        EXPECT_EQ (red > 200, amount > 0) << amount;
        EXPECT_EQ (text > 5, amount > 0) << amount;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << amount;
    }
}

TEST_F (Notifications, WritesPicturesWithNoneAndThreeNotices)
{
    window.setNotices ({});
    window.showNotifications (1);
    ASSERT_TRUE (corvex::test::pumpUntil ([this] { return window.getAlpha() >= 1.0f; }));
    const auto none = paintOver (true);
    const auto panel = window.getPanelBounds();
    // White under the 45% black veil is about 140, and the panel's 210 at 95% over that gives
    // about 206. The tolerance of 2 takes up rounding.
    EXPECT_LE (corvex::test::colourDistance (paintOver (false).getPixelAt (panel.getX() + 3, panel.getBottom() - 20),
                                             juce::Colours::white.overlaidWith (juce::Colours::black.withAlpha (0.45f))
                                                 .overlaidWith (juce::Colour (0xffd2d2d2).withAlpha (0.95f))), 2)
        << "the panel";
    EXPECT_TRUE (corvex::test::writePicture (none, "kit-widgets/notifications-none.png"));

    show (3);
    // Hovers the middle entry so that the picture shows the highlight between two plain ones.
    window.getList().getEntry (1)->mouseEnter (corvex::test::mouseEventAt (*window.getList().getEntry (1), { 5.0f, 5.0f }));
    EXPECT_TRUE (corvex::test::writePicture (paintOver (true), "kit-widgets/notifications-three.png"));
}
