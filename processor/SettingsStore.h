#pragma once

#include <juce_core/juce_core.h>

namespace quartz
{
/** Knows where the maker's per-user data lives and holds the two per-user
    settings files in memory: one for this product and one shared by all of
    the maker's products.

    Folders sit below $XDG_DATA_HOME/<maker>, else $HOME/.local/share/<maker>,
    else ~/.local/share/<maker>; a folder that is a symbolic link is replaced
    by the link's target and every folder is created when missing.

    Each settings file is one XML element whose attributes are the settings.
    Getters read the element in memory (loaded on first use); a double
    that reads as NaN or an infinity gives the getter's default. A writer that
    shares the file with other instances reloads it, sets its keys with
    save false and then saves once, so keys written elsewhere survive.

    A folder or file that cannot be used never stops the store: loads then
    give an element without attributes (every getter returns its default) and
    writes fail. Files are written to a temporary file in the same folder and
    renamed over the old one, so a failed write never leaves half a file.

    No lock: every user runs on the message thread.
*/
class SettingsStore
{
public:
    /** Spaces are removed from both names; no file is touched. */
    SettingsStore (const juce::String& productName, const juce::String& makerName);
    ~SettingsStore();

    //==============================================================================
    juce::String getDataFolder() const;
    juce::String getSettingsFolder() const;
    juce::String getTempFolder() const;
    juce::String getNewsFolder() const;
    juce::String getPresetsFolder() const;
    juce::String getLanguagesFolder (bool shared) const;
    static juce::String getRecordingsFolder();
    juce::String getDefaultSamplesPath() const;
    juce::String getSamplesFolder();

    juce::String getProductSettingsFile() const;
    juce::String getMakerSettingsFile() const;
    juce::String getProductHmlFile() const;
    juce::String getProductHcsFile() const;
    juce::String getNewsCacheFile() const;

    /** The data folder's path before link resolution, from the values of
        XDG_DATA_HOME and HOME (empty when unset). */
    static juce::String getDataFolderPath (const juce::String& xdgDataHome,
                                           const juce::String& home,
                                           const juce::String& makerName);

    //==============================================================================
    /** Replaces the element in memory by the file's content (changes not
        saved are lost). With sortAttributes the attributes are put in the
        order of their names compared case-insensitively and child elements
        and text are dropped. */
    juce::XmlElement& loadProductSettings (bool sortAttributes);
    juce::XmlElement& loadMakerSettings (bool sortAttributes);

    /** Returns true when the whole file was written. */
    bool saveProductSettings();
    void saveMakerSettings();

    juce::String getProductString (const juce::String& key, const juce::String& defaultValue);
    bool getProductBool (const juce::String& key, bool defaultValue);
    int getProductInt (const juce::String& key, int defaultValue);
    double getProductDouble (const juce::String& key, double defaultValue);

    juce::String getMakerString (const juce::String& key, const juce::String& defaultValue);
    bool getMakerBool (const juce::String& key, bool defaultValue);
    int getMakerInt (const juce::String& key, int defaultValue);
    double getMakerDouble (const juce::String& key, double defaultValue);

    /** Bools are set through the int setters (1 and 0). */
    void setProductString (const juce::String& key, const juce::String& value, bool save);
    void setProductInt (const juce::String& key, int value, bool save);
    void setProductDouble (const juce::String& key, double value, bool save);

    void setMakerString (const juce::String& key, const juce::String& value, bool save);
    void setMakerInt (const juce::String& key, int value, bool save);
    void setMakerDouble (const juce::String& key, double value, bool save);

    /** The product's "CustomSamplesPath"; an old value joined to more text by
        "||" is cut at the first "||" and written back. */
    juce::String getCustomSamplesPath();

private:
    juce::XmlElement& getProductSettings();
    juce::XmlElement& getMakerSettings();

    juce::String productName;
    juce::String makerName;
    std::unique_ptr<juce::XmlElement> productSettings;
    std::unique_ptr<juce::XmlElement> makerSettings;

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};
}
