// SPDX-License-Identifier: MIT
#pragma once

// The previous-data file on disk. On Linux the program's folder is the per-user data
// folder (an absolute XDG_DATA_HOME honoured), so an installed program never writes beside
// its executable. The path is worked out anew at every use. Failures throw IoError.

#include <QString>
#include <optional>
#include <string>

namespace PreviousDataFile {

// The folder the file lives in; empty when the system names no per-user data folder.
QString Folder();
// The file's full path; empty when there is no folder.
QString Path();

// Replaces the file with the given bytes, creating the folder when it is missing (both for
// the user alone). A link at the path is replaced by the file, never written through.
void Write(const std::string& bytes);

// Opens and closes the file when one exists (a folder of that name does not count).
// Returns nothing when there is none; otherwise the file's bytes when contentWanted, else
// an empty text.
std::optional<std::string> Read(bool contentWanted);

// Deletes the file if there is one; reports nothing either way.
void Delete();

}  // namespace PreviousDataFile
