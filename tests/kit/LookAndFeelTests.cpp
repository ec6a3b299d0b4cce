/*
 * Checks the look-and-feel and its drawable cache without opening a window. Plain values such as
 * colours, fonts, menu options and bounds are compared against tables of expected results. Drawing
 * code is run into small in-memory images whose pixels are then sampled, mostly through paintOn
 * and EXPECT_COLOUR_NEAR. The typeface and cache tests compare pointers, because the point there
 * is that one object is shared and not merely that two objects look alike. One further test paints
 * the widgets onto a sheet and writes it to a PNG file, with no check of how it looks.
 */
#include "support/TestEnvironment.h"

#include "kit/QuartzDrawableCache.h"
#include "kit/QuartzLookAndFeel.h"

#include "BinaryData.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using quartz::QuartzLookAndFeel;

namespace
{
// The usual backdrop for the pixel tests. Expected blends are worked out by overlaying a
// translucent colour on it, so backdrop and expectation have to change together.
const juce::Colour white { juce::Colours::white };

// Gives the painter a cleared ARGB image filled with the background and returns the result. With a
// transparent background the image stays empty, so a test can read the alpha of what was drawn.
juce::Image paintOn (int width, int height, juce::Colour background,
                     const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}

// Distance of two colours as the largest channel difference.
int colourDistance (juce::Colour a, juce::Colour b)
{
    // The channels are 8-bit values promoted to int, so a difference can go negative and needs
    // abs. For example, ff202020 against ff222021 has differences 0, 2, 0 and 1, giving a distance
    // of 2.
    return juce::jmax (std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
}

// The macro ends in an open stream expression without a semicolon, so a caller can append its own
// text with another <<. Both colour arguments appear more than once in the expansion, so pass
// expressions without side effects.
#define EXPECT_COLOUR_NEAR(actual, expected, tolerance)                                   \
    EXPECT_LE (colourDistance (actual, expected), tolerance)                              \
        << "got " << (actual).toDisplayString (true) << ", expected "                     \
        << (expected).toDisplayString (true)

// Compares typeface objects, not names. A second copy loaded from the same font data would fail
// here even though it draws the same glyphs.
bool sameFace (const juce::Font& font, const juce::Typeface::Ptr& face)
{
    return font.getTypefacePtr() == face;
}
} // namespace

//==============================================================================
TEST (LookAndFeel, ColourTable)
{
    using namespace juce;

    // The text in each row is printed on failure, since a bare colour id would not tell a reader
    // which widget is affected.
    struct Case { int id; uint32 argb; const char* what; };
    const Case cases[] = {
        { PopupMenu::backgroundColourId, 0x00000000, "menu background" },
        { PopupMenu::textColourId, 0xff202020, "menu text" },
        { PopupMenu::highlightedBackgroundColourId, 0xffd2d2d2, "menu highlight" },
        { PopupMenu::highlightedTextColourId, 0xff151515, "menu highlighted text" },
        { PopupMenu::headerTextColourId, 0xff202020, "menu header" },
        { Label::textColourId, 0xff202020, "label text" },
        { Label::textWhenEditingColourId, 0xff202020, "label editing text" },
        { ComboBox::textColourId, 0xffd2d2d2, "combo text" },
        { ComboBox::arrowColourId, 0xffd2d2d2, "combo arrow" },
        { BubbleComponent::backgroundColourId, 0xf2d2d2d2, "bubble background" },
        { BubbleComponent::outlineColourId, 0x73969696, "bubble outline" },
        { TooltipWindow::backgroundColourId, 0xffd2d2d2, "tooltip background" },
        { TooltipWindow::textColourId, 0xff202020, "tooltip text" },
        { TextButton::buttonColourId, 0x80d2d2d2, "button" },
        { TextButton::buttonOnColourId, 0xff3b3b3b, "button on" },
        { TextButton::textColourOffId, 0xff000000, "button outline" },
        { TextButton::textColourOnId, 0xff202020, "button text" },
        { ToggleButton::textColourId, 0xff202020, "toggle text" },
        { ToggleButton::tickColourId, 0xff202020, "tick" },
        { TextEditor::backgroundColourId, 0x00000000, "editor background" },
        { TextEditor::textColourId, 0xff202020, "editor text" },
        { TextEditor::focusedOutlineColourId, 0x00000000, "editor focus outline" },
        { TextEditor::shadowColourId, 0x00000000, "editor shadow" },
        { TextEditor::highlightColourId, 0xffa1a1a1, "editor highlight" },
        { TextEditor::highlightedTextColourId, 0xff181818, "editor highlighted text" },
        { TextEditor::outlineColourId, 0xff535353, "editor outline" },
        { ScrollBar::thumbColourId, 0xffa1a1a1, "scroll bar thumb" },
        { ListBox::backgroundColourId, 0x00000000, "list background" },
        { ListBox::textColourId, 0xff202020, "list text" },
        { Slider::thumbColourId, 0xff788593, "slider thumb" },
        { Slider::trackColourId, 0xff35495e, "slider track" },
        { Slider::backgroundColourId, 0xff18191a, "slider background" },
    };

    QuartzLookAndFeel lookAndFeel;

    // EXPECT lets the loop go on after a mismatch, so one run reports all the wrong rows.
    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.findColour (c.id).getARGB(), c.argb) << c.what;

