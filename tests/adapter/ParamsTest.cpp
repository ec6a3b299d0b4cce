/*
 * Drives the plug-in's CLAP parameters from the host side and checks what the host sees. One table
 * gives the expected list, from which ids are recomputed and flags compared; the other tests look
 * parameters up by name. Values then travel three ways: as text and back, as events in a processed
 * block, and as events in a flush without processing. The tests that set values also check that no
 * output events come back.
 */
#include "AdapterTestSupport.h"

#include <clap/ext/params.h>

#include <algorithm>

using namespace corvex;

namespace
{
// The ids hosts store in their automation: FNV-1a (32 bit) of the
// parameter ID, which is the name without spaces. They must never change.
clap_id stableIdFor (std::string name)
{
    // The parameter is a copy, so the caller's text stays as it is. "Gyrofane Speed" is hashed as
    // "GyrofaneSpeed", "Echo 1" as "Echo1".
    name.erase (std::remove (name.begin(), name.end(), ' '), name.end());
    uint32_t hash = 2166136261u;
    // The xor comes before the multiplication, which is what makes this 1a and not plain FNV-1.
    // Unsigned characters keep a byte above 127 from being sign-extended, and the 32 bit product
    // wraps by definition.
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

struct Expected
{
    const char* name;
    bool stepped;
};

// The position in this table is the position the host must see, so a new or moved parameter needs
// the same change here. The names also feed the ids: renaming an entry by more than its spaces
// gives it a different id.
const Expected hostOrder[] = {
    { "Echo 1", true },          { "Echo 2", true },         { "Echo 3", true },
    { "Echo 4", true },          { "Swell 1", true },        { "Swell 2", true },
    { "Swell 3", true },         { "Swell 4", true },        { "Gyrofane Speed", false },
    { "Gyrofane Depth", false }, { "Dry", false },           { "Echo", false },
    { "Tone", false },           { "Swell", false },         { "Input", false },
    { "Output", false },         { "Base Delay", false },    { "Slew Time", false },
    { "Dark Factor", false },    { "Noise Level", false },   { "Noise Envelope", true },
    { "Aliasing", false },       { "Delay Sync", true },     { "Send", true },
    { "Mode", true },            { "Stereo", true },         { "Bypass", true },
};
} // namespace

TEST (ClapParams, ListsTheParametersInHostOrderWithStableIds)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);

    const auto params = instance->getParams();
    // Must stop the test on a mismatch: the loop runs over the plug-in's list and would index past
    // the end of a shorter table.
    ASSERT_EQ (params.size(), std::size (hostOrder));

    for (size_t i = 0; i < params.size(); ++i)
    {
        const auto& p = params[i];
        SCOPED_TRACE (hostOrder[i].name);
        EXPECT_EQ (p.name, hostOrder[i].name);
        EXPECT_EQ (p.id, stableIdFor (hostOrder[i].name));
        EXPECT_EQ (p.minValue, 0.0);
        EXPECT_EQ (p.maxValue, 1.0);
        EXPECT_NE (p.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        // The mask gives a bit pattern; comparing it with zero turns it into a bool, so a flag
        // that is set wrongly fails as well as one that is absent.
        EXPECT_EQ ((p.flags & CLAP_PARAM_IS_STEPPED) != 0, hostOrder[i].stepped);
        // "Bypass" reads "on" while the effect runs: CLAP's bypass flag would invert it.
        EXPECT_EQ (p.flags & CLAP_PARAM_IS_BYPASS, 0u);
        // Holds only on a fresh instance. An empty result also fails here, as an empty optional
        // never equals a number.
        EXPECT_EQ (instance->getParamValue (p.id), p.defaultValue);
    }

    // An unknown id has to give an empty result, not a number or text that could pass for a real
    // one.
    EXPECT_FALSE (instance->getParamValue (CLAP_INVALID_ID).has_value());
    EXPECT_FALSE (instance->valueToText (12345, 0.5).has_value());
}

TEST (ClapParams, ShowsDefaultsWithTheParametersOwnTexts)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);

    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        { "Base Delay", "66.6ms" },     { "Bypass", "on" },      { "Noise Level", "-40.0 dB" },
        { "Mode", "Vintage" },          { "Echo 2", "off" },     { "Slew Time", "10ms" },
        { "Gyrofane Speed", "1.41Hz" }, { "Dry", "0.0 dB" },     { "Tone", "50%" },
    };

    for (const auto& c : cases)
    {
        const auto info = instance->findParam (c.name);
        ASSERT_TRUE (info.has_value()) << c.name;
        // Converts the default from the parameter's info, not the current value, so this checks
        // the formatting alone.
        EXPECT_EQ (instance->valueToText (info->id, info->defaultValue), c.text) << c.name;
    }
}

