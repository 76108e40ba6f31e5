// SPDX-License-Identifier: MIT
#include "core/csv/BatchCsv.h"

#include <variant>

#include "core/arithmetic/DecimalText.h"
#include "core/text/ProgramTexts.h"
#include "core/text/TextHead.h"
#include "core/text/Windows1252.h"

const std::array<std::string_view, 8> ResultColumnNames = {
    "scaled_score",          "true_score", "ci95_lower",
    "ci95_upper",            "premorbid_estimate", "discrepancy",
    "probability_one_tailed", "note",
};

namespace {

// A text with every control byte written as \xHH and a backslash as \\.
std::string ShowControlBytes(const std::string& text)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '\\') {
            shown += "\\\\";
        } else if (code < 0x20 || code == 0x7F) {
            shown += "\\x";
            shown += Hex[code >> 4];
            shown += Hex[code & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}

// Shortest text that reads back to the same value, worked out by our own code so that no
// platform's library decides a digit.
void AppendNumber(std::string& line, double value)
{
    char text[ShortestTextCapacity];
    line.append(text, WriteShortestText(value, text));
}

void AppendNumber(std::string& line, Extended value)
{
    char text[ShortestTextCapacity];
    line.append(text, WriteShortestText(value.Bits(), text));
}

void AppendCells(std::string& out, std::span<const std::string> cells)
{
    for (const std::string& cell : cells) {
        AppendCsvField(out, cell);
        out += ',';
    }
}

}  // namespace

WorksheetOutcome ScoreCells(const std::string& rawCell, const std::string& nartCell, bool nartOption,
                            const std::optional<std::string>& reportSeparator)
{
    WorksheetEntry entry = MakeWorksheetEntry(Utf8ToWindows1252(rawCell),
                                              nartOption ? Utf8ToWindows1252(nartCell) : std::string(),
                                              nartOption);
    entry.AssembleReport = reportSeparator.has_value();
    entry.DecimalSeparator = reportSeparator.value_or(".");
    return ComputeWorksheet(entry);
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

void AppendHeaderRow(std::string& out, std::span<const std::string> inputCells)
{
    AppendCells(out, inputCells);
    for (std::string_view column : ResultColumnNames) {
        out += column;
        out += column == ResultColumnNames.back() ? "\r\n" : ",";
    }
}

void AppendResultRow(std::string& out, std::span<const std::string> inputCells,
                     const WorksheetOutcome& outcome, bool nartOption)
{
    AppendCells(out, inputCells);
    AppendResultColumns(out, outcome, nartOption);
    out += "\r\n";
}

void AppendResultColumns(std::string& line, const WorksheetOutcome& outcome, bool nartOption)
{
    if (const auto* refusal = std::get_if<InputRefusal>(&outcome)) {
        line += ",,,,,,,";
        AppendCsvField(line, RefusalNote(*refusal));
        return;
    }
    const ScoreResults& results = std::get<ComputedReport>(outcome).Results;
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

std::string RefusalNote(const InputRefusal& refusal)
{
    return Windows1252ToUtf8(RefusalMessage(refusal, ShowControlBytes(TextHead(refusal.FieldText)), ".", " "));
}
