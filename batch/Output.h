#pragma once

// Where the results go: standard output, or a named file that is replaced atomically.
// A named file is written to a temporary file in the same folder, synced and renamed over
// the target only by Commit, so a failed run never leaves a half-written file; the
// temporary file is removed when the object is destroyed without a Commit.

#include <string>
#include <string_view>

class Output {
public:
    Output();                                  // standard output
    explicit Output(const std::string& path);  // a file, replaced atomically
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
    [[noreturn]] void Fail(const std::string& what) const;

    int descriptor = 1;
    std::string path;          // empty for standard output
    std::string temporaryPath; // empty once renamed (or for standard output)
    std::string pending;
};
