/*
 * Hosts a plug-in's X11 editor inside a window on an X connection of the host's own, and lets a
 * caller resize, click, hover over and photograph it. Opening follows a fixed order: create the
 * editor, scale it, ask its size, make and map the window, set the parent, show. After that, time
 * passes for the plug-in only inside run(), which alternates between pumping the instance,
 * emptying the X queue and following resize requests. The other actions therefore end in run(),
 * and the waiting methods call it between looks. Both sides change the window's size, so it is
 * read back from the server rather than remembered.
 */
#include "EmbeddedEditor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <tuple>

namespace corvex::host
{

namespace
{
// Each kind of error once: a plug-in without a window manager to talk to
// repeats the same few at every opening.
int logXError (Display* display, XErrorEvent* event)
{
    // Kept for the life of the process, so a kind of error printed for one editor stays silent for
    // later ones too.
    static std::set<std::tuple<int, int, int>> seen;
    if (! seen.insert ({ event->error_code, event->request_code, event->minor_code }).second)
        return 0;

    // XGetErrorText is allowed here because it sends no request; an Xlib error handler must not
    // call anything that does.
    char text[256] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::fprintf (stderr, "corvex-host: X error ignored: %s (request %d.%d)\n", text, (int) event->request_code,
                  (int) event->minor_code);
    // Xlib ignores the value. What counts is returning at all, since its default handler would end
    // the process.
    return 0;
}

// The channel of a pixel value under a visual's mask, as 8 bits.
uint32_t channel (unsigned long pixel, unsigned long mask)
{
    // Without a set bit the loop below would never find where the mask starts.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    // The channel's largest value, used to stretch it to 0..255. With mask 0xF800 and pixel
    // 0x8000, shift is 11, maximum 31 and the value 16, giving 16 * 255 / 31 = 131.
    const auto maximum = mask >> shift;
    return (uint32_t) (((pixel & mask) >> shift) * 255 / maximum);
}

// A window not yet drawn, or only partly, shows one colour (its
// background) over at least a quarter of it.
bool eachQuarterHasDetail (const RgbImage& picture)
{
    // Smaller pictures would have quarters without a single pixel.
    if (picture.width < 2 || picture.height < 2)
        return false;
    // Rounded down, so an odd size leaves its last column or row out: a width of 101 is looked at
    // as 0..49 and 50..99.
    const uint32_t halfWidth = picture.width / 2, halfHeight = picture.height / 2;
    for (const uint32_t left : { 0u, halfWidth })
        for (const uint32_t top : { 0u, halfHeight })
        {
            const auto first = picture.pixel (left, top);
            bool detail = false;
            // Both loops stop at the first pixel that differs from the quarter's corner, so only a
            // plain quarter is read to its end.
            for (uint32_t y = top; y < top + halfHeight && ! detail; ++y)
                for (uint32_t x = left; x < left + halfWidth && ! detail; ++x)
                    detail = picture.pixel (x, y) != first;
            if (! detail)
                return false;
        }
    return true;
}

bool samePicture (const RgbImage& a, const RgbImage& b)
{
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

using Clock = std::chrono::steady_clock;

int millisecondsSince (Clock::time_point start)
{
    return (int) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}
} // namespace

// Owns the connection and the window. The window must go first, as destroying it needs the open
// connection; either may still be unset when opening fails early.
struct EmbeddedEditor::X11
{
    Display* display = nullptr;
    Window window = 0;

