#pragma once

// A plug-in's editor embedded in an X11 window of the host's own, as a DAW
// shows it: the host makes a top-level window at the size the plug-in
// reports, hands it to set_parent, runs the main loop and follows the
// plug-in's resize requests.

#include "PluginInstance.h"
#include "PngFile.h"

#include <memory>
#include <optional>
#include <string>

namespace corvex::host
{

class EmbeddedEditor
{
public:
    using Size = PluginInstance::GuiSize;

    // Opens the X display (by name, or DISPLAY's when empty) and the editor
    // in a new window, at the host scale given. Null with *error set when
    // there is no display or the plug-in refuses a step. X errors are
    // logged, never fatal: a bare X server without a window manager answers
    // some requests with errors.
    static std::unique_ptr<EmbeddedEditor> open (PluginInstance& instance, double scale,
                                                 const std::string& displayName = {}, std::string* error = nullptr);
    ~EmbeddedEditor(); // hides and destroys the plug-in's gui, then the window

    EmbeddedEditor (const EmbeddedEditor&) = delete;
    EmbeddedEditor& operator= (const EmbeddedEditor&) = delete;

    // Runs the host's main loop (plug-in and X events) for about `milliseconds`.
    void run (int milliseconds);
    // Resizes the window as a user dragging its border would: the plug-in
    // adjusts the size, the window takes the adjusted one.
    bool resize (uint32_t width, uint32_t height);
    // Gives the open editor a new host scale (as when the window moves to
    // another screen); the window follows the size the plug-in asks for.
    bool setScale (double scale);

    // Runs the loop until the window's picture is drawn: each quarter of it
    // shows more than one colour, two more looks find it unchanged and,
    // when `before` is given, it differs from that. The milliseconds it
    // took, or nothing when `timeoutMs` passed first.
    std::optional<int> waitUntilDrawn (int timeoutMs, const RgbImage* before = nullptr);
    // Runs the loop until the window has the size; as above.
    std::optional<int> waitForSize (Size size, int timeoutMs);

    // A mouse click at a point of our window, sent to the plug-in's window
    // under it as the X server would (left or right button, one or two
    // clicks), followed by a short run of the loop. The pointer stays where
    // it is (see hover).
    enum class Button { left, right };
    void click (int x, int y, Button button = Button::left, int count = 1);
    // Moves the X server's pointer to a point of our window, as a user
    // pointing at something, followed by a short run of the loop. The real
    // pointer moves: meant for an X server of its own.
    void hover (int x, int y);

    Size getWindowSize() const;
    // The plug-in's window inside ours, if it made one.
    std::optional<Size> getEmbeddedSize() const;
    RgbImage screenshot() const;

private:
    EmbeddedEditor (PluginInstance& instance);
    void followResizeRequests();

    struct X11;
    PluginInstance& instance;
    std::unique_ptr<X11> x11;
    int resizeRequestsSeen = 0;
};

} // namespace corvex::host
