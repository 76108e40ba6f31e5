// SPDX-License-Identifier: MIT
#include "core/scoring/ComputeWorksheet.h"

#include <optional>

#include "core/scoring/FieldReader.h"
#include "core/scoring/RangeChecks.h"
#include "core/scoring/ReportText.h"
#include "core/text/ProgramTexts.h"

namespace {

using RangeCheck = std::optional<InputRefusal> (*)(int row, double value);

// Reads the field of one row and checks the value's range; the first refusal, if any.
FieldReading ReadScore(const WorksheetEntry& entry, int row, RangeCheck checkRange)
{
    const std::string& text = entry.FieldTexts[static_cast<std::size_t>(row)];
    FieldReading reading = ReadNumericField(text, row);
    if (!reading.FieldError) {
        reading.FieldError = checkRange(row, reading.Value);
        if (reading.FieldError)
            reading.FieldError->FieldText = text;
    }
    return reading;
}

}  // namespace

WorksheetOutcome ComputeWorksheet(const WorksheetEntry& entry)
{
    double rawScore = 0.0;
    double nartErrorScore = 0.0;
    if (entry.Settings.InputCount >= 1) {
        const FieldReading raw = ReadScore(entry, 0, CheckRawScoreRange);
        if (raw.FieldError)
            return *raw.FieldError;
        rawScore = raw.Value;
    }
    if (entry.Settings.InputCount >= 2 && entry.NartOption) {
        const FieldReading nart = ReadScore(entry, 1, CheckNartScoreRange);
        if (nart.FieldError)
            return *nart.FieldError;
        nartErrorScore = nart.Value;
    }
    // Rows 3 to 8 and the correlation matrix are read only with settings this program
    // never has (InputCount above 2, MatrixMode on).

    ComputedReport computed;
    computed.Results = ConvertScores(rawScore, nartErrorScore, entry.NartOption);
    if (!entry.AssembleReport)
        return computed;

    ReportInputs report;
    report.CommentsCaption = CommentsCaption;
    report.NotesLines = entry.NotesLines;
    for (std::size_t k = 0; k < report.Rows.size(); ++k)
        report.Rows[k] = {InputCaptions[k], entry.FieldTexts[k], entry.FieldVisible[k]};
    report.Results = computed.Results;
    report.DecimalSeparator = entry.DecimalSeparator;
    computed.ReportLines = BuildReportLines(report);
    return computed;
}

WorksheetEntry MakeWorksheetEntry(const std::string& rawText, const std::string& nartText, bool nartOption)
{
    WorksheetEntry entry;
    entry.FieldTexts[0] = rawText;
    entry.FieldTexts[1] = nartText;
    entry.FieldVisible[0] = true;
    entry.FieldVisible[1] = nartOption;
    entry.NartOption = nartOption;
    return entry;
}
