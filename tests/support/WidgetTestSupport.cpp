#include "support/WidgetTestSupport.h"

#include "support/TestEnvironment.h"

#include <dlfcn.h>

namespace corvex::test
{
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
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
    juce::Component::SafePointer<juce::Component> safeTarget (target);
    target->mouseDown (mouseEventAt (*target, local));

    if (safeTarget != nullptr)
        target->mouseUp (mouseEventAt (*target, local));
}

juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

bool writePicture (const juce::Image& image, const juce::String& relativePath)
{
    auto file = getTestOutputFolder().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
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
    static const bool installed = []
    {
        auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);

        if (library == nullptr)
            library = dlopen ("libX11.so.6", RTLD_LAZY);

        auto set = library != nullptr ? (SetErrorHandler) dlsym (library, "XSetErrorHandler") : nullptr;

        if (set != nullptr)
            set ([] (void*, void*) { return 0; });

        return set != nullptr;
    }();

    return installed;
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
}
}
