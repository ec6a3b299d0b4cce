#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace quartz
{
/** The panel skins, shared by every plug-in instance in the process, and the
    thread that recolours them for the brightness and contrast settings.

    A pass decodes the 13 skins afresh from the embedded PNGs, recolours them
    and then swaps the whole new set in under a lock, so an editor reading a
    skin on the message thread never sees a half-replaced set. After the swap
    the pass runs the job handed over by the caller (the panel rebuild).

    Start a pass with startPass(): with a job it runs on the thread
    "CorvexGraphicUpdate"; without one it runs at once on the calling thread.
    A job that takes the message-manager lock should pass the running thread
    to juce::MessageManagerLock, so it gives up when the instance is destroyed.
*/
class SharedData : public juce::Thread
{
public:
    enum SkinIndex
    {
        backgroundSkin = 0,
        sliderSkin,
        bareKnobSkin,
        buttonOnSkin,
        buttonOn2Skin,
        buttonOffSkin,
        syncOnSkin,
        syncOffSkin,
        envelopeOnSkin,
        envelopeOffSkin,
        switchOnSkin,
        switchOffSkin,
        productNameSkin,
        numSkins
    };

    /** The live instance of the process, built when none is alive. */
    static std::shared_ptr<SharedData> getInstance();

    ~SharedData() override;

    /** Sets brightness and contrast (each -0.5 ... 0.5), replaces the job and
        runs one pass: on this object's thread when the job is not empty,
        otherwise directly on the calling thread. While a threaded pass is
        still running, starting the thread again starts no second pass. */
    void startPass (float newBrightness, float newContrast, std::function<void()> newJob);

    void setBrightness (float newBrightness) noexcept  { brightness.store (newBrightness); }
    void setContrast (float newContrast) noexcept      { contrast.store (newContrast); }
    float getBrightness() const noexcept               { return brightness.load(); }
    float getContrast() const noexcept                 { return contrast.load(); }

    /** Replaces the job run at the end of each pass (an empty function for none). */
    void setJob (std::function<void()> newJob);

    /** The current image of a skin (a shared handle: cheap to copy, and a
        later pass never alters the pixels of an image already handed out).
        Returns an invalid image for an index out of range. */
    juce::Image getSkin (int index) const;

    /** One pass: reload, recolour, swap in, then run the job. */
    void run() override;

    /** Recolours every pixel of an image in place: brightness adds 128 b to
        each colour value, contrast c scales the values around 128 by
        (255 + 100 c) * 259 / (255 * (259 - 100 c)); results are clipped to
        0 ... 255 and alpha is kept. */
    static void recolourImage (juce::Image& image, float brightness, float contrast);

private:
    SharedData();

    using SkinSet = std::array<juce::Image, numSkins>;
    static SkinSet loadSkins();

    SkinSet skins;
    std::atomic<float> brightness { 0.0f };
    std::atomic<float> contrast { 0.0f };
    std::function<void()> job;

    juce::CriticalSection skinLock;   // guards skins
    juce::CriticalSection jobLock;    // guards job

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};
}
