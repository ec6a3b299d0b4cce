#include "QuartzSafeFiles.h"

#include <cstdio>
#include <sys/stat.h>

namespace quartz::SafeFiles
{
juce::MemoryBlock readRegularFile (const juce::File& file, juce::int64 maximumBytes)
{
    // A fifo or a device named like our file must neither block nor feed
    // endless data.
    struct stat info;

    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return {};

    const bool wholeFile = maximumBytes < 0;

    if (wholeFile && info.st_size > maximumFileSize)
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    const auto limit = wholeFile ? maximumFileSize : juce::jmin (maximumBytes, maximumFileSize);
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, limit + (wholeFile ? 1 : 0));

    // The file grew while it was read.
    if (wholeFile && (juce::int64) data.getSize() > maximumFileSize)
        return {};

    return data;
}

juce::String readRegularFileAsText (const juce::File& file)
{
    const auto data = readRegularFile (file);
    return juce::String::createStringFromData (data.getData(), (int) data.getSize());
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    if (text.isEmpty() || text.containsIgnoreCase ("<!DOCTYPE"))
        return {};

    // A truncated document must not be half applied; the parser accepts an
    // element cut off inside its attributes, so check that it is closed.
    if (! text.trimEnd().endsWithChar ('>'))
        return {};

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();
    return document.getLastParseError().isEmpty() ? std::move (element) : nullptr;
}

bool replaceFileAtomically (const juce::File& file, const void* data, size_t size)
{
    const auto destination = file.isSymbolicLink() ? file.getLinkedTarget() : file;
    juce::TemporaryFile temporary (destination, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.write (data, size))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return std::rename (temporary.getFile().getFullPathName().toRawUTF8(),
                        destination.getFullPathName().toRawUTF8()) == 0;
}

bool writeXmlAtomically (const juce::XmlElement& element, const juce::File& destination)
{
    juce::MemoryOutputStream text;
    element.writeTo (text);
    return replaceFileAtomically (destination, text.getData(), text.getDataSize());
}
}
