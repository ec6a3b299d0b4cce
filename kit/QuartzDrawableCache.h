#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <utility>

namespace quartz
{
    /** Embedded SVG or image resources, decoded once and kept, one copy per
        recolouring. Parsing an SVG on every paint is slow, so widgets ask the
        cache instead.

        A resource that does not decode is remembered as missing: the caller
        gets nullptr (and should draw nothing) without it being parsed again.

        Not thread-safe: keep one per owner and use it on the message thread.
    */
    class QuartzDrawableCache
    {
    public:
        QuartzDrawableCache() = default;

        /** The drawable of the given resource bytes, or nullptr if they do not
            decode. The bytes must stay alive as long as the cache (embedded
            resources do), since their address is the key. */
        const juce::Drawable* get (const void* data, int size);

        /** As get(), with every black in it replaced by the given colour. */
        const juce::Drawable* get (const void* data, int size, juce::Colour blackReplacement);

    private:
        using Key = std::pair<const void*, juce::uint32>;

        const juce::Drawable* find (const void* data, int size, juce::Colour blackReplacement, bool recolour);

        std::map<const void*, std::unique_ptr<juce::Drawable>> originals;
        std::map<Key, std::unique_ptr<juce::Drawable>> recoloured;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuartzDrawableCache)
    };
}
