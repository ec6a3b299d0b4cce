/*
 * Carries each audio block from the host to the output. processBlock cleans the input, follows the
 * host's transport, applies changed parameters and cuts the block into chunks for processMain,
 * which runs input gain, the active engine, soft clip with output gain, and the bypass crossfade.
 * Parameter changes arrive as a flag and are read at the start of a block. A change of "Mode" is
 * spread over several chunks: the sound fades out, the engines are exchanged, and it fades in
 * again. prepareToPlay must run first, since it sets the work buffers and the chunk length.
 */
#include "CorvexProcessor.h"

#include "CorvexDivisions.h"

#include "engine/BufferHelpers.h"

#include <cmath>

namespace
{
    // At 48 kHz these make 720 samples for a gain ramp and 2880 for each half of a mode change.
    constexpr double gainRampSeconds = 0.015;
    constexpr double modeFadeSeconds = 0.06;

    // The Vintage stage delay: the shortest plus the knob's share of the span.
    constexpr double vintageShortestStageDelay = 0.000512;
    // The longest stage delay is thus 0.0512 s, half of the 102.4 ms that "Base Delay" shows at
    // its top in Vintage.
    constexpr double vintageStageDelaySpan = 0.050688;

    // A level in dB to a linear gain; -100 dB and below is silence.
    float decibelsToGain (double decibels) noexcept
    {
        return decibels <= -100.0 ? 0.0f : (float) std::pow (10.0, 0.05 * decibels);
    }

    // A linear raw value of 2 reads as about 6.02 dB before the offset. Zero has no logarithm, so
    // it is caught first and ends at the floor, to which the offset is not added.
    double rawToDecibels (double raw, double offset, double floor) noexcept
    {
        const auto decibels = raw > 0.0 ? 20.0 * std::log10 (raw) : -1000.0;
        return decibels <= -100.0 ? floor : decibels + offset;
    }

    // A rational curve close to tanh: an input of 1 gives about 0.762, small samples pass nearly
    // unchanged, and large ones level off near 1.008 with their sign kept. The divisor is at least
    // 2.445, so it cannot reach zero.
    double softClip (double s) noexcept
    {
        const auto a = std::abs (s);
        const auto s2 = s * s;
        return s * ((a * 0.821226666969744 + 0.893229853513558) * s2 + (a * 2.45550750702956 + 2.45550750702956))
             / (std::abs (s * a * 0.814642734961073 + s) * (s2 + 2.44506634652299) + 2.44506634652299);
    }
}

void CorvexProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    // Must be at least 1: processBlock advances by this amount, and a step of zero would never end
    // its loop.
    currentBlockSize = maximumExpectedSamplesPerBlock >= 1 ? maximumExpectedSamplesPerBlock : 256;

    // Padded to a multiple of 4 samples; reallocated only when the size changes.
    const auto paddedSize = (currentBlockSize + 3) & ~3;
    // The old contents are not cleared, so each chunk has to fill these buffers before reading
    // them.
    stereoWork.setSize (2, paddedSize, false, false, true);
    dryCopy.setSize (2, paddedSize, false, false, true);

    forEachQuartzParameter ([this] (auto& parameter) { parameter.prepareSmoothers (currentSampleRate); });

    const auto rate = currentSampleRate > 2.0 ? currentSampleRate : 44100.0;
    inputGain.setRampLength ((int) (gainRampSeconds * rate));
    outputGain.setRampLength ((int) (gainRampSeconds * rate));

    // Engine 1 serves "Vintage" alone: its lines need hold no more than that range.
    engines[1].setLongestStageDelay (vintageShortestStageDelay + vintageStageDelaySpan);

    for (auto& engine : engines)
        engine.prepare (currentBlockSize, 2, rate);

    modeGain.setRampLength ((int) (modeFadeSeconds * rate));
    modeGain.jumpTo (1.0f);
    modeState = -1;
    // Set before updateParameters, which compares "Mode" with pendingMode: equal values mean that
    // no fade starts here.
    activeMode = pendingMode = isOn (mode) ? 1 : 0;

    updateParameters();

    // Nothing sounded before: start at the gains just read instead of ramping from the old ones.
    inputGain.jumpTo (inputGain.target);
    outputGain.jumpTo (outputGain.target);
    prepareBypass (currentSampleRate); // starts at the bypass state just read, without a fade
    reset();
    parametersChanged = false;
}

void CorvexProcessor::reset()
{
    clearEngines();

    if (clearOnReset)
        clearEngines();
}

void CorvexProcessor::clearEngines()
{
    for (auto& engine : engines)
        engine.clear();
}

// The clearing is only requested here. processMain does it once the bypass is fully engaged, so
// the echoes are not cut off while the crossfade still lets them through. The old state is
// compared before the base class is told the new one.
void CorvexProcessor::setBypassState (bool bypassed)
{
    const bool changed = bypassed != bypassActive;
    quartz::QuartzProcessor::setBypassState (bypassed);

    if (changed || bypassed)
        bypassClearRequested = true;
}

