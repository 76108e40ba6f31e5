// SPDX-License-Identifier: MIT
#pragma once

// The POSIX half's walk along a path (Resolve, declared in FileWriterPlatform.h) and the
// shared-folder rule that it checks on the way and that the opening of a file checks again.
// Only the writer's POSIX files and their tests include this header.

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

#include "core/files/FileWriterPlatform.h"

namespace WriterPlatform {

// The user whose permissions the system checks for file access.
uid_t FileSystemUser();

// Whether the entry (a link, a named pipe or a regular file) in the folder belongs to another
// user in a shared folder: sticky and writable by all, and the entry neither the user's nor
// the folder owner's.
bool IsOthersInSharedFolder(const std::string& folder, const struct stat& entry);

// The folder part of a path, with its slash ("" for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace WriterPlatform
