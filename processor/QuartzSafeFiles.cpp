#include "QuartzSafeFiles.h"

#include <expat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace
{
    bool isAllowedCharacter (juce::juce_wchar c) noexcept
    {
        return c >= 0x20 ? (c != 0xfffe && c != 0xffff) : (c == '\t' || c == '\n' || c == '\r');
    }

    // Expat judges whether the bytes are one well-formed document, so JUCE's
    // parser, which stops at a fault and keeps what it read before it, only
    // ever sees complete documents. Expat reads the document as UTF-8
    // whatever its declaration says (as JUCE does), checks the encoding,
    // every tag, attribute, reference and character, and keeps its stack of
    // open elements on the heap. A document type declaration is refused
    // where it starts, before anything in it is read; elements nested
    // deeper than the bound stop the check, which keeps JUCE's recursive
    // parser within its stack.
    class WellFormedCheck
    {
    public:
        static bool isAcceptable (const char* utf8, size_t size)
        {
            if (size == 0 || size > (size_t) maximumFileSize)
                return false;

            WellFormedCheck check;
            return check.parser != nullptr && check.run (utf8, (int) size);
        }

    private:
        WellFormedCheck() : parser (XML_ParserCreate ("UTF-8")) {}
        ~WellFormedCheck()
        {
            if (parser != nullptr)
                XML_ParserFree (parser);
        }

        bool run (const char* utf8, int size)
        {
            XML_SetUserData (parser, this);
            XML_SetStartDoctypeDeclHandler (parser, [] (void* check, const XML_Char*, const XML_Char*,
                                                        const XML_Char*, int) { refuse (check); });
            XML_SetElementHandler (parser,
                                   [] (void* check, const XML_Char*, const XML_Char**)
                                   {
                                       if (++static_cast<WellFormedCheck*> (check)->depth > maximumDepth)
                                           refuse (check);
                                   },
                                   [] (void* check, const XML_Char*) { --static_cast<WellFormedCheck*> (check)->depth; });
            return XML_Parse (parser, utf8, size, XML_TRUE) == XML_STATUS_OK;
        }

        static void refuse (void* check)
        {
            XML_StopParser (static_cast<WellFormedCheck*> (check)->parser, XML_FALSE);
        }

        XML_Parser parser;
        int depth = 0;

        JUCE_DECLARE_NON_COPYABLE (WellFormedCheck)
    };
}

bool isStorableText (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isAllowedCharacter (*p))
            return false;

    return true;
}

