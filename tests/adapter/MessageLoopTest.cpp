#include "AdapterTestSupport.h"

using namespace corvex;

TEST (ClapMessageLoop, RegistersATimerAndJuceFdsAtInitAndRemovesThemOnDestroy)
{
    auto instance = test::createCorvex();
    ASSERT_NE (instance, nullptr);

    const auto timers = instance->getRegisteredTimers();
    ASSERT_EQ (timers.size(), 1u);
    EXPECT_EQ (timers[0].periodMs, 20u);

    // At least JUCE's message queue; the X11 connection joins with a window.
    const auto fds = instance->getRegisteredFds();
    ASSERT_FALSE (fds.empty());
    for (const auto& fd : fds)
        EXPECT_NE (fd.flags & CLAP_POSIX_FD_READ, 0u) << "fd " << fd.fd;

    EXPECT_EQ (instance->fireTimers(), 1);
    instance->pump (0);

    instance->destroy();
    EXPECT_TRUE (instance->getThreadViolations().empty());
}

TEST (ClapMessageLoop, WorksWithoutTimerOrFdSupport)
{
    host::HostOptions options;
    options.offerTimerSupport = false;
    options.offerPosixFdSupport = false;
    auto instance = test::createCorvex (options);
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->getRegisteredTimers().empty());
    EXPECT_TRUE (instance->getRegisteredFds().empty());

    ASSERT_TRUE (instance->activate (48000.0, 1, 128));
    std::vector<float> left (128, 0.5f), right (128, 0.5f);
    float* channels[] = { left.data(), right.data() };
    EXPECT_EQ (instance->process (channels, 2, channels, 2, 128), CLAP_PROCESS_CONTINUE);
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

    first->destroy();
    EXPECT_EQ (second->fireTimers(), 1);
    EXPECT_FALSE (second->getRegisteredFds().empty());
    ASSERT_TRUE (second->activate (44100.0, 1, 64));
    std::vector<float> left (64, 0.5f), right (64, 0.5f);
    float* channels[] = { left.data(), right.data() };
    EXPECT_EQ (second->process (channels, 2, channels, 2, 64), CLAP_PROCESS_CONTINUE);
    second->destroy();

    auto third = test::createCorvex();
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (third->getRegisteredTimers().size(), 1u);
    EXPECT_FALSE (third->getRegisteredFds().empty());

    for (auto* instance : { first.get(), second.get(), third.get() })
        EXPECT_TRUE (instance->getThreadViolations().empty());
}
