/*
 * Renders the widget kit onto one panel and saves it as controls.png, so that the look of the
 * knobs, buttons and value displays can be judged by eye. The test goes plate by plate: it sets a
 * parameter, attaches a widget to it, scales the widget and queues a caption for the Sheet to
 * paint. A vector owns the widgets, while the Sheet is just their parent. The message loop has to
 * run until the bubbles have faded in before the snapshot is taken. Beyond that wait, the checks
 * cover the file writing and the picture's size, not its look.
 */
#include "WidgetTestSupport.h"
#include "support/TestEnvironment.h"

#include "kit/QuartzButton.h"
#include "kit/QuartzKnob.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

using quartz::QuartzButton;
using quartz::QuartzKnob;
using Index = CorvexProcessor::ParameterIndex;

namespace
{
juce::Image skin (const void* data, int size)
{
    // ImageCache hands back the image it already holds for the same data, so knobs that share a
    // film strip can share one decoded picture.
    return juce::ImageCache::getFromMemory (data, size);
}

/** The sheet: dark plates with a caption each, as on the product's panel. */
struct Sheet : juce::Component
{
    struct Plate { juce::Rectangle<int> area; juce::String caption; };

    explicit Sheet (juce::LookAndFeel& lookAndFeel)
    {
        setLookAndFeel (&lookAndFeel);
        setSize (800, 556);
    }
    // Lets go of the look and feel, which a Component refers to but does not own.
    ~Sheet() override   { setLookAndFeel (nullptr); }

    // JUCE paints a parent before its children, so plates and notes lie beneath the widgets. Both
    // lists are read at paint time and have to be complete before the snapshot.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff17181a));

        for (const auto& plate : plates)
        {
            const auto r = plate.area.toFloat();
            g.setColour (juce::Colour (0xff222426));
            g.fillRoundedRectangle (r, 6.0f);
            g.setColour (juce::Colour (0xff303336));
            // Half a pixel in, so that the one-pixel stroke fills whole pixels just inside the
            // plate instead of straddling its edge.
            g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 1.0f);

            g.setFont (juce::Font (quartz::QuartzLookAndFeel::getBoldTypeface()).withHeight (11.0f).withExtraKerningFactor (0.12f));
            g.setColour (juce::Colour (0xff8d9196));
            // The caption takes the plate's top 24 pixels, 12 in from either side: for { 16, 16,
            // 420, 330 } that is x 28 to 424 and y 16 to 40.
            g.drawText (plate.caption.toUpperCase(), plate.area.withHeight (24).reduced (12, 0),
                        juce::Justification::centredLeft, false);
        }

        g.setFont (juce::Font (quartz::QuartzLookAndFeel::getRegularTypeface()).withHeight (12.0f));
        g.setColour (juce::Colour (0xffb4b8bc));
        for (const auto& note : notes)
            g.drawText (note.second, note.first, juce::Justification::centred, false);
    }

    std::vector<Plate> plates;
    std::vector<std::pair<juce::Rectangle<int>, juce::String>> notes;
};
}

struct ControlsPicture : corvex::test::ProcessorSuite {};

