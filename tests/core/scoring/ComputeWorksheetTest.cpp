// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/scoring/ComputeWorksheet.h"
#include "tests/util/CaseNames.h"

namespace {

// Builds the entry through MakeWorksheetEntry, then puts a non-numeric text and an empty text in
// field slots 2 and 3. Either would be refused if it were read, so every test that uses this
// helper also checks that those slots are skipped.
WorksheetEntry Entry(const std::string& raw, const std::string& nart, bool nartOption)
{
    WorksheetEntry entry = MakeWorksheetEntry(raw, nart, nartOption);
    entry.FieldTexts[2] = "x";  // hidden rows are never read
    entry.FieldTexts[3] = "";
    return entry;
}

// One refused entry: the two field texts, whether the NART row is shown, the decimal separator,
// the row expected to be named (0 raw score, 1 NART) and the whole expected box text.
struct RefusalCase {
    std::string raw;
    std::string nart;
    bool nartOption;
    std::string separator;
    int row;
    std::string warning;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << Quoted(c.raw) << ' ' << Quoted(c.nart) << (c.nartOption ? " NART" : "") << ' '
        << Quoted(c.separator);
}

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, NamesTheFirstFailingFieldAndItsMessage)
{
    const RefusalCase& c = GetParam();
    WorksheetEntry entry = Entry(c.raw, c.nart, c.nartOption);
    // The same separator goes on the entry and to RefusalBoxText; the range case shows the quoted
    // value written with it, as "50,500".
    entry.DecimalSeparator = c.separator;
    const WorksheetOutcome outcome = ComputeWorksheet(entry);
    const auto* refusal = std::get_if<InputRefusal>(&outcome);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->Row, c.row);
    // The refusal keeps the refused field's own text: the raw text for row 0, the NART text
    // otherwise.
    EXPECT_EQ(refusal->FieldText, c.row == 0 ? c.raw : c.nart);
    EXPECT_EQ(RefusalBoxText(*refusal, c.separator), c.warning);
}

// In the "abc", "xyz" case both fields are bad yet row 0 is expected, so the raw score is checked
// first; with the NART option off, an out-of-range raw score is still refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, Refusal,
    testing::Values(
        RefusalCase{"", "20", true, ".", 0,
                    "INPUT ERROR\r\r(  Raw score on the PELK:  )\r\rData has not been entered in this field."},
        RefusalCase{"abc", "xyz", true, ".", 0,
                    "INPUT ERROR\r(  Raw score on the PELK:  abc  )\r\rEnter numeric data only."},
        RefusalCase{"50.5", "20", false, ",", 0,
                    "INPUT ERROR\r(  Raw score on the PELK:  50,500  )\r"
                    "Raw PELK scores cannot be negative and cannot exceed 50 "},
        RefusalCase{"25", "", true, ".", 1,
                    "INPUT ERROR\r\r(  NART error score:  )\r\rData has not been entered in this field."},
        RefusalCase{"25", "55", true, ".", 1,
                    "INPUT ERROR\r(  NART error score:  55.000  )\r"
                    "NART error scores cannot be negative and cannot exceed 50 "}));

TEST(ComputeWorksheet, FirstOptionLeavesTheNartFieldUnread)
{
    // With the NART option off, the NART text "abc" would be refused if read, yet a report comes
    // back and no line starts with the NART input label.
    const WorksheetOutcome outcome = ComputeWorksheet(Entry("25", "abc", false));
    const auto* computed = std::get_if<ComputedReport>(&outcome);
    ASSERT_NE(computed, nullptr);
    for (const std::string& line : computed->ReportLines)
        EXPECT_NE(line.rfind(" NART error score=", 0), 0u) << line;
}

TEST(ComputeWorksheet, TooManyStepsStillGivesTheReport)
{
    const WorksheetOutcome outcome = ComputeWorksheet(Entry("30.1", "0", true));
    const auto* computed = std::get_if<ComputedReport>(&outcome);
    ASSERT_NE(computed, nullptr);
    // Raw 30.1 with NART 0 sets the TooManySteps flag, yet the report is still built, and its
    // second-last line, just before the closing blank line, carries probability 0.500.
    EXPECT_TRUE(computed->Results.TooManySteps);
    ASSERT_GE(computed->ReportLines.size(), 2u);
    EXPECT_EQ(computed->ReportLines[computed->ReportLines.size() - 2],
              " One-tailed probability for discrepancy = 0.500");
}

TEST(ComputeWorksheet, NumbersAloneWhenNoReportIsWanted)
{
    WorksheetEntry entry = Entry("25", "20", true);
    const WorksheetOutcome withReport = ComputeWorksheet(entry);
    // Turning AssembleReport off leaves ReportLines empty but must not change the numbers; the
    // probability is compared exactly.
    entry.AssembleReport = false;
    const WorksheetOutcome numbersOnly = ComputeWorksheet(entry);
    ASSERT_TRUE(std::holds_alternative<ComputedReport>(withReport));
    ASSERT_TRUE(std::holds_alternative<ComputedReport>(numbersOnly));
    EXPECT_FALSE(std::get<ComputedReport>(withReport).ReportLines.empty());
    EXPECT_TRUE(std::get<ComputedReport>(numbersOnly).ReportLines.empty());
    EXPECT_EQ(std::get<ComputedReport>(numbersOnly).Results.Probability,
              std::get<ComputedReport>(withReport).Results.Probability);
}

}  // namespace
