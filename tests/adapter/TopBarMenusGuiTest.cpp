// The top bar's two menus opened by a click in a host's window, as a user
// opens them, with a screenshot of each for people to look at.

#include "AdapterTestSupport.h"
#include "support/PrivateXServer.h"

#include <clap/ext/gui.h>

#include <cstdlib>

using namespace corvex;

namespace
{
struct MenuCase
{
    const char* name;
    int clickX, clickY;      // the button, in window pixels at scale 1
    int probeX, probeY;      // a point the menu covers, dark panel without it
};

// Options: the "..." button; the menu opens below it, to its left. Logo:
// the maker's logo and name; the menu opens below them.
const MenuCase menus[] { { "options-menu", 769, 47, 760, 200 }, { "logo-menu", 86, 49, 110, 150 } };

uint32_t brightness (uint32_t rgb)
{
    return ((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff);
}
} // namespace

TEST (TopBarMenusInAHost, AClickOpensEachMenuOverThePanel)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display: the test command runs under xvfb-run";
    if (auto instance = test::createCorvex(); instance == nullptr || ! instance->hasExtension (CLAP_EXT_GUI))
        GTEST_SKIP() << "the processor has no editor";

    const auto folder = std::filesystem::path (CORVEX_TEST_OUTPUT_DIR) / "adapter" / "gui";
    std::filesystem::create_directories (folder);

    for (const auto& menu : menus)
    {
        const auto picture = folder / (std::string (menu.name) + ".png");

        // The host takes the screenshot once the click's menu is drawn.
        const auto result = test::runHostToolUntilThrough ("editor --seconds 0 --click " + std::to_string (menu.clickX)
                                                           + "," + std::to_string (menu.clickY) + ",changes --screenshot '"
                                                           + picture.string() + "'");
        ASSERT_EQ (result.exitCode, 0) << menu.name << ": " << result.err;

        std::string error;
        const auto shot = host::readPng (picture.string(), &error);
        ASSERT_TRUE (shot.has_value()) << menu.name << ": " << error;
        const auto shown = brightness (shot->pixel ((uint32_t) menu.probeX, (uint32_t) menu.probeY));

        // The menus are light; the panel under them is dark.
        EXPECT_GT (shown, 3u * 160u) << menu.name;
    }
}

// Two instances in one host process, each with its editor open: closing the
// second's editor leaves the menu open in the first's.
TEST (TopBarMenusInAHost, ClosingOneInstancesEditorLeavesTheOthersMenuOpen)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display: the test command runs under xvfb-run";
    // An Xvfb of this process's own: no test beside this one takes the focus
    // that keeps a menu open. It lives as long as the process, as the
    // plug-in's connection to it does.
    static test::PrivateXServer server;
    if (server.getDisplayName().empty())
        GTEST_SKIP() << "no Xvfb of its own";
    setenv ("DISPLAY", server.getDisplayName().c_str(), 1);

    auto first = test::createCorvex(), second = test::createCorvex();
    ASSERT_TRUE (first != nullptr && second != nullptr);
    if (! first->hasExtension (CLAP_EXT_GUI))
        GTEST_SKIP() << "the processor has no editor";
    first->pump (0);
    second->pump (0);

    std::string error;
    auto firstEditor = host::EmbeddedEditor::open (*first, 1.0, {}, &error);
    ASSERT_NE (firstEditor, nullptr) << error;
    auto secondEditor = host::EmbeddedEditor::open (*second, 1.0, {}, &error);
    ASSERT_NE (secondEditor, nullptr) << error;
    ASSERT_TRUE (firstEditor->waitUntilDrawn (10000).has_value());
    ASSERT_TRUE (secondEditor->waitUntilDrawn (10000).has_value());

    const auto& options = menus[0];
    const auto menuShown = [&]
    {
        return brightness (firstEditor->screenshot().pixel ((uint32_t) options.probeX, (uint32_t) options.probeY)) > 3u * 160u;
    };

    // A synthetic click into a bare X server now and then goes unseen: it
    // is sent again when no menu came within a few seconds.
    const auto opened = [&]
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            firstEditor->click (options.clickX, options.clickY);
            for (int wait = 0; wait < 60; ++wait, firstEditor->run (50))
                if (menuShown())
                    return true;
        }
        return false;
    };
    ASSERT_TRUE (opened()) << "the options menu did not open";

    secondEditor = nullptr;
    firstEditor->run (300);
    EXPECT_TRUE (menuShown()) << "closed with the other instance's editor";

    firstEditor = nullptr;
    EXPECT_TRUE (test::pluginMisbehaviour (*first).empty());
    EXPECT_TRUE (test::pluginMisbehaviour (*second).empty());
}
