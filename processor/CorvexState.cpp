/*
 * Turns the parameters into one XML element and back. Host state, preset files and the clipboard
 * all write through createStateXml and read through asStateElement and applyState. They differ in
 * the locks: a preset leaves "Bypass" and locked parameters alone, while host state and pasted
 * text replace them too. Only the host state carries the preset path and the lock list.
 */
#include "CorvexProcessor.h"

#include "QuartzSafeFiles.h"

#include <cmath>

namespace
{
    // "Base Delay" becomes "BaseDelay". Writing and reading both use this name, so renaming a
    // parameter makes older states fall back to its default, and two names that differ only in
    // spaces would share one attribute.
    juce::String attributeNameFor (const juce::AudioProcessorParameter& parameter)
    {
        return parameter.getName (50).removeCharacters (" ");
    }
}

std::unique_ptr<juce::XmlElement> CorvexProcessor::createStateXml()
{
    auto state = std::make_unique<juce::XmlElement> (getStateTag());
    // applyState holds the same lock, so a state is never captured halfway through another one
    // being applied.
    const juce::ScopedLock lock (getCallbackLock());

    for (auto* parameter : getParameters())
        state->setAttribute (attributeNameFor (*parameter), (double) parameter->getValue());

    state->setAttribute ("Version", JucePlugin_VersionString);
    return state;
}

void CorvexProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = createStateXml();

    // A preset path with a control character in its name would make the
    // reader refuse the whole state: the path is dropped instead.
    state->setAttribute ("Preset", quartz::SafeFiles::isStorableText (currentPresetPath) ? currentPresetPath : juce::String());
    state->setAttribute ("ParameterLock", lockedParameterString);
    copyXmlToBinary (*state, destData);
}

void CorvexProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Another plug-in's data, a state cut short or no state at all changes
    // nothing: a state is applied whole or not at all.
    const auto state = asStateElement (quartz::SafeFiles::parseBinaryXml (data, (size_t) juce::jmax (0, sizeInBytes)));

    if (state == nullptr)
        return;

    // A missing attribute reads as empty text, so a state without these two clears the preset path
    // and the locks.
    currentPresetPath = state->getStringAttribute ("Preset");
    lockedParameterString = state->getStringAttribute ("ParameterLock");
    lockedParameters.clear();
    // "Dry||Echo" gives "Dry" and "Echo"; the empty piece between the bars is dropped.
    lockedParameters.addTokens (lockedParameterString, "|", "");
    lockedParameters.removeEmptyStrings();

    applyState (*state, false);
}

// Takes ownership: an element with the wrong tag is destroyed here, and the caller gets null just
// as after a failed parse.
std::unique_ptr<juce::XmlElement> CorvexProcessor::asStateElement (std::unique_ptr<juce::XmlElement> element) const
{
    // The tag is compared exactly: another case is another product's.
    return element != nullptr && element->getTagName() == getStateTag() ? std::move (element) : nullptr;
}

bool CorvexProcessor::applyState (const juce::XmlElement& state, bool respectLocks)
{
    if (state.getTagName() != getStateTag())
        return true;

    // Processing stays suspended until all values are in, so no block runs on a mixture of two
    // states. Parameter callbacks run with the callback lock held and must not wait for a thread
    // that needs it.
    suspendProcessing (true);

    {
        const juce::ScopedLock lock (getCallbackLock());

        for (auto* parameter : getParameters())
        {
            const auto name = attributeNameFor (*parameter);

            // The lock list holds display names with their spaces, so it is compared with getName
            // and not with the attribute name.
            if (respectLocks && (name == "Bypass" || lockedParameters.contains (parameter->getName (50))))
                continue;

            const auto defaultValue = parameter->getDefaultValue();
            // A parameter the state does not mention goes to its default, not to its present
            // value.
            auto value = (float) state.getDoubleAttribute (name, defaultValue);

            // Must come before the clamp: jlimit lets NaN through and would turn an infinity into
            // 0 or 1 instead of the default.
            if (! std::isfinite (value))
                value = defaultValue;

            value = juce::jlimit (0.0f, 1.0f, value);

            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (value);
            parameter->endChangeGesture();
        }
    }

    suspendProcessing (false);
    return true;
}

//==============================================================================
void CorvexProcessor::loadPreset (const juce::String& path)
{
    currentPresetPath = path;
    const juce::File file (path);

    // Only a file that starts like one of our presets is parsed at all.
    if (! startsLikePreset (file))
        return;

    if (const auto state = asStateElement (quartz::SafeFiles::parseXmlFile (file)))
        applyState (*state, true);
}

juce::String CorvexProcessor::writePresetFile (const juce::File& file)
{
    const auto state = createStateXml();

    if (! quartz::SafeFiles::writeXmlAtomically (*state, file))
        return presetSaveFailedMessage;

    // The file is read back with the check loadPreset uses, so success means it will at least be
    // accepted for parsing.
    return startsLikePreset (file) ? juce::String() : juce::String (presetSaveFailedMessage);
}

// A cheap filter, not the final word: the marker has no closing bracket, so a longer tag with the
// same beginning passes too. asStateElement compares the full tag after parsing.
bool CorvexProcessor::startsLikePreset (const juce::File& file) const
{
    return quartz::SafeFiles::readRegularFile (file, 4096).toString().contains (getPresetMarker());
}

void CorvexProcessor::loadInitPreset()
{
    const juce::File initPreset (settingsStore.getPresetsFolder() + "/Init.hbp");

    if (initPreset.existsAsFile())
    {
        // Locked parameters and "Bypass" keep their values here, and those kept values then become
        // their defaults below.
        loadPreset (initPreset.getFullPathName());

        // The factory preset is what a reset to default returns to.
        forEachQuartzParameter ([] (auto& parameter) { parameter.makeCurrentValueDefault(); });

        return;
    }

    // Without the file the built-in defaults are set directly, not through applyState, so the lock
    // list is not consulted.
    for (auto* parameter : getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

void CorvexProcessor::copyStateToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (createStateXml()->toString());
}

void CorvexProcessor::pasteStateFromClipboard()
{
    applyStateText (juce::SystemClipboard::getTextFromClipboard());
}

bool CorvexProcessor::applyStateText (const juce::String& text)
{
    // The size is measured in UTF-8 bytes and checked before parsing, since the clipboard can hold
    // text of any length.
    if (text.getNumBytesAsUTF8() > (size_t) quartz::SafeFiles::maximumFileSize)
        return false;

    const auto state = asStateElement (quartz::SafeFiles::parseXml (text));

    if (state == nullptr)
        return false;

    return applyState (*state, false);
}
