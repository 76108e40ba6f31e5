// SPDX-License-Identifier: MIT
// The file writer's Windows half. Links are not followed on this platform: a link at the
// path is replaced by the move itself, so the private file is never written through one.
#include "core/files/FileWriter.h"
#include "core/files/FileWriterPlatform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

namespace WriterPlatform {

namespace {

// The temporary file of the write in progress, copied for the signal handler.
wchar_t signalTemporaryPath[32768];
// Set only after the whole path is in signalTemporaryPath and cleared before it changes. The
// handler swaps it to false, so the file is unlinked at most once.
std::atomic<bool> signalMarkArmed{false};

// These are the signals RemoveTemporaryFileOnSignals hooks. SIGBREAK is listed only where the
// runtime defines it.
const int CleanedUpSignals[] = {
    SIGINT, SIGTERM,
#ifdef SIGBREAK
    SIGBREAK,
#endif
};

// Closed standard descriptors that OpenStandardDescriptors put the null device on.
int closedAtStart = 0;

// Removes the marked file, puts the default action back and raises the signal again, so the
// program ends as it would have without the handler. A second arrival finds the mark cleared and
// unlinks nothing.
extern "C" void RemoveTemporaryFileAndDie(int signalNumber)
{
    if (signalMarkArmed.exchange(false))
        _wunlink(signalTemporaryPath);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// UTF-8 to UTF-16 in two calls: the first, with no buffer, returns the number of units, and the
// second fills a string of that size. Empty input returns at once, without calling the conversion.
std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// Same two-call pattern as Wide, in the other direction.
std::string Narrow(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

// Turns Windows error codes into the errno values the shared code compares against. Sharing and
// lock violations count as access denied, and every code not listed becomes EIO.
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
    // Folders are told apart by their attributes first. CreateFileW below does not open a folder
    // without the backup-semantics flag.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 1;
    // Access 0 opens the path only to ask its type. Sharing everything keeps the open from
    // clashing with other handles on the file.
    HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = ErrnoOf(GetLastError());
        return -1;
    }
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    // A disk type is a regular file. A character device such as NUL or a pipe gives 2. error is
    // written only on the -1 path.
    return type == FILE_TYPE_DISK ? 0 : 2;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

}  // namespace

// No links are walked here, so followLastLink is ignored and Descriptor and Refused are never set.
Target Resolve(const std::string& path, bool)
{
    Target found;
    found.Path = path;
    // A trailing separator names a folder. For example, "out\" with nothing at "out" gives
    // FolderMissingError. Anything else, a file or a failure other than ENOENT included, gives
    // EISDIR. A lone "\" skips this and goes to KindOf.
    if (path.size() > 1 && IsSeparator(path.back())) {
        int error = 0;
        found.Error = KindOf(path.substr(0, path.size() - 1), error) == -1 && error == ENOENT ? FolderMissingError
                                                                                               : EISDIR;
        return found;
    }
    int error = 0;
    switch (KindOf(path, error)) {
    case -1:
        // Only ENOENT counts as missing. Other failures, such as a sharing violation mapped to
        // EACCES, go into Error with What left as it was.
        if (error == ENOENT)
            found.What = Kind::Missing;
        else
            found.Error = error;
        break;
    case 0:
        found.What = Kind::Regular;
        break;
    case 1:
        found.What = Kind::Directory;
        break;
    default:
        found.What = Kind::Stream;
        break;
    }
    return found;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    // The colon counts as a separator too. "C:out.txt" splits into "C:" and "out.txt", and
    // "C:\logs\out.txt" into "C:\logs\" and "out.txt".
    const std::size_t separator = path.find_last_of("/\\:");
    folder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
    name = separator == std::string::npos ? path : path.substr(separator + 1);
}

std::size_t NameLimit(const std::string&)
{
    return 255;  // UTF-16 units, never fewer than the bytes of the same name in UTF-8
}

bool MayWrite(const std::string& path)
{
    // Only the read-only attribute is checked. A path whose attributes cannot be read counts as
    // writable, and the open that follows reports the real error.
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY);
}

int OpenStream(const Target& target, const std::function<void()>&, int& descriptor)
{
    // _wsopen_s returns an errno value, 0 on success, so it is passed straight back. The
    // reader-waiting callback is not used on this platform.
    return _wsopen_s(&descriptor, Wide(target.Path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0);
}

int OpenFolder(const std::string&, int& descriptor)
{
    descriptor = -1;  // the paths are used
    return 0;
}

int CreateTemporaryFile(const TemporaryFile& file, const Target&, bool, int& descriptor, bool& permissionsSet)
{
    // The mark is armed before the file exists, and a handler unlinking a name not yet created
    // changes nothing. On failure, for example EEXIST from _O_EXCL, it is disarmed, so the handler
    // cannot remove a file this call did not make. _SH_DENYWR keeps other writers out while it is
    // open.
    permissionsSet = true;
    MarkTemporary(&file);
    const int error = _wsopen_s(&descriptor, Wide(file.Path).c_str(),
                                _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
                                _S_IREAD | _S_IWRITE);
    if (error != 0)
        MarkTemporary(nullptr);
    return error;
}

int CreateTemporaryElsewhere(std::string& folder, int& descriptor)
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // A result larger than MAX_PATH means the buffer was too small, and 0 means failure. Both end
    // here.
    if (length == 0 || length > MAX_PATH)
        return ErrnoOf(GetLastError());
    folder = Narrow(std::wstring(buffer, length));
    // Starting at EEXIST makes the loop run. Only a name collision leads to another try, and after
    // 100 collisions EEXIST is returned.
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        // Removed by the system when it is closed.
        error = _wsopen_s(&descriptor, Wide(folder + "pelk-output-" + RandomSuffix()).c_str(),
                          _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT | _O_TEMPORARY | _O_SHORT_LIVED,
                          _SH_DENYRW, _S_IREAD | _S_IWRITE);
    }
    return error;
}

