// Whole-processor cost: 48 and 192 kHz stereo, 256- and 32-sample blocks,
// default settings and a worst case. Each run reports the real-time factor
// (audio seconds per CPU second) and samples per second. For repeatable
// instruction counts run a fixed-length variant under callgrind, counting
// only inside processBlock, and divide by its 48000 x 4 processed samples:
//   valgrind --tool=callgrind '--toggle-collect=CorvexProcessor::processBlock*' \
//       ./bench_processor --benchmark_filter='^Fixed/Worst/48000/256'
// (scripts/benchmark-instructions.sh does this for every case).
#include "processor/CorvexProcessor.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <malloc.h>
#include <memory>
#include <random>

namespace
{
    using Index = CorvexProcessor::ParameterIndex;

    struct ScopedJuce
    {
        juce::ScopedJuceInitialiser_GUI initialiser;
    };

    void setText (CorvexProcessor& processor, Index index, const juce::String& text)
    {
        auto& parameter = processor.getParameter (index);
        parameter.setValueNotifyingHost (parameter.getValueForText (text));
    }

    void makeWorstCase (CorvexProcessor& processor)
    {
        setText (processor, CorvexProcessor::mode, "Vintage");
        setText (processor, CorvexProcessor::stereo, "on");
        setText (processor, CorvexProcessor::noiseEnvelope, "on");
        setText (processor, CorvexProcessor::gyrofaneSpeed, "10");
        processor.getParameter (CorvexProcessor::gyrofaneDepth).setValueNotifyingHost (1.0f);
        processor.getParameter (CorvexProcessor::swell).setValueNotifyingHost (1.0f);

        for (int tap = 0; tap < 4; ++tap)
        {
            processor.getParameter ((Index) (CorvexProcessor::echo1 + tap)).setValueNotifyingHost (1.0f);
            processor.getParameter ((Index) (CorvexProcessor::swell1 + tap)).setValueNotifyingHost (1.0f);
        }

        processor.highQuality = true;
    }

    juce::AudioBuffer<float> makeNoise (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        std::minstd_rand random (7);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, noise (random));

        return buffer;
    }

    // A prepared processor with a block of noise to feed it.
    struct Bench
    {
        Bench (double rate, int size, bool worstCase) : sampleRate (rate), blockSize (size)
        {
            if (worstCase)
                makeWorstCase (processor);

            processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        void processOneBlock()
        {
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        ScopedJuce juce;
        const double sampleRate;
        const int blockSize;
        CorvexProcessor processor;
        const juce::AudioBuffer<float> source = makeNoise (blockSize);
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::MidiBuffer midi;
    };

    void runProcessor (benchmark::State& state, bool worstCase)
    {
        Bench bench ((double) state.range (0), (int) state.range (1), worstCase);
        int block = 0;

        for (auto _ : state)
        {
            // Tone automated: a new value every block.
            if (worstCase)
                bench.processor.getParameter (CorvexProcessor::tone).setValueNotifyingHost ((float) (block++ % 100) / 100.0f);

            bench.processOneBlock();
        }

        const auto samples = (double) state.iterations() * bench.blockSize;
        state.counters["realtime"] = benchmark::Counter (samples / bench.sampleRate, benchmark::Counter::kIsRate);
        state.counters["samples/s"] = benchmark::Counter (samples, benchmark::Counter::kIsRate);
    }

    void Default (benchmark::State& state)  { runProcessor (state, false); }
    void Worst (benchmark::State& state)    { runProcessor (state, true); }

    // This thread's CPU time, so a block is not charged for the time the
    // machine gave to something else.
    double threadSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
    }

    // The longest and the mean 64-sample block that includes a clear (as a
    // transport start makes), as a fraction of the block's own duration.
    void LongestBlockWithClear (benchmark::State& state)
    {
        Bench bench ((double) state.range (0), 64, true);
        double longest = 0.0, total = 0.0;

        for (auto _ : state)
        {
            // Fill the lines for a while, then clear them as a transport start would.
            for (int i = 0; i < 200; ++i)
                bench.processOneBlock();

            const auto start = threadSeconds();
            bench.processor.reset();
            bench.processOneBlock();
            const auto seconds = threadSeconds() - start;
            longest = std::max (longest, seconds);
            total += seconds;
        }

        state.counters["mean/blockDuration"] = total / (double) state.iterations() / (bench.blockSize / bench.sampleRate);
        state.counters["longest/blockDuration"] = longest / (bench.blockSize / bench.sampleRate);
    }

    // Heap bytes in use, mapped blocks included.
    double heapBytes()
    {
        const auto info = mallinfo2();
        return (double) info.uordblks + (double) info.hblkhd;
    }

    // What one more prepared instance holds on the heap, in MiB (delay lines and all);
    // the first instance also loads what every instance of the process shares.
    void MemoryPerInstance (benchmark::State& state)
    {
        ScopedJuce juce;
        const auto rate = (double) state.range (0);
        const CorvexProcessor first;
        double bytes = 0.0;

        for (auto _ : state)
        {
            const auto before = heapBytes();
            auto processor = std::make_unique<CorvexProcessor>();
            processor->setPlayConfigDetails (2, 2, rate, 256);
            processor->prepareToPlay (rate, 256);
            bytes = heapBytes() - before;
        }

        state.counters["MiB"] = bytes / (1024.0 * 1024.0);
    }
}

BENCHMARK (MemoryPerInstance)->Arg (48000)->Arg (192000)->Iterations (1)->Unit (benchmark::kMillisecond);

BENCHMARK (Default)->Args ({ 48000, 256 })->Args ({ 48000, 32 })->Args ({ 192000, 256 })->Unit (benchmark::kMicrosecond);
BENCHMARK (Worst)->Args ({ 48000, 256 })->Args ({ 48000, 32 })->Args ({ 192000, 256 })->Args ({ 192000, 32 })->Unit (benchmark::kMicrosecond);
// Four seconds of audio each, for instruction counts.
BENCHMARK (Worst)->Name ("Fixed/Worst")->Args ({ 48000, 256 })->Iterations (750)->Unit (benchmark::kMicrosecond);
BENCHMARK (Worst)->Name ("Fixed/Worst")->Args ({ 48000, 32 })->Iterations (6000)->Unit (benchmark::kMicrosecond);
BENCHMARK (Worst)->Name ("Fixed/Worst")->Args ({ 192000, 256 })->Iterations (3000)->Unit (benchmark::kMicrosecond);
BENCHMARK (Default)->Name ("Fixed/Default")->Args ({ 48000, 256 })->Iterations (750)->Unit (benchmark::kMicrosecond);

BENCHMARK (LongestBlockWithClear)->Arg (48000)->Arg (192000)->Iterations (100)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
