// Which thread the plug-in calls the host from, and the host's record of
// calls the CLAP rules do not allow.

#include "PluginInstanceImpl.h"

namespace corvex::host
{

// Decides which role the calling thread has and records calls that break the rules. The audio
// thread is a role, not a fixed thread: it is the stored thread id, and only while inAudioContext
// is set. The host callbacks ask checkCall and refusedInInit, which add a text to the violations
// under the mutex.
bool PluginInstance::Impl::isAudioThreadNow() const
{
    return inAudioContext.load() && audioThread.load() == std::this_thread::get_id();
}

bool PluginInstance::Impl::isMainThreadNow() const
{
    // The main thread loses its role while it processes audio, so no thread is both at once.
    return std::this_thread::get_id() == mainThread && ! isAudioThreadNow();
}

void PluginInstance::Impl::addViolation (const std::string& text)
{
    // Callers must not already hold this mutex.
    std::lock_guard<std::mutex> lock (mutex);
    violations.push_back (text);
}

bool PluginInstance::Impl::checkCall (const char* what, bool mainThreadOnly)
{
    // Tested first, so a call breaking both rules is recorded once.
    if (creating)
    {
        addViolation (std::string (what) + " called inside clap_plugin_factory.create_plugin");
        return false;
    }
    if (mainThreadOnly && ! isMainThreadNow())
    {
        addViolation (std::string (what) + " called off the main thread");
        return false;
    }
    return true;
}

// True means the caller must refuse the registration, which happens only during init and with the
// option set.
bool PluginInstance::Impl::refusedInInit (const char* what)
{
    if (! initialising || ! options.refuseTimersAndFdsInInit)
        return false;
    addViolation (std::string (what) + " called inside init, before the host knows the plug-in's support");
    return true;
}

const clap_host_thread_check_t PluginInstance::Impl::hostThreadCheck {
    [] (const clap_host_t* h) { return from (h).isMainThreadNow(); },
    [] (const clap_host_t* h) { return from (h).isAudioThreadNow(); }
};

std::vector<std::string> PluginInstance::getThreadViolations() const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    return impl->violations;
}

} // namespace corvex::host
