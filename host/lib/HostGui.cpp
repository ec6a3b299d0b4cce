// The host's gui extension and the calls into the plug-in's gui.

#include "PluginInstanceImpl.h"

namespace corvex::host
{

// Carries gui traffic in both directions. The host callbacks only note what the plug-in asks for,
// and whoever reads the requests has to resize or show the window. The gui functions look up the
// plug-in's extension on each call and forward to it, giving false or nothing when there is none.
// guiCreated pairs create with destroy; the other functions do not consult it, so keeping them
// between the two is up to the caller.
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
        // Refusals have a counter of their own and leave the last accepted size untouched.
        if (self.options.refuseGuiResize)
        {
            self.request ([] (HostRequests& r) { ++r.guiResizeRefused; });
            return false;
        }
        // Only the newest size is kept: requests for 400 x 300 and then 800 x 600 add two to the
        // count and leave 800 x 600. True means the request was accepted, not that the window
        // already has the size.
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
        // The argument saying whether the gui was destroyed is ignored and guiCreated stays set,
        // so guiDestroy still calls the plug-in's destroy, which CLAP expects as the
        // acknowledgement.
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
    // A second create without a destroy between is refused here and does not reach the plug-in.
    if (gui == nullptr || impl->guiCreated)
        return false;
    // After a failed create the flag stays false, so a later guiDestroy does nothing.
    impl->guiCreated = gui->create (impl->plugin, api, floating);
    return impl->guiCreated;
}

void PluginInstance::guiDestroy()
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    // This makes repeated calls harmless: the plug-in sees one destroy for each successful create.
    if (gui == nullptr || ! impl->guiCreated)
        return;
    gui->destroy (impl->plugin);
    impl->guiCreated = false;
}

bool PluginInstance::guiSetScale (double scale)
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    // False can mean that there is no gui or that the plug-in declined the scale.
    return gui != nullptr && gui->set_scale (impl->plugin, scale);
}

std::optional<PluginInstance::GuiSize> PluginInstance::guiGetSize() const
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    uint32_t width = 0, height = 0;
    if (gui == nullptr || ! gui->get_size (impl->plugin, &width, &height))
        return std::nullopt;
    return GuiSize { width, height };
}

bool PluginInstance::guiCanResize() const
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    return gui != nullptr && gui->can_resize (impl->plugin);
}

std::optional<GuiResizeHints> PluginInstance::guiGetResizeHints() const
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    // Zeroed first, so a hint the plug-in leaves unset reads as 0 or false.
    clap_gui_resize_hints_t hints {};
    if (gui == nullptr || ! gui->get_resize_hints (impl->plugin, &hints))
        return std::nullopt;
    return GuiResizeHints { hints.can_resize_horizontally, hints.can_resize_vertically, hints.preserve_aspect_ratio,
                            hints.aspect_ratio_width, hints.aspect_ratio_height };
}

std::optional<PluginInstance::GuiSize> PluginInstance::guiAdjustSize (uint32_t width, uint32_t height) const
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    // The plug-in rewrites these by-value parameters in place, so the caller's own numbers do not
    // change. Nothing is resized yet; the result is meant to be passed to guiSetSize.
    if (gui == nullptr || ! gui->adjust_size (impl->plugin, &width, &height))
        return std::nullopt;
    return GuiSize { width, height };
}

bool PluginInstance::guiSetSize (uint32_t width, uint32_t height)
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    return gui != nullptr && gui->set_size (impl->plugin, width, height);
}

namespace
{
clap_window_t x11Window (unsigned long window)
{
    // The window handle is a union in CLAP, and the api string tells the plug-in which member to
    // read.
    clap_window_t result {};
    result.api = CLAP_WINDOW_API_X11;
    result.x11 = window;
    return result;
}
} // namespace

bool PluginInstance::guiSetParent (unsigned long window)
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    // The struct lives only for this call, so the plug-in has to take the window id out of it
    // before returning.
    const auto clapWindow = x11Window (window);
    return gui != nullptr && gui->set_parent (impl->plugin, &clapWindow);
}

// Meant for a floating gui that stays above the given window, where guiSetParent embeds the gui
// inside it.
bool PluginInstance::guiSetTransient (unsigned long window)
{
    const auto* gui = impl->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
    const auto clapWindow = x11Window (window);
    return gui != nullptr && gui->set_transient (impl->plugin, &clapWindow);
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
