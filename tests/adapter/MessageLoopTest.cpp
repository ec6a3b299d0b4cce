#include "AdapterTestSupport.h"

#include <poll.h>

using namespace corvex;

namespace
{
// True when one of the registered fds has input that nobody has read.
bool anyFdReadable (const std::vector<host::FdInfo>& fds)
{
    std::vector<pollfd> polled;
    for (const auto& fd : fds)
        polled.push_back ({ fd.fd, POLLIN, 0 });
    return ::poll (polled.data(), (nfds_t) polled.size(), 0) > 0;
}

void expectProcesses (host::PluginInstance& instance)
{
    ASSERT_TRUE (instance.activate (48000.0, 1, 128));
    std::vector<float> left (128, 0.5f), right (128, 0.5f);
    float* channels[] = { left.data(), right.data() };
    EXPECT_EQ (instance.process (channels, 2, channels, 2, 128), CLAP_PROCESS_CONTINUE);
}
} // namespace

// A host learns of the plug-in's timer and fd support only after init: the
// plug-in asks for a callback there and registers in on_main_thread. State
// and parameters need no message loop, so they work before it.
TEST (ClapMessageLoop, RegistersTheTimerAndJuceFdsAfterInitAndRemovesThemOnDestroy)
{
    for (const bool strict : { true, false })
    {
        SCOPED_TRACE (strict ? "host refusing registration inside init" : "lenient host");
        host::HostOptions options;
        options.refuseTimersAndFdsInInit = strict;
        auto instance = test::createCorvex (options);
        ASSERT_NE (instance, nullptr);

        EXPECT_TRUE (instance->getRegisteredTimers().empty());
        EXPECT_TRUE (instance->getRegisteredFds().empty());
        EXPECT_GE (instance->getRequests().callback, 1);

        const auto tone = test::idOf (*instance, "Tone");
        ASSERT_TRUE (instance->setParamValue (tone, 0.25));
        std::vector<uint8_t> state;
        ASSERT_TRUE (instance->saveState (state));
        ASSERT_TRUE (instance->setParamValue (tone, 0.75));
        ASSERT_TRUE (instance->loadState (state));
        EXPECT_NEAR (instance->getParamValue (tone).value_or (-1.0), 0.25, 1e-6);

        instance->pump (0);
        const auto timers = instance->getRegisteredTimers();
        ASSERT_EQ (timers.size(), 1u);
        EXPECT_EQ (timers[0].periodMs, 20u);

        // At least JUCE's message queue; the X11 connection joins with a window.
        const auto fds = instance->getRegisteredFds();
        ASSERT_FALSE (fds.empty());
        for (const auto& fd : fds)
            EXPECT_NE (fd.flags & CLAP_POSIX_FD_READ, 0u) << "fd " << fd.fd;
        // What was posted before the host drove the loop has been dispatched.
        EXPECT_FALSE (anyFdReadable (fds));

        EXPECT_EQ (instance->fireTimers(), 1);
        instance->pump (0);
        EXPECT_EQ (instance->getRegisteredTimers().size(), 1u);

        instance->destroy();
        EXPECT_TRUE (test::pluginMisbehaviour (*instance).empty());
    }
}

TEST (ClapMessageLoop, ConnectsOnActivateWhenTheHostNeverCallsBack)
{
    host::HostOptions options;
    options.refuseTimersAndFdsInInit = true;
    auto instance = test::createCorvex (options);
    ASSERT_NE (instance, nullptr);

    expectProcesses (*instance);
    EXPECT_EQ (instance->getRegisteredTimers().size(), 1u);
    EXPECT_FALSE (instance->getRegisteredFds().empty());

    instance->pump (0);
    EXPECT_EQ (instance->getRegisteredTimers().size(), 1u);
    instance->destroy();
    EXPECT_TRUE (test::pluginMisbehaviour (*instance).empty());
}

TEST (ClapMessageLoop, WorksWithoutTimerOrFdSupport)
{
    host::HostOptions options;
    options.offerTimerSupport = false;
    options.offerPosixFdSupport = false;
    auto instance = test::createCorvex (options);
    ASSERT_NE (instance, nullptr);
    instance->pump (0);
    EXPECT_TRUE (instance->getRegisteredTimers().empty());
    EXPECT_TRUE (instance->getRegisteredFds().empty());

    expectProcesses (*instance);
    EXPECT_TRUE (test::pluginMisbehaviour (*instance).empty());
}

// JUCE is set up with the first instance and shut down with the last one;
// instances in between share it and may go in any order.
TEST (ClapMessageLoop, InstancesShareJuceAndOutliveEachOther)
{
    auto first = test::createCorvex();
    auto second = test::createCorvex();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    first->pump (0);
    second->pump (0);

    first->destroy();
    EXPECT_EQ (second->fireTimers(), 1);
    EXPECT_FALSE (second->getRegisteredFds().empty());
    expectProcesses (*second);
    second->destroy();

    auto third = test::createCorvex();
    ASSERT_NE (third, nullptr);
    third->pump (0);
    EXPECT_EQ (third->getRegisteredTimers().size(), 1u);
    EXPECT_FALSE (third->getRegisteredFds().empty());

    for (auto* instance : { first.get(), second.get(), third.get() })
        EXPECT_TRUE (instance->getThreadViolations().empty());
}
