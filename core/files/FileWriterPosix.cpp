// SPDX-License-Identifier: MIT
// The file writer's POSIX half: Linux (also under qemu and emscripten) and Unix systems.
#include "core/files/FileWriter.h"
#include "core/files/FileWriterPlatform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/fsuid.h>
#endif
#ifdef PELK_HAVE_ACL
#include <acl/libacl.h>
#include <sys/acl.h>
#endif

namespace WriterPlatform {

namespace {

// The temporary file of the write in progress, for the signal handler: its folder and name
// copied into storage of their own before the mark is armed, so that the handler reads
// nothing that the program may be changing and only has to unlink it.
struct SignalMark {
    int Folder = -1;
    char Name[1024] = {};
    char Path[4096] = {};  // for the message, cut where it is longer
};
SignalMark signalMark;
std::atomic<bool> signalMarkArmed{false};

#ifdef NSIG
constexpr int SignalCount = NSIG;
#else
constexpr int SignalCount = 65;
#endif

// The signals whose default action ends the program and that come from outside (kill, the
// terminal, a timer, a limit): a hold (SignalsHeld) puts them off.
const int OutsideSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef __linux__
    SIGSTKFLT, SIGIO, SIGPWR,
#endif
};
// ... and those of a fault in the program itself, which no hold can put off.
const int FaultSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

bool IsFault(int signalNumber)
{
    return std::find(std::begin(FaultSignals), std::end(FaultSignals), signalNumber) != std::end(FaultSignals);
}

// Every signal whose default action ends the program (SIGKILL and SIGSTOP aside, which
// cannot be caught), the real-time ones included.
template <typename Action>
void ForEachEndingSignal(Action action)
{
    for (int signalNumber : OutsideSignals)
        action(signalNumber);
    for (int signalNumber : FaultSignals)
        action(signalNumber);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX && signalNumber < SignalCount; ++signalNumber)
        action(signalNumber);
#endif
}

bool IsOutsideSignal(int signalNumber)
{
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    if (signalNumber >= SIGRTMIN && signalNumber <= SIGRTMAX)
        return true;
#endif
    return std::find(std::begin(OutsideSignals), std::end(OutsideSignals), signalNumber) != std::end(OutsideSignals);
}

// What each signal did before the handler was installed: after the cleanup it does that.
struct sigaction previousActions[SignalCount];

// Holds in force (SignalsHeld), and a signal from outside that came meanwhile.
std::atomic<int> holdDepth{0};
std::atomic<int> deferredSignal{0};

extern "C" void RemoveTemporaryFileAndEnd(int signalNumber)
{
    if (holdDepth.load() > 0 && !IsFault(signalNumber)) {
        // Another thread, which the hold's mask does not cover: the signal waits for the
        // hold's end.
        deferredSignal.store(signalNumber);
        return;
    }
    const int savedError = errno;
    if (signalMarkArmed.exchange(false)) {
        const int removed = signalMark.Folder >= 0 ? unlinkat(signalMark.Folder, signalMark.Name, 0)
                                                   : unlink(signalMark.Path);
        if (removed != 0 && errno != ENOENT) {
            // Only async-signal-safe calls here.
            static const char before[] = "The temporary file ";
            static const char after[] = " could not be removed.\n";
            (void)!write(STDERR_FILENO, before, sizeof before - 1);
            (void)!write(STDERR_FILENO, signalMark.Path, std::strlen(signalMark.Path));
            (void)!write(STDERR_FILENO, after, sizeof after - 1);
        }
    }
    // The signal then takes the course it had before: it is blocked while this handler
    // runs, so it comes again as soon as the handler returns.
    sigaction(signalNumber, &previousActions[signalNumber], nullptr);
    raise(signalNumber);
    errno = savedError;
}

// Closed standard descriptors that OpenStandardDescriptors put the null device on.
int closedAtStart = 0;

// A write past the file-size limit makes the system send SIGXFSZ, whose default action
// ends the program. Held off around each call that may grow a file, and taken back when it
// came, the call fails with EFBIG instead, whatever the program does with the signal.
class FileSizeSignalHeld {
public:
    FileSizeSignalHeld()
    {
#if defined(SIGXFSZ) && !defined(__EMSCRIPTEN__)
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGXFSZ);
        held = pthread_sigmask(SIG_BLOCK, &signals, &previous) == 0 && sigismember(&previous, SIGXFSZ) != 1;
#endif
    }
    ~FileSizeSignalHeld()
    {
#if defined(SIGXFSZ) && !defined(__EMSCRIPTEN__)
        if (!held)
            return;
        const int savedError = errno;
        sigset_t pending;
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1) {
            sigset_t signals;
            sigemptyset(&signals);
            sigaddset(&signals, SIGXFSZ);
            const timespec noWait{};
            while (sigtimedwait(&signals, nullptr, &noWait) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        errno = savedError;
#endif
    }
    FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
    FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

private:
#if defined(SIGXFSZ) && !defined(__EMSCRIPTEN__)
    sigset_t previous;
    bool held = false;
#endif
};

