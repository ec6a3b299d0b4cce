#pragma once

#include <juce_core/juce_core.h>

namespace quartz
{
/** Reading and writing the small XML files of the kit (settings, presets)
    without trusting what is on disk: only regular files of bounded size are
    read, documents are parsed only when the whole of them is well-formed,
    with any document type declaration refused (so the parser never opens a
    file or URL named in them), and files are replaced atomically.
*/
namespace SafeFiles
{
    /** Largest settings or preset file that is read. */
    constexpr juce::int64 maximumFileSize = 4 * 1024 * 1024;

    /** The first maximumBytes of a regular file (all of it when
        maximumBytes < 0); empty for a missing, special or larger file. */
    juce::MemoryBlock readRegularFile (const juce::File& file, juce::int64 maximumBytes = -1);

    /** Deepest nesting of elements that is parsed. Settings, presets and
        states are one element without children; the bound keeps a hostile
        document from exhausting the stack of the recursive parser. */
    constexpr int maximumDepth = 8;

    /** The document element, or null unless the UTF-8 bytes (a byte-order
        mark allowed) are one well-formed XML document, with no document
        type declaration, no element nested deeper than maximumDepth and no
        more than maximumFileSize bytes. A document is taken whole or not at
        all: the check runs over all of it before anything is built. */
    std::unique_ptr<juce::XmlElement> parseXml (const void* utf8, size_t size);

    std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);

    /** parseXml of the bytes of a regular file of bounded size. */
    std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);

    /** True when the text holds only characters that parseXml accepts in a
        value (no control characters but tab, line feed and return). */
    bool isStorableText (const juce::String& text);

    /** The document element of binary XML as written by
        juce::AudioProcessor::copyXmlToBinary (magic number, text length, the
        text, a zero byte), read through parseXml. Null when the data is
        shorter than the length it states or the text does not end at the
        zero byte. */
    std::unique_ptr<juce::XmlElement> parseBinaryXml (const void* data, size_t size);

    /** Writes a hidden temporary file beside the destination, flushes it to
        disk and renames it over the old file, so readers (and a machine
        that lost power) see either the old or the whole new content. A
        symbolic link, or a chain of them, is written through to its final
        target; a file that is replaced keeps its permissions. Temporary
        files left beside it by a write that was killed are removed. True
        when the whole file was written. */
    bool replaceFileAtomically (const juce::File& destination, const void* data, size_t size);

    bool writeXmlAtomically (const juce::XmlElement& element, const juce::File& destination);
}
}
