#pragma once

// Drives Corvex.clap through the bundled host, as a DAW would.

#include "adapter/ClapExtensions.h"

#include <CorvexHost.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/params.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace corvex::test
{

inline constexpr const char* pluginId = "com.Harborline.Corvex";

inline std::shared_ptr<host::PluginLibrary> loadCorvex()
{
    std::string error;
    auto library = host::PluginLibrary::load (CORVEX_CLAP_PATH, &error);
    EXPECT_NE (library, nullptr) << error;
    return library;
}

inline std::unique_ptr<host::PluginInstance> createCorvex (const host::HostOptions& options = {})
{
    auto library = loadCorvex();
    if (library == nullptr)
        return nullptr;

    std::string error;
    auto instance = host::PluginInstance::create (library, pluginId, &error, options);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

inline clap_id idOf (const host::PluginInstance& instance, const std::string& name)
{
    const auto info = instance.findParam (name);
    EXPECT_TRUE (info.has_value()) << name;
    return info ? info->id : CLAP_INVALID_ID;
}

// Every parameter's normalised value, by name.
inline std::map<std::string, double> readValues (const host::PluginInstance& instance)
{
    std::map<std::string, double> values;
    for (const auto& info : instance.getParams())
        values[info.name] = instance.getParamValue (info.id).value_or (std::nan (""));
    return values;
}

// Moves every parameter away from its default, so a restore is visible.
inline void setEveryParameterOffDefault (host::PluginInstance& instance)
{
    for (const auto& info : instance.getParams())
    {
        const bool stepped = (info.flags & CLAP_PARAM_IS_STEPPED) != 0;
        const double value = stepped ? 1.0 - std::round (info.defaultValue)
                                     : (info.defaultValue < 0.5 ? 0.8125 : 0.1875);
        instance.addParamValue (0, info.id, value);
    }
    ASSERT_TRUE (instance.flushParams());
}

inline std::vector<std::string> pluginMisbehaviour (const host::PluginInstance& instance)
{
    auto problems = instance.getThreadViolations();
    for (const auto& message : instance.getLogMessages())
        if (message.severity == CLAP_LOG_HOST_MISBEHAVING || message.severity == CLAP_LOG_PLUGIN_MISBEHAVING
            || message.severity >= CLAP_LOG_ERROR)
            problems.push_back ("log: " + message.text);
    return problems;
}

struct ToolResult
{
    int exitCode = -1;
    std::string out, err;
};

// Runs the bundled host's command line on Corvex.clap, with `environment`
// (NAME=VALUE ...) put before it; one pair of output files per test. The
// tool gets an X server of its own (its name in $PRIVATE_DISPLAY), so its
// windows and focus never meet those of tests running beside it.
inline ToolResult runHostTool (const std::string& arguments, const std::string& environment = {})
{
    const auto folder = std::filesystem::path (CORVEX_TEST_OUTPUT_DIR) / "adapter" / "host-tool";
    std::filesystem::create_directories (folder);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const auto outFile = folder / (name + ".stdout.txt");
    const auto errFile = folder / (name + ".stderr.txt");
    const auto displayFile = folder / (name + ".display.txt");
    const std::string tool = environment + " '" + CORVEX_HOST_TOOL + "' " + arguments + " --plugin '"
                             + CORVEX_CLAP_PATH + "' >'" + outFile.string() + "' 2>'" + errFile.string() + "'";
    const std::string command =
        "F='" + displayFile.string() + "'; rm -f \"$F\"; "
        "Xvfb -displayfd 3 -screen 0 1920x1440x24 -nolisten tcp 3>\"$F\" 2>/dev/null & X=$!; "
        "i=0; while [ ! -s \"$F\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; "
        "PRIVATE_DISPLAY=:$(cat \"$F\"); export DISPLAY=$PRIVATE_DISPLAY; "
        + tool + "; R=$?; kill $X; wait $X 2>/dev/null; exit $R";

    const int status = std::system (command.c_str());
    const auto read = [] (const std::filesystem::path& path)
    {
        std::ifstream in (path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    return { WIFEXITED (status) ? WEXITSTATUS (status) : -1, read (outFile), read (errFile) };
}

// Synthetic clicks into a bare X server now and then go unseen (about one
// in a few hundred runs): when the host reports that what it waited for
// after a click never came, or `reached` finds the run fell short, the run
// is repeated in a fresh host, up to three times. A crash or any other
// failure is returned at once.
inline ToolResult runHostToolUntilThrough (const std::string& arguments,
                                           const std::function<bool (const ToolResult&)>& reached = {})
{
    ToolResult result;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        result = runHostTool (arguments);
        const bool waitedInVain = result.exitCode == 1
                                  && (result.err.find ("nothing new drawn") != std::string::npos
                                      || result.err.find ("did not become") != std::string::npos);
        const bool fellShort = result.exitCode == 0 && reached && ! reached (result);
        if (! waitedInVain && ! fellShort)
            break;
    }
    return result;
}

} // namespace corvex::test
