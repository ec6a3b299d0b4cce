// The news download against a host that destroys, unloads or exits while the
// network stalls. The fetcher runs inside a module that a small program
// without JUCE (corvex-news-probe) loads and unloads, as a host does with the
// plug-in file; a crash there shows as the probe's signal.
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

#include "kit/PluginNotifications.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using corvex::test::waitFor;

namespace
{
/** One run of the probe, with its stdin and stdout on pipes. */
class ProbeRun
{
public:
    ProbeRun (const juce::StringArray& arguments, const juce::StringArray& extraEnvironment = {})
    {
        int toChild[2], fromChild[2];

        if (::pipe (toChild) != 0 || ::pipe (fromChild) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2 (&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose (&actions, toChild[1]);
        posix_spawn_file_actions_addclose (&actions, fromChild[0]);

        std::vector<std::string> argumentTexts { CORVEX_NEWS_PROBE, CORVEX_NEWS_MODULE };

        for (auto& a : arguments)
            argumentTexts.push_back (a.toStdString());

        std::vector<std::string> environmentTexts;

        for (auto** e = environ; *e != nullptr; ++e)
            environmentTexts.push_back (*e);

        for (auto& e : extraEnvironment)
            environmentTexts.push_back (e.toStdString());

        auto pointers = [] (std::vector<std::string>& texts)
        {
            std::vector<char*> result;

            for (auto& t : texts)
                result.push_back (t.data());

            result.push_back (nullptr);
            return result;
        };

        auto argv = pointers (argumentTexts), envp = pointers (environmentTexts);

        if (posix_spawn (&pid, CORVEX_NEWS_PROBE, &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&actions);
        ::close (toChild[0]);
        ::close (fromChild[1]);
        input = toChild[1];
        output = fromChild[0];
    }

    ~ProbeRun()
    {
        if (pid > 0 && ! finished)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }

        ::close (input);
        ::close (output);
    }

    bool started() const { return pid > 0; }

    /** The next line the probe prints, or empty after the time-out. */
    juce::String readLine (int timeoutMilliseconds = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (! pending.contains ("\n") && juce::Time::getMillisecondCounter() < end)
        {
            pollfd p { output, POLLIN, 0 };

            if (::poll (&p, 1, 50) != 1)
                continue;

            char buffer[256];
            const auto n = ::read (output, buffer, sizeof (buffer));

            if (n <= 0)
                break;

            pending += juce::String::fromUTF8 (buffer, (int) n);
        }

        const auto line = pending.upToFirstOccurrenceOf ("\n", false, false);
        pending = pending.fromFirstOccurrenceOf ("\n", false, false);
        return line;
    }

    void writeLine (const char* text)
    {
        [[maybe_unused]] const auto written = ::write (input, text, std::strlen (text));
    }

    /** The raw wait status once the probe ended, or -1 after the time-out. */
    int waitForExit (int timeoutMilliseconds = 20000)
    {
        int status = 0;
        const bool ended = waitFor ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, timeoutMilliseconds);
        finished = ended;
        return ended ? status : -1;
    }

private:
    pid_t pid = -1;
    int input = -1, output = -1;
    bool finished = false;
    juce::String pending;
};

juce::String describe (int status)
{
    if (status == -1)
        return "still running";

    if (WIFSIGNALED (status))
        return "killed by signal " + juce::String (WTERMSIG (status));

    return "exit code " + juce::String (WEXITSTATUS (status));
}

/** A home with the news switched on, for the probe to inherit. */
struct NewsHome
{
    NewsHome()
    {
        quartz::SettingsStore ("Corvex", "Harborline").setMakerInt (quartz::PluginNotifications::switchKey, 1, true);
    }

