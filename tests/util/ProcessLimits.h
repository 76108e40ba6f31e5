// SPDX-License-Identifier: MIT
#pragma once

// Running a step of a test as an ordinary user, or with a limit on the size of written files.

#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

// Runs the action with the file-system permissions of an ordinary user: root passes every
// permission check, so a folder or file without permission would stop nothing otherwise.
template <typename Action>
void AsOrdinaryUser(Action action)
{
    const uid_t previous = setfsuid(geteuid() == 0 ? 65534 : geteuid());
    action();
    setfsuid(previous);
}

// Runs the action with written files limited to the given size; SIGXFSZ is ignored, so a
// write past the limit fails with EFBIG. False when the limit could not be set.
template <typename Action>
bool WithFileSizeLimit(rlim_t bytes, Action action)
{
    rlimit previous{};
    if (getrlimit(RLIMIT_FSIZE, &previous) != 0)
        return false;
    rlimit limit = previous;
    limit.rlim_cur = bytes;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const bool set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (set)
        action();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    return set;
}
