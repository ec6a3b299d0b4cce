// The panel of the main window: every control of the effect on the fixed
// 850 x 670 design, at the positions of editor/CorvexPanelLayout.h, which
// the background skin is drawn around.

#include "editor/CorvexPanelLayout.h"
#include "editor/CorvexPluginWindow.h"

namespace
{
    namespace layout = corvex::layout;
    using Index = CorvexProcessor::ParameterIndex;
    using Skin = quartz::SharedData::SkinIndex;

    juce::Rectangle<int> toRectangle (const layout::Box& box)   { return { box.x, box.y, box.w, box.h }; }

    // Both strips given to attachKnob, the fader's and the bare knob's, are cut by this one count,
    // so a redrawn strip must keep 129 frames or change together with the other.
    constexpr int filmStripFrames = 129;
    constexpr float bubbleFade = 0.94f;

    // The panel's type: bold words for what a control is, a quieter face for scale ends.
    juce::Font nameFont()       { return quartz::kitFont (12.0f, true).withExtraKerningFactor (0.02f); }
    juce::Font numeralFont()    { return quartz::kitFont (11.0f, true).withExtraKerningFactor (0.08f); }
    juce::Font scaleFont()      { return quartz::kitFont (11.0f, false); }
    juce::Font tabFont()        { return quartz::kitFont (9.5f, true).withExtraKerningFactor (0.18f); }

    const juce::Colour nameColour (0xffd2d2d2), scaleColour (0xff9b968d), tabColour (0xffa49f96);
}

// Runs from the constructor and again from rebuildPanel, each time after loadImages, whose skins
// it hands to the controls. The order matters: the place and attach steps fill knobList and
// buttonList, which the set-up steps and applyLockList then walk.
void CorvexPluginWindow::initUI()
{
    // A rebuild starts from nothing: no doubled labels, every colour set again.
    for (auto* list : { &headingLabels, &numeralLabels, &nameLabels, &scaleLabels, &selectorLabels })
        list->clear();
    // These pointers do not own the labels just deleted, so they are cleared before anything can
    // colour a dead label.
    colourLabels.fill (nullptr);
    // -1 is neither off nor on, so the next updateLabelColours sees its slots as changed and
    // colours them.
    rememberedStates.fill (-1);

    // The product's badge between the tap rows; it lets clicks through.
    productImage.setImage (skins[(size_t) Skin::productNameSkin], juce::RectanglePlacement::stretchToFit);
    productImage.setBounds (toRectangle (layout::productImage));
    productImage.setAlpha (0.98f);
    productImage.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (productImage);

    placeTapSwitches();
    attachFaders();
    placeDelayRow();
    setUpKnobs();
    setUpButtons();
    // Attaching a knob cleared its lock: the stored locks hold again before
    // anything (the randomizer, a lock change) can read the widgets.
    applyLockList();
    // The labels made next are added in front of the existing children; the delayed applyLockList
    // raises the badges of locked buttons once more.
    startTimer (lockBadgeTimer, lockBadgeDelayMs);
    createLabels();
}

// Binds one button to its parameter and notes it in buttonList, through which listeners, refreshes
// and locks reach it. Only the corner of the box is used here, not its width and height.
void CorvexPluginWindow::placeSwitch (quartz::QuartzButton& button, Index index, int offSkin, int onSkin,
                                      juce::Rectangle<int> box)
{
    // In the window before it is placed, so its lock badge lands in the window.
    addAndMakeVisible (button);
    button.setScale (layout::skinScale);
    button.placeButton (&processor.getParameter (index), skins[(size_t) offSkin], skins[(size_t) onSkin], box.getX(), box.getY());
    buttonList.push_back (&button);
}

// The same for sliders: knobs and faders differ only in parameter, strip, box and drag style. Here
// too only the corner of the box is passed on.
void CorvexPluginWindow::attachKnob (quartz::QuartzKnob& knob, Index index, int skin, juce::Rectangle<int> box,
                                     juce::Slider::SliderStyle style)
{
    addAndMakeVisible (knob);
    knob.attachParameter (&processor.getParameter (index), skins[(size_t) skin], filmStripFrames, false,
                          box.getX(), box.getY(), quartz::QuartzKnob::bubbleDisplay, style);
    knobList.push_back (&knob);
}

