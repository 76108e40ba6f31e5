// SPDX-License-Identifier: MIT
#pragma once

// What the file writer asks of the system. FileWriterPosix.cpp and FileWriterWindows.cpp
// each implement it for their platform, and the build takes the one that fits; the writer
// itself (FileWriter.cpp) holds no platform code. Only the writer's own files and its
// tests include this header.
//
// Functions that can fail return 0 or an error: a positive value is the system's error
// number (an errno value), a negative one a reason of the writer's own (below).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace WriterPlatform {

// The writer's own reasons to refuse a file.
enum OwnError : int {
    NotOwnedError = -1,               // the file belongs to another user
    PermissionsNotLimitedError = -2,  // its permissions cannot be limited to the owner
    DescriptorNotOpenError = -3,      // the path names a descriptor that is not open
    DescriptorNotWritableError = -4,  // ... or one that is not open for writing
    NotRegularError = -5,             // it is not a regular file
    WriteProtectedError = -6,         // the user may not write it (and nobody asked to replace it)
    FolderMissingError = -7,          // the path names a folder (ends in a separator) that does not exist
    OthersPipeError = -8,             // another user's named pipe in a shared folder
    OthersFileError = -9,             // another user's regular file in a shared folder
};

enum class Kind {
    Missing,     // nothing there yet: a new file
    Regular,     // a regular file
    Directory,   // a folder
    Stream,      // a pipe, a device, a socket, or what a link in /proc names: written into
    Descriptor,  // a descriptor this process has open (/dev/stdout, /dev/fd/N)
    Refused,     // a link, named pipe or file of another user in a shared folder
};

// What a refused target is.
enum class Planted {
    Link,  // a link: not followed
    Pipe,  // a named pipe: not written into
    File,  // a regular file: neither replaced nor written into
};

// What stands at the path the user named.
struct Target {
    Kind What = Kind::Missing;
    std::string Path;     // the file that gets the bytes: the path with its links followed
    int Descriptor = -1;  // Kind::Descriptor: the descriptor
    std::string Link;     // Kind::Refused: the link, pipe or file that is refused
    Planted Refused = Planted::Link;  // ... and what it is
    int Error = 0;        // the path leads nowhere: a missing folder, a loop of links
    // An existing regular file's permissions and owner, which its replacement keeps.
    std::uint32_t Mode = 0;
    std::int64_t Owner = -1;
    std::int64_t Group = -1;
};

// Follows the path's links the way the system would, but refuses a link, a named pipe or a
// regular file that belongs to another user in a shared folder (sticky and writable by all)
// and stops at a descriptor of this process. With followLastLink false, a link that is the
// path's last part is not followed.
Target Resolve(const std::string& path, bool followLastLink);
// Whether the user may write the existing file at the path (its permissions, its access
// control list, a read-only file system aside).
bool MayWrite(const std::string& path);

// Splits a path into its folder (with the separator, empty for a bare name) and its name.
void SplitPath(const std::string& path, std::string& folder, std::string& name);
// The longest file name the folder takes, in bytes.
std::size_t NameLimit(const std::string& folder);

// Opens a Stream or Descriptor target for writing: a descriptor is duplicated, never
// reopened. waitingForReader is called before waiting for a reader of a named pipe.
int OpenStream(const Target& target, const std::function<void()>& waitingForReader, int& descriptor);

// The temporary file beside the target. Its folder is held open where the platform allows
// (else Folder is -1), and every later step on the file goes through that descriptor: the
// file is renamed or removed in the folder it was made in, even when that folder has been
// moved or renamed meanwhile.
struct TemporaryFile {
    int Folder = -1;
    std::string Name;  // its name in the folder
    std::string Path;  // its path as made, for messages (and where there is no descriptor)
};

// Opens the folder that the temporary file will be made in.
int OpenFolder(const std::string& folder, int& descriptor);
// Creates the temporary file (EEXIST when the name is taken), readable and writable, and
// marks it for removal on a signal. It gets the private file's permissions (owner only) or
// an existing target's permissions, access control list and owner; permissionsSet is false
// where the file system would not give it those (a private file then only when others
// could read it).
int CreateTemporaryFile(const TemporaryFile& file, const Target& target, bool privateFile, int& descriptor,
                        bool& permissionsSet);
// Creates a nameless temporary file in the system's temporary folder, gone when closed.
// folder is set to that folder, for messages.
int CreateTemporaryElsewhere(std::string& folder, int& descriptor);
// Opens an existing regular file for writing in place, without cutting it. A private file
// must belong to the user and gets owner-only permissions; a link is not followed for it.
// Another user's file in a shared folder is refused (OthersFileError).
int OpenExisting(const std::string& path, bool privateFile, int& descriptor);
int OpenForReading(const TemporaryFile& file, int& descriptor);

bool IsRegular(int descriptor);
int WriteAll(int descriptor, std::string_view bytes);  // at the descriptor's offset
int WriteAt(int descriptor, std::uint64_t offset, std::string_view bytes);
int ReadAt(int descriptor, std::uint64_t offset, char* buffer, std::size_t size, std::size_t& count);
int SizeOf(int descriptor, std::uint64_t& size);
// Grows the file to newSize, its old bytes untouched, making sure the room exists (the disk
// and the size limit); on failure the file keeps its old size.
int Reserve(int descriptor, std::uint64_t oldSize, std::uint64_t newSize);
int Truncate(int descriptor, std::uint64_t size);
int Sync(int descriptor);
int Close(int& descriptor);  // sets descriptor to -1
// Renames the temporary file over the target (the file targetName in the same folder, at
// targetPath) and makes the rename durable.
int Replace(const TemporaryFile& file, const std::string& targetName, const std::string& targetPath);
int Remove(const TemporaryFile& file);  // 0 also when nothing was there

// The file that a signal ending the program removes first; nullptr for none. The file's
// names are copied: the handler reads nothing that the program may be changing.
void MarkTemporary(const TemporaryFile* file);

// Holds off the signals that end the program while it lives: a signal that comes meanwhile,
// to any thread, takes effect once the last such hold ends.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    struct Mask;
    std::unique_ptr<Mask> previous;
};

// Six letters or digits for a temporary file's name.
std::string RandomSuffix();

// The name of a temporary file beside the file `name`: as much of the name as the folder's
// name limit leaves room for, never cut inside a UTF-8 character, then ".tmp-" and the suffix.
std::string TemporaryFileName(std::string_view name, std::size_t limit, std::string_view suffix);

}  // namespace WriterPlatform
