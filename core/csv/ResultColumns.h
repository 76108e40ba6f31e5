// SPDX-License-Identifier: MIT
#pragma once

// One input row scored as the worksheet's Compute command would score it, and the result
// columns that pelk-batch writes for it in CSV. Kept in the core so that every program
// that writes these columns writes the same bytes.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scoring/ScoreConversion.h"

// One row as the worksheet would see it.
struct ScoredRow {
    std::string RawText;   // the cells' texts in Windows-1252, as the fields would hold them
    std::string NartText;  // empty without the NART option
    bool InputError = false;
    std::string Warning;   // the worksheet's message (Windows-1252) when InputError
    ScoreResults Results;  // meaningful only without InputError
    std::vector<std::string> ReportLines;  // the report, when asked for, without InputError
};

// Computes the cells (UTF-8) as the worksheet's Compute command computes its fields, with
// the raw score in row 1 and the NART error score in row 2. Only the raw score's message
// is given when both cells are refused, as in the worksheet. With a report separator the
// report's lines are assembled too, and the range messages use that separator as well.
void ScoreRow(const std::string& rawCell, const std::string& nartCell, bool nartOption,
              ScoredRow& row, const std::optional<std::string>& reportSeparator = std::nullopt);

// The names of the result columns, in the order AppendResultColumns writes them.
extern const std::array<std::string_view, 8> ResultColumnNames;

// A CSV field, quoted when it holds a comma, a quote or a line break.
void AppendCsvField(std::string& line, std::string_view field);

// The worksheet's message on one line, in UTF-8.
std::string NoteText(const std::string& warning);

// The result columns of a row, comma-separated, without a line end. Numbers are the
// shortest texts that read back to the same value; an input error leaves them empty and
// gives its message as the note.
void AppendResultColumns(std::string& line, const ScoredRow& row, bool nartOption);
