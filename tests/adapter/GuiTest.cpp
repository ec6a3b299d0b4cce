#include "AdapterTestSupport.h"

#include "adapter/CorvexClapGuiSize.h"
#include "editor/CorvexPanelLayout.h"

#include <BinaryData.h>

#include <clap/ext/gui.h>

#include <array>
#include <cstdlib>
#include <regex>
#include <set>

#include <X11/Xlib.h>

using namespace corvex;
using CorvexClapGuiSize::Size;

namespace
{
bool pluginHasEditor()
{
    auto instance = test::createCorvex();
    return instance != nullptr && instance->hasExtension (CLAP_EXT_GUI);
}

// What `corvex-host editor` reports for one opening.
struct Opening
{
    Size reported, now, window, embedded;
    double scale = 0.0;
    int fds = 0;
};

std::vector<Opening> parseOpenings (const std::string& out)
{
    static const std::regex line (R"(editor (\d+)x(\d+) at scale ([\d.]+), now (\d+)x(\d+), window (\d+)x(\d+), )"
                                  R"(embedded (\d+)x(\d+), fds (\d+))");
    std::vector<Opening> openings;
    for (std::sregex_iterator it (out.begin(), out.end(), line), end; it != end; ++it)
    {
        const auto& m = *it;
        const auto size = [&m] (int i) { return Size { (uint32_t) std::stoul (m[i]), (uint32_t) std::stoul (m[i + 1]) }; };
        openings.push_back ({ size (1), size (4), size (6), size (8), std::stod (m[3]), std::stoi (m[10]) });
    }
    return openings;
}

int fdsBeforeTheEditor (const std::string& out)
{
    std::smatch m;
    return std::regex_search (out, m, std::regex (R"(before the editor: fds (\d+))")) ? std::stoi (m[1]) : -1;
}

std::string text (Size size) { return std::to_string (size.width) + "x" + std::to_string (size.height); }

// The mean colour of each 25 x 25 cell of the design size, at the
// picture's own scale: pictures of one editor drawn at different scales
// give nearly the same cells.
std::vector<std::array<double, 3>> designCells (const host::RgbImage& picture)
{
    const double scale = picture.width / (double) CorvexClapGuiSize::designWidth;
    const int cell = 25;
    std::vector<std::array<double, 3>> cells;
    for (int top = 0; top + cell <= (int) CorvexClapGuiSize::designHeight; top += cell)
        for (int left = 0; left + cell <= (int) CorvexClapGuiSize::designWidth; left += cell)
        {
            const auto x0 = (uint32_t) std::lround (left * scale), x1 = (uint32_t) std::lround ((left + cell) * scale);
            const auto y0 = (uint32_t) std::lround (top * scale), y1 = (uint32_t) std::lround ((top + cell) * scale);
            std::array<double, 3> sum {};
            for (uint32_t y = y0; y < std::min (y1, picture.height); ++y)
                for (uint32_t x = x0; x < std::min (x1, picture.width); ++x)
                {
                    const auto p = picture.pixel (x, y);
                    sum[0] += p >> 16;
                    sum[1] += (p >> 8) & 0xff;
                    sum[2] += p & 0xff;
                }
            const double n = std::max (1.0, (double) (x1 - x0) * (y1 - y0));
            cells.push_back ({ sum[0] / n, sum[1] / n, sum[2] / n });
        }
    return cells;
}

// The largest difference of one cell's channel between two pictures.
double largestCellDifference (const host::RgbImage& a, const host::RgbImage& b)
{
    const auto cellsA = designCells (a), cellsB = designCells (b);
    double largest = 0.0;
    for (size_t i = 0; i < cellsA.size(); ++i)
        for (int c = 0; c < 3; ++c)
            largest = std::max (largest, std::abs (cellsA[i][c] - cellsB[i][c]));
    return largest;
}

// What `corvex-host editor --set-scale` reports for each new scale.
struct Rescale
{
    double scale = 0.0;
    Size now, window, embedded;
};

std::vector<Rescale> parseRescales (const std::string& out)
{
    static const std::regex line (R"(set_scale ([\d.]+): now (\d+)x(\d+), window (\d+)x(\d+), embedded (\d+)x(\d+))");
    std::vector<Rescale> rescales;
    for (std::sregex_iterator it (out.begin(), out.end(), line), end; it != end; ++it)
    {
        const auto& m = *it;
        const auto size = [&m] (int i) { return Size { (uint32_t) std::stoul (m[i]), (uint32_t) std::stoul (m[i + 1]) }; };
        rescales.push_back ({ std::stod (m[1]), size (2), size (4), size (6) });
    }
    return rescales;
}

std::filesystem::path outputFolder()
{
    const auto folder = std::filesystem::path (CORVEX_TEST_OUTPUT_DIR) / "adapter" / "gui";
    std::filesystem::create_directories (folder);
    return folder;
}

// The plug-in's own gui functions, called as they are: the bundled host's
// wrapper drops a second create or destroy before the plug-in would see it.
struct PluginGui
{
    explicit PluginGui (const host::PluginInstance& instance)
        : plugin (instance.getPlugin()),
          gui (*static_cast<const clap_plugin_gui_t*> (instance.getExtension (CLAP_EXT_GUI)))
    {
    }

