// SPDX-License-Identifier: MIT
#include "core/csv/BatchCsv.h"

#include <utility>
#include <variant>

#include "core/arithmetic/DecimalText.h"
#include "core/text/ProgramTexts.h"
#include "core/text/TextHead.h"
#include "core/text/Windows1252.h"

// Eight names in the order AppendResultColumns fills them: four numbers always, three NART
// numbers, then the note, which a refusal's seven leading commas also place eighth.
const std::array<std::string_view, 8> ResultColumnNames = {
    "scaled_score",          "true_score", "ci95_lower",
    "ci95_upper",            "premorbid_estimate", "discrepancy",
    "probability_one_tailed", "note",
};

namespace {

// A text with every control byte written as \xHH and a backslash as \\.
std::string ShowControlBytes(const std::string& text)
{
    // Indexed by nibble: byte 0x1B gives code >> 4 = 1 and code & 0xF = 11, so the text \x1B.
    static const char Hex[] = "0123456789ABCDEF";
    std::string shown;
    // One byte out per byte in at the least; a control byte grows to four and a backslash to two.
    shown.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        // Doubling the backslash keeps a literal backslash followed by x in the field apart from
        // an escaped control byte.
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

void AppendCells(std::string& out, std::span<const std::string> cells)
{
    // Every cell, the last one included, is followed by a comma, so the result columns follow
    // without one of their own.
    for (const std::string& cell : cells) {
        AppendCsvField(out, cell);
        out += ',';
    }
}

}  // namespace

WorksheetOutcome ScoreCells(std::string_view rawCell, std::string_view nartCell, bool nartOption,
                            const std::optional<std::string>& reportSeparator)
{
    // The NART cell is converted and read only with the option; without it an empty text stands in
    // its place.
    WorksheetEntry entry = MakeWorksheetEntry(Utf8ToWindows1252(rawCell),
                                              nartOption ? Utf8ToWindows1252(nartCell) : std::string(),
                                              nartOption);
    entry.AssembleReport = reportSeparator.has_value();
    // The separator is used only when AssembleReport is set; the "." fallback never reaches a
    // report.
    entry.DecimalSeparator = reportSeparator.value_or(".");
    return ComputeWorksheet(std::move(entry));
}

void AppendCsvField(std::string& line, std::string_view field)
{
    // A plain loop rather than find_first_of: it runs over every cell of every row.
    bool needsQuotes = false;
    for (char c : field)
        needsQuotes |= c == ',' || c == '"' || c == '\r' || c == '\n';
    if (!needsQuotes) {
        line += field;
        return;
    }
    line += '"';
    // Quotes are doubled inside the quoted field: a"b becomes "a""b".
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
    AppendResultColumnNames(out);
}

void AppendResultColumnNames(std::string& out)
{
    for (std::string_view column : ResultColumnNames) {
        out += column;
        // Comparing each name's text with the last one's decides the ending; "note" gets CR LF,
        // every other name a comma.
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
    // The shortest text that reads back to each value, worked out by our own code so that no
    // platform's library decides a digit; the columns are composed in one buffer (room for
    // each text and its comma) and appended at once.
    char columns[7 * (ShortestTextCapacity + 1)];
    // The buffer holds seven shortest texts and their commas, the most a row can write here.
    char* out = columns;
    for (double value : {results.ScaledScore, results.TrueScore, results.LowerLimit, results.UpperLimit}) {
        out = WriteShortestText(value, out);
        *out++ = ',';
    }
    if (nartOption) {
        out = WriteShortestText(results.PremorbidEstimate, out);
        *out++ = ',';
        // The discrepancy is written from its Bits() value, not from the field itself.
        out = WriteShortestText(results.Discrepancy.Bits(), out);
        *out++ = ',';
        out = WriteShortestText(results.Probability, out);
        *out++ = ',';
    } else {
        // Without the option the three NART columns stay empty, and the seventh comma still leads
        // to the note column.
        for (int i = 0; i < 3; ++i)
            *out++ = ',';
    }
    line.append(columns, static_cast<std::size_t>(out - columns));
    // The warning follows the last comma, so it lands in the note column.
    if (nartOption && results.TooManySteps)
        line += TooManyStepsWarning;
}

std::string RefusalNote(const InputRefusal& refusal)
{
    // TextHead shortens the text before the escaping, so a long cell is cut to its head first.
    return Windows1252ToUtf8(RefusalMessage(refusal, ShowControlBytes(TextHead(refusal.FieldText)), ".", " "));
}
