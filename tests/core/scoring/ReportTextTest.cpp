// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/scoring/ComputeWorksheet.h"
#include "core/scoring/ReportText.h"
#include "tests/util/CaseNames.h"

namespace {

// The title line of every report, also used to find where a second report's heading begins.
const std::string Title =
    "PELK.EXE: Scaled scores, confidence limits, and premorbid vs obtained scores on the PELK";

// The results text after the Compute command's report is appended to it.
std::string Report(const WorksheetEntry& entry, std::string resultsText = "")
{
    // On a refusal the check fails with the refusal's box text. gtest builds that message only on
    // failure, so std::get is reached only when the outcome holds a refusal, and the results text
    // then comes back unchanged.
    const WorksheetOutcome outcome = ComputeWorksheet(entry);
    const auto* computed = std::get_if<ComputedReport>(&outcome);
    EXPECT_NE(computed, nullptr) << "refused: " << RefusalBoxText(std::get<InputRefusal>(outcome));
    if (computed)
        AppendReportLines(resultsText, computed->ReportLines);
    return resultsText;
}

// Joins the lines, each followed by \r\n, the last one included, which is how the results text
// holds them.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Everything down to and including the empty line after the paper's reference, written out
// here rather than taken from the library, so that a changed line cannot pass.
std::vector<std::string> Heading()
{
    // Eight lines: a blank, the title, a blank, the paper heading, its three reference lines and a
    // closing blank.
    return {"",
            Title,
            "",
            " THIS PROGRAM IMPLEMENTS STATISTICAL METHODS DEVELOPED IN THE FOLLOWING PAPER:",
            " The published paper on PELK scaled scores, confidence limits on true scores, and NART",
            " estimates of premorbid PELK performance. Its methods, as this program carries them out,",
            " are set out in method.md, the documentation that accompanies this program.",
            ""};
}

// The expected full report for raw 25 and NART 20 with the NART option on. It starts with a blank
// line because nothing precedes it in the results.
std::string WorkedExample()
{
    std::vector<std::string> lines = Heading();
    lines.insert(lines.end(), {
        " INPUTS:",
        " Raw score on the PELK= 25",
        " NART error score= 20",
        "",
        " OUTPUTS:",
        " Scaled score on PELK =  11",
        " Estimated true score on PELK = 11 (95%CI on true score =  9 to 13)",
        "",
        " NART estimated premorbid raw score on PELK = 23.7",
        " Discrepancy between premorbid and obtained raw scores = -1.3",
        " One-tailed probability for discrepancy = 0.374",
        "",
    });
    return Lines(lines);
}

TEST(Report, WorkedExampleByteForByte)
{
    // A byte-for-byte comparison, CR LF line ends included.
    EXPECT_EQ(Report(MakeWorksheetEntry("25", "20", true)), WorkedExample());
}

TEST(Report, ReferenceIsThreeLinesEachAfterOneBlank)
{
    // Each reference line starts with exactly one space and holds no CR or LF, matching the
    // single-space indent the heading here writes out.
    for (const std::string& line : ReferenceLines) {
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line[0], ' ');
        EXPECT_NE(line[1], ' ');
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    }
}

TEST(Report, SecondReportStartsWithHyphenLineAfterTheFirstsEmptyLine)
{
    std::string results = Report(MakeWorksheetEntry("25", "20", true));
    results = Report(MakeWorksheetEntry("12", "35", true), results);

    // The first report is unchanged. The second is preceded by 103 hyphens and \r\n (105
    // characters), then begins with its own blank line and the title.
    ASSERT_EQ(results.substr(0, WorkedExample().size()), WorkedExample());
    const std::string rest = results.substr(WorkedExample().size());
    EXPECT_EQ(rest.substr(0, 105), std::string(103, '-') + "\r\n");
    EXPECT_EQ(rest.substr(105, 2 + Title.size() + 2), "\r\n" + Title + "\r\n");
    EXPECT_EQ(HyphenLine, std::string(103, '-'));
}

