// The fds the plug-in asks the host to watch, polled by the main loop.

#include "PluginInstanceImpl.h"

#include <poll.h>

#include <algorithm>

namespace corvex::host
{

// Keeps the table of fds the plug-in wants watched and passes their readiness on to its on_fd.
// Registering, modifying and unregistering work only on the main thread and outside plug-in
// creation. pollFds takes a snapshot of the table under the mutex, then waits and calls back
// without it, so that on_fd may change the table itself.
const clap_host_posix_fd_support_t PluginInstance::Impl::hostPosixFdSupport {
    [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
    {
        auto& self = from (h);
        if (! self.checkCall ("posix-fd-support.register_fd", true) || fd < 0
            || self.refusedInInit ("posix-fd-support.register_fd"))
            return false;
        std::lock_guard<std::mutex> lock (self.mutex);
        // An fd that is already registered keeps its old flags and the call returns false;
        // changing them takes modify_fd.
        return self.fds.emplace (fd, flags).second;
    },
    [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
    {
        auto& self = from (h);
        if (! self.checkCall ("posix-fd-support.modify_fd", true))
            return false;
        std::lock_guard<std::mutex> lock (self.mutex);
        const auto it = self.fds.find (fd);
        if (it == self.fds.end())
            return false;
        it->second = flags;
        return true;
    },
    [] (const clap_host_t* h, int fd)
    {
        auto& self = from (h);
        if (! self.checkCall ("posix-fd-support.unregister_fd", true))
            return false;
        std::lock_guard<std::mutex> lock (self.mutex);
        return self.fds.erase (fd) > 0;
    }
};

// Returns the number of on_fd calls made, which can be lower than the number of ready fds.
int PluginInstance::Impl::pollFds (int timeoutMs)
{
    std::vector<pollfd> polled;
    {
        std::lock_guard<std::mutex> lock (mutex);
        for (const auto& [fd, flags] : fds)
        {
            // Errors and hang-ups need no bit here, as poll reports them unasked.
            short events = 0;
            if (flags & CLAP_POSIX_FD_READ)
                events |= POLLIN;
            if (flags & CLAP_POSIX_FD_WRITE)
                events |= POLLOUT;
            polled.push_back ({ fd, events, 0 });
        }
    }

    // With no fds this is a plain sleep of timeoutMs, and a negative timeout waits without limit.
    // A timeout (0) and a failed or interrupted poll (-1) both count as nothing ready.
    if (::poll (polled.empty() ? nullptr : polled.data(), (nfds_t) polled.size(), timeoutMs) <= 0)
        return 0;

    const auto* support = ext<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);
    int calls = 0;
    for (const auto& p : polled)
    {
        if (p.revents == 0)
            continue;
        // poll flags a closed fd again on every round, so each number is reported only once.
        if ((p.revents & POLLNVAL)
            && std::find (invalidFdsReported.begin(), invalidFdsReported.end(), p.fd) == invalidFdsReported.end())
        {
            invalidFdsReported.push_back (p.fd);
            addViolation ("fd " + std::to_string (p.fd) + " is registered but not open");
        }
        clap_posix_fd_flags_t flags = 0;
        // A hang-up also counts as readable, so the plug-in reads on and meets the end of the
        // data. POLLHUP alone gives READ and ERROR together.
        if (p.revents & (POLLIN | POLLHUP))
            flags |= CLAP_POSIX_FD_READ;
        if (p.revents & POLLOUT)
            flags |= CLAP_POSIX_FD_WRITE;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            flags |= CLAP_POSIX_FD_ERROR;

        // An earlier on_fd of this round may have unregistered this fd. The lock ends before the
        // call because the registration callbacks take the same mutex.
        bool stillRegistered;
        {
            std::lock_guard<std::mutex> lock (mutex);
            stillRegistered = fds.count (p.fd) > 0;
        }
        if (stillRegistered && plugin != nullptr && support != nullptr && support->on_fd != nullptr)
        {
            support->on_fd (plugin, p.fd, flags);
            ++calls;
        }
    }
    return calls;
}

std::vector<FdInfo> PluginInstance::getRegisteredFds() const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    std::vector<FdInfo> result;
    for (const auto& [fd, flags] : impl->fds)
        result.push_back ({ fd, flags });
    return result;
}

} // namespace corvex::host
