#pragma once

#include "kit/QuartzDrawableCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quartz
{
    /** The plug-in's look-and-feel: flat grey controls, popup menus that open
        inside the editor, and the embedded Open Sans typefaces.

        Everything not overridden here keeps the LookAndFeel_V4 dark scheme.
        All methods run on the message thread.
    */
    class QuartzLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        QuartzLookAndFeel();
        ~QuartzLookAndFeel() override = default;

        /** The embedded Open Sans faces, created on first use and shared by
            every instance for the life of the process. */
        static juce::Typeface::Ptr getRegularTypeface();
        static juce::Typeface::Ptr getBoldTypeface();

        /** The one decoded copy of an embedded SVG or image resource (lock
            badges and menu icons, notification icons, the logo...), optionally
            with its black replaced; nullptr when the bytes do not decode.
            Widgets draw the returned drawable or copy it; they never parse the
            resource themselves. Message thread only. */
        const juce::Drawable* getDrawable (const void* data, int size);
        const juce::Drawable* getDrawable (const void* data, int size, juce::Colour blackReplacement);

        /** As getDrawable, through the component's look-and-feel; nullptr when
            that is not a QuartzLookAndFeel. */
        static const juce::Drawable* findDrawable (juce::Component& component, const void* data, int size);
        static const juce::Drawable* findDrawable (juce::Component& component, const void* data, int size,
                                                   juce::Colour blackReplacement);

        /** A drawable of the component's own, copied from that cache (a copy
            is far cheaper than parsing the SVG again), with its black
            replaced; parsed afresh only under another look-and-feel. For
            icons that are children of their widget. nullptr when the bytes
            do not decode. */
        static std::unique_ptr<juce::Drawable> copyDrawable (juce::Component& component, const void* data, int size,
                                                             juce::Colour blackReplacement);

        //==============================================================================
        int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                          bool ticked, bool isEnabled,
                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                                bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                const juce::String& text, const juce::String& shortcutKeyText,
                                const juce::Drawable* icon, const juce::Colour* textColour) override;
        void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                         const juce::String& sectionName) override;
        juce::Font getPopupMenuFont() override;
        void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
        int getDefaultMenuBarHeight() override;
        juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
        int getPopupMenuBorderSize() override;

        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                           int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
        juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

        juce::Font getLabelFont (juce::Label&) override;
        juce::Font getSliderPopupFont (juce::Slider&) override;

        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

        void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
        void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    private:
        juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

        // Darkening of the highlighted menu item's fill.
        const float menuHighlightDarkening;
        // Alpha of the menu fills; also the shortcut text's horizontal scale.
        const float menuOpacity;
        // Nudge of the tick dot of a ticked menu item.
        const float tickOffsetY;

        QuartzDrawableCache drawables;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuartzLookAndFeel)
    };
}
