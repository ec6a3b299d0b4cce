/*
 * Opens a CLAP shared object, checks its entry table step by step and turns the factory's
 * descriptors into host data. A static map behind one mutex counts users by dlopen handle, so the
 * plug-in's init runs for the first user and deinit after the last. Once dlopen has succeeded, a
 * failed check closes the handle again; a successful load leaves that duty to the destructor.
 */
#include "PluginLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <map>
#include <mutex>

namespace corvex::host
{

namespace
{
    // clap_entry.init/deinit must pair up once per loaded file, however many
    // PluginLibrary objects share it.
    std::mutex entryMutex;
    // Hold entryMutex for as long as the returned reference is in use. Keying by handle works
    // because dlopen returns the same handle for a file that is already open.
    std::map<void*, int>& entryUsers()
    {
        static std::map<void*, int> users;
        return users;
    }

    void setError (std::string* error, const std::string& message)
    {
        if (error != nullptr)
            *error = message;
    }

    std::string safe (const char* text) { return text != nullptr ? text : ""; }
} // namespace

std::shared_ptr<PluginLibrary> PluginLibrary::load (const std::string& path, std::string* error)
{
    struct stat info {};
    if (::stat (path.c_str(), &info) != 0)
    {
        setError (error, "cannot open plug-in '" + path + "': " + std::strerror (errno));
        return nullptr;
    }
    if (! S_ISREG (info.st_mode))
    {
        setError (error, "cannot open plug-in '" + path + "': not a file");
        return nullptr;
    }

    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps
    // this plug-in's symbols from resolving references in libraries loaded afterwards.
    void* handle = ::dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        setError (error, "cannot load plug-in '" + path + "': " + safe (::dlerror()));
        return nullptr;
    }

    auto* entry = static_cast<const clap_plugin_entry_t*> (::dlsym (handle, "clap_entry"));
    if (entry == nullptr)
    {
        ::dlclose (handle);
        setError (error, "'" + path + "' is not a CLAP plug-in (no clap_entry)");
        return nullptr;
    }
    if (! clap_version_is_compatible (entry->clap_version))
    {
        ::dlclose (handle);
        setError (error, "'" + path + "' uses an incompatible CLAP version "
                             + std::to_string (entry->clap_version.major) + "."
                             + std::to_string (entry->clap_version.minor));
        return nullptr;
    }
    if (entry->init == nullptr || entry->deinit == nullptr || entry->get_factory == nullptr)
    {
        ::dlclose (handle);
        setError (error, "'" + path + "' has an incomplete clap_entry");
        return nullptr;
    }

    {
        std::lock_guard<std::mutex> lock (entryMutex);
        auto& users = entryUsers();
        // The index operator inserts a zero count for a new handle, so a failed init must erase
        // it. A second load of the same file finds 1, skips init and raises the count to 2.
        // Holding the lock through init stops a parallel load from using an entry that is still
        // initialising.
        if (users[handle] == 0 && ! entry->init (path.c_str()))
        {
            users.erase (handle);
            ::dlclose (handle);
            setError (error, "'" + path + "': clap_entry.init failed");
            return nullptr;
        }
        ++users[handle];
    }

    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<PluginLibrary> library (new PluginLibrary());
    library->path = path;
    library->handle = handle;
    library->entry = entry;
    library->factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    return library;
}

PluginLibrary::~PluginLibrary()
{
    {
        std::lock_guard<std::mutex> lock (entryMutex);
        auto& users = entryUsers();
        // deinit has to come before dlclose, which may unmap its code. The dlclose below is not
        // tied to the count, since each object made its own dlopen call.
        if (--users[handle] == 0)
        {
            users.erase (handle);
            entry->deinit();
        }
    }
    ::dlclose (handle);
}

std::vector<Descriptor> PluginLibrary::getDescriptors() const
{
    std::vector<Descriptor> result;
    if (factory == nullptr || factory->get_plugin_count == nullptr || factory->get_plugin_descriptor == nullptr)
        return result;

    const auto count = factory->get_plugin_count (factory);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Null descriptors are skipped, so a position in the result can differ from the factory's
        // index.
        const auto* d = factory->get_plugin_descriptor (factory, i);
        if (d == nullptr)
            continue;
        result.push_back (describe (*d));
    }
    return result;
}

Descriptor PluginLibrary::describe (const clap_plugin_descriptor_t& d)
{
    Descriptor result;
    result.clapVersion = d.clap_version;
    result.id = safe (d.id);
    result.name = safe (d.name);
    result.vendor = safe (d.vendor);
    result.url = safe (d.url);
    result.manualUrl = safe (d.manual_url);
    result.supportUrl = safe (d.support_url);
    result.version = safe (d.version);
    result.description = safe (d.description);
    // The feature list ends at its first null pointer; a null list gives no features.
    for (auto* f = d.features; f != nullptr && *f != nullptr; ++f)
        result.features.emplace_back (*f);
    return result;
}

} // namespace corvex::host