int OpenExisting(const std::string& path, bool, int& descriptor)
{
    int ignored = 0;
    // The type is checked before opening, so a folder or device is refused with NotRegularError.
    // privateFile is ignored.
    if (KindOf(path, ignored) != 0)
        return NotRegularError;
    return _wsopen_s(&descriptor, Wide(path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYWR, 0);
}

int OpenForReading(const TemporaryFile& file, int& descriptor)
{
    return _wsopen_s(&descriptor, Wide(file.Path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0);
}

bool IsRegular(int descriptor)
{
    const intptr_t handle = _get_osfhandle(descriptor);
    // _get_osfhandle gives -1 for a descriptor that is not open.
    return handle != -1 && GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_DISK;
}

int WriteAll(int descriptor, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // _write takes an unsigned count and returns an int, so at most 2^30 bytes go per call. 3
        // GiB becomes three 1 GiB writes. A call that writes nothing is taken as a full disk.
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 1u << 30);
        const int written = _write(descriptor, bytes.data() + done, static_cast<unsigned>(chunk));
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

int WriteAt(int descriptor, std::uint64_t offset, std::string_view bytes)
{
    // This moves the descriptor's shared offset, which stays after the written bytes. The POSIX
    // pwrite leaves the offset alone.
    if (_lseeki64(descriptor, static_cast<__int64>(offset), SEEK_SET) < 0)
        return errno;
    return WriteAll(descriptor, bytes);
}

int ReadAt(int descriptor, std::uint64_t offset, char* buffer, std::size_t size, std::size_t& count)
{
    if (_lseeki64(descriptor, static_cast<__int64>(offset), SEEK_SET) < 0)
        return errno;
    // One read only, so count may be below size, and it is 0 at end of file. Callers must loop
    // themselves.
    const int read = _read(descriptor, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
    if (read < 0)
        return errno;
    count = static_cast<std::size_t>(read);
    return 0;
}

int SizeOf(int descriptor, std::uint64_t& size)
{
    const __int64 length = _filelengthi64(descriptor);
    if (length < 0)
        return errno;
    size = static_cast<std::uint64_t>(length);
    return 0;
}

int Reserve(int descriptor, std::uint64_t oldSize, std::uint64_t newSize)
{
    // The file grows, zero-filled, to newSize. On failure it is cut back to oldSize so no partly
    // grown file stays, and the errno value is returned as is.
    const int error = _chsize_s(descriptor, static_cast<__int64>(newSize));
    if (error != 0)
        _chsize_s(descriptor, static_cast<__int64>(oldSize));
    return error;
}

int Truncate(int descriptor, std::uint64_t size)
{
    return _chsize_s(descriptor, static_cast<__int64>(size));
}

int Sync(int descriptor)
{
    // _commit flushes the file's data to the disk.
    return _commit(descriptor) == 0 ? 0 : errno;
}

int Close(int& descriptor)
{
    if (descriptor < 0)
        return 0;
    const int closed = _close(descriptor);
    // Resetting to -1 makes a second Close of the same variable a no-op.
    descriptor = -1;
    return closed == 0 ? 0 : errno;
}

int Replace(const TemporaryFile& file, const std::string&, const std::string& targetPath)
{
    // REPLACE_EXISTING overwrites the target. WRITE_THROUGH returns only once the move is on disk,
    // the work the folder fsync does on POSIX. targetName is unused.
    if (MoveFileExW(Wide(file.Path).c_str(), Wide(targetPath).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
        return 0;
    return ErrnoOf(GetLastError());
}

int Remove(const TemporaryFile& file)
{
    // An already-missing file counts as removed.
    return _wunlink(Wide(file.Path).c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

void MarkTemporary(const TemporaryFile* file)
{
    // Cleared first, so the handler never reads a half-copied path. A path of 32768 or more units,
    // or a nullptr, leaves the mark unarmed.
    signalMarkArmed.store(false);
    if (file == nullptr)
        return;
    const std::wstring wide = Wide(file->Path);
    if (wide.size() >= std::size(signalTemporaryPath))
        return;
    std::copy(wide.begin(), wide.end(), signalTemporaryPath);
    signalTemporaryPath[wide.size()] = L'\0';
    signalMarkArmed.store(true);
}

// No signal arrives between two instructions here that a mask could hold off.
struct SignalsHeld::Mask {};

// Holds do nothing here, and no signal is ever deferred.
SignalsHeld::SignalsHeld() = default;

SignalsHeld::~SignalsHeld() = default;

}  // namespace WriterPlatform

// permissions is ignored, and folders get the system's default security.
void CreateFolders(const std::string& folder, unsigned, const std::string& forFile)
{
    const auto fail = [&](int error) {
        throw FileWriteError(forFile, "the folder " + folder + " cannot be created (" + std::strerror(error) + ")");
    };
    std::size_t position = 0;
    while (position != std::string::npos) {
        // Each pass takes the next longer prefix. "C:\a\b" gives "C:", "C:\a" and then "C:\a\b",
        // the last when find returns npos. Searching from position+1 skips a leading separator.
        position = folder.find_first_of("/\\", position + 1);
        const std::string part = folder.substr(0, position);
        const std::wstring wide = WriterPlatform::Wide(part);
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
                fail(ENOTDIR);
            continue;
        }
        if (part.size() <= 3 && part.find(':') != std::string::npos)
            continue;  // a drive
        // ERROR_ALREADY_EXISTS is tolerated, since another process may create the folder between
        // the check and the call.
        if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            fail(WriterPlatform::ErrnoOf(GetLastError()));
    }
}

void OpenStandardDescriptors()
{
    for (int wanted = 0; wanted <= 2; ++wanted) {
        // A descriptor with no handle is recorded as closed and given the null device, so later
        // opens do not land on 0, 1 or 2.
        if (_get_osfhandle(wanted) != -1)
            continue;
        WriterPlatform::closedAtStart |= 1 << wanted;
        int opened = -1;
        // If NUL cannot be opened, the bit stays set, so StandardDescriptorWasClosed still reports
        // it.
        if (_sopen_s(&opened, "NUL", wanted == 0 ? _O_RDONLY : _O_WRONLY, _SH_DENYNO, 0) != 0)
            continue;
        // If the open lands elsewhere, it is copied onto the wanted number and the extra
        // descriptor is closed.
        if (opened != wanted) {
            _dup2(opened, wanted);
            _close(opened);
        }
    }
}

bool StandardDescriptorWasClosed(int descriptor)
{
    // One bit per descriptor: a closed stdout sets bit 1, value 2.
    return descriptor >= 0 && descriptor <= 2 && (WriterPlatform::closedAtStart & (1 << descriptor)) != 0;
}

bool SameRegularFile(int first, int second)
{
    // The volume serial number and the 64-bit file index identify a file, as st_dev and st_ino do
    // on POSIX. Handles that are not disk files never match.
    const auto identify = [](int descriptor, BY_HANDLE_FILE_INFORMATION& information) {
        const intptr_t handle = _get_osfhandle(descriptor);
        return handle != -1 && GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_DISK &&
               GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &information) != 0;
    };
    BY_HANDLE_FILE_INFORMATION one{};
    BY_HANDLE_FILE_INFORMATION other{};
    return identify(first, one) && identify(second, other) && one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

void IgnoreFileSizeLimitSignal()
{
    // Windows has no such limit or signal.
}

void RemoveTemporaryFileOnSignals()
{
    // std::signal returns the previous handler. One that was ignored is set back to SIG_IGN, so a
    // signal the caller chose to ignore stays ignored.
    for (int signalNumber : WriterPlatform::CleanedUpSignals) {
        if (std::signal(signalNumber, WriterPlatform::RemoveTemporaryFileAndDie) == SIG_IGN)
            std::signal(signalNumber, SIG_IGN);
    }
}
