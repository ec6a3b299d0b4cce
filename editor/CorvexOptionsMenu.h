#pragma once

#include "kit/PluginNotifications.h"
#include "processor/CorvexProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The options menu of the top bar and the menu of the maker's logo.

    The options menu is built anew for every showing from the processor's
    present settings, so its ticks never lag behind. Each entry changes the
    processor and writes the settings file it belongs to at once; what only
    the window can do (resize, rebuild the panel, OpenGL, the About window,
    the browser and the clipboard) it asks for through WindowActions.
*/
namespace CorvexOptionsMenu
{
    struct WindowActions
    {
        std::function<void()> updateGraphics;
        std::function<void (int width, int height)> setEditorSize;
        std::function<void (bool on)> setOpenGLAcceleration;
        /** Hands the flag to every knob and button of the panel. */
        std::function<void (bool on)> setLeftHandedMouse;
        std::function<void()> showAbout;
        std::function<void (const juce::URL&)> openInBrowser;
        std::function<void (const juce::String&)> copyText;
        std::function<juce::String()> pasteText;
    };

    /** The notifications switch is the maker-wide key the news feed reads. */
    inline constexpr const char* notificationsKey = quartz::PluginNotifications::switchKey;

    /** The brightness and contrast steps, in menu order. */
    struct LookStep { const char* label; float value; };
    inline constexpr LookStep lookSteps[] {
        { "-30%", -0.3f }, { "-25%", -0.25f }, { "-20%", -0.2f }, { "-15%", -0.15f }, { "-10%", -0.1f },
        { "-5%", -0.05f }, { "0%", 0.0f }, { "+5%", 0.05f }, { "+10%", 0.1f }, { "+15%", 0.15f },
        { "+20%", 0.2f }, { "+25%", 0.25f }, { "+30%", 0.3f }
    };

    /** The window sizes of the menu; a scale dragged by hand ticks the
        entry of its range. */
    struct WindowSize { const char* label; double scale; int width, height; double lowest, highest; bool includesLowest, includesHighest; };
    inline constexpr WindowSize windowSizes[] {
        { "75%", 0.75, 637, 502, 0.5, 0.99, true, false },
        { "100%", 1.0, 850, 670, 0.99, 1.01, true, true },
        { "125%", 1.25, 1062, 837, 1.01, 2.0, false, true }
    };
    bool isTicked (const WindowSize& size, double windowScale);

    /** The window is the component whose life bounds the menu's actions. */
    juce::PopupMenu build (CorvexProcessor& processor, juce::Component& window, const WindowActions& actions);

    /** The maker's pages, ids 1 to 6. */
    juce::PopupMenu buildLogoMenu (std::function<void (const juce::URL&)> openInBrowser);
}
