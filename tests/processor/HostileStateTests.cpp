#include "processor/CorvexProcessor.h"
#include "processor/QuartzSafeFiles.h"
#include "support/MalformedDocuments.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>

// A state, preset or clipboard text is applied whole or not at all, and no
// document can crash the host, whatever door it comes through.
namespace
{
    std::vector<float> valuesOf (CorvexProcessor& processor)
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // Every parameter away from its default, switches alternating.
    void setAll (CorvexProcessor& processor, float seed)
    {
        int i = 0;
        for (auto* parameter : processor.getParameters())
        {
            const auto v = parameter->isBoolean() ? (float) ((i + (int) (seed * 10.0f)) % 2)
                                                  : std::fmod (seed + 0.137f * (float) i, 1.0f);
            parameter->setValueNotifyingHost (v);
            ++i;
        }
    }

    // The binary form the host stores, with a length that matches the text.
    juce::MemoryBlock binaryState (const std::string& bytes)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) bytes.size());
        out.write (bytes.data(), bytes.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock binaryState (const juce::String& text)
    {
        return binaryState (text.toStdString());
    }

    void writeBytes (const juce::File& file, const std::string& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << file.getFullPathName();
    }

    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        EXPECT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
        return std::string (static_cast<const char*> (data.getData()), data.getSize());
    }

    juce::String nested (int levels, const juce::String& tag = "Corvex_SETTINGS")
    {
        return juce::String::repeatedString ("<" + tag + ">", levels)
               + juce::String::repeatedString ("</" + tag + ">", levels);
    }

    struct CutFixture : public ::testing::Test
    {
        corvex::test::ScopedTemporaryHome home;
        CorvexProcessor source, target;
        std::vector<float> before, after;
        std::unique_ptr<juce::XmlElement> beforeState;

        void SetUp() override
        {
            setAll (source, 0.3f);
            source.setCurrentPresetPath ("/presets/Source.hbp");
            source.setLockedParameters ({ "Tone", "Dry" });
            after = valuesOf (source);

            setAll (target, 0.75f);
            target.setCurrentPresetPath ("/presets/Target.hbp");
            before = valuesOf (target);
            beforeState = target.createStateXml();
            ASSERT_NE (before, after);
        }

        // A preset leaves "Bypass" (the last parameter) alone.
        static std::vector<float> comparable (std::vector<float> values, bool bypassKept)
        {
            if (bypassKept)
                values.pop_back();
            return values;
        }

        // Nothing changed, or all of it when the cut kept the whole document.
        void expectAppliedOnlyWhenWhole (size_t cut, bool whole, bool bypassKept = false)
        {
            EXPECT_EQ (comparable (valuesOf (target), bypassKept), comparable (whole ? after : before, bypassKept))
                << (whole ? "the whole document was refused" : "a cut document was applied") << ", cut at " << cut;

            if (whole)
                target.applyState (*beforeState, false);
        }
    };
}

TEST_F (CutFixture, HostStateCutAnywhereIsRefused)
{
    juce::MemoryBlock block;
    source.getStateInformation (block);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);

    for (size_t cut = 0; cut < block.getSize(); ++cut)
    {
        // As a host that lost the end of the data.
        target.setStateInformation (block.getData(), (int) cut);
        ASSERT_EQ (valuesOf (target), before) << "cut at " << cut;
        ASSERT_EQ (target.getCurrentPresetPath(), "/presets/Target.hbp");
        ASSERT_TRUE (target.getLockedParameters().isEmpty());
    }

    // The text cut anywhere, its stored length rewritten to match, so only
    // the reader stands between it and the parameters.
    const auto bytes = text.toStdString();

    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        const auto cutText = juce::String::fromUTF8 (bytes.data(), (int) cut);
        const auto cutBlock = binaryState (cutText);
        target.setStateInformation (cutBlock.getData(), (int) cutBlock.getSize());
        expectAppliedOnlyWhenWhole (cut, false);
    }

    target.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (valuesOf (target), after);
    EXPECT_EQ (target.getLockedParameters(), juce::StringArray ({ "Tone", "Dry" }));
}

