// SPDX-License-Identifier: MIT
#include "core/csv/BatchRun.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "core/csv/BatchCsv.h"
#include "core/csv/BatchError.h"
#include "core/scoring/ReportText.h"
#include "core/text/AsciiCase.h"
#include "core/text/ProgramTexts.h"

namespace {

// A cell longer than this is written in pieces of this size, each handed on before the
// next, so that the output never holds a second copy of it.
constexpr std::size_t CellPiece = 1 << 16;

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

}  // namespace

BatchRun::BatchRun(std::string inputName, BatchRunOptions options, BatchSink& sink)
    : reader(std::move(inputName)), options(std::move(options)), sink(sink)
{
}

void BatchRun::Feed(std::string_view bytes)
{
    reader.Feed(bytes);
    while (reader.Next(record))
        Take();
}

int BatchRun::Finish()
{
    reader.Finish();
    while (reader.Next(record))
        Take();
    if (!haveHeader)
        throw BatchError(reader.Name() + ": no header row");
    return refusedRows == 0 ? 0 : 1;
}

std::string BatchRun::Where(long line) const { return reader.Name() + ":" + std::to_string(line); }

void BatchRun::Take()
{
    if (haveHeader)
        TakeRow();
    else if (record.CellCount() != 0)  // blank lines before the header are skipped
        TakeHeader();
}

std::size_t BatchRun::FindColumn(std::string_view name, std::string_view hint) const
{
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < header.CellCount(); ++i) {
        if (!SameColumnName(header.Cell(i), name))
            continue;
        if (found)
            throw BatchError(Where(header.Line()) + ": two columns are named \"" + std::string(name) + "\"");
        found = i;
    }
    if (!found)
        throw BatchError(Where(header.Line()) + ": no column named \"" + std::string(name) + "\"" + std::string(hint));
    return *found;
}

void BatchRun::TakeHeader()
{
    std::swap(header, record);
    haveHeader = true;
    rawColumn = FindColumn("raw", "");
    if (options.NartOption)
        nartColumn = FindColumn("nart", " (use --no-nart to score without it)");
    // A row wider than the header is refused by its width alone; its cells need not be held.
    reader.HoldAtMost(header.CellCount());
    if (options.Format == OutputFormat::Csv) {
        for (std::size_t i = 0; i < header.CellCount(); ++i) {
            WriteCell(header.Cell(i));
            sink.Pending() += ',';
        }
        AppendResultColumnNames(sink.Pending());
        sink.Wrote();
    }
}

// A blank line is a row with one empty cell when the header has one column; with more
// columns it cannot be a row and is skipped. A row of another width than the header's is
// malformed.
void BatchRun::TakeRow()
{
    const bool blank = record.CellCount() == 0;
    if (blank && header.CellCount() != 1)
        return;
    if (!blank && record.CellCount() != header.CellCount()) {
        throw BatchError(Where(record.Line()) + ": " + std::to_string(record.CellCount()) +
                         " cells where the header has " + std::to_string(header.CellCount()));
    }
    const auto cell = [&](std::size_t column) { return blank ? std::string_view() : record.Cell(column); };

    const bool csv = options.Format == OutputFormat::Csv;
    // The CSV output needs no report.
    const WorksheetOutcome outcome =
        ScoreCells(cell(rawColumn), nartColumn ? cell(*nartColumn) : std::string_view(), options.NartOption,
                   csv ? std::nullopt : std::optional<std::string>(options.DecimalSeparator));
    ++rowsRead;
    const auto* refusal = std::get_if<InputRefusal>(&outcome);
    if (refusal) {
        ++refusedRows;
        ++rowsWithNote;
        sink.Message(Where(record.Line()), RefusalNote(*refusal));
    } else if (std::get<ComputedReport>(outcome).Results.TooManySteps) {
        ++rowsWithNote;
        if (!csv)
            sink.Message(Where(record.Line()), TooManyStepsWarning);
    }

    if (csv) {
        const std::size_t cells = blank ? 1 : record.CellCount();
        for (std::size_t i = 0; i < cells; ++i) {
            WriteCell(cell(i));
            sink.Pending() += ',';
        }
        AppendResultColumns(sink.Pending(), outcome, options.NartOption);
        sink.Pending() += "\r\n";
        sink.Wrote();
    } else if (!refusal) {
        WriteReport(std::get<ComputedReport>(outcome).ReportLines);
    }
    sink.RowDone();
}

void BatchRun::WriteCell(std::string_view cell)
{
    if (cell.size() <= CellPiece) {
        AppendCsvField(sink.Pending(), cell);
        return;
    }
    const bool quoted = cell.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted)
        sink.Pending() += '"';
    for (std::size_t at = 0; at < cell.size(); at += CellPiece) {
        const std::string_view piece = cell.substr(at, CellPiece);
        std::string& out = sink.Pending();
        if (!quoted) {
            out += piece;
        } else {
            for (char c : piece) {
                if (c == '"')
                    out += '"';
                out += c;
            }
        }
        sink.Wrote();
    }
    if (quoted)
        sink.Pending() += '"';
}

// The results text, streamed: each report is appended by the core's rule to the last two
// bytes written so far, which is all the rule looks at, so the bytes are those of the whole
// accumulated text without keeping it.
void BatchRun::WriteReport(const std::vector<std::string>& reportLines)
{
    reportText = reportTail;
    AppendReportLines(reportText, reportLines);
    sink.Pending().append(reportText, reportTail.size());
    sink.Wrote();
    reportTail = reportText.substr(reportText.size() - std::min<std::size_t>(2, reportText.size()));
}
