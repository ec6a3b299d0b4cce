// The strip above the panel. For now it carries what the panel needs: the
// background, the product's name and logo, the preset box (whose changes the
// window loads) and the bypass switch, first of the button list.

#include "editor/CorvexPluginWindow.h"

#include "BinaryData.h"

namespace
{
    juce::Image iconImage (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }
}

void CorvexPluginWindow::initTopBar()
{
    // initUI fills both lists again after this.
    knobList.clear();
    buttonList.clear();

    // The background takes no clicks: they belong to the window, which
    // closes the knobs' value bubbles.
    background.setImage (skins[(size_t) quartz::SharedData::backgroundSkin], juce::RectanglePlacement::stretchToFit);
    background.setBounds (getLocalBounds());
    background.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);
    background.toBack();

    const juce::Colour grey (0xffd2d2d2);
    if (auto* drawable = processor.getLookAndFeel().getDrawable (BinaryData::harborlinelogo_svg,
                                                                BinaryData::harborlinelogo_svgSize, grey))
    {
        logo = drawable->createCopy();
        logo->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*logo);
        logo->setTransformToFit ({ 18.0f, 31.0f, 36.0f, 36.0f }, juce::RectanglePlacement::centred);
    }

    nameLabel.setText (processor.getName(), juce::dontSendNotification);
    nameLabel.setColour (juce::Label::textColourId, grey);
    nameLabel.setBounds (64, 26, 150, 46);
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    logoButton.setBounds (16, 26, 140, 46);
    logoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (logoButton);

    presetArea.setColours (juce::Colour (0xff333535), juce::Colour (0xff232323), juce::Colour (0xff0a0a0b));
    presetArea.setAlpha (0.9f);
    presetArea.setInterceptsMouseClicks (false, false);
    presetArea.setBounds (279, 33, 322, 29);
    addAndMakeVisible (presetArea);

    presetBox.setTitle ("Preset Box");
    presetBox.setMenuLookAndFeel (&processor.getLookAndFeel());
    presetBox.setBounds (302, 34, 202, 25);
    presetBox.addChangeListener (this);
    addAndMakeVisible (presetBox);
    presetBox.selectPreset (processor.getCurrentPresetPath(), false, false);

    addAndMakeVisible (bypassButton);
    bypassButton.setTitle ("Bypass");
    bypassButton.setScale (2);
    bypassButton.placeButton (&processor.getParameter (CorvexProcessor::bypass),
                              iconImage (BinaryData::bypass_off_2x_png, BinaryData::bypass_off_2x_pngSize),
                              iconImage (BinaryData::bypass_on_2x_png, BinaryData::bypass_on_2x_pngSize), 787, 37);
    buttonList.push_back (&bypassButton);
}
