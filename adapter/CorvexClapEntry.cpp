// The exported CLAP entry and the factory of the one plug-in in this file.

#include "CorvexClapBoundary.h"
#include "CorvexClapPlugin.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <clap/plugin-features.h>

#include <cstring>

namespace
{
// CLAP passes no count with this array, so the closing nullptr is what ends it; a new feature goes
// before it.
const char* const features[] = {
    CLAP_PLUGIN_FEATURE_AUDIO_EFFECT,
    CLAP_PLUGIN_FEATURE_DELAY,
    CLAP_PLUGIN_FEATURE_STEREO,
    CLAP_PLUGIN_FEATURE_MONO,
    nullptr,
};

// The factory hands out this object's address, and create compares the requested id with the id
// held here. Static storage keeps the pointer valid after the call returns.
const clap_plugin_descriptor_t descriptor {
    CLAP_VERSION_INIT,
    "com.Harborline.Corvex",
    "Corvex",
    "Harborline",
    "",
    "",
    "",
    CORVEX_VERSION_STRING,
    "Clocked delay and echo",
    const_cast<const char**> (features),
};

const clap_plugin_factory_t factory {
    [] (const clap_plugin_factory_t*) { return 1u; },
    [] (const clap_plugin_factory_t*, uint32_t index) { return index == 0 ? &descriptor : nullptr; },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId) -> const clap_plugin_t*
    {
        // The null tests come first because the version test reads through host and strcmp reads
        // pluginId.
        if (host == nullptr || pluginId == nullptr || ! clap_version_is_compatible (host->clap_version)
            || std::strcmp (pluginId, descriptor.id) != 0)
            return nullptr;

        // Allocation and construction both run inside the boundary, so an exception from either
        // gives the host a null plug-in. On success nothing here keeps the pointer.
        return CorvexClapBoundary::call (nullptr, [&] { return (new CorvexClapPlugin (host, &descriptor))->getClapPlugin(); });
    },
};
} // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    [] (const char*) { return true; },
    [] () {},
    [] (const char* factoryId) -> const void*
    { return factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr; },
};
