/*
 * Renders complete editors to images and saves them as PNG files for a person to look at. Each rig
 * owns a processor and an editor; a test changes parameters or look values, runs the message loop
 * until the window has had time to refresh, and then takes the snapshot. The assertions cover
 * little more than the picture's width, the end of loading and the writing of the file.
 */
#include "EditorTestSupport.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

// For people: the whole editor as a host shows it, at 100 % and 125 %, with
// the default values and with a second set that moves every control.
TEST (EditorPictures, WholeEditorAtTwoSizesAndTwoSettings)
{
    using P = CorvexProcessor;

    for (auto scale : { 1.0, 1.25 })
    {
        for (int set = 0; set < 2; ++set)
        {
            // A new rig for each picture keeps the second set's values out of the defaults at the
            // next scale.
            corvex::test::EditorRig rig (scale);

            if (set == 1)
            {
                const P::ParameterIndex on[] = { P::echo2, P::echo3, P::swell2, P::swell4, P::delaySync, P::noiseEnvelope };
                const P::ParameterIndex off[] = { P::echo1, P::swell1, P::mode, P::stereo, P::send };
                for (auto index : on)
                    rig.set (index, 1.0f);
                for (auto index : off)
                    rig.set (index, 0.0f);

                // Host values run from 0 to 1. The loop adds i to gyrofaneSpeed, so the eight
                // fader parameters must stay consecutive in the enum; the knobs need the same from
                // baseDelay on.
                const float faders[] = { 0.2f, 0.85f, 0.6f, 0.35f, 0.75f, 0.1f, 0.55f, 0.45f };
                for (int i = 0; i < 8; ++i)
                    rig.set ((P::ParameterIndex) (P::gyrofaneSpeed + i), faders[i]);

                const float knobs[] = { 0.9f, 0.3f, 0.15f, 0.6f, 0.75f };
                for (int i = 0; i < 5; ++i)
                    rig.set ((P::ParameterIndex) (P::baseDelay + i), knobs[i]);
            }

            // The controls take the values from the window's refresh timer.
            ASSERT_TRUE (corvex::test::pumpPast (CorvexPluginWindow::refreshIntervalMs));
            const auto width = rig.editor->getWidth(), height = rig.editor->getHeight();
            const auto image = rig.editor->createComponentSnapshot (rig.editor->getLocalBounds());
            EXPECT_EQ (image.getWidth(), width);

            // At scale 1.25 the editor is 1062 by 837, so set 0 gives
            // editor/editor_1062x837_defaults.png.
            const auto name = "editor/editor_" + juce::String (width) + "x" + juce::String (height)
                            + (set == 0 ? "_defaults" : "_second_set") + ".png";
            EXPECT_TRUE (corvex::test::writePicture (image, name));
        }
    }
}

// For people: two editors that changed the look at the same moment, once
// the pass has ended; neither may still show "Loading".
TEST (EditorPictures, TwoEditorsAfterASharedLookChange)
{
    corvex::test::EditorRig left, right;

    for (auto* rig : { &left, &right })
    {
        rig->processor->brightness = 0.2f;
        rig->processor->contrast = 0.25f;
    }
    // No messages are pumped between these two calls, so both requests are made before either
    // editor's timers can run.
    left.window().updateGraphics();
    right.window().updateGraphics();

    EXPECT_TRUE (corvex::test::pumpUntil ([&]
    {
        return ! left.window().getLoadingOverlay().isVisible() && ! right.window().getLoadingOverlay().isVisible();
    }));
    ASSERT_TRUE (corvex::test::pumpPast (CorvexPluginWindow::refreshIntervalMs));

    const auto width = left.editor->getWidth(), height = left.editor->getHeight();
    // Two editors of 850 and a gap of 10 give 1710 pixels; the right one starts at 860.
    juce::Image both (juce::Image::RGB, 2 * width + 10, height, true);
    {
        // The inner scope ends the drawing context before the image is written.
        juce::Graphics g (both);
        g.fillAll (juce::Colours::white);
        g.drawImageAt (left.editor->createComponentSnapshot (left.editor->getLocalBounds()), 0, 0);
        g.drawImageAt (right.editor->createComponentSnapshot (right.editor->getLocalBounds()), width + 10, 0);
    }
    EXPECT_TRUE (corvex::test::writePicture (both, "editor/two_editors_after_look_change.png"));
}
