#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvex::test
{
    /** A left-button event at a position of the component, as its own
        mouse callbacks would get it. */
    juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position);

    /** Sends mouseDown and mouseUp to the component under the position
        (the deepest child that takes clicks), as a real click would. */
    void clickAt (juce::Component& root, juce::Point<int> position);

    /** The component itself painted into an image (it need not be on the desktop). */
    juce::Image snapshotOf (juce::Component& component);

    /** Writes a picture for a person under the test output folder. */
    bool writePicture (const juce::Image& image, const juce::String& relativePath);

    /** True when desktop windows can be opened (DISPLAY is set, as under
        xvfb-run). A bare X server without a window manager rejects the
        window-manager properties JUCE sets; those errors are ignored
        instead of ending the process. */
    bool openDisplayForDesktopWindows();

    /** True when windows of this process can take the keyboard focus and keep
        it. Tests running side by side would take it from each other on a
        shared display (no window manager decides), so the first call of a
        process that has not opened a display yet starts an X server of its
        own and points DISPLAY at it; the server stops when the process ends.
        Without an Xvfb, or once the display is open (a whole test program run
        by hand), the windows go to the shared display as with
        openDisplayForDesktopWindows. Call it before building what the windows
        hold: making components can open the display. */
    bool openDisplayForFocusedWindows();

    /** Largest channel difference of two colours. */
    int colourDistance (juce::Colour a, juce::Colour b);
}
