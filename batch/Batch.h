// SPDX-License-Identifier: MIT
#pragma once

// Scores the rows of a CSV input one by one, exactly as the worksheet's Compute command
// would, and writes them as CSV or as the results text.

#include <cstdio>
#include <string>


class CsvReader;
class Output;

enum class OutputFormat { Csv, Report };

struct BatchOptions {
    bool NartOption = true;
    OutputFormat Format = OutputFormat::Csv;
    bool ShowProgress = false;  // a progress line on stderr once the input turns out large
    std::string DecimalSeparator = ".";  // of the report format (Windows-1252); CSV keeps the point
};

// The exit status: 0 when every row was scored, 1 when some rows had input errors (they
// are listed on diagnostics). Throws BatchError for a missing column or malformed CSV.
int RunBatch(CsvReader& input, Output& output, const BatchOptions& options,
             std::FILE* diagnostics);
