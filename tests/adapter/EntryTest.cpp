/*
 * Checks what a host can learn about the plug-in without playing anything: its descriptor, which
 * ids the factory accepts, the exported symbols, the extensions and the port layouts. The first
 * tests work on the loaded library, the later ones on a created instance. For the layouts, a
 * config is selected by id and the port lists are read again to see that they follow it, which
 * works only while the instance is inactive.
 */
#include "AdapterTestSupport.h"

#include <clap/ext/note-ports.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

using namespace corvex;

TEST (ClapEntry, DescribesOnePluginWithTheProductsIdentity)
{
    auto library = test::loadCorvex();
    ASSERT_NE (library, nullptr);

    const auto descriptors = library->getDescriptors();
    // Fatal, since front() on an empty list would be undefined.
    ASSERT_EQ (descriptors.size(), 1u);
    const auto& d = descriptors.front();
    EXPECT_EQ (d.id, "com.Harborline.Corvex");
    EXPECT_EQ (d.name, "Corvex");
    EXPECT_EQ (d.vendor, "Harborline");
    EXPECT_EQ (d.version, "1.1.0");

    // Only membership counts; the order of the features and any further ones are left open.
    for (const char* feature : { "audio-effect", "delay", "stereo", "mono" })
        EXPECT_NE (std::find (d.features.begin(), d.features.end(), feature), d.features.end()) << feature;
}

TEST (ClapEntry, CreatesThePluginOnlyForItsExactId)
{
    auto library = test::loadCorvex();
    ASSERT_NE (library, nullptr);

    // The near misses each catch a different loose comparison: one character more, one character
    // less, and the same letters in lower case.
    const struct
    {
        const char* id;
        bool created;
    } cases[] = {
        { "com.Harborline.Corvex", true },
        { "com.Harborline.Corvex2", false },
        { "com.Harborline.Corve", false },
        { "com.harborline.corvex", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        std::string error;
        auto instance = host::PluginInstance::create (library, c.id, &error);
        EXPECT_EQ (instance != nullptr, c.created) << '"' << c.id << "\" " << error;
    }

    auto* factory = library->getFactory();
    ASSERT_NE (factory, nullptr);
    // Index 1 is just past the only descriptor, so the factory has to answer with null.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);
    EXPECT_EQ (library->getEntry()->get_factory ("clap.plugin-factory.draft"), nullptr);
}

TEST (ClapEntry, ExportsNothingButClapEntry)
{
    // -D reads the dynamic symbols and --defined-only leaves out the imported ones. The quotes
    // keep a path with spaces together, and 2>&1 puts an error message of nm among the lines read.
    const std::string command = std::string ("nm -D --defined-only '") + CORVEX_CLAP_PATH + "' 2>&1";
    auto* pipe = ::popen (command.c_str(), "r");
    ASSERT_NE (pipe, nullptr);

    std::vector<std::string> symbols;
    char line[1024];
    while (std::fgets (line, sizeof (line), pipe) != nullptr)
    {
        std::istringstream fields (line);
        std::string address, type, name;
        fields >> address >> type >> name;
        // A usual line such as "0000000000001234 T clap_entry" yields its third field. A line of
        // fewer than three words keeps its first word, so it still shows up in the comparison.
        symbols.push_back (name.empty() ? address : name);
    }
    // pclose waits for the command and returns its status, so a failing nm ends the test here.
    ASSERT_EQ (::pclose (pipe), 0);

    EXPECT_EQ (symbols, std::vector<std::string> { "clap_entry" });
}

TEST (ClapEntry, OffersPortsLatencyRenderAndNoNotes)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);

    for (const char* id : { "clap.audio-ports", "clap.audio-ports-config", "clap.params", "clap.state",
                            "clap.latency", "clap.note-ports", "clap.render", "clap.timer-support",
                            "clap.posix-fd-support" })
        EXPECT_TRUE (instance->hasExtension (id)) << id;

    EXPECT_EQ (instance->getLatency(), 0u);
    EXPECT_EQ (instance->hasHardRealtimeRequirement(), false);
    EXPECT_TRUE (instance->setRenderMode (true));
    EXPECT_TRUE (instance->setRenderMode (false));

    // The extension is present yet reports no ports, for input (true) as well as output (false).
    const auto* notePorts = static_cast<const clap_plugin_note_ports_t*> (instance->getExtension ("clap.note-ports"));
    ASSERT_NE (notePorts, nullptr);
    EXPECT_EQ (notePorts->count (instance->getPlugin(), true), 0u);
    EXPECT_EQ (notePorts->count (instance->getPlugin(), false), 0u);
}

TEST (ClapAudioPorts, OneStereoPairInPlaceByDefault)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);

    const auto inputs = instance->getAudioPorts (true);
    const auto outputs = instance->getAudioPorts (false);
    ASSERT_EQ (inputs.size(), 1u);
    ASSERT_EQ (outputs.size(), 1u);

    for (const auto* port : { &inputs[0], &outputs[0] })
    {
        EXPECT_EQ (port->channelCount, 2u);
        EXPECT_EQ (port->portType, "stereo");
        EXPECT_NE (port->flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
    }
    // The pairing has to hold both ways: each port names the other's id.
    EXPECT_EQ (inputs[0].inPlacePair, outputs[0].id);
    EXPECT_EQ (outputs[0].inPlacePair, inputs[0].id);
}

TEST (ClapAudioPorts, ConfigsMatchTheLayoutsTheProcessorAccepts)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);

    const auto configs = instance->getAudioPortsConfigs();
    // Compared by index, so the order of the configs matters as well as their number.
    const struct
    {
        uint32_t in, out;
    } expected[] = { { 2, 2 }, { 1, 1 }, { 1, 2 } };
    ASSERT_EQ (configs.size(), std::size (expected));

    for (size_t i = 0; i < configs.size(); ++i)
    {
        SCOPED_TRACE (configs[i].name);
        EXPECT_TRUE (configs[i].hasMainInput);
        EXPECT_TRUE (configs[i].hasMainOutput);
        EXPECT_EQ (configs[i].mainInputChannelCount, expected[i].in);
        EXPECT_EQ (configs[i].mainOutputChannelCount, expected[i].out);

        // The ports describe the selected layout, so both lists are fetched anew after each
        // selection.
        ASSERT_TRUE (instance->selectAudioPortsConfig (configs[i].id));
        const auto inputs = instance->getAudioPorts (true);
        const auto outputs = instance->getAudioPorts (false);
        ASSERT_EQ (inputs.size(), 1u);
        ASSERT_EQ (outputs.size(), 1u);
        EXPECT_EQ (inputs[0].channelCount, expected[i].in);
        EXPECT_EQ (outputs[0].channelCount, expected[i].out);
        // Only ports of equal width can share buffers.
        EXPECT_EQ (inputs[0].inPlacePair == outputs[0].id, expected[i].in == expected[i].out);
    }

    // An id that belongs to no config is refused.
    EXPECT_FALSE (instance->selectAudioPortsConfig (12345));

    // The loop left the 1 in, 2 out layout selected; going back to 2 in, 2 out must now fail
    // because the instance is active.
    ASSERT_TRUE (instance->activate (48000.0, 1, 512));
    EXPECT_FALSE (instance->selectAudioPortsConfig (configs[0].id)) << "a layout is chosen only while inactive";
}