    // Ids outside the table keep the dark scheme of the base.
    LookAndFeel_V4 base;
    EXPECT_EQ (lookAndFeel.findColour (TooltipWindow::outlineColourId),
               base.findColour (TooltipWindow::outlineColourId));
}

TEST (LookAndFeel, EmbeddedTypefacesAreSharedAndOpenSans)
{
    const auto regular = QuartzLookAndFeel::getRegularTypeface();
    const auto bold = QuartzLookAndFeel::getBoldTypeface();

    // These two have to be ASSERT: the lines below dereference both pointers, and a null one would
    // crash the test program instead of failing this test.
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    EXPECT_EQ (regular->getName(), "Open Sans");
    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (bold->getName(), "Open Sans");
    EXPECT_EQ (bold->getStyle(), "Bold");
    // Asking again must give the same object. The other font tests depend on this, because they
    // fetch the face afresh and compare pointers.
    EXPECT_EQ (QuartzLookAndFeel::getRegularTypeface(), regular);
    EXPECT_EQ (QuartzLookAndFeel::getBoldTypeface(), bold);
}

TEST (LookAndFeel, TypefaceByStyle)
{
    using juce::Font;

    struct Case { int style; bool bold; };
    // The bold face is chosen for exactly the bold style, not whenever the bold flag is set. Bold
    // with italic or underlined therefore expects the regular face, as the last two rows show.
    const Case cases[] = {
        { Font::plain, false },
        { Font::bold, true },
        { Font::italic, false },
        { Font::underlined, false },
        { Font::bold | Font::italic, false },
        { Font::bold | Font::underlined, false },
    };

    QuartzLookAndFeel lookAndFeel;

    for (const auto& c : cases)
    {
        const auto expected = c.bold ? QuartzLookAndFeel::getBoldTypeface() : QuartzLookAndFeel::getRegularTypeface();
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (Font (20.0f, c.style)), expected) << "style " << c.style;
    }
}

TEST (LookAndFeel, FontsByRole)
{
    QuartzLookAndFeel lookAndFeel;
    juce::TextButton button;
    juce::Slider slider;
    juce::Label pluginName ("pluginName");

    struct Case { const char* what; juce::Font font; bool bold; float height; float kerning; };
    // The two button rows differ just in the button height, 10 and 60, yet both expect 16, so the
    // font must not scale with the button. The plug-in name label is picked out by its component
    // name and is the one bold row.
    const Case cases[] = {
        { "menu", lookAndFeel.getPopupMenuFont(), false, 16.0f, 0.01f },
        { "button, small", lookAndFeel.getTextButtonFont (button, 10), false, 16.0f, 0.0f },
        { "button, tall", lookAndFeel.getTextButtonFont (button, 60), false, 16.0f, 0.0f },
        { "slider popup", lookAndFeel.getSliderPopupFont (slider), false, 14.0f, 0.01f },
        { "plug-in name", lookAndFeel.getLabelFont (pluginName), true, 27.0f, 0.01f },
    };

    for (const auto& c : cases)
    {
        const auto face = c.bold ? QuartzLookAndFeel::getBoldTypeface() : QuartzLookAndFeel::getRegularTypeface();
        EXPECT_TRUE (sameFace (c.font, face)) << c.what;
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height) << c.what;
        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), c.kerning) << c.what;
    }
}

