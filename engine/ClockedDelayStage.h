#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <type_traits>
#include <vector>

namespace corvex
{

/** Eight samples, one for each of the eight stages of a chain: they share a clock and
    run in lockstep.
*/
using ChainLanes = float __attribute__ ((vector_size (32)));
/** The same eight lanes in double precision. */
using WideChainLanes = double __attribute__ ((vector_size (64)));

/** The code that runs the stages' per-sample work: the SSE2 baseline every x86-64
    processor has, or AVX2 with FMA.
*/
enum class StageKernel
{
    baseline,
    avx2
};

/** The fastest kernel this processor runs. */
StageKernel bestStageKernel() noexcept;

/** What the per-sample work of a stage (lanes 1) or a chain (lanes 8) reads, and the
    state of one channel that it updates: handed to the kernels, each compiled for its own
    instruction set. Plain arrays of floats and doubles, so that every kernel sees the
    same layout (vector types are aligned differently with and without AVX). Every
    coefficient is held once per lane: the kernels read it as a whole vector, with no
    broadcast in their per-sample loops.
*/
template <int lanes>
struct StageKernelData
{
    // A state-variable lowpass section of the band limit (its coefficients are common
    // to every channel).
    struct BandLimitSection
    {
        float g[lanes] {}, h[lanes] {}, gPlusR2[lanes] {};
    };

    struct Channel
    {
        float z1[4][lanes] {}, z2[4][lanes] {};
        float heldValue[lanes] {};
        double shelf1[lanes] {}, shelf2[lanes] {};
        int holdCounter = 0;
    };

    // A line of size samples of all lanes (lane by lane within a sample).
    struct LineView
    {
        const float* samples;
        int size, writeIndex, written;
    };

    int delayBase = 1;          // age of the first of the four interpolation taps
    // The Lagrange weights of the four taps (ages delayBase .. delayBase + 3): they
    // change only with the delay, so the kernels never recompute them.
    float tapWeights[4][lanes] {};
    std::array<BandLimitSection, 4> bandLimit;
    int holdLength = 1;
    float aliasing[lanes] {};
    bool vintagePath = true;
    bool highQuality = true;

    // High-quality output filter: a 3 Hz low shelf of -6 dB (Q 0.1), in double
    // precision (it is unstable in float at 192 kHz).
    double shelfB0[lanes] {}, shelfB1[lanes] {}, shelfB2[lanes] {}, shelfA1[lanes] {}, shelfA2[lanes] {};
};

/** The outputs of numSamples samples of one channel (lanes floats each), read from its
    line and shaped; the first reads the line as it stands, each later one as if one more
    sample had been pushed. One version per kernel and lane count.
*/
void popStagesBaseline (const StageKernelData<1>&, const StageKernelData<1>::LineView&,
                        StageKernelData<1>::Channel&, float* outputs, int numSamples) noexcept;
void popStagesBaseline (const StageKernelData<8>&, const StageKernelData<8>::LineView&,
                        StageKernelData<8>::Channel&, float* outputs, int numSamples) noexcept;
void popStagesAvx2 (const StageKernelData<1>&, const StageKernelData<1>::LineView&,
                    StageKernelData<1>::Channel&, float* outputs, int numSamples) noexcept;
void popStagesAvx2 (const StageKernelData<8>&, const StageKernelData<8>::LineView&,
                    StageKernelData<8>::Channel&, float* outputs, int numSamples) noexcept;

/** One stage of a clocked (bucket-brigade style) delay, or, with ChainLanes samples,
    eight such stages side by side that share one clock.

    The stage delays its input by the time a chain of stageCount buckets clocked at
    clockRate takes: stageCount / (2 clockRate) seconds. On the vintage path it then
    band-limits the signal to the clock's bandwidth (an eighth-order Butterworth lowpass
    of four state-variable sections), holds it for one clock period (sample-rate
    reduction, blended in by the aliasing amount), band-limits it again and clips it at
    +-0.7; on the other path it soft-clips it with an arctangent.

    The delay, band limit and hold follow the clock only when updateClock() runs, so a
    caller decides how often the (costly) clock maths is redone. Every channel shares the
    clock; each has its own delay memory and filter state.

    A clock of 0 or below, or one so slow that the delay would not fit, gives the
    longest delay the line holds; every read stays inside the line.

    reset() costs the same whatever the delay length: each line counts how much has been
    written since it was last cleared and reads anything older as silence, so the memory
    itself is never swept. prepare() is the only call that allocates.
*/
template <typename SampleType>
class BasicClockedDelayStage
{
public:
    /** maximumDelaySamples: the longest delay the line holds, in samples. */
    explicit BasicClockedDelayStage (int maximumDelaySamples = 192000);

    //==============================================================================
    // Plain stores: they take effect at the next updateClock() (count, clock, factor) or
    // at once (path, aliasing, quality).
    void setStageCount (int newStageCount) noexcept         { stageCount = newStageCount > 1 ? newStageCount : 1; }
    void setClockRate (double newClockHz) noexcept          { clockRate = newClockHz; }
    void setFilterFactor (float newFactor) noexcept         { filterFactor = newFactor; }
    void setVintagePath (bool shouldUseVintagePath) noexcept { kernelData.vintagePath = shouldUseVintagePath; }
    void setAliasing (float newAliasing) noexcept;
    void setHighQuality (bool shouldUseHighQuality) noexcept { kernelData.highQuality = shouldUseHighQuality; }
    /** Which code runs pop() and popBlock(); both give the same results within float
        rounding.
    */
    void setKernel (StageKernel newKernel) noexcept         { kernel = newKernel; }

