// SPDX-License-Identifier: MIT
// The windows' commands as the steps both faces play, and the windows' rules at their edges.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "core/scoring/WindowBehaviour.h"
#include "core/text/ProgramTexts.h"
#include "tests/util/CaseNames.h"

namespace {

using Kind = WorksheetStep::Kind;

// A step as the tests compare it: its kind, and the row where it has one.
struct Expected {
    Kind What;
    // Steps without a row compare with Row 0.
    int Row = 0;
    friend bool operator==(const Expected&, const Expected&) = default;
};

std::ostream& operator<<(std::ostream& os, const Expected& step)
{
    return os << static_cast<int>(step.What) << '@' << step.Row;
}

// Only FocusField and ShowRow keep their row, so a Row value left on any other kind of step cannot
// make two shapes differ.
std::vector<Expected> Shape(const WorksheetSteps& steps)
{
    std::vector<Expected> shape;
    for (const WorksheetStep& step : steps) {
        const bool hasRow = step.What == Kind::FocusField || step.What == Kind::ShowRow;
        shape.push_back({step.What, hasRow ? step.Row : 0});
    }
    return shape;
}

struct ComputeCase {
    std::string raw;
    std::string nart;
    bool nartOption;
    std::vector<Expected> steps;
};

void PrintTo(const ComputeCase& c, std::ostream* os)
{
    *os << Quoted(c.raw) << ' ' << Quoted(c.nart) << (c.nartOption ? " NART" : "");
}

class Compute : public testing::TestWithParam<ComputeCase> {};

// A refusal's box comes before its focus, and nothing is stored; an accepted entry is stored
// before any box, and "Too many steps" is shown before the report, while the worksheet shows.
TEST_P(Compute, StepsComeInTheCommandsOrder)
{
    const ComputeCase& c = GetParam();
    const WorksheetEntry entry = MakeWorksheetEntry(c.raw, c.nart, c.nartOption);
    const WorksheetSteps steps = ComputeCommand(entry);
    EXPECT_EQ(Shape(steps), c.steps);

    // The outcome is computed from the same entry as the steps. A refusal's box text must equal
    // the refusal's own box text. An accepted report's last step carries its report lines, and
    // when TooManySteps is set the warning is the second step, right after StoreInputs.
    const WorksheetOutcome outcome = ComputeWorksheet(entry);
    if (const auto* refusal = std::get_if<InputRefusal>(&outcome)) {
        EXPECT_EQ(steps.front().Text, RefusalBoxText(*refusal));
        return;
    }
    const ComputedReport& computed = std::get<ComputedReport>(outcome);
    EXPECT_EQ(steps.back().ReportLines, computed.ReportLines);
    if (computed.Results.TooManySteps) {
        EXPECT_EQ(steps[1].Text, TooManyStepsWarning);
    }
}

// An empty or unreadable raw score focuses field 0 even when the NART is bad too, and a refused
// NART of 55 focuses field 1. With the NART option off, "abc" is not checked and the entry is
// accepted. Raw 30.1 with NART 0 runs all 20 stages, so a Warn comes between storing and the
// report.
INSTANTIATE_TEST_SUITE_P(
    Entries, Compute,
    testing::Values(ComputeCase{"", "20", true, {{Kind::Warn}, {Kind::FocusField, 0}}},
                    ComputeCase{"abc", "xyz", true, {{Kind::Warn}, {Kind::FocusField, 0}}},
                    ComputeCase{"25", "55", true, {{Kind::Warn}, {Kind::FocusField, 1}}},
                    ComputeCase{"25", "abc", false, {{Kind::StoreInputs}, {Kind::ShowReport}}},
                    ComputeCase{"25", "20", true, {{Kind::StoreInputs}, {Kind::ShowReport}}},
                    ComputeCase{"30.1", "0", true, {{Kind::StoreInputs}, {Kind::Warn}, {Kind::ShowReport}}}));

// The separator set after the entry is made must reach the box: 50.5 is refused as above 50 and
// shown with three decimals and a comma.
TEST(Compute, RefusalBoxUsesTheEntrysDecimalSeparator)
{
    WorksheetEntry entry = MakeWorksheetEntry("50.5", "20", true);
    entry.DecimalSeparator = ",";
    EXPECT_EQ(ComputeCommand(entry).front().Text,
              "INPUT ERROR\r(  Raw score on the PELK:  50,500  )\rRaw PELK scores cannot be negative and cannot "
              "exceed 50 ");
}

struct ShownCase {
    int restoreCount;
    bool rawScoreEmpty;
    bool nextFieldShown;  // the field after the RestoreCount-th
    std::vector<Expected> steps;
};

class Shown : public testing::TestWithParam<ShownCase> {};

// Only the field at index RestoreCount gets the case's shown flag; a count outside 0 to 7 leaves
// every field shown.
TEST_P(Shown, FocusFollowsTheRestoreCount)
{
    const ShownCase& c = GetParam();
    WorksheetSettings settings;
    settings.RestoreCount = c.restoreCount;
    std::array<bool, 8> fieldShown{};
    fieldShown.fill(true);
    if (c.restoreCount >= 0 && c.restoreCount < 8)
        fieldShown[static_cast<std::size_t>(c.restoreCount)] = c.nextFieldShown;
    EXPECT_EQ(Shape(WorksheetShown(settings, c.rawScoreEmpty, fieldShown)), c.steps);
}

// An empty raw score focuses field 0 whatever the count. Otherwise the window comes to front, and
// focus goes to field RestoreCount when it is 1 to 7 and shown. It falls back to field 0 when that
// field is hidden. A count of 0 or 8 adds no focus step.
INSTANTIATE_TEST_SUITE_P(
    RestoreCounts, Shown,
    testing::Values(ShownCase{0, true, true, {{Kind::FocusField, 0}}},
                    ShownCase{3, true, true, {{Kind::FocusField, 0}}},
                    ShownCase{0, false, true, {{Kind::BringToFront}}},
                    ShownCase{1, false, true, {{Kind::BringToFront}, {Kind::FocusField, 1}}},
                    ShownCase{1, false, false, {{Kind::BringToFront}, {Kind::FocusField, 0}}},
                    ShownCase{7, false, true, {{Kind::BringToFront}, {Kind::FocusField, 7}}},
                    ShownCase{8, false, true, {{Kind::BringToFront}}}));

TEST(RowsAtStart, TheFirstInputCountRowsShow)
{
    // The vectors are compared whole, so RowsAtStart must give exactly eight steps, all ShowRow,
    // with the first InputCount of them shown.
    for (const int inputCount : {0, 2, 8}) {
        WorksheetSettings settings;
        settings.InputCount = inputCount;
        std::vector<bool> shown;
        for (const WorksheetStep& step : RowsAtStart(settings))
            shown.push_back(step.What == Kind::ShowRow && step.Shown);
        std::vector<bool> expected(8, false);
        for (int row = 0; row < inputCount; ++row)
            expected[static_cast<std::size_t>(row)] = true;
        EXPECT_EQ(shown, expected) << "InputCount " << inputCount;
    }
}

TEST(WindowRules, AtTheirEdges)
{
    // The description scrolls once it passes 550 characters, and the program's own description
    // text is long enough to scroll.
    EXPECT_FALSE(DescriptionScrolls(550));
    EXPECT_TRUE(DescriptionScrolls(551));
    EXPECT_TRUE(DescriptionScrolls(DescriptionText.size()));

    // One line grows the memo only when a line break was just typed; two lines always do.
    EXPECT_FALSE(NotesMemoGrows(1, false));
    EXPECT_TRUE(NotesMemoGrows(1, true));  // a line break just typed, the new line still empty
    EXPECT_TRUE(NotesMemoGrows(2, false));

    // Printing is refused, with the no-selection warning, only when nothing is selected.
    EXPECT_EQ(PrintSelectionRefusal(false), NoSelectionWarning);
    EXPECT_FALSE(PrintSelectionRefusal(true).has_value());
}

}  // namespace
