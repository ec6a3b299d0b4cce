/*
 * Instantiates the one-pole class only; the free template tptLowpassStep is still instantiated
 * wherever it is used.
 */
#include "OnePoleTPTFilter.h"

namespace corvex
{
template class OnePoleTPTFilter<float>;
template class OnePoleTPTFilter<double>;
} // namespace corvex
