// SPDX-License-Identifier: MIT
#pragma once

// Writes every file the programs write: the results text, the previous-data file and
// pelk-batch's output.
//
// A regular file is replaced atomically: the bytes go to a temporary file in the same
// folder, written unbuffered and checked, synced and renamed over the old file, which keeps
// its permissions. A failed or interrupted write therefore never leaves a half-written file
// in place of a good one, and whatever fails after the temporary file exists removes it
// (or the error names it). The replacement keeps the old file's access control list as
// well; where it cannot carry it, the old file is written in place instead (below), and
// where that is impossible too the write is refused rather than widen who may read it.
// The temporary file is renamed and removed through a descriptor of its folder, so a
// folder moved or renamed during the write leaves nothing behind. Where the folder refuses a new file (or the rename) but the file
// itself can be written, the whole output is first kept elsewhere (a nameless temporary
// file in the system's temporary folder, or memory up to MemoryStagingLimit) and copied
// into the file only once complete, after making sure the disk has room for it; where
// there is no such place, the write fails before the file is touched.
//
// A path naming a descriptor the program already has open (/dev/stdout, /dev/stderr,
// /dev/fd/N) is written through that descriptor, at its offset and with its append mode,
// never reopened, cut or replaced. In a shared folder (sticky and writable by all, such as
// /tmp) a link is followed, and a named pipe or a regular file written into or replaced,
// only when it belongs to the user or to the folder's owner, as the system's
// protected_symlinks, protected_fifos and protected_regular rules have it, whatever those
// settings are.
//
// The platforms' halves are FileWriterPosix.cpp and FileWriterWindows.cpp, behind
// FileWriterPlatform.h.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/files/IoError.h"

namespace WriterPlatform {
struct Target;
struct TemporaryFile;
}

// What the path may name, and how it is treated.
enum class FileTarget {
    // A path the user named for a stream of results: a link's target is replaced and the
    // link kept; a pipe, a device or an open descriptor is written straight into, never
    // replaced. Nobody is asked whether to replace a file, so a file that the user may not
    // write is refused, as the shell's > would refuse it.
    Stream,
    // A path the user named for a document: as Stream, but a path that is neither a
    // regular file nor a link to one is refused.
    Document,
    // The program's own private file: never written through a link (a link at the path is
    // replaced by the file), always readable and writable by the owner only, and never
    // written into where it belongs to another user.
    Private,
};

// A file that cannot be written: the path as given and the reason.
class FileWriteError : public IoError {
public:
    FileWriteError(const std::string& path, const std::string& reason)
        : IoError("Cannot write the file " + path + ": " + reason), path(path), reason(reason)
    {
    }
    const std::string& Path() const { return path; }
    const std::string& Reason() const { return reason; }

private:
    std::string path;
    std::string reason;
};

// The file was written, but its temporary file could not be removed (its folder stopped
// taking changes meanwhile): the message names it, so that it can be removed by hand.
class TemporaryFileLeft : public IoError {
public:
    TemporaryFileLeft(const std::string& path, const std::string& temporaryPath, const std::string& reason)
        : IoError("The file " + path + " was written, but its temporary file " + temporaryPath +
                  " could not be removed: " + reason),
          path(path), temporaryPath(temporaryPath), reason(reason)
    {
    }
    const std::string& Path() const { return path; }
    const std::string& TemporaryPath() const { return temporaryPath; }
    const std::string& Reason() const { return reason; }

private:
    std::string path;
    std::string temporaryPath;
    std::string reason;
};

// How much output may wait in memory when no temporary file can be made anywhere.
inline constexpr std::size_t MemoryStagingLimit = std::size_t(64) << 20;

