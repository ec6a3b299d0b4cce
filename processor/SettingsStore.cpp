/*
 * Finds the per-user folders and keeps two settings elements in memory, each loaded from and saved
 * to its own file. Path getters start again from the environment on each call and create missing
 * folders on the way, so even a const getter can touch the disk. Typed getters and setters go
 * through getProductSettings or getMakerSettings, which load on first use and afterwards return
 * the element in memory. A load replaces that element, so references taken earlier end there.
 * Setters change memory first and write the whole file when asked to save.
 */
#include "processor/SettingsStore.h"

#include "processor/QuartzSafeFiles.h"

#include <cmath>
#include <cstdlib>

namespace quartz
{
namespace
{
    const char* const presetsSubPath = "/Presets/";
    const char* const samplesSubPath = "/Samples/";

    juce::String readEnvironment (const char* name)
    {
        // getenv gives null for an unset variable. That becomes an empty string, so unset and
        // empty look the same to getDataFolderPath.
        auto* value = std::getenv (name);
        return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
    }

    // Relative paths count from the working folder, a leading "~" is the
    // user's home folder.
    juce::File toFile (const juce::String& path)
    {
        // getChildFile keeps an absolute path as it is, so the working folder matters for relative
        // paths alone.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    juce::File withLinkResolved (const juce::File& file)
    {
        // Looks at the last part of the path; a file that is no link comes back unchanged.
        return file.isSymbolicLink() ? file.getLinkedTarget() : file;
    }

    // A folder that cannot be created (a link loop, no permission) is still
    // returned: reads below it then find nothing and writes fail.
    juce::String prepareFolder (const juce::String& path)
    {
        auto folder = withLinkResolved (toFile (path));

        // exists() is also true for a plain file of that name; nothing is created then and the
        // path is returned all the same.
        if (! folder.exists())
            folder.createDirectory();

        return folder.getFullPathName();
    }

    // "nan" or "inf" in a file would pass every clamp of the caller.
    double finiteOr (double value, double defaultValue)
    {
        // A value such as 1e999 or "nan" fails the test, while 0 and negative numbers pass.
        return std::isfinite (value) ? value : defaultValue;
    }

    std::unique_ptr<juce::XmlElement> withSortedAttributes (const juce::XmlElement& source)
    {
        juce::StringArray names;

        for (int i = 0; i < source.getNumAttributes(); ++i)
            names.add (source.getAttributeName (i));

        // The sort is stable, so names that differ in case alone, such as "Gain" and "gain", keep
        // the order they had in the file.
        std::stable_sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b)
                          { return a.compareIgnoreCase (b) < 0; });

        auto sorted = std::make_unique<juce::XmlElement> (source.getTagName());

        // Values are copied as text, so a number keeps the exact spelling it had in the file.
        for (auto& name : names)
            sorted->setAttribute (name, source.getStringAttribute (name));

        return sorted;
    }

    std::unique_ptr<juce::XmlElement> loadSettings (const juce::File& file, const juce::String& rootTag,
                                                    bool sortAttributes)
    {
        // On a first run this leaves an empty file. An empty file is no XML document, so the parse
        // below gives null and the fallback element is used.
        if (! file.existsAsFile())
            file.create();

        auto element = SafeFiles::parseXmlFile (file);

        // The root tag is used for this fallback alone; a document that parses keeps its own tag.
        // The file on disk stays as it is until the next save.
        if (element == nullptr)
            element = std::make_unique<juce::XmlElement> (rootTag);

        if (sortAttributes)
            element = withSortedAttributes (*element);

        return element;
    }
}

//==============================================================================
SettingsStore::SettingsStore (const juce::String& product, const juce::String& maker)
    : productName (product.removeCharacters (" ")),
      makerName (maker.removeCharacters (" "))
{
}

SettingsStore::~SettingsStore() = default;

//==============================================================================
juce::String SettingsStore::getDataFolderPath (const juce::String& xdgDataHome,
                                               const juce::String& home,
                                               const juce::String& maker)
{
    // Blank text counts as unset, but trimming serves the test only. With a blank first value,
    // home "/home/a" and maker "M", the result is "/home/a/.local/share/M".
    if (xdgDataHome.trim().isNotEmpty())
        return xdgDataHome + "/" + maker;

    if (home.trim().isNotEmpty())
        return home + "/.local/share/" + maker;

    // The "~" is expanded later, when prepareFolder passes the path through toFile.
    return "~/.local/share/" + maker;
}

juce::String SettingsStore::getDataFolder() const
{
    return prepareFolder (getDataFolderPath (readEnvironment ("XDG_DATA_HOME"),
                                             readEnvironment ("HOME"), makerName));
}

juce::String SettingsStore::getSettingsFolder() const  { return prepareFolder (getDataFolder() + "/Settings"); }
juce::String SettingsStore::getTempFolder() const      { return prepareFolder (getDataFolder() + "/Temp"); }
// Built on the parent's getter, so links are resolved level by level: when Temp is a link, News is
// created inside its target.
juce::String SettingsStore::getNewsFolder() const      { return prepareFolder (getTempFolder() + "/News"); }
juce::String SettingsStore::getPresetsFolder() const   { return prepareFolder (getDataFolder() + presetsSubPath + productName); }

juce::String SettingsStore::getLanguagesFolder (bool shared) const
{
    const auto path = getDataFolder() + "/Languages/";

    // getFullPathName drops a trailing separator, so the shared path gets its "/" back here, while
    // the product's path comes without one.
    return shared ? prepareFolder (path) + "/" : prepareFolder (path + productName);
}

juce::String SettingsStore::getRecordingsFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Recordings");

    if (! folder.exists())
        folder.createDirectory();

    return folder.getFullPathName();
}

