// SPDX-License-Identifier: MIT
// pelk-batch run as a user runs it: the real executable on CSV files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/arithmetic/DecimalText.h"
#include "core/scoring/FieldReader.h"
#include "core/scoring/ScoreConversion.h"
#include "tests/util/TempFolder.h"
#include "tests/util/X87Extended.h"

namespace {

namespace fs = std::filesystem;

const fs::path Fixtures = FIXTURES_DIR;

struct ToolRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs pelk-batch (or the given program, whose arguments then start with its name).
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& standardInput = "/dev/null",
                const char* program = PELK_BATCH_PATH)
{
    TempFolder folder;
    const fs::path out = folder.path / "stdout";
    const fs::path err = folder.path / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, standardInput.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    if (program == std::string(PELK_BATCH_PATH))
        argv.push_back(const_cast<char*>(PELK_BATCH_PATH));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    ToolRun run;
    pid_t child = 0;
    if (posix_spawn(&child, program, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.Out = ReadFile(out);
    run.Err = ReadFile(err);
    return run;
}

struct FixtureCase {
    std::string Name;
    std::vector<std::string> Options;
    std::string Input;     // a file in the fixtures folder, given as the INPUT argument
    std::string Expected;  // the file holding the expected standard output; empty: not checked
    int ExitCode;
    std::string ErrorText;  // expected on stderr; empty: stderr must be empty
    std::string OutText = "";  // the whole standard output, written out; empty: not checked
};

std::ostream& operator<<(std::ostream& out, const FixtureCase& c) { return out << c.Name; }

class FixtureTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTest, GivesExpectedOutputAndStatus)
{
    const FixtureCase& c = GetParam();
    std::vector<std::string> arguments = c.Options;
    if (!c.Input.empty())
        arguments.push_back((Fixtures / c.Input).string());
    const ToolRun run = RunTool(arguments);

    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
    if (!c.Expected.empty()) {
        EXPECT_EQ(run.Out, ReadFile(Fixtures / c.Expected));
    }
    if (!c.OutText.empty()) {
        EXPECT_EQ(run.Out, c.OutText);
    }
    if (c.ErrorText.empty()) {
        EXPECT_EQ(run.Err, "");
    } else {
        EXPECT_NE(run.Err.find(c.ErrorText), std::string::npos) << run.Err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Batch, FixtureTest,
    testing::Values(
        // BOM, CR LF, column names in any case with blanks, quoted cells with commas,
        // doubled quotes and line breaks, non-ASCII text, all passed through unchanged.
        FixtureCase{"Quoting", {}, "quoting.csv", "quoting.expected.csv", 0, ""},
        // Refused cells get the worksheet's message in the note and keep their place.
        FixtureCase{"ErrorRows", {}, "errors.csv", "errors.expected.csv", 1,
                    "errors.csv:3: INPUT ERROR (  Raw score on the PELK:  4x  )  Enter numeric data only.\n"},
        FixtureCase{"ErrorRowLineNumbers", {}, "errors.csv", "", 1,
                    "errors.csv:10: INPUT ERROR (  NART error score:  51.000  )"},
        FixtureCase{"NoNart", {"--no-nart"}, "no_nart.csv", "no_nart.expected.csv", 0, ""},
        FixtureCase{"OneColumnBlankLine", {"--no-nart"}, "one_column.csv", "one_column.expected.csv", 1,
                    "one_column.csv:3: INPUT ERROR  (  Raw score on the PELK:  )"},
        FixtureCase{"TooManySteps", {}, "too_many_steps.csv", "too_many_steps.expected.csv", 0, ""},
        FixtureCase{"MissingNartColumn", {}, "one_column.csv", "", 2, "one_column.csv:1: no column named \"nart\""},
        FixtureCase{"UnterminatedQuote", {}, "unterminated.csv", "", 2, "unterminated.csv:3: malformed CSV"},
        FixtureCase{"StrayQuote", {}, "stray_quote.csv", "", 2, "stray_quote.csv:3: malformed CSV"},
        FixtureCase{"RaggedRow", {}, "ragged.csv", "", 2, "ragged.csv:3: 2 cells where the header has 3"},
        FixtureCase{"UnreadableInput", {}, "no-such-file.csv", "", 2, "no-such-file.csv: cannot open"},
        FixtureCase{"UnwritableOutput", {"-o", "/no-such-folder/out.csv"}, "errors.csv", "", 2,
                    "/no-such-folder/out.csv"},
        FixtureCase{"UnknownFormat", {"--format", "xml"}, "errors.csv", "", 2, "--format"},
        FixtureCase{"UnknownOption", {"--nart-only"}, "errors.csv", "", 2, "--nart-only"},
        FixtureCase{"Version", {"--version"}, "", "", 0, "",
                    "pelk-batch " PELK_VERSION "\n"
                    "arithmetic: 64-bit significand, round to nearest even, correctly rounded exponential\n"}),
    [](const testing::TestParamInfo<FixtureCase>& info) { return info.param.Name; });

// Without INPUT, with "-" as INPUT, and with the results going to a file named with --output.
TEST(BatchTool, ReadsStandardInputAndNamesIt)
{
    TempFolder folder;
    const fs::path output = folder.path / "scored.csv";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"-"}, {"-", "--output", output.string()}}) {
        SCOPED_TRACE(arguments.empty() ? "no INPUT" : arguments.size() == 1 ? "-" : "- --output");
        const ToolRun run = RunTool(arguments, (Fixtures / "errors.csv").string());
        EXPECT_EQ(run.ExitCode, 1);
        const bool toFile = arguments.size() == 3;
        EXPECT_EQ(toFile ? ReadFile(output) : run.Out, ReadFile(Fixtures / "errors.expected.csv"));
        if (toFile) {
            EXPECT_EQ(run.Out, "");
        }
        EXPECT_NE(run.Err.find("<stdin>:3: INPUT ERROR"), std::string::npos) << run.Err;
    }
}

