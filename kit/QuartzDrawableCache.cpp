#include "kit/QuartzDrawableCache.h"

namespace quartz
{
    const juce::Drawable* QuartzDrawableCache::get (const void* data, int size)
    {
        return find (data, size, juce::Colours::black, false);
    }

    const juce::Drawable* QuartzDrawableCache::get (const void* data, int size, juce::Colour blackReplacement)
    {
        return find (data, size, blackReplacement, true);
    }

    const juce::Drawable* QuartzDrawableCache::find (const void* data, int size,
                                                     juce::Colour blackReplacement, bool recolour)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        auto original = originals.find (data);

        if (original == originals.end())
        {
            std::unique_ptr<juce::Drawable> parsed;

            if (data != nullptr && size > 0)
                parsed = juce::Drawable::createFromImageData (data, (size_t) size);

            original = originals.emplace (data, std::move (parsed)).first;
        }

        if (original->second == nullptr || ! recolour)
            return original->second.get();

        const Key key { data, blackReplacement.getARGB() };
        auto copy = recoloured.find (key);

        if (copy == recoloured.end())
        {
            auto drawable = original->second->createCopy();
            drawable->replaceColour (juce::Colours::black, blackReplacement);
            copy = recoloured.emplace (key, std::move (drawable)).first;
        }

        return copy->second.get();
    }
}
