// SPDX-License-Identifier: MIT
// Where pelk-batch -o writes: what stands at the path before and after a run, its mode,
// and what an interrupted run leaves behind. The real executable, as a user runs it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/util/TempFolder.h"

namespace {

namespace fs = std::filesystem;

const fs::path Fixtures = FIXTURES_DIR;

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const fs::path& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

struct Launch {
    std::vector<std::string> Arguments;
    int StandardInput = -1;            // a descriptor for the child's stdin; -1: /dev/null
    bool StandardErrorClosed = false;  // as after 2>&-
    std::vector<std::string> Environment;  // added to the test's own
    fs::path ErrorFile;                // where stderr goes unless closed; empty: /dev/null
};

pid_t Start(const Launch& launch)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (launch.StandardInput >= 0)
        posix_spawn_file_actions_adddup2(&actions, launch.StandardInput, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (launch.StandardErrorClosed)
        posix_spawn_file_actions_addclose(&actions, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2,
                                         launch.ErrorFile.empty() ? "/dev/null" : launch.ErrorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv{const_cast<char*>(PELK_BATCH_PATH)};
    for (const std::string& argument : launch.Arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The test's environment with the additions; an addition replaces a variable of the
    // same name, except that ASAN_OPTIONS are joined.
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    for (const std::string& addition : launch.Environment) {
        const std::string name = addition.substr(0, addition.find('=') + 1);
        const auto same = std::find_if(variables.begin(), variables.end(),
                                       [&](const std::string& v) { return v.rfind(name, 0) == 0; });
        if (same == variables.end())
            variables.push_back(addition);
        else if (name == "ASAN_OPTIONS=")
            *same += ":" + addition.substr(name.size());
        else
            *same = addition;
    }
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);

    pid_t child = -1;
    if (posix_spawn(&child, PELK_BATCH_PATH, &actions, nullptr, argv.data(), environment.data()) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// The exit status, or -1 when the run did not exit normally.
// What a new file gets: 0666 less the umask.
mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

int WaitFor(pid_t child)
{
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

int RunTool(const std::vector<std::string>& arguments, const fs::path& errorFile = {})
{
    return ExitCode(WaitFor(Start({arguments, -1, false, {}, errorFile})));
}

const std::string Expected = ReadFile(Fixtures / "quoting.expected.csv");
const std::string Input = (Fixtures / "quoting.csv").string();

}  // namespace

// A regular file is replaced whole and keeps its permissions; a link keeps being a link and
// its target (even a missing one) gets the results.
TEST(BatchOutput, RegularFilesAndLinks)
{
    struct Case {
        const char* Name;
        mode_t Mode;  // of the existing file; 0: none there
        const char* LinkTo;  // the output path is a link to this, relative to the folder; null: no link
    };
    const Case cases[] = {
        {"new file", 0, nullptr},
        {"read-only file", 0444, nullptr},
        {"group-readable file", 0640, nullptr},
        {"link to a file in another folder", 0600, "data/target.csv"},
        {"dangling link", 0, "data/target.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        fs::create_directory(folder.path / "data");
        const fs::path output = folder.path / "results.csv";
        const fs::path file = c.LinkTo ? folder.path / c.LinkTo : output;
        if (c.Mode != 0) {
            WriteFile(file, "earlier results, longer than the new ones will be at the very least, surely\n" +
                                std::string(4000, '.'));
            ASSERT_EQ(chmod(file.c_str(), c.Mode), 0);
        }
        if (c.LinkTo)
            fs::create_symlink(fs::path(c.LinkTo), output);

        ASSERT_EQ(RunTool({"-o", output.string(), Input}), 0);

        EXPECT_EQ(ReadFile(file), Expected);
        EXPECT_EQ(ModeOf(file), c.Mode != 0 ? c.Mode : NewFileMode());
        EXPECT_EQ(fs::is_symlink(output), c.LinkTo != nullptr);
        if (c.LinkTo) {
            EXPECT_EQ(fs::read_symlink(output), fs::path(c.LinkTo));
            EXPECT_EQ(Entries(folder.path / "data"), std::vector<std::string>{"target.csv"});
            EXPECT_EQ(Entries(folder.path), (std::vector<std::string>{"data", "results.csv"}));
        } else {
            EXPECT_EQ(Entries(folder.path), (std::vector<std::string>{"data", "results.csv"}));
        }
    }
}

// A named pipe is written into, never replaced by a file.
TEST(BatchOutput, WritesIntoANamedPipe)
{
    TempFolder folder;
    const fs::path pipe = folder.path / "results.pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Both ends held open by the test, so that neither the run nor the test waits for the
    // other whatever the run does with the path.
    const int readEnd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    const int writeEnd = open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writeEnd, 0);
    const int exitCode = RunTool({"-o", pipe.string(), Input});
    close(writeEnd);
    std::string received;
    char buffer[4096];
    for (ssize_t count; (count = read(readEnd, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(count));
    close(readEnd);

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(received, Expected);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"results.pipe"});
}

// A device is written into, never replaced: here a private copy of the null device, so that
// a faulty run cannot harm the machine's own /dev/null.
TEST(BatchOutput, WritesIntoADevice)
{
    TempFolder folder;
    const fs::path device = folder.path / "null";
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    int probe = open(device.c_str(), O_WRONLY);
    if (probe < 0)
        GTEST_SKIP() << "device nodes do not open on this file system: " << std::strerror(errno);
    close(probe);
    const mode_t modeBefore = ModeOf(device);

    EXPECT_EQ(RunTool({"-o", device.string(), Input}), 0);

    struct stat status {};
    ASSERT_EQ(lstat(device.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(status.st_rdev, makedev(1, 3));
    EXPECT_EQ(status.st_mode & 07777, modeBefore);
    EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"null"});
}

// With stderr closed (2>&-), the output file must not take descriptor 2: the diagnostics
// would land in it.
TEST(BatchOutput, ClosedStandardErrorKeepsDiagnosticsOutOfTheFile)
{
    TempFolder folder;
    const fs::path output = folder.path / "results.csv";
    const int input = open((Fixtures / "errors.csv").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    Launch launch;
    launch.Arguments = {"-o", output.string()};
    launch.StandardInput = input;
    launch.StandardErrorClosed = true;
    const int status = WaitFor(Start(launch));
    close(input);

    EXPECT_EQ(ExitCode(status), 1);
    EXPECT_EQ(ReadFile(output), ReadFile(Fixtures / "errors.expected.csv"));
}

// A run ended by a signal removes its temporary file, leaves the old output as it was and
// still ends by that signal.
class BatchOutputSignal : public testing::TestWithParam<int> {};

TEST_P(BatchOutputSignal, RemovesTheTemporaryFile)
{
    const int signalNumber = GetParam();
    TempFolder folder;
    const fs::path output = folder.path / "results.csv";
    WriteFile(output, "earlier results\n");
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    Launch launch;
    launch.Arguments = {"-o", output.string()};
    launch.StandardInput = pipeEnds[0];
    const pid_t child = Start(launch);
    close(pipeEnds[0]);
    ASSERT_GT(child, 0);
    // A header and one row, and the input kept open: the run waits for more.
    const std::string rows = "raw,nart\n25,20\n";
    ASSERT_EQ(write(pipeEnds[1], rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));

    // Wait until the temporary file is there (it is made before the first row is read).
    bool temporarySeen = false;
    for (int i = 0; i < 1000 && !temporarySeen; ++i) {
        temporarySeen = Entries(folder.path).size() == 2;
        if (!temporarySeen)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(temporarySeen);
    kill(child, signalNumber);
    const int status = WaitFor(child);
    close(pipeEnds[1]);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << "status " << status;
    EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"results.csv"});
    EXPECT_EQ(ReadFile(output), "earlier results\n");
}

INSTANTIATE_TEST_SUITE_P(Batch, BatchOutputSignal, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// Where permissions cannot be set (vfat, some FUSE mounts: simulated by a library that
// refuses fchmod), an existing file is written in place: its mode is kept either way, and
// no temporary file stays behind.
TEST(BatchOutput, RefusedPermissionChangeWritesInPlace)
{
    TempFolder folder;
    const fs::path output = folder.path / "results.csv";
    WriteFile(output, "earlier results\n");
    ASSERT_EQ(chmod(output.c_str(), 0640), 0);
    const fs::path errors = folder.path.parent_path() / (folder.path.filename().string() + ".stderr");
    Launch launch;
    launch.Arguments = {"-o", output.string(), Input};
    launch.Environment = {std::string("LD_PRELOAD=") + REFUSE_FCHMOD_PATH,
                          "ASAN_OPTIONS=verify_asan_link_order=0"};
    launch.ErrorFile = errors;
    const int status = WaitFor(Start(launch));
    const std::string errorText = ReadFile(errors);
    fs::remove(errors);

    EXPECT_EQ(ExitCode(status), 0) << errorText;
    EXPECT_EQ(ReadFile(output), Expected);
    EXPECT_EQ(ModeOf(output), 0640u);
    EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"results.csv"});
}
