#pragma once

// The editor's sizes as the host sees them, in physical pixels: the panel's
// design size scaled as a whole, with the same limits and aspect ratio as
// the editor's own resizing. Plain C++, so the bundled host's tests check
// the same numbers.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace CorvexClapGuiSize
{
constexpr uint32_t designWidth = 850, designHeight = 670;
constexpr double minScale = 0.5, maxScale = 2.0; // 425 x 335 to 1700 x 1340

struct Size
{
    uint32_t width = 0, height = 0;
    bool operator== (const Size& other) const { return width == other.width && height == other.height; }
};

// Physical pixels of a logical size (truncated, like the editor's own sizes).
inline uint32_t toPhysical (int logical, double hostScale)
{
    return (uint32_t) std::max (0.0, std::floor (logical * hostScale + 1.0e-9));
}

// The smallest logical size that covers a physical one.
inline int toLogical (uint32_t physical, double hostScale)
{
    return (int) std::ceil (physical / hostScale - 1.0e-9);
}

// The largest size within the wanted one that keeps the aspect ratio and
// the limits (at the host's scale); sizes below the minimum give the minimum.
// A height may be up to half a pixel short of the exact ratio, so an
// adjusted size adjusts to itself.
inline Size adjust (Size wanted, double hostScale)
{
    const double aspect = (double) designWidth / designHeight;
    const double smallest = std::ceil (designWidth * minScale * hostScale - 1.0e-9);
    const double largest = std::floor (designWidth * maxScale * hostScale + 1.0e-9);

    double width = std::min ((double) wanted.width, std::floor ((wanted.height + 0.5) * aspect - 1.0e-9));
    width = std::clamp (width, smallest, largest);
    return { (uint32_t) width, (uint32_t) std::floor (width / aspect + 0.5 - 1.0e-9) };
}
} // namespace CorvexClapGuiSize
