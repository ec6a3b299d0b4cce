/*
 * Runs the plugin's main window: it loads the skins, sets up the panel and keeps its widgets in
 * step with the processor's parameters. A timer polls the parameters through refreshControls,
 * while button, preset and lock callbacks act at once. Locks live in two places, in the widgets
 * and as a list of names in the processor; applyLockList carries them from the list to the widgets
 * and updateLockedParameterList goes the other way. A change of look recolours the skins in the
 * background, then rebuildPanel repeats the panel's set-up steps on the message thread.
 */
#include "editor/CorvexPluginWindow.h"

#include "editor/CorvexEditor.h"

namespace
{
    bool isOn (const juce::RangedAudioParameter& parameter)    { return parameter.getValue() >= 0.5f; }

    // Locks are matched by this name, so both directions must use it: the same limit of 50
    // characters then applies to stored and compared names.
    juce::String nameOf (const juce::RangedAudioParameter* parameter)
    {
        return parameter != nullptr ? parameter->getName (50) : juce::String();
    }
}

CorvexPluginWindow::CorvexPluginWindow (CorvexProcessor& p, CorvexEditor& e)
    : processor (p), editor (e)
{
    rememberedStates.fill (-1);

    loadingOverlay.setAlwaysOnTop (true);
    // Renderer and multisampling are set before attachTo, as JUCE requires of them.
    openGLContext.setRenderer (this);
    openGLContext.setMultisamplingEnabled (true);

    if (processor.accelerateGui)
        openGLContext.attachTo (*this);

    setSize (CorvexEditor::designWidth, CorvexEditor::designHeight);
    setOpaque (true);

    loadImages();
    initTopBar();
    initUI();
    initMorePopupMenu();

    morePopupMenu.setLookAndFeel (&processor.getLookAndFeel());
    logoMenu.setLookAndFeel (&processor.getLookAndFeel());

    startTimer (refreshTimer, refreshIntervalMs);

    for (auto* overlay : std::initializer_list<juce::Component*> { &aboutWindow, &notificationWindow, &loadingOverlay })
    {
        addChildComponent (*overlay);
        overlay->setBounds (getLocalBounds());
    }

    setLookAndFeel (&processor.getLookAndFeel());
}

CorvexPluginWindow::~CorvexPluginWindow()
{
    // The OpenGL renderer may be painting these very widgets: it stops first.
    openGLContext.detach();
    stopTimer (refreshTimer);
    stopTimer (lockBadgeTimer);

    setLookAndFeel (nullptr);
    morePopupMenu.setLookAndFeel (nullptr);
    logoMenu.setLookAndFeel (nullptr);
    // Only this editor's menus: other instances' editors keep theirs open.
    quartz::dismissMenusIn (editor);
}

//==============================================================================
void CorvexPluginWindow::buttonClicked (juce::Button* button)
{
    // The switches write their parameters themselves; only the mode decides
    // whether tempo sync is offered.
    if (button == &modeSwitch)
        updateDelaySyncVisibility();
}

void CorvexPluginWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &presetBox)
        return;

    // The box holds the preset's full path; its shown text is only the name.
    const auto path = presetBox.currentPresetText();
    if (path.isEmpty())
        return;

    processor.loadPreset (path);
    processor.requestEngineClear();
    refreshControls();
}

// In the first case the widget has already changed its own lock, so only the list is rebuilt. The
// other two change the widgets first, since lockAll stores nothing itself.
void CorvexPluginWindow::actionListenerCallback (const juce::String& message)
{
    if (message == quartz::ActionMessage::lockParameterUpdate)
    {
        updateLockedParameterList();
    }
    else if (message == quartz::ActionMessage::lockParameterAll)
    {
        lockAll (true);
        updateLockedParameterList();
    }
    else if (message == quartz::ActionMessage::unlockParameterAll)
    {
        lockAll (false);
        updateLockedParameterList();
    }
}

