#include "engine/ClockedDelayStage.h"

#include "engine/BufferHelpers.h"
#include "engine/FilterCoefficients.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace corvex
{

namespace
{
    // Lagrange interpolation reads two samples either side of the delay; the line keeps
    // room for them beyond the longest delay.
    constexpr int interpolationMargin = 4;
    constexpr double shortestDelaySamples = 2.0;
    constexpr float clipLevel = 0.7f;
    constexpr float arctangentInputGain = 1.5707964f;    // pi / 2
    constexpr float arctangentOutputGain = 0.63661975f;  // 2 / pi

    std::atomic<unsigned> nextLineOffset { 0 };

    // The same code serves one stage (float) and four (StageLanes): comparisons and
    // selections below work lane by lane on vectors.
    template <typename S>
    S splat (float value) noexcept
    {
        if constexpr (std::is_same_v<S, float>)
            return value;
        else
            return S {} + value;
    }

    template <typename S>
    S minimum (S a, S b) noexcept       { return a < b ? a : b; }

    template <typename S>
    S maximum (S a, S b) noexcept       { return a > b ? a : b; }

    // atan (x pi/2) 2/pi, with atan from a polynomial on [0, 1] (error below 1e-5) and
    // atan (u) = pi/2 - atan (1/u) beyond.
    template <typename S>
    S softClip (S x) noexcept
    {
        const auto zero = splat<S> (0.0f);
        const auto one = splat<S> (1.0f);
        const auto u = (x < zero ? -x : x) * arctangentInputGain;
        const auto r = minimum (u, one) / maximum (u, one);
        const auto r2 = r * r;
        const auto a = r * (0.9998660f + r2 * (-0.3302995f + r2 * (0.1801410f + r2 * (-0.0851330f + r2 * 0.0208351f))));
        const auto y = (u > one ? splat<S> (1.5707964f) - a : a) * arctangentOutputGain;
        return x < zero ? -y : y;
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
    for (size_t i = 0; i < bandLimit.size(); ++i)
        bandLimit[i].q = (double) (float) butterworthQ ((int) i, 4);

    setBandLimitCutoff (1000.0f);
    designLowShelf();
}

template <typename SampleType>
void BasicClockedDelayStage<SampleType>::setMaximumDelaySamples (int newMaximum) noexcept
{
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
    return clockRate >= slowest ? clockRate : slowest;
}

template <typename SampleType>
double BasicClockedDelayStage<SampleType>::delaySeconds() const noexcept
{
    return delayForClock ((double) stageCount, safeClockRate());
}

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
    const auto g = std::tan (juce::MathConstants<double>::pi * (double) cutoff / sampleRate);

    for (auto& section : bandLimit)
    {
        const auto r2 = 1.0 / section.q;
        section.g = (float) g;
        section.gPlusR2 = (float) (g + r2);
        section.h = (float) (1.0 / (1.0 + g * (g + r2)));
    }
}

template <typename SampleType>
void BasicClockedDelayStage<SampleType>::designLowShelf() noexcept
{
    const auto design = FilterCoefficients<double>::makeLowShelf (sampleRate, 3.0, 0.1, 0.5011872);
    const auto* b = design.getNumerator();
    const auto* a = design.getDenominator();
    shelfB0 = b[0];
    shelfB1 = b[1];
    shelfB2 = b[2];
    shelfA1 = a[0];
    shelfA2 = a[1];
}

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
    const auto whole = std::floor (delaySamples);
    delayBase = (int) whole - 1;
    delayFraction = (float) (delaySamples - whole) + 1.0f;

    setBandLimitCutoff (cutoffFor (clock));

    // One held value per clock period: sampleRate / clock samples, 1 .. 100.
    if (clock >= sampleRate)
        holdLength = 1;
    else
        holdLength = (int) std::clamp (sampleRate / clock, 1.0, 100.0);
}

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
    auto index = line.writeIndex;

    for (int i = 0; i < numSamples; ++i)
    {
        data[index] = inputs[i];

        if (++index == lineSize)
            index = 0;
    }

    line.writeIndex = index;
    line.written = std::min (lineSize, line.written + numSamples);
}

