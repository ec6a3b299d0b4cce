#include "support/TestEnvironment.h"
#include "support/WidgetTestSupport.h"

#include "kit/QuartzLookAndFeel.h"
#include "kit/QuartzSmallWidgets.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

using corvex::test::colourDistance;
using corvex::test::mouseEventAt;

namespace
{
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

bool displayAvailable()
{
    return corvex::test::openDisplayForDesktopWindows();
}

/** The box a confirmation shows, once it is up (null if it never comes). */
juce::AlertWindow* waitForModalBox()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    corvex::test::pumpUntil ([modal] { return modal->getNumModalComponents() > 0; });
    return dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));
}
} // namespace

TEST (LoadingOverlay, DotsCycleOneStepPerTick)
{
    quartz::LoadingOverlay overlay;
    const char* expected[] = { ".", "..", "...", "", ".", ".." };

    for (auto* dots : expected)
    {
        overlay.timerCallback();
        EXPECT_EQ (overlay.getDots(), dots);
    }
}

TEST (LoadingOverlay, PaintsAVeilWithADashedFrame)
{
    quartz::LoadingOverlay overlay;
    overlay.setSize (850, 670);

    for (int i = 0; i < 3; ++i)
        overlay.timerCallback();

    auto background = juce::ImageFileFormat::loadFrom (BinaryData::background_png, (size_t) BinaryData::background_pngSize);
    ASSERT_TRUE (background.isValid());

    juce::Image picture (juce::Image::ARGB, 850, 670, true);
    {
        juce::Graphics g (picture);
        g.drawImage (background, picture.getBounds().toFloat());
        overlay.paintEntireComponent (g, false);
    }

    juce::Image bare (juce::Image::ARGB, 850, 670, true);
    {
        juce::Graphics g (bare);
        g.fillAll (juce::Colours::black);
        overlay.paintEntireComponent (g, false);
    }

    const auto veil = juce::Colours::black.overlaidWith (juce::Colour (0xffd2d2d2).darker (0.04f).withAlpha (0.55f));
    const auto ink = juce::Colour (0xff202020).brighter (0.15f);
    EXPECT_LE (colourDistance (bare.getPixelAt (30, 300), veil), 2) << "veil";
    EXPECT_LE (colourDistance (bare.getPixelAt (14, 7), ink), 2) << "first dash of the top edge";
    EXPECT_LE (colourDistance (bare.getPixelAt (30, 7), veil), 2) << "gap between dashes";

    EXPECT_TRUE (corvex::test::writePicture (picture, "kit-widgets/loading-overlay.png"));
}

TEST (LoadingOverlay, DrawsOneDotPerTickBesideTheWord)
{
    quartz::LoadingOverlay overlay;
    overlay.setSize (850, 670);
    const auto veil = juce::Colours::black.overlaidWith (juce::Colour (0xffd2d2d2).darker (0.04f).withAlpha (0.55f));

    // The dots stand left-aligned in the right half's box beside the word:
    // each is a run of inked columns there.
    const auto dotsDrawn = [&]
    {
        juce::Image bare (juce::Image::ARGB, 850, 670, true);
        {
            juce::Graphics g (bare);
            g.fillAll (juce::Colours::black);
            overlay.paintEntireComponent (g, false);
        }

        int runs = 0;
        auto inRun = false;
        for (int x = 425 + 50; x < 850 - 20; ++x)
        {
            auto inked = false;
            for (int y = 335 - 25; y < 335 + 25 && ! inked; ++y)
                inked = colourDistance (bare.getPixelAt (x, y), veil) > 40;
            runs += inked && ! inRun ? 1 : 0;
            inRun = inked;
        }
        return runs;
    };

    EXPECT_EQ (dotsDrawn(), 0) << "before the first tick";
    for (const auto expected : { 1, 2, 3, 0, 1 })
    {
        overlay.timerCallback();
        EXPECT_EQ (dotsDrawn(), expected) << "dots \"" << overlay.getDots() << "\"";
    }
}

