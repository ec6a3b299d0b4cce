#include "QuartzSafeFiles.h"

#include <cstdio>
#include <cstring>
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

namespace
{
    // Walks the markup of a document without building it: the recursive
    // parser only ever sees text that is complete, flat enough and clean.
    class StructureCheck
    {
    public:
        explicit StructureCheck (const juce::String& text) : p (text.getCharPointer()) {}

        bool isAcceptable()
        {
            while (! p.isEmpty())
            {
                if (*p == '<')
                {
                    if (! readMarkup())
                        return false;
                }
                else if (! readCharacterData())
                {
                    return false;
                }
            }

            return rootClosed;
        }

    private:
        static bool isAllowedCharacter (juce::juce_wchar c) noexcept
        {
            return c >= 0x20 ? (c != 0xfffe && c != 0xffff) : (c == '\t' || c == '\n' || c == '\r');
        }

        // Text between tags: white space only outside the root element.
        bool readCharacterData()
        {
            const auto c = *p;

            if (! isAllowedCharacter (c) || (depth == 0 && ! juce::CharacterFunctions::isWhitespace (c)))
                return false;

            if (c == '&')
                return readReference();

            ++p;
            return true;
        }

        // "&#9;" and "&#x41;" must name allowed characters; named entities
        // are left to the parser.
        bool readReference()
        {
            ++p;

            if (*p != '#')
                return true;

            ++p;
            const bool hex = *p == 'x';

            if (hex)
                ++p;

            juce::int64 code = 0;
            int digits = 0;

            for (; ! p.isEmpty() && *p != ';'; ++p, ++digits)
            {
                const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                       : (juce::CharacterFunctions::isDigit (*p) ? (int) (*p - '0') : -1);

                if (digit < 0 || digits > 8)
                    return false;

                code = code * (hex ? 16 : 10) + digit;
            }

            if (p.isEmpty() || digits == 0 || code > 0x10ffff || ! isAllowedCharacter ((juce::juce_wchar) code))
                return false;

            ++p;
            return true;
        }

        bool startsWith (const char* prefix) const
        {
            return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (prefix),
                                                          (int) strlen (prefix)) == 0;
        }

        // Moves past the terminator; false when the text ends first or holds
        // a character that is not allowed.
        bool skipPast (const char* terminator)
        {
            for (; ! p.isEmpty(); ++p)
            {
                if (startsWith (terminator))
                {
                    p += (int) strlen (terminator);
                    return true;
                }

                if (! isAllowedCharacter (*p))
                    return false;
            }

            return false;
        }

        bool readMarkup()
        {
            if (startsWith ("<?"))
                return ! rootOpened && skipPast ("?>");
            if (startsWith ("<!--"))
                return ! rootClosed && skipPast ("-->");
            if (startsWith ("<![CDATA["))
                return depth > 0 && skipPast ("]]>");
            if (startsWith ("<!"))
                return false; // a document type declaration or worse
            if (startsWith ("</"))
                return readEndTag();

            return readStartTag();
        }

        bool readEndTag()
        {
            if (depth == 0 || ! readTagBody())
                return false;

            if (--depth == 0)
                rootClosed = true;

            return true;
        }

        bool readStartTag()
        {
            if (rootClosed || ! readTagBody())
                return false;

            rootOpened = true;

            if (lastTagWasEmpty)
            {
                if (depth == 0)
                    rootClosed = true;

                return true;
            }

            return ++depth <= maximumDepth;
        }

        // From '<' past the closing '>', skipping quoted attribute values,
        // whose characters and references must be allowed too.
        bool readTagBody()
        {
            ++p;
            juce::juce_wchar quote = 0, previous = 0;

            while (! p.isEmpty())
            {
                const auto c = *p;

                if (! isAllowedCharacter (c))
                    return false;

                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                    else if (c == '&')
                    {
                        if (! readReference())
                            return false;

                        continue;
                    }
                    else if (c == '<')
                        return false;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                {
                    lastTagWasEmpty = previous == '/';
                    ++p;
                    return true;
                }
                else if (c == '<')
                    return false;

                previous = c;
                ++p;
            }

            return false;
        }

        juce::String::CharPointerType p;
        int depth = 0;
        bool rootOpened = false, rootClosed = false, lastTagWasEmpty = false;
    };
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    if (text.isEmpty() || ! StructureCheck (text).isAcceptable())
        return {};

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();
    return document.getLastParseError().isEmpty() ? std::move (element) : nullptr;
}

std::unique_ptr<juce::XmlElement> parseBinaryXml (const void* data, size_t size)
{
    constexpr juce::uint32 magicNumber = 0x21324356;
    constexpr size_t headerSize = 8;
    const auto* bytes = static_cast<const char*> (data);

    if (bytes == nullptr || size <= headerSize || juce::ByteOrder::littleEndianInt (bytes) != magicNumber)
        return {};

    // The stored length counts the text without its closing zero byte.
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length == 0 || length > (size_t) maximumFileSize || size < headerSize + length + 1
        || bytes[headerSize + length] != 0 || std::memchr (bytes + headerSize, 0, length) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (bytes + headerSize, (int) length))
        return {};

    return parseXml (juce::String::fromUTF8 (bytes + headerSize, (int) length));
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