// The user whose permissions the system checks for file access.
uid_t FileSystemUser()
{
#ifdef __linux__
    // An id that cannot be set changes nothing, and the call returns the current one.
    return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1)));
#else
    return geteuid();
#endif
}

std::deque<std::string> Parts(const std::string& path)
{
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

bool IsNumber(const std::string& text)
{
    return !text.empty() && text.size() < 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A folder whose entries are this process's descriptors: /proc/self/fd once its links are
// followed (/dev/fd and /proc/thread-self/fd lead there too). Links in it name open files,
// not paths: reopening one would make a new open file at offset 0.
bool IsOwnDescriptorFolder(const std::string& folder)
{
#ifdef __linux__
    const std::string process = "/proc/" + std::to_string(getpid()) + "/";
    if (folder == process + "fd/")
        return true;
    const std::string tasks = process + "task/";
    if (folder.size() <= tasks.size() + 4 || folder.compare(0, tasks.size(), tasks) != 0 ||
        folder.compare(folder.size() - 4, 4, "/fd/") != 0)
        return false;
    return IsNumber(folder.substr(tasks.size(), folder.size() - 4 - tasks.size()));
#else
    (void)folder;
    return false;
#endif
}

int ReadLink(const std::string& path, std::string& target)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return target.empty() ? ENOENT : 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The kernel's protected_symlinks, protected_fifos and protected_regular rules: in a sticky
// folder that everyone may write to, a link is followed, and a named pipe or a regular file
// opened for writing, only when it belongs to the user or to the folder's owner.
bool IsOthersInSharedFolder(const std::string& folder, const struct stat& entry)
{
    struct stat status {};
    if (stat(folder.empty() ? "." : folder.c_str(), &status) != 0)
        return false;
    const bool shared = (status.st_mode & S_ISVTX) && (status.st_mode & S_IWOTH);
    return shared && entry.st_uid != FileSystemUser() && entry.st_uid != status.st_uid;
}

// The folder part of a path, with its slash ("" for a bare name).
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The folder above a folder that holds no links (as Resolve builds it, with its slash).
std::string Parent(const std::string& folder)
{
    if (folder == "/")
        return folder;
    if (folder.empty())
        return "../";
    const std::size_t end = folder.size() - 1;
    const std::size_t slash = end == 0 ? std::string::npos : folder.rfind('/', end - 1);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (folder.compare(start, end - start, "..") == 0)
        return folder + "../";
    return folder.substr(0, start);
}

// The walk along a path, one part at a time, as the system takes it.
class PathWalk {
public:
    PathWalk(const std::string& path, bool followLastLink)
        : path(path), followLastLink(followLastLink), folder(!path.empty() && path[0] == '/' ? "/" : ""),
          rest(Parts(path))
    {
        found.Path = path;
    }

    Target Run()
    {
        while (!rest.empty()) {
            const std::string name = rest.front();
            rest.pop_front();
            if (!Step(name))
                return found;
        }
        // Nothing named but folders ("/", ".", "a/..").
        found.Path = folder.empty() ? "." : folder;
        found.What = Kind::Directory;
        return found;
    }

private:
    // Takes one part; false where the walk ends with it.
    bool Step(const std::string& name)
    {
        if (name == ".")
            return true;
        if (name == "..") {
            folder = Parent(folder);
            return true;
        }
        const std::string candidate = folder + name;
        const bool last = rest.empty();
        if (last && followLastLink && IsNumber(name) && IsOwnDescriptorFolder(folder)) {
            found.What = Kind::Descriptor;
            found.Descriptor = std::stoi(name);
            return false;
        }
        struct stat status {};
        if (lstat(candidate.c_str(), &status) != 0) {
            if (errno != ENOENT || !last)
                return End(errno);
            found.Path = candidate;
            found.What = Kind::Missing;
            return false;
        }
        if (S_ISLNK(status.st_mode) && (!last || followLastLink))
            return FollowLink(candidate, status, last);
        if (last) {
            Arrive(candidate, status);
            return false;
        }
        if (!S_ISDIR(status.st_mode))
            return End(ENOTDIR);
        folder = candidate + "/";
        return true;
    }

    // Puts the link's target in the link's place, or ends the walk at the link.
    bool FollowLink(const std::string& candidate, const struct stat& link, bool last)
    {
        if (IsOthersInSharedFolder(folder, link)) {
            found.What = Kind::Refused;
            found.Refused = Planted::Link;
            found.Link = last && links == 0 ? path : candidate;
            return false;
        }
        if (++links > 40)
            return End(ELOOP);
        std::string next;
        if (const int error = ReadLink(candidate, next))
            return End(error);
        if (folder.rfind("/proc/", 0) == 0) {
            // A link of /proc may name what has no path (a pipe, a deleted file): the
            // system opens what it names.
            struct stat named {};
            if (lstat((next[0] == '/' ? next : folder + next).c_str(), &named) != 0) {
                if (!last)
                    return End(ENOTDIR);
                found.Path = candidate;
                found.What = Kind::Stream;
                return false;
            }
        }
        if (next[0] == '/')
            folder = "/";
        const std::deque<std::string> parts = Parts(next);
        rest.insert(rest.begin(), parts.begin(), parts.end());
        return true;
    }

    void Arrive(const std::string& candidate, const struct stat& status)
    {
        found.Path = candidate;
        if ((S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode)) && IsOthersInSharedFolder(folder, status)) {
            found.What = Kind::Refused;
            found.Refused = S_ISFIFO(status.st_mode) ? Planted::Pipe : Planted::File;
            found.Link = candidate;
        } else if (S_ISDIR(status.st_mode)) {
            found.What = Kind::Directory;
        } else if (S_ISREG(status.st_mode)) {
            found.What = Kind::Regular;
            found.Mode = status.st_mode & 0777;
            found.Owner = status.st_uid;
            found.Group = status.st_gid;
        } else {
            found.What = Kind::Stream;
        }
    }

    bool End(int error)
    {
        found.Error = error;
        return false;
    }

    const std::string& path;
    const bool followLastLink;
    std::string folder;             // the part walked so far, free of links, with its final slash
    std::deque<std::string> rest;   // the parts still to take
    int links = 0;                  // followed so far
    Target found;
};

}  // namespace

