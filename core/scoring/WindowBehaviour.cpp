// SPDX-License-Identifier: MIT
#include "core/scoring/WindowBehaviour.h"

#include <variant>

#include "core/text/ProgramTexts.h"

namespace {

// Row 0 is the raw score's field and row 1 the NART error score's, as in the range checks.
constexpr int RawScoreRow = 0;
constexpr int NartScoreRow = 1;

// Only What is set; Text, Row, Shown and ReportLines keep their defaults.
WorksheetStep Step(WorksheetStep::Kind what)
{
    WorksheetStep step;
    step.What = what;
    return step;
}

WorksheetStep Warn(const std::string& text)
{
    WorksheetStep step = Step(WorksheetStep::Kind::Warn);
    step.Text = text;
    return step;
}

WorksheetStep FocusField(int row)
{
    WorksheetStep step = Step(WorksheetStep::Kind::FocusField);
    step.Row = row;
    return step;
}

WorksheetStep ShowRow(int row, bool shown)
{
    WorksheetStep step = Step(WorksheetStep::Kind::ShowRow);
    step.Row = row;
    step.Shown = shown;
    return step;
}

}  // namespace

WorksheetSteps ComputeCommand(const WorksheetEntry& entry)
{
    WorksheetOutcome outcome = ComputeWorksheet(entry);
    // A refusal gives exactly two steps: the warning box, then the focus in the refused field;
    // nothing is stored.
    if (const auto* refusal = std::get_if<InputRefusal>(&outcome))
        return {Warn(RefusalBoxText(*refusal, entry.DecimalSeparator)), FocusField(refusal->Row)};

    ComputedReport& computed = std::get<ComputedReport>(outcome);
    // The inputs are stored first; a failed store ends the command, so neither the "Too many
    // steps" box nor the report follows it.
    WorksheetSteps steps{Step(WorksheetStep::Kind::StoreInputs)};
    if (computed.Results.TooManySteps)
        steps.push_back(Warn(TooManyStepsWarning));
    WorksheetStep show = Step(WorksheetStep::Kind::ShowReport);
    // The lines are moved, since the outcome is local and is not read again.
    show.ReportLines = std::move(computed.ReportLines);
    steps.push_back(std::move(show));
    return steps;
}

WorksheetSteps OptionCommand(bool nartOption)
{
    return {ShowRow(NartScoreRow, nartOption), FocusField(RawScoreRow)};
}

WorksheetSteps ClearDataCommand()
{
    return {Step(WorksheetStep::Kind::ClearEntries), Step(WorksheetStep::Kind::DeleteStoredInputs),
            FocusField(RawScoreRow)};
}

WorksheetSteps RowsAtStart(const WorksheetSettings& settings)
{
    WorksheetSteps steps;
    // Row r is shown when r < InputCount: an InputCount of 2 shows rows 0 and 1, and 0 or less
    // hides all eight.
    for (int row = 0; row < 8; ++row)
        steps.push_back(ShowRow(row, row + 1 <= settings.InputCount));
    return steps;
}

WorksheetSteps WorksheetShown(const WorksheetSettings& settings, bool rawScoreEmpty,
                              const std::array<bool, 8>& fieldShown)
{
    if (rawScoreEmpty)
        return {FocusField(RawScoreRow)};
    WorksheetSteps steps{Step(WorksheetStep::Kind::BringToFront)};
    const int k = settings.RestoreCount;
    // Only k from 1 to 7 moves the focus: to row k where that field shows, else row k − 1, so k =
    // 3 with row 3 hidden focuses row 2.
    if (k >= 1 && k <= 7)
        steps.push_back(FocusField(fieldShown[static_cast<std::size_t>(k)] ? k : k - 1));
    return steps;
}

const int GrownNotesHeight = 70;

bool NotesMemoGrows(std::size_t displayedLines, bool enterReleased)
{
    // Enter counts even with one line, so the memo grows as the line break is typed.
    return displayedLines > 1 || enterReleased;
}

bool DescriptionScrolls(std::size_t characters)
{
    // Strictly more than 550: a text of exactly 550 characters shows no scroll bar.
    return characters > 550;
}

const WindowControl& ResultsFirstFocus = ResultsControls.Return;

std::optional<std::string> PrintSelectionRefusal(bool somethingSelected)
{
    if (somethingSelected)
        return std::nullopt;
    return NoSelectionWarning;
}
