// SPDX-License-Identifier: MIT
// Preloaded into pelk-batch by a test: makes fchmod fail as it does on file systems that
// keep no permissions (vfat, some FUSE mounts).

#include <cerrno>
#include <sys/stat.h>

extern "C" int fchmod(int, mode_t)
{
    errno = EPERM;
    return -1;
}
