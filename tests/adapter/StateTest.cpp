/*
 * Saves and loads the plug-in's state through the host's streams and compares parameter values by
 * name before and after. Loads that should work go from a source instance into a separate target.
 * Loads that should fail run one after another on a single target, whose values must stay put and
 * which, in the last two tests, must still accept a good state at the end. The helper that wraps
 * text as JUCE's binary XML lets a test supply its own document inside a correct header.
 */
#include "AdapterTestSupport.h"
#include "support/MalformedDocuments.h"

#include <clap/ext/params.h>

#include <cstring>

using namespace corvex;

namespace
{
// Equal sizes plus a lookup of each expected name mean that both maps hold the same names. The
// size assertion returns from this helper only; the calling test goes on.
void expectSameValues (const std::map<std::string, double>& actual, const std::map<std::string, double>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (const auto& [name, value] : expected)
        EXPECT_NEAR (actual.at (name), value, 1e-6) << name;
}

// JUCE's binary XML: magic number, text length (without the zero), the text
// and a zero.
std::vector<uint8_t> binaryXml (const std::string& text)
{
    std::vector<uint8_t> data { 0x56, 0x43, 0x32, 0x21 };
    const auto size = (uint32_t) text.size();
    // The length goes in low byte first: a text of 300 characters, 0x12C, is stored as 2C 01 00
    // 00. With the four bytes before it the header is 8 bytes long, the offset other tests use to
    // reach the text.
    for (int shift = 0; shift < 32; shift += 8)
        data.push_back ((uint8_t) (size >> shift));
    data.insert (data.end(), text.begin(), text.end());
    data.push_back (0);
    return data;
}
} // namespace

TEST (ClapState, LoadIntoAFreshInstanceRestoresEveryParameter)
{
    // A CLAP stream may move fewer bytes than asked for, so the plug-in has to repeat its calls
    // until all is through. At 17 bytes per call the chunks end in the middle of the text.
    const struct
    {
        const char* name;
        host::StreamOptions options;
    } streams[] = {
        { "whole", {} },
        { "17 bytes per call", { 17, -1 } },
    };

    for (const auto& stream : streams)
    {
        SCOPED_TRACE (stream.name);
        auto source = test::createCorvex();
        ASSERT_NE (source, nullptr);
        // Moves the source away from the defaults; otherwise a load that skipped a parameter would
        // go unnoticed in a fresh target.
        test::setEveryParameterOffDefault (*source);
        const auto saved = test::readValues (*source);

        std::vector<uint8_t> data;
        ASSERT_TRUE (source->saveState (data, stream.options));
        ASSERT_FALSE (data.empty());

        auto target = test::createCorvex();
        ASSERT_NE (target, nullptr);
        ASSERT_NE (test::readValues (*target), saved);
        ASSERT_TRUE (target->loadState (data, stream.options));
        // The plug-in has to read the stream to its end, not stop as soon as it has enough.
        EXPECT_EQ (target->getLastLoadBytesRead(), data.size());
        expectSameValues (test::readValues (*target), saved);

        // The host re-reads the values; the load itself is no product change.
        const auto requests = target->getRequests();
        // Taken before the pump, so the rescan must have been requested during the load itself.
        EXPECT_GE (requests.paramsRescan, 1);
        EXPECT_NE (requests.paramsRescanFlags & CLAP_PARAM_RESCAN_VALUES, 0u);
        target->pump (0);
        ASSERT_TRUE (target->flushParams());
        EXPECT_TRUE (target->takeOutputEvents().empty());
        EXPECT_TRUE (test::pluginMisbehaviour (*target).empty());
    }
}

