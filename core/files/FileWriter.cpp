// SPDX-License-Identifier: MIT
// The file writer's ways, the same on every platform; the system calls are in the
// platform's half (FileWriterPlatform.h).
#include "core/files/FileWriter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "core/files/FileWriterPlatform.h"

namespace Platform = WriterPlatform;
using Platform::Kind;

namespace {

std::string Reason(int error)
{
    switch (error) {
    case Platform::NotOwnedError:
        return "it belongs to another user";
    case Platform::PermissionsNotLimitedError:
        return "its permissions cannot be limited to its owner";
    case Platform::DescriptorNotOpenError:
        return "it names a descriptor that is not open";
    case Platform::DescriptorNotWritableError:
        return "it names a descriptor that is not open for writing";
    case Platform::NotRegularError:
        return "it is not a regular file";
    case Platform::WriteProtectedError:
        return "it is write-protected";
    case Platform::FolderMissingError:
        return "the folder it names does not exist";
    case Platform::OthersPipeError:
        return "it is a named pipe that belongs to another user, in a folder where everyone may make files; "
               "such a pipe is not written into";
    case Platform::OthersFileError:
        return "it belongs to another user and lies in a folder where everyone may make files; such a file is "
               "neither replaced nor written into";
    default:
        return std::strerror(error);
    }
}

}  // namespace

namespace WriterPlatform {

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

std::string TemporaryFileName(std::string_view name, std::size_t limit, std::string_view suffix)
{
    const std::string tail = ".tmp-" + std::string(suffix);
    std::size_t keep = limit > tail.size() ? std::min(name.size(), limit - tail.size()) : 0;
    // A cut before a continuation byte would split a character: cut before its first byte.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return std::string(name.substr(0, keep)) + tail;
}

}  // namespace WriterPlatform

FileWriter::FileWriter(const std::string& path, FileTarget target, const std::function<void()>& waitingForReader)
    : path(path), targetPath(path), target(target)
{
    if (path.empty())
        Fail(ENOENT);
    const Platform::Target found = ResolveTarget();
    ChooseWay(found, waitingForReader);
}

// Step 1: what the path names, its links followed (the private file's last one excepted).
Platform::Target FileWriter::ResolveTarget()
{
    Platform::Target found = Platform::Resolve(path, target != FileTarget::Private);
    if (found.Error != 0)
        Fail(found.Error);
    switch (found.What) {
    case Kind::Directory:
        Fail(EISDIR);
    case Kind::Refused:
        if (found.Refused == Platform::Planted::Link)
            Fail((found.Link == path ? "it is a link" : "the link " + found.Link + " on the way to it is one") +
                 std::string(" that another user made in a folder where everyone may make files; such a link "
                             "is not followed"));
        {
            // The private file is never another user's file, shared folder or not.
            const int error = found.Refused == Platform::Planted::Pipe ? Platform::OthersPipeError
                              : target == FileTarget::Private         ? Platform::NotOwnedError
                                                                       : Platform::OthersFileError;
            if (found.Link == path)
                Fail(error);
            Fail("it leads to " + found.Link + ": " + Reason(error));
        }
    case Kind::Stream:
    case Kind::Descriptor:
        if (target == FileTarget::Document)
            Fail(Platform::NotRegularError);
        break;
    case Kind::Regular:
        if (target == FileTarget::Stream && !Platform::MayWrite(found.Path))
            Fail(Platform::WriteProtectedError);
        break;
    case Kind::Missing:
        break;
    }
    targetPath = found.Path;
    std::string targetFolder;
    Platform::SplitPath(targetPath, targetFolder, targetName);
    existingRegular = found.What == Kind::Regular;
    return found;
}

// Step 2: how the bytes reach the file.
void FileWriter::ChooseWay(const Platform::Target& found, const std::function<void()>& waitingForReader)
{
    const bool stream = found.What == Kind::Stream || found.What == Kind::Descriptor;
    if (stream && target == FileTarget::Stream) {
        // Written straight into: a pipe, a device or an open descriptor is never replaced.
        way = Way::Straight;
        if (const int error = Platform::OpenStream(found, waitingForReader, descriptor))
            Fail(error);
        if (found.What == Kind::Stream && Platform::IsRegular(descriptor)) {
            // A regular file reached through a link of /proc: it is overwritten only once
            // the whole output exists.
            way = Way::CopyInto;
            oldFile = std::exchange(descriptor, -1);
            MakeStagingPlace(0);
        }
        return;
    }
    // Whatever else stands at the private file's path (a link, a pipe) is replaced by it.

    bool permissionsSet = true;
    const int besideError = MakeTemporaryFile(found, permissionsSet);
    if (besideError == 0 && permissionsSet) {
        way = Way::Replace;
        return;
    }
    if (besideError == 0) {
        // A file system that cannot give the new file the old one's permissions or access
        // control list: rather copy into the old file, which keeps its own. A new file asks
        // for permissions only when it is the private one.
        if (!existingRegular)
            Fail(Platform::PermissionsNotLimitedError);
        way = Way::CopyInto;
        if (const int error = Platform::OpenExisting(targetPath, target == FileTarget::Private, oldFile))
            Fail(error < 0 ? Reason(error)
                           : "a new file here cannot keep its permissions, and it cannot be written in place (" +
                                 Reason(error) + ")");
        return;
    }
    if (!existingRegular)
        Fail(besideError);
    way = Way::CopyInto;
    OpenOldFile(0);
    MakeStagingPlace(besideError);
}