// Hostile bytes on standard input: the exit status and a text that stderr must hold whole.
struct HostileCase {
    std::string Name;
    std::string Input;
    std::string ErrorText;
};

std::ostream& operator<<(std::ostream& out, const HostileCase& c) { return out << c.Name; }

class HostileInputTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputTest, RowIsRefusedAndNamed)
{
    const HostileCase& c = GetParam();
    TempFolder folder;
    const fs::path input = folder.path / "input.csv";
    WriteFile(input, c.Input);
    const ToolRun run = RunTool({}, input.string());
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_NE(run.Err.find(c.ErrorText), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find('\0'), std::string::npos) << run.Err;
    EXPECT_LT(run.Err.size(), 1000u) << "stderr is a readable line, not an echo of the input";
    // The note in the CSV output is the same one-line message.
    const std::size_t noteStart = c.ErrorText.find("INPUT ERROR");
    EXPECT_NE(run.Out.find(c.ErrorText.substr(noteStart, c.ErrorText.size() - noteStart - 1) + "\r\n"),
              std::string::npos) << run.Out;
}

const std::string NotNumeric = "  )  Enter numeric data only.\n";
const std::string Raw = "INPUT ERROR (  Raw score on the PELK:  ";

// A 64 KiB read whose last byte is the CR of a CR LF pair.
std::string CrLfAcrossReads()
{
    const std::string header = "id,raw,nart\r\n";
    const std::string cells = ",25,20";
    return header + std::string(65535 - header.size() - cells.size(), 'P') + cells + "\r\nP3,x,20\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Batch, HostileInputTest,
    testing::Values(
        // Malformed UTF-8 is one '?' per bad byte, never a digit.
        HostileCase{"OverlongDigit", "id,raw,nart\nP1,2\xc0\xb5,20\n", "<stdin>:2: " + Raw + "2??" + NotNumeric},
        HostileCase{"OverlongNul", "id,raw,nart\nP1,25,\xc0\x80\n",
                    "<stdin>:2: INPUT ERROR (  NART error score:  ??" + NotNumeric},
        HostileCase{"Surrogate", "id,raw,nart\nP1,1\xed\xa0\x80,20\n", "<stdin>:2: " + Raw + "1???" + NotNumeric},
        HostileCase{"PastLastCodePoint", "id,raw,nart\nP1,\xf4\x90\x80\x80,20\n", "<stdin>:2: " + Raw + "????" + NotNumeric},
        HostileCase{"CutShort", "id,raw,nart\nP1,1\xe2\x82,20\n", "<stdin>:2: " + Raw + "1??" + NotNumeric},
        // CR, LF and CR LF each end one line, also inside a quoted cell and across reads.
        HostileCase{"CarriageReturnLines", "id,raw,nart\rP1,25,20\rP2,x,20\r", "<stdin>:3: " + Raw + "x" + NotNumeric},
        HostileCase{"MixedLineEnds", "id,raw,nart\r\nP1,25,20\rP2,25,20\nP3,\"x\ny\",20\r\n\rP5,z,20",
                    "<stdin>:7: " + Raw + "z" + NotNumeric},
        HostileCase{"CrLfAcrossReads", CrLfAcrossReads(), "<stdin>:3: " + Raw + "x" + NotNumeric},
        // Control bytes and backslashes in a refused cell are shown escaped.
        HostileCase{"Nul", std::string("id,raw,nart\nP1,2\0" "5,20\n", 21), "<stdin>:2: " + Raw + "2\\x005" + NotNumeric},
        HostileCase{"LineBreaksInCell", "id,raw,nart\nP1,\"2\r\n5\",20\n", "<stdin>:2: " + Raw + "2\\x0D\\x0A5" + NotNumeric},
        HostileCase{"TabDelAndBackslash", "id,raw,nart\nP1,\t\x7f\\x00,20\n",
                    "<stdin>:2: " + Raw + "\\x09\\x7F\\\\x00" + NotNumeric},
        // A long refused cell is quoted by its head and its length, however long it is.
        HostileCase{"LongCell", "id,raw,nart\nP1,\"" + std::string(1000000, 'x') + "\",20\n",
                    "<stdin>:2: " + Raw + std::string(64, 'x') + "... (1000000 characters)" + NotNumeric},
        HostileCase{"LongCellWithControlBytes", "id,raw,nart\nP1,\"\t" + std::string(100000, 'x') + "\",20\n",
                    "<stdin>:2: " + Raw + "\\x09" + std::string(63, 'x') + "... (100001 characters)" + NotNumeric}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.Name; });

