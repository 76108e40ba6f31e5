// SPDX-License-Identifier: MIT
#include "core/files/FileWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

std::string Reason(int error)
{
    return std::strerror(error);
}

// The temporary file of the write in progress, for the signal handler: a path prepared
// before the file exists, so the handler only has to unlink it.
std::atomic<const char*> signalTemporaryPath{nullptr};

#ifdef _WIN32
const int CleanedUpSignals[] = {SIGINT, SIGTERM};
#else
const int CleanedUpSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};
#endif

extern "C" void RemoveTemporaryFileAndDie(int signalNumber)
{
    if (const char* temporary = signalTemporaryPath.load())
#ifdef _WIN32
        _unlink(temporary);
#else
        unlink(temporary);
#endif
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// Six letters or digits for a temporary file's name.
std::string RandomSuffix()
{
    static std::mt19937_64 generator = [] {
        std::random_device device;
        const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::seed_seq seed{static_cast<std::uint64_t>(device()), now, static_cast<std::uint64_t>(
                                                                          reinterpret_cast<std::uintptr_t>(&now))};
        return std::mt19937_64(seed);
    }();
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(6, ' ');
    for (char& c : suffix)
        c = letters[generator() % (sizeof letters - 1)];
    return suffix;
}

#ifdef _WIN32

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    default:
        return EIO;
    }
}

// What stands at a path: -1 nothing, 0 a regular file, 1 a folder, 2 a device or pipe.
int KindOf(const std::string& path, int& error)
{
    const std::wstring wide = Wide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 1;
    HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = ErrnoOf(GetLastError());
        return -1;
    }
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    return type == FILE_TYPE_DISK ? 0 : 2;
}

#else

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// Follows the links at the path to the file they name. A link inside /proc (such as
// /dev/stdout's) names an open descriptor, not a path: such a path is written as given.
struct Resolution {
    std::string Path;
    bool ThroughProcess = false;
    int Error = 0;
};

Resolution ResolveLinks(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return {current};
        if (current.rfind("/proc/", 0) == 0)
            return {path, true};
        std::vector<char> buffer(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
        ssize_t length = 0;
        while ((length = readlink(current.c_str(), buffer.data(), buffer.size())) ==
               static_cast<ssize_t>(buffer.size()))
            buffer.resize(buffer.size() * 2);
        if (length <= 0)
            return {current};
        std::string next(buffer.data(), static_cast<std::size_t>(length));
        if (next[0] != '/') {
            const std::size_t slash = current.rfind('/');
            if (slash != std::string::npos)
                next = current.substr(0, slash + 1) + next;
        }
        current = next;
    }
    return {current, false, ELOOP};
}

// The signals that remove the temporary file, held off while it is created and named.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signalNumber : CleanedUpSignals)
            sigaddset(&held, signalNumber);
        sigprocmask(SIG_BLOCK, &held, &previous);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous;
};

#endif

// Writes every byte to an open descriptor; returns 0 or the system's error.
int WriteAll(int descriptor, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 1u << 30);
#ifdef _WIN32
        const int written = _write(descriptor, bytes.data() + done, static_cast<unsigned>(chunk));
#else
        const ssize_t written = write(descriptor, bytes.data() + done, chunk);
#endif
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

int CloseDescriptor(int& descriptor)
{
    if (descriptor < 0)
        return 0;
#ifdef _WIN32
    const int closed = _close(descriptor);
#else
    const int closed = close(descriptor);
#endif
    descriptor = -1;
    return closed == 0 ? 0 : errno;
}

int SyncDescriptor(int descriptor)
{
#ifdef _WIN32
    return _commit(descriptor) == 0 ? 0 : errno;
#else
    return fsync(descriptor) == 0 ? 0 : errno;
#endif
}

int TruncateDescriptor(int descriptor)
{
#ifdef _WIN32
    return _chsize_s(descriptor, 0);
#else
    return ftruncate(descriptor, 0) == 0 ? 0 : errno;
#endif
}

}  // namespace

