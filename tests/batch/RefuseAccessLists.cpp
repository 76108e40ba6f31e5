// SPDX-License-Identifier: MIT
// Preloaded into pelk-batch by a test: access control lists cannot be set, as on file
// systems that keep none (some FUSE mounts).

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <sys/xattr.h>

extern "C" int fsetxattr(int descriptor, const char* name, const void* value, std::size_t size, int flags)
{
    if (std::strncmp(name, "system.posix_acl", 16) == 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    using Real = int (*)(int, const char*, const void*, std::size_t, int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsetxattr"));
    return real(descriptor, name, value, size, flags);
}