class FileWriter {
public:
    // Opens the way to the file; throws FileWriteError when there is none. Before waiting
    // for a program to read a named pipe, waitingForReader (if any) is called.
    FileWriter(const std::string& path, FileTarget target, const std::function<void()>& waitingForReader = {});
    // Without Commit the temporary file is removed and the old file left as it was.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Writes every byte or throws FileWriteError.
    void Write(std::string_view bytes);
    // Makes the written bytes the file's content; throws FileWriteError, or
    // TemporaryFileLeft when the file was written but the temporary file stayed.
    void Commit();
    // Gives the write up, as the destructor does: the old file stays as it was. Returns
    // what to tell the user when the temporary file could not be removed, else "".
    std::string Abandon();
    // Whether the bytes go, as they are written, into the regular file open on the
    // descriptor (a program's input, say), rather than into a new file or only at Commit.
    bool WritesStraightInto(int otherDescriptor) const;

private:
    enum class Way {
        Replace,   // a temporary file beside the target, renamed over it
        CopyInto,  // the output kept elsewhere, copied into the old file at Commit
        Straight,  // a pipe, a device or an open descriptor, written into as it comes
    };

    WriterPlatform::Target ResolveTarget();
    void ChooseWay(const WriterPlatform::Target& found, const std::function<void()>& waitingForReader);
    int MakeTemporaryFile(const WriterPlatform::Target& found, bool& permissionsSet);
    WriterPlatform::TemporaryFile Temporary() const;
    void MakeStagingPlace(int besideError);
    void MoveStagingToMemory(int writeError, std::string_view bytes);
    void OpenOldFile(int replaceError);
    void CopyIntoOldFile();
    void FinishWithTemporaryFile();
    void CloseAll() noexcept;
    int RemoveTemporaryFile() noexcept;
    std::string Leftover(int error) const;
    [[noreturn]] void Fail(int error);
    [[noreturn]] void Fail(const std::string& reason);

    std::string path;           // as given, for messages
    std::string targetPath;     // the file that gets the bytes (a link's target)
    std::string targetName;     // its name in its folder
    int folder = -1;            // the folder the temporary file is made in, held open
    std::string temporaryName;  // the temporary file's name in that folder
    std::string temporaryPath;  // the temporary file beside the target; empty when there is none
    FileTarget target;
    Way way = Way::Replace;
    bool existingRegular = false;  // a regular file stood at the target
    int descriptor = -1;           // where the bytes go as they come
    int oldFile = -1;              // CopyInto: the file that gets them at Commit
    std::string stagingFolder;     // CopyInto: the folder of the nameless file they wait in
    bool inMemory = false;         // CopyInto: they wait in memory instead
    std::string memory;
    std::string noTemporaryFile;   // why they wait in memory, for the message when it is full
    std::uint64_t size = 0;        // bytes written so far
    bool committed = false;
};

// Writes the bytes as the file's whole content.
void WriteWholeFile(const std::string& path, std::string_view bytes, FileTarget target);

// Writes every byte to a descriptor that is already open (standard output); throws
// FileWriteError with the name given.
void WriteToDescriptor(int descriptor, std::string_view bytes, const std::string& name);

// Creates the folder and any missing folder above it, each new one with the given
// permissions whatever the umask. Throws FileWriteError naming the file meant for it.
void CreateFolders(const std::string& folder, unsigned permissions, const std::string& forFile);

// Opens the null device on any of the descriptors 0, 1 and 2 that is closed, so that a
// file opened later cannot take the place of standard input, output or error.
void OpenStandardDescriptors();
// Whether descriptor 0, 1 or 2 was closed when OpenStandardDescriptors ran: its null
// device is no place for output, and a path naming it (/dev/stdout) is refused.
bool StandardDescriptorWasClosed(int descriptor);

// Whether the two descriptors are open on the same regular file.
bool SameRegularFile(int first, int second);

// A write past the file-size limit (ulimit -f) then fails with "File too large" instead of
// ending the program by SIGXFSZ. The writer holds the signal off around its own writes in
// any case; this covers everything else the program writes.
void IgnoreFileSizeLimitSignal();

// From now on every signal whose default action ends the program (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGXCPU, a crash ...) first removes the temporary file
// of the write in progress, then takes its course as before. Signals the caller chose to
// ignore stay ignored. Covers one writer at a time (each program has one). SIGKILL, which
// also ends a run past a hard CPU limit, cannot be caught: its temporary file stays.
void RemoveTemporaryFileOnSignals();
