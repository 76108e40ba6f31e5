#include "core/ResultColumns.h"

#include <algorithm>

#include "core/DecimalText.h"
#include "core/FieldReader.h"
#include "core/NormalDistribution.h"
#include "core/ProgramTexts.h"
#include "core/RangeChecks.h"
#include "core/Windows1252.h"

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

// The worksheet's reading of a cell. A NUL or a line break in a cell must not cut a note
// or a diagnostic short, so the message shows the cell's control bytes escaped. A text
// holding a control byte or a backslash is refused as non-numeric whether it is escaped
// or not, so reading the escaped text gives the same message with the escaped text in it.
FieldReading ReadCell(const std::string& text, const std::string& caption)
{
    FieldReading reading = ReadNumericField(text, caption);
    if (reading.FieldError && std::any_of(text.begin(), text.end(), IsShownEscaped))
        reading.Warning = ReadNumericField(ShowControlBytes(text), caption).Warning;
    return reading;
}

// Shortest text that reads back to the same value, worked out by our own code so that no
// platform's library decides a digit.
void AppendNumber(std::string& line, double value) { line += ShortestText(value); }

void AppendNumber(std::string& line, Extended value) { line += ShortestText(value.Bits()); }

}  // namespace

void ScoreRow(const std::string& rawCell, const std::string& nartCell, bool nartOption,
              ScoredRow& row)
{
    row.InputError = false;
    row.Warning.clear();
    row.RawText = Utf8ToWindows1252(rawCell);
    row.NartText = nartOption ? Utf8ToWindows1252(nartCell) : std::string();

    const auto refuse = [&](const std::string& warning) {
        row.InputError = true;
        row.Warning = warning;
    };
    const FieldReading raw = ReadCell(row.RawText, InputCaptions[0]);
    if (raw.FieldError)
        return refuse(raw.Warning);
    if (const RangeCheck check = CheckRawScoreRange(InputCaptions[0], raw.Value); !check.Passed)
        return refuse(check.Warning);

    double nart = 0.0;
    if (nartOption) {
        const FieldReading reading = ReadCell(row.NartText, InputCaptions[1]);
        if (reading.FieldError)
            return refuse(reading.Warning);
        if (const RangeCheck check = CheckNartScoreRange(InputCaptions[1], reading.Value); !check.Passed)
            return refuse(check.Warning);
        nart = reading.Value;
    }
    row.Results = ConvertScores(raw.Value, nart, nartOption);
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
