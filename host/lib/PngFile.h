#pragma once

// 8-bit RGB pictures as PNG files (libpng), for screenshots and their checks.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvex::host
{

struct RgbImage
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb; // row after row, 3 bytes a pixel

    RgbImage() = default;
    RgbImage (uint32_t w, uint32_t h) : width (w), height (h), rgb ((size_t) w * h * 3) {}

    // 0xRRGGBB of a pixel; x and y must lie inside.
    uint32_t pixel (uint32_t x, uint32_t y) const;
    void setPixel (uint32_t x, uint32_t y, uint32_t rgbValue);
};

bool writePng (const std::string& path, const RgbImage& image, std::string* error = nullptr);
std::optional<RgbImage> readPng (const std::string& path, std::string* error = nullptr);
std::optional<RgbImage> readPng (const void* data, size_t size, std::string* error = nullptr);

} // namespace corvex::host