void CorvexPluginWindow::mouseDown (const juce::MouseEvent&)
{
    for (auto* knob : knobList)
        knob->hidePopup();
}

void CorvexPluginWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void CorvexPluginWindow::timerCallback (int timerId)
{
    if (timerId == refreshTimer)
    {
        refreshControls();
        refreshNoticeBadge();
    }
    else if (timerId == lockBadgeTimer)
    {
        applyLockList();
        stopTimer (lockBadgeTimer);
    }
}

//==============================================================================
void CorvexPluginWindow::refreshControls()
{
    for (auto* knob : knobList)
        knob->refreshFromParameter();
    for (auto* button : buttonList)
        button->refreshFromParameter();

    // Reads the mode switch's toggle state, so the buttons must be refreshed first.
    updateDelaySyncVisibility();
    updateLabelColours();
}

void CorvexPluginWindow::updateDelaySyncVisibility()
{
    // Tempo sync exists only in the "Modern" mode.
    delaySyncSwitch.setVisible (! modeSwitch.getToggleState());
}

void CorvexPluginWindow::setLabelColour (int slot, juce::Label* label, bool on, juce::Colour whenOn, juce::Colour whenOff)
{
    if (label != nullptr)
        label->setColour (juce::Label::textColourId, on ? whenOn : whenOff);

    // One remembered state per slot, noted even when there is no label, which is why initUI resets
    // the states whenever it makes new labels.
    rememberedStates[(size_t) slot] = on ? 1 : 0;
}

void CorvexPluginWindow::updateLabelColours()
{
    // Polled on every refresh tick, so only a slot whose state differs is coloured again.
    const auto changed = [this] (int slot, bool on) { return rememberedStates[(size_t) slot] != (on ? 1 : 0); };

    for (int tap = 0; tap < 8; ++tap)
    {
        // The slot number doubles as parameter index, so the first eight parameters must be Echo 1
        // to 4, then Swell 1 to 4.
        const auto on = isOn (processor.getParameter ((CorvexProcessor::ParameterIndex) tap));
        if (changed (tap, on))
            setLabelColour (tap, colourLabels[(size_t) tap], on, juce::Colour (onColour), juce::Colour (offColour));
    }

    // Each selector pair: the chosen word lit, the other plain.
    const struct { CorvexProcessor::ParameterIndex parameter; int offLabel, onLabel; } pairs[] = {
        { CorvexProcessor::mode, 8, 9 },      // "MODERN", "VINTAGE"
        { CorvexProcessor::stereo, 10, 11 },  // "MONO", "STEREO"
    };

    for (int i = 0; i < 2; ++i)
    {
        const auto& pair = pairs[i];
        const auto on = isOn (processor.getParameter (pair.parameter));
        // Checked once for the pair, because the first setLabelColour already updates the shared
        // slot. With mode at 1, slot 8 turns on: label 8, MODERN, goes plain and label 9, VINTAGE,
        // is lit.
        if (! changed (8 + i, on))
            continue;

        setLabelColour (8 + i, colourLabels[(size_t) pair.offLabel], on, juce::Colour (unselectedColour), juce::Colour (selectedColour));
        setLabelColour (8 + i, colourLabels[(size_t) pair.onLabel], on, juce::Colour (selectedColour), juce::Colour (unselectedColour));
    }

    const auto sendOn = isOn (processor.getParameter (CorvexProcessor::send));
    // State slots and label slots part ways here: state 8 is mode, 9 stereo and 10 send, while
    // label 10 is MONO and SEND is label 12.
    if (changed (10, sendOn))
        setLabelColour (10, colourLabels[12], sendOn, juce::Colour (selectedColour), juce::Colour (unselectedColour));
}

