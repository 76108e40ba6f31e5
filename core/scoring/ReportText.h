// SPDX-License-Identifier: MIT
#pragma once

// The lines of one report, and the rule by which lines are appended to the results text.

#include <array>
#include <string>
#include <vector>

#include "core/scoring/ScoreConversion.h"

extern const std::string HyphenLine;  // 103 hyphen-minus characters
extern const std::array<std::string, 3> ReferenceLines;

struct InputRow {
    std::string Caption;
    std::string Text;
    bool Visible = false;
};

struct ReportInputs {
    std::string CommentsCaption;           // the caption of the notes label
    std::vector<std::string> NotesLines;   // the notes as displayed (wrapped pieces), last empty line dropped
    std::array<InputRow, 8> Rows;          // row 2 visible means the NART lines are printed
    ScoreResults Results;
    std::string DecimalSeparator = ".";
};

std::vector<std::string> BuildReportLines(const ReportInputs& inputs);

// Appends one line to a CR LF separated text: after an empty text or a final CR LF the
// line and a CR LF; after characters left without a line end, a CR LF and then the line.
void AppendResultsLine(std::string& resultsText, const std::string& line);

// Appends one report: the line of hyphens first when the results text already holds
// something, then the report's lines one by one.
void AppendReportLines(std::string& resultsText, const std::vector<std::string>& lines);

// The line of a report that echoes one input: label up to its last colon, "= ", text.
std::string FormatInputLine(const std::string& label, const std::string& text);
