/*
 * Moves an item into the trash in two steps: a record is written to info/ first, then the item is
 * moved into files/ under the matching name. Creating the record is what claims a name, and a name
 * already taken sends the loop on to the next number. When the move fails after the claim, the
 * record is deleted again. Nothing is remembered between calls: the folders are looked up afresh
 * each time.
 */
#include "QuartzTrash.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace quartz
{
namespace
{
    juce::String environmentValue (const char* name)
    {
        const auto* value = std::getenv (name);
        return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
    }

    juce::Result ensureFolder (const juce::File& folder)
    {
        if (folder.isDirectory())
            return juce::Result::ok();

        const auto created = folder.createDirectory();
        return created.wasOk() && folder.isDirectory()
                   ? juce::Result::ok()
                   : juce::Result::fail ("The trash folder " + folder.getFullPathName() + " cannot be created.");
    }

    // Number 1 is the plain name. For number 2, the file "a.tar.gz" becomes "a.tar.2.gz", since
    // only the last extension is split off, while a folder "v1.5" becomes "v1.5.2".
    juce::String candidateName (const juce::File& item, int number)
    {
        if (number == 1)
            return item.getFileName();

        // A folder keeps its whole name; a file keeps its extension last.
        if (item.isDirectory())
            return item.getFileName() + "." + juce::String (number);

        return item.getFileNameWithoutExtension() + "." + juce::String (number) + item.getFileExtension();
    }

    /** Creates the record exclusively, so two instances trashing at once
        never claim the same name. */
    bool createRecordExclusively (const juce::File& record, const juce::String& content)
    {
        // O_EXCL together with O_CREAT makes the open fail when the path exists, so the check and
        // the creation are one step.
        const auto descriptor = ::open (record.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);

        if (descriptor < 0)
            return false;

        const auto* bytes = content.toRawUTF8();
        const auto size = content.getNumBytesAsUTF8();
        const auto written = ::write (descriptor, bytes, size);
        const auto closed = ::close (descriptor) == 0;

        // A short write counts as a failure too, and some file systems report a write error only
        // on close. Deleting the partial record also lets moveToTrash tell this case from a taken
        // name, as it looks whether the record exists.
        if (written != (ssize_t) size || ! closed)
        {
            record.deleteFile();
            return false;
        }

        return true;
    }
}

juce::File QuartzTrash::getTrashFolder()
{
    const auto dataHome = environmentValue ("XDG_DATA_HOME");

    if (dataHome.trim().isNotEmpty())
        return juce::File (dataHome).getChildFile ("Trash");

    const auto home = environmentValue ("HOME");
    // juce::File resolves a leading "~" to the home directory itself, which covers an unset or
    // blank HOME.
    const juce::File homeFolder (home.trim().isNotEmpty() ? home : juce::String ("~"));
    return homeFolder.getChildFile (".local/share/Trash");
}

juce::String QuartzTrash::encodePath (const juce::String& absolutePath)
{
    // Splitting first keeps the slashes out of the escaping: "/home/a b" becomes "", "home" and
    // "a%20b", joined again as "/home/a%20b".
    juce::StringArray segments;
    segments.addTokens (absolutePath, "/", {});

    for (auto& segment : segments)
        segment = juce::URL::addEscapeChars (segment, false);

    return segments.joinIntoString ("/");
}

juce::Result QuartzTrash::moveToTrash (const juce::File& item)
{
    if (! item.exists())
        return juce::Result::fail ("The file " + item.getFullPathName() + " does not exist.");

    const auto trash = getTrashFolder();
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");

    for (const auto& folder : { trash, files, info })
        if (const auto result = ensureFolder (folder); result.failed())
            return result;

    const auto record = "[Trash Info]\nPath=" + encodePath (item.getFullPathName())
                      + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    constexpr int maximumTries = 10000;

    for (int number = 1; number <= maximumTries; ++number)
    {
        const auto name = candidateName (item, number);
        const auto target = files.getChildFile (name);
        const auto recordFile = info.getChildFile (name + ".trashinfo");

        // An item lying in files/ without a record still occupies its name.
        if (target.exists())
            continue;

        if (! createRecordExclusively (recordFile, record))
        {
            // Another item of that name is being trashed: try the next name.
            if (recordFile.exists())
                continue;

            return juce::Result::fail ("The trash record " + recordFile.getFullPathName() + " cannot be written.");
        }

        // The target is looked at again because it may have appeared since the first check, and
        // moveFileTo would delete an existing target to make room.
        if (target.exists() || ! item.moveFileTo (target))
        {
            recordFile.deleteFile();
            return juce::Result::fail ("The file " + item.getFullPathName() + " cannot be moved to the trash.");
        }

        return juce::Result::ok();
    }

    return juce::Result::fail ("The trash holds too many items named " + item.getFileName() + ".");
}
}
