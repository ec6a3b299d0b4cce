#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quartz
{
    /** The messages a knob or button broadcasts after a menu choice. The
        window listens and carries out the lock messages for every widget. */
    namespace ActionMessage
    {
        inline constexpr const char* lockParameterUpdate = "LockParameterUpdate";
        inline constexpr const char* lockParameterAll    = "LockParameterAll";
        inline constexpr const char* unlockParameterAll  = "unLockParameterAll";
        inline constexpr const char* midiLearning        = "midiLearning";
        inline constexpr const char* midiLearnCancel     = "midiLearnCancel";
        inline constexpr const char* removeMidiLearned   = "removeMidiLearned";
    }

    /** The mouse buttons as a left-handed user means them: a right-button
        press counts as a left press, any other press as a right press. */
    juce::ModifierKeys remapForHand (juce::ModifierKeys mods, bool leftHanded);

    /** Closes the popup menus open inside a component, as Escape would, and
        no others: the kit's look-and-feel opens menus as children of their
        widgets' parents, so an editor holds its own menus, while
        juce::PopupMenu::dismissAllActiveMenus would also close those of
        every other editor in the process. */
    void dismissMenusIn (juce::Component& root);

    //==============================================================================
    /** The 13 by 13 padlock shown at a locked widget's top-left corner. It
        lives in the widget's parent (so it is not clipped by the widget) and
        never takes the mouse. */
    class QuartzLockBadge : public juce::Component
    {
    public:
        static constexpr int size = 13, inset = 2;

        QuartzLockBadge();

        /** Adds the badge to the widget's parent, or to the widget itself when
            it has none, and moves it to the widget's corner. */
        void attachTo (juce::Component& widget);
        /** Moves the badge to the widget's corner, wherever it now lives. */
        void placeFor (juce::Component& widget);

        void paint (juce::Graphics&) override;

    private:
        juce::Image image;
    };

    //==============================================================================
    /** The right-click menu of knobs and buttons: parameter lock, MIDI learn
        and, on knobs, "Edit Value". Holds the widget's lock and learn state;
        the widget applies the outcome of a choice (badge, message, bubble).

        The menu is rebuilt on every opening, so it shows the flags of that
        moment. Message thread only.
    */
    class QuartzContextMenu
    {
    public:
        enum ItemId
        {
            lockId = 1, unlockId, lockAllId, unlockAllId,
            learnId, stopLearningId, removeControllerId, editValueId
        };

        enum LearnState { idle = 0, learning = 1, learned = 2 };

        /** What a chosen item asks the widget to do. */
        struct Outcome
        {
            juce::String message;       // empty: broadcast nothing
            bool lockChanged = false;   // the locked flag was set or cleared
            bool openEditValue = false;
        };

        explicit QuartzContextMenu (juce::Component& owner);
        ~QuartzContextMenu();

        // State shared by knobs and buttons.
        bool midiLearnEnabled = false;
        int learnState = idle;
        bool controllerRemoved = false;
        int learnedController = -1;
        bool lockable = false;
        bool locked = false;
        /** Show the menu over the owner's grandparent instead of the owner. */
        bool targetsGrandparent = false;

        /** Knob form: "Edit Value", then the "MIDI Learn" and "Parameter Lock"
            sub-menus. */
        void buildForKnob (bool withEditValue);
        /** Button form: the lock items directly in the menu unless MIDI learn
            is on, when both sub-menus are used. */
        void buildForButton();

        const juce::PopupMenu& getMenu() const noexcept     { return menu; }
        bool isEmpty() const                                { return menu.getNumItems() == 0; }

        /** Shows the built menu asynchronously at the mouse position. The
            handler is not called when the owner is deleted first. */
        void show (std::function<void (int)> handler);

        /** Applies a result id to the state (0 and unknown ids change nothing). */
        Outcome apply (int result);

        /** The owner reports a learned controller (-1: none). True when it changed. */
        bool setLearnedController (int controllerNumber);

        void setLookAndFeel (juce::LookAndFeel* lookAndFeel)   { menu.setLookAndFeel (lookAndFeel); }

    private:
        void addMidiLearnItems (juce::PopupMenu& target, bool asSubMenu);
        void addParameterLockItems (juce::PopupMenu& target, bool asSubMenu);
        std::unique_ptr<juce::Drawable> createLockIcon (bool closed) const;

        juce::Component& owner;
        juce::PopupMenu menu;

        JUCE_DECLARE_NON_COPYABLE (QuartzContextMenu)
    };
}
