/*
 * Moves settings between the settings store and the processor's members. loadGlobalSettings fills
 * the members, limiting the window scale and colours on the way in. writeProductSettings sends the
 * product members back, and writeMakerSetting changes a single maker-wide key. Both writers reload
 * their file before they change it.
 */
#include "CorvexProcessor.h"

namespace
{
    // A stored "WindowSize" of 5 loads as 2.0, and one of 0.1 as 0.5.
    constexpr double minimumWindowScale = 0.5, maximumWindowScale = 2.0;
    constexpr double colourLimit = 0.5;
}

void CorvexProcessor::loadGlobalSettings()
{
    settingsStore.loadMakerSettings (true);
    lhMouse = settingsStore.getMakerBool ("HB-LHMouse", false);
    accelerateGui = settingsStore.getMakerBool ("HB-AccelerateGUI", false);

    settingsStore.loadProductSettings (true);
    windowScale = juce::jlimit (minimumWindowScale, maximumWindowScale, settingsStore.getProductDouble ("WindowSize", 1.0));
    brightness = (float) juce::jlimit (-colourLimit, colourLimit, settingsStore.getProductDouble ("Brightness", 0.0));
    contrast = (float) juce::jlimit (-colourLimit, colourLimit, settingsStore.getProductDouble ("Contrast", 0.0));

    // Skins are recoloured here, on the calling thread, only when needed.
    if (brightness != 0.0f || contrast != 0.0f)
    {
        // Dereferences sharedData, so the skins must be obtained before the settings are loaded.
        sharedData->startPass (brightness, contrast, {});
    }

    clearOnStart = settingsStore.getProductBool ("ClearStart", true);
    clearOnReset = settingsStore.getProductBool ("ClearReset", false);
    clearOnBypass = settingsStore.getProductBool ("ClearBypass", false);
    // Sets only the flag; setHighQuality is the call that also hands the choice to both engines.
    highQuality = settingsStore.getProductBool ("HQ", true);
    softClipEnabled = settingsStore.getProductBool ("SoftClip", false);
}

bool CorvexProcessor::writeProductSettings()
{
    // The eight keys below take this instance's values, so the last writer wins.
    settingsStore.loadProductSettings (true);
    settingsStore.setProductDouble ("WindowSize", juce::jlimit (minimumWindowScale, maximumWindowScale, windowScale), false);
    settingsStore.setProductDouble ("Brightness", brightness, false);
    settingsStore.setProductDouble ("Contrast", contrast, false);
    // Flags are written as 1 or 0 and read back through getProductBool.
    settingsStore.setProductInt ("ClearStart", clearOnStart ? 1 : 0, false);
    settingsStore.setProductInt ("ClearReset", clearOnReset ? 1 : 0, false);
    settingsStore.setProductInt ("ClearBypass", clearOnBypass ? 1 : 0, false);
    settingsStore.setProductInt ("HQ", highQuality ? 1 : 0, false);
    settingsStore.setProductInt ("SoftClip", softClipEnabled ? 1 : 0, false);
    return settingsStore.saveProductSettings();
}

void CorvexProcessor::writeMakerSetting (const juce::String& key, bool value)
{
    // Saving a stale copy could undo a change another product made to the shared file. The
    // matching member, such as lhMouse, is not updated here.
    settingsStore.loadMakerSettings (true);
    settingsStore.setMakerInt (key, value ? 1 : 0, true);
}
