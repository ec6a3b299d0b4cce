#include "CorvexClapGui.h"

#include <cmath>
#include <cstring>

using namespace CorvexClapGuiSize;

CorvexClapGui::~CorvexClapGui()
{
    destroy();
}

bool CorvexClapGui::isApiSupported (const char* api, bool isFloating)
{
    return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! isFloating;
}

bool CorvexClapGui::create (juce::AudioProcessor& processorToUse, const char* api, bool isFloating)
{
    host.expectMainThread ("gui.create");
    if (! isApiSupported (api, isFloating) || editor != nullptr)
        return false;

    // The editor's timers and X11 input need the host's loop from now on.
    messageLoop.connect();

    editor = processorToUse.createEditorIfNeeded();
    if (editor == nullptr)
        return false;

    processor = &processorToUse;
    frame = std::make_unique<Frame>();
    frame->addAndMakeVisible (editor);
    editor->addComponentListener (this);
    applyScale();
    return true;
}

void CorvexClapGui::destroy()
{
    if (editor == nullptr)
        return;

    host.expectMainThread ("gui.destroy");

    // The editor closes its own menus and boxes; those of other instances'
    // editors stay open.
    editor->removeComponentListener (this);
    processor->editorBeingDeleted (editor);
    delete std::exchange (editor, nullptr);
    frame = nullptr;
    processor = nullptr;
}

double CorvexClapGui::platformScale() const
{
    // JUCE's own scale of the display the window is on (1 unless the
    // desktop asks for more); the host's scale already includes it.
    if (auto* peer = frame != nullptr ? frame->getPeer() : nullptr)
        return std::max (peer->getPlatformScaleFactor(), 0.01);
    return 1.0;
}

void CorvexClapGui::setFrameSize (Size newSize)
{
    size = newSize;
    const auto scale = platformScale();
    frame->setSize ((int) std::ceil (size.width / scale - 1.0e-9), (int) std::ceil (size.height / scale - 1.0e-9));
    editor->setTopLeftPosition (0, 0);
}

void CorvexClapGui::applyScale()
{
    if (editor == nullptr)
        return;

    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    editor->setScaleFactor ((float) (hostScale / platformScale()));
    setFrameSize ({ toPhysical (editor->getWidth(), hostScale), toPhysical (editor->getHeight(), hostScale) });
}

bool CorvexClapGui::setScale (double scale)
{
    host.expectMainThread ("gui.set_scale");
    if (! std::isfinite (scale) || scale <= 0.0 || scale > 8.0)
        return false;

    const auto shownSize = size;
    hostScale = scale;
    applyScale();

    // An open editor changes size in the host's window: the host is asked
    // to follow. One that keeps its size gets the editor fitted into it.
    if (frame != nullptr && frame->isOnDesktop() && ! (size == shownSize)
        && ! host.requestResize (size.width, size.height))
        fitInto (shownSize);
    return true;
}

bool CorvexClapGui::getSize (uint32_t& width, uint32_t& height) const
{
    host.expectMainThread ("gui.get_size");
    if (editor == nullptr)
        return false;

    width = size.width;
    height = size.height;
    return true;
}

bool CorvexClapGui::getResizeHints (clap_gui_resize_hints_t& hints) const
{
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;
    hints.preserve_aspect_ratio = true;
    hints.aspect_ratio_width = designWidth;
    hints.aspect_ratio_height = designHeight;
    return true;
}

bool CorvexClapGui::adjustSize (uint32_t& width, uint32_t& height) const
{
    host.expectMainThread ("gui.adjust_size");
    const auto adjusted = adjust ({ width, height }, hostScale);
    width = adjusted.width;
    height = adjusted.height;
    return true;
}

bool CorvexClapGui::setSize (uint32_t width, uint32_t height)
{
    host.expectMainThread ("gui.set_size");
    if (editor == nullptr)
        return false;

    // A size outside the limits or the aspect ratio gets the nearest one
    // that fits, and the host hears that its own was not applied.
    const Size wanted { width, height };
    return fitInto (wanted) == wanted;
}

Size CorvexClapGui::fitInto (Size hostSize)
{
    const auto adjusted = adjust (hostSize, hostScale);
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    editor->setSize (toLogical (adjusted.width, hostScale), toLogical (adjusted.height, hostScale));
    setFrameSize (adjusted);
    return adjusted;
}

bool CorvexClapGui::setParent (const clap_window_t& window)
{
    host.expectMainThread ("gui.set_parent");
    if (editor == nullptr || window.api == nullptr || std::strcmp (window.api, CLAP_WINDOW_API_X11) != 0
        || window.x11 == 0)
        return false;

    if (frame->isOnDesktop())
        frame->removeFromDesktop();

    frame->setVisible (true);
    frame->addToDesktop (0, reinterpret_cast<void*> (window.x11));

    // Without a usable X display JUCE makes a peer with no window at all.
    auto* peer = frame->getPeer();
    if (peer == nullptr || peer->getNativeHandle() == nullptr)
    {
        frame->removeFromDesktop();
        host.logMessage (CLAP_LOG_ERROR, "cannot open the editor: no usable X display");
        return false;
    }

    applyScale();
    return true;
}

bool CorvexClapGui::show()
{
    host.expectMainThread ("gui.show");
    if (frame == nullptr || ! frame->isOnDesktop())
        return false;

    frame->setVisible (true);
    return true;
}

bool CorvexClapGui::hide()
{
    host.expectMainThread ("gui.hide");
    if (frame == nullptr)
        return false;

    frame->setVisible (false);
    return true;
}

void CorvexClapGui::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized || resizingForHost)
        return;

    // The editor resized itself: the host's window follows, or the editor
    // goes back to the size the host holds.
    const Size wanted { toPhysical (editor->getWidth(), hostScale), toPhysical (editor->getHeight(), hostScale) };
    if (wanted == size)
        return;

    if (host.requestResize (wanted.width, wanted.height))
    {
        setFrameSize (wanted);
        return;
    }

    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    editor->setSize (toLogical (size.width, hostScale), toLogical (size.height, hostScale));
}
