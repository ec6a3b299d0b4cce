/*
 * Compares the images, icons and fonts compiled into BinaryData with a table of expected names,
 * sizes and frame counts, and draws two pictures from them. The first test matches the table with
 * BinaryData entry by entry, so a new resource needs a row at the same position and a new total.
 * The film strip test and the contact sheet read the same rows, while the panel preview takes its
 * skins from BinaryData directly and places most of them by the layout's boxes. The pictures go to
 * the test output folder for people to look at.
 */
#include "support/TestEnvironment.h"

#include "editor/CorvexPanelLayout.h"

#include "BinaryData.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace
{
// Selects how an entry is decoded in the first test and whether the contact sheet shows it as a
// tile, as an icon or not at all.
enum class Kind { png, svg, ttf };

// The three numbers are 0 for SVG and font rows. Code that divides by frames must look at the kind
// first, or it would divide by zero.
struct Expected
{
    const char* name;
    const char* fileName;
    Kind kind;
    // The height is that of the whole strip: big_knob is 17028 high with 129 frames, so one frame
    // is 17028 / 129 = 132 pixels, as high as it is wide.
    int width, height, frames;   // PNG only; frames stacked vertically
    // Points at the compiled-in bytes, which live as long as the program; a row does not own them.
    const char* data;
    int size;
};

// Builds the name text, the data pointer and the size from one identifier, so a row can't pair one
// resource's bytes with another's size. For lock_png these are "lock_png", BinaryData::lock_png
// and BinaryData::lock_pngSize, and a misspelt name fails to compile.
#define CORVEX_RESOURCE(name, file, kind, w, h, frames) \
    { #name, file, Kind::kind, w, h, frames, BinaryData::name, BinaryData::name##Size }

// The order has to match BinaryData's own lists, because they are compared index by index. File
// names are written out since they can't be derived from the identifiers: "lock-solid.svg" loses
// its hyphen and becomes locksolid_svg.
const Expected table[] = {
    CORVEX_RESOURCE (lock_png, "lock.png", png, 64, 64, 1),
    CORVEX_RESOURCE (unlock_png, "unlock.png", png, 64, 64, 1),
    CORVEX_RESOURCE (OpenSansBold_ttf, "OpenSans-Bold.ttf", ttf, 0, 0, 0),
    CORVEX_RESOURCE (OpenSansRegular_ttf, "OpenSans-Regular.ttf", ttf, 0, 0, 0),
    CORVEX_RESOURCE (discord_svg, "discord.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (facebook_svg, "facebook.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (instagram_svg, "instagram.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (twitter_svg, "twitter.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (youtube_svg, "youtube.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (harborlinelogo_svg, "harborline-logo.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (chevronleft_svg, "chevron-left.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (chevronright_svg, "chevron-right.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (corner_svg, "corner.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (download_svg, "download.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (envelope_svg, "envelope.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (key_svg, "key.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (locksolid_svg, "lock-solid.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (mehblank_svg, "meh-blank.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (newspaper_svg, "newspaper.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (settings_svg, "settings.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (unlocksolid_svg, "unlock-solid.svg", svg, 0, 0, 0),
    CORVEX_RESOURCE (envelope_off_png, "envelope_off.png", png, 40, 40, 1),
    CORVEX_RESOURCE (envelope_on_png, "envelope_on.png", png, 40, 40, 1),
    CORVEX_RESOURCE (switch_off_png, "switch_off.png", png, 74, 114, 1),
    CORVEX_RESOURCE (switch_on_png, "switch_on.png", png, 74, 114, 1),
    CORVEX_RESOURCE (bell_off_2x_png, "bell_off_2x.png", png, 40, 40, 1),
    CORVEX_RESOURCE (bell_on_2x_png, "bell_on_2x.png", png, 40, 40, 1),
    CORVEX_RESOURCE (bypass_off_2x_png, "bypass_off_2x.png", png, 40, 40, 1),
    CORVEX_RESOURCE (bypass_on_2x_png, "bypass_on_2x.png", png, 40, 40, 1),
    CORVEX_RESOURCE (more_off_2x_png, "more_off_2x.png", png, 40, 40, 1),
    CORVEX_RESOURCE (more_on_2x_png, "more_on_2x.png", png, 40, 40, 1),
    CORVEX_RESOURCE (delete_off_2x_png, "delete_off_2x.png", png, 50, 50, 1),
    CORVEX_RESOURCE (delete_on_2x_png, "delete_on_2x.png", png, 50, 50, 1),
    CORVEX_RESOURCE (next_off_2x_png, "next_off_2x.png", png, 42, 24, 1),
    CORVEX_RESOURCE (next_on_2x_png, "next_on_2x.png", png, 42, 24, 1),
    CORVEX_RESOURCE (prev_off_2x_png, "prev_off_2x.png", png, 42, 24, 1),
    CORVEX_RESOURCE (prev_on_2x_png, "prev_on_2x.png", png, 42, 24, 1),
    CORVEX_RESOURCE (random_off_2x_png, "random_off_2x.png", png, 50, 50, 1),
    CORVEX_RESOURCE (random_on_2x_png, "random_on_2x.png", png, 50, 50, 1),
    CORVEX_RESOURCE (save_off_2x_png, "save_off_2x.png", png, 50, 50, 1),
    CORVEX_RESOURCE (save_on_2x_png, "save_on_2x.png", png, 50, 50, 1),
    CORVEX_RESOURCE (background_png, "background.png", png, 1700, 1340, 1),
    CORVEX_RESOURCE (big_knob_png, "big_knob.png", png, 132, 17028, 129),
    CORVEX_RESOURCE (bubbles_knob_png, "bubbles_knob.png", png, 132, 1320, 10),
    CORVEX_RESOURCE (meter_box_png, "meter_box.png", png, 704, 132, 1),
    CORVEX_RESOURCE (corvex_png, "corvex.png", png, 96, 48, 1),
    CORVEX_RESOURCE (sync_off_png, "sync_off.png", png, 40, 40, 1),
    CORVEX_RESOURCE (tiny_knob_png, "tiny_knob.png", png, 40, 5160, 129),
    CORVEX_RESOURCE (sync_on_png, "sync_on.png", png, 40, 40, 1),
    CORVEX_RESOURCE (small_knob_png, "small_knob.png", png, 94, 12126, 129),
    CORVEX_RESOURCE (button_off_png, "button_off.png", png, 100, 86, 1),
    CORVEX_RESOURCE (button_on_png, "button_on.png", png, 100, 86, 1),
    CORVEX_RESOURCE (button_on2_png, "button_on2.png", png, 100, 86, 1),
    CORVEX_RESOURCE (bypass_off_png, "bypass_off.png", png, 40, 40, 1),
    CORVEX_RESOURCE (bypass_on_png, "bypass_on.png", png, 40, 40, 1),
    CORVEX_RESOURCE (mono_png, "mono.png", png, 40, 40, 1),
    CORVEX_RESOURCE (stereo_png, "stereo.png", png, 40, 40, 1),
    CORVEX_RESOURCE (slider_png, "slider.png", png, 126, 64758, 129),
    CORVEX_RESOURCE (bare_knob_png, "bare_knob.png", png, 80, 10320, 129),
};

#undef CORVEX_RESOURCE

constexpr int numResources = (int) (sizeof (table) / sizeof (table[0]));

// Bytes that no image format recognises give an invalid image and no error, so isValid is how a
// failure shows.
juce::Image decode (const Expected& e)
{
    return juce::ImageFileFormat::loadFrom (e.data, (size_t) e.size);
}

// Multiplies by 31 and adds the next character, with unsigned arithmetic that wraps on overflow.
// The cast to signed char makes a byte above 127 count the same whether or not plain char is
// signed on the platform.
juce::uint32 hashOf (const char* name)
{
    juce::uint32 h = 0;
    for (; *name != 0; ++name)
        h = 31 * h + (juce::uint32) (juce::int32) (signed char) *name;
    return h;
}
}

TEST (Resources, TableHoldsEveryResourceInOrderAndEachDecodes)
{
    // The number is written out on purpose of comparison: a resource removed together with its row
    // would still satisfy the next check, but not this one. Both are ASSERTs, so the loop can't
    // index past the end of BinaryData's lists.
    ASSERT_EQ (numResources, 59);
    ASSERT_EQ (BinaryData::namedResourceListSize, numResources);

    for (int i = 0; i < numResources; ++i)
    {
        const auto& e = table[i];
        // Adds the resource's name to any failure reported in this round of the loop.
        SCOPED_TRACE (e.name);

        EXPECT_STREQ (BinaryData::namedResourceList[i], e.name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], e.fileName);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (e.name), e.fileName);

        // Starts at -1, so a lookup that leaves the size alone can't pass by chance. The pointers
        // are compared as addresses: the lookup has to return the very array the row names, not a
        // copy with equal bytes.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (e.name, size), e.data);
        EXPECT_EQ (size, e.size);
        ASSERT_GT (e.size, 0);

        switch (e.kind)
        {
            case Kind::png:
            {
                auto image = decode (e);
                ASSERT_TRUE (image.isValid());
                EXPECT_EQ (image.getWidth(), e.width);
                EXPECT_EQ (image.getHeight(), e.height);
                // A remainder would make every later frame start a little off, and the knob would
                // seem to drift as it turns.
                EXPECT_EQ (image.getHeight() % e.frames, 0);
                break;
            }
            case Kind::svg:
            {
                // The length is passed explicitly, so the parser gets exactly the resource's
                // bytes.
                auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (e.data, e.size));
                ASSERT_NE (xml, nullptr);
                EXPECT_TRUE (xml->hasTagName ("svg"));
                auto drawable = juce::Drawable::createFromSVG (*xml);
                ASSERT_NE (drawable, nullptr);
                // A file can parse as SVG and still draw nothing; empty bounds reveal that.
                EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());

                // plain black glyphs, so their users can recolour them
                int paths = 0;
                // Visits direct children of the svg element, so a path inside a group is not seen,
                // and an icon made of groups alone fails the count below. A path without a fill
                // attribute reads as an empty string and fails too.
                for (auto* path : xml->getChildWithTagNameIterator ("path"))
                {
                    ++paths;
                    EXPECT_EQ (path->getStringAttribute ("fill"), "#000000");
                }
                EXPECT_GT (paths, 0);
                break;
            }
            case Kind::ttf:
            {
                // Both weights report the same family name, so this shows that the font loads but
                // doesn't tell bold from regular.
                auto typeface = juce::Typeface::createSystemTypefaceFor (e.data, (size_t) e.size);
                ASSERT_NE (typeface, nullptr);
                EXPECT_EQ (typeface->getName(), "Open Sans");
                break;
            }
        }
    }
}

TEST (Resources, FilmStripsShowAPointerThatTurnsInsideEveryFrame)
{
    // The first and last frames of a knob differ, and so do neighbouring frames.
    for (auto* name : { "bare_knob_png", "slider_png", "big_knob_png", "small_knob_png", "tiny_knob_png" })
    {
        SCOPED_TRACE (name);
        // Stays null if the table has no row of that name, and the ASSERT below then ends the test
        // before the pointer is used.
        const Expected* e = nullptr;
        for (auto& row : table)
            if (std::strcmp (row.name, name) == 0)
                e = &row;
        ASSERT_NE (e, nullptr);

        auto image = decode (*e);
        const int frameHeight = e->height / e->frames;
        // Cuts one frame out of the strip by its offset from the top. For bare_knob, with frames
        // 80 pixels high, frame 64 starts at 64 x 80 = 5120.
        auto frame = [&] (int index) { return image.getClippedImage ({ 0, index * frameHeight, e->width, frameHeight }); };
        // Stops at the first pixel that is not exactly equal, so a one-pixel difference is enough.
        // Equal frames cost a full comparison.
        auto differs = [&] (int a, int b)
        {
            auto fa = frame (a), fb = frame (b);
            for (int y = 0; y < frameHeight; ++y)
                for (int x = 0; x < e->width; ++x)
                    if (fa.getPixelAt (x, y) != fb.getPixelAt (x, y))
                        return true;
            return false;
        };
        // Frames run from 0 to 128. The first pair would catch a strip that repeats one picture,
        // and the neighbours in the middle one that turns in steps coarser than a frame there.
        EXPECT_TRUE (differs (0, e->frames - 1));
        EXPECT_TRUE (differs (64, 65));

        // Nothing is cut at a frame's edges: the drop shadow ends inside it,
        // so the outermost rows and columns stay clear at every value.
        for (int index : { 0, 64, e->frames - 1 })
        {
            auto f = frame (index);
            // Holds the strongest alpha found along all four edges, so one opaque pixel anywhere
            // on the border decides the result. Corners are read twice, which doesn't change a
            // maximum.
            int edgeAlpha = 0;
            for (int x = 0; x < e->width; ++x)
                edgeAlpha = juce::jmax (edgeAlpha, (int) f.getPixelAt (x, 0).getAlpha(),
                                        (int) f.getPixelAt (x, frameHeight - 1).getAlpha());
            for (int y = 0; y < frameHeight; ++y)
                edgeAlpha = juce::jmax (edgeAlpha, (int) f.getPixelAt (0, y).getAlpha(),
                                        (int) f.getPixelAt (e->width - 1, y).getAlpha());
            // Alpha goes up to 255, so a limit of 8 tolerates the faintest end of a soft shadow
            // but no visible cut.
            EXPECT_LT (edgeAlpha, 8) << "frame " << index;
        }
    }
}

TEST (Resources, LookupsOfNamesThatAreNotInTheTable)
{
    // "mono_png" and this name share their 31-times hash
    const char* colliding = "nPno_png";
    // Checks that the two names still collide, or the case below would test nothing. The first two
    // letters already agree: "mo" gives 31 x 109 + 111 = 3490 and "nP" gives 31 x 110 + 80 = 3490,
    // and the remaining letters are the same.
    ASSERT_EQ (hashOf (colliding), hashOf ("mono_png"));

    // The wrapper gives the list one element type; a bare list mixing string literals with nullptr
    // has none that the loop could deduce.
    struct Case { const char* name; };
    // Covers a file name used in place of an identifier, an empty and a null name, an unknown one,
    // one that differs in case, and the colliding one. The last fails if a lookup trusts the hash
    // without comparing the whole name.
    for (auto c : { Case { "background.png" }, Case { "" }, Case { nullptr }, Case { "nothing_png" },
                    Case { "Background_png" }, Case { colliding } })
    {
        // A null pointer can't be printed as text, so it gets a word of its own in the trace.
        SCOPED_TRACE (c.name == nullptr ? "null" : c.name);
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (c.name, size), nullptr);
        // A miss must overwrite the -1 with 0, so a caller reading the size never keeps an old
        // value.
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (c.name), nullptr);
    }

    int size = 0;
    // The counterpart to the misses: lookups that failed for everything would pass the loop above
    // but not this.
    ASSERT_NE (BinaryData::getNamedResource ("background_png", size), nullptr);
    EXPECT_EQ (size, BinaryData::background_pngSize);
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("background_png"), "background.png");
}

// For people: every PNG on one sheet, film strips as a row of sample frames.
TEST (Resources, WritesAContactSheet)
{
    auto folder = corvex::test::getTestOutputFolder().getChildFile ("resources");
    ASSERT_TRUE (folder.createDirectory());

    auto bold = juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansBold_ttf,
                                                         (size_t) BinaryData::OpenSansBold_ttfSize);
    const juce::Font labelFont = juce::Font (bold).withHeight (13.0f);

    const int sheetWidth = 1760, gap = 24, labelHeight = 20;
    // Five evenly spaced positions of a 129-frame strip, with both ends and the middle among them.
    const int sampleFrames[] = { 0, 32, 64, 96, 128 };

    // The sheet's height is known only once the tiles have their places, so they are laid out and
    // kept here first, then drawn after the image has been made. The pointer refers to a row of
    // the table, which outlives the test.
    struct Tile { const Expected* e; juce::Image image; int x, y, w, h; };
    std::vector<Tile> tiles;
    int x = gap, y = gap, rowHeight = 0;

    for (auto& e : table)
    {
        if (e.kind != Kind::png)
            continue;

        auto image = decode (e);
        ASSERT_TRUE (image.isValid());
        const int frameHeight = e.height / e.frames;
        // Long strips show five samples, others all their frames: big_knob takes 132 x 5 + 6 x 4 =
        // 684 pixels, and bubbles_knob with ten frames 132 x 10 + 6 x 9 = 1374.
        const int shown = e.frames == 129 ? 5 : e.frames;
        // The 1700-pixel background would fill nearly the whole sheet, so it is drawn at half
        // size, 850 wide.
        const float scale = e.width >= 1000 ? 0.5f : 1.0f;
        const int w = juce::jmax (120, (int) ((float) (e.width * shown + 6 * (shown - 1)) * scale));
        const int h = (int) ((float) frameHeight * scale) + labelHeight;

        // Starts a new row when the tile would pass x = 1736, the sheet's width less the margin.
        // The next row begins below the tallest tile of the one just finished, so tiles of
        // different heights don't overlap.
        if (x + w > sheetWidth - gap)
        {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        tiles.push_back ({ &e, image, x, y, w, h });
        x += w + gap;
        rowHeight = juce::jmax (rowHeight, h);
    }

    // the SVG icons along the bottom, recoloured as their users do
    const int iconSize = 48, iconRowY = y + rowHeight + gap;
    juce::Image sheet (juce::Image::RGB, sheetWidth, iconRowY + iconSize + labelHeight + gap, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff3a3b3d));

    // Icons are placed 88 pixels apart in a single row without wrapping. The 17 in the table end
    // at 24 + 16 x 88 + 48 = 1480, within the sheet's 1760.
    int iconX = gap;
    for (auto& e : table)
    {
        if (e.kind != Kind::svg)
            continue;
        auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (e.data, e.size));
        ASSERT_NE (xml, nullptr);
        auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr);
        // Replaces exact black only, which works because the first test requires that fill on the
        // icons' paths.
        drawable->replaceColour (juce::Colours::black, juce::Colour (0xffd2d2d2));
        drawable->drawWithin (g, juce::Rectangle<float> ((float) iconX, (float) iconRowY, (float) iconSize, (float) iconSize),
                              juce::RectanglePlacement::centred, 1.0f);
        iconX += iconSize + 40;
    }

    for (auto& t : tiles)
    {
        const auto& e = *t.e;
        const int frameHeight = e.height / e.frames;
        const float scale = e.width >= 1000 ? 0.5f : 1.0f;

        // Has to pick as many frames as the layout pass counted, or the strip would run past the
        // width reserved for it.
        std::vector<int> frames;
        if (e.frames == 129)
            frames.assign (std::begin (sampleFrames), std::end (sampleFrames));
        else
            for (int i = 0; i < e.frames; ++i)
                frames.push_back (i);

        int fx = t.x;
        for (auto index : frames)
        {
            auto frame = t.image.getClippedImage ({ 0, index * frameHeight, e.width, frameHeight });
            g.drawImage (frame, { (float) fx, (float) t.y, (float) e.width * scale, (float) frameHeight * scale });
            // Moves on by the drawn width plus the same 6 pixels the layout pass allowed between
            // frames.
            fx += (int) ((float) e.width * scale) + 6;
        }

        g.setColour (juce::Colour (0xffd2d2d2));
        g.setFont (labelFont);
        g.drawText (juce::String (e.fileName) + "  " + juce::String (e.width) + " x " + juce::String (e.height),
                    t.x, t.y + t.h - labelHeight + 4, juce::jmax (t.w, 220), labelHeight - 4,
                    juce::Justification::centredLeft, false);
    }

    auto file = folder.getChildFile ("contact_sheet.png");
    // A FileOutputStream opened on an existing file writes at its end. Without the deletion a
    // second run would append its picture behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
}

