// SPDX-License-Identifier: MIT
#pragma once

// Streams the records of a CSV file (RFC 4180) with the line on which each record starts.
// libcsv does the parsing; this class feeds it one line at a time so that every record can
// be given its line number, and hands records out one by one, so memory stays bounded by
// the longest record, whatever the number of rows.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <csv.h>

struct CsvRecord {
    std::vector<std::string> Fields;  // only the first FieldCount entries are meaningful
    std::size_t FieldCount = 0;
    long Line = 0;  // the line on which the record starts (1 for the first line)
};

class CsvReader {
public:
    // name is what messages call the input ("data.csv", "<stdin>").
    CsvReader(std::FILE* input, std::string name);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // The next record, or false at the end of the input. A blank line comes out as a
    // record with no fields. Throws BatchError on a read error or malformed CSV.
    bool Next(CsvRecord& record);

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

    CsvRecord current;
    std::vector<CsvRecord> ready;  // complete records not yet handed out
    std::size_t readyCount = 0;
    std::size_t readyNext = 0;
};
