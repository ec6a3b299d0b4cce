#pragma once

#include "editor/CorvexPluginWindow.h"
#include "processor/CorvexProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The plug-in's editor: the 850 x 670 panel, scaled as a whole (0.5 to 2.0,
    aspect ratio kept) to whatever size the host or the user gives it.

    The scale lives in the processor, so a reopened editor comes back at its
    size; the product settings file is written 1.5 s after the editor opens
    and after the first resize of a series. A double click on the resize
    corner returns to 100 %.

    A size change the editor makes itself (the corner reset, the window-size
    entries of the options menu) goes through setSize, so whoever embeds it
    learns of it as of any other size change: a juce::ComponentListener's
    componentMovedOrResized.
*/
class CorvexEditor : public juce::AudioProcessorEditor,
                     private juce::Timer
{
public:
    static constexpr int designWidth = 850, designHeight = 670;
    static constexpr int minimumWidth = 425, minimumHeight = 335;
    static constexpr int maximumWidth = 1700, maximumHeight = 1340;
    static constexpr double aspectRatio = 1.2686567164179106;   // 850 / 670
    static constexpr double minimumScale = 0.5, maximumScale = 2.0;
    static constexpr int saveDelayMs = 1500, resetDelayMs = 100;

    explicit CorvexEditor (CorvexProcessor&);
    ~CorvexEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    CorvexPluginWindow& getPluginWindow() noexcept          { return *window; }
    /** A design length at a scale, in whole pixels. */
    static int scaledLength (int designLength, double scale);
    /** The bottom-right resize corner (null when the editor is not resizable). */
    juce::Component* getResizeCorner() const noexcept       { return resizableCorner.get(); }

private:
    void timerCallback() override;
    void resetToDesignSize();

    CorvexProcessor& processor;
    std::unique_ptr<CorvexPluginWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvexEditor)
};
