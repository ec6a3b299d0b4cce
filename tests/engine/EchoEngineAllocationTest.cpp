/*
 * Counts heap allocations while an engine that has already been prepared is processed,
 * reconfigured and cleared, and expects none. Construction, preparation and the test's own buffers
 * come before the counter starts, so only the repeated rounds are measured.
 */
#include "engine/EchoEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EngineTestSupport.h"

namespace corvex
{
namespace
{

TEST (EchoEngineAllocation, ProcessSettersAndClearNeverAllocate)
{
    constexpr int blockSize = 256;
    auto engine = std::make_unique<EchoEngine>();
    engine->prepare (blockSize, 2, 48000.0);

    // Longer than the prepared size too: the engine works through it in pieces.
    std::vector<float> left (4 * blockSize + 3, 0.25f), right (4 * blockSize + 3, -0.25f);
    float* channels[] { left.data(), right.data() };

    // Must stay below the setup, since the vectors and prepare may allocate.
    const test::ScopedAllocationCount allocations;

    for (int round = 0; round < 8; ++round)
    {
        // Alternates the settings from round to round, so switches between paths and modes happen
        // while signal is in the delay.
        const auto odd = (round & 1) != 0;
        engine->setVintageMode (odd);
        engine->setStereo (! odd);
        engine->setNoiseEnvelope (odd);
        engine->setHighQuality (odd);
        engine->setWetOnly (odd);
        engine->setDelayTime (odd ? 0.4 : 0.01);
        engine->setGyrofaneDepth (odd ? 1.0 : 0.3);
        engine->setTone (odd ? 1.0f : 0.2f);
        engine->setSwell (odd ? 1.0 : 0.0);
        engine->setEchoTap (round % 4, odd);
        engine->setSwellTap (round % 4, ! odd);
        engine->setNoiseLevel (odd ? 0.5 : 0.0);

        // The last length is 4 * 256 + 3 = 1027, which is not a whole number of prepared blocks.
        for (const auto length : { 1, 17, blockSize, (int) left.size() })
            engine->process (juce::dsp::AudioBlock<float> (channels, 2, (size_t) length));

        if (odd)
            engine->clear();
        else
            engine->requestClear();
    }

    EXPECT_EQ (allocations.getCount(), 0);
}

} // namespace
} // namespace corvex
