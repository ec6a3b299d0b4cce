#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

#include "engine/MultiModeSVF.h"
#include "engine/TypedIIRFilter.h"

namespace corvex
{

/** One stage of a clocked (bucket-brigade style) delay.

    The stage delays its input by the time a chain of stageCount buckets clocked at
    clockRate takes: stageCount / (2 clockRate) seconds. On the vintage path it then
    band-limits the signal to the clock's bandwidth, holds it for one clock period
    (sample-rate reduction, blended in by the aliasing amount), band-limits it again and
    clips it at +-0.7; on the other path it soft-clips it with an arctangent.

    The delay, band limit and hold follow the clock only when updateClock() runs, so a
    caller decides how often the (costly) clock maths is redone. Every channel shares the
    clock; each has its own delay memory and filter state.

    A clock of 0 or below, or one so slow that the delay would not fit, gives the
    longest delay the line holds; every read stays inside the line.

    reset() costs the same whatever the delay length: each line counts how much has been
    written since it was last cleared and reads anything older as silence, so the memory
    itself is never swept. prepare() is the only call that allocates.
*/
class ClockedDelayStage
{
public:
    /** maximumDelaySamples: the longest delay the line holds, in samples. */
    explicit ClockedDelayStage (int maximumDelaySamples = 192000);

    //==============================================================================
    // Plain stores: they take effect at the next updateClock() (clock, factor) or at
    // once (path, aliasing, quality).
    void setStageCount (int newStageCount) noexcept         { stageCount = newStageCount > 1 ? newStageCount : 1; }
    void setClockRate (double newClockHz) noexcept          { clockRate = newClockHz; }
    void setFilterFactor (float newFactor) noexcept         { filterFactor = newFactor; }
    void setVintagePath (bool shouldUseVintagePath) noexcept { vintagePath = shouldUseVintagePath; }
    void setAliasing (float newAliasing) noexcept           { aliasing = newAliasing; }
    void setHighQuality (bool shouldUseHighQuality) noexcept { highQuality = shouldUseHighQuality; }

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
    void push (int channel, float sample) noexcept;

    /** The stage's output for this sample of a channel. Call it before push() of the
        same sample.
    */
    float pop (int channel) noexcept;

    /** updateClock, pop and push for every sample of every channel (up to the prepared
        channel count), in place.
    */
    void processInPlace (const juce::dsp::AudioBlock<float>& block) noexcept;

    //==============================================================================
    double getClockRate() const noexcept                    { return clockRate; }
    /** The delay in samples that pop() reads at, after the last updateClock(). */
    double getDelayInSamples() const noexcept               { return delaySamples; }
    /** Samples per held value (1 .. 100), after the last updateClock(). */
    int getHoldLength() const noexcept                      { return holdLength; }
    /** Cutoff in Hz of the band-limiting filters, after the last clock update. */
    float getBandLimitCutoff() const noexcept               { return bandLimitCutoff; }
    /** The delay in seconds last applied to a channel. */
    double getChannelDelay (int channel) const noexcept     { return channelDelay[(size_t) channel]; }
    int getMaximumDelaySamples() const noexcept             { return maximumDelay; }

private:
    struct Line
    {
        std::vector<float> samples;
        int writeIndex = 0;
        int written = 0;    // samples pushed since the last clear, at most the line size
    };

    double safeClockRate() const noexcept;
    double delaySeconds() const noexcept;
    float cutoffFor (double clock) const noexcept;
    void setBandLimitCutoff (float cutoff) noexcept;
    float readLine (const Line& line) const noexcept;

    double sampleRate = 44100.0;
    int numChannels = 2;
    int stageCount = 512;
    double clockRate = 1.0;
    float filterFactor = 1.35f;
    bool vintagePath = true;
    float aliasing = 1.0f;
    bool highQuality = true;

    int maximumDelay;
    int lineSize;
    std::vector<Line> lines;
    double delaySamples = 2.0;
    int delayBase = 1;          // age of the first of the four interpolation taps
    float delayFraction = 1.0f; // position between the taps, 1 .. 2

    std::array<MultiModeSVF<float>, 4> bandLimit;
    float bandLimitCutoff = 1000.0f;
    // Double precision: a 3 Hz shelf at 192 kHz is unstable in float.
    TypedIIRFilter<double> lowShelf;

    int holdLength = 1;
    std::vector<int> holdCounter;
    std::vector<float> heldValue;

    std::vector<double> channelDelay;

    // The clock and factor last applied (so a repeat with the same ones is skipped).
    double appliedClock = -1.0;
    float appliedFactor = 0.0f;

    static constexpr float arctangentInputGain = 1.5707964f;
    static constexpr float arctangentOutputGain = 0.63661975f;
};

} // namespace corvex