//==============================================================================
void CorvexProcessor::readPlayHead()
{
    auto* playHead = getPlayHead();

    if (playHead == nullptr)
    {
        hostBpm = defaultTempo;
        hostPlaying = false;
        return;
    }

    // A host that gives no position this block keeps the last one.
    if (const auto position = playHead->getPosition())
    {
        // A position without a tempo gives the default tempo, not the last one.
        hostBpm = position->getBpm().orFallback (defaultTempo);
        hostPlaying = position->getIsPlaying();
    }
}

// The table counts in half notes, which already halves the time for the two stages before the
// first echo. At 120 bpm "1/4" gives 60 / 120 * 0.5 = 0.25 s per stage, so that echo comes after
// 0.5 s, one quarter note. An unusable tempo is replaced before it can become the divisor.
double CorvexProcessor::getSyncedStageDelay() const
{
    const auto bpm = std::isfinite (hostBpm) && hostBpm > 0.0 ? hostBpm : defaultTempo;
    const auto index = CorvexDivisions::indexFor (getParameter (baseDelay).getValue());
    return 60.0 / bpm * CorvexDivisions::beatsPerDivision[(size_t) index];
}

void CorvexProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto inputs = getTotalNumInputChannels();
    const auto outputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int channel = juce::jmin (inputs, 2); channel < outputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    // A sample that is not finite is silence, for the bypass path and the gains too.
    for (int channel = 0; channel < juce::jmin (inputs, outputs, 2); ++channel)
        corvex::sanitiseSamples (buffer.getWritePointer (channel), numSamples);

    readPlayHead();

    if (clearOnStart)
    {
        // Only a block with the transport stopped arms the clearing, so it happens once per start
        // and not on each playing block.
        if (! hostPlaying)
            clearArmed = true;
        else if (clearArmed)
        {
            clearEngines();
            clearArmed = false;
        }
    }

    // Done every block, because the host's tempo can move without any parameter changing.
    if (isTempoSyncActive())
        for (auto& engine : engines)
            engine.setDelayTime (getSyncedStageDelay());

    // The flag is taken down before the values are read. A change that arrives during the update
    // raises it again and is picked up by the next block.
    if (parametersChanged.exchange (false))
        updateParameters();

    if (! ((inputs == 2 && outputs == 2) || (inputs == 1 && (outputs == 1 || outputs == 2))))
        return;

    // Hosts may send more samples than they announced: work in chunks that
    // fit the buffers sized by prepareToPlay.
    for (int start = 0; start < numSamples; start += currentBlockSize)
    {
        // With 1000 samples and a block size of 512 the chunks are 512 and 488.
        const auto chunk = juce::jmin (currentBlockSize, numSamples - start);

        if (inputs == 2)
        {
            processMain (buffer, start, chunk);
            continue;
        }

        // The engines work on two channels, so a mono input is doubled. A mono output then takes
        // the left result alone.
        for (int channel = 0; channel < 2; ++channel)
            stereoWork.copyFrom (channel, 0, buffer, 0, start, chunk);

        processMain (stereoWork, 0, chunk);

        for (int channel = 0; channel < outputs; ++channel)
            buffer.copyFrom (channel, start, stereoWork, channel, 0, chunk);
    }
}

