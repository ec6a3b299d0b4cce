/*
 * Delays a signal by a time derived from a clock rate and shapes it on the way out, as a single
 * stage or as eight lanes in lockstep. prepare() sizes the delay lines and has to run before
 * samples are pushed or popped. updateClock() turns the clock into tap position, interpolation
 * weights, filter coefficients and hold length; popBlock() hands these to a kernel with a view of
 * the line and the channel's state. Popping leaves the line as it is and pushing advances it, so
 * outputs are taken before the inputs of the same samples go in.
 */
#include "engine/ClockedDelayStage.h"

#include "engine/BufferHelpers.h"
#include "engine/ClockedDelayKernel.h"
#include "engine/FastMath.h"
#include "engine/FilterCoefficients.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <immintrin.h>

namespace corvex
{

namespace
{
    // Lagrange interpolation reads two samples either side of the delay; the line keeps
    // room for them beyond the longest delay.
    constexpr int interpolationMargin = 4;
    // At a delay of 2 samples the four taps sit at ages 1 to 4. Anything shorter would put the
    // first tap at age 0, a sample that is not yet pushed when pop() runs.
    constexpr double shortestDelaySamples = 2.0;

    // Shared by the stages of both sample types in the whole program, so it has to be atomic: two
    // stages may be prepared on different threads.
    std::atomic<unsigned> nextLineOffset { 0 };

