#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvex
{
namespace
{

// The bounds the modulation and the glide rely on: a few units in the last place.
TEST (FastMath, CosineStaysWithinTwoUnitsOfTheLibrary)
{
    auto worst = 0.0;
    const auto steps = 200000;

    // A whole LFO cycle and beyond, both signs, and the quadrant edges themselves.
    for (int i = -steps; i <= steps; ++i)
    {
        const auto x = 8.0 * (double) i / steps;
        worst = std::max (worst, std::abs (fastCos (x) - std::cos (x)));
    }

    for (int k = -8; k <= 8; ++k)
        worst = std::max (worst, std::abs (fastCos (k * fastmath::halfPi) - std::cos (k * fastmath::halfPi)));

    EXPECT_LT (worst, 4.5e-16);
    EXPECT_EQ (fastCos (0.0), 1.0);
}

TEST (FastMath, ExponentialStaysWithinTwoUnitsOfTheLibrary)
{
    auto worst = 0.0;
    const auto steps = 200000;

    // The glide's range (10^delay for delays up to several seconds) and well beyond.
    for (int i = -steps; i <= steps; ++i)
    {
        const auto x = 40.0 * (double) i / steps;
        const auto expected = std::exp (x);
        worst = std::max (worst, std::abs (fastExp (x) - expected) / expected);
    }

    EXPECT_LT (worst, 4.5e-16);
    EXPECT_EQ (fastExp (0.0), 1.0);
    EXPECT_NEAR (fastExp (600.0) / std::exp (600.0), 1.0, 1.0e-15);
    EXPECT_NEAR (fastExp (-600.0) / std::exp (-600.0), 1.0, 1.0e-15);
}

// The band limit's prewarping: from the lowest cutoff to just below half the rate, where
// the tangent grows steep.
TEST (FastMath, TangentStaysWithinFourUnitsOfTheLibrary)
{
    auto worst = 0.0;
    const auto steps = 200000;
    const auto highest = 0.998 * fastmath::halfPi;

    for (int i = 0; i <= steps; ++i)
    {
        const auto x = highest * (double) i / steps;
        const auto expected = std::tan (x);
        worst = std::max (worst, x == 0.0 ? std::abs (fastTan (x)) : std::abs (fastTan (x) - expected) / expected);
    }

    for (const auto x : { 0.25 * fastmath::halfPi, 0.5 * fastmath::halfPi, std::nextafter (0.5 * fastmath::halfPi, 1.0) })
        worst = std::max (worst, std::abs (fastTan (x) - std::tan (x)) / std::tan (x));

    EXPECT_LT (worst, 9.0e-16);
    EXPECT_EQ (fastTan (0.0), 0.0);
}

} // namespace
} // namespace corvex
