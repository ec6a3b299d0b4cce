// The options menu behind the top bar's Options button, rebuilt from the
// processor's present settings every time it is shown. What only the window
// can do, the menu asks of it here; every action first checks that the
// window still exists.

#include "editor/CorvexEditor.h"
#include "editor/CorvexOptionsMenu.h"
#include "editor/CorvexPluginWindow.h"

void CorvexPluginWindow::initMorePopupMenu()
{
    juce::Component::SafePointer<CorvexPluginWindow> safeWindow (this);
    auto withWindow = [safeWindow] (auto action)
    {
        return [safeWindow, action] (auto... arguments)
        {
            if (auto* window = safeWindow.getComponent())
                action (*window, arguments...);
        };
    };

    CorvexOptionsMenu::WindowActions actions;
    actions.updateGraphics = withWindow ([] (CorvexPluginWindow& w) { w.updateGraphics(); });
    actions.setEditorSize = withWindow ([] (CorvexPluginWindow& w, int width, int height) { w.editor.setSize (width, height); });
    actions.setOpenGLAcceleration = withWindow ([] (CorvexPluginWindow& w, bool on)
    {
        if (on)
            w.openGLContext.attachTo (w);
        else
            w.openGLContext.detach();
    });
    actions.setLeftHandedMouse = withWindow ([] (CorvexPluginWindow& w, bool on)
    {
        for (auto* knob : w.knobList)
            knob->setLeftHanded (on);
        for (auto* button : w.buttonList)
            button->setLeftHanded (on);
    });
    actions.showAbout = withWindow ([] (CorvexPluginWindow& w) { w.aboutWindow.showAbout (1); });
    actions.openInBrowser = desktop.openInBrowser;
    actions.copyText = [] (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); };
    actions.pasteText = [] { return juce::SystemClipboard::getTextFromClipboard(); };

    morePopupMenu = CorvexOptionsMenu::build (processor, *this, actions);
    morePopupMenu.setLookAndFeel (&processor.getLookAndFeel());
}
