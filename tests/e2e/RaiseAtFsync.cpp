// SPDX-License-Identifier: MIT
// Preloaded into the program by a test: the signal named by PELK_TEST_SIGNAL_AT_FSYNC comes
// at the moment the writer syncs a temporary file, as a logout or kill might in the middle
// of a write.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

extern "C" int fsync(int descriptor)
{
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char target[4096];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    const char* signalNumber = std::getenv("PELK_TEST_SIGNAL_AT_FSYNC");
    if (length > 0 && signalNumber != nullptr) {
        target[length] = '\0';
        if (std::strstr(target, ".tmp-") != nullptr)
            raise(std::atoi(signalNumber));
    }
    return real(descriptor);
}
