// SPDX-License-Identifier: MIT
#pragma once

// Writes every file the programs write: the results text, the previous-data file and
// pelk-batch's output.
//
// A regular file is replaced atomically: the bytes go to a temporary file in the same
// folder, written unbuffered and checked, synced and renamed over the old file, which keeps
// its permissions. A failed or interrupted write therefore never leaves a half-written file
// in place of a good one. Where the folder refuses a new file (or the rename) but the file
// itself can be written, the file is written in place instead; a failure is reported only
// when every way fails.

#include <string>
#include <string_view>

#include "core/files/IoError.h"

// What the path may name, and how it is treated.
enum class FileTarget {
    // A path the user named for a stream of results: a link's target is replaced and the
    // link kept; a pipe or a device is written straight into, never replaced.
    Stream,
    // A path the user named for a document: as Stream, but a path that is neither a
    // regular file nor a link to one is refused.
    Document,
    // The program's own private file: never written through a link (a link at the path is
    // replaced by the file), always readable and writable by the owner only.
    Private,
};

// A file that cannot be written: the path as given and the system's reason.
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

class FileWriter {
public:
    // Opens the way to the file; throws FileWriteError when there is none.
    FileWriter(const std::string& path, FileTarget target);
    // Without Commit the temporary file is removed and the old file left as it was.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Writes every byte or throws FileWriteError.
    void Write(std::string_view bytes);
    // Makes the written bytes the file's content; throws FileWriteError.
    void Commit();

private:
    enum class Way { Replace, InPlace, Straight };

    bool OpenInPlace();
    void StartWriting();
    void CopyIntoPlace();
    void Discard() noexcept;
    [[noreturn]] void Fail(int error) const;

    std::string path;          // as given, for messages
    std::string targetPath;    // the file that gets the bytes (a link's target)
    std::string temporaryPath; // empty when there is none
    FileTarget target;
    Way way = Way::Replace;
    bool regular = true;       // the file written into is a regular file
    bool started = false;      // in place: the old content has been cut off
    bool committed = false;
    int descriptor = -1;
#ifdef _WIN32
    void* handle = nullptr;
#endif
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

// From now on SIGINT, SIGTERM, SIGHUP, SIGPIPE and SIGXFSZ first remove the temporary file
// of the write in progress, then end the program by the same signal. Covers one writer at
// a time (pelk-batch has one).
void RemoveTemporaryFileOnSignals();
