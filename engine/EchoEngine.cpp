/*
 * Runs a multi-tap echo with feedback, using one chain of eight clocked delay stages per channel
 * and handling the channels in pairs. Setters write atomics and raise a flag; process() takes the
 * flag and copies the settings into plain values that the audio work reads. Each chunk then passes
 * through clock track, DC removal, dry copy, noise, feedback loop, wet filters and mix, in that
 * order. Inside the loop a run's stage outputs are popped, turned into wet samples and new stage
 * inputs, and those inputs are pushed back. Until prepare() has run, process() leaves the block
 * untouched.
 */
#include "engine/EchoEngine.h"

#include "engine/BufferHelpers.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

// The per-sample work has a clone for AVX2, picked when the plug-in loads: its three-operand
// instructions save the register copies of SSE2. Neither clone fuses multiply-adds, so both
// give the same results. A clone must reach chain lanes only through copies (ChainHalves):
// AVX2 code assumes them 32-byte aligned, the lines are aligned for SSE2 only.
#define CORVEX_AVX2_CLONE __attribute__ ((target_clones ("avx2", "default")))

namespace corvex
{

namespace
{
    constexpr double shortestDelay = 0.0001;            // seconds
    // At full depth a delay of 0.4 s swings by 0.025 * 0.2 = 0.005 s either way. This is at most
    // 1.25 % of the delay, which is where the factor 1 + 0.5 * modulationSpan in the line sizes
    // comes from.
    constexpr double modulationSpan = 0.025;            // of half the delay, at full depth
    constexpr double longestModulatedDelay = 2.0;       // cap of the half delay that scales the modulation
    constexpr double stereoClockOffset = 2.0;           // Hz
    constexpr float wetTrim = 0.70794576f;              // -3 dB
    constexpr float inputLimit = 7.1f;
    constexpr float noiseEnvelopeGain = 8.0f;

    // The lines hold the Modern knob's longest time, 2 s after two stages of 1 s, at every
    // rate, and never less than 192000 samples (8 s echoes at 48 kHz).
    constexpr double longestKnobStageDelay = 1.0;       // seconds
    constexpr double smallestLineSamples = 192000.0;

    // Fixed filter corners stay below half the rate: a design above it is unstable.
    constexpr double highestCornerRatio = 0.45;

    constexpr float vintageDrive = 3.0f;
    constexpr float vintageMakeup = 2.857143f;

    // Setters drop infinities and not-a-number values, so the previous setting stays in force. One
    // such value in a gain or delay would otherwise spread through the feedback loop.
    bool isUsable (double value) noexcept           { return std::isfinite (value); }

    // (makeup / drive)^8: undoes the level change of eight driven stages.
    template <typename Gain>
    Gain stageCompensation (Gain drive, Gain makeup) noexcept
    {
        // Each stage is fed times drive and read back divided by makeup, a net gain of 3 /
        // 2.857143 = 1.05 in vintage mode. Eight stages make about 1.477, and the result here is
        // its inverse, about 0.677. With both gains at 1 it is 1.
        const auto r = makeup / drive;
        const auto r2 = r * r;
        const auto r4 = r2 * r2;
        return r4 * r4;
    }

    // Takes one smoother step per sample and gives it to every channel, so the channels stay at
    // equal levels and the ramp length does not depend on their number. At rest the whole block is
    // scaled by the target.
    void applyRamp (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& smoother,
                    const juce::dsp::AudioBlock<float>& block) noexcept
    {
        const auto numSamples = block.getNumSamples();
        const auto channels = block.getNumChannels();

        if (! smoother.isSmoothing())
        {
            block.multiplyBy (smoother.getTargetValue());
            return;
        }

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto gain = smoother.getNextValue();

            for (size_t c = 0; c < channels; ++c)
                block.getChannelPointer (c)[i] *= gain;
        }
    }
}

//==============================================================================
EchoEngine::EchoEngine()
{
    setupFilters();
}

// Sets the filter types, Qs and gains that do not depend on the sample rate. The corners do, so
// they are set here for the default rate and again by prepare().
void EchoEngine::setupFilters()
{
    lfo.setRate (1.0);
    lfo.setSkew (0.5);
    lfo.setShape (ModulationLFO<double>::sine);
    lfo.setGain (1.0);

    for (auto& chain : chains)
        chain.setStageCount (stageCount);

    inputPeak.setQ (0.28284273f);
    inputPeak.setGain (1.9952624f);
    inputPeak.setType (TypedIIRFilter<float>::peak);

    dcBlocker.setType (OnePoleTPTFilter<float>::highpass);
    slewFilter.setType (OnePoleTPTFilter<double>::lowpass);

    tapLowpass.setType (OnePoleTPTFilter<float>::lowpass);

    outputPeak.setQ (0.03535534f);
    outputPeak.setGain (1.9952624f);
    outputPeak.setType (TypedIIRFilter<float>::peak);

    toneFilter.setQ (0.70710677f);
    toneFilter.setType (TypedIIRFilter<float>::highShelf);
    toneFilter.setGain (toneGainFor (current.tone));
    toneSmoother.setCurrentAndTargetValue (toneGainFor (current.tone));

    mixer.setMixingRule (juce::dsp::DryWetMixingRule::balanced);
    mixer.setWetMixProportion (0.5f);

    setCornersForRate();
}

