/*
 * Builds two popup menus: the options of the plugin and the links of the logo. build reads the
 * present settings once, passes one Entries object through the submenu helpers and returns a menu
 * whose ticks are fixed at that moment. A chosen action runs later, through the guard that Entries
 * puts around it; it may change the processor, store the setting and call into WindowActions. The
 * processor is captured by reference, so it must outlive any action that still finds its window.
 */
#include "CorvexOptionsMenu.h"

#include "CorvexWebPages.h"

namespace CorvexOptionsMenu
{
namespace
{
    /** Items get ids of their own (JUCE triggers no item with id 0). Menu
        actions run asynchronously after the menu has closed, so each one
        first checks that the window still exists. */
    struct Entries
    {
        juce::Component::SafePointer<juce::Component> window;
        // One count runs through the whole options menu, submenus included, because the helpers
        // take Entries by reference. Clear Buffer takes 1 to 3, HQ mode gets 4, and the last
        // entry, About, gets 42.
        int nextId = 1;

        juce::PopupMenu::Item operator() (const juce::String& text, bool ticked, std::function<void()> action)
        {
            juce::PopupMenu::Item item (text);
            item.itemID = nextId++;
            item.setTicked (ticked);
            // An empty action is allowed and makes the entry do nothing; this covers About, which
            // passes its function on directly.
            item.setAction ([alive = window, action = std::move (action)]
            {
                if (alive != nullptr && action != nullptr)
                    action();
            });
            return item;
        }
    };

    // Shows two flags as one choice of three. Each entry writes both flags, so choosing Host Reset
    // also turns off Host Playback; Off is ticked only when both are false.
    juce::PopupMenu clearBufferMenu (Entries& entry, CorvexProcessor& processor)
    {
        const bool onStart = processor.clearOnStart, onReset = processor.clearOnReset;

        auto choose = [&processor] (bool start, bool reset)
        {
            return [&processor, start, reset]
            {
                processor.clearOnStart = start;
                processor.clearOnReset = reset;
                processor.writeProductSettings();
            };
        };

        juce::PopupMenu menu;
        menu.addItem (entry ("Off", ! onStart && ! onReset, choose (false, false)));
        menu.addItem (entry ("Host Playback", onStart, choose (true, false)));
        menu.addItem (entry ("Host Reset", onReset, choose (false, true)));
        return menu;
    }

    juce::PopupMenu stateMenu (Entries& entry, CorvexProcessor& processor, const WindowActions& actions)
    {
        juce::PopupMenu menu;
        menu.addItem (entry ("Copy State", false, [&processor, copy = actions.copyText]
        {
            copy (processor.createStateXml()->toString());
        }));
        menu.addItem (entry ("Paste State", false, [&processor, paste = actions.pasteText]
        {
            processor.applyStateText (paste());
        }));
        return menu;
    }

    juce::PopupMenu lookMenu (Entries& entry, CorvexProcessor& processor, const WindowActions& actions)
    {
        // The new values go into the processor before update runs, because updateGraphics in the
        // window reads brightness and contrast from there to start its pass.
        auto setLook = [&processor, update = actions.updateGraphics] (float brightness, float contrast)
        {
            processor.brightness = brightness;
            processor.contrast = contrast;
            update();
            processor.writeProductSettings();
        };

        juce::PopupMenu brightness, contrast;

        for (const auto& step : lookSteps)
        {
            // Each step replaces one value and reads the other at the click, not at build. With
            // contrast at 0.1, choosing +5% brightness calls setLook (0.05, 0.1).
            brightness.addItem (entry (step.label, false, [&processor, setLook, v = step.value] { setLook (v, processor.contrast); }));
            contrast.addItem (entry (step.label, false, [&processor, setLook, v = step.value] { setLook (processor.brightness, v); }));
        }

        juce::PopupMenu menu;
        menu.addSubMenu ("Brightness", brightness);
        menu.addSubMenu ("Contrast", contrast);
        menu.addSeparator();
        menu.addItem (entry ("Reset", false, [setLook] { setLook (0.0f, 0.0f); }));
        return menu;
    }