    ~X11()
    {
        if (window != 0)
            XDestroyWindow (display, window);
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

EmbeddedEditor::EmbeddedEditor (PluginInstance& instanceToUse) : instance (instanceToUse), x11 (std::make_unique<X11>()) {}

EmbeddedEditor::~EmbeddedEditor()
{
    // As a DAW closing the editor's window: hidden first, then destroyed.
    instance.guiHide();
    // The x11 member is destroyed only after this body, so the plug-in lets go of its editor while
    // the parent window still exists.
    instance.guiDestroy();
    instance.pump (0);
}

// Returns a shown editor, or null with the reason in error if the caller passed one. A refused
// scale or a failed show is only reported on stderr, and opening goes on.
std::unique_ptr<EmbeddedEditor> EmbeddedEditor::open (PluginInstance& instance, double scale,
                                                      const std::string& displayName, std::string* error)
{
    const auto fail = [error] (const std::string& message)
    {
        if (error != nullptr)
            *error = message;
        return nullptr;
    };

    // Process-wide, so it covers the plug-in's own X connection too.
    XSetErrorHandler (&logXError);

    // From here on a failed return destroys this object, and with it whatever window and
    // connection exist by then.
    std::unique_ptr<EmbeddedEditor> editor (new EmbeddedEditor (instance));
    auto& x = *editor->x11;
    x.display = XOpenDisplay (displayName.empty() ? nullptr : displayName.c_str());
    if (x.display == nullptr)
        return fail (displayName.empty() ? "cannot open the X display (is DISPLAY set?)"
                                         : "cannot open the X display '" + displayName + "'");

    // Whatever the plug-in set up after init comes first, as in a DAW.
    instance.pump (0);
    if (! instance.guiIsApiSupported ("x11", false))
        return fail ("the plug-in has no embedded X11 editor");
    if (! instance.guiCreate ("x11", false))
        return fail ("the plug-in could not create its editor");
    // Requests counted up to now are taken as seen, since the size asked for below sets the
    // window's first size. Only later ones make followResizeRequests() act.
    editor->resizeRequestsSeen = instance.getRequests().guiResize;
    if (! instance.guiSetScale (scale))
        std::fprintf (stderr, "corvex-host: the plug-in ignored the scale %g\n", scale);

    // Asked after the scale is set, because the scale can change the answer. A zero side is
    // refused here, as X cannot create such a window.
    const auto size = instance.guiGetSize();
    if (! size || size->first == 0 || size->second == 0)
        return fail ("the plug-in reported no editor size");

    const int screen = DefaultScreen (x.display);
    x.window = XCreateSimpleWindow (x.display, RootWindow (x.display, screen), 0, 0, size->first, size->second, 0,
                                    BlackPixel (x.display, screen), BlackPixel (x.display, screen));
    XStoreName (x.display, x.window, "corvex-host");
    // Off-screen contents of its own, so a screenshot shows this window
    // even where others (another host's, say) overlap it.
    int eventBase = 0, errorBase = 0;
    if (XCompositeQueryExtension (x.display, &eventBase, &errorBase))
        XCompositeRedirectWindow (x.display, x.window, CompositeRedirectAutomatic);
    XSelectInput (x.display, x.window, StructureNotifyMask);
    XMapWindow (x.display, x.window);
    // The plug-in may use another X connection, so the server must have the window before its ID
    // is handed over; a request still in this connection's buffer would leave that ID unknown.
    XSync (x.display, False);

    if (! instance.guiSetParent (x.window))
        return fail ("the plug-in refused the host's window (set_parent failed)");
    if (! instance.guiShow())
        std::fprintf (stderr, "corvex-host: the plug-in's show failed\n");
    editor->run (0);
    return editor;
}

// Makes at least one full pass, because the deadline is checked at the end: run (0) pumps once,
// empties the queue and follows a pending resize.
void EmbeddedEditor::run (int milliseconds)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (milliseconds);
    for (;;)
    {
        // Short turns of at most 10 keep X events and resize requests from waiting for the whole
        // duration.
        instance.pump (std::min (milliseconds, 10));
        while (XPending (x11->display) > 0)
        {
            // Events are taken off and dropped, which keeps the queue from growing; nothing here
            // acts on them.
            XEvent event;
            XNextEvent (x11->display, &event);
        }
        followResizeRequests();
        XSync (x11->display, False);
        if (Clock::now() >= deadline)
            break;
    }
}

void EmbeddedEditor::followResizeRequests()
{
    const auto requests = instance.getRequests();
    // The counter tells a new request from one already followed. If it went from 3 to 5 since the
    // last pass, the window is resized once, to the width and height now recorded.
    if (requests.guiResize == resizeRequestsSeen)
        return;

    resizeRequestsSeen = requests.guiResize;
    XResizeWindow (x11->display, x11->window, requests.guiWidth, requests.guiHeight);
    instance.guiSetSize (requests.guiWidth, requests.guiHeight);
}

// Offers the plug-in a size, which it may first adjust. False means it either gave no adjusted
// size, leaving the window alone, or did not take the adjusted one.
bool EmbeddedEditor::resize (uint32_t width, uint32_t height)
{
    const auto adjusted = instance.guiAdjustSize (width, height);
    if (! adjusted)
        return false;

    const bool taken = instance.guiSetSize (adjusted->first, adjusted->second);
    // A plug-in that did not take the size has the last word on its own.
    const auto size = taken ? adjusted : instance.guiGetSize();
    if (size)
        XResizeWindow (x11->display, x11->window, size->first, size->second);
    run (0);
    return taken;
}

bool EmbeddedEditor::setScale (double scale)
{
    const bool taken = instance.guiSetScale (scale);
    // One pass, so that a resize the plug-in requests in answer to the scale reaches the window
    // before returning.
    run (0);
    return taken;
}

// Waits for a picture with detail in each quarter that holds still, and returns the milliseconds
// taken or nothing on timeout. Pass before to also rule out the old picture, for instance after a
// change of scale.
std::optional<int> EmbeddedEditor::waitUntilDrawn (int timeoutMs, const RgbImage* before)
{
    const auto start = Clock::now();
    RgbImage previous;
    int unchangedLooks = 0;
    while (millisecondsSince (start) < timeoutMs)
    {
        run (40);
        auto picture = screenshot();
        const bool drawn = eachQuarterHasDetail (picture) && (before == nullptr || ! samePicture (picture, *before));
        // Two unchanged looks mean three equal pictures in a row, so the earliest success comes
        // after three runs of 40 ms. Any change or undrawn picture starts the count again.
        unchangedLooks = drawn && samePicture (picture, previous) ? unchangedLooks + 1 : 0;
        if (unchangedLooks == 2)
            return millisecondsSince (start);
        previous = std::move (picture);
    }
    return std::nullopt;
}

std::optional<int> EmbeddedEditor::waitForSize (Size size, int timeoutMs)
{
    const auto start = Clock::now();
    for (;;)
    {
        // Looked at before the timeout, so even a timeout of 0 succeeds if the size is already
        // right.
        if (getWindowSize() == size)
            return millisecondsSince (start);
        if (millisecondsSince (start) >= timeoutMs)
            return std::nullopt;
        run (20);
    }
}

void EmbeddedEditor::click (int x, int y, Button button, int count)
{
    auto* display = x11->display;

    // The deepest window under the point gets the events, in its own coordinates.
    Window target = x11->window, child = 0;
    int localX = x, localY = y;
    for (;;)
    {
        int childX = 0, childY = 0;
        // Translates from the outer window each time and reports in child the target's own child
        // under the point. No child means the target is the deepest; x and y stay relative to the
        // outer window.
        if (! XTranslateCoordinates (display, x11->window, target, x, y, &childX, &childY, &child))
            return;
        localX = childX;
        localY = childY;
        if (child == 0)
            break;
        target = child;
    }

    const unsigned int number = button == Button::left ? Button1 : Button3;
    const unsigned int mask = button == Button::left ? Button1Mask : Button3Mask;
    // Shared by all clicks, so event times keep rising from one call to the next and a plug-in can
    // measure the gap between presses.
    static const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        for (const bool press : { true, false })
        {
            XEvent event {};
            auto& b = event.xbutton;
            b.type = press ? ButtonPress : ButtonRelease;
            b.display = display;
            b.window = target;
            b.root = DefaultRootWindow (display);
            b.time = (Time) std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
            b.x = localX;
            b.y = localY;
            b.x_root = x;
            b.y_root = y;
            // X gives the button state from just before the event: nothing held at a press, this
            // button held at its release.
            b.state = press ? 0 : mask;
            b.button = number;
            b.same_screen = True;
            // Propagation is on, so if no client selected button events on the target, the event
            // goes up to an ancestor that did.
            XSendEvent (display, target, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
            XFlush (display);
            // Lets the plug-in handle each event before the next. With count 2 the presses are
            // roughly 60 ms apart.
            run (30);
        }
    run (100);
}

void EmbeddedEditor::hover (int x, int y)
{
    // Moves the display's real pointer, from wherever it is, to a point relative to the window;
    // the server then produces the motion events itself.
    XWarpPointer (x11->display, None, x11->window, 0, 0, 0, 0, x, y);
    XFlush (x11->display);
    run (100);
}

EmbeddedEditor::Size EmbeddedEditor::getWindowSize() const
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (x11->display, x11->window, &attributes);
    return { (uint32_t) attributes.width, (uint32_t) attributes.height };
}

// Size of the window the plug-in put into ours, or nothing while there is none. The first child
// listed is the lowest in stacking order.
std::optional<EmbeddedEditor::Size> EmbeddedEditor::getEmbeddedSize() const
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (x11->display, x11->window, &root, &parent, &children, &count) == 0)
        return std::nullopt;

