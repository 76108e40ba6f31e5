// SPDX-License-Identifier: MIT
#include "batch/Batch.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "batch/BatchError.h"
#include "batch/CsvReader.h"
#include "batch/Output.h"
#include "core/csv/BatchCsv.h"
#include "core/scoring/ReportText.h"
#include "core/text/AsciiCase.h"
#include "core/text/ProgramTexts.h"

namespace {

constexpr long ProgressInterval = 100000;

bool SameColumnName(std::string_view cell, std::string_view name)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!cell.empty() && isBlank(cell.front()))
        cell.remove_prefix(1);
    while (!cell.empty() && isBlank(cell.back()))
        cell.remove_suffix(1);
    return std::equal(cell.begin(), cell.end(), name.begin(), name.end(),
                      [](char a, char b) { return LowerAscii(a) == b; });
}

std::string Where(const CsvReader& input, long line)
{
    return input.Name() + ":" + std::to_string(line);
}

std::size_t FindColumn(const CsvReader& input, const CsvRecord& header, std::string_view name,
                       std::string_view hint)
{
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < header.FieldCount; ++i) {
        if (!SameColumnName(header.Fields[i], name))
            continue;
        if (found)
            throw BatchError(Where(input, header.Line) + ": two columns are named \"" +
                             std::string(name) + "\"");
        found = i;
    }
    if (!found)
        throw BatchError(Where(input, header.Line) + ": no column named \"" + std::string(name) +
                         "\"" + std::string(hint));
    return *found;
}

std::span<const std::string> CellsOf(const CsvRecord& record)
{
    return {record.Fields.data(), record.FieldCount};
}

// Streams the results text: each report is appended by the core routine to the last two
// bytes written so far, which is all the append rule looks at, so the bytes are those of
// the whole accumulated text without keeping it.
class ReportWriter {
public:
    explicit ReportWriter(Output& output) : output(output) {}

    void WriteRow(const ComputedReport& computed)
    {
        text = tail;
        AppendReportLines(text, computed.ReportLines);
        output.Write(std::string_view(text).substr(tail.size()));
        tail = text.substr(text.size() - std::min<std::size_t>(2, text.size()));
    }

private:
    Output& output;
    std::string text;
    std::string tail;
};

// A blank line is a row with one empty cell when the header has one column; with more
// columns it cannot be a row and is skipped (false). A row of another width than the
// header is malformed.
bool TakeAsRow(const CsvReader& input, const CsvRecord& header, CsvRecord& record)
{
    if (record.FieldCount == 0) {
        if (header.FieldCount != 1)
            return false;
        record.Fields.resize(std::max<std::size_t>(record.Fields.size(), 1));
        record.Fields[0].clear();
        record.FieldCount = 1;
    }
    if (record.FieldCount != header.FieldCount) {
        throw BatchError(Where(input, record.Line) + ": " + std::to_string(record.FieldCount) +
                         " cells where the header has " + std::to_string(header.FieldCount));
    }
    return true;
}

// The messages on stderr, each on a line of its own below the progress line, which is
// shown (when asked for) once the input turns out large.
class Diagnostics {
public:
    Diagnostics(std::FILE* file, bool showProgress) : file(file), showProgress(showProgress) {}

    void Report(const std::string& where, const std::string& message)
    {
        std::fprintf(file, "%s%s: %s\n", progressOnScreen ? "\n" : "", where.c_str(), message.c_str());
        progressOnScreen = false;
    }

    void RowDone()
    {
        if (showProgress && ++rows % ProgressInterval == 0) {
            std::fprintf(file, "\rpelk-batch: %ld rows", rows);
            std::fflush(file);
            progressOnScreen = true;
        }
    }

    void Finish()
    {
        if (progressOnScreen)
            std::fprintf(file, "\rpelk-batch: %ld rows\n", rows);
    }

private:
    std::FILE* file;
    bool showProgress;
    long rows = 0;
    bool progressOnScreen = false;
};

}  // namespace

int RunBatch(CsvReader& input, Output& output, const BatchOptions& options, std::FILE* diagnostics)
{
    CsvRecord header;
    do {
        if (!input.Next(header))
            throw BatchError(input.Name() + ": no header row");
    } while (header.FieldCount == 0);  // blank lines before the header

    const std::size_t rawColumn = FindColumn(input, header, "raw", "");
    std::optional<std::size_t> nartColumn;
    if (options.NartOption)
        nartColumn = FindColumn(input, header, "nart", " (use --no-nart to score without it)");

    const bool csv = options.Format == OutputFormat::Csv;
    // The CSV output needs no report.
    const std::optional<std::string> reportSeparator =
        csv ? std::nullopt : std::optional<std::string>(options.DecimalSeparator);
    ReportWriter reportWriter(output);
    if (csv) {
        AppendHeaderRow(output.Pending(), CellsOf(header));
        output.Wrote();
    }

    static const std::string NoCell;
    Diagnostics messages(diagnostics, options.ShowProgress);
    CsvRecord record;
    long inputErrors = 0;
    while (input.Next(record)) {
        if (!TakeAsRow(input, header, record))
            continue;
        const WorksheetOutcome outcome =
            ScoreCells(record.Fields[rawColumn], nartColumn ? record.Fields[*nartColumn] : NoCell,
                       options.NartOption, reportSeparator);
        const auto* refusal = std::get_if<InputRefusal>(&outcome);
        if (refusal) {
            ++inputErrors;
            messages.Report(Where(input, record.Line), RefusalNote(*refusal));
        } else if (!csv && std::get<ComputedReport>(outcome).Results.TooManySteps) {
            messages.Report(Where(input, record.Line), TooManyStepsWarning);
        }

        if (csv) {
            AppendResultRow(output.Pending(), CellsOf(record), outcome, options.NartOption);
            output.Wrote();
        } else if (!refusal) {
            reportWriter.WriteRow(std::get<ComputedReport>(outcome));
        }
        messages.RowDone();
    }
    messages.Finish();
    return inputErrors == 0 ? 0 : 1;
}
