/*
 * Compiles the state-variable filter here once per sample type, so including units need not.
 */
#include "MultiModeSVF.h"

namespace corvex
{
template class MultiModeSVF<float>;
template class MultiModeSVF<double>;
} // namespace corvex
