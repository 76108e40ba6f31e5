// SPDX-License-Identifier: MIT
// pelk-batch's promises about long inputs: it streams (two million rows through standard
// input under a limit on its address space far below what the input or the output would
// take in memory), and it shows a progress line on a terminal once 100,000 rows are done,
// never when standard error is not a terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/util/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Four raw scores in turn, and the result columns the --no-nart output gives each (scaled
// score, true score, limits; premorbid estimate, discrepancy, probability and note empty).
struct CycledRow {
    const char* raw;
    const char* results;
};
constexpr std::array<CycledRow, 4> Cycle = {{
    {"25", "11,10.82,8.774348,12.865652,,,,"},
    {"12", "3,4.26,2.2143479999999998,6.305651999999999,,,,"},
    {"50", "20,18.2,16.154348,20.245652,,,,"},
    {"30.1", "14,13.28,11.234347999999999,15.325652,,,,"},
}};

// A column passed through unchanged, to make each row as long as a row with a few more
// columns would be.
const std::string Comment = "seen on the ward and retested after six months with the scores entered by hand";

std::string InputRow(long i)
{
    return std::to_string(i) + "," + Cycle[static_cast<std::size_t>(i % 4)].raw + "," + Comment + "\n";
}

std::string OutputRow(long i)
{
    return std::to_string(i) + "," + Cycle[static_cast<std::size_t>(i % 4)].raw + "," + Comment + "," +
           Cycle[static_cast<std::size_t>(i % 4)].results + "\r\n";
}

const std::string InputHeader = "id,raw,comment\n";

// Writes the header and the rows to the descriptor in large pieces, then closes it.
void WriteRows(int descriptor, const std::string& header, long rows, std::string (*row)(long))
{
    std::string piece = header;
    for (long i = 0; i < rows; ++i) {
        piece += row(i);
        if (piece.size() >= (1 << 16) || i + 1 == rows) {
            for (std::size_t done = 0; done < piece.size();) {
                const ssize_t written = write(descriptor, piece.data() + done, piece.size() - done);
                if (written <= 0)
                    break;  // the program has ended; its exit status tells why
                done += static_cast<std::size_t>(written);
            }
            piece.clear();
        }
    }
    close(descriptor);
}

// A limit on the program's whole address space far below what the input or the output of
// the tests below would take in memory (each is well over 100 MB): keeping either, or a few
// bytes of every row, exceeds it.
constexpr rlim_t AddressSpace = 100u << 20;

struct LimitedRun {
    int exitCode = -1;
    std::string errors;
};

// Runs pelk-batch with the arguments under the address-space limit, in the C locale, the
// header and the rows written to its standard input as it reads them.
LimitedRun RunUnderMemoryLimit(std::vector<std::string> arguments, const std::string& header, long rows,
                               std::string (*row)(long))
{
    TempFolder folder;
    const fs::path errors = folder.path / "stderr";
    arguments.insert(arguments.begin(), PELK_BATCH_PATH);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"LC_ALL=C"};
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "LC_ALL=", 7) != 0)
            environment.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    LimitedRun run;
    int input[2];
    const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (errorFile < 0 || pipe2(input, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make the pipe or the file for stderr";
        return run;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec.
        const rlimit limit{AddressSpace, AddressSpace};
        if (setrlimit(RLIMIT_AS, &limit) != 0 || dup2(input[0], 0) < 0 || dup2(errorFile, 2) < 0)
            _exit(125);
        execve(PELK_BATCH_PATH, argv.data(), envp.data());
        _exit(126);
    }
    close(input[0]);
    close(errorFile);
    if (child < 0) {
        close(input[1]);
        ADD_FAILURE() << "cannot start pelk-batch";
        return run;
    }
    const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
    std::thread writer(WriteRows, input[1], header, rows, row);
    int status = 0;
    waitpid(child, &status, 0);
    writer.join();
    std::signal(SIGPIPE, previousHandler);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = ReadFile(errors);
    return run;
}

