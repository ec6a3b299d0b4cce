#include "engine/ClockedDelayStage.h"

#include "engine/BufferHelpers.h"

#include <algorithm>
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
}

ClockedDelayStage::ClockedDelayStage (int maximumDelaySamples)
    : maximumDelay (std::max (4, maximumDelaySamples)),
      lineSize (maximumDelay + interpolationMargin)
{
    lowShelf.setGain (0.5011872);
    lowShelf.setFrequency (3.0);
    lowShelf.setQ (0.1);
    lowShelf.setType (TypedIIRFilter<double>::lowShelf);

    for (size_t i = 0; i < bandLimit.size(); ++i)
    {
        // Four sections of an eighth-order Butterworth lowpass.
        bandLimit[i].setType (MultiModeSVF<float>::lowpass);
        bandLimit[i].setResonance ((float) butterworthQ ((int) i, 4));
        bandLimit[i].setCutoffFrequency (bandLimitCutoff);
    }
}

//==============================================================================
void ClockedDelayStage::prepare (int maximumBlockSize, int newNumChannels, double newSampleRate)
{
    numChannels = std::max (0, newNumChannels);
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;

    lines.resize ((size_t) numChannels);

    for (auto& line : lines)
        if ((int) line.samples.size() != lineSize)
            line.samples.assign ((size_t) lineSize, 0.0f);

    lowShelf.prepare (maximumBlockSize, numChannels, sampleRate);

    for (auto& section : bandLimit)
        section.prepare (maximumBlockSize, numChannels, sampleRate);

    holdCounter.assign ((size_t) numChannels, 0);
    heldValue.assign ((size_t) numChannels, 0.0f);
    channelDelay.assign ((size_t) numChannels, 0.0);

    // The filters were redesigned for the new rate: apply the clock afresh.
    appliedClock = -1.0;

    if (numChannels > 0)
    {
        reset();
        updateClock (0);
    }
}

void ClockedDelayStage::reset() noexcept
{
    if (sampleRate < 0.0 || channelDelay.empty())
        return;

    for (auto& line : lines)
        line.written = 0;

    // A held value left over would leak into the next stage.
    std::fill (holdCounter.begin(), holdCounter.end(), 0);
    std::fill (heldValue.begin(), heldValue.end(), 0.0f);

    lowShelf.reset (0.0);

    for (auto& d : channelDelay)
        d = delaySeconds();

    for (auto& section : bandLimit)
        section.reset();
}

//==============================================================================
double ClockedDelayStage::safeClockRate() const noexcept
{
    // The slowest clock whose delay still fits the line; also catches 0, negative and
    // not-a-number clocks.
    const auto slowest = (double) stageCount * sampleRate / (2.0 * (double) maximumDelay);
    return clockRate >= slowest ? clockRate : slowest;
}

double ClockedDelayStage::delaySeconds() const noexcept
{
    return delayForClock ((double) stageCount, safeClockRate());
}

float ClockedDelayStage::cutoffFor (double clock) const noexcept
{
    const auto highest = (float) (0.49 * sampleRate);

    if (filterFactor <= 0.0f)
        return highest;

    const auto cutoff = (float) (0.5 * clock) * filterFactor;
    return std::min (highest, std::max (20.0f, cutoff));
}

void ClockedDelayStage::setBandLimitCutoff (float cutoff) noexcept
{
    if (cutoff == bandLimitCutoff)
        return;

    bandLimitCutoff = cutoff;

    for (auto& section : bandLimit)
        section.setCutoffFrequency (cutoff);
}

void ClockedDelayStage::updateClock (int channel) noexcept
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

void ClockedDelayStage::applyClockToAllChannels() noexcept
{
    const auto clock = safeClockRate();

    for (auto& d : channelDelay)
        d = delayForClock ((double) stageCount, clock);

    setBandLimitCutoff (cutoffFor (clock));
}

//==============================================================================
void ClockedDelayStage::push (int channel, float sample) noexcept
{
    auto& line = lines[(size_t) channel];
    line.samples[(size_t) line.writeIndex] = sample;

    if (++line.writeIndex == lineSize)
        line.writeIndex = 0;

    if (line.written < lineSize)
        ++line.written;
}

float ClockedDelayStage::readLine (const Line& line) const noexcept
{
    // The four taps sit at ages delayBase .. delayBase + 3 (age 1 is the last push).
    const auto* data = line.samples.data();
    auto index = line.writeIndex - delayBase;

    if (index < 0)
        index += lineSize;

    float v[4];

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
    if (delayBase + 3 > line.written)
        for (int k = 0; k < 4; ++k)
            if (delayBase + k > line.written)
                v[k] = 0.0f;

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

float ClockedDelayStage::pop (int channel) noexcept
{
    const auto c = (size_t) channel;
    auto x = readLine (lines[c]);

    if (! vintagePath)
        return std::atan (x * arctangentInputGain) * arctangentOutputGain;

    x = bandLimit[0].processSample (channel, x);

    // "Reached or passed": a hold that shrinks below the counter still ticks.
    if (++holdCounter[c] >= holdLength)
    {
        holdCounter[c] = 0;
        heldValue[c] = x;
    }

    auto y = x + (heldValue[c] - x) * aliasing;

    y = bandLimit[1].processSample (channel, y);
    y = bandLimit[2].processSample (channel, y);
    y = bandLimit[3].processSample (channel, y);

    if (highQuality)
        y = (float) lowShelf.processSample (channel, (double) y);

    return std::clamp (y, -clipLevel, clipLevel);
}

void ClockedDelayStage::processInPlace (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto channels = std::min ((int) block.getNumChannels(), numChannels);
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

} // namespace corvex