// What old editors and spreadsheets leave in a file: a Ctrl-Z alone on the last line is the
// end of the text, so the run is that of the text without it; UTF-16 is refused with a
// message saying how to convert it, not read as text with a NUL after each character.
TEST(BatchTool, ReadsAFinalControlZAsTheEndAndRefusesUtf16)
{
    TempFolder folder;
    const auto run = [&](const std::string& name, const std::string& bytes) {
        WriteFile(folder.path / name, bytes);
        return RunTool({(folder.path / name).string()});
    };
    const std::string rows = "raw,nart\r\n25,20\r\n4x,20\r\n";
    const ToolRun plain = run("plain.csv", rows);
    const ToolRun controlZ = run("ctrlz.csv", rows + "\x1A");
    EXPECT_EQ(controlZ.ExitCode, 1);
    EXPECT_EQ(controlZ.Out, plain.Out);
    EXPECT_EQ(controlZ.Err, (folder.path / "ctrlz.csv").string() +
                                ":3: INPUT ERROR (  Raw score on the PELK:  4x  )  Enter numeric data only.\n");

    for (const std::string& mark : {std::string("\xFF\xFE"), std::string("\xFE\xFF")}) {
        std::string utf16 = mark;
        for (char c : rows)
            utf16 += mark[0] == '\xFF' ? std::string{c, '\0'} : std::string{'\0', c};
        const ToolRun refused = run("utf16.csv", utf16);
        EXPECT_EQ(refused.ExitCode, 2);
        EXPECT_EQ(refused.Out, "");
        EXPECT_EQ(refused.Err, "pelk-batch: " + (folder.path / "utf16.csv").string() +
                                   ": UTF-16 text is not read: save the file as UTF-8 (\"CSV UTF-8\" in a "
                                   "spreadsheet's Save As) or convert it, for instance with iconv -f UTF-16 -t UTF-8\n");
    }
}