    bool create() const                  { return gui.create (plugin, CLAP_WINDOW_API_X11, false); }
    void destroy() const                 { gui.destroy (plugin); }
    bool setParent (unsigned long x11) const
    {
        clap_window_t window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = x11;
        return gui.set_parent (plugin, &window);
    }
    bool getSize() const
    {
        uint32_t width = 0, height = 0;
        return gui.get_size (plugin, &width, &height);
    }

    const clap_plugin_t* plugin;
    const clap_plugin_gui_t& gui;
};

// The tests that open the editor in a window need a display and an editor.
#define SKIP_WITHOUT_EDITOR_OR_DISPLAY()                                            \
    do                                                                              \
    {                                                                               \
        if (std::getenv ("DISPLAY") == nullptr)                                     \
            GTEST_SKIP() << "no X display: the test command runs under xvfb-run";   \
        if (! pluginHasEditor())                                                    \
            GTEST_SKIP() << "the processor has no editor";                          \
    } while (false)
} // namespace

//==============================================================================
TEST (ClapGuiSize, AdjustKeepsTheAspectRatioWithinTheLimits)
{
    const struct
    {
        Size wanted;
        double scale;
        Size expected;
    } cases[] = {
        { { 850, 670 }, 1.0, { 850, 670 } },
        { { 2000, 2000 }, 1.0, { 1700, 1340 } },
        { { 100, 100 }, 1.0, { 425, 335 } },
        { { 0, 0 }, 1.0, { 425, 335 } },
        { { 2000, 1000 }, 1.0, { 1269, 1000 } }, // the height decides
        { { 1000, 2000 }, 1.0, { 1000, 788 } },  // the width decides
        { { 1062, 837 }, 1.0, { 1062, 837 } },
        { { 1062, 837 }, 1.25, { 1062, 837 } },
        { { 0, 0 }, 1.25, { 532, 419 } },
        { { 5000, 5000 }, 1.25, { 2125, 1675 } },
        { { 5000, 5000 }, 0.5, { 850, 670 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (text (CorvexClapGuiSize::adjust (c.wanted, c.scale)), text (c.expected))
            << text (c.wanted) << " at scale " << c.scale;

    // Every adjusted size keeps the ratio to half a pixel, fits what was
    // asked (above the minimum) and adjusts to itself, so a host that sets
    // it never gets another size back.
    for (const double scale : { 1.0, 1.25, 1.5, 2.0 })
        for (uint32_t width = 200; width < 4000; width += 37)
            for (uint32_t height = 150; height < 3000; height += 41)
            {
                const auto size = CorvexClapGuiSize::adjust ({ width, height }, scale);
                ASSERT_NEAR (size.height, size.width * 670.0 / 850.0, 0.5 + 1e-9) << text (size);
                ASSERT_GE (size.width, 425 * scale - 1e-9);
                ASSERT_LE (size.width, 1700 * scale + 1e-9);
                if (size.width > std::ceil (425 * scale))
                {
                    ASSERT_TRUE (size.width <= width && size.height <= height) << text ({ width, height });
                }
                ASSERT_EQ (CorvexClapGuiSize::adjust (size, scale), size) << text (size) << " at " << scale;
            }
}

// Without an editor a host sees no gui at all; with one, only embedded X11
// is offered and the sizes follow the editor's limits.
TEST (ClapGui, OffersAnEmbeddedX11EditorOnlyWhenThereIsOne)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);
    instance->pump (0);

    if (! instance->hasExtension (CLAP_EXT_GUI))
    {
        EXPECT_FALSE (instance->guiCreate ("x11", false));
        EXPECT_FALSE (instance->guiGetSize().has_value());
        ASSERT_TRUE (instance->activate (48000.0, 1, 64));
        std::vector<float> left (64, 0.5f), right (64, 0.5f);
        float* channels[] = { left.data(), right.data() };
        EXPECT_EQ (instance->process (channels, 2, channels, 2, 64), CLAP_PROCESS_CONTINUE);
        EXPECT_TRUE (test::pluginMisbehaviour (*instance).empty());
        return;
    }

    EXPECT_TRUE (instance->guiIsApiSupported ("x11", false));
    EXPECT_FALSE (instance->guiIsApiSupported ("x11", true));
    EXPECT_FALSE (instance->guiIsApiSupported ("wayland", false));
    EXPECT_FALSE (instance->guiCreate ("x11", true));
    EXPECT_FALSE (instance->guiCreate ("cocoa", false));

    // Before create the plug-in has no editor to size, place, show or destroy.
    const PluginGui gui (*instance);
    gui.destroy();
    EXPECT_FALSE (gui.getSize());
    EXPECT_FALSE (gui.gui.set_size (gui.plugin, 850, 670));
    EXPECT_FALSE (gui.setParent (1));
    EXPECT_FALSE (gui.gui.show (gui.plugin));
    EXPECT_FALSE (gui.gui.hide (gui.plugin));

    ASSERT_TRUE (instance->guiCreate ("x11", false));
    EXPECT_TRUE (instance->guiCanResize());
    const auto hints = instance->guiGetResizeHints();
    ASSERT_TRUE (hints.has_value());
    EXPECT_TRUE (hints->canResizeHorizontally && hints->canResizeVertically && hints->preserveAspectRatio);
    EXPECT_EQ (hints->aspectWidth * 670, hints->aspectHeight * 850);
    EXPECT_EQ (instance->guiAdjustSize (3000, 3000), std::make_pair (1700u, 1340u));
    EXPECT_FALSE (instance->guiSetTransient (1)) << "no floating window to be transient for";

    ASSERT_TRUE (instance->guiSetScale (1.25));
    EXPECT_FALSE (instance->guiSetScale (0.0));
    EXPECT_FALSE (instance->guiSetScale (std::nan ("")));
    EXPECT_EQ (instance->guiGetSize(), std::make_pair (1062u, 837u));
    EXPECT_EQ (instance->getRequests().guiResize, 0) << "no window yet, so nothing for the host to resize";
    EXPECT_FALSE (instance->guiSetSize (3000, 3000)) << "a size outside the limits is not taken as given";
    EXPECT_EQ (instance->guiGetSize(), std::make_pair (2125u, 1675u));

    // One editor at a time; destroying it twice is harmless, and it opens again.
    EXPECT_FALSE (gui.create()) << "a second editor";
    EXPECT_EQ (instance->guiGetSize(), std::make_pair (2125u, 1675u)) << "the first one was replaced";
    gui.destroy();
    EXPECT_FALSE (gui.getSize());
    gui.destroy();
    EXPECT_FALSE (gui.getSize());
    EXPECT_TRUE (gui.create());
    EXPECT_TRUE (gui.getSize());
    gui.destroy();
    EXPECT_TRUE (test::pluginMisbehaviour (*instance).empty());
}

//==============================================================================
TEST (ClapGuiInAHost, OpensEmbeddedAtTheReportedSize)
{
    SKIP_WITHOUT_EDITOR_OR_DISPLAY();

    const struct
    {
        double scale;
        Size expected;
    } cases[] = { { 1.0, { 850, 670 } }, { 1.25, { 1062, 837 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        const auto picture = outputFolder() / ("embedded-at-" + std::to_string ((int) (c.scale * 100)) + ".png");
        const auto result = test::runHostTool ("editor --scale " + std::to_string (c.scale)
                                               + " --seconds 0 --screenshot '" + picture.string() + "'");
        ASSERT_EQ (result.exitCode, 0) << result.err;
        const auto openings = parseOpenings (result.out);
        ASSERT_EQ (openings.size(), 1u) << result.out;
        const auto& o = openings.front();
        EXPECT_EQ (text (o.reported), text (c.expected));
        EXPECT_EQ (text (o.now), text (c.expected));
        EXPECT_EQ (text (o.window), text (c.expected));
        EXPECT_EQ (text (o.embedded), text (c.expected));
        // The X connection, opened with the editor, joins the host's fds.
        EXPECT_GT (o.fds, fdsBeforeTheEditor (result.out));

        std::string error;
        const auto image = host::readPng (picture.string(), &error);
        ASSERT_TRUE (image.has_value()) << error;
        EXPECT_EQ (text ({ image->width, image->height }), text (c.expected));
        std::set<uint32_t> colours;
        for (uint32_t y = 0; y < image->height; y += 3)
            for (uint32_t x = 0; x < image->width; x += 3)
                colours.insert (image->pixel (x, y));
        EXPECT_GT (colours.size(), 16u) << "the window shows no drawn editor";
    }
}

TEST (ClapGuiInAHost, FollowsTheHostsResizeWithinTheLimitsAndTheRatio)
{
    SKIP_WITHOUT_EDITOR_OR_DISPLAY();

    const struct
    {
        const char* asked;
        Size expected;
    } cases[] = { { "2000x1000", { 1269, 1000 } }, { "300x300", { 425, 335 } }, { "4000x4000", { 1700, 1340 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked);
        const auto result = test::runHostTool (std::string ("editor --seconds 0 --size ") + c.asked);
        ASSERT_EQ (result.exitCode, 0) << result.err;
        const auto openings = parseOpenings (result.out);
        ASSERT_EQ (openings.size(), 1u) << result.out;
        EXPECT_EQ (text (openings[0].now), text (c.expected));
        EXPECT_EQ (text (openings[0].window), text (c.expected));
        EXPECT_EQ (text (openings[0].embedded), text (c.expected));
    }
}

// The host moves the open editor to screens of other scales: get_size and
// the host's window follow at the design size times the scale, and the
// editor is drawn again at that size, looking as it does at 100 %.
TEST (ClapGuiInAHost, ANewScaleOnTheOpenEditorResizesAndRedrawsIt)
{
    SKIP_WITHOUT_EDITOR_OR_DISPLAY();

    const struct
    {
        double scale;
        Size expected;
        const char* picture;
    } steps[] = { { 1.5, { 1275, 1005 }, "rescaled-to-150.png" },
                  { 0.75, { 637, 502 }, "rescaled-to-75.png" },
                  { 1.0, { 850, 670 }, "rescaled-to-100.png" } };

    std::string arguments = "editor --seconds 0";
    for (const auto& step : steps)
        arguments += " --set-scale " + std::to_string (step.scale) + ",'" + (outputFolder() / step.picture).string() + "'";
    const auto result = test::runHostTool (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto rescales = parseRescales (result.out);
    ASSERT_EQ (rescales.size(), std::size (steps)) << result.out;

    std::string error;
    const auto atDesignSize = host::readPng ((outputFolder() / steps[2].picture).string(), &error);
    ASSERT_TRUE (atDesignSize.has_value()) << error;

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& step = steps[i];
        SCOPED_TRACE (step.scale);
        EXPECT_EQ (rescales[i].scale, step.scale);
        EXPECT_EQ (text (rescales[i].now), text (step.expected));
        EXPECT_EQ (text (rescales[i].window), text (step.expected));
        EXPECT_EQ (text (rescales[i].embedded), text (step.expected));

        const auto picture = host::readPng ((outputFolder() / step.picture).string(), &error);
        ASSERT_TRUE (picture.has_value()) << error;
        EXPECT_EQ (text ({ picture->width, picture->height }), text (step.expected));
        EXPECT_LT (largestCellDifference (*picture, *atDesignSize), 16.0) << "not drawn again at the new size";
    }
}

// A host whose window keeps its size refuses the new size: the editor is
// fitted into the window it has, at the new scale, and fills it.
TEST (ClapGuiInAHost, ANewScaleFitsTheEditorIntoAWindowThatKeepsItsSize)
{
    SKIP_WITHOUT_EDITOR_OR_DISPLAY();

    const auto before = outputFolder() / "fixed-window-at-100.png", after = outputFolder() / "fixed-window-at-150.png";
    const auto result = test::runHostTool ("editor --refuse-resize --seconds 0 --set-scale 1,'" + before.string()
                                           + "' --set-scale 1.5,'" + after.string() + "'");
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto rescales = parseRescales (result.out);
    ASSERT_EQ (rescales.size(), 2u) << result.out;
    EXPECT_EQ (text (rescales[1].now), "850x670");
    EXPECT_EQ (text (rescales[1].window), "850x670");
    EXPECT_EQ (text (rescales[1].embedded), "850x670");

    std::string error;
    const auto shotBefore = host::readPng (before.string(), &error), shotAfter = host::readPng (after.string(), &error);
    ASSERT_TRUE (shotBefore.has_value() && shotAfter.has_value()) << error;
    EXPECT_EQ (text ({ shotAfter->width, shotAfter->height }), "850x670");
    EXPECT_LT (largestCellDifference (*shotAfter, *shotBefore), 16.0);
}

// Every control of the panel is drawn where the background skin has only
// its well: the screenshot differs from the bare skin at each centre.
// Drawn at scale 1, where a screen pixel is two by two skin pixels.
TEST (ClapGuiInAHost, DrawsEveryControlOnItsPlaceOfTheBackground)
{
    SKIP_WITHOUT_EDITOR_OR_DISPLAY();
    namespace layout = corvex::layout;

    // "Modern", so that "Delay Sync" shows too.
    const auto picture = outputFolder() / "panel-controls.png";
    const auto result = test::runHostTool ("editor --set-value Mode=0 --seconds 0 --screenshot '" + picture.string() + "'");
    ASSERT_EQ (result.exitCode, 0) << result.err;

    std::string error;
    const auto shot = host::readPng (picture.string(), &error);
    ASSERT_TRUE (shot.has_value()) << error;
    const auto skin = host::readPng (BinaryData::background_png, (size_t) BinaryData::background_pngSize, &error);
    ASSERT_TRUE (skin.has_value()) << error;
    ASSERT_EQ (shot->width, (uint32_t) layout::width);
    ASSERT_EQ (skin->width, (uint32_t) (layout::width * layout::skinScale));

    std::vector<std::pair<std::string, layout::Box>> controls;
    for (int i = 0; i < layout::numFaders; ++i)
        controls.push_back ({ "fader " + std::to_string (i), layout::fader (i) });
    for (int i = 0; i < layout::numKnobs; ++i)
        controls.push_back ({ "knob " + std::to_string (i), layout::knob (i) });
    for (int i = 0; i < layout::numTaps; ++i)
    {
        controls.push_back ({ "echo tap " + std::to_string (i), layout::echoSwitch (i) });
        controls.push_back ({ "swell tap " + std::to_string (i), layout::swellSwitch (i) });
    }
    for (const auto& [name, box] : { std::pair { "mode", layout::modeSwitch }, { "stereo", layout::stereoSwitch },
                                     { "send", layout::sendSwitch }, { "delay sync", layout::delaySyncSwitch },
                                     { "noise envelope", layout::noiseEnvelopeSwitch } })
        controls.push_back ({ name, box });
    ASSERT_EQ (controls.size(), 26u);

    // The skin at the same spot, averaged over its pixels per screen pixel.
    const auto skinAt = [&skin] (int x, int y)
    {
        int sum[3] = {};
        for (int dy = 0; dy < layout::skinScale; ++dy)
            for (int dx = 0; dx < layout::skinScale; ++dx)
            {
                const auto p = skin->pixel ((uint32_t) (x * layout::skinScale + dx), (uint32_t) (y * layout::skinScale + dy));
                sum[0] += (int) (p >> 16);
                sum[1] += (int) ((p >> 8) & 0xff);
                sum[2] += (int) (p & 0xff);
            }
        const int n = layout::skinScale * layout::skinScale;
        return std::array<int, 3> { sum[0] / n, sum[1] / n, sum[2] / n };
    };

    for (const auto& [name, box] : controls)
    {
        const int x = (int) box.centreX(), y = (int) box.centreY();
        const auto shown = shot->pixel ((uint32_t) x, (uint32_t) y);
        const auto bare = skinAt (x, y);
        const int difference = std::abs ((int) (shown >> 16) - bare[0]) + std::abs ((int) ((shown >> 8) & 0xff) - bare[1])
                               + std::abs ((int) (shown & 0xff) - bare[2]);
        EXPECT_GT (difference, 24) << name << " at " << x << ", " << y << " looks like the bare background";
    }
}

// The host may close the editor at any moment: here while the lock menu of
// a knob (a right click) is open, three times in one process. The host
// closes only once the menu is drawn.
TEST (ClapGuiInAHost, ClosesCleanlyWhileAMenuIsOpen)
{
    SKIP_WITHOUT_EDITOR_OR_DISPLAY();

    const auto knob = corvex::layout::knob (corvex::layout::darkFactorKnob);
    const auto result = test::runHostToolUntilThrough ("editor --cycles 3 --seconds 0 --click "
                                                       + std::to_string ((int) knob.centreX()) + ","
                                                       + std::to_string ((int) knob.centreY()) + ",right,changes");
    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_EQ (parseOpenings (result.out).size(), 3u) << result.out;
    EXPECT_EQ (result.err.find ("warning:"), std::string::npos) << result.err;
}

// A new brightness from the options menu rebuilds the panel on a thread of
// its own; the host closes the editor at once, while that may still run.
// The way there points at each submenu, as a user's pointer would.
TEST (ClapGuiInAHost, ClosesCleanlyWhileThePanelIsRebuiltForANewLook)
{
    SKIP_WITHOUT_EDITOR_OR_DISPLAY();

    const auto settingsFile = std::filesystem::path (std::getenv ("XDG_DATA_HOME")) / "Harborline" / "Settings" / "Corvex.hbs";
    const auto settings = [&settingsFile]
    {
        std::ifstream file (settingsFile);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    };

    const auto result = test::runHostToolUntilThrough (
        "editor --seconds 0 --click 769,47,changes --click 717,255,hover,changes --click 620,256,hover,changes"
        " --click 535,508,hover,changes --click 535,508",
        [&settings] (const test::ToolResult&) { return settings().find ("Brightness=\"0.3") != std::string::npos; });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_EQ (parseOpenings (result.out).size(), 1u) << result.out;
    EXPECT_EQ (result.err.find ("warning:"), std::string::npos) << result.err;
    EXPECT_NE (settings().find ("Brightness=\"0.3"), std::string::npos) << settings();
}

// A double click on the resize corner gives the editor back its design
// size: the editor resizes itself and asks the host, whose window follows.
TEST (ClapGuiInAHost, TheHostsWindowFollowsTheEditorsOwnResize)
{
    SKIP_WITHOUT_EDITOR_OR_DISPLAY();

    const auto result = test::runHostToolUntilThrough ("editor --seconds 0 --size 1269x1000 --click 1262,993,double"
                                                       " --wait-size 850x670");
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto openings = parseOpenings (result.out);
    ASSERT_EQ (openings.size(), 1u) << result.out;
    EXPECT_EQ (text (openings[0].now), "850x670");
    EXPECT_EQ (text (openings[0].window), "850x670");
    EXPECT_EQ (text (openings[0].embedded), "850x670");
}

// One host process opens and closes the editor again and again: the fds
// and the timer stay as they were, and the memory does not grow with it.
TEST (ClapGuiInAHost, OpensAndClosesTwentyTimesWithoutGrowing)
{
    SKIP_WITHOUT_EDITOR_OR_DISPLAY();

    const auto result = test::runHostTool ("editor --cycles 20 --seconds 0");
    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_EQ (result.err.find ("warning:"), std::string::npos) << result.err;
    EXPECT_EQ (parseOpenings (result.out).size(), 20u);

    const std::regex line (R"(cycle (\d+) closed: resident (\d+) KiB, fds (\d+), timers (\d+))");
    std::vector<std::smatch> cycles;
    for (std::sregex_iterator it (result.out.begin(), result.out.end(), line), end; it != end; ++it)
        cycles.push_back (*it);
    ASSERT_EQ (cycles.size(), 20u) << result.out;

    for (const auto& cycle : cycles)
    {
        EXPECT_EQ (cycle[3], cycles.front()[3]) << "fds after cycle " << cycle[1];
        EXPECT_EQ (cycle[4].str(), "1") << "timers after cycle " << cycle[1];
    }
    // The first openings fill caches that live as long as the process.
    const long grown = std::stol (cycles.back()[2]) - std::stol (cycles[4][2]);
    EXPECT_LT (grown, 4096) << "KiB gained from cycle 5 to cycle 20";
}

TEST (ClapGuiInAHost, SetParentFailsWithoutAUsableDisplay)
{
    SKIP_WITHOUT_EDITOR_OR_DISPLAY();

    // The host keeps its own display; the plug-in gets one nobody serves.
    const auto result = test::runHostTool ("editor --seconds 0 --display \"$PRIVATE_DISPLAY\"", "DISPLAY=:65000");
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_NE (result.err.find ("set_parent failed"), std::string::npos) << result.err;
    EXPECT_NE (result.err.find ("no usable X display"), std::string::npos) << result.err;
    EXPECT_TRUE (parseOpenings (result.out).empty());
}

// A host may hand the editor a window again, or another one: the editor
// moves there, the window given before is left empty, and destroy takes the
// editor away. The calls go to the plug-in directly, in this process.
TEST (ClapGuiInAHost, SetParentAgainMovesTheEditor)
{
    SKIP_WITHOUT_EDITOR_OR_DISPLAY();

    // A bare X server answers some of JUCE's requests with errors.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    Window parents[2];
    for (auto& parent : parents)
    {
        parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 850, 670, 0, 0, 0);
        XMapWindow (display, parent);
    }
    XSync (display, False);

    const auto childrenOf = [display] (Window window)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree (display, window, &root, &parent, &children, &count);
        if (children != nullptr)
            XFree (children);
        return count;
    };

    {
        auto instance = test::createCorvex();
        ASSERT_NE (instance, nullptr);
        instance->pump (0);
        const PluginGui gui (*instance);
        ASSERT_TRUE (gui.create());

        // The plug-in's X requests reach the server as its loop runs.
        const auto settlesTo = [&] (unsigned int inFirst, unsigned int inSecond)
        {
            for (int i = 0; i < 100; ++i)
            {
                instance->pump (20);
                XSync (display, False);
                if (childrenOf (parents[0]) == inFirst && childrenOf (parents[1]) == inSecond)
                    return true;
            }
            return false;
        };

        for (const auto step : { 0, 1, 1 })
        {
            SCOPED_TRACE (step);
            ASSERT_TRUE (gui.setParent (parents[step]));
            EXPECT_TRUE (gui.gui.show (gui.plugin));
            EXPECT_TRUE (settlesTo (step == 0 ? 1u : 0u, step == 1 ? 1u : 0u));
            EXPECT_TRUE (gui.getSize());
        }

        gui.destroy();
        EXPECT_TRUE (settlesTo (0, 0));
        EXPECT_TRUE (test::pluginMisbehaviour (*instance).empty());
    }

    for (auto parent : parents)
        XDestroyWindow (display, parent);
    XCloseDisplay (display);
}
