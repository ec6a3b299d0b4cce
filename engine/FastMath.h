#pragma once

#include <cstdint>
#include <cstring>

namespace corvex
{

/** Cosine, exponential and tangent for the per-sample modulation, the glide and the
    filters that follow a moving clock, in double precision
    at a fraction of the library's cost. All stay within a few units in the last place
    of the library's results (tests/engine/FastMathTest.cpp checks the bounds), so the
    delay they drive moves by far less than a listener could hear.
*/
namespace fastmath
{
    constexpr double halfPi = 1.5707963267948966;
    // pi / 2 in two parts: the reduction stays exact for the phases an LFO takes.
    constexpr double halfPiHigh = 1.5707963267341256;
    constexpr double halfPiLow = 6.0771005065061922e-11;
    constexpr double ln2High = 6.93147180369123816490e-01;
    constexpr double ln2Low = 1.90821492927058770002e-10;
    constexpr double log2e = 1.4426950408889634;

    // Taylor series on |r| <= pi / 4 (remainders below 1e-17).
    inline double cosineNearZero (double r) noexcept
    {
        const auto r2 = r * r;
        return 1.0 + r2 * (-1.0 / 2 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320
                   + r2 * (-1.0 / 3628800 + r2 * (1.0 / 479001600 + r2 * (-1.0 / 87178291200.0
                   + r2 * (1.0 / 20922789888000.0))))))));
    }

    inline double sineNearZero (double r) noexcept
    {
        const auto r2 = r * r;
        return r * (1.0 + r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880
                   + r2 * (-1.0 / 39916800 + r2 * (1.0 / 6227020800.0 + r2 * (-1.0 / 1307674368000.0))))))));
    }
}

/** cos (x) for |x| up to about 1e6 (an LFO's phase lies in 0 .. 2 pi). */
inline double fastCos (double x) noexcept
{
    using namespace fastmath;
    const auto quadrant = (int64_t) (x * (1.0 / halfPi) + (x < 0.0 ? -0.5 : 0.5));
    const auto q = (double) quadrant;
    const auto r = (x - q * halfPiHigh) - q * halfPiLow;

    switch (quadrant & 3)
    {
        case 0:  return cosineNearZero (r);
        case 1:  return -sineNearZero (r);
        case 2:  return -cosineNearZero (r);
        default: return sineNearZero (r);
    }
}

/** tan (x) for 0 <= x < pi / 2: the prewarped cutoff of a filter below half the rate. */
inline double fastTan (double x) noexcept
{
    using namespace fastmath;

    // Beyond pi / 4, tan (x) = cos (r) / sin (r) with r = pi / 2 - x, which is exact
    // there apart from the low part of pi / 2.
    if (x > 0.5 * halfPi)
    {
        const auto r = (halfPiHigh - x) + halfPiLow;
        return cosineNearZero (r) / sineNearZero (r);
    }

    return sineNearZero (x) / cosineNearZero (x);
}

/** exp (x) for -700 < x < 700. */
inline double fastExp (double x) noexcept
{
    using namespace fastmath;
    const auto k = (int64_t) (x * log2e + (x < 0.0 ? -0.5 : 0.5));
    const auto kd = (double) k;
    const auto r = (x - kd * ln2High) - kd * ln2Low;

    // Taylor series on |r| <= ln 2 / 2 (remainder below 1e-17).
    const auto p = 1.0 + r * (1.0 + r * (1.0 / 2 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120
                 + r * (1.0 / 720 + r * (1.0 / 5040 + r * (1.0 / 40320 + r * (1.0 / 362880
                 + r * (1.0 / 3628800 + r * (1.0 / 39916800 + r * (1.0 / 479001600 + r * (1.0 / 6227020800.0)))))))))))));

    // p times 2^k, by adding k to the exponent.
    uint64_t bits;
    std::memcpy (&bits, &p, sizeof bits);
    bits += (uint64_t) k << 52;
    double result;
    std::memcpy (&result, &bits, sizeof result);
    return result;
}

} // namespace corvex
