#pragma once

#include <juce_core/juce_core.h>

namespace quartz
{
/** The desktop's trash of the user's data home, as the freedesktop.org trash
    rules lay it out: $XDG_DATA_HOME/Trash (else $HOME/.local/share/Trash)
    with the trashed items in files/ and one .trashinfo record per item in
    info/, so file managers can show and restore them.

    The folders are created when missing (a fresh home has none, which is
    why juce::File::moveToTrash fails there). On any failure the item stays
    where it was and the result says why.
*/
class QuartzTrash
{
public:
    /** The Trash folder of the data home; not created. */
    static juce::File getTrashFolder();

    /** Moves a file or folder into the trash. An item whose name is taken
        in the trash gets a numbered name (name.2.ext, name.3.ext ...). */
    static juce::Result moveToTrash (const juce::File& item);

    /** The record's "Path" value: the absolute path, percent-encoded per
        segment. */
    static juce::String encodePath (const juce::String& absolutePath);
};
}
