// The stages' per-sample work compiled for AVX2 and FMA (this file's own flags, see
// cmake/ProductCode.cmake); called only where bestStageKernel() found both.
#include "engine/ClockedDelayKernel.h"

namespace corvex
{

void popStagesAvx2 (const StageKernelData<1>& d, const StageKernelData<1>::LineView& line,
                    StageKernelData<1>::Channel& channel, float* outputs, int numSamples) noexcept
{
    popStages (d, line, channel, outputs, numSamples);
}

void popStagesAvx2 (const StageKernelData<8>& d, const StageKernelData<8>::LineView& line,
                    StageKernelData<8>::Channel& channel, float* outputs, int numSamples) noexcept
{
    popStages (d, line, channel, outputs, numSamples);
}

} // namespace corvex