TEST (LookAndFeel, ComboBoxFontAndMenuByName)
{
    struct Case { const char* name; float height; int columns; };
    // The component name selects the font height and the column count. Matching is case-sensitive:
    // "Type" gets 16 while "type" falls back to 14, the same as an empty or unlisted name. Of
    // these names, NoiseType alone opens its menu in two columns.
    const Case cases[] = {
        { "SpringType", 16.0f, 1 },
        { "NoiseType", 16.0f, 2 },
        { "Type", 16.0f, 1 },
        { "MaterialSwitch", 16.0f, 1 },
        { "", 14.0f, 1 },
        { "type", 14.0f, 1 },
        { "Division", 14.0f, 1 },
    };

    QuartzLookAndFeel lookAndFeel;

    for (const auto& c : cases)
    {
        juce::ComboBox box (c.name);
        box.setLookAndFeel (&lookAndFeel);
        // Item ids count up from 1, so the selection made next, id 2, is "Two". A real selection
        // is needed for the checks on the menu options further down.
        box.addItemList ({ "One", "Two", "Three" }, 1);
        box.setSelectedId (2);
        box.setSize (120, 26);

        const auto font = lookAndFeel.getComboBoxFont (box);
        EXPECT_TRUE (sameFace (font, QuartzLookAndFeel::getRegularTypeface())) << c.name;
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << c.name;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.01f) << c.name;

        juce::Label label;
        // This runs before the menu options are requested, so the label passed to them already has
        // its final bounds and font.
        lookAndFeel.positionComboBoxText (box, label);
        // The label is moved in by one pixel but keeps the full box width of 120. Its height is
        // the box height less two: 26 - 2 = 24.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 120, 24)) << c.name;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.height) << c.name;

        const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box, label);
        EXPECT_EQ (options.getTargetComponent(), &box) << c.name;
        EXPECT_EQ (options.getMinimumWidth(), 120) << c.name;
        EXPECT_EQ (options.getMaximumNumColumns(), c.columns) << c.name;
        EXPECT_EQ (options.getStandardItemHeight(), 24) << c.name;
        // Id 2 is selected in the box, yet the options must carry 0 here and in the next check,
        // which means no item. The menu therefore opens without preselecting or scrolling to the
        // current choice.
        EXPECT_EQ (options.getInitiallySelectedItemId(), 0) << c.name;
        EXPECT_EQ (options.getItemThatMustBeVisible(), 0) << c.name;

        box.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeel, LabelFontByName)
{
    using juce::Font;
    QuartzLookAndFeel lookAndFeel;

    const auto regular = QuartzLookAndFeel::getRegularTypeface();
    const auto bold = QuartzLookAndFeel::getBoldTypeface();

    // Any other label keeps its size in points and style, on the embedded faces.
    struct Case { Font own; juce::Typeface::Ptr face; };
    // Bold alone keeps the bold face, while bold italic goes to the regular one, the same choice
    // as in TypefaceByStyle.
    const Case cases[] = {
        { Font (15.0f), regular },
        { Font (22.0f, Font::bold), bold },
        { Font (18.0f, Font::bold | Font::italic), regular },
    };

    for (const auto& c : cases)
    {
        juce::Label label ("value");
        label.setFont (c.own);
        const auto font = lookAndFeel.getLabelFont (label);
        EXPECT_TRUE (sameFace (font, c.face)) << c.own.toString();
        // Sizes are compared in points because the ratio of height to points depends on the
        // typeface. Once the face is swapped, an equal point size can mean a different
        // getHeight().
        EXPECT_NEAR (font.getHeightInPoints(), c.own.getHeightInPoints(), 1.0e-3f) << c.own.toString();
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.0f) << c.own.toString();
    }

    // A label with this name opts out: its font must come back unchanged. The monospaced italic
    // font differs from the embedded faces in typeface, size and style, so a replacement would
    // show up.
    juce::Label ignoring ("ignoreFont");
    const Font own (Font::getDefaultMonospacedFontName(), 19.0f, Font::italic);
    ignoring.setFont (own);
    const auto kept = lookAndFeel.getLabelFont (ignoring);
    EXPECT_EQ (kept, own);
    EXPECT_EQ (kept.getTypefacePtr(), own.getTypefacePtr());
}

TEST (LookAndFeel, MenuParentIsTheTargetsParent)
{
    // ancestors: how many parents the target has; expected: index into the
    // chain of ancestors (0 = parent), or one of the two markers below.
    constexpr int optionsParent = -1, noParent = -2;

    struct Case { const char* name; int ancestors; int expected; };
    // An ordinary target uses its direct parent. MaterialSwitch reaches up to the fourth ancestor,
    // index 3, and ignores anything above it, so five ancestors give the same answer as four. With
    // exactly three the result is null, while with two or one it is the topmost ancestor. A target
    // without a parent falls back to the parent given in the options.
    const Case cases[] = {
        { "Knob", 3, 0 },
        { "Knob", 1, 0 },
        { "Knob", 0, optionsParent },
        { "MaterialSwitch", 5, 3 },
        { "MaterialSwitch", 4, 3 },
        { "MaterialSwitch", 3, noParent },
        { "MaterialSwitch", 2, 1 },
        { "MaterialSwitch", 1, 0 },
        { "MaterialSwitch", 0, optionsParent },
    };

    QuartzLookAndFeel lookAndFeel;
    juce::Component elsewhere;

    for (const auto& c : cases)
    {
        std::vector<std::unique_ptr<juce::Component>> chain;
        juce::Component target (c.name);

        for (int i = 0; i < c.ancestors; ++i)
        {
            // Builds the chain from the inside out: chain[0] holds the target and each later
            // component holds the one before it. An expected index of 3 is thus four levels above
            // the target.
            chain.push_back (std::make_unique<juce::Component>());

            if (i == 0)
                chain[0]->addAndMakeVisible (target);
            else
                chain[(size_t) i]->addAndMakeVisible (*chain[(size_t) i - 1]);
        }

        // The options carry an unrelated parent so that three outcomes stay distinct: an ancestor
        // was found, the options' own parent was used, or null was returned.
        const auto options = juce::PopupMenu::Options().withTargetComponent (&target).withParentComponent (&elsewhere);
        auto* expected = c.expected == optionsParent ? &elsewhere
                       : c.expected == noParent      ? nullptr
                                                     : chain[(size_t) c.expected].get();

        EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (options), expected)
            << c.name << " with " << c.ancestors << " ancestors";

        for (auto& component : chain)
            component->removeAllChildren();
    }

    // Without a target there is no chain to climb, so the parent in the options has to be
    // returned.
    const auto untargeted = juce::PopupMenu::Options().withParentComponent (&elsewhere);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (untargeted), &elsewhere);
}