std::unique_ptr<juce::XmlElement> parseXml (const void* utf8, size_t size)
{
    const auto* bytes = static_cast<const char*> (utf8);

    if (bytes == nullptr || ! WellFormedCheck::isAcceptable (bytes, size))
        return {};

    // A byte-order mark is legal at the start; JUCE's parser expects none.
    if (juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    juce::XmlDocument document (juce::String::fromUTF8 (bytes, (int) size));
    auto element = document.getDocumentElement();
    return document.getLastParseError().isEmpty() ? std::move (element) : nullptr;
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    return parseXml (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    const auto data = readRegularFile (file);
    return parseXml (data.getData(), data.getSize());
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
        || bytes[headerSize + length] != 0)
        return {};

    return parseXml (bytes + headerSize, length);
}

namespace
{
    // A temporary file younger than this may belong to a writer that has not
    // locked it yet, or to an older build that never locks.
    constexpr juce::int64 staleAgeMilliseconds = 10 * 1000;

    // The final target of a chain of symbolic links, which need not exist
    // yet; each step is taken in the real folder, as the system would.
    // Empty for a loop, a link that cannot be read or a missing folder.
    std::string followLinks (std::string path)
    {
        for (int step = 0; step < 40; ++step)
        {
            const auto slash = path.find_last_of ('/');
            const auto folder = slash == 0 ? std::string ("/") : path.substr (0, slash);
            char* realFolder = realpath (folder.c_str(), nullptr);

            if (realFolder == nullptr)
                return {};

            const std::string resolvedFolder (realFolder);
            std::free (realFolder);
            path = (resolvedFolder == "/" ? "" : resolvedFolder) + path.substr (slash);

            struct stat info;

            if (lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
                return path;

            char target[4096];
            const auto length = readlink (path.c_str(), target, sizeof (target));

            if (length <= 0 || (size_t) length >= sizeof (target))
                return {};

            const std::string link (target, (size_t) length);
            path = link[0] == '/' ? link : resolvedFolder + "/" + link;
        }

        return {};
    }

    // ".<name>_temp<hex><extension>": the hidden temporary files this kit
    // writes beside a file it replaces (and that older builds wrote too).
    bool isTemporaryFileName (const juce::String& name, const juce::String& extension)
    {
        const auto marker = name.lastIndexOf ("_temp");

        if (! name.startsWithChar ('.') || marker < 2 || ! name.endsWith (extension))
            return false;

        const auto digits = name.substring (marker + 5, name.length() - extension.length());
        return digits.isNotEmpty() && digits.length() <= 8 && digits.containsOnly ("0123456789abcdef");
    }

    // Our own temporary files left by a write that was killed half way.
    // A writer holds a lock on its file until the rename, so a file that
    // can be locked, and is old enough, has no writer any more.
    void removeStaleTemporaryFiles (const std::string& folder, const juce::String& extension)
    {
        auto* directory = opendir (folder.c_str());

        if (directory == nullptr)
            return;

        const auto now = juce::Time::currentTimeMillis();

        while (auto* entry = readdir (directory))
        {
            if (! isTemporaryFileName (juce::String::fromUTF8 (entry->d_name), extension))
                continue;

            const auto path = folder + "/" + entry->d_name;
            const auto fd = open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);

            if (fd < 0)
                continue;

            struct stat info;

            if (fstat (fd, &info) == 0 && S_ISREG (info.st_mode)
                && now - (juce::int64) info.st_mtime * 1000 > staleAgeMilliseconds
                && flock (fd, LOCK_EX | LOCK_NB) == 0)
                unlink (path.c_str());

            close (fd);
        }

        closedir (directory);
    }

    // Creates the hidden temporary file beside the destination, locked.
    int createTemporaryFile (const std::string& destination, std::string& temporaryPath, mode_t mode)
    {
        const juce::File target (destination);
        const auto prefix = target.getParentDirectory().getFullPathName() + "/." + target.getFileNameWithoutExtension() + "_temp";

        for (int attempt = 0; attempt < 16; ++attempt)
        {
            temporaryPath = (prefix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                             + target.getFileExtension()).toStdString();
            const auto fd = open (temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);

            if (fd >= 0)
            {
                flock (fd, LOCK_EX);
                return fd;
            }

            if (errno != EEXIST)
                return -1;
        }

        return -1;
    }

    bool writeAll (int fd, const void* data, size_t size)
    {
        const auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto written = write (fd, bytes, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            bytes += written;
            size -= (size_t) written;
        }

        return true;
    }

    // So that the rename itself survives a power cut.
    void syncFolder (const std::string& folder)
    {
        const auto fd = open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd >= 0)
        {
            fsync (fd);
            close (fd);
        }
    }
}

bool replaceFileAtomically (const juce::File& file, const void* data, size_t size)
{
    const auto destination = followLinks (file.getFullPathName().toStdString());

    if (destination.empty())
        return false;

    const auto folder = destination.substr (0, juce::jmax ((size_t) 1, destination.find_last_of ('/')));
    removeStaleTemporaryFiles (folder, juce::File (destination).getFileExtension());

    // The new file keeps the old one's permissions; a new one gets the
    // usual ones (the umask applies).
    struct stat old;
    const bool replacing = stat (destination.c_str(), &old) == 0 && S_ISREG (old.st_mode);
    std::string temporary;
    const auto fd = createTemporaryFile (destination, temporary, replacing ? (old.st_mode & 07777) : 0666);

    if (fd < 0)
        return false;

    // Flushed to disk before the rename: after a crash the file is either
    // the old one or the whole new one.
    const bool written = (! replacing || fchmod (fd, old.st_mode & 07777) == 0)
                         && writeAll (fd, data, size) && fsync (fd) == 0
                         && std::rename (temporary.c_str(), destination.c_str()) == 0;

    if (! written)
        unlink (temporary.c_str());

    close (fd);

    if (written)
        syncFolder (folder);

    return written;
}

bool writeXmlAtomically (const juce::XmlElement& element, const juce::File& destination)
{
    juce::MemoryOutputStream text;
    element.writeTo (text);
    return replaceFileAtomically (destination, text.getData(), text.getDataSize());
}
}
