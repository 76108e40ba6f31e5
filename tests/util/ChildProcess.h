// SPDX-License-Identifier: MIT
#pragma once

// Runs a step of a test in a child process: as another user where the test runs as root
// (as in CI), so that the system's rules for other users (sticky folders, ownership,
// permissions) hold as they would for a real second user; and with whatever the step does
// to its process (a changed user, a size limit, a signal that ends it) kept in the child.
// The step returns a report of what it saw, which the test then checks.

#include <cerrno>
#include <csignal>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Two ordinary users, neither the test's own: the one who writes, and a stranger.
inline constexpr uid_t WritingUser = 65534;
inline constexpr uid_t OtherUser = 65533;

// Only root can act as another user or give a file to one.
inline bool CanActAsOtherUsers()
{
    return geteuid() == 0;
}

// The user a step that needs an ordinary user's permissions runs as: the writing user under
// root, else the test's own user.
inline uid_t OrdinaryUser()
{
    return CanActAsOtherUsers() ? WritingUser : geteuid();
}

// qemu-user, which runs the tests of the cross builds, hangs in a child after fork; such
// a build defines PELK_NO_CHILD_PROCESSES and skips the steps that need one.
inline bool CanRunChildProcesses()
{
#ifdef PELK_NO_CHILD_PROCESSES
    return false;
#else
    return true;
#endif
}

struct ChildOutcome {
    bool Exited = false;  // it ended normally, not by a signal
    int Status = -1;      // its exit status, or the signal that ended it
    std::string Report;   // what the step returned

    bool Succeeded() const { return Exited && Status == 0; }
};

struct ChildSettings {
    std::optional<uid_t> User;                // run as this user (and its group of the same number)
    std::optional<rlim_t> FileSizeLimit;      // with SIGXFSZ at its default action
};

inline ChildOutcome RunInChild(const std::function<std::string()>& step, const ChildSettings& settings = {})
{
    ChildOutcome outcome;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return outcome;
    const pid_t child = fork();
    if (child < 0)
        return outcome;
    if (child == 0) {
        close(ends[0]);
        // Out of the way of the descriptors a step may set up for itself.
        const int reportTo = fcntl(ends[1], F_DUPFD_CLOEXEC, 200);
        close(ends[1]);
        if (settings.User && *settings.User != geteuid()) {
            const uid_t user = *settings.User;
            if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0)
                _exit(125);
        }
        if (settings.FileSizeLimit) {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{*settings.FileSizeLimit, *settings.FileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(126);
        }
        std::string report;
        try {
            report = step();
        } catch (const std::exception& error) {
            report = std::string("exception: ") + error.what();
        }
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t written = write(reportTo, report.data() + done, report.size() - done);
            if (written <= 0)
                _exit(127);
            done += static_cast<std::size_t>(written);
        }
        _exit(0);
    }
    close(ends[1]);
    char buffer[4096];
    for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        outcome.Report.append(buffer, static_cast<std::size_t>(count));
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.Exited = WIFEXITED(status);
    outcome.Status = outcome.Exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return outcome;
}
