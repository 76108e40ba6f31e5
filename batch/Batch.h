// SPDX-License-Identifier: MIT
#pragma once

// Scores the rows of a CSV input one by one, exactly as the worksheet's Compute command
// would, and writes them as CSV or as the results text: the core's road of a whole file
// (core/csv/BatchRun.h) fed from a file, with the progress line on a terminal.

#include <cstdio>
#include <string>

#include "core/csv/BatchRun.h"

class Output;

struct BatchOptions : BatchRunOptions {
    bool ShowProgress = false;  // a progress line on stderr once the input turns out large
};

// The exit status: 0 when every row was scored, 1 when some rows had input errors (they
// are listed on diagnostics). Throws BatchError for a missing column, malformed CSV or an
// input that cannot be read; inputName is what messages call the input.
int RunBatch(std::FILE* input, const std::string& inputName, Output& output, const BatchOptions& options,
             std::FILE* diagnostics);
