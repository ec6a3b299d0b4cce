#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quartz
{
/** Builds the normalisable range of a float parameter from its unit type.

    The unit type picks the curve between the knob position (0 ... 1) and the
    value in real units:
      0, 1, 10   fixed 0 ... 1, linear
      2          gain: square curve below unity, linear above (unity at the middle
                 when the range spans 1)
      3, 4       logarithmic (levels, frequencies)
      5          fourth power
      6          linear
      7          square
      8, 9, 11   fixed -100 ... 100, linear (pan, offsets)
      12         fixed -200 ... 0, identity maps
    Any other type gets the plain linear range between the given ends.

    Every range built here has interval 0, skew 1 and no snapping function,
    so snapping only clamps to the ends.
*/
class QuartzRangeBuilder
{
public:
    static juce::NormalisableRange<float> build (int unitType, float rangeStart, float rangeEnd);

private:
    QuartzRangeBuilder() = delete;
};
}
