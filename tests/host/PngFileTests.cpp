/*
 * Writes a generated picture as PNG and reads it back, then checks that an empty image, an
 * unwritable path and data that is no PNG are refused. Each test creates the shared output folder
 * itself, so neither depends on the other.
 */
#include <CorvexHost.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace corvex::host;

namespace
{
const std::filesystem::path folder = std::filesystem::path (CORVEX_TEST_OUTPUT_DIR) / "host" / "png";
}

TEST (PngFile, WritesAndReadsBackEveryPixel)
{
    std::filesystem::create_directories (folder);
    RgbImage image (37, 23);
    // The odd, unequal sizes make swapped axes show. Red peaks at 36 * 7 = 252 and green at 22 *
    // 11 = 242, so neither spills into the next channel.
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            image.setPixel (x, y, (x * 7) << 16 | (y * 11) << 8 | ((x ^ y) & 0xff));

    const auto path = (folder / "pattern.png").string();
    std::string error;
    ASSERT_TRUE (writePng (path, image, &error)) << error;
    const auto back = readPng (path, &error);
    ASSERT_TRUE (back.has_value()) << error;
    EXPECT_EQ (back->width, image.width);
    EXPECT_EQ (back->height, image.height);
    EXPECT_EQ (back->rgb, image.rgb);
}

TEST (PngFile, RefusesWhatIsNoPicture)
{
    std::string error;
    EXPECT_FALSE (writePng ((folder / "empty.png").string(), RgbImage {}, &error));
    EXPECT_FALSE (error.empty());
    EXPECT_FALSE (writePng ("/nonexistent-folder/x.png", RgbImage (2, 2), &error));

    std::filesystem::create_directories (folder);
    const auto path = folder / "not-a-png.png";
    std::ofstream (path) << "plain text";
    EXPECT_FALSE (readPng (path.string(), &error).has_value());
    // Only the eight-byte signature is valid here.
    const char bytes[] = "\x89PNG\r\n\x1a\n cut";
    EXPECT_FALSE (readPng (bytes, sizeof (bytes), &error).has_value());
}
