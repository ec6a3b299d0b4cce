/*
 * Lets widget tests send clicks straight to components, paint them into images and open real
 * windows on an X display. Clicks and snapshots call the component directly and need no window.
 * For windows, openDisplayForFocusedWindows first settles which X server DISPLAY names, then hands
 * over to openDisplayForDesktopWindows, which opens the display through JUCE and replaces the Xlib
 * error handler. That order matters because JUCE keeps its first connection.
 */
#include "support/WidgetTestSupport.h"

#include "support/PrivateXServer.h"
#include "support/TestEnvironment.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace corvex::test
{
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    // Current and mouse-down position and time are the same, with one click and no drag, so a
    // handler sees a plain single click.
    return { juce::Desktop::getInstance().getMainMouseSource(), position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false };
}

void clickAt (juce::Component& root, juce::Point<int> position)
{
    auto* target = root.getComponentAt (position);

    if (target == nullptr)
        return;

    const auto local = target->getLocalPoint (&root, position).toFloat();
    // mouseDown may delete the target, for instance a button that closes its own panel; the safe
    // pointer then turns null and mouseUp is left out.
    juce::Component::SafePointer<juce::Component> safeTarget (target);
    target->mouseDown (mouseEventAt (*target, local));

    if (safeTarget != nullptr)
        target->mouseUp (mouseEventAt (*target, local));
}

juce::Image snapshotOf (juce::Component& component)
{
    // At scale 1.0 one image pixel stands for one component unit, so tests can read pixels at
    // component coordinates.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

bool writePicture (const juce::Image& image, const juce::String& relativePath)
{
    auto file = getTestOutputFolder().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an older picture has to go first.
    file.deleteFile();

    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

bool openDisplayForDesktopWindows()
{
    if (juce::String (std::getenv ("DISPLAY")).isEmpty()
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;

    // Xlib is loaded at run time by JUCE; take the same library.
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    // Runs once per process, and only after a display was found: an early return above leaves it
    // for a later call.
    static const bool installed = []
    {
        auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);

        if (library == nullptr)
            library = dlopen ("libX11.so.6", RTLD_LAZY);

        auto set = library != nullptr ? (SetErrorHandler) dlsym (library, "XSetErrorHandler") : nullptr;

        // Xlib's default handler ends the process on a protocol error; this one ignores it. The
        // handler is process-wide.
        if (set != nullptr)
            set ([] (void*, void*) { return 0; });

        return set != nullptr;
    }();

    return installed;
}

namespace
{
// True once the process holds a connection to a local X server. JUCE opens
// its display on first use and keeps it: from then on DISPLAY is not read.
bool connectedToAnXServer()
{
    std::error_code error;

    // With the error code overload an unreadable folder gives an empty loop, and so false, instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd", error))
    {
        sockaddr_un peer {};
        auto length = (socklen_t) sizeof (peer);
        const int fd = std::atoi (entry.path().filename().c_str());

        // Skips descriptors that are not connected sockets, other socket families, and peers
        // without a name, whose length ends before sun_path.
        if (getpeername (fd, reinterpret_cast<sockaddr*> (&peer), &length) != 0 || peer.sun_family != AF_UNIX
            || length <= offsetof (sockaddr_un, sun_path))
            continue;

        // Xlib connects to the abstract name (a leading zero byte) or to the path.
        const std::string_view name (peer.sun_path, length - offsetof (sockaddr_un, sun_path));
        if (name.find (".X11-unix/X") != std::string_view::npos)
            return true;
    }

    return false;
}
}

bool openDisplayForFocusedWindows()
{
    // DISPLAY decides only until JUCE has connected.
    static std::once_flag once;
    std::call_once (once, []
    {
        if (connectedToAnXServer())
            return;

        // Being static, the server outlives this call and is stopped by its destructor at normal
        // process exit.
        static PrivateXServer server;

        // An empty name means no server came up; DISPLAY then stays as it was.
        if (! server.getDisplayName().empty())
            setenv ("DISPLAY", server.getDisplayName().c_str(), 1);
    });

    return openDisplayForDesktopWindows();
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    // Channels are widened to int before subtracting, so differences may be negative: red 10
    // against 14 and green 20 against 18 give 4.
    return juce::jmax (std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
}
}
