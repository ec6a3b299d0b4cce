#include "EditorTestSupport.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

using corvex::test::EditorRig;
using corvex::test::checkAfter;
using corvex::test::pumpPast;
using corvex::test::pumpUntil;
using corvex::test::ScheduledCall;

namespace
{
    double storedWindowSize (const EditorRig& rig)
    {
        const auto xml = juce::XmlDocument::parse (rig.settingsFile());
        return xml != nullptr ? xml->getDoubleAttribute ("WindowSize", -1.0) : -1.0;
    }

    juce::MouseEvent pressOn (juce::Component& component, int clicks)
    {
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 2.0f }, mods,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, now, { 2.0f, 2.0f }, now, clicks, false };
    }
}

TEST (Editor, StoredScaleAndHostWidthsGiveClampedScales)
{
    struct Case { double stored; int openWidth, openHeight; };
    for (const auto& c : { Case { 1.25, 1062, 837 }, Case { 3.0, 1700, 1340 }, Case { 0.1, 425, 335 } })
    {
        SCOPED_TRACE (c.stored);
        EditorRig rig (c.stored);
        EXPECT_EQ (rig.editor->getWidth(), c.openWidth);
        EXPECT_EQ (rig.editor->getHeight(), c.openHeight);
        // The panel keeps its design bounds; only its transform scales it.
        EXPECT_EQ (rig.window().getBounds(), juce::Rectangle<int> (0, 0, 850, 670));
    }

    EditorRig rig;
    struct Width { int width; double scale; };
    for (const auto& w : { Width { 2000, 2.0 }, Width { 300, 0.5 }, Width { 637, 0.7494 } })
    {
        SCOPED_TRACE (w.width);
        rig.editor->setSize (w.width, (int) (w.width / CorvexEditor::aspectRatio));
        EXPECT_NEAR (rig.processor->windowScale, w.scale, 0.0001);
        const auto transform = rig.window().getTransform();
        EXPECT_NEAR (transform.mat00, w.scale, 0.0001);
        EXPECT_NEAR (transform.mat11, w.scale, 0.0001);
        EXPECT_EQ (rig.window().getPosition(), juce::Point<int> (0, 0));
    }

    // The host's limits and the aspect ratio hold for sizes the user drags.
    auto* constrainer = rig.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 425);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1340);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 850.0 / 670.0);
}

// The settings file is written 1.5 s after the editor opens, and once per
// series of resizes, 1.5 s after its first step. Every look at the file runs
// from a timer started after the editor's own, so a late machine cannot move
// it to the other side of the save.
TEST (Editor, SettingsAreWrittenAfterOpeningAndOncePerResizeSeries)
{
    EditorRig rig (1.25);
    const auto file = rig.settingsFile();
    ASSERT_TRUE (file.deleteFile());
    const auto written = [&file] { return file.existsAsFile(); };

    EXPECT_FALSE (checkAfter (1100, written)) << "written before 1.5 s";
    ASSERT_TRUE (checkAfter (600, written)) << "not written after opening";
    EXPECT_DOUBLE_EQ (storedWindowSize (rig), 1.25);
    ASSERT_TRUE (file.deleteFile());

    const auto resize = [&rig] (int width) { rig.editor->setSize (width, (int) (width / CorvexEditor::aspectRatio)); };
    struct Seen { bool early = true, inTime = false, twice = true; double size = -1.0; };
    Seen seen;
    std::unique_ptr<ScheduledCall> afterLastStep;

    // The steps come every 300 ms, all scheduled with the first one.
    resize (700);
    ScheduledCall steps[] {
        { 300, [&] { resize (800); } },
        { 600, [&] { resize (900); } },
        { 900, [&]
          {
              resize (1000);
              // A wait restarted by this step would write 1.5 s after it.
              afterLastStep = std::make_unique<ScheduledCall> (1700, [&] { seen.twice = written(); });
          } },
        // 1.2 s after the first step: not yet; the last step must not restart the wait.
        { 1200, [&] { seen.early = written(); } },
        { 1900, [&]
          {
              seen.inTime = written();
              seen.size = storedWindowSize (rig);
              file.deleteFile();
          } },
    };

    ASSERT_TRUE (pumpUntil ([&] { return afterLastStep != nullptr && afterLastStep->hasRun(); }));
    EXPECT_FALSE (seen.early) << "the series wrote before 1.5 s";
    ASSERT_TRUE (seen.inTime) << "the series' save did not come 1.5 s after its first step";
    EXPECT_NEAR (seen.size, 1000.0 / 850.0, 1.0e-6);
    EXPECT_FALSE (seen.twice) << "a series wrote twice";
}

TEST (Editor, DoubleClickOnTheCornerResetsToDesignSize)
{
    EditorRig rig (1.25);
    auto* corner = rig.editor->getResizeCorner();
    ASSERT_NE (corner, nullptr);

    // A single click on the corner and a double click elsewhere change nothing.
    rig.editor->mouseDown (pressOn (*corner, 1));
    rig.editor->mouseDown (pressOn (rig.window(), 2));
    ASSERT_TRUE (pumpPast (2 * CorvexEditor::resetDelayMs));
    EXPECT_EQ (rig.editor->getWidth(), 1062);

    rig.editor->mouseDown (pressOn (*corner, 2));
    EXPECT_TRUE (pumpUntil ([&] { return rig.editor->getWidth() == 850; }));
    EXPECT_EQ (rig.editor->getBounds().getWidth(), 850);
    EXPECT_EQ (rig.editor->getBounds().getHeight(), 670);
    EXPECT_DOUBLE_EQ (rig.processor->windowScale, 1.0);
    EXPECT_DOUBLE_EQ (storedWindowSize (rig), 1.0);

}

// A reopened editor comes back at the size it had, however often it is
// reopened: neither a stored 1.25 nor a dragged width loses a pixel.
TEST (Editor, SizeSurvivesReopening)
{
    EditorRig rig (1.25);
    for (auto width : { 1062, 637, 1000, 851, 1699 })
    {
        SCOPED_TRACE (width);
        if (width != 1062)
            rig.editor->setSize (width, (int) (width / CorvexEditor::aspectRatio));

        for (int reopening = 0; reopening < 5; ++reopening)
        {
            rig.editor.reset();
            rig.editor = std::make_unique<CorvexEditor> (*rig.processor);
            ASSERT_EQ (rig.editor->getWidth(), width);
        }
    }
    EXPECT_DOUBLE_EQ (rig.processor->windowScale, 1699.0 / 850.0);
}

// Whoever embeds the editor learns of the sizes it gives itself.
TEST (Editor, OwnSizeChangesReachAComponentListener)
{
    struct SizeWatcher : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized)
                sizes.add ({ c.getWidth(), c.getHeight() });
        }
        juce::Array<juce::Point<int>> sizes;
    } watcher;

    EditorRig rig (1.25);
    rig.editor->addComponentListener (&watcher);
    rig.editor->mouseDown (pressOn (*rig.editor->getResizeCorner(), 2));
    EXPECT_TRUE (pumpUntil ([&] { return rig.editor->getWidth() == 850; }));
    rig.editor->removeComponentListener (&watcher);

    ASSERT_FALSE (watcher.sizes.isEmpty());
    EXPECT_EQ (watcher.sizes.getLast(), juce::Point<int> (850, 670));
}
