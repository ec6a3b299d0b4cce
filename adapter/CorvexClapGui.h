#pragma once

#include "CorvexClapGuiSize.h"
#include "CorvexClapHost.h"
#include "CorvexClapMessageLoop.h"

#include <clap/ext/gui.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The CLAP gui extension: the processor's editor embedded in the host's
    X11 window (no floating windows).

    The editor sits in a desktop component of our own, which becomes a child
    window of the host's. Sizes towards the host are physical pixels: the
    host's scale is applied to the editor as a transform, and the editor's
    own size stays logical (850 x 670 at 100 %). When the editor resizes
    itself (its corner, a size entry of its menu), or a new host scale
    reaches the open editor, the host is asked to follow.

    Main thread only, like everything of JUCE's message loop that it uses.
*/
class CorvexClapGui : private juce::ComponentListener
{
public:
    CorvexClapGui (const CorvexClapHost& hostToUse, CorvexClapMessageLoop& loop) : host (hostToUse), messageLoop (loop) {}
    ~CorvexClapGui() override;

    static bool isApiSupported (const char* api, bool isFloating);

    bool create (juce::AudioProcessor& processor, const char* api, bool isFloating);
    // Deletes the editor the way its processor expects (the editor closes
    // its menus and boxes). Safe to call when nothing was created.
    void destroy();

    bool setScale (double scale);
    bool getSize (uint32_t& width, uint32_t& height) const;
    bool getResizeHints (clap_gui_resize_hints_t& hints) const;
    bool adjustSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap_window_t& window);
    bool show();
    bool hide();

private:
    // The desktop component that the host's window holds.
    struct Frame : juce::Component
    {
        Frame() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void applyScale();
    void setFrameSize (CorvexClapGuiSize::Size size);
    // The editor at the largest size within the host's (physical) one.
    CorvexClapGuiSize::Size fitInto (CorvexClapGuiSize::Size hostSize);
    double platformScale() const;

    const CorvexClapHost& host;
    CorvexClapMessageLoop& messageLoop;

    juce::AudioProcessor* processor = nullptr;
    juce::AudioProcessorEditor* editor = nullptr; // owned; deleted in destroy()
    std::unique_ptr<Frame> frame;
    double hostScale = 1.0;
    CorvexClapGuiSize::Size size; // physical, as the host last agreed
    bool resizingForHost = false;
};