// Step 3: a new file in the target's folder, with a name that fits the folder whatever
// the target's length.
int FileWriter::MakeTemporaryFile(const Platform::Target& found, bool& permissionsSet)
{
    std::string folderPath;
    std::string name;
    Platform::SplitPath(targetPath, folderPath, name);
    if (const int error = Platform::OpenFolder(folderPath, folder))
        return error;
    const std::size_t limit = Platform::NameLimit(folderPath);
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        Platform::TemporaryFile candidate;
        candidate.Folder = folder;
        candidate.Name = Platform::TemporaryFileName(name, limit, Platform::RandomSuffix());
        candidate.Path = folderPath + candidate.Name;
        error = Platform::CreateTemporaryFile(candidate, found, target == FileTarget::Private, descriptor,
                                              permissionsSet);
        if (error == 0) {
            temporaryName = candidate.Name;
            temporaryPath = candidate.Path;
        }
    }
    return error;
}

Platform::TemporaryFile FileWriter::Temporary() const
{
    Platform::TemporaryFile file;
    file.Folder = folder;
    file.Name = temporaryName;
    file.Path = temporaryPath;
    return file;
}

// Where the output waits when no temporary file can be made beside the target: a nameless
// file in the system's temporary folder, else memory.
void FileWriter::MakeStagingPlace(int besideError)
{
    std::string elsewhere;
    const int elsewhereError = Platform::CreateTemporaryElsewhere(elsewhere, descriptor);
    if (elsewhereError == 0) {
        stagingFolder = elsewhere;
        return;
    }
    inMemory = true;
    noTemporaryFile = "no temporary file can be made " +
                      (besideError != 0 ? "beside it (" + Reason(besideError) + ") or " : std::string()) + "in " +
                      elsewhere + " (" + Reason(elsewhereError) + ")";
}

// The temporary folder where the output waits stopped taking it (a full disk): what was
// written so far moves to memory, where the rest follows, as long as all of it fits;
// otherwise the message names that folder, whose disk is not the file's.
void FileWriter::MoveStagingToMemory(int writeError, std::string_view bytes)
{
    const std::string why = "the output waits in a temporary file in " + stagingFolder +
                            " until it is complete, and that file cannot take it (" + Reason(writeError) + ")";
    if (size > MemoryStagingLimit || bytes.size() > MemoryStagingLimit - size)
        Fail(why + ", nor can the " + std::to_string(MemoryStagingLimit >> 20) +
             " MB that may wait in memory; the file is unchanged");
    std::string kept(static_cast<std::size_t>(size), '\0');
    for (std::size_t offset = 0; offset < kept.size();) {
        std::size_t count = 0;
        const int error = Platform::ReadAt(descriptor, offset, kept.data() + offset, kept.size() - offset, count);
        if (error != 0 || count == 0)
            Fail(why + "; the file is unchanged");
        offset += count;
    }
    Platform::Close(descriptor);
    memory = std::move(kept);
    memory.append(bytes);
    size += bytes.size();
    inMemory = true;
    noTemporaryFile = why;
    stagingFolder.clear();
}

// For writing into the old file: refused where the folder refused the temporary file or
// the rename and the file cannot be written either.
void FileWriter::OpenOldFile(int replaceError)
{
    const int error = Platform::OpenExisting(targetPath, target == FileTarget::Private, oldFile);
    if (error != 0)
        Fail(error < 0 || replaceError == 0 ? error : replaceError);
}

FileWriter::~FileWriter()
{
    CloseAll();
    RemoveTemporaryFile();
    Platform::Close(folder);
}

void FileWriter::CloseAll() noexcept
{
    Platform::Close(descriptor);
    Platform::Close(oldFile);
    memory.clear();
    memory.shrink_to_fit();
}

int FileWriter::RemoveTemporaryFile() noexcept
{
    if (temporaryPath.empty())
        return 0;
    // Removed before it is unmarked, so that a signal in between still finds it.
    const int error = Platform::Remove(Temporary());
    Platform::MarkTemporary(nullptr);
    return error;
}

std::string FileWriter::Leftover(int error) const
{
    return "the temporary file " + temporaryPath + " could not be removed: " + Reason(error);
}

std::string FileWriter::Abandon()
{
    CloseAll();
    const int error = RemoveTemporaryFile();
    std::string left = error != 0 ? Leftover(error) : std::string();
    temporaryPath.clear();
    return left;
}

