/*
 * Completes a chosen file name with ".hbp", writes the processor's preset there and, once the
 * write has succeeded, makes that file the current preset.
 */
#include "CorvexPresetFiles.h"

namespace CorvexPresetFiles
{
juce::File withPresetExtension (const juce::File& chosen)
{
    constexpr const char* extension = ".hbp";
    const auto name = chosen.getFileName();

    if (name.endsWith (extension))
        return chosen;

    // Dropping 4 characters matches the length of ".hbp"; the two must change together.
    if (name.endsWithIgnoreCase (extension))
        return chosen.getSiblingFile (name.dropLastCharacters (4) + extension);

    return chosen.getSiblingFile (name + extension);
}

SaveResult save (CorvexProcessor& processor, const juce::File& chosen)
{
    const auto file = withPresetExtension (chosen);
    const auto error = processor.writePresetFile (file);

    // A failed write leaves the current preset path and folder as they were.
    if (error.isNotEmpty())
        return { file, error };

    processor.setCurrentPresetPath (file.getFullPathName());
    processor.lastPresetFolder = file.getParentDirectory();
    return { file, {} };
}

juce::String nameOf (const juce::String& presetPath)
{
    return juce::File::createFileWithoutCheckingPath (presetPath).getFileNameWithoutExtension();
}
}