    // Every lane of a coefficient, four at a time from one register: a loop of single
    // stores would cost more than the maths that gives the value.
    template <int lanes>
    void fillLanes (float (&lanesOfValue)[lanes], float value) noexcept
    {
        if constexpr (lanes == 1)
        {
            lanesOfValue[0] = value;
        }
        else
        {
            const auto v = _mm_set1_ps (value);

            for (int i = 0; i < lanes; i += 4)
                _mm_storeu_ps (lanesOfValue + i, v);
        }
    }
}

//==============================================================================
template <typename SampleType>
BasicClockedDelayStage<SampleType>::BasicClockedDelayStage (int maximumDelaySamples)
    : requestedMaximumDelay (std::max (4, maximumDelaySamples)),
      maximumDelay (requestedMaximumDelay),
      lineSize (maximumDelay + interpolationMargin)
{
    // Four sections of an eighth-order Butterworth lowpass.
    for (size_t i = 0; i < bandLimitDamping.size(); ++i)
        bandLimitDamping[i] = 1.0 / (double) (float) butterworthQ ((int) i, 4);

    setBandLimitCutoff (1000.0f);
    setDelayFraction (1.0f);
    designLowShelf();
}

template <typename SampleType>
void BasicClockedDelayStage<SampleType>::setAliasing (float newAliasing) noexcept
{
    fillLanes (kernelData.aliasing, newAliasing);
}

template <typename SampleType>
void BasicClockedDelayStage<SampleType>::setMaximumDelaySamples (int newMaximum) noexcept
{
    // Only recorded here: maximumDelay and lineSize go on describing the memory that exists until
    // prepare() resizes it.
    requestedMaximumDelay = std::max (4, newMaximum);
}

//==============================================================================
template <typename SampleType>
void BasicClockedDelayStage<SampleType>::prepare (int, int newNumChannels, double newSampleRate)
{
    numChannels = std::max (0, newNumChannels);
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    maximumDelay = requestedMaximumDelay;
    lineSize = maximumDelay + interpolationMargin;

    lines.resize ((size_t) numChannels);

    for (auto& line : lines)
    {
        // A line that already has the right size keeps its old samples and write index; reset()
        // hides those samples by setting written to 0. A resized line takes its start from the
        // counter: at 192004 samples, counts 0, 1 and 2 start at 0, 1031 and 2062.
        if ((int) line.samples.size() != lineSize)
        {
            line.samples.assign ((size_t) lineSize, SampleType {});

            // Lines of equal size start page-aligned: if every line wrote at the same
            // index, the stages of an engine would fight over the same cache sets.
            line.writeIndex = (int) (nextLineOffset.fetch_add (1) * 1031u % (unsigned) lineSize);
        }
    }

    channels.assign ((size_t) numChannels, ChannelState {});
    channelDelay.assign ((size_t) numChannels, 0.0);
    designLowShelf();

    // The filters must be redesigned for the new rate: apply the clock afresh.
    appliedClock = -1.0;
    // Cutoffs are positive, so -1 matches none. Without it, an unchanged cutoff would keep the
    // coefficients made for the old rate.
    bandLimitCutoff = -1.0f;

    if (numChannels > 0)
    {
        reset();
        updateClock (0);
    }
}

template <typename SampleType>
void BasicClockedDelayStage<SampleType>::reset() noexcept
{
    if (sampleRate < 0.0 || channelDelay.empty())
        return;

    for (auto& line : lines)
        line.written = 0;

    // Filters and hold: a held value left over would leak into the next stage.
    for (auto& state : channels)
        state = ChannelState {};

    // The recorded delay follows the current clock setting, while the taps in kernelData stay
    // where the last updateClock() put them.
    for (auto& d : channelDelay)
        d = delaySeconds();
}

//==============================================================================
template <typename SampleType>
double BasicClockedDelayStage<SampleType>::safeClockRate() const noexcept
{
    // The slowest clock whose delay still fits the line; also catches 0, negative and
    // not-a-number clocks.
    const auto slowest = (double) stageCount * sampleRate / (2.0 * (double) maximumDelay);
    // A not-a-number clock fails the >= test and so takes the slowest rate. With 512 stages, 48000
    // Hz and a 192000-sample limit that is 512 * 48000 / 384000 = 64 Hz, a delay of 4 s.
    return clockRate >= slowest ? clockRate : slowest;
}

template <typename SampleType>
double BasicClockedDelayStage<SampleType>::delaySeconds() const noexcept
{
    return delayForClock ((double) stageCount, safeClockRate());
}

// Half the clock times the filter factor, kept between 20 Hz and 0.49 of the sample rate, where
// the tangent in setBandLimitCutoff() is still finite. A 10000 Hz clock with factor 1.35 gives
// 6750 Hz. A factor of 0 or below opens the filter to the upper bound.
template <typename SampleType>
float BasicClockedDelayStage<SampleType>::cutoffFor (double clock) const noexcept
{
    const auto highest = (float) (0.49 * sampleRate);

    if (filterFactor <= 0.0f)
        return highest;

    const auto cutoff = (float) (0.5 * clock) * filterFactor;
    return std::min (highest, std::max (20.0f, cutoff));
}

template <typename SampleType>
void BasicClockedDelayStage<SampleType>::setBandLimitCutoff (float cutoff) noexcept
{
    if (cutoff == bandLimitCutoff)
        return;

    bandLimitCutoff = cutoff;

    // The coefficients of a topology-preserving state-variable filter.
    const auto g = fastTan (juce::MathConstants<double>::pi * (double) cutoff / sampleRate);

    for (size_t i = 0; i < kernelData.bandLimit.size(); ++i)
    {
        // The term h resolves the section's feedback in closed form, so the kernel needs no
        // division per sample. At a quarter of the sample rate g is tan (pi / 4) = 1 and h becomes
        // 1 / (2 + 1/Q).
        auto& section = kernelData.bandLimit[i];
        const auto r2 = bandLimitDamping[i];
        fillLanes (section.g, (float) g);
        fillLanes (section.gPlusR2, (float) (g + r2));
        fillLanes (section.h, (float) (1.0 / (1.0 + g * (g + r2))));
    }
}

template <typename SampleType>
void BasicClockedDelayStage<SampleType>::setDelayFraction (float fraction) noexcept
{
    // Third-order Lagrange interpolation at fraction (1 .. 2) between the four taps.
    const auto f = fraction;
    // The weights sum to 1. At fraction 1 they are 0, 1, 0, 0, so a whole delay reads one sample
    // unchanged; at 1.5 they are -0.0625, 0.5625, 0.5625, -0.0625.
    const auto d1 = f - 1.0f;
    const auto d2 = f - 2.0f;
    const auto d3 = f - 3.0f;
    fillLanes (kernelData.tapWeights[0], -d1 * d2 * d3 / 6.0f);
    fillLanes (kernelData.tapWeights[1], f * (d2 * d3 * 0.5f));
    fillLanes (kernelData.tapWeights[2], f * (-d1 * d3 * 0.5f));
    fillLanes (kernelData.tapWeights[3], f * (d1 * d2 / 6.0f));
}

template <typename SampleType>
void BasicClockedDelayStage<SampleType>::designLowShelf() noexcept
{
    // The corner is fixed in Hz, so the design depends on the sample rate alone and is redone by
    // prepare(), not by updateClock().
    const auto design = FilterCoefficients<double>::makeLowShelf (sampleRate, 3.0, 0.1, 0.5011872);
    const auto* b = design.getNumerator();
    const auto* a = design.getDenominator();
    std::fill_n (kernelData.shelfB0, lanes, b[0]);
    std::fill_n (kernelData.shelfB1, lanes, b[1]);
    std::fill_n (kernelData.shelfB2, lanes, b[2]);
    std::fill_n (kernelData.shelfA1, lanes, a[0]);
    std::fill_n (kernelData.shelfA2, lanes, a[1]);
}

// Records the delay for this channel, then redoes the shared coefficients if the clock or factor
// changed. The first channel to see a new clock pays for the maths; the others leave at the
// comparison. The hold length is truncated: 48000 Hz over a 20000 Hz clock is 2.4, which holds 2
// samples.
template <typename SampleType>
void BasicClockedDelayStage<SampleType>::updateClock (int channel) noexcept
{
    const auto clock = safeClockRate();
    const auto delay = delayForClock ((double) stageCount, clock);
    channelDelay[(size_t) channel] = delay;

    if (clock == appliedClock && filterFactor == appliedFactor)
        return;

    appliedClock = clock;
    appliedFactor = filterFactor;

    delaySamples = std::clamp (delay * sampleRate, shortestDelaySamples, (double) maximumDelay);
    // The delay is positive: truncation is its floor.
    const auto whole = (int) delaySamples;
    // The first tap lies one sample before the whole delay and the fraction makes up for it:
    // 192.25 samples give base 191 and fraction 1.25. At the longest delay the last tap has age
    // maximumDelay + 2, still inside the line's margin.
    kernelData.delayBase = whole - 1;
    setDelayFraction ((float) (delaySamples - whole) + 1.0f);

    setBandLimitCutoff (cutoffFor (clock));

    // One held value per clock period: sampleRate / clock samples, 1 .. 100.
    if (clock >= sampleRate)
        kernelData.holdLength = 1;
    else
        kernelData.holdLength = (int) std::clamp (sampleRate / clock, 1.0, 100.0);
}

// Leaves appliedClock as it was, so the next updateClock() with a new clock still moves the taps
// and the hold.
template <typename SampleType>
void BasicClockedDelayStage<SampleType>::applyClockToAllChannels() noexcept
{
    for (auto& d : channelDelay)
        d = delaySeconds();

    setBandLimitCutoff (cutoffFor (safeClockRate()));
}

//==============================================================================
template <typename SampleType>
void BasicClockedDelayStage<SampleType>::push (int channel, SampleType sample) noexcept
{
    auto& line = lines[(size_t) channel];
    line.samples[(size_t) line.writeIndex] = sample;

    if (++line.writeIndex == lineSize)
        line.writeIndex = 0;

    if (line.written < lineSize)
        ++line.written;
}

template <typename SampleType>
void BasicClockedDelayStage<SampleType>::pushBlock (int channel, const SampleType* inputs, int numSamples) noexcept
{
    auto& line = lines[(size_t) channel];
    auto* data = line.samples.data();

    // Whole stretches up to the end of the line, with no wrap test per sample.
    for (int done = 0; done < numSamples;)
    {
        // With a line of 1000 samples and the write index at 990, 32 inputs are copied as 10 up to
        // the end and 22 from the start.
        const auto stretch = std::min (numSamples - done, lineSize - line.writeIndex);
        std::copy (inputs + done, inputs + done + stretch, data + line.writeIndex);
        line.writeIndex += stretch;
        done += stretch;

        if (line.writeIndex == lineSize)
            line.writeIndex = 0;
    }

    line.written = std::min (lineSize, line.written + numSamples);
}

template <typename SampleType>
typename BasicClockedDelayStage<SampleType>::KernelData::LineView
    BasicClockedDelayStage<SampleType>::viewOf (const Line& line) const noexcept
{
    // The size and indices count samples, not floats. The view is a snapshot: a later push makes
    // its indices stale, and a prepare() that resizes the line leaves its pointer dangling.
    return { reinterpret_cast<const float*> (line.samples.data()), lineSize, line.writeIndex, line.written };
}

template <typename SampleType>
SampleType BasicClockedDelayStage<SampleType>::pop (int channel) noexcept
{
    SampleType y;
    popBlock (channel, &y, 1);
    return y;
}

template <typename SampleType>
void BasicClockedDelayStage<SampleType>::popBlock (int channel, SampleType* outputs, int numSamples) noexcept
{
    const auto c = (size_t) channel;
    auto* out = reinterpret_cast<float*> (outputs);

    // The choice is taken as set by setKernel(), with no check of the processor here. Only the
    // channel's filter and hold state changes; the line is read through a const view.
    if (kernel == StageKernel::avx2)
        popStagesAvx2 (kernelData, viewOf (lines[c]), channels[c], out, numSamples);
    else
        popStagesBaseline (kernelData, viewOf (lines[c]), channels[c], out, numSamples);
}

void popStagesBaseline (const StageKernelData<1>& d, const StageKernelData<1>::LineView& line,
                        StageKernelData<1>::Channel& channel, float* outputs, int numSamples) noexcept
{
    popStages (d, line, channel, outputs, numSamples);
}

void popStagesBaseline (const StageKernelData<8>& d, const StageKernelData<8>::LineView& line,
                        StageKernelData<8>::Channel& channel, float* outputs, int numSamples) noexcept
{
    popStages (d, line, channel, outputs, numSamples);
}

StageKernel bestStageKernel() noexcept
{
    // Fills in the processor data that the two queries read, in case this runs before the
    // program's constructors have done so. Both features are required because the AVX2 kernel is
    // compiled with FMA as well.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") ? StageKernel::avx2
                                                                             : StageKernel::baseline;
}

// These match the extern declarations in the header. The member bodies live in this file, so a
// further sample type needs its own line here to link.
template class BasicClockedDelayStage<float>;
template class BasicClockedDelayStage<ChainLanes>;

} // namespace corvex
