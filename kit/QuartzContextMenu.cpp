/*
 * Builds the lock and MIDI learn context menu of a widget, shows it, and places the small lock
 * badge over that widget. The lock and learn flags decide which items a build adds, so a build
 * must follow a change of state and come before the menu is shown. Showing is asynchronous: the
 * chosen id reaches the handler later, and apply() turns such an id into new flags plus an Outcome
 * telling the caller what to broadcast or open. The free functions swap mouse buttons for
 * left-handed use and close menus still open inside a component.
 */
#include "kit/QuartzContextMenu.h"
#include "kit/QuartzLookAndFeel.h"

#include "BinaryData.h"

namespace quartz
{
    // Keyboard modifiers survive the swap. With leftHanded set, right plus Shift becomes left plus
    // Shift, and a press without the right button becomes a right press. When both buttons are
    // down, right wins and the result is left alone.
    juce::ModifierKeys remapForHand (juce::ModifierKeys mods, bool leftHanded)
    {
        // Modifiers without a mouse button pass through unchanged; otherwise the swap below would
        // give them a right button nobody pressed.
        if (! leftHanded || ! mods.isAnyMouseButtonDown())
            return mods;

        const auto button = mods.isRightButtonDown() ? juce::ModifierKeys::leftButtonModifier
                                                     : juce::ModifierKeys::rightButtonModifier;
        return mods.withoutMouseButtons().withFlags (button);
    }

    // Only menus that are descendants of root, at any depth, are closed; a menu in a desktop
    // window of its own is not.
    void dismissMenusIn (juce::Component& root)
    {
        // An open menu, and each submenu of it, is a modal component named
        // "menu" until it is dismissed.
        juce::Array<juce::Component::SafePointer<juce::Component>> menus;
        for (int i = juce::ModalComponentManager::getInstance()->getNumModalComponents(); --i >= 0;)
            if (auto* modal = juce::Component::getCurrentlyModalComponent (i))
                if (modal->getName() == "menu" && root.isParentOf (modal))
                    menus.add (modal);

        // Dismissal is a second pass because it changes the modal list being counted above. The
        // safe pointers turn null if closing one menu deletes another.
        for (auto& menu : menus)
        {
            if (auto* m = menu.getComponent())
            {
                // As JUCE dismisses a menu: it is deleted later, maybe after
                // its look-and-feel.
                m->setLookAndFeel (nullptr);
                // Zero is the popup menu's result for no choice, so no item's action runs.
                m->exitModalState (0);
                // Deletion comes later, so the menu is hidden now.
                m->setVisible (false);
            }
        }
    }

    //==============================================================================
    QuartzLockBadge::QuartzLockBadge()
        : image (juce::ImageCache::getFromMemory (BinaryData::lock_png, BinaryData::lock_pngSize))
    {
        // Clicks fall through to the widget underneath, which keeps working with the badge over
        // it.
        setInterceptsMouseClicks (false, false);
        // The badge is usually a sibling of its widget, so it must stay in front whatever order
        // the siblings are added in.
        setAlwaysOnTop (true);
        setVisible (false);
        setSize (size, size);
    }

    // The badge lives in the widget's parent, or in the widget itself while that has no parent.
    // Calling this again after the widget is reparented moves the badge to the new home; its
    // visibility flag stays as it was.
    void QuartzLockBadge::attachTo (juce::Component& widget)
    {
        auto* parent = widget.getParentComponent();
        auto& home = parent != nullptr ? *parent : widget;

        if (getParentComponent() != &home)
            home.addChildComponent (this);

        placeFor (widget);
    }

    // Coordinates are relative to the badge's own parent. Inside the widget the inset alone is
    // enough; beside a widget at (40, 10) the badge goes to (40 + inset, 10 + inset), so it has to
    // be placed again when the widget moves.
    void QuartzLockBadge::placeFor (juce::Component& widget)
    {
        if (getParentComponent() == &widget)
            setTopLeftPosition (inset, inset);
        else
            setTopLeftPosition (widget.getPosition() + juce::Point<int> (inset, inset));
    }

    void QuartzLockBadge::paint (juce::Graphics& g)
    {
        // The image is kept at full size: the editor scales the whole panel,
        // and a 13-pixel copy would blur at twice the size.
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
    }

    //==============================================================================
    QuartzContextMenu::QuartzContextMenu (juce::Component& ownerToUse)
        : owner (ownerToUse)
    {
    }

    QuartzContextMenu::~QuartzContextMenu()
    {
        menu.setLookAndFeel (nullptr);
    }

    // The colour is looked up at each build, so a changed label text colour shows from the next
    // build on.
    std::unique_ptr<juce::Drawable> QuartzContextMenu::createLockIcon (bool closed) const
    {
        const auto colour = owner.findColour (juce::Label::textColourId);
        return closed ? QuartzLookAndFeel::copyDrawable (owner, BinaryData::locksolid_svg, BinaryData::locksolid_svgSize, colour)
                      : QuartzLookAndFeel::copyDrawable (owner, BinaryData::unlocksolid_svg, BinaryData::unlocksolid_svgSize, colour);
    }

