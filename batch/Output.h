// SPDX-License-Identifier: MIT
#pragma once

// Where the results go: standard output, or a named file written through FileWriter (a
// regular file replaced only when the run completes, a pipe, a device or an open
// descriptor written into). Without a Commit the old file stays as it was and no
// temporary file is left (or Abandon names it).

#include <memory>
#include <string>
#include <string_view>

class FileWriter;

class Output {
public:
    Output();  // standard output
    // A file; throws BatchError. With announceWaiting, a named pipe that no program reads
    // yet is announced on stderr once the wait has lasted a second.
    Output(const std::string& path, bool announceWaiting);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Write(std::string_view bytes);
    // For writing in place: append to Pending(), then call Wrote().
    std::string& Pending() { return pending; }
    void Wrote();
    // Throws BatchError; TemporaryFileLeft when the file was written but its temporary
    // file could not be removed.
    void Commit();
    // Gives the output up after a failure: what to tell about a temporary file that could
    // not be removed, else "".
    std::string Abandon();
    // Whether the results go, as they are written, into the regular file open on the
    // descriptor.
    bool WritesStraightInto(int descriptor) const;

private:
    void Flush();

    std::unique_ptr<FileWriter> file;  // none for standard output
    std::string pending;
};