    corvex::test::ScopedTemporaryHome home { corvex::test::HomeContents::empty };
};

enum class Stall { fullAcceptQueue, neverAnswers, dripsAByteASecond, nameLookup };

struct StallCase
{
    const char* name;
    Stall stall;
};

std::ostream& operator<< (std::ostream& s, const StallCase& c) { return s << c.name; }

struct UnloadDuringStall : public ::testing::TestWithParam<StallCase> {};

constexpr const char* stalledHostName = "stalled.news.test";
constexpr int lookupStallSeconds = 3;
// Past every stall: the 3 s connect and low-speed time-outs, the lookup's sleep.
constexpr int secondsToWaitAfterUnload = 4;
constexpr double destroyBoundMilliseconds = 100.0;
} // namespace

// Destroying the fetcher and unloading its library at once while the
// network stalls; then the stall ends with nothing of ours left to run.
TEST_P (UnloadDuringStall, DestroyAndUnloadReturnAtOnceAndNothingCrashesLater)
{
    NewsHome newsHome;
    corvex::test::LoopbackHttpServer server;
    std::unique_ptr<corvex::test::StalledConnectListener> fullQueue;
    juce::String endpoint = server.getEndpoint();
    juce::StringArray environment;
    const auto marker = newsHome.home.getHome().getChildFile ("lookup-started");

    switch (GetParam().stall)
    {
        case Stall::fullAcceptQueue:
            fullQueue = std::make_unique<corvex::test::StalledConnectListener>();
            endpoint = fullQueue->getEndpoint();
            break;
        case Stall::neverAnswers:       server.stall(); break;
        case Stall::dripsAByteASecond:  server.drip(); break;
        case Stall::nameLookup:
            endpoint = endpoint.replace ("127.0.0.1", stalledHostName);
            environment.add ("LD_PRELOAD=" CORVEX_STALLED_LOOKUP);
            environment.add ("CORVEX_STALL_MARKER=" + marker.getFullPathName());
            environment.add ("CORVEX_STALL_SECONDS=" + juce::String (lookupStallSeconds));
            break;
    }

    ProbeRun probe ({ endpoint, "destroy", juce::String (secondsToWaitAfterUnload) }, environment);
    ASSERT_TRUE (probe.started());
    ASSERT_EQ (probe.readLine(), "open");

    // Destroy once the stall has begun: a connect in the full queue cannot be
    // seen from here, so that one gets a moment to start.
    switch (GetParam().stall)
    {
        case Stall::fullAcceptQueue:    juce::Thread::sleep (1500); break;
        case Stall::neverAnswers:       ASSERT_TRUE (waitFor ([&] { return server.getLastRequestLine().isNotEmpty(); })); break;
        case Stall::dripsAByteASecond:  ASSERT_TRUE (waitFor ([&] { return server.getDrippedBytes() > 0; })); break;
        case Stall::nameLookup:         ASSERT_TRUE (waitFor ([&] { return marker.exists(); })); break;
    }

    probe.writeLine ("go\n");
    const auto times = probe.readLine (15000);
    const auto status = probe.waitForExit();

    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << describe (status) << " after '" << times << "'";

    const auto words = juce::StringArray::fromTokens (times, " ", {});
    ASSERT_EQ (words.size(), 6) << "no times: '" << times << "'";
    EXPECT_LT (words[1].getDoubleValue(), destroyBoundMilliseconds) << times;
    EXPECT_LT (words[3].getDoubleValue(), destroyBoundMilliseconds) << times;
    EXPECT_EQ (words[5], "yes") << "the module stayed loaded, so the test shows nothing";
    std::cout << GetParam().name << ": " << times << std::endl;
}

INSTANTIATE_TEST_SUITE_P (Stalls, UnloadDuringStall,
                          ::testing::Values (StallCase { "fullAcceptQueue", Stall::fullAcceptQueue },
                                             StallCase { "neverAnswers", Stall::neverAnswers },
                                             StallCase { "dripsAByteASecond", Stall::dripsAByteASecond },
                                             StallCase { "nameLookup", Stall::nameLookup }),
                          [] (const auto& info) { return std::string (info.param.name); });

// A scanner or a crash handler exits without destroying anything, at any
// moment after creating an instance whose editor opened: while the download
// is being set up, while the server stalls, as the reply is taken.
TEST (NewsHostExit, ExitingWithoutDestroyingNeverCrashes)
{
    NewsHome newsHome;

    for (const bool serverAnswers : { false, true })
    {
        corvex::test::LoopbackHttpServer server;

        if (serverAnswers)
            server.answer (200, "<HarborlineNews version=\"9.0\" kind=\"update\"/>");
        else
            server.stall();

        for (const int milliseconds : { 0, 1, 2, 3, 5, 8, 13, 20, 50, 200 })
        {
            for (int run = 0; run < 10; ++run)
            {
                ProbeRun probe ({ server.getEndpoint(), "exit", juce::String (milliseconds) });
                ASSERT_TRUE (probe.started());
                const auto status = probe.waitForExit();
                EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0)
                    << "exit " << milliseconds << " ms after creating, " << (serverAnswers ? "server answering: " : "server stalled: ")
                    << describe (status);
            }
        }
    }
}