    /** The longest delay the line holds, in samples (at least 4); the line is resized at
        the next prepare(), never before.
    */
    void setMaximumDelaySamples (int newMaximum) noexcept;

    //==============================================================================
    /** Sizes the lines and filters for numChannels and clears them. */
    void prepare (int maximumBlockSize, int numChannels, double newSampleRate);

    /** Empties the lines, the filters and the hold. Real-time safe, and its cost does
        not depend on the delay length.
    */
    void reset() noexcept;

    /** Applies the current clock to the delay, the band limit and the hold. Repeating it
        with an unchanged clock and factor costs next to nothing.
    */
    void updateClock (int channel) noexcept;

    /** Records the clock's delay for every channel and sets the band-limit cutoff,
        without touching the line or the hold.
    */
    void applyClockToAllChannels() noexcept;

    /** Writes the next input sample of a channel. */
    void push (int channel, SampleType sample) noexcept;

    /** The stage's output for this sample of a channel. Call it before push() of the
        same sample.
    */
    SampleType pop (int channel) noexcept;

    /** The outputs of the next numSamples samples of a channel at once, before their
        inputs are pushed with pushBlock(): the same results as pop() and push() in
        turn, as long as numSamples stays below the delay in samples minus 2 (a longer
        run reads its last outputs a little early).
    */
    void popBlock (int channel, SampleType* outputs, int numSamples) noexcept;

    /** push() of numSamples inputs of a channel, in order. */
    void pushBlock (int channel, const SampleType* inputs, int numSamples) noexcept;

    /** updateClock, pop and push for every sample of every channel (up to the prepared
        channel count), in place.
    */
    template <typename T = SampleType, std::enable_if_t<std::is_same_v<T, float>, int> = 0>
    void processInPlace (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        const auto channels = juce::jmin ((int) block.getNumChannels(), numChannels);
        const auto numSamples = (int) block.getNumSamples();

        for (int channel = 0; channel < channels; ++channel)
        {
            auto* data = block.getChannelPointer ((size_t) channel);

            for (int i = 0; i < numSamples; ++i)
            {
                updateClock (channel);
                const auto y = pop (channel);
                push (channel, data[i]);
                data[i] = y;
            }
        }
    }

    //==============================================================================
    double getClockRate() const noexcept                    { return clockRate; }
    /** The delay in samples that pop() reads at, after the last updateClock(). */
    double getDelayInSamples() const noexcept               { return delaySamples; }
    /** Samples per held value (1 .. 100), after the last updateClock(). */
    int getHoldLength() const noexcept                      { return kernelData.holdLength; }
    /** Cutoff in Hz of the band-limiting filters, after the last clock update. */
    float getBandLimitCutoff() const noexcept               { return bandLimitCutoff; }
    /** The delay in seconds last applied to a channel. */
    double getChannelDelay (int channel) const noexcept     { return channelDelay[(size_t) channel]; }
    int getMaximumDelaySamples() const noexcept             { return maximumDelay; }

private:
    struct Line
    {
        std::vector<SampleType> samples;
        int writeIndex = 0;
        int written = 0;    // samples pushed since the last clear, at most the line size
    };

    static constexpr int lanes = (int) (sizeof (SampleType) / sizeof (float));
    using KernelData = StageKernelData<lanes>;
    using ChannelState = typename KernelData::Channel;

    double safeClockRate() const noexcept;
    double delaySeconds() const noexcept;
    float cutoffFor (double clock) const noexcept;
    void setBandLimitCutoff (float cutoff) noexcept;
    void setDelayFraction (float fraction) noexcept;
    void designLowShelf() noexcept;
    typename KernelData::LineView viewOf (const Line& line) const noexcept;

    double sampleRate = 44100.0;
    int numChannels = 2;
    int stageCount = 512;
    double clockRate = 1.0;
    float filterFactor = 1.35f;
    StageKernel kernel = StageKernel::baseline;

    int requestedMaximumDelay;  // applied by the next prepare()
    int maximumDelay;
    int lineSize;
    std::vector<Line> lines;
    double delaySamples = 2.0;
    float bandLimitCutoff = 1000.0f;
    std::array<double, 4> bandLimitDamping {}; // 1 / Q of each section
    KernelData kernelData;
    std::vector<ChannelState> channels;
    std::vector<double> channelDelay;

    // The clock and factor last applied (so a repeat with the same ones is skipped).
    double appliedClock = -1.0;
    float appliedFactor = 0.0f;
};

using ClockedDelayStage = BasicClockedDelayStage<float>;
using ClockedDelayChain = BasicClockedDelayStage<ChainLanes>;

extern template class BasicClockedDelayStage<float>;
extern template class BasicClockedDelayStage<ChainLanes>;

} // namespace corvex