juce::String SettingsStore::getDefaultSamplesPath() const
{
    // The data folder is prepared, the samples folder below it is not; getSamplesFolder does that.
    return getDataFolder() + samplesSubPath + productName;
}

juce::String SettingsStore::getSamplesFolder()
{
    // This reads the settings file again, so product settings changed in memory and not yet saved
    // are lost by asking for the samples folder.
    const auto custom = getCustomSamplesPath();

    // A custom folder is returned without being created, unlike the default one below.
    if (custom.isNotEmpty())
        return withLinkResolved (toFile (custom)).getFullPathName();

    return prepareFolder (getDefaultSamplesPath());
}

juce::String SettingsStore::getProductSettingsFile() const { return getSettingsFolder() + "/" + productName + ".hbs"; }
juce::String SettingsStore::getMakerSettingsFile() const   { return getSettingsFolder() + "/Harborline.hbs"; }
juce::String SettingsStore::getProductHmlFile() const      { return getSettingsFolder() + "/" + productName + ".hml"; }
juce::String SettingsStore::getProductHcsFile() const      { return getSettingsFolder() + "/" + productName + ".hcs"; }
juce::String SettingsStore::getNewsCacheFile() const       { return getNewsFolder() + "/" + productName + ".hbn"; }

//==============================================================================
juce::XmlElement& SettingsStore::loadProductSettings (bool sortAttributes)
{
    // The old element is destroyed by the assignment, so a reference returned by an earlier load
    // must not be used after this.
    productSettings = loadSettings (toFile (getProductSettingsFile()), productName + "_GLOBAL_SETTINGS", sortAttributes);
    return *productSettings;
}

juce::XmlElement& SettingsStore::loadMakerSettings (bool sortAttributes)
{
    makerSettings = loadSettings (toFile (getMakerSettingsFile()), "HARBORLINE_GLOBAL_SETTINGS", sortAttributes);
    return *makerSettings;
}

juce::XmlElement& SettingsStore::getProductSettings()
{
    return productSettings != nullptr ? *productSettings : loadProductSettings (true);
}

juce::XmlElement& SettingsStore::getMakerSettings()
{
    return makerSettings != nullptr ? *makerSettings : loadMakerSettings (true);
}

bool SettingsStore::saveProductSettings()
{
    // When nothing is loaded yet, getProductSettings loads the file first, so a save without a
    // load writes back what was read.
    return SafeFiles::writeXmlAtomically (getProductSettings(), toFile (getProductSettingsFile()));
}

void SettingsStore::saveMakerSettings()
{
    SafeFiles::writeXmlAtomically (getMakerSettings(), toFile (getMakerSettingsFile()));
}

//==============================================================================
juce::String SettingsStore::getProductString (const juce::String& key, const juce::String& defaultValue)
{
    return getProductSettings().getStringAttribute (key, defaultValue);
}

bool SettingsStore::getProductBool (const juce::String& key, bool defaultValue)
{
    return getProductSettings().getBoolAttribute (key, defaultValue);
}

int SettingsStore::getProductInt (const juce::String& key, int defaultValue)
{
    return getProductSettings().getIntAttribute (key, defaultValue);
}

double SettingsStore::getProductDouble (const juce::String& key, double defaultValue)
{
    return finiteOr (getProductSettings().getDoubleAttribute (key, defaultValue), defaultValue);
}

juce::String SettingsStore::getMakerString (const juce::String& key, const juce::String& defaultValue)
{
    return getMakerSettings().getStringAttribute (key, defaultValue);
}

bool SettingsStore::getMakerBool (const juce::String& key, bool defaultValue)
{
    return getMakerSettings().getBoolAttribute (key, defaultValue);
}

int SettingsStore::getMakerInt (const juce::String& key, int defaultValue)
{
    return getMakerSettings().getIntAttribute (key, defaultValue);
}

double SettingsStore::getMakerDouble (const juce::String& key, double defaultValue)
{
    return finiteOr (getMakerSettings().getDoubleAttribute (key, defaultValue), defaultValue);
}

//==============================================================================
void SettingsStore::setProductString (const juce::String& key, const juce::String& value, bool save)
{
    // The change stays in memory whether or not a save follows or succeeds, and getters see it at
    // once.
    getProductSettings().setAttribute (key, value);

    if (save)
        saveProductSettings();
}

void SettingsStore::setProductInt (const juce::String& key, int value, bool save)
{
    getProductSettings().setAttribute (key, value);

    if (save)
        saveProductSettings();
}

void SettingsStore::setProductDouble (const juce::String& key, double value, bool save)
{
    getProductSettings().setAttribute (key, value);

    if (save)
        saveProductSettings();
}

void SettingsStore::setMakerString (const juce::String& key, const juce::String& value, bool save)
{
    getMakerSettings().setAttribute (key, value);

    if (save)
        saveMakerSettings();
}

void SettingsStore::setMakerInt (const juce::String& key, int value, bool save)
{
    getMakerSettings().setAttribute (key, value);

    if (save)
        saveMakerSettings();
}

void SettingsStore::setMakerDouble (const juce::String& key, double value, bool save)
{
    getMakerSettings().setAttribute (key, value);

    if (save)
        saveMakerSettings();
}

juce::String SettingsStore::getCustomSamplesPath()
{
    // Reloading picks up a path that another instance has saved in the meantime.
    auto& settings = loadProductSettings (true);
    auto value = settings.getStringAttribute ("CustomSamplesPath");

    if (value.contains ("||"))
    {
        // "/a||/b" becomes "/a".
        value = value.upToFirstOccurrenceOf ("||", false, false);
        settings.setAttribute ("CustomSamplesPath", value);
        // The element is already loaded, so this saves the very one that settings refers to.
        saveProductSettings();
    }

    return value;
}
}
