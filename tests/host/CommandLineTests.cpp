/*
 * Runs the command-line host as a child process and checks its exit code and the text it prints.
 * runTool builds a shell command, sends both output streams to files named after the running test,
 * waits for the end and reads the files back into a Result. The tests then search that text for
 * fragments: requested help on standard output, errors on standard error. Macros supply the paths
 * of the tool, the plug-in and the output folder.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
    const std::filesystem::path folder = std::filesystem::path (CORVEX_TEST_OUTPUT_DIR) / "host" / "cli";

    // A file that cannot be opened yields an empty string, which then fails the text searches
    // instead of throwing.
    std::string readText (const std::filesystem::path& path)
    {
        std::ifstream in (path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    struct Result
    {
        // Stays at -1 when the command did not exit normally, which fails both the check for 0 and
        // the check for a code above 0.
        int exitCode = -1;
        std::string out, err;
    };

    Result runTool (const std::string& arguments)
    {
        // CTest runs tests in parallel processes: one pair of files per test.
        const std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories (folder);
        const auto outFile = folder / (testName + ".stdout.txt");
        const auto errFile = folder / (testName + ".stderr.txt");
        // The arguments go in unquoted so that the shell splits them into words; callers wrap
        // paths with quoted.
        const std::string command = std::string ("'") + CORVEX_HOST_TOOL + "' " + arguments + " >'" + outFile.string()
                                    + "' 2>'" + errFile.string() + "'";
        const int status = std::system (command.c_str());
        Result result;
        // std::system returns a wait status, not the exit code itself: on Linux an exit code of 1
        // arrives as 256.
        if (WIFEXITED (status))
            result.exitCode = WEXITSTATUS (status);
        result.out = readText (outFile);
        result.err = readText (errFile);
        return result;
    }

    std::string quoted (const std::filesystem::path& path) { return "'" + path.string() + "'"; }
} // namespace

TEST (CommandLine, HelpPrintsUsage)
{
    const auto result = runTool ("--help");
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_NE (result.out.find ("usage: corvex-host"), std::string::npos);
    EXPECT_NE (result.out.find ("save-state"), std::string::npos);

    // Without arguments the same usage text counts as an error, so it moves to standard error and
    // the exit code is not 0.
    const auto bare = runTool ("");
    EXPECT_NE (bare.exitCode, 0);
    EXPECT_NE (bare.err.find ("usage: corvex-host"), std::string::npos);
}

TEST (CommandLine, BadInputGivesOneLineMessageAndFailure)
{
    std::filesystem::create_directories (folder);
    const auto garbage = folder / "garbage.wav";
    // The temporary stream is destroyed at the end of this statement, so the file is closed before
    // the tool opens it.
    std::ofstream (garbage) << "not audio at all\n";
    const std::string plugin = "--plugin " + quoted (CORVEX_CLAP_PATH);
    const std::string out = " --out " + quoted (folder / "out.wav");

    struct Case
    {
        std::string arguments;
        const char* expected; // part of the message
    };
    // The math library and the garbage file separate two failures: the first is a real shared
    // library without a CLAP entry, the second cannot be loaded at all.
    const Case cases[] = {
        { "frobnicate", "unknown command" },
        { "list", "missing --plugin" },
        { "list --plugin " + quoted (folder / "missing.clap"), "missing.clap" },
        { "list --plugin /lib/x86_64-linux-gnu/libm.so.6", "not a CLAP plug-in" },
        { "list --plugin " + quoted (garbage), "cannot load plug-in" },
        { "list " + plugin + " --id com.example.none", "no plug-in with id 'com.example.none'" },
        { "list " + plugin + " --colour red", "unknown option --colour" },
        { "render " + plugin + " --in " + quoted (folder / "missing.wav") + out, "missing.wav" },
        { "render " + plugin + " --in " + quoted (garbage) + out, "not a RIFF/WAVE file" },
        { "render " + plugin + " --signal clicks", "missing --out" },
        { "render " + plugin + out, "--in WAV or --signal" },
        { "render " + plugin + " --signal hum" + out, "unknown signal 'hum'" },
        { "render " + plugin + " --signal clicks --seconds two" + out, "bad number 'two'" },
        { "render " + plugin + " --signal clicks --block 0" + out, "--block" },
        { "render " + plugin + " --signal clicks --channels 5" + out, "--channels" },
        { "render " + plugin + " --signal clicks --tempo -3" + out, "--tempo" },
        { "render " + plugin + " --signal clicks --set Wobble=3" + out, "unknown parameter 'Wobble'" },
        { "render " + plugin + " --signal clicks --set-value Dry=1.5" + out, "outside 0 to 1" },
        { "render " + plugin + " --signal clicks --set-value Dry" + out, "NAME=VALUE" },
        { "render " + plugin + " --signal clicks --out " + quoted (folder / "no-folder" / "x.wav"), "cannot create" },
        { "save-state " + plugin, "missing --out" },
        { "load-state " + plugin + " --state " + quoted (folder / "missing.state"), "missing.state" },
        { "editor " + plugin + " --set-scale 0", "--set-scale must be above 0" },
        { "editor " + plugin + " --click 10,20,sideways", "'right', 'double', 'hover' or 'changes'" },
        { "editor " + plugin + " --wait-size 850", "--wait-size needs WIDTHxHEIGHT" },
        { "editor " + plugin + " --refuse-resize=yes", "--refuse-resize takes no value" },
    };

    for (const auto& c : cases)
    {
        // Adds the arguments to a failure message, since all cases share the checks below.
        SCOPED_TRACE (c.arguments);
        const auto result = runTool (c.arguments);
        EXPECT_GT (result.exitCode, 0);
        EXPECT_NE (result.err.find (c.expected), std::string::npos) << result.err;
        // Exactly one newline, so an error may not bring the usage text or a second message with
        // it.
        EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}
