#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

#include "engine/ClockedDelayStage.h"
#include "engine/EnvelopeFollower.h"
#include "engine/PairLanes.h"
#include "engine/MatchedLowpass.h"
#include "engine/ModulationLFO.h"
#include "engine/NoiseSource.h"
#include "engine/OnePoleTPTFilter.h"
#include "engine/TypedIIRFilter.h"

namespace corvex
{

/** The clocked-delay echo engine.

    The input is band-limited, boosted and pushed through a chain of eight clocked delay
    stages whose clock follows the (modulated, slewed) delay time, so every stage delays
    by that time and the outputs of stages 2, 4, 6 and 8 are four echo taps at 2, 4, 6
    and 8 times it. The taps chosen by the swell switches are fed back negatively. Noise
    can be added ahead of the delay (optionally shaped by the input level); the wet sum
    is filtered, toned and mixed with the dry signal.

    Threads: prepare() runs while audio is stopped; process() and clear() on the audio
    thread, never at the same time. The setters may be called from any thread: each
    stores an atomic value and raises a flag that the next process() consumes before it
    reads the settings. requestClear() hands a clear from another thread to the next
    process().

    prepare() sizes the stages' lines from the rate (see getLongestBaseDelayTime()); a
    clear costs a small fixed amount whatever the delay. Input samples that are not
    finite are taken as silence, and fixed filter corners that the rate cannot hold sit
    below half the rate, so the output stays finite and bounded at any rate.
    Blocks longer than the prepared size are processed in pieces. No allocation outside
    prepare().
*/
class EchoEngine
{
public:
    EchoEngine();

    //==============================================================================
    /** Sizes everything for the block size, channel count and rate, then clears. A size
        below 1 becomes 256, a channel count below 1 becomes 1, a rate of 0 or below
        becomes 44100.
    */
    void prepare (int maximumBlockSize, int numChannels, double sampleRate);

    /** Processes the block in place (channels beyond the prepared count are left
        alone). Does nothing before the first prepare().
    */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Empties the delay and every filter; audio thread only (or while process() cannot
        run). Does nothing before the first prepare().
    */
    void clear() noexcept;

    /** Any thread: the next process() clears before it runs. */
    void requestClear() noexcept;

    bool isPrepared() const noexcept                    { return prepared; }

    /** Runs the stages with this kernel from the next prepare() on, instead of the
        fastest one the processor has.
    */
    void setKernel (StageKernel newKernel) noexcept     { forcedKernel = newKernel; }
    StageKernel getKernel() const noexcept              { return kernel; }

    /** The longest and shortest delays in seconds a stage can give at the prepared
        rate, the modulation included; setDelayTime() is held within them.
    */
    double getLongestDelayTime() const noexcept;
    double getShortestDelayTime() const noexcept;

    /** The longest stage delay in seconds that setDelayTime() gives unshortened at the
        prepared rate, with room left for the full modulation depth: at least 1 s (the
        first echo at 2 s) at every rate, and what 192000 samples hold at lower rates
        (4 s at 48 kHz).
    */
    double getLongestBaseDelayTime() const noexcept;

    /** The samples each stage's line holds at a rate (prepare() sizes them so, unless
        setLongestStageDelay() asked for less).
    */
    static int lineSamplesFor (double sampleRate) noexcept;

    /** From the next prepare() on, the lines hold stage delays up to this many seconds
        (with the full modulation) instead of what lineSamplesFor() gives: a caller that
        never asks for more saves the memory. 0 or below restores the default.
    */
    void setLongestStageDelay (double seconds) noexcept { longestStageDelay = seconds; }
    static constexpr int numberOfStages = 8;
    static constexpr int numberOfTaps = 4;

    //==============================================================================
    // Settings. Each takes effect at the next process(), with a 50 ms ramp for levels.