Target Resolve(const std::string& path, bool followLastLink)
{
    if (path.size() > 1 && path.back() == '/') {
        // A path that ends in a slash names a folder.
        Target found;
        found.Path = path;
        struct stat status {};
        if (stat(path.c_str(), &status) == 0)
            found.Error = S_ISDIR(status.st_mode) ? EISDIR : ENOTDIR;
        else
            found.Error = errno == ENOENT ? FolderMissingError : errno;
        return found;
    }
    return PathWalk(path, followLastLink).Run();
}

bool MayWrite(const std::string& path)
{
    return access(path.c_str(), W_OK) == 0 || (errno != EACCES && errno != EPERM);
}

void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::size_t NameLimit(const std::string& folder)
{
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

namespace {

// A pipe or file opened at the path: refused, after all, where it turns out to be another
// user's in a shared folder (put there after the path was looked at).
int CheckOpened(const std::string& path, int& descriptor)
{
    struct stat opened {};
    if (fstat(descriptor, &opened) != 0) {
        const int error = errno;
        Close(descriptor);
        return error;
    }
    if ((S_ISFIFO(opened.st_mode) || S_ISREG(opened.st_mode)) && IsOthersInSharedFolder(FolderOf(path), opened)) {
        Close(descriptor);
        return S_ISFIFO(opened.st_mode) ? OthersPipeError : OthersFileError;
    }
    return 0;
}

}  // namespace

int OpenStream(const Target& target, const std::function<void()>& waitingForReader, int& descriptor)
{
    if (target.What == Kind::Descriptor) {
        // Standard output closed when the program started has the null device now: output
        // there would vanish.
        if (target.Descriptor >= 0 && target.Descriptor <= 2 && (closedAtStart & (1 << target.Descriptor)))
            return DescriptorNotOpenError;
        // Written through the descriptor itself: its offset, its append mode.
        const int flags = fcntl(target.Descriptor, F_GETFL);
        if (flags < 0)
            return DescriptorNotOpenError;
#ifdef O_PATH
        if (flags & O_PATH)
            return DescriptorNotWritableError;
#endif
        if ((flags & O_ACCMODE) == O_RDONLY)
            return DescriptorNotWritableError;
        descriptor = fcntl(target.Descriptor, F_DUPFD_CLOEXEC, 3);
        return descriptor < 0 ? errno : 0;
    }
    struct stat status {};
    if (stat(target.Path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
        descriptor = open(target.Path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (descriptor >= 0) {
            fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
            return CheckOpened(target.Path, descriptor);
        }
        if (errno != ENXIO)
            return errno;
        // No program reads the pipe yet: opening it waits for one.
        if (waitingForReader)
            waitingForReader();
    }
    do {
        descriptor = open(target.Path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor < 0 ? errno : CheckOpened(target.Path, descriptor);
}

int OpenFolder(const std::string& folder, int& descriptor)
{
#ifdef O_PATH
    const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    descriptor = open(folder.empty() ? "." : folder.c_str(), flags);
    return descriptor < 0 ? errno : 0;
}

namespace {

#ifdef PELK_HAVE_ACL
// Gives the new file the old one's access control list, a plain one too (so that a list
// the folder gives new files by default does not stay). False where it cannot: the new
// file would give access that the old one did not.
bool KeepAccessList(const std::string& oldPath, int descriptor)
{
    acl_t list = acl_get_file(oldPath.c_str(), ACL_TYPE_ACCESS);
    if (list == nullptr) {
        // A file system without such lists: the permissions say everything.
        return errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS;
    }
    const bool extended = acl_equiv_mode(list, nullptr) != 0;
    const bool kept = acl_set_fd(descriptor, list) == 0 || (!extended && (errno == ENOTSUP || errno == EOPNOTSUPP));
    acl_free(list);
    return kept;
}
#else
bool KeepAccessList(const std::string&, int)
{
    return true;  // a platform without access control lists
}
#endif

}  // namespace

int CreateTemporaryFile(const TemporaryFile& file, const Target& target, bool privateFile, int& descriptor,
                        bool& permissionsSet)
{
    permissionsSet = true;
    const bool keepPermissions = privateFile || target.What == Kind::Regular;
    {
        // The owner alone may read it until it has its final permissions.
        const SignalsHeld held;
        descriptor = openat(file.Folder >= 0 ? file.Folder : AT_FDCWD, file.Folder >= 0 ? file.Name.c_str() : file.Path.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, keepPermissions ? 0600 : 0666);
        if (descriptor < 0)
            return errno;
        MarkTemporary(&file);
    }
    if (!keepPermissions)
        return 0;
    const mode_t wanted = privateFile ? 0600 : static_cast<mode_t>(target.Mode);
    if (!privateFile && (static_cast<uid_t>(target.Owner) != geteuid() || static_cast<gid_t>(target.Group) != getegid())) {
        // Keep the owner where the system lets us (as root), else at least the group.
        if (fchown(descriptor, static_cast<uid_t>(target.Owner), static_cast<gid_t>(target.Group)) != 0)
            (void)!fchown(descriptor, static_cast<uid_t>(-1), static_cast<gid_t>(target.Group));
    }
    struct stat created {};
    if (fstat(descriptor, &created) != 0)
        return errno;
    if ((created.st_mode & 07777) == wanted || fchmod(descriptor, wanted) == 0) {
        if (!privateFile)
            permissionsSet = KeepAccessList(target.Path, descriptor);
        return 0;
    }
    // A file system without permissions. The private file is still private enough when
    // nobody else may read it.
    permissionsSet = privateFile && (created.st_mode & 077) == 0;
    return 0;
}

int CreateTemporaryElsewhere(std::string& folder, int& descriptor)
{
    const char* variable = std::getenv("TMPDIR");
    folder = variable != nullptr && variable[0] != '\0' ? variable : "/tmp";
#ifdef O_TMPFILE
    descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor >= 0)
        return 0;
#endif
    // Where there are no nameless files: a named one, removed at once.
    std::string pattern = folder + "/pelk-output-XXXXXX";
    const SignalsHeld held;
    descriptor = mkstemp(pattern.data());
    if (descriptor < 0)
        return errno;
    fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    if (unlink(pattern.c_str()) != 0) {
        const int error = errno;
        Close(descriptor);
        return error;
    }
    return 0;
}

int OpenExisting(const std::string& path, bool privateFile, int& descriptor)
{
    // Not blocking, so that a pipe put there meanwhile is refused rather than waited for.
    descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (privateFile ? O_NOFOLLOW : 0));
    if (descriptor < 0)
        return errno;
    struct stat opened {};
    int error = 0;
    if (fstat(descriptor, &opened) != 0)
        error = errno;
    else if (!S_ISREG(opened.st_mode))
        error = NotRegularError;
    else if (privateFile && opened.st_uid != FileSystemUser())
        error = NotOwnedError;
    else if (IsOthersInSharedFolder(FolderOf(path), opened))
        error = OthersFileError;
    else if (privateFile && (opened.st_mode & 0777) != 0600 && fchmod(descriptor, 0600) != 0 &&
             (opened.st_mode & 077) != 0)
        error = PermissionsNotLimitedError;
    if (error != 0) {
        Close(descriptor);
        return error;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return 0;
}

int OpenForReading(const TemporaryFile& file, int& descriptor)
{
    descriptor = file.Folder >= 0 ? openat(file.Folder, file.Name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC)
                                  : open(file.Path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    return descriptor < 0 ? errno : 0;
}

bool IsRegular(int descriptor)
{
    struct stat status {};
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

namespace {

// Writes every byte, at offset where one is given and else at the descriptor's own offset:
// a call cut short by a signal is repeated, and one that writes nothing means a full disk.
int WriteEvery(int descriptor, const std::uint64_t* offset, std::string_view bytes)
{
    const FileSizeSignalHeld held;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 1u << 30);
        const ssize_t written =
            offset ? pwrite(descriptor, bytes.data() + done, chunk, static_cast<off_t>(*offset + done))
                   : write(descriptor, bytes.data() + done, chunk);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace

int WriteAll(int descriptor, std::string_view bytes) { return WriteEvery(descriptor, nullptr, bytes); }

int WriteAt(int descriptor, std::uint64_t offset, std::string_view bytes)
{
    return WriteEvery(descriptor, &offset, bytes);
}

int ReadAt(int descriptor, std::uint64_t offset, char* buffer, std::size_t size, std::size_t& count)
{
    for (;;) {
        const ssize_t read = pread(descriptor, buffer, size, static_cast<off_t>(offset));
        if (read >= 0) {
            count = static_cast<std::size_t>(read);
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

int SizeOf(int descriptor, std::uint64_t& size)
{
    struct stat status {};
    if (fstat(descriptor, &status) != 0)
        return errno;
    size = static_cast<std::uint64_t>(status.st_size);
    return 0;
}

int Reserve(int descriptor, std::uint64_t oldSize, std::uint64_t newSize)
{
    const FileSizeSignalHeld held;
    int error = 0;
#ifdef __linux__
    // Blocks on the disk for the new bytes; the file grows to its new size.
    error = posix_fallocate(descriptor, static_cast<off_t>(oldSize), static_cast<off_t>(newSize - oldSize));
    if (error == EOPNOTSUPP || error == EINVAL)
        error = ftruncate(descriptor, static_cast<off_t>(newSize)) == 0 ? 0 : errno;
#else
    error = ftruncate(descriptor, static_cast<off_t>(newSize)) == 0 ? 0 : errno;
#endif
    if (error != 0)
        (void)!ftruncate(descriptor, static_cast<off_t>(oldSize));
    return error;
}

int Truncate(int descriptor, std::uint64_t size)
{
    const FileSizeSignalHeld held;
    return ftruncate(descriptor, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int Sync(int descriptor)
{
    return fsync(descriptor) == 0 ? 0 : errno;
}

int Close(int& descriptor)
{
    if (descriptor < 0)
        return 0;
    const int closed = close(descriptor);
    descriptor = -1;
    return closed == 0 ? 0 : errno;
}

int Replace(const TemporaryFile& file, const std::string& targetName, const std::string& targetPath)
{
    if (file.Folder < 0) {
        if (rename(file.Path.c_str(), targetPath.c_str()) != 0)
            return errno;
    } else if (renameat(file.Folder, file.Name.c_str(), file.Folder, targetName.c_str()) != 0) {
        return errno;
    }
    // Make the rename itself durable.
    const int folderDescriptor =
        file.Folder >= 0 ? openat(file.Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                         : open(FolderOf(targetPath).empty() ? "." : FolderOf(targetPath).c_str(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        fsync(folderDescriptor);
        close(folderDescriptor);
    }
    return 0;
}

int Remove(const TemporaryFile& file)
{
    const int removed = file.Folder >= 0 ? unlinkat(file.Folder, file.Name.c_str(), 0) : unlink(file.Path.c_str());
    return removed == 0 || errno == ENOENT ? 0 : errno;
}

void MarkTemporary(const TemporaryFile* file)
{
    signalMarkArmed.store(false);
    if (file == nullptr || file->Name.size() >= sizeof signalMark.Name ||
        (file->Folder < 0 && file->Path.size() >= sizeof signalMark.Path))
        return;
    signalMark.Folder = file->Folder;
    std::memcpy(signalMark.Name, file->Name.c_str(), file->Name.size() + 1);
    const std::size_t shown = std::min(file->Path.size(), sizeof signalMark.Path - 1);
    std::memcpy(signalMark.Path, file->Path.data(), shown);
    signalMark.Path[shown] = '\0';
    signalMarkArmed.store(true);
}

struct SignalsHeld::Mask {
    sigset_t signals;
};

SignalsHeld::SignalsHeld() : previous(std::make_unique<Mask>())
{
    ++holdDepth;
    sigset_t held;
    sigemptyset(&held);
    // SIGXFSZ aside, which the writes themselves cause and FileSizeSignalHeld takes back.
    ForEachEndingSignal([&](int signalNumber) {
        if (IsOutsideSignal(signalNumber) && signalNumber != SIGXFSZ)
            sigaddset(&held, signalNumber);
    });
    pthread_sigmask(SIG_BLOCK, &held, &previous->signals);
}

SignalsHeld::~SignalsHeld()
{
    // A signal that came to this thread meanwhile comes with the old mask; one that came to
    // another thread was put off by the handler and is raised again here.
    const bool last = --holdDepth == 0;
    pthread_sigmask(SIG_SETMASK, &previous->signals, nullptr);
    if (last) {
        if (const int deferred = deferredSignal.exchange(0))
            raise(deferred);
    }
}

}  // namespace WriterPlatform

void CreateFolders(const std::string& folder, unsigned permissions, const std::string& forFile)
{
    const auto fail = [&](int error) {
        throw FileWriteError(forFile, "the folder " + folder + " cannot be created (" + std::strerror(error) + ")");
    };
    std::size_t position = 0;
    while (position != std::string::npos) {
        position = folder.find('/', position + 1);
        const std::string part = folder.substr(0, position);
        struct stat status {};
        if (stat(part.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                fail(ENOTDIR);
            continue;
        }
        if (errno != ENOENT)
            fail(errno);
        if (mkdir(part.c_str(), static_cast<mode_t>(permissions)) != 0) {
            if (errno != EEXIST)
                fail(errno);
            continue;
        }
        // The umask may have taken some of them away.
        if (chmod(part.c_str(), static_cast<mode_t>(permissions)) != 0)
            fail(errno);
    }
}

void OpenStandardDescriptors()
{
    for (int wanted = 0; wanted <= 2; ++wanted) {
        if (fcntl(wanted, F_GETFD) != -1 || errno != EBADF)
            continue;
        WriterPlatform::closedAtStart |= 1 << wanted;
        const int opened = open("/dev/null", wanted == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != wanted) {
            dup2(opened, wanted);
            close(opened);
        }
    }
}

void IgnoreFileSizeLimitSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool StandardDescriptorWasClosed(int descriptor)
{
    return descriptor >= 0 && descriptor <= 2 && (WriterPlatform::closedAtStart & (1 << descriptor)) != 0;
}

bool SameRegularFile(int first, int second)
{
    struct stat one {};
    struct stat other {};
    return fstat(first, &one) == 0 && fstat(second, &other) == 0 && S_ISREG(one.st_mode) &&
           S_ISREG(other.st_mode) && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

void RemoveTemporaryFileOnSignals()
{
    using namespace WriterPlatform;
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryFileAndEnd;
    action.sa_flags = SA_RESTART;
    // No second signal from outside interrupts the cleanup.
    sigemptyset(&action.sa_mask);
    ForEachEndingSignal([&](int signalNumber) {
        if (IsOutsideSignal(signalNumber))
            sigaddset(&action.sa_mask, signalNumber);
    });
    ForEachEndingSignal([&](int signalNumber) {
        struct sigaction previous {};
        if (signalNumber >= SignalCount || sigaction(signalNumber, nullptr, &previous) != 0)
            return;
        // A signal the caller chose to ignore (nohup, a background job) stays ignored, and a
        // second call changes nothing.
        const bool handler = (previous.sa_flags & SA_SIGINFO) != 0;
        if ((!handler && (previous.sa_handler == SIG_IGN || previous.sa_handler == RemoveTemporaryFileAndEnd)))
            return;
        previousActions[signalNumber] = previous;
        sigaction(signalNumber, &action, nullptr);
    });
}
