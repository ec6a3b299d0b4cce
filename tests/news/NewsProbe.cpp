// The host side of the unload tests, a program without JUCE:
//
//   corvex-news-probe <module> <endpoint> destroy <seconds to wait after>
//       opens one fetcher, prints "open", waits for a line on stdin, destroys
//       it, unloads the module, prints "destroy-ms <t> dlclose-ms <t>
//       unloaded yes|no", waits and returns 0: a crash after the unload shows
//       as a signal.
//   corvex-news-probe <module> <endpoint> exit <milliseconds>
//       opens one fetcher and calls exit() that much later, destroying nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}
}

int main (int argc, char** argv)
{
    if (argc != 5)
        return 2;

    void* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);

    if (module == nullptr)
    {
        std::fprintf (stderr, "%s\n", dlerror());
        return 3;
    }

    auto open = reinterpret_cast<void* (*) (const char*)> (dlsym (module, "corvex_news_open"));
    auto close = reinterpret_cast<void (*) (void*)> (dlsym (module, "corvex_news_close"));

    if (open == nullptr || close == nullptr)
        return 4;

    void* fetcher = open (argv[2]);

    if (std::strcmp (argv[3], "exit") == 0)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (std::atoi (argv[4])));
        std::exit (0);
    }

    std::printf ("open\n");
    std::fflush (stdout);

    char line[64];

    if (std::fgets (line, sizeof (line), stdin) == nullptr)
        return 5;

    const auto destroyStart = Clock::now();
    close (fetcher);
    const auto destroyed = millisecondsSince (destroyStart);

    const auto unloadStart = Clock::now();
    dlclose (module);
    const auto unloaded = millisecondsSince (unloadStart);
    const bool gone = dlopen (argv[1], RTLD_NOW | RTLD_NOLOAD) == nullptr;

    std::printf ("destroy-ms %.1f dlclose-ms %.1f unloaded %s\n", destroyed, unloaded, gone ? "yes" : "no");
    std::fflush (stdout);

    std::this_thread::sleep_for (std::chrono::seconds (std::atoi (argv[4])));
    return 0;
}