TEST (LookAndFeel, SmallMetrics)
{
    QuartzLookAndFeel lookAndFeel;
    juce::ScrollBar vertical (true);
    vertical.setSize (12, 200);
    juce::ScrollBar horizontal (false);
    horizontal.setSize (300, 9);

    // The minimum thumb length is twice the bar's thickness: 2 x 12 for the vertical bar and 2 x 9
    // for the horizontal one. The long side plays no part.
    EXPECT_EQ (lookAndFeel.getMinimumScrollbarThumbSize (vertical), 24);
    EXPECT_EQ (lookAndFeel.getMinimumScrollbarThumbSize (horizontal), 18);
    EXPECT_EQ (lookAndFeel.getDefaultMenuBarHeight(), 24);
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSize(), 2);
}

//==============================================================================
TEST (LookAndFeel, ButtonBackgroundPixels)
{
    using juce::Button;
    const juce::Colour red (0xffff0000);

    struct Case
    {
        const char* what;
        int width, height;
        bool enabled, over, down;
        int connected;
        juce::Colour centre, corner;
    };

    // Works out the fill by blending as the drawing should. At alpha 0.9 over white, green and
    // blue keep a tenth of 255, about 26; at 0.5 they come to about 128. Rounding in the renderer
    // is covered by the tolerance of 2 below.
    const auto redAt = [&] (float alpha) { return white.overlaidWith (red.withAlpha (alpha)); };
    // The corner column samples pixel (0, 0). A rounded corner leaves it white, while a connection
    // on the left or top squares it off and brings the black outline there. A connection on the
    // right does not touch that corner. Being down changes nothing against the normal state, and a
    // button one pixel wide or high draws nothing at all.
    const Case cases[] = {
        { "normal", 60, 24, true, false, false, 0, redAt (0.9f), white },
        { "disabled", 60, 24, false, false, false, 0, redAt (0.5f), white },
        { "mouse over", 60, 24, true, true, false, 0, white.overlaidWith (red.withAlpha (0.9f).darker (0.15f)), white },
        { "down", 60, 24, true, false, true, 0, redAt (0.9f), white },
        { "connected left", 60, 24, true, false, false, Button::ConnectedOnLeft, redAt (0.9f), juce::Colours::black },
        { "connected top", 60, 24, true, false, false, Button::ConnectedOnTop, redAt (0.9f), juce::Colours::black },
        { "connected right", 60, 24, true, false, false, Button::ConnectedOnRight, redAt (0.9f), white },
        { "one pixel wide", 1, 24, true, false, false, 0, white, white },
        { "one pixel high", 60, 1, true, false, false, 0, white, white },
    };

    QuartzLookAndFeel lookAndFeel;

    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setSize (c.width, c.height);
        button.setEnabled (c.enabled);
        button.setConnectedEdges (c.connected);

        const auto image = paintOn (c.width, c.height, white, [&] (juce::Graphics& g)
        {
            // The hover and pressed states are passed as arguments, so the button itself never has
            // to receive mouse events. Red is passed in as the fill, so the result does not depend
            // on the button colours in the table.
            lookAndFeel.drawButtonBackground (g, button, red, c.over, c.down);
        });

        EXPECT_COLOUR_NEAR (image.getPixelAt (c.width / 2, c.height / 2), c.centre, 2) << c.what;
        EXPECT_COLOUR_NEAR (image.getPixelAt (0, 0), c.corner, 2) << c.what;

        // Midway down the left edge the outline is present whether or not the corners are rounded.
        // For the degenerate sizes the image must still be exactly white, hence the tolerance of
        // 0.
        if (c.width > 1 && c.height > 1)
            EXPECT_COLOUR_NEAR (image.getPixelAt (0, c.height / 2), juce::Colours::black, 2) << c.what;
        else
            EXPECT_COLOUR_NEAR (image.getPixelAt (0, 0), white, 0) << c.what;
    }
}