TEST (ClapState, RefusesBadDataAndChangesNothing)
{
    auto source = test::createCorvex();
    ASSERT_NE (source, nullptr);
    std::vector<uint8_t> valid;
    ASSERT_TRUE (source->saveState (valid));

    // A fixed formula keeps the bytes the same in each run: 11, 48, 85 and so on, wrapping at 256,
    // so index 7 gives 270 - 256 = 14.
    const auto garbage = [] {
        std::vector<uint8_t> bytes (300);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = (uint8_t) (i * 37 + 11);
        return bytes;
    }();

    // The truncated case keeps the header, whose length then promises more text than follows. The
    // plain text case drops the 8 header bytes. In the last case the data is whole and only the
    // stream fails.
    const struct
    {
        const char* name;
        std::vector<uint8_t> data;
        host::StreamOptions options;
    } cases[] = {
        { "empty", {}, {} },
        { "garbage", garbage, {} },
        { "truncated", std::vector<uint8_t> (valid.begin(), valid.begin() + (long) valid.size() / 2), {} },
        { "another plug-in's state", binaryXml ("<Other_SETTINGS Tone=\"0.9\"/>"), {} },
        { "plain XML text", std::vector<uint8_t> (valid.begin() + 8, valid.end()), {} },
        { "stream error part-way", valid, { 17, 40 } },
    };

    auto target = test::createCorvex();
    ASSERT_NE (target, nullptr);
    // The valid state was saved at the defaults, so the target must differ from it: a partly
    // applied load would otherwise leave the values as they were.
    test::setEveryParameterOffDefault (*target);
    const auto before = test::readValues (*target);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears the counts left by the setup or the previous case, so the zero expected below
        // speaks for this load alone.
        target->resetRequests();
        EXPECT_FALSE (target->loadState (c.data, c.options));
        expectSameValues (test::readValues (*target), before);
        EXPECT_EQ (target->getRequests().paramsRescan, 0);
    }
    EXPECT_TRUE (test::pluginMisbehaviour (*target).empty());
}

TEST (ClapState, SaveFailsWhenTheStreamFails)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);

    // The failure point lies beyond the first 17-byte write, so checking that write's result would
    // not be enough. What ends up in the buffer is left unchecked.
    std::vector<uint8_t> data;
    EXPECT_FALSE (instance->saveState (data, { 17, 50 }));
}

// A restored state sounds the same: the same input through both instances
// gives the same samples (the noise is turned down, as each instance's noise
// is its own).
TEST (ClapState, RestoredStateReproducesTheOutputBitForBit)
{
    auto source = test::createCorvex();
    ASSERT_NE (source, nullptr);

    const std::pair<const char*, const char*> settings[] = {
        { "Mode", "Modern" }, { "Base Delay", "120ms" }, { "Echo 2", "on" }, { "Swell", "70%" },
        { "Tone", "30%" }, { "Gyrofane Depth", "40%" }, { "Stereo", "on" }, { "Noise Level", "-inf" },
        { "Aliasing", "80%" }, { "Dark Factor", "20%" },
    };

    for (const auto& [name, text] : settings)
    {
        const auto id = test::idOf (*source, name);
        const auto value = source->textToValue (id, text);
        ASSERT_TRUE (value.has_value()) << name;
        source->addParamValue (0, id, *value);
    }
    // The instance is inactive, so the queued changes reach it through this flush. It has to come
    // before the save, or the state would hold the old values.
    ASSERT_TRUE (source->flushParams());

    std::vector<uint8_t> data;
    ASSERT_TRUE (source->saveState (data));
    auto target = test::createCorvex();
    ASSERT_NE (target, nullptr);
    ASSERT_TRUE (target->loadState (data));

    auto input = host::makeClicks (48000, 1.5, 2, 0.25);
    // Made with the same rate, length and channel count as the clicks, because the loop below
    // takes its bounds from the clicks and indexes both.
    const auto noise = host::makeNoise (48000, 1.5, 2, 0.1f, 3);
    for (size_t channel = 0; channel < 2; ++channel)
        for (size_t i = 0; i < input.getNumFrames(); ++i)
            input.channels[channel][i] += noise.channels[channel][i];

    host::AudioData fromSource, fromTarget;
    std::string error;
    // Neither instance has processed audio yet, so no delay tail or filter memory from an earlier
    // render can make the outputs differ.
    ASSERT_TRUE (host::renderOffline (*source, input, fromSource, {}, &error)) << error;
    ASSERT_TRUE (host::renderOffline (*target, input, fromTarget, {}, &error)) << error;
    ASSERT_EQ (fromSource.getNumChannels(), 2u);
    EXPECT_EQ (fromSource.channels, fromTarget.channels);
    // Guards the comparison above: two instances that passed the input through untouched would
    // match as well.
    EXPECT_NE (fromSource.channels[0], input.channels[0]);
}