// At 44100 Hz the bound is 19845 Hz and changes none of the corners; at 4000 Hz it pulls the 3300
// Hz lowpasses down to 1800 Hz.
void EchoEngine::setCornersForRate() noexcept
{
    const auto corner = [this] (double hz) { return (float) std::min (hz, highestCornerRatio * sampleRate); };

    // Sixth-order Butterworth lowpasses at 3300 Hz, ahead of the delay and on the wet sum.
    for (int i = 0; i < 3; ++i)
    {
        inputLowpass[(size_t) i].setParameters (corner (3300.0), (float) butterworthQ (i, 3));
        outputLowpass[(size_t) i].setParameters (corner (3300.0), (float) butterworthQ (i, 3));
    }

    inputPeak.setFrequency (corner (125.0));
    dcBlocker.setCutoffFrequency (corner (15.3));
    outputPeak.setFrequency (corner (190.0));
    toneFilter.setFrequency (corner (2100.0));
}

//==============================================================================
template <typename Value>
void EchoEngine::store (std::atomic<Value>& setting, Value newValue) noexcept
{
    // A host that repeats the same value does not raise the flag, so it causes no recompute().
    if (setting.load() == newValue)
        return;

    // The value has to be written before the flag. In the other order process() could take the
    // flag, read the old value and miss the change until some later setter ran.
    setting.store (newValue);
    changed.store (true);
    std::atomic_thread_fence (std::memory_order_seq_cst);
}

void EchoEngine::setDryGain (float g) noexcept              { if (isUsable (g)) store (dryGain, g); }
void EchoEngine::setEchoGain (float g) noexcept             { if (isUsable (g)) store (echoGain, g); }
void EchoEngine::setTone (float t) noexcept                 { if (isUsable (t)) store (tone, t); }
void EchoEngine::setWetOnly (bool b) noexcept               { store (wetOnly, b); }
void EchoEngine::setDelayTime (double s) noexcept           { if (isUsable (s)) store (delayTime, s); }
// recompute() divides by this time, so 0 and negative values become 0.0001 s, a slew cutoff of
// 10000 Hz.
void EchoEngine::setSlewTime (double s) noexcept            { if (isUsable (s)) store (slewTime, s > 0.0 ? s : 0.0001); }
void EchoEngine::setSwell (double a) noexcept               { if (isUsable (a)) store (swell, a); }
void EchoEngine::setNoiseLevel (double l) noexcept          { if (isUsable (l)) store (noiseLevel, l); }
void EchoEngine::setNoiseEnvelope (bool b) noexcept         { store (noiseEnvelope, b); }
void EchoEngine::setGyrofaneDepth (double d) noexcept       { if (isUsable (d)) store (gyrofaneDepth, d); }
void EchoEngine::setGyrofaneSpeed (double hz) noexcept      { if (isUsable (hz)) store (gyrofaneSpeed, hz); }
void EchoEngine::setDarkFactor (double a) noexcept          { if (isUsable (a)) store (darkFactor, a); }
void EchoEngine::setVintageMode (bool b) noexcept           { store (vintageMode, b); }
void EchoEngine::setAliasing (double a) noexcept            { if (isUsable (a)) store (aliasing, a); }
void EchoEngine::setHighQuality (bool b) noexcept           { store (highQuality, b); }
void EchoEngine::setStereo (bool b) noexcept                { store (stereo, b); }

// Taps count from 0. An index out of range is ignored rather than written past the array.
void EchoEngine::setEchoTap (int tap, bool isOn) noexcept
{
    if (tap >= 0 && tap < numberOfTaps)
        store (echoTaps[(size_t) tap], isOn);
}

void EchoEngine::setSwellTap (int tap, bool isOn) noexcept
{
    if (tap >= 0 && tap < numberOfTaps)
        store (swellTaps[(size_t) tap], isOn);
}

//==============================================================================
int EchoEngine::lineSamplesFor (double rate) noexcept
{
    // At 48 kHz the 192000-sample minimum wins over 48000 and the result is 194400 with the
    // modulation margin. At 384 kHz the knob's one second wins and gives 388800.
    const auto stageSamples = std::max (smallestLineSamples, longestKnobStageDelay * rate);
    return (int) std::ceil (stageSamples * (1.0 + 0.5 * modulationSpan));
}

int EchoEngine::lineSamples() const noexcept
{
    // A longest stage delay of 0 or below selects the default size. Otherwise 0.5 s at 48 kHz
    // gives 24000 samples plus the margin, 24300 in all.
    if (longestStageDelay <= 0.0)
        return lineSamplesFor (sampleRate);

    return (int) std::ceil (longestStageDelay * sampleRate * (1.0 + 0.5 * modulationSpan));
}

// Answers from the line that exists once there are chains, and before that from the size prepare()
// would ask for. A line of 194400 samples at 48 kHz gives 4.05 s; getLongestBaseDelayTime() takes
// the modulation margin off again and returns 4 s.
double EchoEngine::getLongestDelayTime() const noexcept
{
    return (double) (chains.empty() ? lineSamples() : chains[0].getMaximumDelaySamples()) / sampleRate;
}

double EchoEngine::getLongestBaseDelayTime() const noexcept
{
    return getLongestDelayTime() / (1.0 + 0.5 * modulationSpan);
}