TEST (LookAndFeel, ToggleButtonTickDot)
{
    QuartzLookAndFeel lookAndFeel;

    for (const bool ticked : { false, true })
    {
        juce::ToggleButton button ("Sync");
        // Colour lookups made through the button now reach the table under test instead of the
        // default look-and-feel.
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (120, 24);
        button.setToggleState (ticked, juce::dontSendNotification);

        const auto image = paintOn (120, 24, white, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawToggleButton (g, button, false, false);
        });

        // Height 24: a 10.78-pixel ring at (2, 7.11), its dot centred near (7.4, 12.5).
        EXPECT_COLOUR_NEAR (image.getPixelAt (7, 12), ticked ? juce::Colour (0xff202020) : white, 8)
            << (ticked ? "ticked" : "not ticked");
        // The ring is a thin antialiased line that covers this pixel partly, so the check asks for
        // some darkening and not for an exact colour. It must hold in both toggle states.
        EXPECT_LT (image.getPixelAt (2, 12).getBrightness(), 0.9f) << "ring";
        button.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeel, LinearSliderInTheTableColours)
{
    QuartzLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setSize (200, 30);

    // At value 0.5 the thumb sits in the middle of the 200-pixel width, at x = 100. The sample at
    // 40 then lies on the filled part of the track and the one at 160 on the remainder. Changing
    // the value or the width means moving these points.
    const auto image = slider.createComponentSnapshot (slider.getLocalBounds());

    EXPECT_COLOUR_NEAR (image.getPixelAt (100, 15), juce::Colour (0xff788593), 2) << "thumb";
    EXPECT_COLOUR_NEAR (image.getPixelAt (40, 15), juce::Colour (0xff35495e), 2) << "value track";
    EXPECT_COLOUR_NEAR (image.getPixelAt (160, 15), juce::Colour (0xff18191a), 2) << "background track";
    slider.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, PopupMenuItemPixels)
{
    QuartzLookAndFeel lookAndFeel;
    const auto highlight = juce::Colour (0xffd2d2d2).darker (0.06f);
    const juce::Colour text (0xff202020), highlightedText (0xff151515);

    struct Case { const char* what; bool active, highlighted; juce::Colour fill, dot; };
    // An inactive item still gets its highlight fill when highlighted, but its dot is drawn at 30%
    // opacity over whatever fill lies beneath. Highlighting also switches the dot from the normal
    // to the highlighted text colour.
    const Case cases[] = {
        { "plain", true, false, white, text },
        { "highlighted", true, true, highlight, highlightedText },
        { "inactive", false, false, white, white.overlaidWith (text.withAlpha (0.3f)) },
        { "highlighted inactive", false, true, highlight, highlight.overlaidWith (highlightedText.withAlpha (0.3f)) },
    };

    for (const auto& c : cases)
    {
        // A 24-pixel item: icon column 22 wide, tick dot 6 x 6 at (14, 8).
        const auto image = paintOn (200, 24, white, [&] (juce::Graphics& g)
        {
            // The flags after the area are separator, active, highlighted, ticked and submenu. The
            // item is always ticked here, because the tick dot is what shows the text colour
            // without having to sample glyphs.
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, c.active, c.highlighted, true, false,
                                           {}, {}, nullptr, nullptr);
        });

        // This point is inside the icon column but left of the dot, which spans x 14 to 20, so it
        // shows the fill alone. The next point, (17, 11), is the middle of the dot.
        EXPECT_COLOUR_NEAR (image.getPixelAt (8, 12), c.fill, 2) << c.what;
        EXPECT_COLOUR_NEAR (image.getPixelAt (17, 11), c.dot, 3) << c.what;
    }

    // A separator three pixels high fills exactly its middle row.
    const auto separator = paintOn (60, 3, white, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 60, 3 }, true, true, false, false, false,
                                       {}, {}, nullptr, nullptr);
    });

    EXPECT_COLOUR_NEAR (separator.getPixelAt (30, 0), white, 0);
    // The line is the text colour at 30% over white: 255 - 0.3 x (255 - 32) is about 188 in each
    // colour channel. The rows above and below must stay exactly white, so the line may not blur
    // across pixel boundaries.
    EXPECT_COLOUR_NEAR (separator.getPixelAt (30, 1), white.overlaidWith (text.withAlpha (0.3f)), 2);
    EXPECT_COLOUR_NEAR (separator.getPixelAt (30, 2), white, 0);
    EXPECT_COLOUR_NEAR (separator.getPixelAt (2, 1), white, 0) << "5-pixel margin";
}