TEST (QuartzLabel, ClickRunsOnClickAndShowsAHandOnlyWhenSet)
{
    quartz::QuartzLabel label;
    label.setSize (100, 20);
    const auto event = mouseEventAt (label, { 5.0f, 5.0f });

    label.mouseEnter (event);
    label.mouseDown (event);
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    int clicks = 0;
    label.onClick = [&] { ++clicks; };
    label.mouseEnter (event);
    label.mouseDown (event);
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (QuartzBubble, OnlyAShowingBubbleFadesOutOnAClick)
{
    quartz::QuartzBubble bubble;
    bubble.setBounds (0, 0, 200, 38);
    ChangeCounter counter;
    bubble.addChangeListener (&counter);
    const auto click = mouseEventAt (bubble, { 10.0f, 10.0f });

    EXPECT_FALSE (bubble.isVisible());
    EXPECT_EQ (bubble.getAlpha(), 0.0f);
    bubble.mouseDown (click);
    EXPECT_TRUE (corvex::test::pumpPending());
    EXPECT_EQ (counter.count, 0);

    bubble.fadeIn();
    ASSERT_TRUE (corvex::test::pumpUntil ([&] { return bubble.getAlpha() >= 1.0f; }));
    EXPECT_TRUE (quartz::isFadedIn (bubble));

    bubble.mouseDown (click);
    EXPECT_TRUE (corvex::test::pumpPending());
    EXPECT_EQ (counter.count, 1);
    EXPECT_FALSE (quartz::isFadedIn (bubble));

    bubble.mouseDown (click);
    EXPECT_TRUE (corvex::test::pumpPending());
    EXPECT_EQ (counter.count, 1) << "a faded-out bubble sends nothing more";
    bubble.removeChangeListener (&counter);
}

TEST (QuartzBubble, PaintsTheRoundedShapeInTheLookAndFeelColours)
{
    quartz::QuartzLookAndFeel lookAndFeel;
    quartz::QuartzBubble bubble;
    bubble.setLookAndFeel (&lookAndFeel);
    bubble.setBounds (0, 0, 210, 38);
    bubble.setFont (quartz::kitFont (14.0f));
    bubble.setText ("You are uncommonly curious!");

    juce::Image image (juce::Image::ARGB, 210, 38, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        bubble.paint (g);
    }

    const auto fill = juce::Colours::white.overlaidWith (lookAndFeel.findColour (juce::BubbleComponent::backgroundColourId));
    EXPECT_LE (colourDistance (image.getPixelAt (4, 19), fill), 2);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white) << "rounded corner";

    int inked = 0;
    for (int x = 20; x < 190; ++x)
        inked += colourDistance (image.getPixelAt (x, 19), fill) > 80 ? 1 : 0;
    EXPECT_GT (inked, 20) << "the text is drawn across the middle";
    bubble.setLookAndFeel (nullptr);
}

TEST (RoundedBoxes, FillAndBothOutlines)
{
    quartz::QuartzTopBox top (3, juce::Colour (0xff333535), juce::Colour (0xff232323), juce::Colour (0xff0a0a0b));
    quartz::RoundedBox rounded (3, juce::Colour (0xff333535), juce::Colour (0xff232323), juce::Colour (0xff0a0a0b));

    for (juce::Component* box : { static_cast<juce::Component*> (&top), static_cast<juce::Component*> (&rounded) })
    {
        box->setSize (100, 29);
        juce::Image image (juce::Image::ARGB, 100, 29, true);
        {
            juce::Graphics g (image);
            box->paintEntireComponent (g, false);
        }

        EXPECT_EQ (image.getPixelAt (50, 12), juce::Colour (0xff333535)) << "fill";
        EXPECT_LE (colourDistance (image.getPixelAt (50, 1), juce::Colour (0xff232323)), 40) << "upper outline";
        const auto below = image.getPixelAt (50, 28);
        EXPECT_LE (colourDistance (below.withAlpha (1.0f), juce::Colour (0xff0a0a0b)), 2) << "lower outline, one pixel lower";
        EXPECT_GT (below.getAlpha(), 100);
    }
}

TEST (ConfirmDialog, HandlerRunsTheFunctionOnlyForOkWhileTheOwnerLives)
{
    struct Case { int result; bool owner, deleteOwner; bool runs; const char* what; };
    const Case cases[] = {
        { 1, true, false, true, "OK" },
        { 0, true, false, false, "Cancel or closed" },
        { 1, true, true, false, "OK after the owner was deleted" },
        { 1, false, false, true, "OK without an owner" },
    };

    for (auto& c : cases)
    {
        auto owner = std::make_unique<juce::Component>();
        int runs = 0;
        auto handler = quartz::Dialogs::makeConfirmHandler (c.owner ? owner.get() : nullptr, [&] { ++runs; });

        if (c.deleteOwner)
            owner.reset();

        handler (c.result);
        EXPECT_EQ (runs, c.runs ? 1 : 0) << c.what;
    }
}

// The real box needs a desktop; closing its owner before answering must
// leave nothing to call (run under AddressSanitizer).
TEST (ConfirmDialog, ClosingTheOwnerWithTheBoxOpenIsSafe)
{
    if (! displayAvailable())
        GTEST_SKIP() << "no display";

    for (int answer : { 1, 0 })
    {
        auto owner = std::make_unique<juce::Component>();
        owner->setSize (300, 200);
        bool ran = false;
        quartz::Dialogs::confirm (owner.get(), "Are you sure you want to delete Lead?", "Delete Preset",
                                  [&ran, &owner] { ran = true; owner->repaint(); });
        auto* box = waitForModalBox();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getNumButtons(), 2);

        owner.reset();
        box->exitModalState (answer);
        EXPECT_TRUE (corvex::test::pumpPending());
        EXPECT_FALSE (ran);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}

TEST (ConfirmDialog, OkOfTheRealBoxRunsTheFunction)
{
    if (! displayAvailable())
        GTEST_SKIP() << "no display";

    juce::Component owner;
    int runs = 0;
    quartz::Dialogs::confirm (&owner, "Are you sure?", "Delete Preset", [&] { ++runs; });

    auto* box = waitForModalBox();
    ASSERT_NE (box, nullptr);
    box->exitModalState (1);
    EXPECT_TRUE (corvex::test::pumpUntil ([&] { return runs > 0; }));
    EXPECT_TRUE (corvex::test::pumpPending());
    EXPECT_EQ (runs, 1);
}