TEST(Report, TextTypedByTheUserCountsAsContent)
{
    // Text typed into an otherwise empty results box still gets the hyphen line before the report,
    // while an empty box gets none.
    EXPECT_EQ(Report(MakeWorksheetEntry("25", "20", true), "typed\r\n"),
              "typed\r\n" + std::string(103, '-') + "\r\n" + WorkedExample());
}

// Notes given on the entry, and the exact lines expected between the reference and " INPUTS:".
struct NotesCase {
    const char* name;
    std::vector<std::string> notes;
    std::vector<std::string> block;  // the lines between the reference and " INPUTS:"
};

void PrintTo(const NotesCase& c, std::ostream* os) { *os << c.name; }

class NotesBlock : public testing::TestWithParam<NotesCase> {};

TEST_P(NotesBlock, StandsBetweenReferenceAndInputs)
{
    WorksheetEntry entry = MakeWorksheetEntry("25", "20", true);
    entry.NotesLines = GetParam().notes;
    std::vector<std::string> expected = Heading();
    expected.insert(expected.end(), GetParam().block.begin(), GetParam().block.end());
    expected.push_back(" INPUTS:");
    // Only the report's start, up to and including " INPUTS:", is compared.
    EXPECT_EQ(Report(entry).substr(0, Lines(expected).size()), Lines(expected));
}

// Fifteen spaces, the width of " User's Notes: ", so later note lines line up under the first.
const std::string Indent(15, ' ');

// Every non-empty notes block ends with a line holding one space. An empty note line becomes the
// indent alone, and no notes means no block at all.
INSTANTIATE_TEST_SUITE_P(
    Notes, NotesBlock,
    testing::Values(
        NotesCase{"None", {}, {}},
        NotesCase{"OneLine", {"Seen on ward 4"}, {" User's Notes: Seen on ward 4", " "}},
        NotesCase{"ThreeLines",
                  {"first", "second", "third"},
                  {" User's Notes: first", Indent + "second", Indent + "third", " "}},
        NotesCase{"FirstLineEmpty", {"", "text"}, {" User's Notes: ", Indent + "text", " "}},
        NotesCase{"EmptyLineInside", {"a", "", "b"}, {" User's Notes: a", Indent, Indent + "b", " "}}));

// Whole reports: everything after the paper's reference.
struct WholeReportCase {
    const char* name;
    const char* raw;
    const char* nart;
    bool nartOption;
    std::vector<std::string> tail;
};

void PrintTo(const WholeReportCase& c, std::ostream* os) { *os << c.name; }

class WholeReport : public testing::TestWithParam<WholeReportCase> {};

TEST_P(WholeReport, FollowsTheHeading)
{
    const WholeReportCase& c = GetParam();
    std::vector<std::string> expected = Heading();
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(Report(MakeWorksheetEntry(c.raw, c.nart, c.nartOption)), Lines(expected));
}

// Scores are padded to width two (3 shown as " 3"); the premorbid score and the discrepancy keep
// one decimal and the probability three.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeReport,
    testing::Values(
        // The NART field's text is not shown when its row is hidden.
        WholeReportCase{"FirstOptionHasOneInputLineAndEndsAfterTrueScore", "25", "abc", false,
                        {
                            " INPUTS:",
                            " Raw score on the PELK= 25",
                            "",
                            " OUTPUTS:",
                            " Scaled score on PELK =  11",
                            " Estimated true score on PELK = 11 (95%CI on true score =  9 to 13)",
                            "",
                        }},
        WholeReportCase{"OneDigitScoresArePaddedToTwo", "12", "35", true,
                        {
                            " INPUTS:",
                            " Raw score on the PELK= 12",
                            " NART error score= 35",
                            "",
                            " OUTPUTS:",
                            " Scaled score on PELK =   3",
                            " Estimated true score on PELK =  4 (95%CI on true score =  2 to  6)",
                            "",
                            " NART estimated premorbid raw score on PELK = 19.0",
                            " Discrepancy between premorbid and obtained raw scores = 7.0",
                            " One-tailed probability for discrepancy = 0.037",
                            "",
                        }}));