TEST_F (CutFixture, PresetFileCutAnywhereIsRefused)
{
    const auto whole = home.getHome().getChildFile ("Whole.hbp");
    ASSERT_EQ (source.writePresetFile (whole), "");
    juce::MemoryBlock content;
    ASSERT_TRUE (whole.loadFileAsData (content));
    const auto elementEnd = content.toString().lastIndexOf ("/>") + 2;

    for (size_t cut = 0; cut < content.getSize(); ++cut)
    {
        // A plain write of a new file: the sweep needs no flush to disk.
        const auto file = home.getHome().getChildFile ("Cut" + juce::String ((int) cut) + ".hbp");
        auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
        ASSERT_NE (out, nullptr);
        EXPECT_EQ (std::fwrite (content.getData(), 1, cut, out), cut);
        std::fclose (out);

        target.loadPreset (file.getFullPathName());
        expectAppliedOnlyWhenWhole (cut, (int) cut >= elementEnd, true);
    }
}

TEST_F (CutFixture, ClipboardTextCutAnywhereIsRefused)
{
    const auto text = source.createStateXml()->toString().toStdString();
    const auto elementEnd = juce::String (text).lastIndexOf ("/>") + 2;

    for (size_t cut = 0; cut < text.size(); ++cut)
    {
        const bool applied = target.applyStateText (juce::String::fromUTF8 (text.data(), (int) cut));
        EXPECT_EQ (applied, (int) cut >= elementEnd) << "cut at " << cut;
        expectAppliedOnlyWhenWhole (cut, (int) cut >= elementEnd);
    }
}

//==============================================================================
namespace
{
    struct HostileCase { const char* name; juce::String text; };

    // Each would be read as a document of ours by a lenient reader; built
    // for a root tag and the attribute it would set.
    std::vector<HostileCase> hostileDocuments (const juce::String& tag = "Corvex_SETTINGS",
                                               const juce::String& key = "Tone")
    {
        const auto open = "<" + tag + " " + key + "=\"0.1\"";
        const auto element = open + "/>";

        return {
            { "nested 50000 levels", nested (50000, tag) },
            { "nested one level past the bound", nested (quartz::SafeFiles::maximumDepth + 1, tag) },
            { "document type", "<!DOCTYPE " + tag + " [<!ENTITY a \"0.1\">]><" + tag + " " + key + "=\"&a;\"/>" },
            { "control character", open + " Preset=\"a" + juce::String::charToString (1) + "\"/>" },
            { "control character reference", open + " Preset=\"a&#1;\"/>" },
            { "hex control reference", open + " Preset=\"a&#x1b;\"/>" },
            { "zero reference", open + " Preset=\"&#0;\"/>" },
            { "trailing text", element + "trailing" },
            { "second root", element + element },
            { "text before the root", "x" + element },
            { "unclosed root", open + ">" },
        };
    }
}

