/*
 * Emits the float and double lowpass code that the header's extern templates leave out elsewhere.
 */
#include "MatchedLowpass.h"

namespace corvex
{
template class MatchedLowpass<float>;
template class MatchedLowpass<double>;
} // namespace corvex