bool FileWriter::WritesStraightInto(int otherDescriptor) const
{
    return way == Way::Straight && descriptor >= 0 && SameRegularFile(descriptor, otherDescriptor);
}

void FileWriter::Write(std::string_view bytes)
{
    if (committed)
        Fail(EBADF);
    if (inMemory) {
        if (bytes.size() > MemoryStagingLimit - memory.size())
            Fail(noTemporaryFile + ", and the output is larger than the " + std::to_string(MemoryStagingLimit >> 20) +
                 " MB that may wait in memory; the file is unchanged");
        memory.append(bytes);
        size += bytes.size();
        return;
    }
    if (descriptor < 0)
        Fail(EBADF);
    if (const int error = Platform::WriteAll(descriptor, bytes)) {
        if (!stagingFolder.empty() && error != EFBIG) {
            MoveStagingToMemory(error, bytes);
            return;
        }
        Fail(error);
    }
    size += bytes.size();
}

void FileWriter::Commit()
{
    if (committed)
        return;
    if (way == Way::CopyInto) {
        CopyIntoOldFile();
        FinishWithTemporaryFile();
        return;
    }
    if (descriptor < 0)
        Fail(EBADF);
    if (Platform::IsRegular(descriptor)) {
        if (const int error = Platform::Sync(descriptor))
            Fail(error);
    }
    if (const int error = Platform::Close(descriptor))
        Fail(error);
    if (way == Way::Straight) {
        committed = true;
        return;
    }

    const int replaceError = Platform::Replace(Temporary(), targetName, targetPath);
    if (replaceError == 0) {
        Platform::MarkTemporary(nullptr);
        temporaryPath.clear();
        committed = true;
        return;
    }
    // The folder lets no file be replaced (a sticky folder, one that stopped taking
    // changes), but the old file may still be written.
    if (!existingRegular)
        Fail(replaceError);
    OpenOldFile(replaceError);
    if (const int error = Platform::OpenForReading(Temporary(), descriptor))
        Fail(error);
    CopyIntoOldFile();
    FinishWithTemporaryFile();
}

// Copies the finished output into the old file: room for all of it first, so that a full
// disk or a size limit stops the copy before an old byte is changed; then the bytes, then
// the length. The signals that would end the program wait until it is done.
void FileWriter::CopyIntoOldFile()
{
    const Platform::SignalsHeld held;
    std::uint64_t oldSize = 0;
    if (const int error = Platform::SizeOf(oldFile, oldSize))
        Fail(error);
    if (size > oldSize) {
        if (const int error = Platform::Reserve(oldFile, oldSize, size))
            Fail(Reason(error) + "; the file is unchanged");
    }

    int error = 0;
    if (inMemory) {
        error = Platform::WriteAt(oldFile, 0, memory);
    } else {
        std::vector<char> buffer(1 << 16);
        for (std::uint64_t offset = 0; offset < size && error == 0;) {
            std::size_t count = 0;
            error = Platform::ReadAt(descriptor, offset, buffer.data(), buffer.size(), count);
            if (error == 0 && count == 0)
                error = EIO;  // the temporary file is shorter than what was written to it
            if (error == 0)
                error = Platform::WriteAt(oldFile, offset, std::string_view(buffer.data(), count));
            offset += count;
        }
    }
    if (error == 0)
        error = Platform::Truncate(oldFile, size);
    if (error == 0)
        error = Platform::Sync(oldFile);
    if (error == 0)
        error = Platform::Close(oldFile);
    if (error != 0)
        Fail(Reason(error) + "; the file was being overwritten and may now be incomplete");
    Platform::Close(descriptor);
    memory.clear();
    committed = true;
}

// After a copy: the temporary file beside the target goes; the file is written either way.
void FileWriter::FinishWithTemporaryFile()
{
    const int error = RemoveTemporaryFile();
    if (error == 0) {
        temporaryPath.clear();
        return;
    }
    const std::string left = std::exchange(temporaryPath, std::string());
    throw TemporaryFileLeft(path, left, Reason(error));
}

void FileWriter::Fail(int error)
{
    Fail(Reason(error));
}

// Every failure removes the temporary file, or says where it stays.
void FileWriter::Fail(const std::string& reason)
{
    CloseAll();
    std::string message = reason;
    if (const int error = RemoveTemporaryFile())
        message += "; " + Leftover(error);
    temporaryPath.clear();
    throw FileWriteError(path, message);
}

void WriteWholeFile(const std::string& path, std::string_view bytes, FileTarget target)
{
    FileWriter file(path, target);
    file.Write(bytes);
    file.Commit();
}

void WriteToDescriptor(int descriptor, std::string_view bytes, const std::string& name)
{
    if (const int error = Platform::WriteAll(descriptor, bytes))
        throw FileWriteError(name, Reason(error));
}