TEST (HostileStates, EveryDoorRefusesThem)
{
    corvex::test::ScopedTemporaryHome home;
    CorvexProcessor processor;
    auto& tone = processor.getParameter (CorvexProcessor::tone);
    tone.setValueNotifyingHost (0.9f);
    const auto file = home.getHome().getChildFile ("Hostile.hbp");

    auto cases = hostileDocuments();
    cases.push_back ({ "root tag in another case", "<corvex_settings Tone=\"0.1\"/>" });

    for (const auto& c : cases)
    {
        const auto block = binaryState (c.text);
        const auto presetPath = processor.getCurrentPresetPath();
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FLOAT_EQ (tone.getValue(), 0.9f) << "host state: " << c.name;
        EXPECT_EQ (processor.getCurrentPresetPath(), presetPath) << c.name;

        EXPECT_FALSE (processor.applyStateText (c.text)) << "clipboard: " << c.name;
        EXPECT_FLOAT_EQ (tone.getValue(), 0.9f) << "clipboard: " << c.name;

        ASSERT_TRUE (file.replaceWithText (c.text));
        processor.loadPreset (file.getFullPathName());
        EXPECT_FLOAT_EQ (tone.getValue(), 0.9f) << "preset: " << c.name;
    }

    // What our own writer produces for odd preset paths still reads back,
    // without the path where the reader would refuse it.
    struct PathCase { juce::String path, restored; };
    const PathCase paths[] = {
        { "/a\nb\t\"c\"&<d>", "/a\nb\t\"c\"&<d>" },
        { "/presets/a" + juce::String::charToString (1) + ".hbp", "" },
    };

    for (const auto& c : paths)
    {
        processor.setCurrentPresetPath (c.path);
        tone.setValueNotifyingHost (0.3f);
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        processor.setCurrentPresetPath ("/elsewhere");
        tone.setValueNotifyingHost (0.9f);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.getCurrentPresetPath(), c.restored);
        EXPECT_FLOAT_EQ (tone.getValue(), 0.3f) << c.path;
    }
}

TEST (HostileStates, BinaryFramingIsChecked)
{
    const auto good = binaryState (std::string ("<Corvex_SETTINGS Tone=\"0.1\"/>"));
    ASSERT_NE (quartz::SafeFiles::parseBinaryXml (good.getData(), good.getSize()), nullptr);

    // A host that pads the data keeps the state; the length must still fit.
    auto padded = good;
    padded.append ("\0\0\0", 3);
    EXPECT_NE (quartz::SafeFiles::parseBinaryXml (padded.getData(), padded.getSize()), nullptr);

    struct Case { const char* name; size_t offset; char byte; };
    const Case cases[] = {
        { "wrong magic number", 0, 0x57 },
        { "length beyond the data", 4, 0x7f },
        { "length of zero", 4, 0 },
        { "no closing zero", good.getSize() - 1, ' ' },
        { "zero inside the text", 20, 0 },
        { "invalid UTF-8", 20, (char) 0xff },
    };

    for (const auto& c : cases)
    {
        auto bad = good;
        static_cast<char*> (bad.getData())[c.offset] = c.byte;
        EXPECT_EQ (quartz::SafeFiles::parseBinaryXml (bad.getData(), bad.getSize()), nullptr) << c.name;
    }

    EXPECT_EQ (quartz::SafeFiles::parseBinaryXml (nullptr, 0), nullptr);
}

// Settings files and the factory preset are read while the plug-in is being
// created: a hostile one gives the defaults instead of a crash.
TEST (HostileStates, CreationSurvivesHostileSettingsAndFactoryPreset)
{
    // A settings file keeps a root tag of another case, so that is no case here.
    corvex::test::ScopedTemporaryHome settingsHome;
    quartz::SettingsStore settings ("Corvex", "Harborline");
    const auto productCases = hostileDocuments ("Corvex_GLOBAL_SETTINGS", "WindowSize");
    const auto makerCases = hostileDocuments ("HARBORLINE_GLOBAL_SETTINGS", "HB-AccelerateGUI");

    for (size_t i = 0; i < productCases.size(); ++i)
    {
        ASSERT_TRUE (juce::File (settings.getProductSettingsFile()).replaceWithText (productCases[i].text));
        ASSERT_TRUE (juce::File (settings.getMakerSettingsFile()).replaceWithText (makerCases[i].text));
        EXPECT_EQ (settings.loadProductSettings (true).getNumAttributes(), 0) << productCases[i].name;
        EXPECT_EQ (settings.loadMakerSettings (true).getNumAttributes(), 0) << makerCases[i].name;
    }

    // The three doors at creation at once, nested deep enough to overflow
    // the stack of a recursive parser.
    corvex::test::ScopedTemporaryHome home;
    quartz::SettingsStore store ("Corvex", "Harborline");
    ASSERT_TRUE (juce::File (store.getProductSettingsFile()).replaceWithText (nested (50000, "Corvex_GLOBAL_SETTINGS")));
    ASSERT_TRUE (juce::File (store.getMakerSettingsFile()).replaceWithText (nested (50000, "HARBORLINE_GLOBAL_SETTINGS")));
    ASSERT_TRUE (juce::File (store.getPresetsFolder()).getChildFile ("Init.hbp").replaceWithText (nested (50000)));

    CorvexProcessor processor;
    EXPECT_EQ (processor.windowScale, 1.0);
    for (auto* parameter : processor.getParameters())
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (50);
    EXPECT_FLOAT_EQ (processor.getParameter (CorvexProcessor::tone).getValue(), 0.5f);
}