double EchoEngine::getShortestDelayTime() const noexcept
{
    // A stage must delay by more than a run between clock updates.
    return std::max (shortestDelay, (clockInterval + 2) / sampleRate);
}

double EchoEngine::boundedDelay (double seconds) const noexcept
{
    return std::clamp (seconds, getShortestDelayTime(), getLongestDelayTime());
}

// A straight line in decibels: -10 dB at 0 (a gain of about 0.316) and +1.5 dB at 1 (about 1.189).
// Results of -100 dB or less become an exact 0.
float EchoEngine::toneGainFor (float t) noexcept
{
    const auto decibels = 11.5f * t - 10.0f;
    return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels / 20.0f);
}

//==============================================================================
void EchoEngine::prepare (int newMaximumBlockSize, int newNumChannels, double newSampleRate)
{
    // The block size must be positive, since process() advances by it and a step of 0 would never
    // end.
    maximumBlockSize = newMaximumBlockSize >= 1 ? newMaximumBlockSize : 256;
    numChannels = std::max (1, newNumChannels);
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;

    const auto channels = (size_t) numChannels;

    // The gains are stored channel after channel, numberOfTaps entries each, so tap k of channel c
    // is at c * numberOfTaps + k. They are rebuilt only when the channel count changes.
    if (echoTapGains.size() != channels * numberOfTaps)
    {
        echoTapGains.assign (channels * numberOfTaps, Smoothed (0.0f));
        swellTapGains.assign (channels * numberOfTaps, Smoothed (0.0f));
    }

    for (auto* gains : { &swellGains, &stageDrive, &stageMakeup })
        if (gains->size() != channels)
            gains->assign (channels, Smoothed (0.0f));

    // One chain of eight stages per channel.
    if (chains.size() != channels)
    {
        chains.resize (channels);

        for (auto& chain : chains)
            chain.setStageCount (stageCount);
    }

    kernel = forcedKernel.value_or (bestStageKernel());

    for (auto& chain : chains)
    {
        // The size has to be set before prepare(), which is where the chain adopts it. Each chain
        // is prepared with a single channel: its lanes are the stages, and another engine channel
        // has another chain.
        chain.setKernel (kernel);
        chain.setMaximumDelaySamples (lineSamples());
        chain.prepare (maximumBlockSize, 1, sampleRate);
    }

    clockTrack.setSize (1, maximumBlockSize);
    lfo.prepare (maximumBlockSize, 1, sampleRate);
    noise.prepare (maximumBlockSize, numChannels, sampleRate);

    // The feedback loop's designs hold no state of their own: feedbackStates does.
    noiseFollower.prepare ((int) sampleRate, 50.0, 1000.0, 1.0);
    inputPeak.prepare (maximumBlockSize, 0, sampleRate);
    for (auto& section : inputLowpass)
        section.prepare (maximumBlockSize, 0, sampleRate);
    tapLowpass.prepare (maximumBlockSize, 0, sampleRate);
    // One state serves two channels, rounded up: three channels need two states, the second with
    // an idle lane.
    feedbackStates.assign ((channels + 1) / 2, FeedbackPairState {});
    dcBlocker.prepare (maximumBlockSize, 0, sampleRate);
    dcStates.assign ((channels + 1) / 2, QuadLanes {});
    slewFilter.prepare (maximumBlockSize, 0, sampleRate);
    outputPeak.prepare (maximumBlockSize, 0, sampleRate);
    toneFilter.prepare (maximumBlockSize, 0, sampleRate);
    for (auto& section : outputLowpass)
        section.prepare (maximumBlockSize, 0, sampleRate);
    outputStates.assign ((channels + 1) / 2, OutputPairState {});
    // Has to follow the filters' prepare() calls, which give them the new rate, and come before
    // recompute(), which copies the finished designs into the pair filters.
    setCornersForRate();

    dryBuffer.setSize (numChannels, maximumBlockSize);
    mixer.prepare ({ sampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) numChannels });
    noiseBuffer.setSize (numChannels, maximumBlockSize);

    // Cleared before the settings are read: a setter that arrives during recompute() raises the
    // flag again and the next block picks it up.
    changed.store (false);
    recompute();

    // Every prepare ends in a clean state, the first included: the delay glide starts
    // at the current delay, never at 0.
    prepared = true;
    reset();
}

// Works on the filter and delay state directly, so it must not overlap with process().
// requestClear() only sets a flag that process() acts on, which suits a caller on another thread.
void EchoEngine::clear() noexcept
{
    if (! prepared)
        return;

    // Settings changed since the last block take effect at once, so the
    // cleared engine starts at its new levels instead of ramping from the old.
    if (changed.exchange (false))
        recompute();

    reset();
}

void EchoEngine::requestClear() noexcept
{
    clearRequested.store (true);
}

