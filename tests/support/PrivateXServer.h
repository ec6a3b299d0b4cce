#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace corvex::test
{
/** An Xvfb of the process's own, stopped when the process ends (or when this
    object goes). Tests whose windows need the keyboard focus, or whose menus
    must stay open, run on it, so that tests beside them on a shared display
    cannot take the focus away. Free of JUCE: the plug-in suites use it too. */
class PrivateXServer
{
public:
    PrivateXServer()
    {
        int report[2];
        if (pipe2 (report, O_CLOEXEC) != 0)
            return;

        // Everything the child uses is made before fork: it may only make
        // async-signal-safe calls until exec.
        const char* arguments[] = { "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr };
        const auto parent = getpid();
        server = fork();

        if (server == 0)
            runServer (arguments, parent, report[1]);

        close (report[1]);

        if (server > 0)
            display = readDisplayName (report[0]);

        close (report[0]);

        if (display.empty())
            stop();
    }

    ~PrivateXServer()   { stop(); }

    const std::string& getDisplayName() const   { return display; }

private:
    [[noreturn]] static void runServer (const char* const* arguments, pid_t parent, int reportFd)
    {
        // A test that crashes or is killed on a time-out leaves no server behind.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit (1);

        const int devNull = open ("/dev/null", O_RDWR);
        for (int fd : { 0, 1, 2 })
            dup2 (devNull, fd);

        // The display number goes to fd 3; no other descriptor of the test goes along.
        if (reportFd == 3)
            fcntl (3, F_SETFD, 0);
        else
            dup2 (reportFd, 3);

        close_range (4, ~0u, 0);
        execvp (arguments[0], const_cast<char* const*> (arguments));
        _exit (127);
    }

    // Xvfb writes its display number once it takes connections; no Xvfb,
    // or one that fails, closes the pipe without it.
    static std::string readDisplayName (int fd)
    {
        std::string number;

        for (pollfd wait { fd, POLLIN, 0 }; poll (&wait, 1, 10000) > 0;)
        {
            char c = 0;
            if (read (fd, &c, 1) != 1)
                return {};
            if (c == '\n')
                return number.empty() ? std::string() : ":" + number;
            number += c;
        }

        return {};
    }

    void stop()
    {
        // A forked child of the test (a death test) ends without stopping it.
        if (server > 0 && getpid() == owner)
        {
            kill (server, SIGTERM);
            waitpid (server, nullptr, 0);
        }

        server = -1;
    }

    const pid_t owner = getpid();
    pid_t server = -1;
    std::string display;
};}