    std::optional<Size> result;
    if (count > 0)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (x11->display, children[0], &attributes);
        result = Size { (uint32_t) attributes.width, (uint32_t) attributes.height };
    }
    if (children != nullptr)
        XFree (children);
    return result;
}

RgbImage EmbeddedEditor::screenshot() const
{
    const auto size = getWindowSize();
    RgbImage picture (size.first, size.second);
    // The embedded window is an inferior of ours of the same depth, so its
    // pixels are part of ours (and of our off-screen contents).
    auto* image = XGetImage (x11->display, x11->window, 0, 0, size.first, size.second, AllPlanes, ZPixmap);
    // The server refuses, for example, a window that is not viewable; the caller then gets a
    // default-constructed picture.
    if (image == nullptr)
        return {};

    for (uint32_t y = 0; y < size.second; ++y)
        for (uint32_t x = 0; x < size.first; ++x)
        {
            const auto value = XGetPixel (image, (int) x, (int) y);
            // Packed as 0xRRGGBB, with the masks taken from the image so that the visual's channel
            // order and depth do not matter.
            picture.setPixel (x, y, channel (value, image->red_mask) << 16 | channel (value, image->green_mask) << 8
                                        | channel (value, image->blue_mask));
        }
    XDestroyImage (image);
    return picture;
}

} // namespace corvex::host