    /** Linear gain of the dry signal. */
    void setDryGain (float linearGain) noexcept;
    /** Linear gain of the wet signal. */
    void setEchoGain (float linearGain) noexcept;
    /** 0 .. 1: a high shelf at 2100 Hz from -10 dB to +1.5 dB. */
    void setTone (float newTone) noexcept;
    /** Mixes the wet signal alone, without the dry one. */
    void setWetOnly (bool shouldBeWetOnly) noexcept;
    /** Stage delay in seconds: the taps sound at 2, 4, 6 and 8 times it. */
    void setDelayTime (double seconds) noexcept;
    /** Time constant of the delay-time glide in seconds; 0 or below becomes 0.0001. */
    void setSlewTime (double seconds) noexcept;
    /** Feedback amount 0 .. 1. */
    void setSwell (double amount) noexcept;
    /** Whether tap 0 .. 3 reaches the output. */
    void setEchoTap (int tap, bool isOn) noexcept;
    /** Whether tap 0 .. 3 feeds the swell path. */
    void setSwellTap (int tap, bool isOn) noexcept;
    /** Linear level of the noise added ahead of the delay. */
    void setNoiseLevel (double level) noexcept;
    /** Shapes the noise by the input's envelope. */
    void setNoiseEnvelope (bool shouldFollowInput) noexcept;
    /** Modulation depth 0 .. 1 of the delay time. */
    void setGyrofaneDepth (double depth) noexcept;
    /** Modulation rate in Hz. */
    void setGyrofaneSpeed (double hz) noexcept;
    /** 0 .. 1: the stages' band limit relative to their clock, and the tap lowpass. */
    void setDarkFactor (double amount) noexcept;
    /** Vintage: band-limited sample-and-hold stages driven harder; modern: soft-clipped
        stages with lowpassed taps.
    */
    void setVintageMode (bool shouldBeVintage) noexcept;
    /** 0 .. 1 blend from the clean to the held sample inside the stages. */
    void setAliasing (double amount) noexcept;
    /** Adds the stages' low shelf. */
    void setHighQuality (bool shouldUseHighQuality) noexcept;
    bool isHighQuality() const noexcept                 { return highQuality.load(); }
    /** Channel 1 runs its own chain, clocked 2 Hz faster, with its own noise. */
    void setStereo (bool shouldBeStereo) noexcept;

private:
    using Smoothed = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // What process() works with: one copy of the settings, taken by recompute().
    struct Settings
    {
        float dryGain = 1.0f, echoGain = 0.5f, tone = 0.5f;
        bool wetOnly = false;
        double delayTime = (double) 0.0333f, slewTime = (double) 0.001f;
        double swell = 0.0, noiseLevel = 0.0, gyrofaneDepth = 0.0, gyrofaneSpeed = 1.0;
        double darkFactor = 0.5, aliasing = 1.0;
        std::array<bool, numberOfTaps> echoTaps { true, true, true, true };
        std::array<bool, numberOfTaps> swellTaps { true, true, true, true };
        bool vintageMode = true, highQuality = false, stereo = false, noiseEnvelope = false;
    };

    template <typename Value>
    void store (std::atomic<Value>& setting, Value newValue) noexcept;

    void setupFilters();
    void setCornersForRate() noexcept;
    void reset() noexcept;
    void recompute() noexcept;
    // A channel pair's run of samples between clock updates (channel k in lane k; a lone
    // channel leaves lane 1 silent).
    struct PairRun
    {
        int first, count;
        float* samples[2];
        const float* noise[2];
        const ChainLanes* outputs[2];
        ChainLanes* inputs[2];
        FeedbackPairState* state;
    };

    // The loop's gains for one sample of a pair.
    struct PairGains
    {
        QuadLanes echo[2] {}, swell[2] {};         // lane k: tap k of channel 0 or 1
        QuadLanes feedback {}, drive {}, makeupInverse {}, compensation {};   // lane k: channel k
    };