// Out of memory is exit status 2 with a message, never an abort: the allocation that fails
// may be the one that grows the cell being read.
TEST(BatchTool, HugeCellUnderAMemoryLimitEndsWithStatusTwo)
{
#ifdef PELK_SANITIZED
    GTEST_SKIP() << "a sanitized program cannot start under a limit on its address space";
#else
    TempFolder folder;
    const fs::path input = folder.path / "huge.csv";
    WriteFile(input, "id,raw,nart\nP1," + std::string(32 << 20, 'x') + ",20\n");
    // With -o: the old output stays as it was and no temporary file is left.
    const fs::path output = folder.path / "results.csv";
    WriteFile(output, "earlier results\n");
    const std::string command = std::string("ulimit -v 100000 && exec '") + PELK_BATCH_PATH + "' '" +
                                input.string() + "' -o '" + output.string() + "'";
    const ToolRun run = RunTool({"/bin/sh", "-c", command}, "/dev/null", "/bin/sh");
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_NE(run.Err.find("pelk-batch: "), std::string::npos);
    EXPECT_NE(run.Err.find("memory"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFile(output), "earlier results\n");
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(folder.path))
        left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<fs::path>{"huge.csv", "results.csv"}));
#endif
}

// -o replaces the file only when the run completes; a failed run leaves the old file and
// no temporary file behind.
TEST(BatchTool, OutputFileIsReplacedOnlyWhenComplete)
{
    TempFolder folder;
    const fs::path output = folder.path / "results.csv";
    WriteFile(output, "earlier results\n");

    const ToolRun failed = RunTool({"-o", output.string(), (Fixtures / "unterminated.csv").string()});
    EXPECT_EQ(failed.ExitCode, 2);
    EXPECT_EQ(ReadFile(output), "earlier results\n");

    const ToolRun done = RunTool({"-o", output.string(), (Fixtures / "quoting.csv").string()});
    EXPECT_EQ(done.ExitCode, 0) << done.Err;
    EXPECT_EQ(done.Out, "");
    EXPECT_EQ(ReadFile(output), ReadFile(Fixtures / "quoting.expected.csv"));

    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(folder.path))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"results.csv"});
}

// The report is the results text that the worksheet would hold after computing the valid
// rows in order (the desktop-against-batch test checks that agreement under three locales);
// here its bytes are held against committed fixtures.
TEST(BatchTool, ReportIsTheWorksheetResultsText)
{
    for (const bool nartOption : {true, false}) {
        SCOPED_TRACE(nartOption ? "NART option" : "--no-nart");
        // Under the C locale: the numbers take the point whatever the test's environment.
        std::vector<std::string> arguments = {"/usr/bin/env", "LC_ALL=C", PELK_BATCH_PATH, "--format", "report",
                                              (Fixtures / "report.csv").string()};
        if (!nartOption)
            arguments.push_back("--no-nart");
        const ToolRun run = RunTool(arguments, "/dev/null", "/usr/bin/env");
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, ReadFile(Fixtures / (nartOption ? "report.expected.txt" : "report_no_nart.expected.txt")));
        EXPECT_NE(run.Err.find("report.csv:3: INPUT ERROR"), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("report.csv:6: INPUT ERROR") != std::string::npos, nartOption) << run.Err;
        EXPECT_EQ(run.Err.find("report.csv:5: Too many steps") != std::string::npos, nartOption) << run.Err;
    }
}