TEST(Report, FieldTextsAreEchoedAsTyped)
{
    // Field texts keep their spaces exactly: one space follows "=", then the text as typed.
    const std::string report = Report(MakeWorksheetEntry(" 025 ", "0 20", true));
    EXPECT_NE(report.find("\r\n Raw score on the PELK=  025 \r\n NART error score= 0 20\r\n"),
              std::string::npos);
}

TEST(Report, NumbersUseTheGivenDecimalSeparator)
{
    WorksheetEntry entry = MakeWorksheetEntry("25", "20", true);
    // The separator applies to every computed decimal: premorbid score, discrepancy and
    // probability.
    entry.DecimalSeparator = ",";
    const std::string report = Report(entry);
    EXPECT_NE(report.find(" premorbid raw score on PELK = 23,7\r\n"), std::string::npos);
    EXPECT_NE(report.find(" obtained raw scores = -1,3\r\n"), std::string::npos);
    EXPECT_NE(report.find(" for discrepancy = 0,374\r\n"), std::string::npos);
}

// ---------------------------------------------------------------- appending rule

struct AppendCase {
    // The starting text, the lines appended one by one, and the expected result.
    std::string before;
    std::vector<std::string> lines;
    std::string after;
};

void PrintTo(const AppendCase& c, std::ostream* os)
{
    *os << Quoted(c.before);
    for (const std::string& line : c.lines)
        *os << " + " << Quoted(line);
}

class Appending : public testing::TestWithParam<AppendCase> {};

TEST_P(Appending, PutsEachLineAfterTheLast)
{
    std::string text = GetParam().before;
    for (const std::string& line : GetParam().lines)
        AppendResultsLine(text, line);
    EXPECT_EQ(text, GetParam().after);
}

// An empty text, or one ending in \r\n, gets the line and then \r\n. Otherwise \r\n goes before
// the line, so a text without a final line break keeps ending without one.
INSTANTIATE_TEST_SUITE_P(
    Texts, Appending,
    testing::Values(AppendCase{"", {"x"}, "x\r\n"}, AppendCase{"", {""}, "\r\n"},
                    AppendCase{"", {"x", "", "y"}, "x\r\n\r\ny\r\n"},
                    AppendCase{"abc\r\n", {"x"}, "abc\r\nx\r\n"},
                    AppendCase{"abc", {"x"}, "abc\r\nx"},
                    AppendCase{"abc", {"x", "y"}, "abc\r\nx\r\ny"}));

// ---------------------------------------------------------------- input line

struct InputLineCase {
    // A label, the field text, and the expected report line.
    std::string label;
    std::string text;
    std::string expected;
};

void PrintTo(const InputLineCase& c, std::ostream* os)
{
    *os << Quoted(c.label) << ' ' << Quoted(c.text);
}

class InputLine : public testing::TestWithParam<InputLineCase> {};

TEST_P(InputLine, EchoesLabelAndText)
{
    const InputLineCase& c = GetParam();
    EXPECT_EQ(FormatInputLine(c.label, c.text), c.expected);
}

// A label with a colon loses its leading white space and everything from its last colon on,
// keeping any space before that colon ("Input 6 = 7"). A label without a colon is kept whole after
// " Unnamed input X = ", with the text following it directly.
INSTANTIATE_TEST_SUITE_P(
    Labels, InputLine,
    testing::Values(
        InputLineCase{"Raw score on the PELK:", "25", " Raw score on the PELK= 25"},
        InputLineCase{"NART error score:", "20", " NART error score= 20"},
        InputLineCase{"Input 6 :", "7", " Input 6 = 7"},
        InputLineCase{"Input 5", "7", " Unnamed input X = Input 57"},
        InputLineCase{"  Input 5 ", "7", " Unnamed input X =   Input 5 7"},
        InputLineCase{"  \tScore:\r\n ", "1", " Score= 1"},
        InputLineCase{"a:b:c", "1", " a:b= 1"},
        InputLineCase{"Score: ", " 025 ", " Score=  025 "},
        InputLineCase{":", "x", " = x"}));

}  // namespace
