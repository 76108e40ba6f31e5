// SPDX-License-Identifier: MIT
#pragma once

// Running a step of a test with an ordinary user's file permissions. (A step under a limit
// on the size of written files runs in a child process: tests/util/ChildProcess.h.)

#include <sys/fsuid.h>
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
