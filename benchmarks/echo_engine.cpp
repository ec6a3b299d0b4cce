// Cost of the echo engine on stereo blocks: per block, as a real-time factor
// ("realtime": seconds of audio per second of processing) and per sample, at the
// default settings and at a worst case, with each stage kernel, and the longest block
// that includes a clear.
#include <benchmark/benchmark.h>

#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <memory>

#include "engine/EchoEngine.h"

namespace
{
constexpr int numChannels = 2;

// Everything that costs: vintage stages with the high-quality shelf, two chains, full
// modulation at 10 Hz, full swell through all taps, noise with envelope, and a tone
// that never stops ramping.
void applyWorstCase (corvex::EchoEngine& engine)
{
    engine.setVintageMode (true);
    engine.setHighQuality (true);
    engine.setStereo (true);
    engine.setGyrofaneSpeed (10.0);
    engine.setGyrofaneDepth (1.0);
    engine.setSwell (1.0);
    engine.setNoiseLevel (0.1);
    engine.setNoiseEnvelope (true);

    for (int k = 0; k < 4; ++k)
    {
        engine.setEchoTap (k, true);
        engine.setSwellTap (k, true);
    }
}

struct Rig
{
    Rig (double rate, int blockSize, bool worst, corvex::StageKernel kernel = corvex::bestStageKernel())
        : buffer (numChannels, blockSize)
    {
        engine->setKernel (kernel);
        engine->prepare (blockSize, numChannels, rate);

        if (worst)
            applyWorstCase (*engine);

        juce::Random random (1);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

        // Fill the delay lines before measuring.
        for (int i = 0; i < (int) (rate / blockSize); ++i)
            process();
    }

    void process()
    {
        engine->process (juce::dsp::AudioBlock<float> (buffer));
    }

    std::unique_ptr<corvex::EchoEngine> engine = std::make_unique<corvex::EchoEngine>();
    juce::AudioBuffer<float> buffer;
};

void reportRates (benchmark::State& state, double rate, int blockSize)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["realtime"] = benchmark::Counter (blockSize / rate, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["per sample"] = benchmark::Counter (blockSize, benchmark::Counter::kIsIterationInvariantRate
                                                                   | benchmark::Counter::kInvert);
}

// Arguments: sample rate, block size, worst case (0 or 1), kernel (0 baseline, 1 AVX2).
void echoEngineBlock (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto worst = state.range (2) != 0;
    const auto kernel = state.range (3) != 0 ? corvex::StageKernel::avx2 : corvex::StageKernel::baseline;

    if (kernel == corvex::StageKernel::avx2 && corvex::bestStageKernel() != kernel)
    {
        state.SkipWithError ("this processor has no AVX2 and FMA");
        return;
    }

    Rig rig (rate, blockSize, worst, kernel);
    auto block = 0;

    for (auto _ : state)
    {
        if (worst)
            rig.engine->setTone ((block++ & 1) != 0 ? 0.8f : 0.2f);

        rig.process();
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
    }

    reportRates (state, rate, blockSize);
}

// A clear on its own, worst case, with the lines full.
void echoEngineClear (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    Rig rig (rate, 64, true);

    for (auto _ : state)
    {
        rig.engine->clear();

        state.PauseTiming();
        for (int i = 0; i < 4; ++i)
            rig.process();
        state.ResumeTiming();
    }
}

// A clear followed by a 64-sample block, worst case, lines full: "block share" is the
// mean cost as a fraction of the block's own duration, "longest share" the longest one
// measured (which includes whatever else the machine was doing).
void echoEngineClearBlock (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    constexpr int blockSize = 64;
    Rig rig (rate, blockSize, true);
    double longest = 0.0, total = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        rig.engine->clear();
        rig.process();
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        longest = std::max (longest, seconds);
        total += seconds;

        // Let the lines fill a little again.
        state.PauseTiming();
        for (int i = 0; i < 16; ++i)
            rig.process();
        state.ResumeTiming();
    }

    const auto blockDuration = blockSize / rate;
    state.counters["block share"] = total / (double) state.iterations() / blockDuration;
    state.counters["longest share"] = longest / blockDuration;
}
} // namespace

BENCHMARK (echoEngineBlock)
    ->ArgNames ({ "rate", "block", "worst", "avx2" })
    ->ArgsProduct ({ { 48000, 192000 }, { 256, 32 }, { 0, 1 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (echoEngineClear)
    ->ArgNames ({ "rate" })
    ->Args ({ 48000 })
    ->Args ({ 192000 })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (echoEngineClearBlock)
    ->ArgNames ({ "rate" })
    ->Args ({ 48000 })
    ->Args ({ 192000 })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
