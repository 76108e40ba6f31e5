// SPDX-License-Identifier: MIT
#pragma once

// Where the results go: standard output, or a named file written through FileWriter (a
// regular file replaced only when the run completes, a pipe or device written into).
// Without a Commit the old file stays as it was and no temporary file is left.

#include <memory>
#include <string>
#include <string_view>

class FileWriter;

class Output {
public:
    Output();                                  // standard output
    explicit Output(const std::string& path);  // a file; throws BatchError
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Write(std::string_view bytes);
    // For writing in place: append to Pending(), then call Wrote().
    std::string& Pending() { return pending; }
    void Wrote();
    void Commit();  // throws BatchError

private:
    void Flush();

    std::unique_ptr<FileWriter> file;  // none for standard output
    std::string pending;
};