TEST (HostileStates, FlatDocumentsWithinTheBoundStillRead)
{
    struct Case { const char* name; juce::String text; };
    const Case cases[] = {
        { "declaration, comment and line ends", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- saved -->\r\n<A b=\"1\"/>\r\n" },
        { "children to the bound", nested (quartz::SafeFiles::maximumDepth).replace ("Corvex_SETTINGS", "A") },
        { "references to allowed characters", "<A b=\"&#9;&#10;&#x41;&amp;&lt;\"/>" },
        { "text and CDATA inside", "<A b=\"1\">text<![CDATA[<x>]]></A>" },
        { "single quotes holding '>'", "<A b='1>2'/>" },
    };

    for (const auto& c : cases)
        EXPECT_NE (quartz::SafeFiles::parseXml (c.text), nullptr) << c.name;
}

//==============================================================================
// A document broken anywhere in its attributes, in its declaration or in its
// encoding is refused whole at every door: a reader that stops at the fault
// would keep the attributes before it and reset those after it.
namespace
{
    struct MalformedFixture : public CutFixture
    {
        void expectUnchanged (const char* door, const corvex::test::MalformedDocument& c,
                              const juce::String& presetPath = "/presets/Target.hbp")
        {
            EXPECT_EQ (valuesOf (target), before) << door << ": " << c.name;
            EXPECT_EQ (target.getCurrentPresetPath(), presetPath) << door << ": " << c.name;
            EXPECT_TRUE (target.getLockedParameters().isEmpty()) << door << ": " << c.name;
        }
    };

    // The text of the host state the source saves, without its framing.
    std::string stateText (CorvexProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
    }
}

TEST_F (MalformedFixture, HostStateIsRefusedWhole)
{
    for (const auto& c : corvex::test::malformedDocuments (stateText (source), "Tone"))
    {
        const auto block = binaryState (c.text);
        target.setStateInformation (block.getData(), (int) block.getSize());
        expectUnchanged ("host state", c);
    }
}

TEST_F (MalformedFixture, ClipboardTextIsRefusedWhole)
{
    for (const auto& c : corvex::test::malformedDocuments (source.createStateXml()->toString().toStdString(), "Tone"))
    {
        // Text from the clipboard is already decoded: it holds no bad bytes.
        if (c.badEncoding)
            continue;

        EXPECT_FALSE (target.applyStateText (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()))) << c.name;
        expectUnchanged ("clipboard", c);
    }
}

TEST_F (MalformedFixture, PresetFileIsRefusedWhole)
{
    const auto whole = home.getHome().getChildFile ("Whole.hbp");
    ASSERT_EQ (source.writePresetFile (whole), "");
    const auto file = home.getHome().getChildFile ("Malformed.hbp");

    for (const auto& c : corvex::test::malformedDocuments (bytesOf (whole), "Tone"))
    {
        writeBytes (file, c.text);
        target.loadPreset (file.getFullPathName());
        // The path is the browser's choice; the sound stays as it was.
        expectUnchanged ("preset", c, file.getFullPathName());
    }
}