void CorvexProcessor::updateParameters()
{
    // raw gives a float parameter's value in its own range, x the normalised 0 to 1 value of any
    // parameter. Mixing them up changes the scale without an error.
    const auto raw = [this] (ParameterIndex index) { return (double) getFloatParameter (index).get(); };
    const auto x = [this] (ParameterIndex index) { return (double) getParameter (index).getValue(); };

    // At a raw value of 1 the input gain is about 0.501 and the output gain about 1.995. The two
    // offsets cancel, but the engine and the soft clip work on a signal 6 dB lower.
    inputGain.setTarget (decibelsToGain (rawToDecibels (raw (input), -6.0, -106.0)));
    outputGain.setTarget (decibelsToGain (rawToDecibels (raw (output), 6.0, -94.0)));

    const bool vintage = isOn (mode);
    // In Modern without sync, 0.5 gives (0.001 + 1.999 * 0.25) / 2 = 0.250375 s per stage, against
    // a shown time of about 500.8 ms. Vintage ignores "Delay Sync".
    const auto delay = juce::jlimit (0.0, 1.0, x (baseDelay));
    const auto dryGain = decibelsToGain (rawToDecibels (raw (dry), 0.0, -1000.0));
    const auto echoGain = decibelsToGain (rawToDecibels (raw (echo), 0.0, -1000.0));
    const auto swellAmount = std::pow (x (swell), 1.5);
    // The same square curve as slewTimeToText, in seconds: 0.1 gives 0.0101 s.
    const auto slewSeconds = 0.0001 + 0.9999 * x (slewTime) * x (slewTime);

    // Each stage delays by half the time the knob shows, so the first echo
    // (after two stages) lands on the shown time.
    const auto stageDelay = vintage ? vintageShortestStageDelay + vintageStageDelaySpan * delay
                          : ! isOn (delaySync) ? (0.001 + 1.999 * delay * delay) / 2.0
                                               : getSyncedStageDelay();

    for (size_t i = 0; i < engines.size(); ++i)
    {
        auto& engine = engines[i];
        engine.setDryGain (dryGain);
        engine.setEchoGain (echoGain);
        engine.setGyrofaneDepth (x (gyrofaneDepth));
        engine.setGyrofaneSpeed (raw (gyrofaneSpeed));

        for (int tap = 0; tap < 4; ++tap)
        {
            // Relies on the four echo entries, and likewise the four swell entries, being
            // consecutive in ParameterIndex.
            engine.setEchoTap (tap, isOn ((ParameterIndex) (echo1 + tap)));
            engine.setSwellTap (tap, isOn ((ParameterIndex) (swell1 + tap)));
        }

        engine.setSwell (swellAmount);
        engine.setTone ((float) x (tone));
        engine.setSlewTime (slewSeconds);
        engine.setDarkFactor (x (darkFactor));
        engine.setNoiseLevel (raw (noiseLevel));
        engine.setNoiseEnvelope (isOn (noiseEnvelope));
        engine.setVintageMode (i == 1);
        engine.setAliasing (x (aliasing));
        engine.setHighQuality (highQuality);
        engine.setStereo (isOn (stereo));
        engine.setDelayTime (stageDelay);
    }

    const auto newMode = vintage ? 1 : 0;

    // Compared with pendingMode, not activeMode, so switching back in the middle of a fade also
    // restarts the sequence; the engine still active is then faded out, emptied and faded in
    // again.
    if (newMode != pendingMode)
    {
        pendingMode = newMode;
        modeState = 0;
    }

    // The parameter is inverted: "Bypass" on means that the effect runs.
    setBypassState (! isOn (bypass));
}

// The old engine is emptied as it falls silent, so a return to it starts clean.
void CorvexProcessor::switchToPendingMode()
{
    engines[(size_t) activeMode].clear();
    activeMode = pendingMode;
}

// Takes at most one step per chunk, while the ramp itself moves in applySoftClipAndOutputGain.
// With chunks of 480 samples at 48 kHz the fade-out lasts six chunks; the next call exchanges the
// engines and leaves that chunk silent, and the call after it starts the fade-in. State -1 is
// idle.
void CorvexProcessor::advanceModeCrossfade()
{
    switch (modeState)
    {
        case 0:
            modeGain.setTarget (0.0f);
            modeState = 1;
            break;

        case 1:
            if (! modeGain.isSmoothing())
            {
                switchToPendingMode();
                modeState = 2;
            }
            break;

        case 2:
            modeGain.setTarget (1.0f);
            modeState = 3;
            break;

        case 3:
            if (! modeGain.isSmoothing())
                modeState = -1;
            break;

        default:
            break;
    }
}

void CorvexProcessor::processMain (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (isBypassFullyEngaged())
    {
        if (bypassClearRequested)
        {
            clearEngines();
            bypassClearRequested = false;
        }

        // A "Mode" change while bypassed needs no fade: nothing of the engines is heard.
        // Finish it here, so leaving the bypass never dips.
        if (modeState != -1)
        {
            switchToPendingMode();
            modeGain.jumpTo (1.0f);
            modeState = -1;
        }

        return;
    }

    // Taken before the input gain, because the bypass crossfade needs the untouched signal.
    for (int channel = 0; channel < 2; ++channel)
        dryCopy.copyFrom (channel, 0, buffer, channel, startSample, numSamples);

    auto* left = buffer.getWritePointer (0, startSample);
    auto* right = buffer.getWritePointer (1, startSample);

    for (int i = 0; i < numSamples; ++i)
    {
        // Fetched once per sample for both channels: each call advances the ramp, so one call per
        // channel would double its speed and set the sides apart.
        const auto gain = inputGain.getNextValue();
        left[i] *= gain;
        right[i] *= gain;
    }

    // Has to come before the engine runs, since it may change activeMode.
    advanceModeCrossfade();

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, (size_t) startSample, (size_t) numSamples);
    engines[(size_t) activeMode].process (block);

    applySoftClipAndOutputGain (buffer, startSample, numSamples);
    applyBypassCrossfade (buffer, dryCopy, startSample, numSamples);
}

void CorvexProcessor::applySoftClipAndOutputGain (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    auto* left = buffer.getWritePointer (0, startSample);
    auto* right = buffer.getWritePointer (1, startSample);
    const bool clip = softClipEnabled;

    for (int i = 0; i < numSamples; ++i)
    {
        // Both gains act after the soft clip, so neither a fade nor the output level alters how
        // hard the signal is clipped.
        const auto gain = outputGain.getNextValue() * modeGain.getNextValue();

        if (clip)
        {
            left[i] = (float) softClip (left[i]) * gain;
            right[i] = (float) softClip (right[i]) * gain;
        }
        else
        {
            left[i] *= gain;
            right[i] *= gain;
        }
    }
}