// Two million rows, "-" as the input and the results into a file named with --output.
TEST(BatchStreaming, TwoMillionRowsInConstantMemory)
{
#ifdef PELK_SANITIZED
    GTEST_SKIP() << "a sanitized program cannot start under a limit on its address space";
#else
    constexpr long Rows = 2'000'000;
    TempFolder folder;
    const fs::path output = folder.path / "scored.csv";
    const LimitedRun run =
        RunUnderMemoryLimit({"--no-nart", "--output", output.string(), "-"}, InputHeader, Rows, InputRow);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // Not a terminal: no progress line.
    EXPECT_EQ(run.errors, "");

    // Every row in its place with its results.
    std::ifstream scored(output, std::ios::binary);
    std::string line;
    ASSERT_TRUE(std::getline(scored, line));
    EXPECT_EQ(line, "id,raw,comment,scaled_score,true_score,ci95_lower,ci95_upper,premorbid_estimate,"
                    "discrepancy,probability_one_tailed,note\r");
    long row = 0;
    for (; std::getline(scored, line); ++row) {
        if (line + "\n" != OutputRow(row)) {
            ADD_FAILURE() << "output row " << row << ": " << line;
            break;
        }
    }
    EXPECT_EQ(row, Rows);
#endif
}

std::string WorkedExampleRow(long) { return "25,20\n"; }

// The report accumulates in the desktop's results text; pelk-batch writes it as it goes.
TEST(BatchStreaming, ReportOfTwoHundredThousandRowsInConstantMemory)
{
#ifdef PELK_SANITIZED
    GTEST_SKIP() << "a sanitized program cannot start under a limit on its address space";
#else
    constexpr long Rows = 200'000;
    TempFolder folder;
    const fs::path output = folder.path / "report.txt";
    const LimitedRun run =
        RunUnderMemoryLimit({"--format", "report", "--output", output.string()}, "raw,nart\n", Rows, WorkedExampleRow);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");

    // The report of the first fixture row (25 and 20), then a hyphen line and that report again
    // for every further row.
    const std::string fixture = ReadFile(fs::path(FIXTURES_DIR) / "report.expected.txt");
    const std::string hyphenLine = std::string(103, '-') + "\r\n";
    const std::string report = fixture.substr(0, fixture.find("\r\n" + hyphenLine) + 2);
    ASSERT_NE(report.find(" One-tailed probability for discrepancy = 0.374\r\n"), std::string::npos);
    std::ifstream written(output, std::ios::binary);
    std::string block(report.size(), '\0');
    ASSERT_TRUE(written.read(block.data(), static_cast<std::streamsize>(block.size())));
    EXPECT_EQ(block, report);
    const std::string repeated = hyphenLine + report;
    block.resize(repeated.size());
    long row = 1;
    for (; written.read(block.data(), static_cast<std::streamsize>(block.size())); ++row) {
        if (block != repeated) {
            ADD_FAILURE() << "report " << row << " differs";
            break;
        }
    }
    EXPECT_EQ(row, Rows);
    EXPECT_EQ(written.gcount(), 0);
#endif
}

// Runs pelk-batch --no-nart on the rows with standard error on a pseudo-terminal; returns
// what the terminal received.
std::string TerminalOutput(long rows)
{
    TempFolder folder;
    const fs::path input = folder.path / "rows.csv";
    {
        std::ofstream file(input, std::ios::binary);
        file << InputHeader;
        for (long i = 0; i < rows; ++i)
            file << InputRow(i);
    }

    // A raw terminal, so that what the program writes arrives unchanged.
    termios settings{};
    cfmakeraw(&settings);
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, &settings, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    posix_spawn_file_actions_addclose(&actions, master);
    posix_spawn_file_actions_addclose(&actions, slave);
    const char* const argv[] = {PELK_BATCH_PATH, "--no-nart", nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, PELK_BATCH_PATH, &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(slave);

    std::string received;
    if (spawned == 0) {
        // Until the program has closed the terminal: then read fails (EIO) or gives 0.
        char buffer[4096];
        ssize_t count = 0;
        while ((count = read(master, buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<std::size_t>(count));
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    } else {
        ADD_FAILURE() << "cannot start pelk-batch: " << std::strerror(spawned);
    }
    close(master);
    return received;
}

struct ProgressCase {
    long rows;
    std::string terminal;  // all that reaches the terminal
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.rows << " rows"; }

class BatchProgress : public testing::TestWithParam<ProgressCase> {};

TEST_P(BatchProgress, ShowsOnTheTerminalOnce100000RowsAreDone)
{
    EXPECT_EQ(TerminalOutput(GetParam().rows), GetParam().terminal);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BatchProgress,
    testing::Values(ProgressCase{99'999, ""},
                    ProgressCase{100'000, "\rpelk-batch: 100000 rows\rpelk-batch: 100000 rows\n"},
                    ProgressCase{250'000, "\rpelk-batch: 100000 rows\rpelk-batch: 200000 rows"
                                          "\rpelk-batch: 250000 rows\n"}),
    [](const testing::TestParamInfo<ProgressCase>& info) { return std::to_string(info.param.rows) + "Rows"; });

}  // namespace