// Empties the signal state and ends the gain ramps, but keeps the settings. With clockCounter at 0
// the next processed sample starts with a clock update.
void EchoEngine::reset() noexcept
{
    lfo.reset (0.0);
    noise.reset();
    clockCounter = 0;
    for (auto& state : dcStates)
        state = QuadLanes {};
    mixer.reset();

    for (auto& chain : chains)
        chain.reset();

    for (auto& state : feedbackStates)
        state = FeedbackPairState {};
    for (auto& state : outputStates)
        state = OutputPairState {};

    // The ramps last 0.05 s, 2400 samples at 48 kHz. Resetting a smoother also jumps it to its
    // target, so recompute() has to set the targets before this runs.
    const auto rampLength = (int) std::floor (0.05 * sampleRate);

    for (auto* gains : { &swellGains, &echoTapGains, &swellTapGains, &stageDrive, &stageMakeup })
        for (auto& gain : *gains)
            gain.reset (rampLength);

    for (auto* smoother : { &drySmoother, &echoSmoother, &toneSmoother })
        smoother->reset (rampLength);

    // Reads the smoother after its reset, so the shelf design and the smoothed gain start from the
    // same value. The first step of a later Tone glide interpolates from this design.
    toneFilter.setGain (toneSmoother.getTargetValue());
    designTone();

    // The glide runs on 10^delay.
    lastGlideInput = lastGlideOutput = -1.0;
    // Starts the lowpass at the value it would settle to: 0.5 s is stored as 10^0.5, about 3.162.
    // A start at 0 would sweep the delay on the first block.
    glideState = std::pow (10.0, boundedDelay (current.delayTime));
}

// Takes one copy of the atomics into current and derives gains, cutoffs and chain settings from
// it. The block that follows sees the same values throughout, even if setters run meanwhile.
void EchoEngine::recompute() noexcept
{
    const auto wasStereo = current.stereo;

    current.dryGain = dryGain.load();
    current.echoGain = echoGain.load();
    current.tone = tone.load();
    current.wetOnly = wetOnly.load();
    current.delayTime = delayTime.load();
    current.slewTime = slewTime.load();
    current.swell = swell.load();
    current.noiseLevel = noiseLevel.load();
    current.gyrofaneDepth = gyrofaneDepth.load();
    current.gyrofaneSpeed = gyrofaneSpeed.load();
    current.darkFactor = darkFactor.load();
    current.aliasing = aliasing.load();
    for (size_t k = 0; k < numberOfTaps; ++k)
    {
        current.echoTaps[k] = echoTaps[k].load();
        current.swellTaps[k] = swellTaps[k].load();
    }
    current.vintageMode = vintageMode.load();
    current.highQuality = highQuality.load();
    current.stereo = stereo.load();
    current.noiseEnvelope = noiseEnvelope.load();

    lfo.setGain (current.gyrofaneDepth);
    lfo.setRate (current.gyrofaneSpeed);

    int swellTapsOn = 0;

    for (int c = 0; c < numChannels; ++c)
    {
        for (size_t k = 0; k < numberOfTaps; ++k)
        {
            const auto index = (size_t) c * numberOfTaps + k;
            echoTapGains[index].setTargetValue (current.echoTaps[k] ? 1.0f : 0.0f);
            swellTapGains[index].setTargetValue (current.swellTaps[k] ? 1.0f : 0.0f);
        }
    }

    for (const auto on : current.swellTaps)
        swellTapsOn += on ? 1 : 0;

    // The vintage curve needs the floor at 0, as a negative base with a fractional exponent gives
    // not-a-number. A swell of 0.5 gives about 0.25 there and 0.3 in the other mode; with two taps
    // on, the factor 0.6 brings these to 0.15 and 0.18.
    auto swellGain = current.vintageMode ? 0.7 * std::pow (std::max (0.0, current.swell), 1.4854267)
                                         : 0.6 * current.swell;

    // More taps in the loop: less gain each.
    switch (swellTapsOn)
    {
        case 2:  swellGain *= 0.6; break;
        case 3:  swellGain *= 0.4; break;
        case 4:  swellGain *= 0.45; break;
        default: break;
    }

    for (auto& gain : swellGains)
        gain.setTargetValue ((float) swellGain);

    // Drive, makeup and the compensation made from them all become 1 outside vintage mode, so the
    // feedback loop runs the same gain steps in both modes.
    for (auto& drive : stageDrive)
        drive.setTargetValue (current.vintageMode ? vintageDrive : 1.0f);

    for (auto& makeup : stageMakeup)
        makeup.setTargetValue (current.vintageMode ? vintageMakeup : 1.0f);

    noise.setGain ((float) current.noiseLevel);
    drySmoother.setTargetValue (current.dryGain);
    echoSmoother.setTargetValue (current.echoGain);
    toneSmoother.setTargetValue (toneGainFor (current.tone));

    // 0.3 .. 5 times half the clock.
    const auto filterFactor = std::pow (10.0, 1.2218487496163566 * current.darkFactor - 0.5228787452803376);

    // 1000 Hz at 0 up to min (22000, 0.499 fs) at 1.
    const auto highest = std::min (22000.0, 0.499 * sampleRate);
    // Even steps of the factor are even steps in pitch: 0.5 with a top of 22000 Hz gives the
    // geometric mean, about 4690 Hz. The outer bound matters for factors above 1.
    const auto tapCutoff = std::min (highest, std::pow (10.0, 3.0 + (std::log10 (highest) - 3.0) * current.darkFactor));

    // A slew time of 0.5 s makes a 2 Hz cutoff. The floor of 0.01 Hz corresponds to a time of 100
    // s, and the upper bound keeps the design below half the rate.
    const auto slewCutoff = 1.0 / current.slewTime;
    slewFilter.setCutoffFrequency (slewCutoff < 0.01 ? 0.01 : std::min (slewCutoff, 0.499 * sampleRate));

    // The filter factor reaches a chain's coefficients at its next updateClock(), which compares
    // the factor as well as the clock. The other three settings are used from the next popped
    // sample.
    for (auto& chain : chains)
    {
        chain.setFilterFactor ((float) filterFactor);
        chain.setVintagePath (current.vintageMode);
        chain.setAliasing ((float) current.aliasing);
        chain.setHighQuality (current.highQuality);
    }

    tapLowpass.setCutoffFrequency ((float) tapCutoff);
    // Runs after the tap cutoff is set, because it copies that filter's integrator gain.
    updatePairFilters();

    // Under JUCE's balanced rule a proportion of 0.5 passes dry and wet both at full level,
    // leaving the balance to the dry and echo gains. At 1 the dry part is silent.
    mixer.setWetMixProportion (current.wetOnly ? 1.0f : 0.5f);

    // Stereo moves the other channels to a clock of their own: their chains start again
    // empty rather than replaying echoes made at the other clock.
    if (current.stereo != wasStereo)
        for (size_t c = 1; c < chains.size(); ++c)
            chains[c].reset();
}

