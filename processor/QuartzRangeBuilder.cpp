/*
 * Turns a unit type into a JUCE range whose behaviour lies in a pair of lambdas, one from
 * proportion to value and one back. JUCE hands the range's own ends to both, so most curves
 * capture nothing. Each pair must stay mutually inverse, or a value would drift when converted to
 * a proportion and back. The inverse maps finish in one shared clamp.
 */
#include "QuartzRangeBuilder.h"

#include <cmath>

namespace quartz
{
namespace
{
    using Range = juce::NormalisableRange<float>;

    // The framework asserts that a proportion is inside 0 ... 1, so the maps clamp
    // their own results (a NaN becomes 0).
    float clampProportion (double proportion) noexcept
    {
        // Written as a negated test because any comparison with NaN is false; "proportion <= 0.0"
        // would let NaN through.
        if (! (proportion > 0.0))
            return 0.0f;

        return proportion >= 1.0 ? 1.0f : (float) proportion;
    }

    Range fixedLinear (float start, float end)
    {
        // Both maps pass the number through and ignore the ends, so between 0 and 1 the value is
        // the proportion itself.
        return { start, end,
                 [] (float, float, float p) { return p; },
                 [] (float, float, float v) { return clampProportion (v); } };
    }

    Range logarithmic (float start, float end)
    {
        return { start, end,
                 [] (float s, float e, float p)
                 {
                     // Equal steps of travel multiply the value by equal ratios: from 20 to 20000
                     // the middle gives about 632. Both ends must be above zero and differ.
                     const auto logStart = std::log (s);
                     return std::exp (logStart + p * (std::log (e) - logStart));
                 },
                 [] (float s, float e, float v)
                 {
                     // The logarithm has no finite result here, so zero and below map to the
                     // bottom of the travel.
                     if (v <= 0.0f)
                         return 0.0f;

                     const auto logStart = std::log (s);
                     return clampProportion ((std::log (v) - logStart) / (std::log (e) - logStart));
                 } };
    }

    double square (double x) noexcept  { return x * x; }

    // Negative input and NaN give 0 rather than a NaN from the root.
    double safeSqrt (double x) noexcept { return x > 0.0 ? std::sqrt (x) : 0.0; }

    // Gain: across unity the lower half of the travel is a square curve up to
    // exactly 1 at the middle and the upper half is linear up to the end.
    Range gain (float start, float end)
    {
        // The square curve's inverse divides by 1 - s, so a start at or above unity needs another
        // curve.
        if (start >= 1.0f)
            return logarithmic (start, end);

        if (end > 1.0f)
            return { start, end,
                     [] (float s, float e, float p)
                     {
                         // With s = 0, a quarter of the travel gives 0.5 squared, 0.25; the
                         // inverse takes the root, 0.5, and halves it back to 0.25.
                         if (p <= 0.5f)
                             return (float) square (s + 2.0f * p * (1.0f - s));

                         // With e = 4, p = 0.75 gives 1 + 0.5 * 3 = 2.5.
                         return 1.0f + 2.0f * (p - 0.5f) * (e - 1.0f);
                     },
                     [] (float s, float e, float v)
                     {
                         if (v <= 1.0f)
                             return clampProportion (0.5f * ((float) safeSqrt (v) - s) / (1.0f - s));

                         return clampProportion (0.5f + 0.5f * (v - 1.0f) / (e - 1.0f));
                     } };

        // The range ends at or below unity, so one square curve covers the whole travel.
        return { start, end,
                 [] (float s, float e, float p) { return (float) square (s + p * (e - s)); },
                 [] (float s, float e, float v) { return clampProportion (((float) safeSqrt (v) - s) / (e - s)); } };
    }

    Range power (float start, float end, double exponent)
    {
        return { start, end,
                 [exponent] (float s, float e, float p)
                 {
                     // From 0 to 16 with exponent 4, the middle gives 16 * 0.0625 = 1.
                     return (float) ((double) s + ((double) e - (double) s) * std::pow ((double) p, exponent));
                 },
                 [exponent] (float s, float e, float v)
                 {
                     const auto proportion = ((double) v - (double) s) / ((double) e - (double) s);
                     // A negative base with a fractional exponent would give NaN, so values below
                     // the start become 0 first.
                     return clampProportion (proportion > 0.0 ? std::pow (proportion, 1.0 / exponent) : 0.0);
                 } };
    }

    Range panScale()
    {
        // 0.005f is the single-precision number nearest 0.005.
        return { -100.0f, 100.0f,
                 [] (float, float, float p) { return 200.0f * p - 100.0f; },
                 [] (float, float, float v) { return clampProportion ((v + 100.0f) * 0.005f); } };
    }
}

juce::NormalisableRange<float> QuartzRangeBuilder::build (int unitType, float rangeStart, float rangeEnd)
{
    // Cases that pass constants or call panScale ignore the caller's ends.
    switch (unitType)
    {
        case 0:
        case 1:
        case 10:  return fixedLinear (0.0f, 1.0f);
        case 2:   return gain (rangeStart, rangeEnd);
        case 3:
        case 4:   return logarithmic (rangeStart, rangeEnd);
        case 5:   return power (rangeStart, rangeEnd, 4.0);
        case 6:   return power (rangeStart, rangeEnd, 1.0);
        case 7:   return power (rangeStart, rangeEnd, 2.0);
        case 8:
        case 9:
        case 11:  return panScale();
        case 12:  return fixedLinear (-200.0f, 0.0f);
        default:  return { rangeStart, rangeEnd, 0.0f, 1.0f };
    }
}
}
