#pragma once

#include "ClapExtensions.h"

#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>

/** The host as one plug-in instance sees it: the clap_host_t and the host
    extensions it offers (each may be null), plus thread checks that log
    instead of failing, so a careless host never crashes the plug-in.
*/
class CorvexClapHost
{
public:
    explicit CorvexClapHost (const clap_host_t* hostToUse) : host (hostToUse) {}

    // Reads the host's extensions. CLAP allows this from init onwards only.
    void queryExtensions();

    const clap_host_t* get() const noexcept { return host; }

    const clap_host_log_t* log = nullptr;
    const clap_host_thread_check_t* threadCheck = nullptr;
    const clap_host_params_t* params = nullptr;
    const clap_host_timer_support_t* timerSupport = nullptr;
    const clap_host_posix_fd_support_t* posixFdSupport = nullptr;
    const clap_host_gui_t* gui = nullptr;

    // Logs (without allocating) when the host called `call` from the wrong thread.
    void expectMainThread (const char* call) const;
    void expectAudioThread (const char* call) const;

    void logMessage (clap_log_severity severity, const char* message) const;

    // Requests to the host; each is skipped when the host lacks the extension.
    void requestCallback() const;
    void requestParamsFlush() const; // never from the audio thread
    void rescanParamValues() const;  // main thread
    // True when the host takes the editor's new size (physical pixels).
    bool requestResize (uint32_t width, uint32_t height) const;

private:
    template <typename Extension>
    const Extension* query (const char* id) const;

    const clap_host_t* host = nullptr;
};
