// SPDX-License-Identifier: MIT
#include "core/csv/ResultColumns.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "core/scoring/ComputeWorksheet.h"
#include "core/arithmetic/DecimalText.h"
#include "core/scoring/FieldReader.h"
#include "core/scoring/NormalDistribution.h"
#include "core/text/ProgramTexts.h"
#include "core/text/TextHead.h"
#include "core/text/Windows1252.h"

const std::array<std::string_view, 8> ResultColumnNames = {
    "scaled_score",          "true_score", "ci95_lower",
    "ci95_upper",            "premorbid_estimate", "discrepancy",
    "probability_one_tailed", "note",
};

namespace {

bool IsShownEscaped(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7F || c == '\\';
}

// A text with every control byte written as \xHH and a backslash as \\.
std::string ShowControlBytes(const std::string& text)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        if (!IsShownEscaped(c)) {
            shown += c;
        } else if (c == '\\') {
            shown += "\\\\";
        } else {
            const auto code = static_cast<unsigned char>(c);
            shown += "\\x";
            shown += Hex[code >> 4];
            shown += Hex[code & 0xF];
        }
    }
    return shown;
}

// The worksheet's message for a refused cell. A NUL or a line break in a cell must not cut
// a note or a diagnostic short, so the message shows the cell's control bytes escaped; and
// a long cell must not make a message as long, so only its head is quoted, with its length.
// A text holding a control byte, a backslash or the head's "... (" is refused as
// non-numeric whether it is shown so or not, so reading the shown text gives the same
// message with the shown text in it. A range message quotes no text and stays as it is.
std::string RefusalMessage(const WorksheetRefusal& refusal, const std::string& text)
{
    const bool shownOtherwise = text.size() > QuotedTextLimit || std::any_of(text.begin(), text.end(), IsShownEscaped);
    const bool quoted = refusal.Warning.size() >= text.size() && refusal.Warning.find(text) != std::string::npos;
    if (!shownOtherwise || !quoted)
        return refusal.Warning;
    return ReadNumericField(ShowControlBytes(TextHead(text)), InputCaptions[static_cast<std::size_t>(refusal.Row)])
        .Warning;
}

// Shortest text that reads back to the same value, worked out by our own code so that no
// platform's library decides a digit.
void AppendNumber(std::string& line, double value) { line += ShortestText(value); }

void AppendNumber(std::string& line, Extended value) { line += ShortestText(value.Bits()); }

}  // namespace

void ScoreRow(const std::string& rawCell, const std::string& nartCell, bool nartOption,
              ScoredRow& row, const std::optional<std::string>& reportSeparator)
{
    row.RawText = Utf8ToWindows1252(rawCell);
    row.NartText = nartOption ? Utf8ToWindows1252(nartCell) : std::string();

    WorksheetEntry entry = ScoresEntry(row.RawText, row.NartText, nartOption);
    entry.AssembleReport = reportSeparator.has_value();
    entry.DecimalSeparator = reportSeparator.value_or(".");
    WorksheetResult result = ComputeWorksheet(entry);
    if (auto* refusal = std::get_if<WorksheetRefusal>(&result)) {
        row.InputError = true;
        row.Warning = RefusalMessage(*refusal, entry.FieldTexts[static_cast<std::size_t>(refusal->Row)]);
        return;
    }
    auto& outcome = std::get<WorksheetOutcome>(result);
    row.InputError = false;
    row.Warning.clear();
    row.Results = outcome.Results;
    row.ReportLines = std::move(outcome.ReportLines);
}

void AppendCsvField(std::string& line, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        line += field;
        return;
    }
    line += '"';
    for (char c : field) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

std::string NoteText(const std::string& warning)
{
    std::string note = Windows1252ToUtf8(warning);
    std::replace(note.begin(), note.end(), '\r', ' ');
    std::replace(note.begin(), note.end(), '\n', ' ');
    return note;
}

void AppendResultColumns(std::string& line, const ScoredRow& row, bool nartOption)
{
    if (row.InputError) {
        line += ",,,,,,,";
        AppendCsvField(line, NoteText(row.Warning));
        return;
    }
    const ScoreResults& results = row.Results;
    for (double value : {results.ScaledScore, results.TrueScore, results.LowerLimit,
                         results.UpperLimit}) {
        AppendNumber(line, value);
        line += ',';
    }
    if (!nartOption) {
        line += ",,,";
        return;
    }
    AppendNumber(line, results.PremorbidEstimate);
    line += ',';
    AppendNumber(line, results.Discrepancy);
    line += ',';
    AppendNumber(line, results.Probability);
    line += ',';
    if (results.TooManySteps)
        line += TooManyStepsWarning;
}
