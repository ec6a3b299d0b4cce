// The host's gui extension and the calls into the plug-in's gui.

#include "PluginInstanceImpl.h"

namespace corvex::host
{

const clap_host_gui_t PluginInstance::Impl::hostGui {
    [] (const clap_host_t* h)
    {
        auto& self = from (h);
        self.checkCall ("gui.resize_hints_changed", false);
        self.request ([] (HostRequests& r) { ++r.guiHintsChanged; });
    },
    [] (const clap_host_t* h, uint32_t width, uint32_t height)
    {
        auto& self = from (h);
        self.checkCall ("gui.request_resize", false);
        self.request ([=] (HostRequests& r) { ++r.guiResize; r.guiWidth = width; r.guiHeight = height; });
        return true;
    },
    [] (const clap_host_t* h)
    {
        auto& self = from (h);
        self.checkCall ("gui.request_show", false);
        self.request ([] (HostRequests& r) { ++r.guiShow; });
        return true;
    },
    [] (const clap_host_t* h)
    {
        auto& self = from (h);
        self.checkCall ("gui.request_hide", false);
        self.request ([] (HostRequests& r) { ++r.guiHide; });
        return true;
    },
    [] (const clap_host_t* h, bool)
    {
        auto& self = from (h);
        self.checkCall ("gui.closed", false);
        self.request ([] (HostRequests& r) { ++r.guiClosed; });
    }
};

bool PluginInstance::guiIsApiSupported (const char* api, bool floating) const
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    return gui != nullptr && gui->is_api_supported (impl->plugin, api, floating);
}

bool PluginInstance::guiCreate (const char* api, bool floating)
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    if (gui == nullptr || impl->guiCreated)
        return false;
    impl->guiCreated = gui->create (impl->plugin, api, floating);
    return impl->guiCreated;
}

void PluginInstance::guiDestroy()
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    if (gui == nullptr || ! impl->guiCreated)
        return;
    gui->destroy (impl->plugin);
    impl->guiCreated = false;
}

std::optional<std::pair<uint32_t, uint32_t>> PluginInstance::guiGetSize() const
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    uint32_t width = 0, height = 0;
    if (gui == nullptr || ! gui->get_size (impl->plugin, &width, &height))
        return std::nullopt;
    return std::make_pair (width, height);
}

bool PluginInstance::guiSetParent (unsigned long x11Window)
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    if (gui == nullptr)
        return false;
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = x11Window;
    return gui->set_parent (impl->plugin, &window);
}

bool PluginInstance::guiShow()
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    return gui != nullptr && gui->show (impl->plugin);
}

bool PluginInstance::guiHide()
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    return gui != nullptr && gui->hide (impl->plugin);
}

} // namespace corvex::host