FileWriter::FileWriter(const std::string& path, FileTarget target) : path(path), targetPath(path), target(target)
{
    if (path.empty())
        Fail(ENOENT);

    bool existingRegular = false;
#ifdef _WIN32
    // A link at the path is replaced by the move itself, so the private file is never
    // written through one; a user's link is not followed on this platform.
    int kindError = 0;
    const int kind = KindOf(path, kindError);
    if (kind < 0 && kindError != ENOENT)
        Fail(kindError);
    if (kind == 1)
        Fail(EISDIR);
    if (kind == 2) {
        if (target != FileTarget::Stream)
            throw FileWriteError(path, "it is not a regular file");
        way = Way::InPlace;
        regular = false;
        if (_wsopen_s(&descriptor, Wide(path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0) != 0)
            Fail(errno);
        return;
    }
    existingRegular = kind == 0;
#else
    struct stat status {};
    if (target == FileTarget::Private) {
        // Whatever stands at the path (a link, a pipe) is replaced by the file.
        if (lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT)
                Fail(errno);
        } else if (S_ISDIR(status.st_mode)) {
            Fail(EISDIR);
        } else {
            existingRegular = S_ISREG(status.st_mode);
        }
    } else {
        const Resolution resolution = ResolveLinks(path);
        if (resolution.Error != 0)
            Fail(resolution.Error);
        targetPath = resolution.Path;
        const bool exists = stat(targetPath.c_str(), &status) == 0;
        if (!exists && errno != ENOENT)
            Fail(errno);
        if (exists && S_ISDIR(status.st_mode))
            Fail(EISDIR);
        if (resolution.ThroughProcess || (exists && !S_ISREG(status.st_mode))) {
            if (target != FileTarget::Stream && !(exists && S_ISREG(status.st_mode)))
                throw FileWriteError(path, "it is not a regular file");
            // Written straight into: a pipe or a device is never replaced.
            way = Way::InPlace;
            descriptor = open(targetPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (descriptor < 0)
                Fail(errno);
            struct stat opened {};
            regular = fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode);
            return;
        }
        existingRegular = exists;
    }
#endif

    // A new file in the same folder, renamed over the old one by Commit.
    int createError = EEXIST;
    for (int attempt = 0; attempt < 100 && createError == EEXIST; ++attempt) {
        const std::string candidate = targetPath + ".tmp-" + RandomSuffix();
#ifdef _WIN32
        temporaryPath = candidate;
        signalTemporaryPath.store(temporaryPath.c_str());
        createError = _wsopen_s(&descriptor, Wide(candidate).c_str(),
                                _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
                                _S_IREAD | _S_IWRITE);
        if (createError != 0) {
            signalTemporaryPath.store(nullptr);
            temporaryPath.clear();
        }
#else
        // The owner alone may read it until it has its final permissions.
        const mode_t creationMode = target == FileTarget::Private || existingRegular ? 0600 : 0666;
        SignalsHeld held;
        descriptor = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, creationMode);
        createError = descriptor < 0 ? errno : 0;
        if (createError == 0) {
            temporaryPath = candidate;
            signalTemporaryPath.store(temporaryPath.c_str());
        }
#endif
    }

#ifndef _WIN32
    if (createError == 0 && (target == FileTarget::Private || existingRegular)) {
        const mode_t wanted = target == FileTarget::Private ? 0600 : (status.st_mode & 0777);
        if (target != FileTarget::Private && (status.st_uid != geteuid() || status.st_gid != getegid())) {
            // Keep the owner where the system lets us (as root), else at least the group.
            if (fchown(descriptor, status.st_uid, status.st_gid) != 0)
                (void)!fchown(descriptor, static_cast<uid_t>(-1), status.st_gid);
        }
        struct stat created {};
        if (fstat(descriptor, &created) != 0 || (created.st_mode & 07777) != wanted) {
            if (fchmod(descriptor, wanted) != 0) {
                // A file system without permissions: rather write the old file in place,
                // which keeps its permissions by itself.
                createError = errno;
                Discard();
            }
        }
    }
#endif
    if (createError == 0)
        return;

    if (existingRegular) {
        const int inPlaceError = OpenInPlace() ? 0 : errno;
        if (inPlaceError == 0)
            return;
        Fail(inPlaceError);
    }
    Fail(createError);
}

FileWriter::~FileWriter()
{
    Discard();
}

void FileWriter::Discard() noexcept
{
    CloseDescriptor(descriptor);
    if (!temporaryPath.empty()) {
        signalTemporaryPath.store(nullptr);
#ifdef _WIN32
        _wunlink(Wide(temporaryPath).c_str());
#else
        unlink(temporaryPath.c_str());
#endif
        temporaryPath.clear();
    }
}