TEST (LookAndFeel, TooltipFlipsAwayFromTheFarEdges)
{
    QuartzLookAndFeel lookAndFeel;
    const juce::Rectangle<int> parent (0, 0, 800, 600);
    const juce::String tip ("Delay time in milliseconds");

    const auto nearOrigin = lookAndFeel.getTooltipBounds (tip, { 10, 10 }, parent);
    // Near the origin the tip goes right of and below the mouse, by 24 and 6 pixels: (10 + 24, 10
    // + 6) = (34, 16).
    EXPECT_EQ (nearOrigin.getPosition(), juce::Point<int> (34, 16));

    const auto nearCorner = lookAndFeel.getTooltipBounds (tip, { 790, 590 }, parent);
    // Near the far corner it flips to the left and above, with gaps of 12 and 6 pixels, so its
    // right edge is at 778 and its bottom at 584. The flip must not alter the width.
    EXPECT_EQ (nearCorner.getRight(), 790 - 12);
    EXPECT_EQ (nearCorner.getBottom(), 590 - 6);
    EXPECT_EQ (nearCorner.getWidth(), nearOrigin.getWidth());

    // In a parent this small the tip cannot keep its usual gap from the mouse. Staying inside the
    // parent takes priority, which here pushes it against the left edge.
    const auto squeezed = lookAndFeel.getTooltipBounds (tip, { 60, 10 }, { 0, 0, 100, 100 });
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 100, 100).contains (squeezed)) << squeezed.toString();
    EXPECT_EQ (squeezed.getX(), 0);
}

TEST (LookAndFeel, CornerResizerLightensUnderTheMouse)
{
    QuartzLookAndFeel lookAndFeel;

    for (const bool over : { false, true })
    {
        const auto image = paintOn (24, 24, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawCornerResizer (g, 24, 24, over, false);
        });

        // A default colour has alpha 0, so the first pixel with any paint replaces it. The scan
        // ends with the most opaque pixel, which is one inside the grip and not on its antialiased
        // edge.
        juce::Colour strongest;

        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                    strongest = image.getPixelAt (x, y);

        // Alpha is removed before comparing, since hovering should change the strength of the grip
        // and not its colour. The strength is checked next: 255 under the mouse, otherwise 0x4c,
        // which is 76 or about 30%.
        EXPECT_EQ (strongest.withAlpha ((juce::uint8) 255), juce::Colour (0xffd3d3d3));
        EXPECT_NEAR (strongest.getAlpha(), over ? 255 : 0x4c, 1);
        EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0) << "the grip sits in the lower right";
    }
}