// Copies the single-channel designs into coefficients that work on two channels at once. The audio
// loops read these copies, so a changed design has no effect on the signal until this has run.
void EchoEngine::updatePairFilters() noexcept
{
    auto& f = feedbackFilters;
    const auto& peak = inputPeak.getCoefficients();
    f.peak.setCoefficients (peak.getNumerator(), peak.getDenominator());

    const auto setSections = [] (QuadBiquad* lanes, const auto& designs)
    {
        for (size_t k = 0; k < designs.size(); ++k)
        {
            const auto c = designs[k].getCoefficients();
            lanes[k].setCoefficients (c.b0, c.b1, c.b2, c.a1, c.a2);
        }
    };

    setSections (f.lowpass, inputLowpass);
    setSections (outputLowpassLanes.data(), outputLowpass);

    const auto& output = outputPeak.getCoefficients();
    outputPeakLanes.setCoefficients (output.getNumerator(), output.getDenominator());

    f.attack = FeedbackFilters::widePair (noiseFollower.getAttackCoefficient());
    f.release = FeedbackFilters::widePair (noiseFollower.getReleaseCoefficient());

    const auto g = tapLowpass.getIntegratorGain();
    f.tapGain = QuadLanes { 0.0f, g, 0.0f, g };
    f.inputLimit = inputLimit;
}

//==============================================================================
void EchoEngine::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (! prepared)
        return;

    juce::ScopedNoDenormals noDenormals;

    if (changed.exchange (false))
        recompute();

    // Comes after recompute() so that the clear jumps the gains to the new targets instead of the
    // old ones.
    if (clearRequested.exchange (false))
        reset();

    // Channels beyond the prepared count are left as they came, since there is no chain or filter
    // state for them.
    const auto channels = std::min (block.getNumChannels(), (size_t) numChannels);
    const auto numSamples = block.getNumSamples();
    const auto used = block.getSubsetChannelBlock (0, channels);

    // One bad sample from the host must not stay in the filters and the delay for good.
    for (size_t c = 0; c < channels; ++c)
        sanitiseSamples (used.getChannelPointer (c), (int) numSamples);

    // The work buffers hold maximumBlockSize samples, so a longer block is cut up: 1000 samples at
    // a maximum of 256 run as 256, 256, 256 and 232.
    for (size_t start = 0; start < numSamples; start += (size_t) maximumBlockSize)
        processChunk (used.getSubBlock (start, std::min ((size_t) maximumBlockSize, numSamples - start)));
}

// Fills the track in stages that share one buffer: modulation, then the smoothed 10^delay, then a
// clock rate at the samples where an update falls. A settled delay of 0.5 s passes through as
// 3.162, comes back as 0.5 and becomes a clock of stageCount / (2 * 0.5) Hz. The other entries
// keep their glide values and must not be read as clocks.
CORVEX_AVX2_CLONE
void EchoEngine::fillClockTrack (int numSamples) noexcept
{
    auto* track = clockTrack.getWritePointer (0);
    const juce::dsp::AudioBlock<double> trackBlock (clockTrack.getArrayOfWritePointers(), 1, (size_t) numSamples);

    // Keep the modulated delay inside the line.
    const auto shortest = getShortestDelayTime();
    const auto longest = getLongestDelayTime();
    // The lower bound leaves room for the downward swing and the upper one for the upward swing.
    // With a 4.05 s line the base stops at 4 s, so full modulation just reaches the end.
    const auto base = std::clamp (current.delayTime, shortest / (1.0 - 0.5 * modulationSpan),
                                  getLongestBaseDelayTime());
    // The swing grows with the delay up to a base of 4 s and then stays at 0.025 * 2 = 0.05 s.
    const auto depth = modulationSpan * std::min (0.5 * base, longestModulatedDelay);

    lfo.process (trackBlock);

    // The glide runs on 10^delay: the slew filter's lowpass, in the loop that makes its
    // input so that its recursion overlaps the exponentials. A value equal to the last
    // one (no modulation, a glide come to rest) reuses its result.
    constexpr auto ln10 = 2.302585092994046;
    const auto g = slewFilter.getIntegratorGain();
    auto s = glideState;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = ln10 * (base + track[i] * depth);

        // The last input and its exponential are members, so a steady delay skips the exponential
        // across chunks too.
        if (x != lastGlideInput)
        {
            lastGlideInput = x;
            lastGlideTarget = fastExp (x);
        }

        track[i] = tptLowpassStep (s, lastGlideTarget, g);
    }

    glideState = s;

    // Only the samples where a clock update falls are read.
    for (int i = (clockInterval - clockCounter) % clockInterval; i < numSamples; i += clockInterval)
    {
        // The logarithm back to seconds is taken only when the glide has moved. The clamp catches
        // a modulation depth that would carry the delay beyond the line.
        if (track[i] != lastGlideOutput)
        {
            lastGlideOutput = track[i];
            lastGlideClock = delayForClock (stageCount, std::clamp (std::log (track[i]) / ln10, shortest, longest));
        }

        track[i] = lastGlideClock;
    }
}

