// SPDX-License-Identifier: MIT
#pragma once

// pelk-batch's CSV output: the header row, one row per input row (the input's cells
// passed through, then the result columns) and the note of a refused row. The road of a
// whole file (BatchRun), the golden table and the page's tests all write with these.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/scoring/ComputeWorksheet.h"

// Computes the cells (UTF-8) as the worksheet's Compute command computes its fields, with
// the raw score in row 1 and the NART error score in row 2 (read only with the NART
// option). Only the raw score's refusal is given when both cells are refused, as in the
// worksheet. With a report separator the report's lines are assembled too, their numbers
// with that separator.
WorksheetOutcome ScoreCells(std::string_view rawCell, std::string_view nartCell, bool nartOption,
                            const std::optional<std::string>& reportSeparator = std::nullopt);

// The names of the result columns, in the order AppendResultColumns writes them.
extern const std::array<std::string_view, 8> ResultColumnNames;

// A CSV field, quoted when it holds a comma, a quote or a line break.
void AppendCsvField(std::string& line, std::string_view field);

// The result columns' names, comma-separated, then CR LF.
void AppendResultColumnNames(std::string& out);

// The header row: the input's header cells, then the result columns' names, then CR LF.
void AppendHeaderRow(std::string& out, std::span<const std::string> inputCells);

// A row: the input's cells as they were, then the result columns of its outcome, then CR LF.
void AppendResultRow(std::string& out, std::span<const std::string> inputCells,
                     const WorksheetOutcome& outcome, bool nartOption);

// The result columns of an outcome, comma-separated, without a line end. Numbers are the
// shortest texts that read back to the same value; a refusal leaves them empty and gives
// its note.
void AppendResultColumns(std::string& line, const WorksheetOutcome& outcome, bool nartOption);

// A refusal's message on one line, in UTF-8, for the note and the diagnostics: blanks for
// the box's line breaks, every control byte of the field's text as \xHH and a backslash as
// \\ (so a NUL or a line break in a cell cannot cut the line short), the value read with
// the point. Of a long text only the head is quoted, with its length (TextHead), so that a
// cell of hundreds of megabytes gives a readable line, not one as long.
std::string RefusalNote(const InputRefusal& refusal);
