// SPDX-License-Identifier: MIT
#include "core/scoring/ComputeWorksheet.h"

#include <optional>
#include <utility>

#include "core/scoring/FieldReader.h"
#include "core/scoring/RangeChecks.h"
#include "core/scoring/ReportText.h"
#include "core/text/ProgramTexts.h"

namespace {

using RangeCheck = std::optional<InputRefusal> (*)(int row, double value);

// Reads the field of one row and checks the value's range; the first refusal, if any, takes
// the field's text (the command ends with it).
FieldReading ReadScore(WorksheetEntry& entry, int row, RangeCheck checkRange)
{
    // This is a reference into the entry, so the field's own string is moved on rather than
    // copied; that is why the entry is taken by non-const reference.
    std::string& text = entry.FieldTexts[static_cast<std::size_t>(row)];
    FieldReading reading = ReadNumericField(std::move(text), row);
    if (!reading.FieldError) {
        reading.FieldError = checkRange(row, reading.Value);
        if (reading.FieldError)
            reading.FieldError->FieldText = std::move(text);
    }
    return reading;
}

}  // namespace

WorksheetOutcome ComputeWorksheet(const WorksheetEntry& entry)
{
    // Works on a copy through the moving overload, so the caller's entry is left as it was.
    return ComputeWorksheet(WorksheetEntry(entry));
}

WorksheetOutcome ComputeWorksheet(WorksheetEntry&& entry)
{
    double rawScore = 0.0;
    double nartErrorScore = 0.0;
    // A count below 1 leaves the raw score at 0. The NART score likewise stays 0 when fewer than
    // two inputs are counted or the option is off.
    if (entry.Settings.InputCount >= 1) {
        FieldReading raw = ReadScore(entry, 0, CheckRawScoreRange);
        // Returning at the first refusal means a bad raw score hides any problem in the NART
        // field.
        if (raw.FieldError)
            return std::move(*raw.FieldError);
        rawScore = raw.Value;
    }
    if (entry.Settings.InputCount >= 2 && entry.NartOption) {
        FieldReading nart = ReadScore(entry, 1, CheckNartScoreRange);
        if (nart.FieldError)
            return std::move(*nart.FieldError);
        nartErrorScore = nart.Value;
    }
    // Rows 3 to 8 and the correlation matrix are read only with settings this program
    // never has (InputCount above 2, MatrixMode on).

    ComputedReport computed;
    computed.Results = ConvertScores(rawScore, nartErrorScore, entry.NartOption);
    // Without a report, ReportLines stays empty and only the converted numbers go back.
    if (!entry.AssembleReport)
        return computed;

    ReportInputs report;
    report.CommentsCaption = CommentsCaption;
    report.NotesLines = entry.NotesLines;
    for (std::size_t k = 0; k < report.Rows.size(); ++k)
        report.Rows[k] = {InputCaptions[k], entry.FieldTexts[k], entry.FieldVisible[k]};
    report.Results = computed.Results;
    // The separator is only passed on; the scores are converted before it plays any part.
    report.DecimalSeparator = entry.DecimalSeparator;
    computed.ReportLines = BuildReportLines(report);
    return computed;
}

WorksheetEntry MakeWorksheetEntry(std::string rawText, std::string nartText, bool nartOption)
{
    WorksheetEntry entry;
    entry.FieldTexts[0] = std::move(rawText);
    entry.FieldTexts[1] = std::move(nartText);
    entry.FieldVisible[0] = true;
    // Row 2 shows only with the NART option, the same option that decides whether its text is
    // read.
    entry.FieldVisible[1] = nartOption;
    entry.NartOption = nartOption;
    return entry;
}
