#pragma once

#include "processor/CorvexProcessor.h"

/** Saving and deleting presets from the top bar, without the dialogs. */
namespace CorvexPresetFiles
{
    /** The preset box lists "*.hbp" files only: a chosen name without the
        extension gets it ("foo" becomes "foo.hbp", "foo.HBP" "foo.hbp"). */
    juce::File withPresetExtension (const juce::File& chosen);

    /** Writes the preset (with the extension added when missing). On success
        the processor's current preset path and last preset folder name the
        file and the written file is returned; otherwise the message to show. */
    struct SaveResult
    {
        juce::File file;
        juce::String error;
        bool succeeded() const    { return error.isEmpty(); }
    };
    SaveResult save (CorvexProcessor& processor, const juce::File& chosen);

    /** The name the delete question shows for a preset path. */
    juce::String nameOf (const juce::String& presetPath);
}