// For people: the panel skins put together where the panel's table places
// them, at the skins' own double resolution, with the table's labels.
TEST (Resources, WritesAPanelPreview)
{
    auto folder = corvex::test::getTestOutputFolder().getChildFile ("resources");
    ASSERT_TRUE (folder.createDirectory());

    auto load = [] (const char* data, int size) { return juce::ImageFileFormat::loadFrom (data, (size_t) size); };
    auto background = load (BinaryData::background_png, BinaryData::background_pngSize);
    ASSERT_TRUE (background.isValid());

    // Twice the panel's 850 x 670 units, so skins made at double resolution are drawn pixel for
    // pixel.
    juce::Image panel (juce::Image::RGB, 1700, 1340, true);
    juce::Graphics g (panel);
    g.drawImageAt (background, 0, 0);

    // Takes the frame height from the strip itself, so the caller must pass the true number of
    // frames: 10320 / 129 gives 80 for bare_knob.
    auto frameOf = [] (const juce::Image& strip, int frames, int index)
    {
        const int h = strip.getHeight() / frames;
        return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
    };
    // Doubles the position but not the image. The arrow at 281, 34 lands on pixel 562, 68, and its
    // 42 x 24 pixels cover 21 x 12 panel units.
    auto place = [&] (const juce::Image& image, float x, float y) { g.drawImageAt (image, juce::roundToInt (x * 2), juce::roundToInt (y * 2)); };

    auto bold = juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansBold_ttf, (size_t) BinaryData::OpenSansBold_ttfSize);
    // Position and width are in panel units and get doubled here, while the font height is already
    // in pixels: 24 pixels are 12 units, inside a box 16 units high.
    auto label = [&] (const juce::String& text, float x, float y, float w, juce::uint32 colour = 0xffd2d2d2)
    {
        g.setFont (juce::Font (bold).withHeight (24.0f));
        g.setColour (juce::Colour (colour));
        g.drawText (text, juce::Rectangle<float> (x, y, w, 16.0f) * 2.0f, juce::Justification::centred, false);
    };

    namespace layout = corvex::layout;
    // Uses just the box's corner, so a skin whose size differs from its box shows up in the
    // picture instead of being stretched to fit.
    auto placeIn = [&] (const juce::Image& image, const layout::Box& box) { place (image, (float) box.x, (float) box.y); };
    auto labelIn = [&] (const juce::String& text, const layout::Box& box, juce::uint32 colour = 0xffd2d2d2)
    {
        label (text, (float) box.x, (float) box.y, (float) box.w, colour);
    };

    auto slider = load (BinaryData::slider_png, BinaryData::slider_pngSize);
    // Different values, so the faders stand at different heights; each has to stay within 0 to
    // 128. Both arrays are read up to layout::numFaders, so an added fader needs an entry in each.
    const int faderFrame[] = { 40, 90, 128, 70, 64, 20, 100, 96 };
    const char* faderName[] = { "SPEED", "DEPTH", "DRY", "ECHO", "TONE", "SWELL", "INPUT", "OUTPUT" };
    for (int i = 0; i < layout::numFaders; ++i)
    {
        placeIn (frameOf (slider, 129, faderFrame[i]), layout::fader (i));
        labelIn (faderName[i], layout::faderName (i));
    }
    labelIn ("GYROFANE", layout::gyrofaneTab);
    for (auto faderIndex : { layout::dryFader, layout::inputFader })
    {
        labelIn ("max", layout::scaleMax (faderIndex));
        labelIn ("min", layout::scaleMin (faderIndex));
    }

    auto knob = load (BinaryData::bare_knob_png, BinaryData::bare_knob_pngSize);
    const char* knobName[] = { "BASE DELAY", "SLEW TIME", "DARK FACTOR", "NOISE", "ALIASING" };
    for (int i = 0; i < layout::numKnobs; ++i)
    {
        // Spreads the knobs over their range: the five named ones show frames 16, 40, 64, 88 and
        // 112. A sixth at 136 would lie past the last frame.
        placeIn (frameOf (knob, 129, 16 + 24 * i), layout::knob (i));
        labelIn (knobName[i], layout::knobName (i));
    }

    auto buttonOn = load (BinaryData::button_on_png, BinaryData::button_on_pngSize);
    auto buttonOff = load (BinaryData::button_off_png, BinaryData::button_off_pngSize);
    const char* numerals[] = { "I", "II", "III", "IIII" };
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < layout::numTaps; ++i)
        {
            const auto box = row == 0 ? layout::echoSwitch (i) : layout::swellSwitch (i);
            const bool on = (i + row) % 2 == 0;
            placeIn (on ? buttonOn : buttonOff, box);
            labelIn (numerals[i], layout::tapNumeral (box), on ? 0xffba6b36 : 0xff202020);
        }
    labelIn ("ECHO", layout::echoHeading);
    labelIn ("SWELL", layout::swellHeading);

    placeIn (load (BinaryData::corvex_png, BinaryData::corvex_pngSize), layout::productImage);
    // The highlighted word goes with the state drawn: MODERN beside the switch that is off, STEREO
    // beside the one that is on.
    placeIn (load (BinaryData::switch_off_png, BinaryData::switch_off_pngSize), layout::modeSwitch);
    labelIn ("MODERN", layout::modernLabel, 0xffba6b36);
    labelIn ("VINTAGE", layout::vintageLabel);
    placeIn (load (BinaryData::switch_on_png, BinaryData::switch_on_pngSize), layout::stereoSwitch);
    labelIn ("MONO", layout::monoLabel);
    labelIn ("STEREO", layout::stereoLabel, 0xffba6b36);
    placeIn (load (BinaryData::sync_on_png, BinaryData::sync_on_pngSize), layout::delaySyncSwitch);
    placeIn (load (BinaryData::envelope_off_png, BinaryData::envelope_off_pngSize), layout::noiseEnvelopeSwitch);
    placeIn (load (BinaryData::button_on2_png, BinaryData::button_on2_pngSize), layout::sendSwitch);
    labelIn ("SEND", layout::sendLabel, 0xffba6b36);

    // These positions are written out here and not read from the layout, so a change there doesn't
    // move them. They are in panel units like the rest: save, delete and random stand 32 apart,
    // and their 50-pixel skins take 25 of that.
    place (load (BinaryData::prev_off_2x_png, BinaryData::prev_off_2x_pngSize), 281, 34);
    place (load (BinaryData::next_on_2x_png, BinaryData::next_on_2x_pngSize), 281, 48);
    place (load (BinaryData::save_off_2x_png, BinaryData::save_off_2x_pngSize), 505, 34);
    place (load (BinaryData::delete_off_2x_png, BinaryData::delete_off_2x_pngSize), 537, 34);
    place (load (BinaryData::random_on_2x_png, BinaryData::random_on_2x_pngSize), 569, 34);
    place (load (BinaryData::bell_off_2x_png, BinaryData::bell_off_2x_pngSize), 730, 37);
    place (load (BinaryData::more_off_2x_png, BinaryData::more_off_2x_pngSize), 757, 37);
    place (load (BinaryData::bypass_on_2x_png, BinaryData::bypass_on_2x_pngSize), 787, 37);
    g.setFont (juce::Font (bold).withHeight (44.0f));
    g.setColour (juce::Colour (0xffd2d2d2));
    g.drawText ("Corvex", juce::Rectangle<float> (64, 26, 150, 46) * 2.0f, juce::Justification::centredLeft, false);

    auto file = folder.getChildFile ("panel_preview.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    // The picture is checked for being written, not for its content; judging that is left to the
    // person looking at it.
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (panel, out));
}
