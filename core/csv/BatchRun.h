// SPDX-License-Identifier: MIT
#pragma once

// The road of a whole CSV file, shared by pelk-batch and the browser page: the header (blank
// lines before it skipped, the "raw" and "nart" columns found by name), then each row scored
// exactly as the worksheet's Compute command scores its fields and written as CSV (the
// input's cells, then the results) or as the results text; a refused row gets the
// worksheet's message in its note (CSV) and a message naming its line. The input arrives
// in pieces, the output leaves in pieces, and memory stays bounded by the longest row.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/csv/CsvReader.h"

enum class OutputFormat { Csv, Report };

struct BatchRunOptions {
    bool NartOption = true;
    OutputFormat Format = OutputFormat::Csv;
    std::string DecimalSeparator = ".";  // of the report format (Windows-1252); CSV keeps the point
};

// Where a run's output and messages go.
class BatchSink {
public:
    virtual ~BatchSink() = default;
    // The output not yet handed on: the run appends to it, then calls Wrote(), which may
    // hand the bytes on and empty it. A long cell comes in pieces, with Wrote() between them.
    virtual std::string& Pending() = 0;
    virtual void Wrote() = 0;
    // A message about one row: where is the input's name and the row's line ("data.csv:3").
    virtual void Message(const std::string& where, const std::string& text) = 0;
    virtual void RowDone() {}
};

class BatchRun {
public:
    // inputName is what messages call the input.
    BatchRun(std::string inputName, BatchRunOptions options, BatchSink& sink);

    // The next bytes of the input, scored as far as they go. Throws BatchError for a
    // missing column or malformed CSV (the run is then over).
    void Feed(std::string_view bytes);
    // The end of the input: the last row is scored. Gives the exit status, 0 when every row
    // was scored, 1 when some were refused. Throws BatchError as Feed does, and for an input
    // without a header row.
    int Finish();

    long RowsRead() const { return rowsRead; }
    long RowsWithNote() const { return rowsWithNote; }

private:
    void Take();
    void TakeHeader();
    void TakeRow();
    std::size_t FindColumn(std::string_view name, std::string_view hint) const;
    std::string Where(long line) const;
    void WriteCell(std::string_view cell);
    void WriteReport(const std::vector<std::string>& reportLines);

    CsvReader reader;
    BatchRunOptions options;
    BatchSink& sink;
    CsvRecord header;
    CsvRecord record;
    bool haveHeader = false;
    std::size_t rawColumn = 0;
    std::optional<std::size_t> nartColumn;
    long rowsRead = 0;
    long rowsWithNote = 0;
    long refusedRows = 0;
    std::string reportText;  // the report being appended, after the last bytes written
    std::string reportTail;  // the last two bytes of the results text written so far
};