TEST_F (ControlsPicture, WritesTheControlsSheet)
{
    auto& lookAndFeel = processor->getLookAndFeel();
    Sheet sheet (lookAndFeel);
    // Declared after the sheet and so destroyed before it: a widget's destructor leaves a parent
    // that still exists.
    std::vector<std::unique_ptr<juce::Component>> widgets;
    const float values[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };

    // Makes a knob, shows it and sets its parameter, but leaves the attaching to the caller. The
    // value comes first because attachParameter takes over the parameter's current value.
    auto addKnob = [&] (Index index, float value) -> QuartzKnob&
    {
        auto knob = std::make_unique<QuartzKnob>();
        sheet.addAndMakeVisible (*knob);
        parameter (index).setValueNotifyingHost (value);
        // The move hands over the pointer and not the knob, so this reference stays good when the
        // vector grows.
        auto& k = *knob;
        widgets.push_back (std::move (knob));
        return k;
    };

    // Faders and knobs from the panel's film strips at scale 2, with their value texts.
    sheet.plates.push_back ({ { 16, 16, 420, 330 }, "Faders" });
    const Index faders[] = { CorvexProcessor::dry, CorvexProcessor::echo, CorvexProcessor::tone,
                             CorvexProcessor::swell, CorvexProcessor::input };
    // Fader i sits at x = 28 + i * 80, from 28 to 348. The count of 5 has to match both the index
    // list and values.
    for (int i = 0; i < 5; ++i)
    {
        auto& k = addKnob (faders[i], values[i]);
        k.attachParameter (&parameter (faders[i]), skin (BinaryData::slider_png, BinaryData::slider_pngSize), 129, false,
                           28 + i * 80, 44, QuartzKnob::labelDisplay, juce::Slider::LinearVertical);
        k.getValueLabel().setColour (juce::Label::textColourId, juce::Colour (0xffd2d2d2));
        k.setScale (2);
        // Read after setScale, which settles the knob's width, so that the note is centred under
        // its final size.
        sheet.notes.push_back ({ { k.getX(), 320, k.getWidth(), 16 }, juce::String (values[i], 2) });
    }

    sheet.plates.push_back ({ { 452, 16, 332, 150 }, "Knobs" });
    const Index knobs[] = { CorvexProcessor::baseDelay, CorvexProcessor::slewTime, CorvexProcessor::darkFactor,
                            CorvexProcessor::noiseLevel, CorvexProcessor::aliasing };
    // A step of 63 leaves 3 pixels between knobs that are 60 wide in label mode at scale 2. The
    // last one runs from 716 to 776, inside the plate's right edge at 784.
    for (int i = 0; i < 5; ++i)
    {
        auto& k = addKnob (knobs[i], values[i]);
        k.attachParameter (&parameter (knobs[i]), skin (BinaryData::bare_knob_png, BinaryData::bare_knob_pngSize), 129, false,
                           464 + i * 63, 50, QuartzKnob::labelDisplay, juce::Slider::RotaryHorizontalVerticalDrag);
        k.getValueLabel().setColour (juce::Label::textColourId, juce::Colour (0xffd2d2d2));
        k.setScale (2);
        sheet.notes.push_back ({ { k.getX(), 134, k.getWidth(), 16 }, juce::String (values[i], 2) });
    }

    // Procedural faces: the default style and an accent arc with the value on the face.
    sheet.plates.push_back ({ { 452, 182, 332, 164 }, "Procedural knobs" });
    {
        auto& plain = addKnob (CorvexProcessor::gyrofaneSpeed, 0.62f);
        plain.attachParameter (&parameter (CorvexProcessor::gyrofaneSpeed), quartz::QuartzKnobStyle(), 480, 214,
                               QuartzKnob::labelDisplay, juce::Slider::RotaryHorizontalVerticalDrag);
        plain.getValueLabel().setColour (juce::Label::textColourId, juce::Colour (0xffd2d2d2));
        plain.setScale (2);

        auto accent = quartz::QuartzKnobStyle::withAccent (juce::Colour (0xffba6b36));
        accent.valueArcMode = true;
        // The arc starts at the middle, so the 0.3 set below shows as an arc between 0.3 and 0.5
        // instead of one rising from zero.
        accent.arcFromCentre = true;
        accent.showValueText = true;
        accent.baseSize = 96;
        auto& face = addKnob (CorvexProcessor::gyrofaneDepth, 0.3f);
        face.attachParameter (&parameter (CorvexProcessor::gyrofaneDepth), accent, 640, 214,
                              QuartzKnob::faceEditDisplay, juce::Slider::RotaryHorizontalVerticalDrag);
        face.setScale (2);
    }

    // Buttons off, on and locked; the two procedural switches.
    sheet.plates.push_back ({ { 16, 362, 420, 178 }, "Buttons and switches" });
    // Unlike addKnob, this does the whole placement. The returned reference is for changes
    // afterwards, such as locking the third button.
    auto addButton = [&] (Index index, float value, const juce::Image& off, const juce::Image& on, int x, int y) -> QuartzButton&
    {
        auto button = std::make_unique<QuartzButton>();
        sheet.addAndMakeVisible (*button);
        parameter (index).setValueNotifyingHost (value);
        button->placeButton (&parameter (index), off, on, x, y);
        button->setScale (2);
        auto& b = *button;
        widgets.push_back (std::move (button));
        return b;
    };
    const auto buttonOff = skin (BinaryData::button_off_png, BinaryData::button_off_pngSize);
    const auto buttonOn = skin (BinaryData::button_on_png, BinaryData::button_on_pngSize);
    addButton (CorvexProcessor::echo1, 0.0f, buttonOff, buttonOn, 32, 418);
    addButton (CorvexProcessor::echo2, 1.0f, buttonOff, buttonOn, 92, 418);
    addButton (CorvexProcessor::echo3, 1.0f, buttonOff, buttonOn, 152, 418).setLocked (true);
    const char* buttonNotes[] = { "off", "on", "locked" };
    for (int i = 0; i < 3; ++i)
        sheet.notes.push_back ({ { 32 + i * 60, 494, 50, 16 }, buttonNotes[i] });

    auto& sw = *widgets.emplace_back (std::make_unique<quartz::QuartzSwitch>());
    sheet.addAndMakeVisible (sw);
    parameter (CorvexProcessor::stereo).setValueNotifyingHost (1.0f);
    // The vector holds plain Components, hence the cast back. It is valid because the object was
    // created as a QuartzSwitch just above.
    static_cast<quartz::QuartzSwitch&> (sw).placeSwitch (&parameter (CorvexProcessor::stereo), 226, 428, 38, 21);
    sheet.notes.push_back ({ { 216, 494, 58, 16 }, "switch" });

    struct Round { int kind; bool on; int x; };
    const Round rounds[] = { { 0, false, 296 }, { 0, true, 336 }, { 2, true, 376 } };
    for (const auto& r : rounds)
    {
        auto circular = std::make_unique<quartz::QuartzCircularButton>();
        sheet.addAndMakeVisible (*circular);
        circular->placeCircularButton (r.x, 422, r.kind, 30, nullptr);
        circular->setToggleState (r.on, juce::dontSendNotification);
        widgets.push_back (std::move (circular));
    }
    sheet.notes.push_back ({ { 290, 494, 130, 16 }, "round buttons" });

    // The value displays.
    sheet.plates.push_back ({ { 452, 362, 332, 178 }, "Value displays" });
    {
        auto& popup = addKnob (CorvexProcessor::output, 0.5f);
        popup.attachParameter (&parameter (CorvexProcessor::output), skin (BinaryData::bare_knob_png, BinaryData::bare_knob_pngSize),
                               129, false, 480, 396, QuartzKnob::popupDisplay, juce::Slider::RotaryHorizontalVerticalDrag);
        popup.setScale (2);
        popup.setPopupPlacement (juce::BubbleComponent::below);
        // A tiny turn brings up the popup and leaves the value at about 0.5. One event is enough,
        // and a second would start the hide timer.
        popup.mouseWheelMove (corvex::test::mouseAt (popup, { 5, 5 }, {}), corvex::test::wheel (0.0001f));

        auto& bubble = addKnob (CorvexProcessor::send, 1.0f);
        bubble.attachParameter (&parameter (CorvexProcessor::echo4), skin (BinaryData::bare_knob_png, BinaryData::bare_knob_pngSize),
                                129, false, 590, 396, QuartzKnob::bubbleDisplay, juce::Slider::RotaryHorizontalVerticalDrag);
        bubble.setScale (2);
        bubble.mouseWheelMove (corvex::test::mouseAt (bubble, { 5, 5 }, {}), corvex::test::wheel (1.0f));

        auto& edit = addKnob (CorvexProcessor::baseDelay, 0.4f);
        edit.attachParameter (&parameter (CorvexProcessor::baseDelay), skin (BinaryData::bare_knob_png, BinaryData::bare_knob_pngSize),
                              129, false, 700, 396, QuartzKnob::bubbleDisplay, juce::Slider::RotaryHorizontalVerticalDrag);
        edit.setScale (2);
        edit.setEditBubbleWidth (70);
        edit.openEditBubble();

        sheet.notes.push_back ({ { 450, 494, 100, 16 }, "popup" });
        sheet.notes.push_back ({ { 560, 494, 100, 16 }, "bubble" });
        sheet.notes.push_back ({ { 670, 494, 100, 16 }, "edit bubble" });

        // The picture shows both bubbles fully faded in.
        const auto fadedIn = [] (juce::Component* c) { return c != nullptr && c->isVisible() && c->getAlpha() > 0.94f; };
        // The fade advances through the message loop, so the test pumps it. The components are
        // looked up again on each poll, with null counting as not ready. They settle at an alpha
        // of 0.95, so above 0.94 the fade is as good as done. A timeout fails the test but still
        // lets the picture be written.
        EXPECT_TRUE (corvex::test::pumpUntil ([&] { return fadedIn (bubble.getBubbleKnobComponent())
                                                            && fadedIn (edit.getEditBubbleComponent()); }));
    }

    // Draws the sheet straight into an image, so it needs no window. The factor 2 turns 800 by 556
    // into 1600 by 1112 pixels.
    const auto picture = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, 2.0f);
    auto folder = corvex::test::getTestOutputFolder().getChildFile ("kit");
    ASSERT_TRUE (folder.createDirectory());
    auto file = folder.getChildFile ("controls.png");
    // FileOutputStream carries on at the end of an existing file, so without this the new picture
    // would be appended to the old one.
    file.deleteFile();
    {
        // The inner scope ends the stream's life here, which flushes its buffer and closes the
        // file.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }
    EXPECT_EQ (picture.getWidth(), 1600);
    EXPECT_EQ (picture.getHeight(), 1112);
}
