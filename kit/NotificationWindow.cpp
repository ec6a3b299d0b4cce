/*
 * Shows notices as a list of clickable rows in a drop-down panel, and paints a small badge with a
 * count. setNotices fills the list, and showNotifications then derives the panel's height and
 * scroll bar from the number of rows, so the rows must be in before it is called. layOut turns the
 * anchor into the panel's position and sizes the viewport, the list and the rows to match. A press
 * on a row goes to the list's openLink, while a press on the veil counts towards the fade-out.
 */
#include "kit/NotificationWindow.h"
#include "kit/QuartzLookAndFeel.h"

#include "kit/QuartzSmallWidgets.h"

#include "BinaryData.h"

namespace quartz
{
    namespace
    {
        const juce::Colour ink { 0xff202020 };
        const juce::Colour panelColour { 0xffd2d2d2 };

        // Words in a notice's kind that pick its icon.
        const char* const updateIconWord = "update";
        const char* const quietIconWord = "none";

        // The "#" is what setNotices gives the entry that stands in for an empty feed, so that row
        // takes no click.
        bool isNoLink (const juce::String& link)
        {
            return link.isEmpty() || link.equalsIgnoreCase ("#");
        }

        // Holds plain pointers into the embedded binary data, which lasts as long as the program,
        // so an Icon can be passed around by value and owns nothing.
        struct Icon { const char* name; const char* data; int size; };

        // The first match wins and case counts: "update important" gives the download icon, "none"
        // the blank one, and "Update" or an empty kind the newspaper.
        Icon iconFor (const juce::String& kind)
        {
            if (kind.contains (updateIconWord))
                return { "download_svg", BinaryData::download_svg, BinaryData::download_svgSize };

            if (kind.contains (quietIconWord))
                return { "mehblank_svg", BinaryData::mehblank_svg, BinaryData::mehblank_svgSize };

            return { "newspaper_svg", BinaryData::newspaper_svg, BinaryData::newspaper_svgSize };
        }
    }

    //==============================================================================
    juce::URL NotificationList::NotificationEntry::getOpenableLink() const
    {
        // Only web pages: a feed must not make us open files or run scripts.
        const auto isWebAddress = link.startsWithIgnoreCase ("https://") || link.startsWithIgnoreCase ("http://");

        if (isNoLink (link) || ! isWebAddress)
            return {};

        const juce::URL url (link);
        return url.getDomain().isNotEmpty() ? url : juce::URL();
    }

    void NotificationList::NotificationEntry::setContent (const juce::String& title, const juce::String& message,
                                                          const juce::String& newLink, const juce::String& kind)
    {
        text.clear();
        text.append (title + "\n", kitFont (14.0f, true), ink);
        text.append (message + "\n", kitFont (14.0f), ink);
        text.setJustification (juce::Justification::left);
        text.setWordWrap (juce::AttributedString::byWord);
        link = newLink;

        // Depends on the link stored just before: the hand cursor appears only over a row that a
        // click can open.
        setMouseCursor (getOpenableLink().isEmpty() ? juce::MouseCursor::NormalCursor
                                                    : juce::MouseCursor::PointingHandCursor);

        const auto chosen = iconFor (kind);
        iconName = chosen.name;
        // Assigning a new drawable deletes the previous one, which takes itself out of this
        // component, so setContent can be called again on the same row.
        icon = QuartzLookAndFeel::copyDrawable (*this, chosen.data, chosen.size, ink);

        if (icon != nullptr)
        {
            addAndMakeVisible (*icon);
            // The icon lets the mouse through, so pressing it still reaches the row's mouseDown.
            icon->setInterceptsMouseClicks (false, false);
            // The icon ends at x = 20, which leaves 6 pixels before the text that paint starts at
            // 26.
            icon->setTransformToFit ({ 5.0f, 5.0f, 15.0f, 15.0f }, juce::RectanglePlacement::centred);
        }

        repaint();
    }