TEST (ClapParams, SetByTextReadsBackTheSameText)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);

    // The texts must be spelled exactly as the plug-in prints them, since the last check compares
    // them character by character: "1.0ms" keeps its decimal and "1sec" its unit.
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        { "Mode", "Modern" },        { "Echo 3", "on" },          { "Bypass", "off" },
        { "Slew Time", "1sec" },     { "Gyrofane Depth", "25%" }, { "Dry", "-6.0 dB" },
        { "Base Delay", "1.0ms" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto id = test::idOf (*instance, c.name);
        const auto value = instance->textToValue (id, c.text);
        ASSERT_TRUE (value.has_value());
        ASSERT_TRUE (instance->setParamValue (id, *value));
        const auto readBack = instance->getParamValue (id);
        ASSERT_TRUE (readBack.has_value());
        EXPECT_NEAR (*readBack, *value, 1e-6);
        EXPECT_EQ (instance->valueToText (id, *readBack), c.text);
    }

    // Changes the host made itself never come back as product changes.
    instance->pump (0);
    // The main-thread work runs first, so a change it reports late would still be among the output
    // events read after the flush.
    ASSERT_TRUE (instance->flushParams());
    EXPECT_TRUE (instance->takeOutputEvents().empty());
    EXPECT_TRUE (test::pluginMisbehaviour (*instance).empty());
}

TEST (ClapParams, EventsInABlockApplyInTimeOrder)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->activate (48000.0, 1, 256));

    const auto tone = test::idOf (*instance, "Tone");
    const auto mode = test::idOf (*instance, "Mode");

    // Input and output are the same buffers, so the second block processes what the first one
    // wrote. The samples are not checked, only the parameter values.
    std::vector<float> left (256, 0.25f), right (256, -0.25f);
    float* channels[] = { left.data(), right.data() };

    // Queued out of order; the host sorts by time, the last in time wins.
    instance->addParamValue (200, tone, 0.75);
    // By time the order is Mode 1.0 at 0, Tone 0.125 at 17, Tone 0.75 at 200 and Mode 0.0 at 255,
    // the block's last frame. Tone ends at 0.75 and Mode at 0.0; applied in the order queued they
    // would end at 0.125 and 1.0.
    instance->addParamValue (17, tone, 0.125);
    instance->addParamValue (255, mode, 0.0);
    instance->addParamValue (0, mode, 1.0);
    ASSERT_EQ (instance->process (channels, 2, channels, 2, 256), CLAP_PROCESS_CONTINUE);

    EXPECT_NEAR (instance->getParamValue (tone).value_or (-1.0), 0.75, 1e-6);
    EXPECT_EQ (instance->getParamValue (mode), 0.0);

    // Events past the block's end and in an empty block still apply.
    instance->addParamValue (300, tone, 0.5);
    ASSERT_EQ (instance->process (channels, 2, channels, 2, 256), CLAP_PROCESS_CONTINUE);
    EXPECT_NEAR (instance->getParamValue (tone).value_or (-1.0), 0.5, 1e-6);

    // With no frames there is no sample to reach, so code that applies events only while stepping
    // through samples would lose this one.
    instance->addParamValue (0, tone, 0.25);
    ASSERT_EQ (instance->process (channels, 2, channels, 2, 0), CLAP_PROCESS_CONTINUE);
    EXPECT_NEAR (instance->getParamValue (tone).value_or (-1.0), 0.25, 1e-6);

    EXPECT_TRUE (instance->takeOutputEvents().empty());
    EXPECT_TRUE (test::pluginMisbehaviour (*instance).empty());
}

TEST (ClapParams, IgnoresEventsOutsideTheCoreSpace)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);
    const auto tone = test::idOf (*instance, "Tone");
    const auto before = instance->getParamValue (tone);

    // The header's fields are size, time, space, type and flags. Space 1 is not the core space,
    // which is 0; the rest is a well-formed value change for Tone, so the space alone is the
    // reason to ignore it. The size covers the whole event, not just the header.
    clap_event_param_value_t foreign {};
    foreign.header = { sizeof (foreign), 0, 1, CLAP_EVENT_PARAM_VALUE, 0 };
    foreign.param_id = tone;
    // In CLAP -1 is the wildcard: the event targets no single note, port, channel or key but the
    // parameter as a whole.
    foreign.note_id = -1;
    foreign.port_index = foreign.channel = foreign.key = -1;
    foreign.value = 0.9;

    // Through flush (inactive) ...
    instance->addRawEvent (foreign.header);
    ASSERT_TRUE (instance->flushParams());
    EXPECT_EQ (instance->getParamValue (tone), before);

    // ... and through process.
    ASSERT_TRUE (instance->activate (44100.0, 1, 64));
    std::vector<float> left (64), right (64);
    float* channels[] = { left.data(), right.data() };
    // Frame 10 lies inside the 64-frame block, so the event is not passed over for its time.
    foreign.header.time = 10;
    instance->addRawEvent (foreign.header);
    ASSERT_EQ (instance->process (channels, 2, channels, 2, 64), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (instance->getParamValue (tone), before);
}
