#include "kit/QuartzKnob.h"

#include "kit/QuartzKnobDisplays.h"

namespace quartz
{
    //==============================================================================
    QuartzKnob::QuartzKnob (const juce::String& componentName)
        : juce::Slider (componentName)
    {
        setSliderStyle (RotaryHorizontalVerticalDrag);
        setTextBoxStyle (NoTextBox, false, 0, 0);
        // Drags move the value from where it is: a film strip's thumb need not
        // sit where the slider would put its track.
        setSliderSnapsToMousePosition (false);
        initialiseRange();

        valueLabel.setJustificationType (juce::Justification::centred);
        valueLabel.setEditable (false, true, false);
        valueLabel.addListener (this);
        addChildComponent (valueLabel);

        lookAndFeelChanged();
    }

    QuartzKnob::~QuartzKnob()
    {
        // A knob deleted mid-drag (the editor closed) still ends the host's gesture.
        endGestureIfOpen();
        valueLabel.removeListener (this);
        stopTimer (hoverLabelTimer);
    }

    //==============================================================================
    void QuartzKnob::initialiseRange()
    {
        if (parameter == nullptr)
        {
            setRange (0.0, 1.0, 0.001);
            setDoubleClickReturnValue (true, 0.5, {});
            setValue (0.5, juce::dontSendNotification);
            return;
        }

        const auto steps = parameter->getNumSteps();
        const auto stepped = parameter->isDiscrete() && steps > 1;
        setRange (0.0, 1.0, stepped ? 1.0 / (steps - 1) : 0.0);
        // No single-click modifier: Alt-click is handled in mouseDown.
        setDoubleClickReturnValue (true, parameter->getDefaultValue(), {});
        setValue (parameter->getValue(), juce::dontSendNotification);
    }

    void QuartzKnob::attachParameter (juce::RangedAudioParameter* newParameter, const juce::Image& strip,
                                      int frames, bool horizontal, int x, int y,
                                      int mode, SliderStyle sliderStyle)
    {
        endGestureIfOpen();

        menu.lockable = menu.locked = false;
        editValueEnabled = randomizerLock = randomizerLocked = false;
        badge.setVisible (false);

        parameter = newParameter;
        displayMode = mode;
        setSliderStyle (sliderStyle);

        if (parameter != nullptr && mode != noDisplay)
            menu.lockable = editValueEnabled = randomizerLock = true;

        labelXOffset = mode == labelDisplay ? 10.0f : 0.0f;
        position = { x, y };
        initialiseRange();

        if (parameter != nullptr)
            setTitle (parameter->getName (50));

        showNameOrValueInLabel();
        setFilmStrip (strip, frames, horizontal);
    }

    void QuartzKnob::attachParameter (juce::RangedAudioParameter* newParameter, const QuartzKnobStyle& newStyle,
                                      int x, int y, int mode, SliderStyle sliderStyle)
    {
        attachParameter (newParameter, {}, 0, false, x, y, mode, sliderStyle);
        setStyle (newStyle, true);
    }

    void QuartzKnob::refreshFromParameter()
    {
        if (parameter == nullptr || dragDepth > 0 || isMouseButtonDown())
            return;

        const auto value = (double) parameter->getValue();

        if (value != getValue())
        {
            setValue (value, juce::dontSendNotification);
            if (! showNameWhenIdle)
                showValueInLabel();
            repaint();
        }
    }

    void QuartzKnob::setValueWithLabel (double newValue, juce::NotificationType notification)
    {
        setValue (newValue, notification);
        if (! showNameWhenIdle)
            showValueInLabel();
    }

    //==============================================================================
    // Drags nest: a double-click's return to the default arrives inside the
    // press that began the click, and the host gets one gesture for both.
    void QuartzKnob::startedDragging()
    {
        ++dragDepth;
    }

    void QuartzKnob::stoppedDragging()
    {
        if (--dragDepth > 0)
            return;

        dragDepth = 0;
        endGestureIfOpen();
    }