    void NotificationList::NotificationEntry::paint (juce::Graphics& g)
    {
        const auto w = (float) getWidth(), h = (float) getHeight();

        if (hovered)
        {
            g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).brighter (0.08f).withAlpha (0.95f));
            // The highlight stops 6 pixels above the bottom, at 58 in a row of 64, so it stays
            // clear of the divider at 61.
            g.fillRoundedRectangle (0.0f, 0.0f, w, h - 6.0f, 9.0f);
        }

        text.draw (g, { 26.0f, 4.0f, w - 30.0f, h - 6.0f });

        if (! isLast)
        {
            g.setColour (ink);
            g.drawLine (0.0f, h - 3.0f, w, h - 3.0f);
        }
    }

    void NotificationList::NotificationEntry::mouseEnter (const juce::MouseEvent&)
    {
        hovered = true;
        repaint();
    }

    void NotificationList::NotificationEntry::mouseExit (const juce::MouseEvent&)
    {
        hovered = false;
        repaint();
    }

    void NotificationList::NotificationEntry::mouseDown (const juce::MouseEvent&)
    {
        // The link is checked again at the click. A row outside a NotificationList, or a list
        // whose openLink was emptied, does nothing; calling an empty std::function would throw.
        const auto url = getOpenableLink();
        auto* list = findParentComponentOfClass<NotificationList>();

        if (! url.isEmpty() && list != nullptr && list->openLink)
            list->openLink (url);
    }

    //==============================================================================
    void NotificationList::addEntry (const juce::String& title, const juce::String& message,
                                     const juce::String& link, const juce::String& kind)
    {
        auto* entry = entries.add (new NotificationEntry());
        addAndMakeVisible (entry);
        // Rows stack by index: the third one starts at 2 * 64 = 128. The width may still be 0
        // here; layOut sets the final one.
        entry->setBounds (0, (entries.size() - 1) * entryHeight, getWidth(), entryHeight);
        entry->setContent (title, message, link, kind);
        setSize (getWidth(), entries.size() * entryHeight);

        // A new entry starts as the last one, so its predecessor must give up the flag to get its
        // divider.
        if (entries.size() > 1)
            entries[entries.size() - 2]->isLast = false;

        repaint();
    }

    void NotificationList::clearEntries()
    {
        // The rows leave the component tree before the array that owns them deletes them.
        removeAllChildren();
        entries.clear();
    }

    //==============================================================================
    NotificationWindow::NotificationWindow (int width)
        : panelWidth (width)
    {
        setAlwaysOnTop (true);
        addAndMakeVisible (viewport);
        // False keeps the ownership here: the list is a member, and the viewport must not delete
        // it.
        viewport.setViewedComponent (&list, false);
        viewport.setScrollBarThickness (12);
    }

    void NotificationWindow::setAnchor (int x, int y)
    {
        anchorX = x;
        anchorY = y;
        layOut();
    }

    void NotificationWindow::clearEntries()
    {
        list.clearEntries();
    }

    void NotificationWindow::addEntry (const juce::String& title, const juce::String& message,
                                       const juce::String& link, const juce::String& kind)
    {
        list.addEntry (title, message, link, kind);
    }

    void NotificationWindow::setNotices (const juce::Array<NotificationRecord>& notices)
    {
        clearEntries();

        for (auto& notice : notices)
            addEntry (notice.title, notice.message, notice.link, notice.kind);

        // The panel is never left blank by an empty feed: it gets one row without a link and with
        // the blank icon.
        if (notices.isEmpty())
            addEntry (noNoticesTitle, noNoticesMessage, "#", quietIconWord);
    }

    void NotificationWindow::showNotifications (int newClickLimit)
    {
        // One row gives a height of 66 and two or more give 130, with a scroll bar from the third
        // on. An empty list is sized like one row.
        const auto n = list.getNumEntries();
        const auto scrolls = n > 2;
        // Without a scroll bar the panel is 10 pixels narrower, which leaves the same 4 pixels to
        // the right of the rows as to their left.
        widthAdjustment = scrolls ? 0 : -10;
        panelHeight = n >= 2 ? 130 : 66;
        viewport.setScrollBarsShown (scrolls, false, false, false);

        layOut();
        repaint();
        animator.fadeIn (this, fadeMilliseconds);
        // Each showing starts counting from zero, so clicks from an earlier showing don't shorten
        // this one.
        clickLimit = newClickLimit;
        clickCount = 0;
    }

    void NotificationWindow::hideWindow()
    {
        // A window that is already transparent is left alone rather than faded a second time.
        if (getAlpha() > 0.0f)
            animator.fadeOut (this, fadeMilliseconds);
    }

    juce::Rectangle<int> NotificationWindow::getPanelBounds() const
    {
        return { panelX, panelY, panelWidth + widthAdjustment, panelHeight };
    }

    void NotificationWindow::resized()
    {
        layOut();
    }

    void NotificationWindow::layOut()
    {
        // The anchor is the right edge, so the panel grows to the left: anchor 500 and width 300
        // put it at x = 200.
        panelX = anchorX - panelWidth;
        panelY = anchorY + 24;
        // The viewport is 8 lower than the panel, 58 for one row of 64. The 6 pixels cut off lie
        // below the last row's highlight, and that row has no divider there.
        viewport.setBounds (panelX + 4, panelY + 4, panelWidth - 6, panelHeight - 8);
        // The viewport places the list; only its size is ours.
        list.setSize (panelWidth - 18, list.getNumEntries() * NotificationList::entryHeight);

        // Rows added before the list had its width are brought to it here.
        for (int i = 0; i < list.getNumEntries(); ++i)
            list.getEntry (i)->setSize (list.getWidth(), NotificationList::entryHeight);
    }

    void NotificationWindow::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colours::black.withAlpha (0.45f));

        // The half-pixel offset centres the 1 pixel outline on whole pixels, which keeps it sharp.
        const juce::Rectangle<float> panel ((float) panelX + 0.5f, (float) panelY + 0.5f,
                                            (float) (panelWidth + widthAdjustment - 1), (float) (panelHeight - 1));
        g.setColour (panelColour.withAlpha (0.95f));
        g.fillRoundedRectangle (panel, 9.0f);
        g.setColour (panelColour.darker (0.4f).withAlpha (0.45f));
        g.drawRoundedRectangle (panel, 9.0f, 1.0f);
    }

    void NotificationWindow::mouseDown (const juce::MouseEvent&)
    {
        // With a limit of 2 the first click is only counted and the second fades the window out; a
        // limit of 1 or less reacts to the first.
        ++clickCount;

        if (clickCount >= clickLimit && getAlpha() > 0.0f)
            animator.fadeOut (this, fadeMilliseconds);
    }

    //==============================================================================
    QuartzTopNotificationAmount::QuartzTopNotificationAmount()
    {
        setInterceptsMouseClicks (false, false);
    }

    void QuartzTopNotificationAmount::setAmount (int newAmount)
    {
        amount = newAmount;
        repaint();
    }

    void QuartzTopNotificationAmount::paint (juce::Graphics& g)
    {
        if (amount <= 0)
            return;

        const auto w = getWidth(), h = getHeight();
        g.setColour (fillColour);
        // The jmax calls keep the sizes from going negative in a badge smaller than its margins.
        g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, w - 2), (float) juce::jmax (0, h - 2), (float) cornerSize);
        g.setColour (textColour);
        g.setFont (kitFont (12.0f));
        g.drawText (juce::String (amount), 2, 2, juce::jmax (0, w - 4), juce::jmax (0, h - 4),
                    juce::Justification::centred, true);
    }
}