// The host hears that a state cut short, or nested deep enough to exhaust a
// recursive parser, was not loaded, and nothing of it is applied.
TEST (ClapState, EveryCutOfARealStateFailsTheLoad)
{
    auto source = test::createCorvex();
    ASSERT_NE (source, nullptr);
    test::setEveryParameterOffDefault (*source);
    std::vector<uint8_t> valid;
    ASSERT_TRUE (source->saveState (valid));

    auto target = test::createCorvex();
    ASSERT_NE (target, nullptr);
    const auto before = test::readValues (*target);

    // Runs from no data at all to all but the last byte, so even a state that lacks just its
    // closing zero must be refused. A cut of 8 leaves the header without text. The assertions stop
    // at the first failure instead of reporting it for each length.
    for (size_t cut = 0; cut < valid.size(); ++cut)
    {
        const std::vector<uint8_t> data (valid.begin(), valid.begin() + (long) cut);
        ASSERT_FALSE (target->loadState (data)) << "cut at " << cut << " of " << valid.size();
        ASSERT_EQ (test::readValues (*target), before) << "cut at " << cut;
    }

    // Opening and closing tags balance, so the document is well-formed and its depth is what must
    // get it refused. It comes to 50000 * (17 + 18) = 1,750,000 characters, which is why the
    // failure message prints only the first 40.
    std::string deep;
    for (int i = 0; i < 50000; ++i)
        deep += "<Corvex_SETTINGS>";
    for (int i = 0; i < 50000; ++i)
        deep += "</Corvex_SETTINGS>";

    // Well-formed too, but the root's name differs in case, and names in XML are case-sensitive.
    const std::string lowerCase = "<corvex_settings Tone=\"0.9\"/>";

    for (const auto& text : { deep, lowerCase })
    {
        EXPECT_FALSE (target->loadState (binaryXml (text))) << text.substr (0, 40);
    }

    expectSameValues (test::readValues (*target), before);
    // The uncut state still loads, so the refusals came from the damage and left the target
    // usable.
    EXPECT_TRUE (target->loadState (valid));
    EXPECT_TRUE (test::pluginMisbehaviour (*target).empty());
}

// A state that is not well-formed XML fails the load and changes nothing,
// wherever the fault stands.
TEST (ClapState, MalformedStatesFailTheLoad)
{
    auto source = test::createCorvex();
    ASSERT_NE (source, nullptr);
    test::setEveryParameterOffDefault (*source);
    std::vector<uint8_t> valid;
    ASSERT_TRUE (source->saveState (valid));
    // Strips the 8-byte header and the closing zero. Wrapping each altered text again gives it a
    // matching length, so the load has to fail on the XML and not on a wrong size.
    const std::string text (valid.begin() + 8, valid.end() - 1);

    auto target = test::createCorvex();
    ASSERT_NE (target, nullptr);
    const auto before = test::readValues (*target);

    for (const auto& c : test::malformedDocuments (text, "Tone"))
    {
        target->resetRequests();
        EXPECT_FALSE (target->loadState (binaryXml (c.text))) << c.name;
        // Compared exactly, without a tolerance: a refused load must not write the values at all,
        // not even back to nearly the same numbers.
        EXPECT_EQ (test::readValues (*target), before) << c.name;
        EXPECT_EQ (target->getRequests().paramsRescan, 0) << c.name;
    }

    EXPECT_TRUE (target->loadState (valid));
    EXPECT_TRUE (test::pluginMisbehaviour (*target).empty());
}
