#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace quartz
{
/** The panel skins, shared by every plug-in instance in the process, and the
    thread that recolours them for the brightness and contrast settings.

    A pass decodes the 13 skins afresh from the embedded PNGs, recolours them
    and then swaps the whole new set in under a lock, so an editor reading a
    skin on the message thread never sees a half-replaced set. Passes never
    overlap, whichever thread runs them.

    Start a pass with startPass(): with a job it runs on the thread
    "CorvexGraphicUpdate"; without one it runs at once on the calling thread.
    Every job handed over is kept until a pass that started after it was
    handed over has ended, and is then run on that thread: requests from
    several editors, and passes of other instances meanwhile, lose none.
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

    /** Sets brightness and contrast (each -0.5 ... 0.5) and runs a pass for
        them. With a job, the job joins the waiting ones and this object's
        thread runs the pass (a running thread runs one more pass after its
        present one), then every job it took. Without a job the pass runs on
        the calling thread, after any pass under way, and no job waiting is
        touched. */
    void startPass (float newBrightness, float newContrast, std::function<void()> job);

    void setBrightness (float newBrightness) noexcept  { brightness.store (newBrightness); }
    void setContrast (float newContrast) noexcept      { contrast.store (newContrast); }
    float getBrightness() const noexcept               { return brightness.load(); }
    float getContrast() const noexcept                 { return contrast.load(); }

    /** The current image of a skin (a shared handle: cheap to copy, and a
        later pass never alters the pixels of an image already handed out).
        Returns an invalid image for an index out of range. */
    juce::Image getSkin (int index) const;

    /** The thread: passes until no job is waiting, each followed by the
        jobs that were waiting when it started. */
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
    /** Reload, recolour, swap in. */
    void runPass();

    SkinSet skins;
    std::atomic<float> brightness { 0.0f };
    std::atomic<float> contrast { 0.0f };
    std::vector<std::function<void()>> waitingJobs;
    bool threadWillTakeJobs = false;

    juce::CriticalSection skinLock;   // guards skins
    juce::CriticalSection jobLock;    // guards waitingJobs and threadWillTakeJobs
    juce::CriticalSection passLock;   // held for a whole pass

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};
}
