// SPDX-License-Identifier: MIT
#include "core/scoring/ComputeWorksheet.h"

#include <optional>
#include <utility>

#include "core/scoring/FieldReader.h"
#include "core/text/ProgramTexts.h"
#include "core/scoring/RangeChecks.h"
#include "core/scoring/ReportText.h"

namespace {

using RangeRule = RangeCheck (*)(const std::string& caption, double value, const std::string& separator);

// Reads one field and checks its range; the warning of the first failure, if any.
std::optional<std::string> ReadScore(const WorksheetEntry& entry, int row, RangeRule checkRange,
                                     double& value)
{
    const std::string& caption = InputCaptions[static_cast<std::size_t>(row)];
    const FieldReading reading = ReadNumericField(entry.FieldTexts[static_cast<std::size_t>(row)], caption);
    if (reading.FieldError)
        return reading.Warning;
    const RangeCheck check = checkRange(caption, reading.Value, entry.DecimalSeparator);
    if (!check.Passed)
        return check.Warning;
    value = reading.Value;
    return std::nullopt;
}

}  // namespace

WorksheetResult ComputeWorksheet(const WorksheetEntry& entry)
{
    double rawScore = 0.0;
    double nartErrorScore = 0.0;
    if (entry.Settings.InputCount >= 1) {
        if (auto warning = ReadScore(entry, 0, CheckRawScoreRange, rawScore))
            return WorksheetRefusal{0, std::move(*warning)};
    }
    if (entry.Settings.InputCount >= 2 && entry.NartOption) {
        if (auto warning = ReadScore(entry, 1, CheckNartScoreRange, nartErrorScore))
            return WorksheetRefusal{1, std::move(*warning)};
    }
    // Rows 3 to 8 and the correlation matrix are read only with settings this program
    // never has (InputCount above 2, MatrixMode on).

    WorksheetOutcome outcome;
    outcome.Results = ConvertScores(rawScore, nartErrorScore, entry.NartOption);
    if (!entry.AssembleReport)
        return outcome;

    ReportInputs report;
    report.CommentsCaption = CommentsCaption;
    report.NotesLines = entry.NotesLines;
    for (std::size_t k = 0; k < report.Rows.size(); ++k)
        report.Rows[k] = {InputCaptions[k], entry.FieldTexts[k], entry.FieldVisible[k]};
    report.Results = outcome.Results;
    report.DecimalSeparator = entry.DecimalSeparator;
    outcome.ReportLines = BuildReportLines(report);
    return outcome;
}

WorksheetEntry ScoresEntry(const std::string& rawText, const std::string& nartText, bool nartOption)
{
    WorksheetEntry entry;
    entry.FieldTexts[0] = rawText;
    entry.FieldTexts[1] = nartText;
    entry.FieldVisible[0] = true;
    entry.FieldVisible[1] = nartOption;
    entry.NartOption = nartOption;
    return entry;
}