    void QuartzKnob::valueChanged()
    {
        repaint();

        if (parameter == nullptr)
            return;

        const auto value = (float) getValue();

        if (dragDepth > 0)
        {
            // One gesture from the drag's first change to its release.
            if (! gestureOpen)
            {
                parameter->beginChangeGesture();
                gestureOpen = true;
            }
            parameter->setValueNotifyingHost (value);
            return;
        }

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    void QuartzKnob::endGestureIfOpen()
    {
        if (gestureOpen && parameter != nullptr)
            parameter->endChangeGesture();
        gestureOpen = false;
    }

    void QuartzKnob::setValueFromText (const juce::String& text)
    {
        const auto value = parameter != nullptr ? (double) parameter->getValueForText (text) : 0.0;
        setValueWithLabel (value, juce::sendNotificationSync);
    }

    //==============================================================================
    void QuartzKnob::updateFrameSize()
    {
        if (procedural)
        {
            frameWidth = frameHeight = juce::jmax (1, style.baseSize * scale);
        }
        else if (filmStrip.isValid() && numFrames > 0)
        {
            frameWidth = horizontalStrip ? filmStrip.getWidth() / numFrames : filmStrip.getWidth();
            frameHeight = horizontalStrip ? filmStrip.getHeight() : filmStrip.getHeight() / numFrames;
        }
        else
        {
            frameWidth = frameHeight = 0;
        }
    }

    void QuartzKnob::updateLabelVisibility()
    {
        if (! typingOnFace)
            valueLabel.setVisible (displayMode == labelDisplay);
    }

    void QuartzKnob::setFilmStrip (const juce::Image& strip, int frames, bool horizontal)
    {
        filmStrip = strip;
        numFrames = frames;
        horizontalStrip = horizontal;
        procedural = false;
        updateFrameSize();
        updateLabelVisibility();
        layout();
        repaint();
    }

    void QuartzKnob::setStyle (const QuartzKnobStyle& newStyle, bool relayout)
    {
        style = newStyle;
        procedural = true;
        faceFontHeight = -1.0f;
        updateFrameSize();
        updateLabelVisibility();
        if (relayout)
            layout();
        repaint();
    }

    void QuartzKnob::setBaseSize (int baseSize)
    {
        auto newStyle = style;
        newStyle.baseSize = juce::jmax (16, baseSize);
        setStyle (newStyle, true);
    }

    void QuartzKnob::setScale (int newScale)
    {
        scale = juce::jlimit (1, 3, newScale);
        updateFrameSize();
        layout();
        badge.attachTo (*this);
        applyBadgeRule();
    }

    int QuartzKnob::getFrameIndex()
    {
        if (numFrames <= 0)
            return 0;

        const auto p = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
        const auto index = (int) std::floor ((numFrames - 1) * p + 0.000001);
        return juce::jlimit (0, numFrames - 1, index);
    }

    void QuartzKnob::layout()
    {
        const auto shownWidth = juce::roundToInt ((float) frameWidth / (float) scale);
        const auto shownHeight = juce::roundToInt ((float) frameHeight / (float) scale);
        const auto offset = juce::roundToInt (labelXOffset);

        if (displayMode == labelDisplay)
        {
            // The label row: the value (or name) under the frame, as wide as the knob.
            const auto labelY = (frameHeight + 6) / scale;
            const auto height = juce::jmax ((frameHeight + extraHeight) / scale + labelHeight, labelY + labelHeight);
            setBounds (position.x, position.y, shownWidth + 2 * offset, height);
        }
        else
        {
            setBounds (position.x, position.y, shownWidth, shownHeight);
        }

        resized();
    }

    void QuartzKnob::resized()
    {
        Slider::resized();

        if (! typingOnFace)
            valueLabel.setBounds (labelX, (frameHeight + 6) / scale, getWidth(), labelHeight);

        badge.placeFor (*this);
    }

    void QuartzKnob::moved()
    {
        badge.placeFor (*this);
    }

    void QuartzKnob::parentHierarchyChanged()
    {
        Slider::parentHierarchyChanged();

        // The badge follows the knob into its parent, so it is not clipped.
        if (auto* parent = getParentComponent())
            if (badge.getParentComponent() != parent)
                badge.attachTo (*this);
    }

    void QuartzKnob::visibilityChanged()
    {
        Slider::visibilityChanged();
        applyBadgeRule();
    }

    void QuartzKnob::enablementChanged()
    {
        Slider::enablementChanged();
        repaint();
    }

    void QuartzKnob::lookAndFeelChanged()
    {
        Slider::lookAndFeelChanged();
        valueFont = getLookAndFeel().getSliderPopupFont (*this).withHeight (14.0f);
        valueLabel.setFont (valueFont);
        menu.setLookAndFeel (&getLookAndFeel());
        faceFontHeight = -1.0f;
    }

    void QuartzKnob::setLabelFont (const juce::Font& font)
    {
        valueFont = font;
        valueLabel.setFont (font);
    }

    //==============================================================================
    juce::String QuartzKnob::getTextFromValue (double value)
    {
        if (parameter == nullptr)
            return "na";

        const auto text = parameter->getText ((float) value, 50);
        return nameInValue ? parameter->getName (50) + ": " + text : text;
    }

    juce::String QuartzKnob::getValueText()
    {
        return getTextFromValue (getValue());
    }

    juce::String QuartzKnob::getNameText() const
    {
        return parameter != nullptr ? parameter->getName (50) : getName();
    }

    void QuartzKnob::showValueInLabel()
    {
        valueLabel.setText (getValueText(), juce::dontSendNotification);
    }

    void QuartzKnob::showNameOrValueInLabel()
    {
        if (showNameWhenIdle && ! isMouseOverKnobOrLabel() && ! valueLabel.isBeingEdited())
            valueLabel.setText (getNameText(), juce::dontSendNotification);
        else
            showValueInLabel();
    }

    bool QuartzKnob::isMouseOverKnobOrLabel() const
    {
        return mouseIsOver || isMouseOver (true) || valueLabel.isMouseOver (true);
    }

    void QuartzKnob::setShowNameWhenIdle (bool shouldShowName)
    {
        showNameWhenIdle = shouldShowName;
        showNameOrValueInLabel();
    }

    void QuartzKnob::setDisplayMode (int newMode)
    {
        displayMode = newMode;
        labelXOffset = newMode == labelDisplay ? labelXOffset : 0.0f;
        updateLabelVisibility();
        layout();
        repaint();
    }

    //==============================================================================
    juce::Rectangle<float> QuartzKnob::getFaceArea() const
    {
        auto height = (float) getHeight();
        if (displayMode == labelDisplay)
            height -= (float) labelHeight + (float) extraHeight / (float) scale;

        return { labelXOffset, 0.0f, (float) getWidth() - 2.0f * labelXOffset, height };
    }

    juce::Rectangle<float> QuartzKnob::getFaceTextArea() const
    {
        const auto area = getFaceArea();
        return area.reduced (area.getWidth() * style.valueTextInset, area.getHeight() * style.valueTextInset);
    }

    void QuartzKnob::paint (juce::Graphics& g)
    {
        if (procedural)
        {
            auto faceStyle = style;
            if (mouseIsOver)
            {
                faceStyle.valueColour = faceStyle.valueColour.brighter (0.05f);
                faceStyle.pointerColour = faceStyle.pointerColour.brighter (0.05f);
            }

            const auto area = getFaceArea();
            drawKnobFace (g, area, (float) juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue())),
                          faceStyle, isEnabled());

            if (style.showValueText && ! typingOnFace)
                paintFaceText (g, area);
            return;
        }

