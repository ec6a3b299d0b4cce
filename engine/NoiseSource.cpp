/*
 * Provides the noise generator's float and double instantiations; without them, calls not inlined
 * fail to link.
 */
#include "NoiseSource.h"

namespace corvex
{
template class NoiseSource<float>;
template class NoiseSource<double>;
} // namespace corvex
