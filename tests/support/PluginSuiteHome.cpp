// Every test process that drives Corvex.clap gets a home of its own: the
// plug-in reads and writes its settings below XDG_DATA_HOME, never in the
// user's real folders. The maker-wide settings there switch the news feed
// off, so no plug-in made in a test reaches for the maker's server.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
class TemporaryHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvex-plugin-XXXXXX").string();
        if (::mkdtemp (pattern.data()) == nullptr)
            FAIL() << "cannot create a temporary home";

        folder = pattern;
        const auto dataHome = folder / "share";
        ::setenv ("HOME", folder.c_str(), 1);
        ::setenv ("XDG_DATA_HOME", dataHome.c_str(), 1);

        const auto settings = dataHome / "Harborline" / "Settings";
        std::filesystem::create_directories (settings);
        std::ofstream (settings / "Harborline.hbs")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<HARBORLINE_GLOBAL_SETTINGS HB-pn1=\"0\"/>\r\n";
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
