#pragma once

#include "kit/PluginNotifications.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quartz
{
    /** The entries of the notification window: an icon, a bold title and a
        message each, 64 pixels high, in the order they were added. */
    class NotificationList : public juce::Component
    {
    public:
        class NotificationEntry : public juce::Component
        {
        public:
            NotificationEntry() = default;

            void setContent (const juce::String& title, const juce::String& message,
                             const juce::String& link, const juce::String& kind);

            void paint (juce::Graphics&) override;
            void mouseEnter (const juce::MouseEvent&) override;
            void mouseExit (const juce::MouseEvent&) override;
            void mouseDown (const juce::MouseEvent&) override;

            /** The address a click opens, empty when the link is none or not
                a web address. */
            juce::URL getOpenableLink() const;

            const juce::Drawable* getIcon() const noexcept     { return icon.get(); }
            const juce::String& getIconName() const noexcept   { return iconName; }
            bool isLast = true;

        private:
            bool hovered = false;
            juce::AttributedString text;
            std::unique_ptr<juce::Drawable> icon;
            juce::String iconName;
            juce::String link;
        };

        NotificationList() = default;

        void addEntry (const juce::String& title, const juce::String& message,
                       const juce::String& link, const juce::String& kind);
        void clearEntries();

        int getNumEntries() const noexcept                  { return entries.size(); }
        NotificationEntry* getEntry (int index) const       { return entries[index]; }

        /** Opens an entry's web address; the default browser unless replaced. */
        std::function<void (const juce::URL&)> openLink = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

        static constexpr int entryHeight = 64;

    private:
        juce::OwnedArray<NotificationEntry> entries;
    };

    //==============================================================================
    /** The panel that drops down under the bell button: a veil over the
        editor and a rounded panel with the entries. A click outside the
        entries fades it out. The owner keeps it sized to the whole editor
        and hidden until showNotifications.
    */
    class NotificationWindow : public juce::Component
    {
    public:
        explicit NotificationWindow (int panelWidth);

        /** The panel's top right corner follows the bell button. */
        void setAnchor (int x, int y);

        void clearEntries();
        void addEntry (const juce::String& title, const juce::String& message,
                       const juce::String& link, const juce::String& kind);

        /** Replaces the entries by one per notice, or by the fixed entry that
            says there is no news when there are none. */
        void setNotices (const juce::Array<NotificationRecord>& notices);

        /** Sizes the panel for its entries and fades it in; clickLimit clicks
            outside the entries fade it out. */
        void showNotifications (int clickLimit);
        void hideWindow();

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;

        juce::Rectangle<int> getPanelBounds() const;
        NotificationList& getList() noexcept                { return list; }
        const juce::Viewport& getViewport() const noexcept  { return viewport; }

        static constexpr const char* noNoticesTitle = "No news right now";
        static constexpr const char* noNoticesMessage = "Updates and news about Corvex will appear here.";
        static constexpr int fadeMilliseconds = 35;

    private:
        void layOut();

        juce::ComponentAnimator animator;
        juce::Viewport viewport;
        NotificationList list;
        int panelWidth;
        int panelHeight = 72;
        int widthAdjustment = 0;
        int panelX = 1, panelY = 1;
        int clickCount = 0;
        int clickLimit = 1;
        int anchorX = 0, anchorY = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
    };

    //==============================================================================
    /** The unread-notices badge on the bell button: the count on a red box,
        nothing at 0. It lets clicks through to the button. */
    class QuartzTopNotificationAmount : public juce::Component
    {
    public:
        QuartzTopNotificationAmount();

        void setAmount (int newAmount);
        void paint (juce::Graphics&) override;

        int cornerSize = 1;
        int amount = 0;
        juce::Colour fillColour { 0xffe74f47 };
        juce::Colour secondColour { 0xff000000 };
        juce::Colour textColour { juce::Colours::white.darker (0.05f) };
    };
}
