// Per-sample cost of the engine's DSP building blocks, float and double, on a
// stereo block of 512 samples (items = samples per channel).
#include <benchmark/benchmark.h>

#include <juce_dsp/juce_dsp.h>

#include "engine/BufferHelpers.h"
#include "engine/MatchedLowpass.h"
#include "engine/MultiModeSVF.h"
#include "engine/TypedIIRFilter.h"

namespace
{
// Also the item count per iteration: the rates below use it without multiplying by numChannels, so
// one item is a stereo pair wherever both channels are filtered.
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr double sampleRate = 48000.0;

// Fills both channels with noise between -0.5 and 0.5: a random 0.75 becomes 0.5, then 0.25 after
// halving. The fixed seed gives every run the same samples, and because the draw is made in float,
// the double variant starts from the same sequence.
template <typename SampleType>
juce::AudioBuffer<SampleType> makeNoiseBlock()
{
    juce::AudioBuffer<SampleType> buffer (numChannels, blockSize);
    juce::Random random (1);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, SampleType (random.nextFloat() * 2.0f - 1.0f) * SampleType (0.5));

    return buffer;
}

// Times one filter type, taken from the benchmark argument, over whole blocks. Filtering is in
// place, so each iteration's input is the previous one's output and no refill is timed.
template <typename SampleType>
void typedIIRBlock (benchmark::State& state)
{
    corvex::TypedIIRFilter<SampleType> filter;
    filter.setType ((int) state.range (0));
    filter.setFrequency (SampleType (2100));
    filter.setGain (SampleType (0.5));
    filter.prepare (sampleRate, blockSize, numChannels);
    auto buffer = makeNoiseBlock<SampleType>();
    // Refers to the buffer's memory without copying it, so the buffer has to outlive it and holds
    // the filtered result.
    juce::dsp::AudioBlock<SampleType> block (buffer);

    for (auto _ : state)
    {
        filter.process (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // 1000 iterations report 512000 items, although 1024000 single samples went through the
    // filter.
    state.SetItemsProcessed (state.iterations() * blockSize);
}

// Takes no argument: the type is fixed to the high shelf. The channel index goes in with each
// sample, as one filter object serves both channels.
template <typename SampleType>
void typedIIRSampleBySample (benchmark::State& state)
{
    corvex::TypedIIRFilter<SampleType> filter;
    filter.setType (corvex::TypedIIRFilter<SampleType>::highShelf);
    filter.setFrequency (SampleType (2100));
    filter.prepare (sampleRate, blockSize, numChannels);
    auto buffer = makeNoiseBlock<SampleType>();

    for (auto _ : state)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto* samples = buffer.getWritePointer (c);

            for (int i = 0; i < blockSize; ++i)
                samples[i] = filter.processSample (c, samples[i]);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

// The tone ramp: a new high-shelf gain, hence a full redesign, on every sample.
template <typename SampleType>
void typedIIRRedesignEverySample (benchmark::State& state)
{
    corvex::TypedIIRFilter<SampleType> filter;
    filter.setType (corvex::TypedIIRFilter<SampleType>::highShelf);
    filter.setFrequency (SampleType (2100));
    // Prepared for one channel, and only channel 0 is run. An item here is therefore one filtered
    // sample, not a stereo pair, which matters when comparing with the other results.
    filter.prepare (sampleRate, blockSize, 1);
    auto buffer = makeNoiseBlock<SampleType>();
    auto* samples = buffer.getWritePointer (0);
    SampleType gain = SampleType (0.3);

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // Climbs from 0.3 in steps of 0.0001, so about 9000 samples or 17.6 blocks pass before
            // it drops back to 0.3. It is declared outside the timed loop so the ramp continues
            // across blocks, and no two neighbouring samples share a gain.
            gain = gain < SampleType (1.2) ? gain + SampleType (1.0e-4) : SampleType (0.3);
            filter.setGain (gain);
            samples[i] = filter.processSample (0, samples[i]);
        }

        benchmark::DoNotOptimize (samples);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

// Three sections at 3300 Hz with the Butterworth Qs, as the engine runs them.
template <typename SampleType>
void matchedLowpassCascade (benchmark::State& state)
{
    corvex::MatchedLowpass<SampleType> sections[3];

    for (int i = 0; i < 3; ++i)
    {
        sections[i].setParameters (SampleType (3300), SampleType (corvex::butterworthQ (i, 3)));
        sections[i].prepare (numChannels, sampleRate);
    }

    auto buffer = makeNoiseBlock<SampleType>();
    juce::dsp::AudioBlock<SampleType> block (buffer);

    for (auto _ : state)
    {
        // In series: each section filters the whole block in place, and the next one reads that
        // output.
        for (auto& section : sections)
            section.process (block);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

// Four low-pass sections with the Butterworth Qs of an eighth-order band limit, as a
// clocked stage runs them: one sample at a time, and as a block.
template <typename SampleType>
void stateVariableBandLimit (benchmark::State& state)
{
    const bool sampleBySample = state.range (0) != 0;
    corvex::MultiModeSVF<SampleType> sections[4];

    for (int i = 0; i < 4; ++i)
    {
        sections[i].prepare (blockSize, numChannels, sampleRate);
        sections[i].setCutoffFrequency (SampleType (7000));
        sections[i].setResonance (SampleType (corvex::butterworthQ (i, 4)));
    }

    auto buffer = makeNoiseBlock<SampleType>();
    juce::dsp::AudioBlock<SampleType> block (buffer);

    for (auto _ : state)
    {
        if (sampleBySample)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                auto* samples = buffer.getWritePointer (c);

                for (int i = 0; i < blockSize; ++i)
                {
                    // One sample passes through all four sections before the next is read, whereas
                    // the block path finishes a section over the whole block first.
                    auto y = samples[i];

                    for (auto& section : sections)
                        y = section.processSample (c, y);

                    samples[i] = y;
                }
            }
        }
        else
        {
            for (auto& section : sections)
                section.process (block);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

// Each Arg registers a separate run: 0 takes the block path, 1 the per-sample path.
BENCHMARK_TEMPLATE (stateVariableBandLimit, float)->Arg (0)->Arg (1)->ArgName ("perSample");
BENCHMARK_TEMPLATE (stateVariableBandLimit, double)->Arg (0)->Arg (1)->ArgName ("perSample");
// The argument reaches setType as a plain int, so these numbers must match the filter's type
// numbering.
BENCHMARK_TEMPLATE (typedIIRBlock, float)->Arg (0)->Arg (10)->ArgName ("type");
BENCHMARK_TEMPLATE (typedIIRBlock, double)->Arg (0)->Arg (10)->ArgName ("type");
// Registered without Arg, so these functions must not read state.range.
BENCHMARK_TEMPLATE (typedIIRSampleBySample, float);
BENCHMARK_TEMPLATE (typedIIRSampleBySample, double);
BENCHMARK_TEMPLATE (typedIIRRedesignEverySample, float);
BENCHMARK_TEMPLATE (typedIIRRedesignEverySample, double);
BENCHMARK_TEMPLATE (matchedLowpassCascade, float);
BENCHMARK_TEMPLATE (matchedLowpassCascade, double);

// Defines main, so this source has to be built as its own executable.
BENCHMARK_MAIN();
