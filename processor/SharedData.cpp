/*
 * Keeps one set of decoded skins per process and rebuilds it whenever a pass is asked for.
 * startPass stores the settings, then either calls runPass directly or queues the job for the
 * thread, whose loop takes the whole queue, runs one pass and calls the jobs. passLock may be held
 * while skinLock is taken; jobLock is held during neither, so queueing a job does not wait for a
 * pass.
 */
#include "processor/SharedData.h"

#include "BinaryData.h"

namespace quartz
{
namespace
{
struct SkinResource
{
    const char* data;
    int size;
};

// In SkinIndex order.
const SkinResource skinResources[SharedData::numSkins] = {
    { BinaryData::background_png, BinaryData::background_pngSize },
    { BinaryData::slider_png, BinaryData::slider_pngSize },
    { BinaryData::bare_knob_png, BinaryData::bare_knob_pngSize },
    { BinaryData::button_on_png, BinaryData::button_on_pngSize },
    { BinaryData::button_on2_png, BinaryData::button_on2_pngSize },
    { BinaryData::button_off_png, BinaryData::button_off_pngSize },
    { BinaryData::sync_on_png, BinaryData::sync_on_pngSize },
    { BinaryData::sync_off_png, BinaryData::sync_off_pngSize },
    { BinaryData::envelope_on_png, BinaryData::envelope_on_pngSize },
    { BinaryData::envelope_off_png, BinaryData::envelope_off_pngSize },
    { BinaryData::switch_on_png, BinaryData::switch_on_pngSize },
    { BinaryData::switch_off_png, BinaryData::switch_off_pngSize },
    { BinaryData::corvex_png, BinaryData::corvex_pngSize },
};

juce::SpinLock& getInstanceLock()
{
    static juce::SpinLock lock;
    return lock;
}

// A weak reference does not keep the object alive: it goes with its last user, and the next
// getInstance builds a new one.
std::weak_ptr<SharedData>& getInstanceHolder()
{
    static std::weak_ptr<SharedData> holder;
    return holder;
}
}

std::shared_ptr<SharedData> SharedData::getInstance()
{
    // Held through the construction too, so two first callers cannot build two objects.
    const juce::SpinLock::ScopedLockType lock (getInstanceLock());
    auto& holder = getInstanceHolder();

    if (auto live = holder.lock())
        return live;

    // The constructor is private, which rules out make_shared.
    std::shared_ptr<SharedData> created (new SharedData());
    holder = created;
    return created;
}

SharedData::SharedData()
    : juce::Thread ("CorvexGraphicUpdate"),
      skins (loadSkins())
{
}

SharedData::~SharedData()
{
    // A running pass may still be in its job; it has to end before the job
    // and the skins go away.
    stopThread (-1);

    {
        const juce::ScopedLock lock (jobLock);
        waitingJobs.clear();
    }
    for (int i = numSkins; --i >= 0;)
        skins[(size_t) i] = juce::Image();
}

SharedData::SkinSet SharedData::loadSkins()
{
    SkinSet set;
    for (size_t i = 0; i < set.size(); ++i)
        set[i] = juce::ImageFileFormat::loadFrom (skinResources[i].data, (size_t) skinResources[i].size);
    return set;
}

void SharedData::startPass (float newBrightness, float newContrast, std::function<void()> job)
{
    setBrightness (newBrightness);
    setContrast (newContrast);

    if (job == nullptr)
    {
        runPass();
        return;
    }

    bool mustStartThread = false;
    {
        const juce::ScopedLock lock (jobLock);
        waitingJobs.push_back (std::move (job));
        // Tested and set under one lock: of two editors calling together, the first sees false and
        // starts the thread, the second sees true and just queues.
        mustStartThread = ! threadWillTakeJobs;
        threadWillTakeJobs = true;
    }

    // A thread that has stopped taking jobs is only leaving run(): let it go
    // before starting it again, or the start would be lost.
    if (mustStartThread)
    {
        waitForThreadToExit (-1);
        startThread (juce::Thread::Priority::normal);
    }
}

juce::Image SharedData::getSkin (int index) const
{
    if (! juce::isPositiveAndBelow (index, (int) numSkins))
        return {};

    const juce::ScopedLock lock (skinLock);
    return skins[(size_t) index];
}

void SharedData::run()
{
    for (;;)
    {
        // The jobs waiting now are covered by the pass that starts now; those
        // handed over during it wait for the next one.
        std::vector<std::function<void()>> covered;
        {
            const juce::ScopedLock lock (jobLock);
            // The flag falls under the same lock as the test for an empty queue, so a job queued
            // right afterwards sees false and restarts the thread.
            if (waitingJobs.empty() || threadShouldExit())
            {
                threadWillTakeJobs = false;
                return;
            }
            std::swap (covered, waitingJobs);
        }

        runPass();

        // Called with no lock held, so a job may itself call startPass; its new job waits for the
        // next round.
        for (auto& job : covered)
            job();
    }
}

void SharedData::runPass()
{
    // Without this a slower, older pass could swap its set in over a newer one.
    const juce::ScopedLock pass (passLock);

    // Each pass starts from the unaltered pixels of the resources.
    auto fresh = loadSkins();

    if (brightness.load() != 0.0f || contrast.load() != 0.0f)
        for (auto& skin : fresh)
            recolourImage (skin, brightness.load(), contrast.load());

    {
        const juce::ScopedLock lock (skinLock);
        std::swap (skins, fresh);
    }
    fresh = {};   // the previous set, released outside the lock
}

void SharedData::recolourImage (juce::Image& image, float brightness, float contrast)
{
    if (! image.isValid())
        return;

    const float offset = 128.0f * brightness;
    const float c = 100.0f * contrast;
    // Contrast 0.5 gives c = 50 and factor 305 * 259 / (255 * 209) = 1.482, so 200 becomes 72 *
    // 1.482 + 128 = 234. Contrast 0 gives factor 1.
    const float factor = (255.0f + c) * 259.0f / (255.0f * (259.0f - c));

    auto adjust = [offset, factor] (juce::uint8 value) -> juce::uint8
    {
        const float n = ((float) value - 128.0f) * factor + 128.0f + offset;
        // Clipped before the cast, since converting an out-of-range float to uint8 is undefined;
        // written this way round, NaN gives 0 too.
        if (! (n > 0.0f))
            return 0;
        if (n > 255.0f)
            return 255;
        return (juce::uint8) n;
    };

    // Other handles to the same pixels keep the old colours.
    image.duplicateIfShared();
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            pixels.setPixelColour (x, y, juce::Colour (adjust (colour.getRed()),
                                                       adjust (colour.getGreen()),
                                                       adjust (colour.getBlue()),
                                                       colour.getAlpha()));
        }
    }
}
}
