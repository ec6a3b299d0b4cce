/*
 * Gives JUCE widgets a flat grey look in two embedded typefaces. The constructor fills the colour
 * table, and the drawing methods read it back in two ways: findColour on this object sees only
 * that table, while findColour on a widget also honours a colour set on the widget itself. Vector
 * images are fetched through the drawables member, which the corner resizer and the static-style
 * lookups by component share. For a combo box menu, the options built here name the box as target,
 * and that target then decides which component the menu is parented to. Tooltip measuring and
 * drawing both go through one layout helper, so their line breaks agree.
 */
#include "kit/QuartzLookAndFeel.h"

#include "BinaryData.h"

namespace quartz
{
    namespace
    {
        // The dark and light ends of the palette; most entries in the constructor's table are one
        // of these, or a shade or alpha of it.
        const juce::Colour textGrey { 0xff202020 };
        const juce::Colour panelGrey { 0xffd2d2d2 };

        // Works out at about 150 per channel (210 / 1.4) with alpha 0.45. The constructor stores
        // it as the bubble outline, but drawPopupMenuBackground calls this directly, so changing
        // the bubble's colour id leaves the menu border as it is.
        juce::Colour menuOutlineColour()
        {
            return panelGrey.darker (0.4f).withAlpha (0.45f);
        }

        // Naming the typeface outright means the font needs no look-and-feel to resolve its face.
        // The height is in JUCE's font height units, not points.
        juce::Font fontOn (juce::Typeface::Ptr typeface, float height)
        {
            return juce::Font (typeface).withHeight (height);
        }

        // Matches the component name exactly, so renaming one of these boxes drops its text from
        // 16 to 14 pixels without any build error.
        bool isSixteenPixelComboBox (const juce::ComboBox& box)
        {
            const auto& name = box.getName();
            return name == "SpringType" || name == "NoiseType" || name == "Type" || name == "MaterialSwitch";
        }
    }

    //==============================================================================
    QuartzLookAndFeel::QuartzLookAndFeel()
        : menuHighlightDarkening (0.06f),
          menuOpacity (1.0f),
          tickOffsetY (0.0f)
    {
        setUsingNativeAlertWindows (true);

        using namespace juce;

        // Kept clear so that the menu window is not treated as opaque and the corners outside its
        // rounded panel can show what lies behind. The panel itself is filled by
        // drawPopupMenuBackground from the highlighted background colour.
        setColour (PopupMenu::backgroundColourId, Colours::transparentBlack);
        setColour (PopupMenu::textColourId, textGrey);
        // Serves as both the menu's panel colour and the base of the highlight: drawPopupMenuItem
        // darkens it by menuHighlightDarkening, without which a highlighted row would merge with
        // the panel.
        setColour (PopupMenu::highlightedBackgroundColourId, panelGrey);
        setColour (PopupMenu::highlightedTextColourId, textGrey.darker (0.5f));
        setColour (PopupMenu::headerTextColourId, textGrey);
        setColour (Label::textColourId, textGrey);
        setColour (Label::textWhenEditingColourId, textGrey);
        setColour (ComboBox::textColourId, panelGrey);
        setColour (ComboBox::arrowColourId, panelGrey);
        setColour (BubbleComponent::backgroundColourId, panelGrey.withAlpha (0.95f));
        setColour (BubbleComponent::outlineColourId, menuOutlineColour());
        setColour (TooltipWindow::backgroundColourId, panelGrey);
        setColour (TooltipWindow::textColourId, textGrey);
        // drawButtonBackground scales this alpha again, so a button left at this colour is filled
        // at about 0.45 when enabled and 0.25 when disabled.
        setColour (TextButton::buttonColourId, panelGrey.withAlpha (0.5f));
        setColour (TextButton::buttonOnColourId, textGrey.brighter (0.14f));
        // The text buttons' outline colour (see drawButtonBackground).
        setColour (TextButton::textColourOffId, Colours::black);
        // The label colour of text buttons in both toggle states, because drawButtonText reads
        // this id whatever the state.
        setColour (TextButton::textColourOnId, textGrey);
        setColour (ToggleButton::textColourId, textGrey);
        setColour (ToggleButton::tickColourId, textGrey);
        setColour (TextEditor::backgroundColourId, Colours::transparentBlack);
        setColour (TextEditor::textColourId, textGrey);
        setColour (TextEditor::focusedOutlineColourId, Colours::transparentBlack);
        // drawToggleButton borrows this id for its keyboard focus frame, so with this value the
        // frame is invisible on a button that has no colour of its own for it.
        setColour (TextEditor::shadowColourId, Colours::transparentBlack);
        setColour (TextEditor::highlightColourId, panelGrey.darker (0.3f));
        setColour (TextEditor::highlightedTextColourId, textGrey.darker (0.3f));
        setColour (TextEditor::outlineColourId, textGrey.brighter (0.3f));
        setColour (ScrollBar::thumbColourId, panelGrey.darker (0.3f));
        setColour (ListBox::backgroundColourId, Colours::transparentBlack);
        setColour (ListBox::textColourId, textGrey);
        setColour (Slider::thumbColourId, Colour (0xff35495e).brighter (0.5f));
        setColour (Slider::trackColourId, Colour (0xff35495e));
        setColour (Slider::backgroundColourId, Colour (0xff18191a));
    }