template <typename SampleType>
SampleType BasicClockedDelayStage<SampleType>::readLine (const Line& line, int pendingPushes) const noexcept
{
    // The four taps sit at ages base .. base + 3 (age 1 is the last push); samples still
    // to be pushed shift every age down.
    const auto base = std::max (1, delayBase - pendingPushes);
    const auto* data = line.samples.data();
    auto index = line.writeIndex - base;

    if (index < 0)
        index += lineSize;

    SampleType v[4];

    if (index >= 3)
    {
        v[0] = data[index];
        v[1] = data[index - 1];
        v[2] = data[index - 2];
        v[3] = data[index - 3];
    }
    else
    {
        for (int k = 0; k < 4; ++k)
        {
            const auto i = index - k;
            v[k] = data[i < 0 ? i + lineSize : i];
        }
    }

    // Whatever is older than the last clear reads as silence.
    if (base + 3 > line.written)
        for (int k = 0; k < 4; ++k)
            if (base + k > line.written)
                v[k] = SampleType {};

    const auto f = delayFraction;
    const auto d1 = f - 1.0f;
    const auto d2 = f - 2.0f;
    const auto d3 = f - 3.0f;
    const auto c1 = -d1 * d2 * d3 / 6.0f;
    const auto c2 = d2 * d3 * 0.5f;
    const auto c3 = -d1 * d3 * 0.5f;
    const auto c4 = d1 * d2 / 6.0f;
    return v[0] * c1 + f * (v[1] * c2 + v[2] * c3 + v[3] * c4);
}

template <typename SampleType>
SampleType BasicClockedDelayStage<SampleType>::lowShelfSample (ChannelState& state, SampleType input) const noexcept
{
    Wide x;

    if constexpr (std::is_same_v<SampleType, float>)
        x = (double) input;
    else
        x = __builtin_convertvector (input, Wide);

    // Transposed direct form II.
    const auto y = shelfB0 * x + state.shelf1;
    state.shelf1 = shelfB1 * x - shelfA1 * y + state.shelf2;
    state.shelf2 = shelfB2 * x - shelfA2 * y;

    if constexpr (std::is_same_v<SampleType, float>)
        return (float) y;
    else
        return __builtin_convertvector (y, SampleType);
}

template <typename SampleType>
SampleType BasicClockedDelayStage<SampleType>::shape (ChannelState& state, SampleType x) const noexcept
{
    if (! vintagePath)
        return softClip (x);

    const auto lowpass = [this, &state] (size_t k, SampleType in)
    {
        const auto& s = bandLimit[k];
        auto& z1 = state.z1[k];
        auto& z2 = state.z2[k];
        const auto yHP = s.h * (in - s.gPlusR2 * z1 - z2);
        const auto yBP = s.g * yHP + z1;
        z1 = s.g * yHP + yBP;
        const auto yLP = s.g * yBP + z2;
        z2 = s.g * yBP + yLP;
        return yLP;
    };

    const auto limited = lowpass (0, x);

    // "Reached or passed": a hold that shrinks below the counter still ticks.
    if (++state.holdCounter >= holdLength)
    {
        state.holdCounter = 0;
        state.heldValue = limited;
    }

    auto y = limited + (state.heldValue - limited) * aliasing;
    y = lowpass (1, y);
    y = lowpass (2, y);
    y = lowpass (3, y);

    if (highQuality)
        y = lowShelfSample (state, y);

    return minimum (splat<SampleType> (clipLevel), maximum (splat<SampleType> (-clipLevel), y));
}

template <typename SampleType>
SampleType BasicClockedDelayStage<SampleType>::pop (int channel) noexcept
{
    const auto c = (size_t) channel;
    return shape (channels[c], readLine (lines[c], 0));
}

template <typename SampleType>
void BasicClockedDelayStage<SampleType>::popBlock (int channel, SampleType* outputs, int numSamples) noexcept
{
    const auto c = (size_t) channel;
    const auto& line = lines[c];

    // A local copy keeps the filter state in registers.
    auto state = channels[c];

    for (int i = 0; i < numSamples; ++i)
        outputs[i] = shape (state, readLine (line, i));

    channels[c] = state;
}

template <typename SampleType>
void BasicClockedDelayStage<SampleType>::popBlocks (BasicClockedDelayStage& first, BasicClockedDelayStage& second, int channel,
                                                    SampleType* firstOutputs, SampleType* secondOutputs, int numSamples) noexcept
{
    const auto c = (size_t) channel;
    const auto& firstLine = first.lines[c];
    const auto& secondLine = second.lines[c];
    auto firstState = first.channels[c];
    auto secondState = second.channels[c];

    for (int i = 0; i < numSamples; ++i)
    {
        firstOutputs[i] = first.shape (firstState, first.readLine (firstLine, i));
        secondOutputs[i] = second.shape (secondState, second.readLine (secondLine, i));
    }

    first.channels[c] = firstState;
    second.channels[c] = secondState;
}

template class BasicClockedDelayStage<float>;
template class BasicClockedDelayStage<StageLanes>;

} // namespace corvex