// The order matters. DC is removed before the dry copy, so both paths get the cleaned input, and
// the dry copy is taken before processChannels() overwrites the block with the wet signal.
void EchoEngine::processChunk (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    const auto channels = (int) block.getNumChannels();

    if (numSamples == 0)
        return;

    fillClockTrack (numSamples);
    removeDc (block);
    pushDrySignal (block);
    fillNoise (numSamples, channels);

    processChannels (block);

    // Advanced once per chunk, after the channels: fillClockTrack() and every pair have to start
    // from the same position in the clock interval.
    clockCounter = (clockCounter + numSamples) % clockInterval;

    filterWetSignal (block);
    applyRamp (echoSmoother, block);
    mixer.mixWetSamples (block);
}

// The DC blocker's highpass on both channels of a pair at once: their recursions overlap.
CORVEX_AVX2_CLONE
void EchoEngine::removeDc (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    const auto channels = (int) block.getNumChannels();
    const auto g = FeedbackFilters::quad (dcBlocker.getIntegratorGain());

    for (int first = 0; first < channels; first += 2)
    {
        auto* left = block.getChannelPointer ((size_t) first);
        // With an odd channel count the last pair has no right channel; its lane runs on zeros and
        // its result is dropped.
        auto* right = first + 1 < channels ? block.getChannelPointer ((size_t) first + 1) : nullptr;
        auto s = dcStates[(size_t) first / 2];

        for (int i = 0; i < numSamples; ++i)
        {
            const QuadLanes x { left[i], right != nullptr ? right[i] : 0.0f };
            // The highpass is the input minus its lowpass, so one filter step per sample is
            // enough.
            const auto out = x - tptLowpassStep (s, x, g);
            left[i] = out[0];

            if (right != nullptr)
                right[i] = out[1];
        }

        dcStates[(size_t) first / 2] = s;
    }
}

void EchoEngine::pushDrySignal (const juce::dsp::AudioBlock<float>& block) noexcept
{
    // The dry gain is applied to a copy, because the block itself still has to feed the delay at
    // its original level.
    const auto dry = juce::dsp::AudioBlock<float> (dryBuffer).getSubsetChannelBlock (0, block.getNumChannels())
                                                            .getSubBlock (0, block.getNumSamples());
    dry.copyFrom (block);
    applyRamp (drySmoother, dry);
    mixer.pushDrySamples (dry);
}

void EchoEngine::fillNoise (int numSamples, int channels) noexcept
{
    // In mono one channel serves all.
    const auto noiseChannels = current.stereo ? channels : 1;
    // processChannelPair() makes the same stereo choice when it reads the noise; in mono it takes
    // channel 0 for both lanes.
    noise.process (juce::dsp::AudioBlock<float> (noiseBuffer).getSubsetChannelBlock (0, (size_t) noiseChannels)
                                                             .getSubBlock (0, (size_t) numSamples));
}

void EchoEngine::processChannels (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto channels = (int) block.getNumChannels();

    // Two channels at a time: their work is independent, so it overlaps.
    for (int c = 0; c < channels; c += 2)
        processChannelPair (block, c, std::min (2, channels - c));
}

