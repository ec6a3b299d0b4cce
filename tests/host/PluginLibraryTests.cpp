/*
 * Gives PluginLibrary::load four paths that hold no usable CLAP library and expects a null result
 * for each, with a message containing the part that tells the causes apart.
 */
#include "PluginLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace corvex::host;

TEST (PluginLibrary, RefusesWhatIsNotAClapLibrary)
{
    const auto folder = std::filesystem::path (CORVEX_TEST_OUTPUT_DIR) / "host";
    std::filesystem::create_directories (folder);
    const auto textFile = (folder / "not-a-library.clap").string();
    std::ofstream (textFile) << "just text\n";

    struct Case
    {
        std::string path;
        const char* expected; // part of the message
    };
    // The cases go from no file to a real shared library without the entry symbol. That last one
    // needs libm at this Linux path.
    const Case cases[] = {
        { (folder / "missing.clap").string(), "missing.clap" },
        { folder.string(), "not a file" },
        { textFile, "cannot load" },
        { "/lib/x86_64-linux-gnu/libm.so.6", "no clap_entry" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        std::string error;
        EXPECT_EQ (PluginLibrary::load (c.path, &error), nullptr);
        EXPECT_NE (error.find (c.expected), std::string::npos) << error;
    }
}
