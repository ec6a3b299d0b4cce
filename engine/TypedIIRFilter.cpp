/*
 * Compiles the filter's member code once each for float and double.
 */
#include "TypedIIRFilter.h"

namespace corvex
{
template class TypedIIRFilter<float>;
template class TypedIIRFilter<double>;
} // namespace corvex