    void QuartzContextMenu::addMidiLearnItems (juce::PopupMenu& target, bool asSubMenu)
    {
        juce::PopupMenu subMenu;
        auto& items = asSubMenu ? subMenu : target;

        if (learnState == idle)
        {
            items.addItem (learnId, "Learn...");
        }
        else if (learnState == learning)
        {
            // The first item is disabled and only reports the state; the one below it ends
            // learning.
            items.addItem (learnId, "Learning...", false);
            items.addItem (stopLearningId, "Stop Learning");
        }
        else
        {
            // With learnedController at 74 the item reads "Remove CC(74)".
            items.addItem (removeControllerId, "Remove CC(" + juce::String (learnedController) + ")");
        }

        // addSubMenu takes the submenu by value, so it must come after the items are added.
        if (asSubMenu)
            target.addSubMenu ("MIDI Learn", subMenu);
    }

    void QuartzContextMenu::addParameterLockItems (juce::PopupMenu& target, bool asSubMenu)
    {
        juce::PopupMenu subMenu;
        auto& items = asSubMenu ? subMenu : target;

        // The text names the action, while the icon shows the present state: a locked parameter
        // offers "Unlock" beside a closed lock.
        juce::PopupMenu::Item lockItem (locked ? "Unlock" : "Lock");
        lockItem.itemID = locked ? unlockId : lockId;
        lockItem.image = createLockIcon (locked);
        items.addItem (std::move (lockItem));
        items.addSeparator();
        items.addItem (lockAllId, "Lock All");
        items.addItem (unlockAllId, "Unlock All");

        if (asSubMenu)
            target.addSubMenu ("Parameter Lock", subMenu);
    }

    void QuartzContextMenu::buildForKnob (bool withEditValue)
    {
        menu.clear();

        if (withEditValue)
            menu.addItem (editValueId, "Edit Value");

        if (midiLearnEnabled)
        {
            // Separators go only between groups, so the menu never starts with one when the edit
            // item is left out.
            if (menu.getNumItems() > 0)
                menu.addSeparator();
            addMidiLearnItems (menu, true);
        }

        if (lockable)
        {
            if (menu.getNumItems() > 0)
                menu.addSeparator();
            addParameterLockItems (menu, true);
        }
    }

    void QuartzContextMenu::buildForButton()
    {
        menu.clear();

        if (midiLearnEnabled)
        {
            if (lockable)
            {
                addParameterLockItems (menu, true);
                menu.addSeparator();
            }
            addMidiLearnItems (menu, true);
        }
        else if (lockable)
        {
            // With no MIDI group to share the menu, the lock items go straight into the top level
            // instead of a submenu.
            addParameterLockItems (menu, false);
        }
    }

    void QuartzContextMenu::show (std::function<void (int)> handler)
    {
        // A menu places itself on a display; without one there is nowhere to show it.
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            return;

        // The owner may have joined the editor since the menu last took its
        // look-and-feel; that one opens menus inside the editor's window.
        menu.setLookAndFeel (&owner.getLookAndFeel());

        // The owner remains the target when either ancestor is missing.
        auto* target = &owner;

        if (targetsGrandparent)
            if (auto* parent = owner.getParentComponent())
                if (auto* grandparent = parent->getParentComponent())
                    target = grandparent;

        // The order matters: withTargetComponent also sets the target area to the component's
        // bounds, and withMousePosition then replaces that area with the pointer's position.
        const auto options = juce::PopupMenu::Options()
                                 .withTargetComponent (target)
                                 .withMousePosition()
                                 .withStandardItemHeight (24);

        // The owner can be deleted while the menu is open; the result is then dropped and the
        // handler is not called.
        juce::Component::SafePointer<juce::Component> watched (&owner);
        menu.showMenuAsync (options, [watched, handler = std::move (handler)] (int result)
        {
            if (watched != nullptr && handler)
                handler (result);
        });
    }

    // Changes only this menu's own state and sends nothing itself. The "all" items leave the local
    // lock flag alone and just return their message. A dismissed menu gives 0, which falls to the
    // default case and returns an untouched Outcome.
    QuartzContextMenu::Outcome QuartzContextMenu::apply (int result)
    {
        Outcome outcome;

        switch (result)
        {
            case lockId:
                locked = true;
                outcome.lockChanged = true;
                outcome.message = ActionMessage::lockParameterUpdate;
                break;
            case unlockId:
                locked = false;
                outcome.lockChanged = true;
                outcome.message = ActionMessage::lockParameterUpdate;
                break;
            case lockAllId:
                outcome.message = ActionMessage::lockParameterAll;
                break;
            case unlockAllId:
                outcome.message = ActionMessage::unlockParameterAll;
                break;
            case learnId:
                learnState = learning;
                outcome.message = ActionMessage::midiLearning;
                break;
            case stopLearningId:
                learnState = idle;
                outcome.message = ActionMessage::midiLearnCancel;
                break;
            case removeControllerId:
                // The number itself is kept: the listener reads it to forget the mapping.
                learnState = idle;
                controllerRemoved = true;
                outcome.message = ActionMessage::removeMidiLearned;
                break;
            case editValueId:
                outcome.openEditValue = true;
                break;
            default:
                break;
        }

        return outcome;
    }

    // The value -1 means no controller. With -1 stored, passing 74 stores it, sets the learned
    // state and returns true; passing -1 after that goes back to idle.
    bool QuartzContextMenu::setLearnedController (int controllerNumber)
    {
        if (controllerNumber == learnedController)
            return false;

        learnedController = controllerNumber;
        learnState = controllerNumber == -1 ? idle : learned;
        return true;
    }
}
