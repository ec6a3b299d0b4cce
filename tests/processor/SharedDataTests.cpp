/*
 * Checks the recolouring of single pixels, the life of the one shared instance, and the passes
 * that rebuild its set of skins. Expected colours are worked out apart from the instance, by
 * decoding the same embedded PNG and recolouring that copy. A pass without a job finishes inside
 * startPass, while one with a job runs on a thread, so that test has to wait for a signal before
 * it compares. The last test writes the recoloured skins out as PNG files to be looked at.
 */
#include "processor/SharedData.h"
#include "support/TestEnvironment.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

using quartz::SharedData;

namespace
{
// Works on a single pixel. The image holds its colours multiplied by alpha, so the colour channels
// come back exact only for opaque input.
juce::Colour recoloured (juce::Colour input, float brightness, float contrast)
{
    juce::Image image (juce::Image::ARGB, 1, 1, true);
    image.setPixelAt (0, 0, input);
    SharedData::recolourImage (image, brightness, contrast);
    return image.getPixelAt (0, 0);
}

juce::Image plainSkin (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

// The first fully opaque pixel of a skin, so its colour survives unaltered
// by premultiplication.
juce::Point<int> opaquePixel (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() == 255)
                return { x, y };
    // No opaque pixel was found. Callers check that x is at least 0 before they use the point.
    return { -1, -1 };
}
}

TEST (SharedData, RecolourAddsBrightnessAndScalesAroundTheMiddle)
{
    struct Case { juce::uint32 in; float brightness, contrast; juce::uint32 out; };
    // Brightness b adds 128 b to a channel, and contrast c scales its distance from 128 by 1 + c.
    // In the row before last, 100 lies 28 below 128; 28 * 1.5 = 42, and 128 - 42 = 86, or 0x56.
    const Case cases[] = {
        { 0xff0a80c8, 0.5f, 0.0f, 0xff4ac0ff },    // +64 each, 200 + 64 clips at 255
        { 0xff000000, -0.5f, 0.0f, 0xff000000 },   // clips at 0
        { 0xffffffff, 0.5f, 0.0f, 0xffffffff },
        { 0xff808080, 0.25f, 0.5f, 0xffa0a0a0 },   // 128 keeps 128 + 128 b
        { 0xff808080, 0.0f, -0.5f, 0xff808080 },
        { 0xff808080, -0.3f, 0.3f, 0xff595959 },   // 128 - 38.4, truncated
        { 0xff6480a0, 0.0f, 0.5f, 0xff5680af },    // (100, 128, 160) -> (86, 128, 175)
        { 0xff6480a0, 0.0f, 0.0f, 0xff6480a0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.in) + " b " + juce::String (c.brightness)
                      + " c " + juce::String (c.contrast));
        EXPECT_EQ (recoloured (juce::Colour (c.in), c.brightness, c.contrast).getARGB(), c.out);
    }
}

TEST (SharedData, RecolourKeepsAlpha)
{
    for (auto alpha : { 0, 1, 77, 128, 254, 255 })
    {
        SCOPED_TRACE (alpha);
        // The cast of alpha picks the constructor that takes 0 to 255 and not the one with a float
        // from 0 to 1. Only alpha is compared, since at low alpha the stored colour loses
        // precision.
        auto out = recoloured (juce::Colour ((juce::uint8) 90, 128, 200, (juce::uint8) alpha), 0.5f, 0.2f);
        EXPECT_EQ (out.getAlpha(), alpha);
    }
}

TEST (SharedData, OneInstancePerProcessAndAFreshOneAfterRelease)
{
    // A weak pointer does not keep the instance alive, so it can show whether the last owner has
    // let go at the end of the block.
    std::weak_ptr<SharedData> watched;
    {
        auto first = SharedData::getInstance();
        auto second = SharedData::getInstance();
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first, second);
        EXPECT_EQ (first->getThreadName(), "CorvexGraphicUpdate");

        // With an empty job the pass is done when the call returns, so the value can be read on
        // the next line.
        first->startPass (0.3f, -0.2f, {});
        EXPECT_FLOAT_EQ (second->getBrightness(), 0.3f);
        watched = first;
    }
    EXPECT_TRUE (watched.expired());

    // Brightness and contrast belong to the instance: once it is released, 0.3 and -0.2 are gone
    // and a new one starts at 0.
    auto fresh = SharedData::getInstance();
    EXPECT_EQ (fresh->getBrightness(), 0.0f);
    EXPECT_EQ (fresh->getContrast(), 0.0f);
}

