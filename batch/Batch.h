#pragma once

// Scores the rows of a CSV input one by one, exactly as the worksheet's Compute command
// would, and writes them as CSV or as the results text.

#include <cstdio>
#include <string>

#include "core/ScoreConversion.h"

class CsvReader;
class Output;

enum class OutputFormat { Csv, Report };

struct BatchOptions {
    bool NartOption = true;
    OutputFormat Format = OutputFormat::Csv;
    bool ShowProgress = false;  // a progress line on stderr once the input turns out large
    std::string DecimalSeparator = ".";  // of the report format (Windows-1252); CSV keeps the point
};

// One row as the worksheet would see it.
struct ScoredRow {
    std::string RawText;   // the cells' texts in Windows-1252, as the fields would hold them
    std::string NartText;  // empty without the NART option
    bool InputError = false;
    std::string Warning;   // the worksheet's message (Windows-1252) when InputError
    ScoreResults Results;  // meaningful only without InputError
};

// Reads and checks the texts with the worksheet's routines, then converts the scores.
// Only the raw score's message is given when both cells are refused, as in the worksheet.
void ScoreRow(const std::string& rawCell, const std::string& nartCell, bool nartOption,
              ScoredRow& row);

// The exit status: 0 when every row was scored, 1 when some rows had input errors (they
// are listed on diagnostics). Throws BatchError for a missing column or malformed CSV.
int RunBatch(CsvReader& input, Output& output, const BatchOptions& options,
             std::FILE* diagnostics);
