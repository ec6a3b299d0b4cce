/*
 * Reads and writes pictures through libpng's simplified API, using tightly packed 8-bit RGB in
 * memory. Both readPng overloads differ just in how they open the source and share one template
 * for the rest. Failures return false or an empty optional, with libpng's message passed on where
 * libpng reported one.
 */
#include "PngFile.h"

#include <png.h>

#include <cstring>

namespace corvex::host
{

uint32_t RgbImage::pixel (uint32_t x, uint32_t y) const
{
    // Widening y to size_t first keeps the product from wrapping at 32 bits. In a picture 4 wide,
    // pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
    const auto* p = rgb.data() + ((size_t) y * width + x) * 3;
    return (uint32_t) p[0] << 16 | (uint32_t) p[1] << 8 | p[2];
}

void RgbImage::setPixel (uint32_t x, uint32_t y, uint32_t rgbValue)
{
    auto* p = rgb.data() + ((size_t) y * width + x) * 3;
    // Bits above the lowest 24 are dropped: 0xFF102030 stores 0x10, 0x20, 0x30.
    p[0] = (uint8_t) (rgbValue >> 16);
    p[1] = (uint8_t) (rgbValue >> 8);
    p[2] = (uint8_t) rgbValue;
}

namespace
{
bool fail (std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error = message;
    return false;
}

// Reads the header through `begin`, then the pixels as RGB.
template <typename Begin>
std::optional<RgbImage> read (Begin&& begin, std::string* error, const std::string& what)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    if (! begin (png))
    {
        fail (error, what + ": " + png.message);
        return std::nullopt;
    }

    // Must be set between reading the header and finishing the read: it makes libpng convert grey,
    // palette or 16-bit files to the 3 bytes a pixel that the buffer is sized for. Transparency is
    // blended onto the buffer's initial zeros, which means black.
    png.format = PNG_FORMAT_RGB;
    RgbImage image (png.width, png.height);
    if (! png_image_finish_read (&png, nullptr, image.rgb.data(), 0, nullptr))
    {
        fail (error, what + ": " + png.message);
        png_image_free (&png);
        return std::nullopt;
    }
    return image;
}
} // namespace

bool writePng (const std::string& path, const RgbImage& image, std::string* error)
{
    // libpng receives just a pointer, so the buffer size is checked here; a 2 x 2 picture needs
    // exactly 12 bytes.
    if (image.width == 0 || image.height == 0 || image.rgb.size() != (size_t) image.width * image.height * 3)
        return fail (error, "no picture to write");

    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGB;
    if (! png_image_write_to_file (&png, path.c_str(), 0, image.rgb.data(), 0, nullptr))
        return fail (error, "cannot write '" + path + "': " + png.message);
    return true;
}

std::optional<RgbImage> readPng (const std::string& path, std::string* error)
{
    return read ([&] (png_image& png) { return png_image_begin_read_from_file (&png, path.c_str()) != 0; },
                 error, "'" + path + "'");
}

std::optional<RgbImage> readPng (const void* data, size_t size, std::string* error)
{
    return read ([&] (png_image& png) { return png_image_begin_read_from_memory (&png, data, size) != 0; },
                 error, "PNG data");
}

} // namespace corvex::host
