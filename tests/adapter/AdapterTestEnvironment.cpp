// Every test process gets a home of its own: the plug-in reads and writes
// its settings below XDG_DATA_HOME, never in the user's real folders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
class TemporaryHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvex-adapter-XXXXXX").string();
        if (::mkdtemp (pattern.data()) == nullptr)
            FAIL() << "cannot create a temporary home";

        folder = pattern;
        ::setenv ("HOME", folder.c_str(), 1);
        ::setenv ("XDG_DATA_HOME", (folder / "share").c_str(), 1);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

private:
    std::filesystem::path folder;
};

const auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome());
} // namespace