TEST (SharedData, HoldsTheThirteenSkinsAtTheirSizes)
{
    struct Case { int index; int width, height; };
    const Case cases[] = {
        { SharedData::backgroundSkin, 1700, 1340 }, { SharedData::sliderSkin, 126, 64758 },
        { SharedData::bareKnobSkin, 80, 10320 },    { SharedData::buttonOnSkin, 100, 86 },
        { SharedData::buttonOn2Skin, 100, 86 },     { SharedData::buttonOffSkin, 100, 86 },
        { SharedData::syncOnSkin, 40, 40 },         { SharedData::syncOffSkin, 40, 40 },
        { SharedData::envelopeOnSkin, 40, 40 },     { SharedData::envelopeOffSkin, 40, 40 },
        { SharedData::switchOnSkin, 74, 114 },      { SharedData::switchOffSkin, 74, 114 },
        { SharedData::productNameSkin, 96, 48 },
    };

    auto shared = SharedData::getInstance();
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        auto skin = shared->getSkin (c.index);
        EXPECT_EQ (skin.getWidth(), c.width);
        EXPECT_EQ (skin.getHeight(), c.height);
    }
    // One below the first index and one past the last both give an invalid image.
    EXPECT_FALSE (shared->getSkin (-1).isValid());
    EXPECT_FALSE (shared->getSkin (SharedData::numSkins).isValid());
}

// A threaded pass swaps the new set in before it runs its job, on the
// "CorvexGraphicUpdate" thread; with brightness and contrast 0 it only reloads.
TEST (SharedData, APassWithAJobRunsTheJobAfterTheSwap)
{
    auto plain = plainSkin (BinaryData::background_png, BinaryData::background_pngSize);
    const auto at = opaquePixel (plain);
    ASSERT_GE (at.x, 0);

    struct Case { float brightness, contrast; };
    // The middle case goes back to plain colours, so a pass that recoloured the skins of an
    // earlier pass, and not the plain ones, would not match.
    for (auto c : { Case { 0.2f, 0.1f }, Case { 0.0f, 0.0f }, Case { -0.3f, 0.25f } })
    {
        SCOPED_TRACE (juce::String (c.brightness) + " " + juce::String (c.contrast));
        auto shared = SharedData::getInstance();
        auto before = shared->getSkin (SharedData::backgroundSkin);
        const auto beforeColour = before.getPixelAt (at.x, at.y);

        // createCopy is needed because juce::Image objects share their pixels: recolouring a plain
        // assignment would also change plain for the next case.
        auto expected = plain.createCopy();
        SharedData::recolourImage (expected, c.brightness, c.contrast);
        const auto expectedColour = expected.getPixelAt (at.x, at.y);

        juce::WaitableEvent done;
        juce::Colour seenByJob;
        juce::String jobThread;
        // The job refers to locals of this round, which have to outlive it.
        shared->startPass (c.brightness, c.contrast, [&]
        {
            seenByJob = shared->getSkin (SharedData::backgroundSkin).getPixelAt (at.x, at.y);
            jobThread = juce::Thread::getCurrentThread()->getThreadName();
            done.signal();
        });

        // The signal is sent last in the job, so after this wait both results are filled in.
        ASSERT_TRUE (done.wait (60000));
        EXPECT_EQ (jobThread, "CorvexGraphicUpdate");
        EXPECT_EQ (seenByJob.getARGB(), expectedColour.getARGB());
        // an image handed out earlier keeps its pixels
        EXPECT_EQ (before.getPixelAt (at.x, at.y).getARGB(), beforeColour.getARGB());
        // The thread may still be finishing after the signal. -1 waits without a limit, so it has
        // ended before done and the other locals go.
        shared->stopThread (-1);
    }
}

TEST (SharedData, APassWithoutAJobRecoloursOnTheCallingThread)
{
    auto shared = SharedData::getInstance();
    auto plain = plainSkin (BinaryData::corvex_png, BinaryData::corvex_pngSize);
    const auto at = opaquePixel (plain);
    ASSERT_GE (at.x, 0);

    shared->startPass (0.25f, 0.0f, {});
    // No thread was started, so the skin can be compared at once without a wait.
    EXPECT_FALSE (shared->isThreadRunning());

    auto expected = plain.createCopy();
    SharedData::recolourImage (expected, 0.25f, 0.0f);
    EXPECT_EQ (shared->getSkin (SharedData::productNameSkin).getPixelAt (at.x, at.y).getARGB(),
               expected.getPixelAt (at.x, at.y).getARGB());
    // Puts the plain skins and zero settings back into the shared instance.
    shared->startPass (0.0f, 0.0f, {});
}

// For people: the skins as a brighter, harder setting makes them.
TEST (SharedData, WritesTheRecolouredSkins)
{
    // The order has to follow the skin indices, since names[i] labels the file made from skin i. A
    // list that is too short would still compile, with null entries at the end.
    const char* names[SharedData::numSkins] = {
        "background", "slider", "bare_knob", "button_on", "button_on2", "button_off", "sync_on",
        "sync_off", "envelope_on", "envelope_off", "switch_on", "switch_off", "corvex"
    };

    auto folder = corvex::test::getTestOutputFolder().getChildFile ("resources");
    ASSERT_TRUE (folder.createDirectory());

    auto shared = SharedData::getInstance();
    shared->startPass (0.15f, 0.2f, {});
    for (int i = 0; i < SharedData::numSkins; ++i)
    {
        auto file = folder.getChildFile (juce::String ("recoloured_") + names[i] + ".png");
        // A juce::FileOutputStream appends to a file that is already there, so one from an earlier
        // run has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shared->getSkin (i), out));
    }
    shared->startPass (0.0f, 0.0f, {});
}