        if (! filmStrip.isValid() || numFrames <= 0 || frameWidth <= 0 || frameHeight <= 0)
            return;

        const auto index = getFrameIndex();
        const auto sourceX = horizontalStrip ? index * frameWidth : 0;
        const auto sourceY = horizontalStrip ? 0 : index * frameHeight;

        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (filmStrip, juce::roundToInt (labelXOffset), 0,
                     juce::roundToInt ((float) frameWidth / (float) scale),
                     juce::roundToInt ((float) frameHeight / (float) scale),
                     sourceX, sourceY, frameWidth, frameHeight);
    }

    void QuartzKnob::paintFaceText (juce::Graphics& g, juce::Rectangle<float> area)
    {
        const auto text = getValueText().trim();
        if (text.isEmpty() || text == "na")
            return;

        const auto textArea = getFaceTextArea();
        if (textArea.getWidth() <= 6.0f || textArea.getHeight() <= 6.0f)
            return;

        const auto height = juce::jmax (6.0f, juce::jmin (0.58f * textArea.getWidth(), style.valueTextHeight * area.getHeight(),
                                                          14.0f, textArea.getHeight()));
        if (std::abs (height - faceFontHeight) > 0.05f)
        {
            faceFont = valueFont.withHeight (height);
            faceFontHeight = height;
        }

        const auto alpha = isEnabled() ? 1.0f : 0.55f;
        g.setFont (faceFont);
        g.setColour (style.valueTextShadowColour.withMultipliedAlpha (alpha));
        g.drawText (text, textArea.translated (0.0f, area.getHeight() <= 40.0f ? 0.6f : 1.0f),
                    juce::Justification::centred, true);
        g.setColour (style.valueTextColour.withMultipliedAlpha (alpha));
        g.drawText (text, textArea, juce::Justification::centred, true);
    }

    //==============================================================================
    void QuartzKnob::applyBadgeRule()
    {
        const auto show = isVisible() && lockDisplay && menu.lockable && menu.locked;
        badge.setVisible (show);
        if (show)
            badge.toFront (false);
    }

    void QuartzKnob::setLocked (bool shouldBeLocked)
    {
        menu.locked = shouldBeLocked;
        if (randomizerLock)
            randomizerLocked = shouldBeLocked;
        applyBadgeRule();
    }

    void QuartzKnob::setLockable (bool shouldBeLockable)
    {
        menu.lockable = shouldBeLockable;
        applyBadgeRule();
    }

    void QuartzKnob::setLockDisplay (bool shouldShowLock)
    {
        lockDisplay = shouldShowLock;
        applyBadgeRule();
    }

    void QuartzKnob::setRandomizerLock (bool shouldFollowLock)
    {
        randomizerLock = shouldFollowLock;
        randomizerLocked = shouldFollowLock && menu.locked;
    }

    void QuartzKnob::setMidiLearnedCC (int controllerNumber)
    {
        if (menu.setLearnedController (controllerNumber))
            buildContextMenu();
    }

    void QuartzKnob::buildContextMenu()
    {
        menu.buildForKnob (editValueEnabled);
    }

    void QuartzKnob::showContextMenu()
    {
        buildContextMenu();
        if (! menu.isEmpty())
            menu.show ([this] (int result) { handleMenuResult (result); });
    }

    void QuartzKnob::handleMenuResult (int result)
    {
        const auto outcome = menu.apply (result);

        if (outcome.lockChanged)
        {
            if (randomizerLock)
                randomizerLocked = menu.locked;
            applyBadgeRule();
        }

        if (outcome.openEditValue)
            openEditBubble();

        if (outcome.message.isNotEmpty())
            sendActionMessage (outcome.message);
    }

    //==============================================================================
    void QuartzKnob::setBubbleParent (juce::Component* parent)
    {
        bubbleParent = parent;
    }

    void QuartzKnob::setBubbleOffset (float x, float y)
    {
        bubbleOffsetX = x;
        bubbleOffsetY = y;
    }

    void QuartzKnob::setPopupMetrics (int distanceFromKnob, int arrowLength)
    {
        popupDistance = distanceFromKnob;
        popupArrowLength = arrowLength;
    }

    void QuartzKnob::setBubbleKnobSuppressed (bool shouldSuppress)
    {
        bubbleSuppressed = shouldSuppress;
        if (bubbleKnob != nullptr)
            bubbleKnob->repaint();
    }

    juce::Component& QuartzKnob::getBubbleHome()
    {
        if (bubbleParent != nullptr)
            return *bubbleParent;
        if (auto* parent = getParentComponent())
            return *parent;
        return *this;
    }

    juce::Component* QuartzKnob::getPopupComponent() const noexcept      { return popup.get(); }
    juce::Component* QuartzKnob::getBubbleKnobComponent() const noexcept { return bubbleKnob.get(); }
    juce::Component* QuartzKnob::getEditBubbleComponent() const noexcept { return editBubble.get(); }

    juce::TextEditor* QuartzKnob::getEditBubbleField() const noexcept
    {
        return editBubble != nullptr ? &editBubble->getField() : nullptr;
    }

    namespace
    {
        /** The knob's bounds in the coordinates of the component its bubbles live in. */
        juce::Rectangle<int> boundsIn (juce::Component& home, juce::Component& knob)
        {
            if (&home == &knob)
                return knob.getLocalBounds();
            if (&home == knob.getParentComponent())
                return knob.getBounds();
            return home.getLocalArea (&knob, knob.getLocalBounds());
        }
    }

    void QuartzKnob::showPopupDisplay()
    {
        auto& home = getBubbleHome();

        if (popup == nullptr)
            popup = std::make_unique<PopupDisplayComponent> (*this);

        if (popup->getParentComponent() != &home)
            home.addChildComponent (popup.get());

        popup->setText (getValueText());
        popup->setVisible (true);
        popup->setPosition (boundsIn (home, *this).translated ((int) bubbleOffsetX, (int) bubbleOffsetY),
                            popupDistance, popupArrowLength);
        popup->repaint();
    }

    void QuartzKnob::startPopupTimer (int ms)
    {
        if (popup != nullptr)
            popup->startHideTimer (ms);
    }

    void QuartzKnob::showBubbleKnob (bool fast)
    {
        auto& home = getBubbleHome();

        if (bubbleKnob == nullptr)
            bubbleKnob = std::make_unique<QuartzBubbleKnob> (*this);

        if (bubbleKnob->getParentComponent() != &home)
            home.addChildComponent (bubbleKnob.get());

        bubbleKnob->setText (getValueText());

        const auto knob = boundsIn (home, *this);
        const auto font = bubbleKnob->getFont();
        const auto textWidth = font.getStringWidth (bubbleKnob->getText());
        bubbleKnob->setBounds ((int) bubbleOffsetX + knob.getX() + (knob.getWidth() - textWidth - 20) / 2,
                               (int) bubbleOffsetY + knob.getY() + knob.getHeight() + 5,
                               textWidth + 21, (int) (font.getHeight() * 1.6f) + 3);

        bubbleKnob->stopHideTimer();
        if (bubbleKnob->getAlpha() < fadeFactor || bubbleKnob->isFadingOut() || ! bubbleKnob->isVisible())
            bubbleKnob->fadeIn (fadeFactor, fast ? 10 : 300);
    }

    void QuartzKnob::startBubbleKnobTimer (int ms)
    {
        if (bubbleKnob != nullptr && bubbleKnob->isVisible())
            bubbleKnob->startHideTimer (ms);
    }

    void QuartzKnob::closeOpenEditBubble (int delayMs)
    {
        if (editValueEnabled && editBubble != nullptr && editBubble->isVisible())
            closeEditBubble (delayMs);
    }

    void QuartzKnob::closeEditBubble (int delayMs, bool now)
    {
        if (typingOnFace)
        {
            if (now || delayMs <= 0)
                valueLabel.hideEditor (true);
            return;
        }

        if (editBubble == nullptr)
            return;

        if (now || delayMs <= 0)
            editBubble->fadeOut (300);
        else
            editBubble->startHideTimer (delayMs);
    }

    void QuartzKnob::hidePopup()
    {
        if (! typingOnFace)
            closeEditBubble (100);
    }

    void QuartzKnob::openEditBubble()
    {
        if (parameter == nullptr)
            return;

        if (editValueEnabled && displayMode == faceEditDisplay && procedural && style.showValueText)
        {
            startTypingOnFace();
            return;
        }

        auto& home = getBubbleHome();

        if (editBubble == nullptr)
            editBubble = std::make_unique<QuartzBubbleEditValueKnob> (*this);

        if (editBubble->getParentComponent() != &home)
            home.addChildComponent (editBubble.get());

        const auto knob = boundsIn (home, *this);
        const auto width = editBubbleWidth > 0 ? editBubbleWidth : juce::jmax (50, knob.getWidth());
        editBubble->setBounds ((int) bubbleOffsetX + knob.getX() - (width - knob.getWidth()) / 2,
                               (int) bubbleOffsetY + knob.getY() + knob.getHeight() + 5,
                               width, QuartzBubbleEditValueKnob::height);
        editBubble->showText (parameter->getText (parameter->getValue(), QuartzBubbleEditValueKnob::maximumTextLength));

        editBubble->stopHideTimer();
        if (editBubble->getAlpha() < fadeFactor || editBubble->isFadingOut() || ! editBubble->isVisible())
            editBubble->fadeIn (fadeFactor, 300);

        auto& field = editBubble->getField();
        if (field.isShowing())
            field.grabKeyboardFocus();
        field.selectAll();
    }

    //==============================================================================
    void QuartzKnob::startTypingOnFace()
    {
        const auto textArea = getFaceTextArea();
        const auto width = textArea.getWidth() < 32.0f ? 44.0f : textArea.getWidth() + 12.0f;
        const auto height = juce::jmax (textArea.getHeight(),
                                        faceFontHeight > 0.0f ? std::ceil (faceFontHeight + 4.0f) : 18.0f);
        const auto bounds = juce::Rectangle<float> (width, height).withCentre (textArea.getCentre())
                                .getSmallestIntegerContainer().getIntersection (getLocalBounds());

        typingOnFace = true;
        const auto colour = style.valueTextColour;

        if (valueLabel.getParentComponent() != this)
            addChildComponent (valueLabel);
        valueLabel.setBounds (bounds);
        valueLabel.setFont (faceFontHeight > 0.0f ? faceFont : valueFont);
        valueLabel.setColour (juce::Label::textColourId, colour);
        valueLabel.setColour (juce::Label::textWhenEditingColourId, colour);
        valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
        valueLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
        valueLabel.setColour (juce::TextEditor::textColourId, colour);
        valueLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        valueLabel.setColour (juce::TextEditor::highlightColourId, colour.withAlpha (0.28f));
        valueLabel.setColour (juce::CaretComponent::caretColourId, colour.brighter (0.2f));
        valueLabel.setText (parameter->getText (parameter->getValue(), QuartzBubbleEditValueKnob::maximumTextLength)
                                .substring (0, QuartzBubbleEditValueKnob::maximumTextLength),
                            juce::dontSendNotification);
        valueLabel.setVisible (true);
        valueLabel.toFront (false);
        repaint();

        valueLabel.showEditor();
        if (auto* editor = valueLabel.getCurrentTextEditor())
        {
            editor->selectAll();
            if (editor->isShowing())
                editor->grabKeyboardFocus();
        }
    }

    void QuartzKnob::finishTypingOnFace()
    {
        typingOnFace = false;

        const int faceColourIds[] = { juce::Label::textColourId, juce::Label::textWhenEditingColourId,
                         juce::Label::backgroundWhenEditingColourId, juce::Label::outlineWhenEditingColourId,
                         juce::TextEditor::textColourId, juce::TextEditor::backgroundColourId,
                         juce::TextEditor::highlightColourId, juce::CaretComponent::caretColourId };
        for (auto id : faceColourIds)
            valueLabel.removeColour (id);

        valueLabel.setFont (valueFont);
        updateLabelVisibility();
        resized();
        showNameOrValueInLabel();
        repaint();
    }

    void QuartzKnob::labelTextChanged (juce::Label*)
    {
        setValueFromText (valueLabel.getText());
    }

    void QuartzKnob::editorHidden (juce::Label*, juce::TextEditor&)
    {
        if (typingOnFace)
            finishTypingOnFace();
    }

    //==============================================================================
    void QuartzKnob::timerCallback (int timerId)
    {
        if (timerId != hoverLabelTimer)
            return;

        if (! valueLabel.isBeingEdited() && isMouseOverKnobOrLabel())
        {
            showValueInLabel();
            return;
        }

        if (showNameWhenIdle)
            valueLabel.setText (getNameText(), juce::dontSendNotification);
        stopTimer (hoverLabelTimer);
    }

    void QuartzKnob::mouseEnter (const juce::MouseEvent& e)
    {
        mouseIsOver = true;
        Slider::mouseEnter (e);
        repaint();

        if (displayMode == labelDisplay)
            startTimer (hoverLabelTimer, 200);

        if (bubbleOnHover)
        {
            closeOpenEditBubble (250);
            showBubbleKnob (true);
        }
    }

    void QuartzKnob::mouseExit (const juce::MouseEvent& e)
    {
        mouseIsOver = false;
        Slider::mouseExit (e);
        repaint();

        if (displayMode == labelDisplay && ! valueLabel.isBeingEdited())
            startTimer (hoverLabelTimer, 450);
        else if (displayMode == popupDisplay)
            startPopupTimer (500);
        else if (displayMode == bubbleDisplay && bubbleKnob != nullptr)
        {
            if (bubbleOnHover)
                bubbleKnob->fadeOut (20);
            else
                startBubbleKnobTimer (500);
        }
    }

    void QuartzKnob::mouseDown (const juce::MouseEvent& e)
    {
        mouseIsDown = true;
        sliderPressed = false;
        const auto mods = remapForHand (e.mods, leftHanded);

        if (mods.isAltDown())
        {
            Slider::mouseDoubleClick (e);
            return;
        }

        if (editValueEnabled)
        {
            if (mods.isShiftDown())
            {
                openEditBubble();
                return;
            }
            if (mods.isRightButtonDown())
            {
                showContextMenu();
                return;
            }
            closeOpenEditBubble (150);
        }
        else if (mods.isRightButtonDown() && (menu.lockable || randomizerLock || menu.midiLearnEnabled))
        {
            showContextMenu();
            return;
        }

        if (displayMode == popupDisplay && popup == nullptr)
            showPopupDisplay();
        else if (displayMode == bubbleDisplay)
        {
            closeOpenEditBubble (250);
            showBubbleKnob (false);
        }

        sliderPressed = true;
        Slider::mouseDown (e);
    }

    void QuartzKnob::mouseDrag (const juce::MouseEvent& e)
    {
        // Only a press that went to the slider drags: one that opened the
        // menu or the edit bubble leaves the value alone.
        if (! sliderPressed)
            return;

        mouseIsDown = true;
        Slider::mouseDrag (e);

        if (displayMode == labelDisplay)
            showValueInLabel();
        else if (displayMode == popupDisplay)
            showPopupDisplay();
        else if (displayMode == bubbleDisplay && ! e.mods.isShiftDown())
        {
            closeOpenEditBubble (150);
            showBubbleKnob (false);
        }

        if (editValueEnabled && editBubble != nullptr && editBubble->isVisible())
            closeEditBubble (0, true);
    }

    void QuartzKnob::mouseUp (const juce::MouseEvent& e)
    {
        mouseIsDown = false;

        if (displayMode == popupDisplay)
            startPopupTimer (500);
        else if (displayMode == bubbleDisplay)
            startBubbleKnobTimer (500);

        if (sliderPressed)
            Slider::mouseUp (e);
        sliderPressed = false;
    }

    void QuartzKnob::mouseDoubleClick (const juce::MouseEvent& e)
    {
        if (e.eventComponent == this)
            Slider::mouseDoubleClick (e);

        if (displayMode == bubbleDisplay && bubbleKnob != nullptr)
        {
            showBubbleKnob (false);
            bubbleKnob->startHideTimer (600);
        }
    }

    void QuartzKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    {
        const auto steps = parameter != nullptr ? parameter->getNumSteps() : 0;
        const auto stepped = parameter != nullptr && parameter->isDiscrete() && steps > 1;

        // A sideways scroll on a stepped knob has no direction to step in.
        if (stepped && wheel.deltaY == 0.0f)
            return;

        if (displayMode == labelDisplay)
            showValueInLabel();

        const auto popupExisted = popup != nullptr;
        const auto bubbleExisted = bubbleKnob != nullptr && bubbleKnob->isVisible();

        if (stepped)
        {
            const auto step = 1.0 / (steps - 1);
            auto delta = wheel.deltaY > 0.0f ? step : -step;
            if (wheel.isReversed)
                delta = -delta;

            const auto newValue = juce::jlimit (getMinimum(), getMaximum(),
                                                std::round ((getValue() + delta) / step) * step);
            setValueWithLabel (newValue, juce::sendNotificationSync);
        }
        else
        {
            Slider::mouseWheelMove (e, wheel);
        }

        if (displayMode == popupDisplay)
        {
            showPopupDisplay();
            if (popupExisted)
                startPopupTimer (500);
        }
        else if (displayMode == bubbleDisplay)
        {
            closeOpenEditBubble (150);
            showBubbleKnob (false);
            if (bubbleExisted)
                startBubbleKnobTimer (600);
        }
    }
}