    // The face is created on the first call, with the thread-safe initialisation C++ gives local
    // statics, and is then shared by all instances for the life of the process.
    juce::Typeface::Ptr QuartzLookAndFeel::getRegularTypeface()
    {
        static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
            BinaryData::OpenSansRegular_ttf, (size_t) BinaryData::OpenSansRegular_ttfSize);
        return typeface;
    }

    // Works like getRegularTypeface. It serves section headers, the label named "pluginName" and
    // fonts whose only style is bold.
    juce::Typeface::Ptr QuartzLookAndFeel::getBoldTypeface()
    {
        static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
            BinaryData::OpenSansBold_ttf, (size_t) BinaryData::OpenSansBold_ttfSize);
        return typeface;
    }

    // The caller does not own the result and must be ready for null. Code that needs a drawable it
    // can keep or alter should go through copyDrawable.
    const juce::Drawable* QuartzLookAndFeel::getDrawable (const void* data, int size)
    {
        return drawables.get (data, size);
    }

    const juce::Drawable* QuartzLookAndFeel::getDrawable (const void* data, int size, juce::Colour blackReplacement)
    {
        return drawables.get (data, size, blackReplacement);
    }

    // Component::getLookAndFeel searches up the parents and ends at the process default, so a
    // component not yet added to its parent may resolve to another look-and-feel and get null
    // here.
    const juce::Drawable* QuartzLookAndFeel::findDrawable (juce::Component& component, const void* data, int size)
    {
        auto* quartz = dynamic_cast<QuartzLookAndFeel*> (&component.getLookAndFeel());
        return quartz != nullptr ? quartz->getDrawable (data, size) : nullptr;
    }

    // Follows the same lookup and null rule as the overload without a colour.
    const juce::Drawable* QuartzLookAndFeel::findDrawable (juce::Component& component, const void* data, int size,
                                                           juce::Colour blackReplacement)
    {
        auto* quartz = dynamic_cast<QuartzLookAndFeel*> (&component.getLookAndFeel());
        return quartz != nullptr ? quartz->getDrawable (data, size, blackReplacement) : nullptr;
    }

    // Returns a drawable the caller owns. It prefers a copy of the shared one and parses the data
    // itself only when the component's look-and-feel is not a QuartzLookAndFeel.
    std::unique_ptr<juce::Drawable> QuartzLookAndFeel::copyDrawable (juce::Component& component, const void* data, int size,
                                                                     juce::Colour blackReplacement)
    {
        if (auto* cached = findDrawable (component, data, size, blackReplacement))
            return cached->createCopy();

        // With a QuartzLookAndFeel in place, the null from findDrawable is taken as final and
        // nothing is parsed again. The size test must come before the cast below, where a negative
        // int would turn into a huge size_t.
        if (dynamic_cast<QuartzLookAndFeel*> (&component.getLookAndFeel()) != nullptr || data == nullptr || size <= 0)
            return nullptr;

        // Yields null for data JUCE cannot recognise, and that null is passed on to the caller.
        // The colour swap touches only parts that are exactly black; other shades keep their
        // colour.
        auto parsed = juce::Drawable::createFromImageData (data, (size_t) size);
        if (parsed != nullptr)
            parsed->replaceColour (juce::Colours::black, blackReplacement);
        return parsed;
    }

    //==============================================================================
    int QuartzLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& bar)
    {
        // The smaller dimension is the bar's thickness in either orientation, so a bar 10 pixels
        // thick never gets a thumb shorter than 20.
        return 2 * juce::jmin (bar.getWidth(), bar.getHeight());
    }

    // The font's family name is not consulted, so a label asking for another family is still shown
    // in an embedded face when getLabelFont calls this.
    juce::Typeface::Ptr QuartzLookAndFeel::getTypefaceForFont (const juce::Font& font)
    {
        // Only plain bold has a face of its own; italic or underlined styles
        // fall back to the regular face.
        return font.getStyleFlags() == juce::Font::bold ? getBoldTypeface() : getRegularTypeface();
    }

    //==============================================================================
    void QuartzLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                  const juce::Colour& backgroundColour,
                                                  bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
    {
        // Multiplying keeps the transparency already in the colour; a fully clear background stays
        // clear in both states.
        auto fill = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

        if (shouldDrawButtonAsHighlighted)
            fill = fill.darker (0.15f);

        // The path is inset by half a pixel and is one pixel smaller than the button, so the
        // one-pixel stroke stays inside. At a width of 100 the path runs from 0.5 to 99.5 and the
        // stroke covers 0 to 100.
        const auto width = (float) button.getWidth() - 1.0f;
        const auto height = (float) button.getHeight() - 1.0f;

        if (width <= 0.0f || height <= 0.0f)
            return;

        // A corner is rounded only if neither of the sides meeting there touches a neighbouring
        // button. Connected on the right alone, a button has two square right corners and two
        // round left ones, so a row of buttons reads as one strip.
        const auto flatLeft = button.isConnectedOnLeft();
        const auto flatRight = button.isConnectedOnRight();
        const auto flatTop = button.isConnectedOnTop();
        const auto flatBottom = button.isConnectedOnBottom();

        juce::Path outline;
        outline.addRoundedRectangle (0.5f, 0.5f, width, height, 6.0f, 6.0f,
                                     ! (flatLeft || flatTop), ! (flatRight || flatTop),
                                     ! (flatLeft || flatBottom), ! (flatRight || flatBottom));

        g.setColour (fill);
        g.fillPath (outline);

        // Read from the look-and-feel, not the button, so setting this id on a single button does
        // not change its outline.
        auto stroke = findColour (juce::TextButton::textColourOffId);

        if (shouldDrawButtonAsDown)
            stroke = stroke.darker (0.2f);

        g.setColour (stroke);
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }

    juce::Font QuartzLookAndFeel::getTextButtonFont (juce::TextButton&, int)
    {
        return fontOn (getRegularTypeface(), 16.0f);
    }

    void QuartzLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
    {
        const auto width = button.getWidth();
        const auto height = button.getHeight();

        const auto font = getTextButtonFont (button, height);
        g.setFont (font);
        g.setColour (button.findColour (juce::TextButton::textColourOnId)
                         .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

        // For an 80 by 24 button, yIndent is min (4, 12) = 4 and sideIndent is min (16, 24 / 8 +
        // 2) = 5, which leaves 70 by 16 pixels for the text. On very low buttons half the height
        // replaces the 4.
        const auto yIndent = juce::jmin (4, juce::roundToInt ((float) height * 0.5f));
        const auto sideIndent = juce::jmin (juce::roundToInt (font.getHeight()),
                                            juce::jmin (width, height) / 8 + 2);

        g.drawFittedText (button.getButtonText(),
                          sideIndent, yIndent, width - 2 * sideIndent, height - 2 * yIndent,
                          juce::Justification::centred, 1);
    }

    void QuartzLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
    {
        const auto width = button.getWidth();
        const auto height = button.getHeight();

        if (button.hasKeyboardFocus (true))
        {
            g.setColour (button.findColour (juce::TextEditor::shadowColourId));
            g.drawRect (0, 0, width, height);
        }

        // This size only scales the tick circle; the label is always set at 16. At a height of 20
        // it is min (14, 15) = 14, giving a tick width of 15.4 and a label that starts at 15 + 5 =
        // 20.
        const auto fontSize = juce::jmin (14.0f, (float) height * 0.75f);
        const auto tickWidth = fontSize * 1.1f;

        drawTickBox (g, button, 4.0f, ((float) height - tickWidth) * 0.5f, tickWidth, tickWidth,
                     button.getToggleState(), button.isEnabled(),
                     shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

        g.setColour (button.findColour (juce::ToggleButton::textColourId));
        g.setFont (fontOn (getRegularTypeface(), 16.0f));

        // Has to follow setColour, which would replace the alpha set here.
        if (! button.isEnabled())
            g.setOpacity (0.5f);

        const auto textX = (int) tickWidth + 5;

        g.drawFittedText (button.getButtonText(), textX, 0, width - textX - 2, height,
                          juce::Justification::centredLeft, 10);
    }

    // Only the ticked flag affects the drawing, so a disabled toggle button dims its label but not
    // its circle. Colours come from this object, not from the component passed in.
    void QuartzLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                         bool ticked, bool, bool, bool)
    {
        // The circle takes 70 percent of the given width and is centred in the height, then nudged
        // down by half a pixel. A width of 15.4 gives a circle of 10.78.
        const auto size = 0.7f * w;
        const juce::Rectangle<float> box (x - 2.0f, y - 0.5f + (h - size) * 0.5f + 1.0f, size, size);

        g.setColour (findColour (juce::ToggleButton::textColourId));
        g.drawEllipse (box, 1.0f);

        if (ticked)
        {
            // Leaves a 3 pixel gap to the circle on each side: 10.78 becomes a dot of 4.78.
            // Circles of 6 pixels or less get an empty dot instead of a negative size.
            const auto dot = juce::jmax (size - 6.0f, 0.0f);
            g.setColour (findColour (juce::ToggleButton::tickColourId));
            g.fillEllipse (box.getX() + 3.0f, box.getY() + 3.0f, dot, dot);
        }
    }

    //==============================================================================
    void QuartzLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
    {
        g.fillAll (juce::Colours::transparentBlack);

        const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);

        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (menuOpacity));
        g.fillRoundedRectangle (bounds, 2.0f);

        g.setColour (menuOutlineColour());
        g.drawRoundedRectangle (bounds, 2.0f, 1.0f);
    }

    // A row is laid out from the left as a square slot for an icon or tick, then the text, with a
    // strip cut off the right for the submenu arrow. The colour is chosen once, before these
    // steps, because tick, arrow, text and shortcut all use whatever is current; the icon brings
    // its own.
    void QuartzLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                               bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                               bool hasSubMenu, const juce::String& text,
                                               const juce::String& shortcutKeyText,
                                               const juce::Drawable* icon, const juce::Colour* textColour)
    {
        const auto font = getPopupMenuFont();
        g.setFont (font);

        if (isSeparator)
        {
            // The two removeFromTop calls consume the rectangle in turn: for a height of 9 the
            // first drops 4 rows, the second takes the fifth as the line, and 4 remain below.
            auto line = area.reduced (5, 0);
            line.removeFromTop (juce::roundToInt ((float) line.getHeight() * 0.5f - 0.5f));

            g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
            g.fillRect (line.removeFromTop (1));
            return;
        }

        const auto W = juce::jmax (area.getWidth() - 2, 0);
        const auto H = juce::jmax (area.getHeight() - 2, 0);
        const auto left = area.getX() + 1;
        const auto top = area.getY() + 1;

        if (isHighlighted)
        {
            g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId)
                             .darker (menuHighlightDarkening)
                             .withAlpha (menuOpacity));
            // Positioned from the component's origin and not from area, as is the tick below, so
            // both rely on area starting at 0, 0. A 100 by 22 row gives W = 98 and H = 20, hence a
            // 90 by 16 highlight.
            g.fillRoundedRectangle (5.0f, 3.0f, (float) (W - 8), (float) (H - 4), 3.0f);
            g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
        }
        else
        {
            // An item's own colour applies only while it is not highlighted; the highlight always
            // uses the shared text colour.
            g.setColour (textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId));
        }

        // Replaces the alpha of the current colour, so it must come after the colour is chosen and
        // after the highlight is filled, which would otherwise fade too. The icon is drawn with an
        // opacity of 1 and does not dim.
        if (! isActive)
            g.setOpacity (0.3f);

        const auto iconSize = juce::jmin (W, H);
        juce::Rectangle<int> textArea (left + iconSize, top, W - iconSize, H);

        if (icon != nullptr)
        {
            // In a 22 pixel high row iconSize is 20, so the icon gets 12 by 12 pixels at 9, 5.
            // Larger icons shrink to fit but small ones are not enlarged, and the nested limits
            // stop tiny rows from giving negative sizes.
            const juce::Rectangle<float> iconArea ((float) (area.getX() + 9), (float) (area.getY() + 5),
                                                   (float) juce::jmax (juce::jmax (iconSize - 2, 0) - 6, 0),
                                                   (float) juce::jmax (juce::jmax (H - 2, 0) - 6, 0));
            icon->drawWithin (g, iconArea,
                              juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                              1.0f);
        }
        else if (isTicked)
        {
            // Reached only without an icon, so a ticked item that has one shows no tick. With
            // iconSize and H at 20 the dot starts at 13, 7 plus tickOffsetY, which the constructor
            // sets to 0.
            g.fillEllipse ((float) juce::jmax (iconSize - 2, 0) * 0.5f + 4.0f,
                           (float) juce::jmax (H - 2, 0) * 0.5f - 2.0f + tickOffsetY,
                           6.0f, 6.0f);
        }

        if (hasSubMenu)
        {
            // The arrow scales with the font. Its strip is taken out of textArea before the text
            // bounds are computed, so rows with a submenu get less room for text; the limit keeps
            // the strip no wider than what is left.
            const auto arrow = 0.65f * font.getAscent();
            textArea.removeFromRight (juce::jmin ((int) arrow, textArea.getWidth()));

            const auto x = (float) textArea.getRight() - 5.0f;
            const auto centreY = (float) top + (float) H * 0.5f;

            juce::Path triangle;
            triangle.addTriangle (x, centreY - arrow * 0.5f, x, centreY + arrow * 0.5f, x + 0.6f * arrow, centreY);
            g.fillPath (triangle);
        }

        // The text starts 7 pixels after the slot and ends 2 before the right of textArea, which
        // is why 9 come off the width: 78 becomes 69. Taking off at most what remains keeps the
        // width from going negative.
        const auto remaining = textArea.getWidth();
        const juce::Rectangle<int> textBounds (left + iconSize + 7, top - 1,
                                               remaining - juce::jmin (remaining, 9), H);

        g.drawFittedText (text, textBounds, juce::Justification::centredLeft, 1);

        if (shortcutKeyText.isNotEmpty())
        {
            // Shares the text's bounds but is aligned to the right, at three quarters of the item
            // font's height: 12 against 16.
            g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (menuOpacity));
            g.drawText (shortcutKeyText, textBounds.toFloat(), juce::Justification::centredRight, true);
        }
    }

    void QuartzLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                        const juce::String& sectionName)
    {
        // The name sits on the bottom of the upper 80 percent of the row, so in a 25 pixel row it
        // ends at 20 and leaves 5 pixels above the first item.
        g.setFont (fontOn (getBoldTypeface(), 16.0f));
        g.setColour (findColour (juce::PopupMenu::headerTextColourId));
        g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                          (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
    }

    // layoutTooltipText uses this font too, so a change here also alters the size and wrapping of
    // tooltips.
    juce::Font QuartzLookAndFeel::getPopupMenuFont()
    {
        return fontOn (getRegularTypeface(), 16.0f).withExtraKerningFactor (0.01f);
    }

    // Deliberately draws nothing, so the scroll zones of a menu too tall for its space show only
    // the plain panel.
    void QuartzLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics&, int, int, bool)
    {
    }

    int QuartzLookAndFeel::getDefaultMenuBarHeight()
    {
        return 24;
    }

    juce::Component* QuartzLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
    {
        // Menus become children of the editor rather than desktop windows,
        // which some hosts place badly or let fall behind the plug-in window.
        auto* target = options.getTargetComponent();

        // Without a target, or with one that has no parent, the parent named in the options is
        // used; if that is null as well, the menu opens in a window of its own.
        if (target == nullptr)
            return options.getParentComponent();

        auto* parent = target->getParentComponent();

        if (parent == nullptr)
            return options.getParentComponent();

        if (target->getName() != "MaterialSwitch")
            return parent;

        // The material switch is nested deeper than other widgets: its menu
        // opens four levels up, or as a window of its own at three.
        juce::Array<juce::Component*> ancestors;

        // The direct parent goes in first and the walk stops after four, so index 3 is the
        // component four levels above the switch.
        for (auto* c = parent; c != nullptr && ancestors.size() < 4; c = c->getParentComponent())
            ancestors.add (c);

        // The array holds at least the parent found above, so the default case is reached only
        // with exactly four entries. With one or two, the menu goes to the topmost ancestor.
        switch (ancestors.size())
        {
            case 1:  return ancestors[0];
            case 2:  return ancestors[1];
            case 3:  return nullptr;
            default: return ancestors[3];
        }
    }

    int QuartzLookAndFeel::getPopupMenuBorderSize()
    {
        // Space kept free around the items, so that rows do not cover the outline drawn by
        // drawPopupMenuBackground.
        return 2;
    }

    //==============================================================================
    void QuartzLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
    {
        // The box shows only its label's text.
    }

    juce::Font QuartzLookAndFeel::getComboBoxFont (juce::ComboBox& box)
    {
        return fontOn (getRegularTypeface(), isSixteenPixelComboBox (box) ? 16.0f : 14.0f)
            .withExtraKerningFactor (0.01f);
    }

    void QuartzLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
    {
        // The label takes nearly the whole box because drawComboBox paints no arrow to make room
        // for. The font is picked from the box's name at this moment, so the name has to be set
        // before the box is laid out.
        label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
        label.setFont (getComboBoxFont (box));
        label.repaint();
    }

    juce::PopupMenu::Options QuartzLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
    {
        // The target must be set: getParentComponentForMenuOptions starts its search from it. Rows
        // take the label's height, so a 24 pixel box, whose label is 22 high, opens a menu with 22
        // pixel rows.
        return juce::PopupMenu::Options()
            .withTargetComponent (&box)
            .withMinimumWidth (box.getWidth())
            .withMaximumNumColumns (box.getName() == "NoiseType" ? 2 : 1)
            .withStandardItemHeight (label.getHeight());
    }

    //==============================================================================
    juce::Font QuartzLookAndFeel::getLabelFont (juce::Label& label)
    {
        // The label's name selects the path: "pluginName" gets a fixed bold heading, "ignoreFont"
        // keeps its own font untouched, and the rest have their face replaced by an embedded one.
        const auto& name = label.getName();

        if (name == "pluginName")
            return fontOn (getBoldTypeface(), 27.0f).withExtraKerningFactor (0.01f);

        const auto own = label.getFont();

        if (name == "ignoreFont")
            return own;

        // Carries over the point size, since the same pixel height can give different letter sizes
        // in different faces. The font is built afresh, so kerning and horizontal scale set on the
        // label's own font are not kept.
        return juce::Font (getTypefaceForFont (own)).withPointHeight (own.getHeightInPoints());
    }

    juce::Font QuartzLookAndFeel::getSliderPopupFont (juce::Slider&)
    {
        // Built on the regular face itself: a plain font would resolve through
        // the process's default look-and-feel, which a plug-in does not own.
        return fontOn (getRegularTypeface(), 14.0f).withExtraKerningFactor (0.01f);
    }

    //==============================================================================
    juce::TextLayout QuartzLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
    {
        // Used for both measuring and drawing; the colour has no effect on the size, which is why
        // getTooltipBounds can pass plain black. Lines wrap at 400 pixels at most and are balanced
        // to similar lengths.
        juce::AttributedString string;
        string.setJustification (juce::Justification::centred);
        string.append (text, getPopupMenuFont(), colour);

        juce::TextLayout layout;
        layout.createLayoutWithBalancedLineLengths (string, 400.0f);
        return layout;
    }

    juce::Rectangle<int> QuartzLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                              juce::Rectangle<int> parentArea)
    {
        const auto layout = layoutTooltipText (tipText, juce::Colours::black);
        const auto width = (int) (layout.getWidth() + 18.0f);
        const auto height = (int) (layout.getHeight() + 9.0f);

        // The tip opens towards the centre of the parent area. In an area 800 wide, a tip 118 wide
        // goes to 700 - 118 - 12 = 570 for a pointer at 700, and to 124 for one at 100.
        const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - width - 12 : screenPos.x + 24;
        const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - height - 6 : screenPos.y + 6;

        // Moves a tip that would cross an edge back inside, and shrinks one that is larger than
        // the area.
        return juce::Rectangle<int> (x, y, width, height).constrainedWithin (parentArea);
    }

    void QuartzLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
    {
        g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);

        // The constructor's table has no entry for this id, so unless it is set elsewhere the
        // colour is the base look-and-feel's.
        g.setColour (findColour (juce::TooltipWindow::outlineColourId));
        g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0),
                                3.0f, 1.0f);

        // Lays the text out again with the real colour. Its centred justification spreads the 18
        // and 9 extra pixels from getTooltipBounds evenly around the text.
        layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
            .draw (g, { (float) width, (float) height });
    }

    //==============================================================================
    void QuartzLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool)
    {
        const juce::Colour lightGrey (0xffd3d3d3);
        // The colour is part of the request to drawables, so the hovered and idle states ask for
        // two differently tinted drawables. If none is returned, the corner is left blank.
        const auto colour = isMouseOver ? lightGrey : lightGrey.withAlpha (0.3f);

        if (auto* corner = drawables.get (BinaryData::corner_svg, BinaryData::corner_svgSize, colour))
            corner->drawWithin (g, juce::Rectangle<int> (2, 2, w - 4, h - 4).toFloat(),
                                juce::RectanglePlacement::stretchToFit, 1.0f);
    }

    // Left empty so that resizable components get no painted border.
    void QuartzLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&)
    {
    }
}