// Opens the existing file itself for writing; its content is cut off only when the new
// bytes come, so a run that fails before then leaves it whole.
bool FileWriter::OpenInPlace()
{
    way = Way::InPlace;
    regular = true;
    started = false;
#ifdef _WIN32
    return _wsopen_s(&descriptor, Wide(targetPath).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYWR, 0) == 0;
#else
    const int noLink = target == FileTarget::Private ? O_NOFOLLOW : 0;
    descriptor = open(targetPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | noLink);
    if (descriptor < 0)
        return false;
    struct stat opened {};
    if (fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        const int error = errno == 0 ? EINVAL : errno;
        CloseDescriptor(descriptor);
        errno = error;
        return false;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (target == FileTarget::Private)
        (void)!fchmod(descriptor, 0600);  // where it cannot be set, the file keeps what it had
    return true;
#endif
}

void FileWriter::StartWriting()
{
    if (way == Way::InPlace && regular && !started) {
        if (const int error = TruncateDescriptor(descriptor))
            Fail(error);
        started = true;
    }
}

void FileWriter::Write(std::string_view bytes)
{
    if (descriptor < 0)
        Fail(EBADF);
    StartWriting();
    if (const int error = WriteAll(descriptor, bytes))
        Fail(error);
}

void FileWriter::Commit()
{
    if (committed)
        return;
    if (descriptor < 0)
        Fail(EBADF);
    StartWriting();
    if (regular) {
        if (const int error = SyncDescriptor(descriptor))
            Fail(error);
    }
    if (const int error = CloseDescriptor(descriptor))
        Fail(error);
    if (way == Way::InPlace) {
        committed = true;
        return;
    }

#ifdef _WIN32
    const bool moved = MoveFileExW(Wide(temporaryPath).c_str(), Wide(targetPath).c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    const int moveError = moved ? 0 : ErrnoOf(GetLastError());
#else
    const bool moved = rename(temporaryPath.c_str(), targetPath.c_str()) == 0;
    const int moveError = moved ? 0 : errno;
#endif
    if (!moved) {
        // The folder lets no file be replaced (a sticky folder, say), but the old file may
        // still be written.
        CopyIntoPlace();
        if (!committed)
            Fail(moveError);
        return;
    }
    signalTemporaryPath.store(nullptr);
    temporaryPath.clear();
    committed = true;
#ifndef _WIN32
    // Make the rename itself durable.
    const int folder = open(FolderOf(targetPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
#endif
}

// Copies the finished temporary file into the old file; sets committed when that worked.
void FileWriter::CopyIntoPlace()
{
#ifdef _WIN32
    const int kind = [&] {
        int ignored = 0;
        return KindOf(targetPath, ignored);
    }();
    if (kind != 0)
        return;
    int source = -1;
    if (_wsopen_s(&source, Wide(temporaryPath).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0) != 0)
        return;
#else
    struct stat status {};
    const int found = target == FileTarget::Private ? lstat(targetPath.c_str(), &status)
                                                    : stat(targetPath.c_str(), &status);
    if (found != 0 || !S_ISREG(status.st_mode))
        return;
    int source = open(temporaryPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return;
#endif
    if (!OpenInPlace()) {
        CloseDescriptor(source);
        return;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
#ifdef _WIN32
        const int count = _read(source, buffer.data(), static_cast<unsigned>(buffer.size()));
#else
        const ssize_t count = read(source, buffer.data(), buffer.size());
#endif
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int error = errno;
            CloseDescriptor(source);
            Fail(error);
        }
        if (count == 0)
            break;
        try {
            Write(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
        } catch (...) {
            CloseDescriptor(source);
            throw;
        }
    }
    CloseDescriptor(source);
    Commit();
    Discard();  // the temporary file
}

void FileWriter::Fail(int error) const
{
    throw FileWriteError(path, Reason(error));
}

void WriteWholeFile(const std::string& path, std::string_view bytes, FileTarget target)
{
    FileWriter file(path, target);
    file.Write(bytes);
    file.Commit();
}

void WriteToDescriptor(int descriptor, std::string_view bytes, const std::string& name)
{
    if (const int error = WriteAll(descriptor, bytes))
        throw FileWriteError(name, Reason(error));
}

void CreateFolders(const std::string& folder, unsigned permissions, const std::string& forFile)
{
    const auto fail = [&](int error) {
        throw FileWriteError(forFile, "the folder " + folder + " cannot be created (" + Reason(error) + ")");
    };
    std::size_t position = 0;
    while (position != std::string::npos) {
#ifdef _WIN32
        position = folder.find_first_of("/\\", position + 1);
#else
        position = folder.find('/', position + 1);
#endif
        const std::string part = folder.substr(0, position);
#ifdef _WIN32
        const std::wstring wide = Wide(part);
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
                fail(ENOTDIR);
            continue;
        }
        if (part.size() <= 3 && part.find(':') != std::string::npos)
            continue;  // a drive
        if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            fail(ErrnoOf(GetLastError()));
        (void)permissions;
#else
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
#endif
    }
}

void OpenStandardDescriptors()
{
    for (int wanted = 0; wanted <= 2; ++wanted) {
#ifdef _WIN32
        if (_get_osfhandle(wanted) != -1)
            continue;
        int opened = -1;
        if (_sopen_s(&opened, "NUL", wanted == 0 ? _O_RDONLY : _O_WRONLY, _SH_DENYNO, 0) != 0)
            continue;
        if (opened != wanted) {
            _dup2(opened, wanted);
            _close(opened);
        }
#else
        if (fcntl(wanted, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", wanted == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != wanted) {
            dup2(opened, wanted);
            close(opened);
        }
#endif
    }
}

void RemoveTemporaryFileOnSignals()
{
    for (int signalNumber : CleanedUpSignals) {
        // A signal the caller chose to ignore (nohup, a background job) stays ignored.
        if (std::signal(signalNumber, RemoveTemporaryFileAndDie) == SIG_IGN)
            std::signal(signalNumber, SIG_IGN);
    }
}