void EchoEngine::processChannelPair (const juce::dsp::AudioBlock<float>& block, int first, int count) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    const auto* track = clockTrack.getReadPointer (0);
    auto ramping = false;

    // A lone channel runs with silent outputs in lane 1, and lane 1's inputs go nowhere.
    ChainLanes outputs[2][clockInterval] {}, inputs[2][clockInterval];
    PairRun run { first, count, {}, {}, { outputs[0], outputs[1] }, { inputs[0], inputs[1] },
                  &feedbackStates[(size_t) first / 2] };

    // Decided once per chunk, which is enough: new targets are set before the chunks start, and a
    // ramp that ends inside one simply goes on returning its target.
    for (int k = 0; k < count; ++k)
        ramping = ramping || gainsRamp (first + k);

    const auto gains = pairGains<false> (first, count);
    auto counter = clockCounter;
    // Starts afresh in each call, so the first clock update of a chunk always reaches the chains.
    // That is how a new filter factor or stereo setting takes effect while the delay itself is at
    // rest.
    auto lastClock = -1.0;

    // Runs of samples between clock updates: the stages' outputs of a run come first,
    // their inputs are pushed at its end (every stage delays by more than a run).
    for (int runStart = 0; runStart < numSamples;)
    {
        // A run ends at the next clock update or at the end of the chunk. If the interval were 16
        // and the counter at 10, 100 samples would run as 6, five times 16, and 14.
        const auto runLength = std::min (numSamples - runStart, clockInterval - counter);

        // The track holds a clock only where the counter is 0, so this test also guards what is
        // read from it.
        if (counter == 0 && track[runStart] != lastClock)
        {
            lastClock = track[runStart];
            updateClocks (first, count, lastClock);
        }

        for (int k = 0; k < count; ++k)
        {
            const auto c = first + k;
            chains[(size_t) c].popBlock (0, outputs[k], runLength);
            run.samples[k] = block.getChannelPointer ((size_t) c) + runStart;
            run.noise[k] = noiseBuffer.getReadPointer (current.stereo ? c : 0) + runStart;
        }

        if (ramping)
            processRun<true> (run, gains, runLength);
        else
            processSteadyRun (run, gains, runLength);

        for (int k = 0; k < count; ++k)
            chains[(size_t) (first + k)].pushBlock (0, inputs[k], runLength);

        counter = (counter + runLength) % clockInterval;
        runStart += runLength;
    }
}

// In stereo the channels after the first run 2 Hz faster: a 1000 Hz clock becomes 1002 Hz and
// their echoes come about 0.2 % sooner.
void EchoEngine::updateClocks (int first, int count, double clock) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const auto c = first + k;
        auto& chain = chains[(size_t) c];
        chain.setClockRate (clock + (current.stereo && c > 0 ? stereoClockOffset : 0.0));
        chain.updateClock (0);
    }
}

// Covers the gains used inside the feedback loop. The dry, echo and tone smoothers advance
// elsewhere and do not force the slower per-sample path.
bool EchoEngine::gainsRamp (int c) const noexcept
{
    const auto smoothing = [] (const Smoothed& s) { return s.isSmoothing(); };
    const auto first = echoTapGains.begin() + c * numberOfTaps;
    const auto firstSwell = swellTapGains.begin() + c * numberOfTaps;

    return std::any_of (first, first + numberOfTaps, smoothing)
        || std::any_of (firstSwell, firstSwell + numberOfTaps, smoothing)
        || smoothing (swellGains[(size_t) c]) || smoothing (stageDrive[(size_t) c])
        || smoothing (stageMakeup[(size_t) c]);
}

// The gains of the next sample while they ramp, else their targets. A missing second
// channel gets neutral ones, so its silent lane stays finite.
template <bool ramping>
EchoEngine::PairGains EchoEngine::pairGains (int first, int count) noexcept
{
    // While ramping, a call moves each smoother by one step, so it has to be made exactly once per
    // sample. The steady version reads targets and moves nothing.
    const auto next = [] (Smoothed& s) { return ramping ? s.getNextValue() : s.getTargetValue(); };
    PairGains gains;
    QuadLanes drive { 1.0f, 1.0f, 1.0f, 1.0f }, makeup { 1.0f, 1.0f, 1.0f, 1.0f };

    for (int k = 0; k < count; ++k)
    {
        const auto c = (size_t) (first + k);

        for (size_t tap = 0; tap < numberOfTaps; ++tap)
        {
            gains.echo[k][tap] = next (echoTapGains[c * numberOfTaps + tap]);
            gains.swell[k][tap] = next (swellTapGains[c * numberOfTaps + tap]);
        }

        gains.feedback[k] = next (swellGains[c]);
        drive[k] = next (stageDrive[c]);
        makeup[k] = next (stageMakeup[c]);
    }

    gains.drive = drive;
    gains.makeupInverse = 1.0f / makeup;
    gains.compensation = stageCompensation (drive, makeup);
    return gains;
}

template <bool ramping>
inline void EchoEngine::processRun (const PairRun& run, PairGains gains, int length) noexcept
{
    for (int t = 0; t < length; ++t)
    {
        // The gains passed in are replaced before use on this path; at rest they hold for the
        // whole run.
        if constexpr (ramping)
            gains = pairGains<true> (run.first, run.count);

        processPairSample (run, *run.state, gains, t);
    }
}

// Gains at rest: the common case.
CORVEX_AVX2_CLONE
void EchoEngine::processSteadyRun (const PairRun& run, const PairGains& gains, int length) noexcept
{
    processRun<false> (run, gains, length);
}