// The report follows the decimal separator of the locale in the environment, as the
// desktop program does, and takes the point where Windows-1252 has no such character;
// CSV output always keeps the point. The locale need not be generated: with LOCPATH naming
// an empty folder the C library finds none.
TEST(BatchTool, ReportFollowsTheLocalesDecimalSeparator)
{
    TempFolder noLocales;
    const std::string noGeneratedLocales = "LOCPATH=" + noLocales.path.string();
    struct LocaleCase {
        std::vector<std::string> Environment;
        std::string Format;
        std::vector<std::string> Expected;
    };
    const std::vector<LocaleCase> cases = {
        {{"LC_ALL=de_DE.UTF-8"}, "report", {"premorbid raw score on PELK = 23,7\r\n", "discrepancy = 0,374\r\n"}},
        {{"-u", "LC_ALL", "LC_NUMERIC=de_DE.UTF-8", "LANG=C"}, "report", {"raw scores = -1,3\r\n"}},
        {{"-u", "LC_ALL", "-u", "LC_NUMERIC", "LANG=de_DE.UTF-8"}, "report", {"raw scores = -1,3\r\n"}},
        {{"LC_ALL=ar_SA.UTF-8"}, "report", {"premorbid raw score on PELK = 23.7\r\n", "discrepancy = 0.374\r\n"}},
        {{"LC_ALL=C", "LANG=de_DE.UTF-8"}, "report", {"raw scores = -1.3\r\n"}},
        {{"LC_ALL=de_DE.UTF-8"}, "csv", {",23.74,-1.26", ",0.37363"}},
        {{noGeneratedLocales, "LC_ALL=de_DE.UTF-8"}, "report", {"premorbid raw score on PELK = 23,7\r\n"}},
        {{noGeneratedLocales, "LC_ALL=fr_FR.UTF-8"}, "report", {"premorbid raw score on PELK = 23,7\r\n"}},
    };
    TempFolder folder;
    const fs::path input = folder.path / "one.csv";
    WriteFile(input, "raw,nart\n25,20\n");
    for (const LocaleCase& c : cases) {
        std::vector<std::string> arguments = {"/usr/bin/env"};
        arguments.insert(arguments.end(), c.Environment.begin(), c.Environment.end());
        arguments.insert(arguments.end(), {PELK_BATCH_PATH, "--format", c.Format, input.string()});
        const ToolRun run = RunTool(arguments, "/dev/null", "/usr/bin/env");
        SCOPED_TRACE(c.Environment.back() + " " + c.Format);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        for (const std::string& expected : c.Expected)
            EXPECT_NE(run.Out.find(expected), std::string::npos) << expected << " in\n" << run.Out;
    }
}

// Every number reads back to exactly the value ConvertScores gives, the discrepancy to its
// extended value.
TEST(BatchTool, NumbersReadBackBitForBit)
{
    TempFolder folder;
    const fs::path input = folder.path / "grid.csv";
    std::string csv = "raw,nart\n";
    for (int raw = 0; raw <= 100; raw += 3) {
        for (int nart = 0; nart <= 50; nart += 7)
            csv += std::to_string(raw / 2) + (raw % 2 ? ".5" : "") + "," + std::to_string(nart) + "\n";
    }
    WriteFile(input, csv);
    const ToolRun run = RunTool({input.string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    std::istringstream out(run.Out);
    std::string line;
    std::getline(out, line);
    int rows = 0;
    while (std::getline(out, line)) {
        SCOPED_TRACE(line);
        std::vector<std::string> cells;
        std::istringstream cellStream(line.substr(0, line.size() - 1));  // without the CR
        for (std::string cell; std::getline(cellStream, cell, ',');)
            cells.push_back(cell);
        ASSERT_GE(cells.size(), 9u);
        const ScoreResults expected = ConvertScores(ReadNumericField(cells[0], 0).Value,
                                                    ReadNumericField(cells[1], 1).Value, true);
        EXPECT_EQ(std::stod(cells[2]), expected.ScaledScore);
        EXPECT_EQ(std::stod(cells[3]), expected.TrueScore);
        EXPECT_EQ(std::stod(cells[4]), expected.LowerLimit);
        EXPECT_EQ(std::stod(cells[5]), expected.UpperLimit);
        EXPECT_EQ(std::stod(cells[6]), expected.PremorbidEstimate);
#if PELK_HAVE_X87
        EXPECT_TRUE(X87Extended::FromNative(std::stold(cells[7])) == X87Extended::FromBits(expected.Discrepancy.Bits()));  // reads back
#else
        EXPECT_EQ(cells[7], ShortestText(expected.Discrepancy.Bits()));
#endif
        EXPECT_EQ(std::stod(cells[8]), expected.Probability);
        ++rows;
    }
    EXPECT_EQ(rows, 34 * 8);
}

}  // namespace
