#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

/** The sixteen tempo-sync divisions of "Base Delay", longest first. The
    normalised value v of "Base Delay" selects division round (15 (1 - v)),
    so each division owns an equal slice of the knob and each text parses
    back to a value that selects it again. */
namespace CorvexDivisions
{
    constexpr int numDivisions = 16;

    inline const std::array<const char*, numDivisions> texts {
        "2/1", "1/1", "1/2D", "1/1T", "1/2", "1/4D", "1/2T", "1/4",
        "1/8D", "1/4T", "1/8", "1/16D", "1/8T", "1/16", "1/16T", "1/32"
    };

    /** Length of each division in half notes (two beats of 4/4 make one). */
    constexpr std::array<double, numDivisions> beatsPerDivision {
        4.0, 2.0, 1.5, 1.3333, 1.0, 0.75, 0.6666, 0.5,
        0.375, 0.3334, 0.25, 0.1875, 0.1666, 0.125, 0.0833, 0.0625
    };

    /** The value each division text parses to. */
    constexpr std::array<float, numDivisions> normalisedValues {
        1.0f, 0.9333334f, 0.86666673f, 0.8000001f, 0.73333335f, 0.6666667f, 0.6f, 0.53333336f,
        0.4666667f, 0.40000004f, 0.33333334f, 0.26666668f, 0.20000002f, 0.13333334f, 0.06666667f, 0.0f
    };

    /** The value a text that names no division parses to: "1/8". */
    constexpr float fallbackValue = 0.33333334f;

    inline int indexFor (double normalisedValue) noexcept
    {
        if (! (normalisedValue >= 0.0))
            return numDivisions - 1;
        if (normalisedValue > 1.0)
            return 0;

        return juce::jlimit (0, numDivisions - 1, (int) std::lround (15.0 * (1.0 - normalisedValue)));
    }
}
