/*
 * Instantiates the header's coefficient sets once for float and double.
 */
#include "FilterCoefficients.h"

namespace corvex
{
template class FilterCoefficients<float>;
template class FilterCoefficients<double>;
} // namespace corvex