TEST_F (MalformedFixture, FactoryPresetIsRefusedWhole)
{
    const auto initPreset = juce::File (target.getSettingsStore().getPresetsFolder()).getChildFile ("Init.hbp");
    ASSERT_EQ (source.writePresetFile (initPreset), "");

    // The target was made before there was a factory preset.
    const auto defaultsOf = [] (CorvexProcessor& processor)
    {
        std::vector<float> defaults;
        for (auto* parameter : processor.getParameters())
            defaults.push_back (parameter->getDefaultValue());
        return defaults;
    };
    const auto plainDefaults = defaultsOf (target);

    for (const auto& c : corvex::test::malformedDocuments (bytesOf (initPreset), "Tone"))
    {
        writeBytes (initPreset, c.text);
        CorvexProcessor created;
        EXPECT_EQ (valuesOf (created), plainDefaults) << c.name;
        EXPECT_EQ (defaultsOf (created), plainDefaults) << c.name;
    }
}

TEST (MalformedSettings, SettingsFilesAreRefusedWhole)
{
    corvex::test::ScopedTemporaryHome home;
    quartz::SettingsStore store ("Corvex", "Harborline");

    for (const auto& key : { "Alpha", "Beta", "Gamma", "Delta", "Epsilon" })
    {
        store.setProductString (key, "1", false);
        store.setMakerString (key, "1", false);
    }
    store.saveProductSettings();
    store.saveMakerSettings();

    const juce::File files[] = { store.getProductSettingsFile(), store.getMakerSettingsFile() };

    for (const auto& file : files)
    {
        for (const auto& c : corvex::test::malformedDocuments (bytesOf (file), "Delta"))
        {
            writeBytes (file, c.text);
            quartz::SettingsStore reader ("Corvex", "Harborline");
            const auto& element = file == files[0] ? reader.loadProductSettings (true) : reader.loadMakerSettings (true);
            EXPECT_EQ (element.getNumAttributes(), 0) << file.getFileName() << ": " << c.name;

            // Only a save replaces the user's file.
            EXPECT_EQ (bytesOf (file), c.text) << file.getFileName() << ": " << c.name;
        }
    }
}

// The check holds nothing per element or attribute on the stack: a document
// close to the size bound, wide and with many children, still reads.
TEST (MalformedSettings, BigValidDocumentsStillRead)
{
    std::string text = "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<A";
    for (int i = 0; i < 40000; ++i)
        text += " k" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    text += ">";
    for (int i = 0; i < 80000; ++i)
        text += "<b c=\"1\">text &amp; more</b>";
    text += "</A>";
    ASSERT_GT (text.size(), (size_t) 2500000);
    ASSERT_LT (text.size(), (size_t) quartz::SafeFiles::maximumFileSize);

    const auto element = quartz::SafeFiles::parseXml (text.data(), text.size());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getNumAttributes(), 40000);
    EXPECT_EQ (element->getNumChildElements(), 80000);
    EXPECT_EQ (element->getStringAttribute ("k39999"), "39999");
    EXPECT_EQ (element->getChildElement (79999)->getAllSubText(), "text & more");
}

// Editors on other systems start a UTF-8 file with a byte-order mark.
TEST_F (CutFixture, FilesStartingWithAByteOrderMarkLoad)
{
    const auto file = home.getHome().getChildFile ("Marked.hbp");
    ASSERT_EQ (source.writePresetFile (file), "");
    writeBytes (file, "\xef\xbb\xbf" + bytesOf (file));
    target.loadPreset (file.getFullPathName());
    EXPECT_EQ (comparable (valuesOf (target), true), comparable (after, true));

    quartz::SettingsStore store ("Corvex", "Harborline");
    writeBytes (store.getProductSettingsFile(), "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                                "<Corvex_GLOBAL_SETTINGS Alpha=\"1\"/>\r\n");
    EXPECT_EQ (store.getProductString ("Alpha", {}), "1");
}