void CorvexPluginWindow::placeTapSwitches()
{
    // Needs echo1 to echo4 to be consecutive in ParameterIndex, as tap is simply added; the swell
    // loop needs the same of its four.
    for (int tap = 0; tap < layout::numTaps; ++tap)
        placeSwitch (echoSwitches[(size_t) tap], (Index) (CorvexProcessor::echo1 + tap), Skin::buttonOffSkin,
                     Skin::buttonOnSkin, toRectangle (layout::echoSwitch (tap)));

    for (int tap = 0; tap < layout::numTaps; ++tap)
        placeSwitch (swellSwitches[(size_t) tap], (Index) (CorvexProcessor::swell1 + tap), Skin::buttonOffSkin,
                     Skin::buttonOnSkin, toRectangle (layout::swellSwitch (tap)));
}

void CorvexPluginWindow::attachFaders()
{
    // The parameters from gyrofaneSpeed on must follow the order of FaderIndex. For i = 2, the dry
    // fader, x is 114 + 69 + 108 = 291.
    for (int i = 0; i < layout::numFaders; ++i)
        attachKnob (knobs[(size_t) i], (Index) (CorvexProcessor::gyrofaneSpeed + i), Skin::sliderSkin,
                    toRectangle (layout::fader (i)), juce::Slider::LinearVertical);
}

void CorvexPluginWindow::placeDelayRow()
{
    const auto rotary = juce::Slider::RotaryHorizontalVerticalDrag;
    // The faders hold knobs 0 to 7, so the row continues at 8: noiseLevelKnob, index 3, becomes
    // knobs[11] at x = 115 + 82 * 4 = 443.
    auto knobAt = [&] (int i, Index index) { attachKnob (knobs[(size_t) (layout::numFaders + i)], index, Skin::bareKnobSkin,
                                                         toRectangle (layout::knob (i)), rotary); };

    placeSwitch (modeSwitch, CorvexProcessor::mode, Skin::switchOffSkin, Skin::switchOnSkin, toRectangle (layout::modeSwitch));
    knobAt (layout::baseDelayKnob, CorvexProcessor::baseDelay);
    placeSwitch (delaySyncSwitch, CorvexProcessor::delaySync, Skin::syncOffSkin, Skin::syncOnSkin,
                 toRectangle (layout::delaySyncSwitch));
    knobAt (layout::slewTimeKnob, CorvexProcessor::slewTime);
    knobAt (layout::darkFactorKnob, CorvexProcessor::darkFactor);
    knobAt (layout::noiseLevelKnob, CorvexProcessor::noiseLevel);
    placeSwitch (noiseEnvelopeSwitch, CorvexProcessor::noiseEnvelope, Skin::envelopeOffSkin, Skin::envelopeOnSkin,
                 toRectangle (layout::noiseEnvelopeSwitch));
    knobAt (layout::aliasingKnob, CorvexProcessor::aliasing);
    placeSwitch (stereoSwitch, CorvexProcessor::stereo, Skin::switchOffSkin, Skin::switchOnSkin, toRectangle (layout::stereoSwitch));
    placeSwitch (sendSwitch, CorvexProcessor::send, Skin::buttonOffSkin, Skin::buttonOn2Skin, toRectangle (layout::sendSwitch));
}

void CorvexPluginWindow::setUpKnobs()
{
    for (auto* knob : knobList)
    {
        knob->setVisible (true);
        knob->setBubbleParent (this);
        knob->addListener (this);
        knob->addActionListener (this);
        // The strips are drawn at twice the screen resolution.
        knob->setScale (layout::skinScale);
        knob->setFadeFactor (bubbleFade);
        // Moves the bubble up by the control's own height and 25 pixels more: a height of 40 gives
        // -65, a height of 251 gives -276.
        knob->setBubbleOffset (0.0f, (float) -(knob->getHeight() + 25));
        knob->setLeftHanded (processor.lhMouse);
    }
}

void CorvexPluginWindow::setUpButtons()
{
    for (auto* button : buttonList)
    {
        button->setVisible (true);
        button->addListeners (this, this);
        button->setScale (layout::skinScale);
        button->setLeftHanded (processor.lhMouse);
    }

    // The loop has just shown every button, the sync switch included; this hides it again when the
    // mode switch is on.
    updateDelaySyncVisibility();
}

//==============================================================================
quartz::QuartzLabel& CorvexPluginWindow::addLabel (const juce::String& text, juce::Rectangle<int> bounds,
                                                   const juce::Font& font, juce::Colour colour,
                                                   juce::OwnedArray<quartz::QuartzLabel>& owner)
{
    // "ignoreFont": the look-and-feel keeps the label's own font and kerning.
    auto* label = owner.add (new quartz::QuartzLabel ("ignoreFont", text));
    label->setFont (font);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, colour);
    label->setBorderSize ({});
    // A tap numeral covers the lowest 11 pixels of its switch, so clicks must fall through to the
    // control below; addSelector turns them on again for its words.
    label->setInterceptsMouseClicks (false, false);
    label->setBounds (bounds);
    addAndMakeVisible (label);
    // The array owns the label; the reference is good until initUI clears that array.
    return *label;
}