//==============================================================================
TEST (DrawableCache, DecodesOnceAndKeepsRecolouredCopies)
{
    quartz::QuartzDrawableCache cache;
    const auto* corner = BinaryData::corner_svg;
    const auto size = BinaryData::corner_svgSize;

    const auto* original = cache.get (corner, size);
    ASSERT_NE (original, nullptr);
    // The same data without a colour must give the same object again. Recoloured copies are
    // separate entries, one for each colour, as the checks below show.
    EXPECT_EQ (cache.get (corner, size), original);

    const auto* grey = cache.get (corner, size, juce::Colours::lightgrey);
    ASSERT_NE (grey, nullptr);
    EXPECT_NE (grey, original);
    EXPECT_EQ (cache.get (corner, size, juce::Colours::lightgrey), grey);
    // Asking for red adds another entry while the grey pointer is still held. That pointer is used
    // for drawing afterwards, so adding entries must not move or destroy drawables already handed
    // out.
    EXPECT_NE (cache.get (corner, size, juce::Colours::red), grey);

    const auto image = paintOn (24, 24, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
    {
        grey->drawWithin (g, { 0.0f, 0.0f, 24.0f, 24.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
    });
    // This point near the lower right is fully covered by the shape, so the colour can be compared
    // exactly. It shows that recolouring changed what is painted and not just the pointer.
    EXPECT_EQ (image.getPixelAt (21, 21), juce::Colours::lightgrey);
}

TEST (DrawableCache, UndecodableResourceGivesNothing)
{
    quartz::QuartzDrawableCache cache;
    static const char notAnImage[] = "<html>not a picture</html>";
    static const char brokenSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=";

    for (const auto* data : { notAnImage, brokenSvg })
    {
        const auto size = (int) std::strlen (data);
        EXPECT_EQ (cache.get (data, size), nullptr) << data;
        // The repeat checks that a failed decode gives null the second time too, and the next line
        // that asking for a colour does not change that.
        EXPECT_EQ (cache.get (data, size), nullptr) << data;
        EXPECT_EQ (cache.get (data, size, juce::Colours::red), nullptr) << data;
    }

    EXPECT_EQ (cache.get (nullptr, 0), nullptr);
}

// Every widget of an editor reaches the same decoded copy through its
// look-and-feel; a component under another look-and-feel gets none.
TEST (DrawableCache, WidgetsShareTheLookAndFeelsCopy)
{
    QuartzLookAndFeel lookAndFeel;
    juce::Component parent, badge, icon, stranger;
    parent.setLookAndFeel (&lookAndFeel);
    // The children have no look-and-feel of their own and find the one set on the parent by
    // walking up. That is how separate widgets arrive at the same cache.
    parent.addChildComponent (badge);
    parent.addChildComponent (icon);

    const auto* lock = BinaryData::locksolid_svg;
    const auto size = BinaryData::locksolid_svgSize;
    const auto* first = QuartzLookAndFeel::findDrawable (badge, lock, size, juce::Colours::white);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (QuartzLookAndFeel::findDrawable (icon, lock, size, juce::Colours::white), first);
    EXPECT_EQ (lookAndFeel.getDrawable (lock, size, juce::Colours::white), first);
    EXPECT_EQ (QuartzLookAndFeel::findDrawable (icon, lock, size), lookAndFeel.getDrawable (lock, size));
    // This component has neither a parent nor a look-and-feel, so it resolves to the application
    // default. That one has no such cache, and the answer is null instead of a drawable.
    EXPECT_EQ (QuartzLookAndFeel::findDrawable (stranger, lock, size), nullptr);

    parent.setLookAndFeel (nullptr);
}

//==============================================================================
// A sheet of the drawn widgets, for a person to look at.
TEST (LookAndFeel, WritesWidgetSheet)
{
    QuartzLookAndFeel lookAndFeel;
    const juce::Colour panel (0xff8c8f93);

    juce::Image sheet (juce::Image::ARGB, 640, 420, true);
    juce::Graphics g (sheet);
    g.fillAll (panel);

    // Paints a component with its children at a given place on the sheet. Saving and restoring the
    // state keeps the origin shifts from adding up between widgets, and the look-and-feel is
    // attached just for the duration of the call.
    const auto drawAt = [&] (juce::Component& component, int x, int y)
    {
        component.setLookAndFeel (&lookAndFeel);
        g.saveState();
        g.setOrigin (x, y);
        component.paintEntireComponent (g, false);
        g.restoreState();
        component.setLookAndFeel (nullptr);
    };

    juce::Label title ("pluginName", "Corvex");
    title.setSize (200, 36);
    drawAt (title, 10, 6);

    // Text buttons: normal, toggled on, disabled, a connected pair.
    const char* names[] = { "Save", "On", "Off", "Left", "Right" };
    for (int i = 0; i < 5; ++i)
    {
        juce::TextButton button (names[i]);
        button.setSize (70, 28);
        button.setClickingTogglesState (true);
        button.setToggleState (i == 1, juce::dontSendNotification);
        button.setEnabled (i != 2);
        if (i == 3) button.setConnectedEdges (juce::Button::ConnectedOnRight);
        if (i == 4) button.setConnectedEdges (juce::Button::ConnectedOnLeft);
        // Buttons are 70 wide and placed every 76 pixels, which leaves gaps of 6. The last one
        // moves back by 6 to touch its neighbour: "Left" covers 238 to 308 and "Right" starts at
        // 308.
        drawAt (button, 10 + i * 76 - (i == 4 ? 6 : 0), 50);
    }

    for (int i = 0; i < 3; ++i)
    {
        juce::ToggleButton toggle (i == 0 ? "Delay Sync" : i == 1 ? "Clear on start" : "Disabled");
        toggle.setSize (150, 24);
        toggle.setToggleState (i != 1, juce::dontSendNotification);
        toggle.setEnabled (i != 2);
        drawAt (toggle, 10 + i * 160, 90);
    }

    juce::ComboBox type ("Type"), division ("Division");
    for (auto* box : { &type, &division })
    {
        // Attached before the size is set, because a combo box lays out its text label through its
        // look-and-feel when it is resized. drawAt attaches it again, which does no harm.
        box->setLookAndFeel (&lookAndFeel);
        box->addItemList ({ "Tape", "Bucket brigade", "1/8 dotted" }, 1);
        box->setSelectedId (box == &type ? 2 : 3, juce::dontSendNotification);
        box->setSize (160, 26);
    }
    drawAt (type, 10, 124);
    drawAt (division, 180, 124);

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.35, juce::dontSendNotification);
    slider.setSize (300, 30);
    drawAt (slider, 10, 160);

    // A popup menu as it would be painted: background, header, items.
    {
        g.saveState();
        g.setOrigin (10, 200);
        lookAndFeel.drawPopupMenuBackground (g, 240, 190);
        lookAndFeel.drawPopupMenuSectionHeader (g, { 0, 2, 240, 26 }, "Presets");

        struct Item { const char* text; bool separator, active, highlighted, ticked, subMenu; const char* shortcut; };
        const Item items[] = {
            { "Init", false, true, false, true, false, "" },
            { "Long echoes", false, true, true, false, true, "" },
            { "", true, true, false, false, false, "" },
            { "Copy state", false, true, false, false, false, "Ctrl+C" },
            { "Paste state", false, false, false, false, false, "Ctrl+V" },
            { "Inactive highlighted", false, false, true, true, false, "" },
        };

        // The header ends at 2 + 26 = 28, and the items start two pixels lower. Five items of 26
        // and a separator of 10 add up to 140, so the list ends at 170, inside the background
        // height of 190.
        int y = 30;
        for (const auto& item : items)
        {
            const auto height = item.separator ? 10 : 26;
            g.saveState();
            // The items are inset by 2 pixels and 236 wide within the 240-pixel menu, in line with
            // the border size of 2 checked in SmallMetrics.
            g.setOrigin (2, y);
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 236, height }, item.separator, item.active, item.highlighted,
                                           item.ticked, item.subMenu, item.text, item.shortcut, nullptr, nullptr);
            g.restoreState();
            y += height;
        }
        g.restoreState();
    }

    {
        const juce::String tip ("Time between the echoes, in milliseconds");
        // Called for the size of the tip alone; its position is ignored and the origin is set by
        // hand below. The parent area is made large so that the tip is not squeezed.
        const auto bounds = lookAndFeel.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 1000, 1000 });
        g.saveState();
        g.setOrigin (270, 210);
        lookAndFeel.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
        g.restoreState();
    }

    for (int i = 0; i < 2; ++i)
    {
        g.saveState();
        g.setOrigin (560 + i * 36, 370);
        g.setColour (juce::Colours::black);
        g.fillRect (0, 0, 30, 30);
        lookAndFeel.drawCornerResizer (g, 30, 30, i == 1, false);
        g.restoreState();
    }

    auto folder = corvex::test::getTestOutputFolder().getChildFile ("look-and-feel");
    ASSERT_TRUE (folder.createDirectory());
    auto file = folder.getChildFile ("widgets.png");
    // A file stream opened on an existing file writes at its end, so an image left by an earlier
    // run has to be removed first.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    juce::PNGImageFormat png;
    EXPECT_TRUE (png.writeImageToStream (sheet, stream));
}

