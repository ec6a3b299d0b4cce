#pragma once

#include "HostTypes.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <memory>
#include <string>
#include <vector>

namespace corvex::host
{

// A loaded .clap file: dlopen, clap_entry checked and initialised once per
// process (reference-counted across PluginLibrary objects on the same file),
// deinitialised and closed with the last one.
class PluginLibrary
{
public:
    // Null with a message in *error when the file is missing, is not a shared
    // library, has no clap_entry, an incompatible CLAP version, or init fails.
    static std::shared_ptr<PluginLibrary> load (const std::string& path, std::string* error = nullptr);

    ~PluginLibrary();
    PluginLibrary (const PluginLibrary&) = delete;
    PluginLibrary& operator= (const PluginLibrary&) = delete;

    const std::string& getPath() const { return path; }
    const clap_plugin_entry_t* getEntry() const { return entry; }
    const clap_plugin_factory_t* getFactory() const { return factory; } // may be null

    std::vector<Descriptor> getDescriptors() const;

    /** A plug-in's descriptor as plain data (null texts become empty). */
    static Descriptor describe (const clap_plugin_descriptor_t& descriptor);

private:
    PluginLibrary() = default;

    std::string path;
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
};

} // namespace corvex::host
