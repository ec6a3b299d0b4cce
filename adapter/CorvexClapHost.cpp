/*
 * Looks up the host's extensions once and turns every later request into a call that tolerates
 * their absence. queryExtensions() fills the public pointers and resets incomplete tables to null,
 * so the other methods test only the table pointer before calling through it. Until it has run,
 * the pointers are null: requests that need an extension do nothing or return false, and the
 * thread checks pass silently.
 */
#include "CorvexClapHost.h"

#include <cstdio>

template <typename Extension>
const Extension* CorvexClapHost::query (const char* id) const
{
    // Covers a host without extension lookup too: every pointer then stays null.
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;

    return static_cast<const Extension*> (host->get_extension (host, id));
}

void CorvexClapHost::queryExtensions()
{
    log = query<clap_host_log_t> (CLAP_EXT_LOG);
    threadCheck = query<clap_host_thread_check_t> (CLAP_EXT_THREAD_CHECK);
    params = query<clap_host_params_t> (CLAP_EXT_PARAMS);
    timerSupport = query<clap_host_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    posixFdSupport = query<clap_host_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);
    gui = query<clap_host_gui_t> (CLAP_EXT_GUI);

    // An extension with a missing function is as good as none.
    if (log != nullptr && log->log == nullptr)
        log = nullptr;
    // Both functions are required, because expectMainThread() and expectAudioThread() each call
    // one of them after testing only the table.
    if (threadCheck != nullptr && (threadCheck->is_main_thread == nullptr || threadCheck->is_audio_thread == nullptr))
        threadCheck = nullptr;
    if (params != nullptr && (params->rescan == nullptr || params->request_flush == nullptr))
        params = nullptr;
    if (timerSupport != nullptr && (timerSupport->register_timer == nullptr || timerSupport->unregister_timer == nullptr))
        timerSupport = nullptr;
    // modify_fd is not tested here, so check it before any new code calls it.
    if (posixFdSupport != nullptr && (posixFdSupport->register_fd == nullptr || posixFdSupport->unregister_fd == nullptr))
        posixFdSupport = nullptr;
    if (gui != nullptr && gui->request_resize == nullptr)
        gui = nullptr;
}

void CorvexClapHost::expectMainThread (const char* call) const
{
    if (threadCheck == nullptr || threadCheck->is_main_thread (host))
        return;

    char text[256];
    // The stack buffer avoids the heap, which matters on the audio thread; snprintf cuts a longer
    // text to 255 characters and terminates it.
    std::snprintf (text, sizeof (text), "%s called off the main thread", call);
    logMessage (CLAP_LOG_HOST_MISBEHAVING, text);
}

void CorvexClapHost::expectAudioThread (const char* call) const
{
    if (threadCheck == nullptr || threadCheck->is_audio_thread (host))
        return;

    char text[256];
    std::snprintf (text, sizeof (text), "%s called off the audio thread", call);
    logMessage (CLAP_LOG_HOST_MISBEHAVING, text);
}

void CorvexClapHost::logMessage (clap_log_severity severity, const char* message) const
{
    if (log != nullptr)
        log->log (host, severity, message);
}

void CorvexClapHost::requestCallback() const
{
    if (host != nullptr && host->request_callback != nullptr)
        host->request_callback (host);
}

void CorvexClapHost::requestParamsFlush() const
{
    // CLAP forbids request_flush on the audio thread. If the host has no thread check the thread
    // is unknown, and the request goes out.
    if (params != nullptr && ! (threadCheck != nullptr && threadCheck->is_audio_thread (host)))
        params->request_flush (host);
}

void CorvexClapHost::rescanParamValues() const
{
    if (params != nullptr)
        params->rescan (host, CLAP_PARAM_RESCAN_VALUES);
}

bool CorvexClapHost::requestResize (uint32_t width, uint32_t height) const
{
    // A host without the gui extension counts as refusing, which makes CorvexClapGui return the
    // editor to the size the host holds.
    return gui != nullptr && gui->request_resize (host, width, height);
}