    juce::PopupMenu windowSizeMenu (Entries& entry, CorvexProcessor& processor, const WindowActions& actions)
    {
        juce::PopupMenu menu;

        for (const auto& size : windowSizes)
        {
            menu.addItem (entry (size.label, isTicked (size, processor.windowScale),
                                 [&processor, resize = actions.setEditorSize, size]
                                 {
                                     processor.windowScale = size.scale;
                                     resize (size.width, size.height);
                                     processor.writeProductSettings();
                                 }));
        }

        return menu;
    }
}

// Each bound can be open or closed, so that neighbouring ranges meet without a gap or a double
// tick: 0.99 and 1.01 both belong to 100%, while 0.98 ticks 75% and 1.02 ticks 125%. A scale below
// 0.5 or above 2.0 ticks nothing.
bool isTicked (const WindowSize& size, double windowScale)
{
    const bool aboveLowest = size.includesLowest ? windowScale >= size.lowest : windowScale > size.lowest;
    const bool belowHighest = size.includesHighest ? windowScale <= size.highest : windowScale < size.highest;
    return aboveLowest && belowHighest;
}

juce::PopupMenu build (CorvexProcessor& processor, juce::Component& window, const WindowActions& actions)
{
    Entries entry { &window };

    // The maker-wide switches may have been changed by another instance.
    auto& settings = processor.getSettingsStore();
    settings.loadMakerSettings (true);
    const bool notificationsOn = settings.getMakerBool (notificationsKey, true);
    const bool accelerated = settings.getMakerBool ("HB-AccelerateGUI", false);
    const bool highQuality = processor.highQuality, softClip = processor.softClipEnabled;
    const bool leftHanded = processor.lhMouse;

    // Every toggle sets the opposite of the tick the user saw.
    juce::PopupMenu menu;
    menu.addSubMenu ("Clear Buffer", clearBufferMenu (entry, processor));
    menu.addSeparator();

    menu.addItem (entry ("HQ mode", highQuality, [&processor, highQuality]
    {
        processor.setHighQuality (! highQuality);
        processor.writeProductSettings();
    }));
    menu.addItem (entry ("Soft Clip", softClip, [&processor, softClip]
    {
        processor.softClipEnabled = ! softClip;
        processor.writeProductSettings();
    }));
    menu.addSeparator();

    menu.addSubMenu ("State", stateMenu (entry, processor, actions));
    menu.addSeparator();

    // No processor field is set for this switch; only the stored setting changes, and the next
    // build reads it back for the tick.
    menu.addItem (entry ("Notifications", notificationsOn, [&processor, notificationsOn]
    {
        processor.writeMakerSetting (notificationsKey, ! notificationsOn);
    }));
    // The field serves controls set up later, the setting is the stored copy, and hand reaches the
    // knobs and buttons already on the panel.
    menu.addItem (entry ("Left-Handed Mouse", leftHanded, [&processor, leftHanded, hand = actions.setLeftHandedMouse]
    {
        processor.lhMouse = ! leftHanded;
        processor.writeMakerSetting ("HB-LHMouse", ! leftHanded);
        hand (! leftHanded);
    }));
    menu.addSeparator();

    // The window's constructor reads accelerateGui, so the field covers the next window while
    // attach switches the open one.
    menu.addItem (entry ("OpenGL Acceleration", accelerated, [&processor, accelerated, attach = actions.setOpenGLAcceleration]
    {
        processor.accelerateGui = ! accelerated;
        processor.writeMakerSetting ("HB-AccelerateGUI", ! accelerated);
        attach (! accelerated);
    }));
    menu.addSubMenu ("Look", lookMenu (entry, processor, actions));
    menu.addSubMenu ("Window Size", windowSizeMenu (entry, processor, actions));
    menu.addSeparator();

    menu.addItem (entry ("Visit Website", false, [open = actions.openInBrowser] { open (juce::URL (CorvexWebPages::product)); }));
    menu.addItem (entry ("About", false, actions.showAbout));
    return menu;
}

// Each item keeps its own copy of openInBrowser, and the page table is static, so the captured
// address stays valid after the function returns.
juce::PopupMenu buildLogoMenu (std::function<void (const juce::URL&)> openInBrowser)
{
    struct Page { const char* text; const char* address; };
    static constexpr Page pages[] {
        { CorvexWebPages::makerAddress, CorvexWebPages::home },
        { "Join our Discord server", CorvexWebPages::discord },
        { "Follow us on Instagram", CorvexWebPages::instagram },
        { "Follow us on Bluesky", CorvexWebPages::bluesky },
        { "Follow us on Facebook", CorvexWebPages::facebook },
        { "Watch us on Youtube", CorvexWebPages::youtube }
    };

    juce::PopupMenu menu;
    int id = 1;

    for (const auto& page : pages)
    {
        juce::PopupMenu::Item item (page.text);
        item.itemID = id++;
        item.setAction ([openInBrowser, address = page.address] { openInBrowser (juce::URL (address)); });
        menu.addItem (item);
    }

    return menu;
}
}