    void processChunk (const juce::dsp::AudioBlock<float>& block) noexcept;
    void removeDc (const juce::dsp::AudioBlock<float>& block) noexcept;
    void pushDrySignal (const juce::dsp::AudioBlock<float>& block) noexcept;
    void fillNoise (int numSamples, int channels) noexcept;
    void processChannels (const juce::dsp::AudioBlock<float>& block) noexcept;
    void processChannelPair (const juce::dsp::AudioBlock<float>& block, int first, int count) noexcept;
    void updateClocks (int first, int count, double clock) noexcept;
    bool gainsRamp (int channel) const noexcept;
    template <bool ramping>
    PairGains pairGains (int first, int count) noexcept;
    void processSteadyRun (const PairRun& run, const PairGains& gains, int length) noexcept;
    template <bool ramping>
    __attribute__ ((always_inline)) void processRun (const PairRun& run, PairGains gains, int length) noexcept;
    __attribute__ ((always_inline)) void processPairSample (const PairRun& run, FeedbackPairState& state,
                                                            const PairGains& gains, int t) noexcept;
    void updatePairFilters() noexcept;
    void designTone() noexcept;
    void filterWetSignal (const juce::dsp::AudioBlock<float>& block) noexcept;
    template <typename ToneAt>
    __attribute__ ((always_inline)) void filterWetSamples (const juce::dsp::AudioBlock<float>& block, int start, int length,
                                                           ToneAt&& toneAt) noexcept;
    void fillClockTrack (int numSamples) noexcept;
    double boundedDelay (double seconds) const noexcept;
    int lineSamples() const noexcept;
    static float toneGainFor (float tone) noexcept;

    //==============================================================================
    double sampleRate = 44100.0;
    int numChannels = 2;
    int maximumBlockSize = 256;
    bool prepared = false;

    // Written by the setters on any thread.
    std::atomic<float> dryGain { 1.0f }, echoGain { 0.5f }, tone { 0.5f };
    std::atomic<bool> wetOnly { false };
    std::atomic<double> delayTime { (double) 0.0333f }, slewTime { (double) 0.001f };
    std::atomic<double> swell { 0.0 }, noiseLevel { 0.0 }, gyrofaneDepth { 0.0 }, gyrofaneSpeed { 1.0 };
    std::atomic<double> darkFactor { 0.5 }, aliasing { 1.0 };
    std::array<std::atomic<bool>, numberOfTaps> echoTaps { true, true, true, true };
    std::array<std::atomic<bool>, numberOfTaps> swellTaps { true, true, true, true };
    std::atomic<bool> vintageMode { true }, highQuality { false }, stereo { false }, noiseEnvelope { false };
    std::atomic<bool> changed { true };
    std::atomic<bool> clearRequested { false };

    Settings current;

    // Audio-thread state.
    juce::AudioBuffer<float> noiseBuffer;
    // The designs of the feedback loop's filters; feedbackFilters holds their coefficients
    // and feedbackStates the state of each channel pair.
    std::array<MatchedLowpass<float>, FeedbackFilters::lowpassSections> inputLowpass;
    TypedIIRFilter<float> inputPeak;
    OnePoleTPTFilter<float> tapLowpass;
    EnvelopeFollower<float> noiseFollower;
    FeedbackFilters feedbackFilters;
    std::vector<FeedbackPairState> feedbackStates;
    OnePoleTPTFilter<float> dcBlocker;      // the design; dcStates holds each pair's state
    std::vector<QuadLanes> dcStates;
    Smoothed drySmoother, echoSmoother, toneSmoother;
    juce::AudioBuffer<float> dryBuffer;
    juce::dsp::DryWetMixer<float> mixer;
    // The designs of the wet sum's filters, and their lanes for each channel pair.
    std::array<MatchedLowpass<float>, 3> outputLowpass;
    TypedIIRFilter<float> outputPeak;
    TypedIIRFilter<float> toneFilter;
    WideBiquad outputPeakLanes, toneLanes;
    static constexpr int toneStep = 8;
    std::array<QuadBiquad, 3> outputLowpassLanes;
    std::vector<OutputPairState> outputStates;
    std::vector<Smoothed> swellGains, stageDrive, stageMakeup;
    juce::AudioBuffer<double> clockTrack;
    ModulationLFO<double> lfo;
    std::vector<ClockedDelayChain> chains;      // one per channel
    std::optional<StageKernel> forcedKernel;
    double longestStageDelay = 0.0;
    StageKernel kernel = StageKernel::baseline;
    NoiseSource<float> noise;
    int clockCounter = 0;
    static constexpr int clockInterval = 8;
    std::vector<Smoothed> echoTapGains, swellTapGains;   // index 4 x channel + tap
    static constexpr int stageCount = 512;
    OnePoleTPTFilter<double> slewFilter;    // the glide's design; glideState holds its state
    double glideState = 1.0;
    // The last conversions into and out of the glide's domain.
    double lastGlideInput = -1.0, lastGlideTarget = 0.0, lastGlideOutput = -1.0, lastGlideClock = 0.0;
};

} // namespace corvex
