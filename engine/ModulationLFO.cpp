/*
 * Instantiates the oscillator for both sample types, matching the header's extern template
 * declarations.
 */
#include "ModulationLFO.h"

namespace corvex
{
template class ModulationLFO<float>;
template class ModulationLFO<double>;
} // namespace corvex
