// SPDX-License-Identifier: MIT
#pragma once

// One Compute command, from the worksheet's texts to its report: the raw score is read and
// checked, then (with the NART option) the NART error score; the first refusal ends the
// command. Otherwise the scores are converted and the report's lines assembled. The
// desktop's Compute button and pelk-batch both go this way.

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "core/scoring/InputRefusal.h"
#include "core/scoring/ScoreConversion.h"
#include "core/scoring/WorksheetSettings.h"

struct WorksheetEntry {
    std::array<std::string, 8> FieldTexts;  // the input fields' texts as they hold them (Windows-1252)
    std::array<bool, 8> FieldVisible{};      // each field's own visibility; the report echoes the visible ones
    bool NartOption = true;                  // the second option: compare with the NART estimate
    std::vector<std::string> NotesLines;     // the notes as displayed, an empty last line dropped
    std::string DecimalSeparator = ".";      // in the report's numbers (and a range message's box)
    WorksheetSettings Settings;
    bool AssembleReport = true;              // pelk-batch's CSV output needs only the numbers
};

// A Compute command that passed its checks.
struct ComputedReport {
    ScoreResults Results;  // Results.TooManySteps: the "Too many steps" warning is due
    // The report, to be appended with AppendReportLines (which puts the separator line
    // before it when the results text already holds something); empty when the entry asked
    // for the numbers alone.
    std::vector<std::string> ReportLines;
};

// What a Compute command comes to: the first refused field, or the report.
using WorksheetOutcome = std::variant<InputRefusal, ComputedReport>;

// The worksheet as the program sets it up, holding these two texts: row 1 (the raw score)
// shown, row 2 (the NART error score) shown with the NART option only, rows 3 to 8 hidden
// and empty, no notes. The texts are moved in: a pelk-batch cell may be hundreds of megabytes.
WorksheetEntry MakeWorksheetEntry(std::string rawText, std::string nartText, bool nartOption);

WorksheetOutcome ComputeWorksheet(const WorksheetEntry& entry);
// The same for an entry that is given up: a refused field's text is moved into the refusal
// rather than copied.
WorksheetOutcome ComputeWorksheet(WorksheetEntry&& entry);