// The feedback loop of one sample of a pair: the taps make the wet sample and the swell
// feedback, which joins the input on its way into the first stage.
inline void EchoEngine::processPairSample (const PairRun& run, FeedbackPairState& state, const PairGains& gains, int t) noexcept
{
    ChainHalves o[2];

    // Both lanes are computed even for a lone channel, whose partner reads the zeros set up in
    // processChannelPair().
    for (int k = 0; k < 2; ++k)
    {
        const auto outputs = ChainHalves::load (run.outputs[k][t]);
        const auto m = gains.makeupInverse[k];
        o[k] = { outputs.low * m, outputs.high * m };

        if (! current.vintageMode)
            o[k] = feedbackFilters.lowpassTaps (state.taps[k], o[k]);
    }

    // The inputs are read before the wet samples are written, as both use the same memory. A
    // missing channel stays at 0.
    QuadLanes x {}, n {};

    for (int k = 0; k < run.count; ++k)
    {
        x[k] = run.samples[k][t];
        n[k] = run.noise[k][t];
    }

    const auto sums = sumTaps (o[0].taps(), o[1].taps(), gains.echo, gains.swell);
    const auto wet = sums * gains.compensation * wetTrim;
    // The first two lanes of the sums are the wet samples of the two channels and the last two
    // their swell feedback, moved down here to line up with the inputs.
    const auto feedback = __builtin_shufflevector (sums, sums, 2, 3, 2, 3);

    for (int k = 0; k < run.count; ++k)
        run.samples[k][t] = wet[k];

    // The feedback is subtracted, so repeats re-enter the loop inverted. With the noise envelope
    // on, the noise follows the level of the conditioned input; otherwise it is added at its own
    // level.
    auto v = feedbackFilters.condition (state, x - feedback * gains.feedback);
    v = current.noiseEnvelope ? noiseEnvelopeGain * feedbackFilters.envelope (state, v) * n + v
                              : v + n;

    const auto push = [&] (int k, ChainHalves in)
    {
        const auto g = gains.drive[k];
        // The drive goes on as the sample enters the stage and comes off through makeupInverse
        // when its delayed output is popped.
        ChainHalves { in.low * g, in.high * g }.store (run.inputs[k][t]);
    };

    // Moves the chain on by one stage: each output becomes the next stage's input, and the new
    // sample of lane k enters the first stage.
    push (0, o[0].shiftedIn<0> (v));
    push (1, o[1].shiftedIn<1> (v));
}

// Has to follow each change of the tone filter's gain or corner, since the audio loop reads
// toneLanes and not the filter.
void EchoEngine::designTone() noexcept
{
    const auto& design = toneFilter.getCoefficients();
    toneLanes.setCoefficients (design.getNumerator(), design.getDenominator());
}

// Both channels of a pair at once.
CORVEX_AVX2_CLONE
void EchoEngine::filterWetSignal (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();

    // No gain is set here because the last step of a glide already left the filter at the target;
    // the smoother returns the target once its ramp is over.
    if (! toneSmoother.isSmoothing())
    {
        designTone();
        filterWetSamples (block, 0, numSamples, [tone = toneLanes] (int) { return tone; });
        return;
    }

    // While Tone glides the shelf is designed every toneStep samples and its coefficients
    // are interpolated by gain in between: the gain moves too little within a step for
    // the shelf to bend away from the straight line between two designs.
    for (int start = 0; start < numSamples; start += toneStep)
    {
        const auto length = std::min (toneStep, numSamples - start);
        float gains[toneStep];

        for (int i = 0; i < length; ++i)
            gains[i] = toneSmoother.getNextValue();

        // The old design and its gain are kept before the filter moves on; they are the start of
        // the straight line.
        const auto from = toneLanes;
        const auto fromGain = toneFilter.getGain();
        toneFilter.setGain (gains[length - 1]);
        designTone();

        // A step that does not change the gain has a span of 0. The scale is then never used and
        // the new design is taken directly, which avoids a division by zero.
        const auto span = gains[length - 1] - fromGain;
        const auto scale = span != 0.0f ? 1.0 / (double) span : 0.0;
        const auto to = toneLanes;

        filterWetSamples (block, start, length, [&] (int i)
        {
            // The weight is the share of the gain change already made: from 0.5 to 0.6, a gain of
            // 0.55 mixes the two designs half and half. The last sample of the step lands on the
            // new design.
            return span != 0.0f ? WideBiquad::between (from, to, (double) (gains[i] - fromGain) * scale) : to;
        });
    }
}

// Runs output peak, lowpass sections and tone shelf in that order on a pair of channels, the peak
// and shelf in double precision. toneAt is asked per sample, counted from start, and again for
// each pair, so it must not advance any state.
template <typename ToneAt>
void EchoEngine::filterWetSamples (const juce::dsp::AudioBlock<float>& block, int start, int length,
                                   ToneAt&& toneAt) noexcept
{
    const auto channels = (int) block.getNumChannels();

    for (int first = 0; first < channels; first += 2)
    {
        auto* left = block.getChannelPointer ((size_t) first) + start;
        auto* right = first + 1 < channels ? block.getChannelPointer ((size_t) first + 1) + start : nullptr;

        // A copy of the state, which the samples written cannot alias: it stays in registers.
        auto state = outputStates[(size_t) first / 2];

        for (int i = 0; i < length; ++i)
        {
            auto v = narrow (outputPeakLanes.process (state.peak, widen (QuadLanes { left[i], right != nullptr ? right[i] : 0.0f })));

            for (size_t k = 0; k < outputLowpassLanes.size(); ++k)
                v = outputLowpassLanes[k].process (state.lowpass[k], v);

            v = narrow (toneAt (i).process (state.tone, widen (v)));
            left[i] = v[0];

            if (right != nullptr)
                right[i] = v[1];
        }

        // Written back so that the next stretch continues from here; a Tone glide calls this once
        // per step, and lost state would click at each join.
        outputStates[(size_t) first / 2] = state;
    }
}

} // namespace corvex