// Icons that are children of their widget get a copy of the cached drawable;
// under another look-and-feel they are parsed on their own.
TEST (DrawableCache, WidgetsCopyTheCachedIcon)
{
    QuartzLookAndFeel lookAndFeel;
    juce::Component quartzWidget, otherWidget;
    quartzWidget.setLookAndFeel (&lookAndFeel);

    const auto* logo = BinaryData::harborlinelogo_svg;
    const auto size = BinaryData::harborlinelogo_svgSize;
    const auto grey = juce::Colour (0xffd2d2d2);

    auto copy = QuartzLookAndFeel::copyDrawable (quartzWidget, logo, size, grey);
    auto parsed = QuartzLookAndFeel::copyDrawable (otherWidget, logo, size, grey);
    ASSERT_NE (copy, nullptr);
    ASSERT_NE (parsed, nullptr);
    // The widget must receive an object of its own. A drawable is a component with a single
    // parent, so handing out the cached one would let one widget take it away from another.
    EXPECT_NE (copy.get(), lookAndFeel.getDrawable (logo, size, grey));

    // Both drawables are painted the same way on black, so that a copied icon and a freshly parsed
    // one can be compared pixel by pixel.
    auto paint = [] (juce::Drawable& d)
    {
        return paintOn (48, 48, juce::Colours::black, [&d] (juce::Graphics& g)
        {
            d.drawWithin (g, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::RectanglePlacement::centred, 1.0f);
        });
    };
    const auto a = paint (*copy), b = paint (*parsed);
    int lit = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
        {
            EXPECT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y));
            lit += a.getPixelAt (x, y) == grey ? 1 : 0;
        }
    // Two blank images would also match each other. Requiring more than 100 pixels in exactly the
    // requested grey shows that the icon was drawn and recoloured.
    EXPECT_GT (lit, 100);

    static const char notAnImage[] = "plain words";
    // The size leaves out the terminating zero of the literal. Data that cannot be decoded must
    // give null on both routes, through the cache and by direct parsing.
    EXPECT_EQ (QuartzLookAndFeel::copyDrawable (quartzWidget, notAnImage, (int) sizeof (notAnImage) - 1, grey), nullptr);
    EXPECT_EQ (QuartzLookAndFeel::copyDrawable (otherWidget, notAnImage, (int) sizeof (notAnImage) - 1, grey), nullptr);
    quartzWidget.setLookAndFeel (nullptr);
}
