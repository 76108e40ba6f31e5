// SPDX-License-Identifier: MIT
// Preloaded into a program under test (LD_PRELOAD): appends to the file that
// PELK_FILE_CALL_LOG names one line for each call that decides what a power cut or another
// user could see of a replaced file, and passes the call on unchanged:
//
//   create<TAB>MODE<TAB>excl|-<TAB>PATH   an open that may create PATH, with its mode (octal)
//   write<TAB>PATH                        a write to a regular file
//   fsync<TAB>PATH, fdatasync<TAB>PATH    what the descriptor synced is (a file or a folder)
//   rename<TAB>FROM<TAB>TO
//
// Paths are absolute, descriptors' as the system names them (/proc/self/fd). Linux only.

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// RTLD_NEXT finds the next definition after this library, so each wrapper can pass its call on to
// the real function.
template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using WriteFunction = ssize_t (*)(int, const void*, size_t);

// The log, opened on first use by the C library's own open.
int LogDescriptor()
{
    // The static is set up once, on first use. The real open is used so that opening the log is
    // not itself recorded. If the variable is unset, the result is -1 and nothing is logged.
    static const int descriptor = [] {
        const char* path = std::getenv("PELK_FILE_CALL_LOG");
        if (path == nullptr)
            return -1;
        const auto open = Next<int (*)(const char*, int, ...)>("open");
        // O_APPEND puts each line at the current end, even when several processes share the log.
        // O_CLOEXEC keeps the log descriptor out of programs started with exec.
        return open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }();
    return descriptor;
}

// Appends one line in a single write, keeping errno as the recorded call left it.
void Record(const std::string& line)
{
    const int savedError = errno;
    // The real write is called here, so logging never passes through this file's write wrapper.
    static const auto write = Next<WriteFunction>("write");
    const std::string text = line + "\n";
    if (LogDescriptor() >= 0)
        (void)!write(LogDescriptor(), text.data(), text.size());
    errno = savedError;
}

std::string CurrentFolder()
{
    char buffer[4096];
    // The result is "?" if the current folder cannot be read or does not fit in the buffer.
    return getcwd(buffer, sizeof buffer) ? buffer : "?";
}

std::string DescriptorPath(int descriptor)
{
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    // readlink does not add a terminating NUL, so the returned length bounds the string.
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : "?";
}

std::string Absolute(int folder, const char* path)
{
    if (path[0] == '/')
        return path;
    // For example, openat on a descriptor for /tmp/a with "b" is logged as "/tmp/a/b"; AT_FDCWD
    // uses the current folder instead.
    return (folder == AT_FDCWD ? CurrentFolder() : DescriptorPath(folder)) + "/" + path;
}

bool IsRegular(int descriptor)
{
    struct stat status {};
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

bool Creates(int flags)
{
#ifdef O_TMPFILE
    // O_TMPFILE includes the O_DIRECTORY bit, so all of its bits must match; checking any one bit
    // would also match a plain O_DIRECTORY open.
    if ((flags & O_TMPFILE) == O_TMPFILE)
        return true;
#endif
    return (flags & O_CREAT) != 0;
}

void RecordCreate(int folder, const char* path, int flags, mode_t mode)
{
    if (!Creates(flags))
        return;
    char octal[16];
    // The mode is printed as four octal digits, for example 0600 as "0600".
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
    Record(std::string("create\t") + octal + "\t" + ((flags & O_EXCL) ? "excl" : "-") + "\t" + Absolute(folder, path));
}

mode_t ModeArgument(int flags, va_list arguments)
{
    // The mode is read only when the flags say one was passed, because reading an absent variadic
    // argument is undefined. It is read as int because of default argument promotion.
    return Creates(flags) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    RecordCreate(AT_FDCWD, path, flags, mode);
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    // The mode is passed on even when it is 0; open ignores it without O_CREAT or O_TMPFILE.
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    RecordCreate(AT_FDCWD, path, flags, mode);
    static const auto next = Next<int (*)(const char*, int, ...)>("open64");
    return next(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    RecordCreate(folder, path, flags, mode);
    static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
    return next(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    RecordCreate(folder, path, flags, mode);
    static const auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
    return next(folder, path, flags, mode);
}

ssize_t write(int descriptor, const void* bytes, size_t count)
{
    // Only regular files are logged, so output to terminals and pipes is skipped, and so is the
    // log's own descriptor.
    if (descriptor != LogDescriptor() && IsRegular(descriptor))
        Record("write\t" + DescriptorPath(descriptor));
    static const auto next = Next<WriteFunction>("write");
    return next(descriptor, bytes, count);
}

ssize_t pwrite(int descriptor, const void* bytes, size_t count, off_t offset)
{
    if (IsRegular(descriptor))
        Record("write\t" + DescriptorPath(descriptor));
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return next(descriptor, bytes, count, offset);
}

ssize_t pwrite64(int descriptor, const void* bytes, size_t count, off64_t offset)
{
    if (IsRegular(descriptor))
        Record("write\t" + DescriptorPath(descriptor));
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return next(descriptor, bytes, count, offset);
}

int fsync(int descriptor)
{
    // Every sync is logged whether the descriptor is a file or a folder; the logged path shows
    // which.
    Record("fsync\t" + DescriptorPath(descriptor));
    static const auto next = Next<int (*)(int)>("fsync");
    return next(descriptor);
}

int fdatasync(int descriptor)
{
    Record("fdatasync\t" + DescriptorPath(descriptor));
    static const auto next = Next<int (*)(int)>("fdatasync");
    return next(descriptor);
}

int rename(const char* from, const char* to)
{
    // Relative names are made absolute against the current folder at the time of the call.
    Record("rename\t" + Absolute(AT_FDCWD, from) + "\t" + Absolute(AT_FDCWD, to));
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    Record("rename\t" + Absolute(fromFolder, from) + "\t" + Absolute(toFolder, to));
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    return next(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    // The flags are passed on unchanged, but they are not logged.
    Record("rename\t" + Absolute(fromFolder, from) + "\t" + Absolute(toFolder, to));
    static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return next(fromFolder, from, toFolder, to, flags);
}

}  // extern "C"