// Adds a word that can be clicked to choose one side of a two-way parameter. The value is the
// normalised one, 0 or 1, as setValueNotifyingHost expects.
void CorvexPluginWindow::addSelector (const juce::String& text, juce::Rectangle<int> bounds, Index index, float value)
{
    auto& label = addLabel (text, bounds, nameFont(), juce::Colour (unselectedColour), selectorLabels);
    label.setInterceptsMouseClicks (true, false);

    // One host gesture per click, as the switch itself would make.
    juce::Component::SafePointer<CorvexPluginWindow> safeWindow (this);
    label.onClick = [safeWindow, index, value]
    {
        if (auto* window = safeWindow.getComponent())
        {
            auto& parameter = window->processor.getParameter (index);
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (value);
            parameter.endChangeGesture();
            // Shows the choice at once: the switch, its lit word and, for the mode, the sync
            // switch change without waiting for the refresh timer.
            window->refreshControls();
        }
    };
}

void CorvexPluginWindow::createLabels()
{
    addLabel ("ECHO", toRectangle (layout::echoHeading), nameFont(), nameColour, headingLabels);
    addLabel ("SWELL", toRectangle (layout::swellHeading), nameFont(), nameColour, headingLabels);

    const char* const numerals[] = { "I", "II", "III", "IIII" };
    for (int row = 0; row < 2; ++row)
        for (int tap = 0; tap < layout::numTaps; ++tap)
        {
            const auto box = row == 0 ? layout::echoSwitch (tap) : layout::swellSwitch (tap);
            // Slots 0 to 3 are the echo taps and 4 to 7 the swell taps, the same numbers
            // updateLabelColours uses as parameter indices. Row 1, tap 2 gives 1 * 4 + 2 = 6, the
            // third swell.
            colourLabels[(size_t) (row * layout::numTaps + tap)]
                = &addLabel (numerals[tap], toRectangle (layout::tapNumeral (box)), numeralFont(), juce::Colour (offColour), numeralLabels);
        }

    addLabel ("GYROFANE", toRectangle (layout::gyrofaneTab), tabFont(), tabColour, headingLabels);

    const char* const faderNames[] = { "SPEED", "DEPTH", "DRY", "ECHO", "TONE", "SWELL", "INPUT", "OUTPUT" };
    for (int i = 0; i < layout::numFaders; ++i)
    {
        addLabel (faderNames[i], toRectangle (layout::faderName (i)), nameFont(), nameColour, nameLabels);

        if (i == layout::dryFader || i == layout::inputFader)
        {
            addLabel ("max", toRectangle (layout::scaleMax (i)), scaleFont(), scaleColour, scaleLabels);
            addLabel ("min", toRectangle (layout::scaleMin (i)), scaleFont(), scaleColour, scaleLabels);
        }
    }

    const char* const knobNames[] = { "BASE DELAY", "SLEW TIME", "DARK FACTOR", "NOISE", "ALIASING" };
    for (int i = 0; i < layout::numKnobs; ++i)
        addLabel (knobNames[i], toRectangle (layout::knobName (i)), nameFont(), nameColour, nameLabels);

    colourLabels[12] = &addLabel ("SEND", toRectangle (layout::sendLabel), nameFont(), juce::Colour (unselectedColour), nameLabels);

    addSelector ("MODERN", toRectangle (layout::modernLabel), CorvexProcessor::mode, 0.0f);
    addSelector ("VINTAGE", toRectangle (layout::vintageLabel), CorvexProcessor::mode, 1.0f);
    addSelector ("MONO", toRectangle (layout::monoLabel), CorvexProcessor::stereo, 0.0f);
    addSelector ("STEREO", toRectangle (layout::stereoLabel), CorvexProcessor::stereo, 1.0f);
    // Relies on the order of the four calls above and on an array that initUI emptied: MODERN,
    // VINTAGE, MONO and STEREO land in slots 8 to 11, where updateLabelColours looks for them.
    for (int i = 0; i < 4; ++i)
        colourLabels[(size_t) (8 + i)] = selectorLabels[i];

    addAndMakeVisible (minus);
    addAndMakeVisible (plus);
    minus.setBounds (toRectangle (layout::toneMinus));
    plus.setBounds (toRectangle (layout::tonePlus));
}