//==============================================================================
void CorvexPluginWindow::applyLockList()
{
    // Only sets locks; a name missing from the list leaves its widget as it is.
    const auto& locked = processor.getLockedParameters();

    for (auto* knob : knobList)
        if (knob->getParameter() != nullptr && locked.contains (nameOf (knob->getParameter())))
            knob->setLocked (true);

    for (auto* button : buttonList)
    {
        if (button->getParameter() == nullptr || ! locked.contains (nameOf (button->getParameter())))
            continue;

        button->setLocked (true);
        if (button->isLockable())
            button->getLockBadge().toFront (false);
    }
}

// Changes the widgets only, so the caller follows it with updateLockedParameterList to store the
// result.
void CorvexPluginWindow::lockAll (bool shouldLock)
{
    for (auto* knob : knobList)
        knob->setLocked (shouldLock);

    for (auto* button : buttonList)
    {
        // A button that cannot be unlocked by the user keeps its mark.
        if (! shouldLock && ! button->isLockable())
            continue;

        button->setLocked (shouldLock);
        if (shouldLock && button->isLockable())
            button->getLockBadge().toFront (false);
    }
}

void CorvexPluginWindow::updateLockedParameterList()
{
    juce::StringArray names;

    for (auto* knob : knobList)
        if (knob->getParameter() != nullptr && knob->isLockable() && knob->isLocked())
            names.add (nameOf (knob->getParameter()));

    // A locked button is listed even if it is not lockable, so the mark that lockAll leaves in
    // place also stays in the stored list.
    for (auto* button : buttonList)
        if (button->getParameter() != nullptr && button->isLocked())
            names.add (nameOf (button->getParameter()));

    processor.setLockedParameters (names);
}

//==============================================================================
void CorvexPluginWindow::updateGraphics()
{
    loadingOverlay.setVisible (true);
    loadingOverlay.toFront (false);
    loadingOverlay.startTimer (350);

    // The recolouring runs on the shared graphics thread; the widgets are
    // rebuilt afterwards on the message thread, and only while this window
    // still exists: the editor may close at any moment in between.
    juce::Component::SafePointer<CorvexPluginWindow> safeWindow (this);
    // Brightness and contrast are passed as they stand now, so a caller sets them in the processor
    // first.
    processor.getSharedData().startPass (processor.brightness, processor.contrast, [safeWindow]
    {
        juce::MessageManager::callAsync ([safeWindow]
        {
            if (auto* window = safeWindow.getComponent())
                window->rebuildPanel();
        });
    });
}

void CorvexPluginWindow::rebuildPanel()
{
    loadImages();
    initTopBar();
    initUI();
    // initUI reset the remembered states, so this pass gives the new labels their on or off
    // colours.
    refreshControls();

    loadingOverlay.stopTimer();
    loadingOverlay.setVisible (false);
}

void CorvexPluginWindow::loadImages()
{
    auto& shared = processor.getSharedData();

    for (int i = 0; i < quartz::SharedData::numSkins; ++i)
        skins[(size_t) i] = shared.getSkin (i);
}

// Returns the first exact match in list order, or null. ECHO and SWELL name both a heading and a
// fader; the heading wins because headingLabels is searched first.
quartz::QuartzLabel* CorvexPluginWindow::findLabel (const juce::String& text) const
{
    for (auto* list : { &headingLabels, &numeralLabels, &nameLabels, &scaleLabels, &selectorLabels })
        for (auto* label : *list)
            if (label->getText() == text)
                return label;

    return nullptr;
}

//==============================================================================
CorvexPluginWindow::Glyph::Glyph (bool withVertical) : vertical (withVertical)
{
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

void CorvexPluginWindow::Glyph::paint (juce::Graphics& g)
{
    // Engraved like the fader scales: a dark glyph would vanish in the well.
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colour (hover ? 0xffffa63b : 0xffa8a39a));
    g.drawLine (0.0f, h * 0.5f, w, h * 0.5f);

    // On the 8 x 8 box of the plus, both lines cross at 4, 4; without the second, the glyph is a
    // minus.
    if (vertical)
        g.drawLine (w * 0.5f, 0.0f, w * 0.5f, h);
}
