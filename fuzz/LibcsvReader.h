// SPDX-License-Identifier: MIT
#pragma once

// pelk-batch's reader before it had its own (core/csv/CsvReader): libcsv, with the options
// pelk-batch gave it, fed one line at a time so that every record gets its line number.
// Kept for the fuzz target that holds the two to the same records, lines and messages.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <csv.h>

struct LibcsvRecord {
    std::vector<std::string> Fields;  // only the first FieldCount entries are meaningful
    std::size_t FieldCount = 0;
    long Line = 0;  // the line on which the record starts (1 for the first line)
};

class LibcsvReader {
public:
    // name is what messages call the input ("data.csv", "<stdin>").
    LibcsvReader(std::FILE* input, std::string name);
    ~LibcsvReader();
    LibcsvReader(const LibcsvReader&) = delete;
    LibcsvReader& operator=(const LibcsvReader&) = delete;

    // The next record, or false at the end of the input. A blank line comes out as a
    // record with no fields. Throws BatchError on a read error or malformed CSV.
    bool Next(LibcsvRecord& record);

    const std::string& Name() const { return name; }

private:
    static void OnField(void* data, std::size_t length, void* self);
    static void OnRecordEnd(int terminator, void* self);
    void FeedNextLine();
    void RethrowCallbackFailure();
    void ThrowParseError() const;

    std::FILE* input;
    std::string name;
    csv_parser parser{};
    std::vector<char> buffer;
    std::size_t bufferStart = 0;
    std::size_t bufferEnd = 0;
    bool atStart = true;
    bool finished = false;
    long line = 1;         // the line being fed
    long recordStart = 0;  // the line where the record in progress began, 0 when none
    int lastTerminator = 0;
    bool afterCarriageReturn = false;  // the last byte fed was a CR
    std::exception_ptr callbackFailure;  // thrown in a callback, kept until libcsv returns

    LibcsvRecord current;
    std::vector<LibcsvRecord> ready;  // complete records not yet handed out
    std::size_t readyCount = 0;
    std::size_t readyNext = 0;
};
