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
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/acl.h>

#include "tests/util/ChildProcess.h"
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
    int StandardOutput = -1;           // ... for its stdout; -1: /dev/null
    bool StandardOutputClosed = false;  // as after >&-
    int StandardError = -1;            // ... for its stderr; -1: ErrorFile
    bool StandardErrorClosed = false;  // as after 2>&-
    std::vector<std::string> Environment;  // added to the test's own
    fs::path ErrorFile;                // where stderr goes unless closed; empty: /dev/null
    std::vector<std::pair<int, int>> Inherited;  // more descriptors: {the test's, the child's number}
    std::optional<uid_t> User;                   // run as this user (root only)
    std::optional<rlim_t> FileSizeLimit;         // ulimit -f, with SIGXFSZ at its default action
    fs::path WorkingFolder;                      // empty: the test's own
};

// Starts pelk-batch as the launch says. Everything the child needs is prepared before the
// fork, so that the child only makes system calls before it runs the program.
pid_t Start(const Launch& launch)
{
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
    const std::string errorFile = launch.ErrorFile.empty() ? "/dev/null" : launch.ErrorFile.string();
    const std::string workingFolder = launch.WorkingFolder.string();

    const pid_t child = fork();
    if (child != 0)
        return child;
    const auto place = [](int from, int to) {
        if (from == to)
            fcntl(to, F_SETFD, 0);
        else if (dup2(from, to) < 0)
            _exit(120);
    };
    const auto openAt = [&](const char* path, int flags, int to) {
        const int opened = open(path, flags, 0644);
        if (opened < 0)
            _exit(121);
        place(opened, to);
        if (opened != to)
            close(opened);
    };
    // The descriptors the child gets are first moved out of the way of 0 to 3.
    std::vector<std::pair<int, int>> moves = launch.Inherited;
    for (auto& [from, to] : moves) {
        (void)to;
        from = fcntl(from, F_DUPFD_CLOEXEC, 10);
    }
    const int input = launch.StandardInput >= 0 ? fcntl(launch.StandardInput, F_DUPFD_CLOEXEC, 10) : -1;
    const int output = launch.StandardOutput >= 0 ? fcntl(launch.StandardOutput, F_DUPFD_CLOEXEC, 10) : -1;
    const int error = launch.StandardError >= 0 ? fcntl(launch.StandardError, F_DUPFD_CLOEXEC, 10) : -1;
    if (input >= 0)
        place(input, 0);
    else
        openAt("/dev/null", O_RDONLY, 0);
    if (launch.StandardOutputClosed)
        close(1);
    else if (output >= 0)
        place(output, 1);
    else
        openAt("/dev/null", O_WRONLY, 1);
    if (launch.StandardErrorClosed)
        close(2);
    else if (error >= 0)
        place(error, 2);
    else
        openAt(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 2);
    for (const auto& [from, to] : moves)
        place(from, to);
    // A signal that dumps core leaves no core file behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (launch.FileSizeLimit) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{*launch.FileSizeLimit, *launch.FileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(122);
    }
    if (launch.User && *launch.User != geteuid()) {
        const uid_t user = *launch.User;
        if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0)
            _exit(123);
    }
    if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)
        _exit(125);
    execve(PELK_BATCH_PATH, argv.data(), environment.data());
    _exit(124);
}

// The exit status, or -1 when the run did not exit normally.
// What a new file gets: 0666 less the umask.
// A run of the tool with a pipe as its input, into which a header and one row have been
// written and which is kept open (Input is its writing end): the run waits for more, its
// temporary file made beside the output in folder. Child is -1 when the run could not start.
struct WaitingRun {
    pid_t Child = -1;
    int Input = -1;
};

WaitingRun StartWaitingRun(Launch launch, const fs::path& folder)
{
    WaitingRun run;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return run;
    launch.StandardInput = pipeEnds[0];
    run.Child = Start(launch);
    close(pipeEnds[0]);
    run.Input = pipeEnds[1];
    if (run.Child <= 0)
        return run;
    const std::string rows = "raw,nart\n25,20\n";
    EXPECT_EQ(write(run.Input, rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
    // The temporary file is made before the first row is read.
    bool temporarySeen = false;
    for (int i = 0; i < 12000 && !temporarySeen; ++i) {
        temporarySeen = Entries(folder).size() == 2;
        if (!temporarySeen)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(temporarySeen);
    return run;
}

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
    Launch launch;
    launch.Arguments = arguments;
    launch.ErrorFile = errorFile;
    return ExitCode(WaitFor(Start(launch)));
}

const std::string Expected = ReadFile(Fixtures / "quoting.expected.csv");
const std::string Input = (Fixtures / "quoting.csv").string();

// An input whose output passes the first flush (64 KiB) long before its end; with a
// quote that is never closed in its last row, the run fails only there.
std::string ManyRows(bool malformedEnd)
{
    std::string rows = "id,raw,nart\n";
    for (int i = 0; i < 2000; ++i)
        rows += "P" + std::to_string(i) + ",25,20\n";
    return rows + (malformedEnd ? "P,\"25,20\n" : "");
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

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
    Launch launch;
    launch.Arguments = {"-o", output.string()};
    const WaitingRun run = StartWaitingRun(launch, folder.path);
    ASSERT_GT(run.Child, 0);
    kill(run.Child, signalNumber);
    const int status = WaitFor(run.Child);
    close(run.Input);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << "status " << status;
    EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"results.csv"});
    EXPECT_EQ(ReadFile(output), "earlier results\n");
}

INSTANTIATE_TEST_SUITE_P(Batch, BatchOutputSignal,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                                         SIGVTALRM, SIGPROF),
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

// A path naming a descriptor that pelk-batch inherited is written through it: a log it
// appends to, or a file the shell has written a title into, keeps what it had; standard
// input open for reading is refused rather than destroyed.
TEST(BatchOutput, OutputToAnInheritedDescriptor)
{
    struct Case {
        const char* Name;
        const char* Path;
        int Number;  // the descriptor's number in pelk-batch
        int Flags;   // how the file is open on it
        const char* Before;
        int ExitCode;
    };
    const std::string input = ReadFile(Input);
    const Case cases[] = {
        {"-o /dev/stdout >> log", "/dev/stdout", 1, O_WRONLY | O_APPEND, "earlier log\n", 0},
        {"{ echo TITLE; pelk-batch -o /dev/stdout; echo TRAILER; } > file", "/dev/stdout", 1, O_WRONLY, "TITLE\n",
         0},
        {"-o /dev/fd/3 3>> log", "/dev/fd/3", 3, O_WRONLY | O_APPEND, "earlier log\n", 0},
        {"-o /dev/stdin < input", "/dev/stdin", 0, O_RDONLY, input.c_str(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const fs::path file = folder.path / "file";
        WriteFile(file, c.Before);
        const int descriptor = open(file.c_str(), c.Flags | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        lseek(descriptor, 0, SEEK_END);
        const fs::path errors = folder.path / "stderr";
        Launch launch;
        launch.Arguments = {"-o", c.Path};
        if (c.Number != 0)
            launch.Arguments.push_back(Input);
        launch.Inherited = {{descriptor, c.Number}};
        launch.ErrorFile = errors;
        const int exitCode = ExitCode(WaitFor(Start(launch)));
        const bool writable = (c.Flags & O_ACCMODE) != O_RDONLY;
        if (writable) {
            ASSERT_EQ(write(descriptor, "TRAILER\n", 8), 8);
        }
        close(descriptor);

        EXPECT_EQ(exitCode, c.ExitCode) << ReadFile(errors);
        if (writable) {
            EXPECT_EQ(ReadFile(file), c.Before + Expected + "TRAILER\n");
        } else {
            EXPECT_EQ(ReadFile(file), c.Before);
            EXPECT_TRUE(Contains(ReadFile(errors), "/dev/stdin: cannot write: it names a descriptor that is not open "
                                                   "for writing")) << ReadFile(errors);
        }
        EXPECT_EQ(Entries(folder.path), (std::vector<std::string>{"file", "stderr"}));
    }
}

// Another user's link in a shared folder (/tmp) is not followed: the victim's file stays.
TEST(BatchOutput, LinkPlantedInASharedFolderIsRefused)
{
    if (!CanActAsOtherUsers())
        GTEST_SKIP() << "links of other users need root";
    TempFolder top;
    chmod(top.path.c_str(), 0755);
    const fs::path shared = top.path / "shared";
    const fs::path victim = top.path / "victim";
    fs::create_directory(shared);
    fs::create_directory(victim);
    WriteFile(victim / "precious.txt", "precious\n");
    ASSERT_EQ(chown(victim.c_str(), WritingUser, WritingUser), 0);
    ASSERT_EQ(chown((victim / "precious.txt").c_str(), WritingUser, WritingUser), 0);
    for (const char* target : {"precious.txt", "new.txt"}) {
        SCOPED_TRACE(target);
        chmod(shared.c_str(), 0755);
        fs::remove(shared / "report.csv");
        fs::create_symlink(victim / target, shared / "report.csv");
        ASSERT_EQ(lchown((shared / "report.csv").c_str(), OtherUser, OtherUser), 0);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        const fs::path errors = top.path / "stderr";
        Launch launch;
        launch.Arguments = {"-o", (shared / "report.csv").string(), Input};
        launch.User = WritingUser;
        launch.ErrorFile = errors;

        EXPECT_EQ(ExitCode(WaitFor(Start(launch))), 2);
        EXPECT_TRUE(Contains(ReadFile(errors), "report.csv: cannot write: it is a link that another user made"))
            << ReadFile(errors);
        EXPECT_EQ(ReadFile(victim / "precious.txt"), "precious\n");
        EXPECT_EQ(Entries(victim), std::vector<std::string>{"precious.txt"});
    }
}

// A folder that refuses a temporary file, holding a file that may be written: a run that
// fails after its first flush leaves the file whole; a complete run writes it in place.
TEST(BatchOutput, ReadOnlyFolderKeepsTheFileUntilTheRunIsComplete)
{
    TempFolder folder;
    chmod(folder.path.c_str(), 0755);
    const fs::path output = folder.path / "results.csv";
    WriteFile(output, "earlier results\n");
    WriteFile(folder.path / "failing.csv", ManyRows(true));
    WriteFile(folder.path / "complete.csv", ManyRows(false));
    for (const fs::path& path : {folder.path, output})
        ASSERT_EQ(chown(path.c_str(), OrdinaryUser(), static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(output.c_str(), 0640), 0);
    ASSERT_EQ(chmod(folder.path.c_str(), 0555), 0);
    Launch launch;
    launch.User = OrdinaryUser();
    launch.Arguments = {"-o", output.string(), (folder.path / "failing.csv").string()};
    const int failed = ExitCode(WaitFor(Start(launch)));
    const std::string afterFailure = ReadFile(output);
    launch.Arguments.back() = (folder.path / "complete.csv").string();
    const int completed = ExitCode(WaitFor(Start(launch)));
    chmod(folder.path.c_str(), 0755);

    EXPECT_EQ(failed, 2);
    EXPECT_EQ(afterFailure, "earlier results\n");
    EXPECT_EQ(completed, 0);
    const std::string written = ReadFile(output);
    EXPECT_TRUE(written.rfind("id,raw,nart,scaled_score", 0) == 0 && Contains(written, "\r\nP1999,25,20,11,"))
        << written.substr(0, 200);
    EXPECT_EQ(ModeOf(output), 0640u);
    EXPECT_EQ(Entries(folder.path), (std::vector<std::string>{"complete.csv", "failing.csv", "results.csv"}));
}

// A file-size limit (ulimit -f) ends the run with status 2 and a message, not with the
// signal; the old file stays and no temporary file is left.
TEST(BatchOutput, FileSizeLimitEndsTheRunWithAMessage)
{
    for (const bool toFile : {true, false}) {
        SCOPED_TRACE(toFile ? "-o file" : "standard output");
        TempFolder folder;
        const fs::path output = folder.path / "results.csv";
        WriteFile(output, "earlier results\n");
        const fs::path input = folder.path / "input.csv";
        WriteFile(input, ManyRows(false));
        const fs::path errors = folder.path.parent_path() / (folder.path.filename().string() + ".stderr");
        const int standardOutput = open(output.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        Launch launch;
        launch.Arguments = {input.string()};
        if (toFile)
            launch.Arguments.insert(launch.Arguments.begin(), {"-o", output.string()});
        else
            launch.StandardOutput = standardOutput;
        launch.FileSizeLimit = 30000;
        launch.ErrorFile = errors;
        const int status = WaitFor(Start(launch));
        close(standardOutput);
        const std::string errorText = ReadFile(errors);
        fs::remove(errors);

        EXPECT_EQ(ExitCode(status), 2) << "status " << status;
        EXPECT_TRUE(Contains(errorText, (toFile ? output.string() : "<stdout>") + ": cannot write: File too large"))
            << errorText;
        if (toFile) {
            EXPECT_EQ(ReadFile(output), "earlier results\n");
        }
        EXPECT_EQ(Entries(folder.path), (std::vector<std::string>{"input.csv", "results.csv"}));
    }
}

// A folder that stops taking changes during a run keeps the temporary file: the run says
// where it stays, whether the results were written or the run failed.
TEST(BatchOutput, TemporaryFileLeftInAFolderThatStoppedTakingChangesIsNamed)
{
    struct Case {
        const char* Name;
        const char* LastRows;
        int ExitCode;
        const char* Said;
    };
    const Case cases[] = {
        {"run completes", "30,10\n", 0, ": written, but its temporary file "},
        {"run fails", "\"30,10\n", 2, "pelk-batch: the temporary file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        chmod(folder.path.c_str(), 0755);
        const fs::path output = folder.path / "results.csv";
        WriteFile(output, "earlier results\n");
        for (const fs::path& path : {folder.path, output})
            ASSERT_EQ(chown(path.c_str(), OrdinaryUser(), static_cast<gid_t>(-1)), 0);
        const fs::path errors = folder.path.parent_path() / (folder.path.filename().string() + ".stderr");
        Launch launch;
        launch.Arguments = {"-o", output.string()};
        launch.User = OrdinaryUser();
        launch.ErrorFile = errors;
        const WaitingRun run = StartWaitingRun(launch, folder.path);
        ASSERT_GT(run.Child, 0);
        // With the temporary file there, the folder stops taking changes.
        chmod(folder.path.c_str(), 0555);
        ASSERT_EQ(write(run.Input, c.LastRows, std::strlen(c.LastRows)), static_cast<ssize_t>(std::strlen(c.LastRows)));
        close(run.Input);
        const int status = WaitFor(run.Child);
        chmod(folder.path.c_str(), 0755);
        const std::string errorText = ReadFile(errors);
        fs::remove(errors);

        EXPECT_EQ(ExitCode(status), c.ExitCode) << errorText;
        std::vector<std::string> left = Entries(folder.path);
        left.erase(std::remove(left.begin(), left.end(), "results.csv"), left.end());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(Contains(errorText, c.Said + (folder.path / left[0]).string() +
                                            " could not be removed: Permission denied"))
            << errorText;
        EXPECT_EQ(ReadFile(output).rfind(c.ExitCode == 0 ? "raw,nart,scaled_score" : "earlier results", 0), 0u);
    }
}

// -o on a named pipe that no program reads waits for one, and on a terminal says so once
// the wait has lasted a second; the results come when a reader opens the pipe.
TEST(BatchOutput, WaitForAReaderOfAPipeIsAnnouncedOnATerminal)
{
    TempFolder folder;
    const fs::path pipe = folder.path / "results.pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    int terminal = -1;
    int screen = -1;
    ASSERT_EQ(openpty(&terminal, &screen, nullptr, nullptr, nullptr), 0);
    fcntl(terminal, F_SETFD, FD_CLOEXEC);
    Launch launch;
    launch.Arguments = {"-o", pipe.string(), Input};
    launch.StandardError = screen;
    const pid_t child = Start(launch);
    close(screen);
    ASSERT_GT(child, 0);

    // What the terminal shows, until the notice is there (or nothing more comes).
    std::string shown;
    const std::string notice = "pelk-batch: " + pipe.string() + ": waiting for a program to read from this named pipe";
    while (!Contains(shown, notice)) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 60000) <= 0)
            break;
        char buffer[256];
        const ssize_t count = read(terminal, buffer, sizeof buffer);
        if (count <= 0)
            break;
        shown.append(buffer, static_cast<std::size_t>(count));
    }
    const int reader = open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
    std::string received;
    char buffer[4096];
    for (ssize_t count; reader >= 0 && (count = read(reader, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(count));
    close(reader);
    const int status = WaitFor(child);
    close(terminal);

    EXPECT_TRUE(Contains(shown, notice)) << shown;
    EXPECT_EQ(ExitCode(status), 0);
    EXPECT_EQ(received, Expected);
}

// What -o and INPUT name besides a file: an empty name is refused (- is the standard
// stream); a closed standard output is no place for the results; a missing folder is named
// as such; and results that would go into the file being read, as it is read, are refused as
// cat refuses them. The input named by -o is replaced only once complete, so it is written.
TEST(BatchOutput, NamesAndDescriptorsBesideAFile)
{
    enum class Out {
        Null,           // standard output on /dev/null
        Closed,         // >&-
        File,           // > stdout, a file of its own
        Input,          // 1<> in.csv
        InputAppended,  // >> in.csv
    };
    struct Case {
        const char* Name;
        std::vector<std::string> Arguments;  // IN stands for the input's path
        Out StandardOutput;
        bool InputOnDescriptor7;  // 7<> in.csv
        int ExitCode;
        const char* Said;  // on stderr; "": nothing
        bool InputReplaced;
    };
    const Case cases[] = {
        {"-o ''", {"-o", "", "IN"}, Out::File, false, 2, "pelk-batch: -o: the output file name is empty", false},
        {"INPUT ''", {""}, Out::File, false, 2, "pelk-batch: the input file name is empty", false},
        {"-o -", {"-o", "-", "IN"}, Out::File, false, 0, "", false},
        {"standard output closed", {"IN"}, Out::Closed, false, 2,
         "pelk-batch: <stdout>: cannot write: standard output is closed", false},
        {"-o - with standard output closed", {"-o", "-", "IN"}, Out::Closed, false, 2,
         "pelk-batch: <stdout>: cannot write: standard output is closed", false},
        {"-o /dev/stdout with standard output closed", {"-o", "/dev/stdout", "IN"}, Out::Closed, false, 2,
         "/dev/stdout: cannot write: it names a descriptor that is not open", false},
        {"-o missing/", {"-o", "missing/", "IN"}, Out::File, false, 2,
         "missing/: cannot write: the folder it names does not exist", false},
        {"-o /proc/self/fd/7 7<> input", {"IN", "-o", "/proc/self/fd/7"}, Out::File, true, 2,
         "in.csv: input file is output file", false},
        {"1<> input", {"IN"}, Out::Input, false, 2, "in.csv: input file is output file", false},
        {">> input", {"IN"}, Out::InputAppended, false, 2, "in.csv: input file is output file", false},
        {"-o the input", {"IN", "-o", "IN"}, Out::File, false, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const fs::path input = folder.path / "in.csv";
        const std::string original = ReadFile(Input);
        WriteFile(input, original);
        const fs::path standardOutputFile = folder.path / "stdout";
        const fs::path errors = folder.path / "stderr";
        Launch launch;
        for (const std::string& argument : c.Arguments)
            launch.Arguments.push_back(argument == "IN" ? input.string() : argument);
        int standardOutput = -1;
        if (c.StandardOutput == Out::File)
            standardOutput = open(standardOutputFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        else if (c.StandardOutput == Out::Input)
            standardOutput = open(input.c_str(), O_RDWR | O_CLOEXEC);
        else if (c.StandardOutput == Out::InputAppended)
            standardOutput = open(input.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        launch.StandardOutput = standardOutput;
        launch.StandardOutputClosed = c.StandardOutput == Out::Closed;
        const int seven = c.InputOnDescriptor7 ? open(input.c_str(), O_RDWR | O_CLOEXEC) : -1;
        if (seven >= 0)
            launch.Inherited = {{seven, 7}};
        launch.ErrorFile = errors;
        launch.WorkingFolder = folder.path;
        const int exitCode = ExitCode(WaitFor(Start(launch)));
        if (standardOutput >= 0)
            close(standardOutput);
        if (seven >= 0)
            close(seven);
        const std::string errorText = ReadFile(errors);

        EXPECT_EQ(exitCode, c.ExitCode) << errorText;
        if (*c.Said) {
            EXPECT_TRUE(Contains(errorText, c.Said)) << errorText;
        } else {
            EXPECT_EQ(errorText, "");
        }
        EXPECT_EQ(ReadFile(input), c.InputReplaced ? Expected : original);
        if (c.StandardOutput == Out::File) {
            EXPECT_EQ(ReadFile(standardOutputFile), c.ExitCode == 0 && !c.InputReplaced ? Expected : "");
        }
        std::vector<std::string> expectedEntries{"in.csv", "stderr"};
        if (c.StandardOutput == Out::File)
            expectedEntries.push_back("stdout");
        EXPECT_EQ(Entries(folder.path), expectedEntries);
    }
}

// Another user's named pipe or file in a shared folder takes no results, from an ordinary
// user or from root; the other user's reader gets nothing.
TEST(BatchOutput, OtherUsersPipeOrFileInASharedFolderIsRefused)
{
    if (!CanActAsOtherUsers())
        GTEST_SKIP() << "files of other users need root";
    struct Case {
        const char* Name;
        bool Pipe;
        uid_t Writer;
        const char* Said;
    };
    const Case cases[] = {
        {"another user's pipe", true, WritingUser, "x.csv: cannot write: it is a named pipe that belongs to another user"},
        {"another user's file", false, WritingUser, "x.csv: cannot write: it belongs to another user"},
        {"another user's file, written by root", false, 0, "x.csv: cannot write: it belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder top;
        chmod(top.path.c_str(), 0755);
        const fs::path shared = top.path / "shared";
        fs::create_directory(shared);
        const fs::path file = shared / "x.csv";
        if (c.Pipe) {
            ASSERT_EQ(mkfifo(file.c_str(), 0622), 0);
        } else {
            WriteFile(file, "theirs\n");
            ASSERT_EQ(chmod(file.c_str(), 0666), 0);
        }
        ASSERT_EQ(chown(file.c_str(), OtherUser, OtherUser), 0);
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
        const int reader = c.Pipe ? open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        const fs::path errors = top.path / "stderr";
        Launch launch;
        launch.Arguments = {"-o", file.string(), Input};
        launch.User = c.Writer;
        launch.ErrorFile = errors;
        const int exitCode = ExitCode(WaitFor(Start(launch)));
        std::string received;
        char buffer[4096];
        for (ssize_t count; reader >= 0 && (count = read(reader, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(count));
        if (reader >= 0)
            close(reader);

        EXPECT_EQ(exitCode, 2);
        EXPECT_TRUE(Contains(ReadFile(errors), c.Said)) << ReadFile(errors);
        EXPECT_EQ(c.Pipe ? received : ReadFile(file), c.Pipe ? "" : "theirs\n");
        EXPECT_EQ(Entries(shared), std::vector<std::string>{"x.csv"});
    }
}

// A file that the user may not write is refused, as the shell's > refuses it: nobody asked
// to replace it. (Root may write any file; RegularFilesAndLinks replaces one as root.)
TEST(BatchOutput, WriteProtectedFileIsRefused)
{
    TempFolder folder;
    chmod(folder.path.c_str(), 0755);
    const fs::path output = folder.path / "results.csv";
    WriteFile(output, "earlier results\n");
    ASSERT_EQ(chown(output.c_str(), OrdinaryUser(), OrdinaryUser()), 0);
    ASSERT_EQ(chown(folder.path.c_str(), OrdinaryUser(), OrdinaryUser()), 0);
    ASSERT_EQ(chmod(output.c_str(), 0444), 0);
    const fs::path errors = folder.path.parent_path() / (folder.path.filename().string() + ".stderr");
    Launch launch;
    launch.Arguments = {"-o", output.string(), Input};
    launch.User = OrdinaryUser();
    launch.ErrorFile = errors;
    const int exitCode = ExitCode(WaitFor(Start(launch)));
    const std::string errorText = ReadFile(errors);
    fs::remove(errors);

    EXPECT_EQ(exitCode, 2);
    EXPECT_TRUE(Contains(errorText, "results.csv: cannot write: it is write-protected")) << errorText;
    EXPECT_EQ(ReadFile(output), "earlier results\n");
    EXPECT_EQ(ModeOf(output), 0444u);
    EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"results.csv"});
}

// Where the file system takes no access control list (a preloaded library refuses them), a
// file that has one is written in place, keeping it, rather than replaced by a file whose
// group could read the results and whose named reader could not.
TEST(BatchOutput, AccessListThatCannotBeGivenKeepsTheFileInPlace)
{
    const auto listOf = [](const fs::path& path) {
        acl_t list = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
        char* text = list != nullptr ? acl_to_text(list, nullptr) : nullptr;
        const std::string result = text != nullptr ? text : "none";
        acl_free(text);
        acl_free(list);
        return result;
    };
    TempFolder folder;
    const fs::path output = folder.path / "results.csv";
    WriteFile(output, "earlier results\n");
    acl_t list = acl_from_text("u::rw-,u:65533:r--,g::---,m::r--,o::---");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(acl_set_file(output.c_str(), ACL_TYPE_ACCESS, list), 0) << std::strerror(errno);
    acl_free(list);
    const std::string before = listOf(output);
    struct stat status {};
    ASSERT_EQ(stat(output.c_str(), &status), 0);
    const ino_t inode = status.st_ino;
    const fs::path errors = folder.path.parent_path() / (folder.path.filename().string() + ".stderr");
    Launch launch;
    launch.Arguments = {"-o", output.string(), Input};
    launch.Environment = {std::string("LD_PRELOAD=") + REFUSE_ACCESS_LISTS_PATH,
                          "ASAN_OPTIONS=verify_asan_link_order=0"};
    launch.ErrorFile = errors;
    const int exitCode = ExitCode(WaitFor(Start(launch)));
    const std::string errorText = ReadFile(errors);
    fs::remove(errors);

    EXPECT_EQ(exitCode, 0) << errorText;
    EXPECT_EQ(ReadFile(output), Expected);
    ASSERT_EQ(stat(output.c_str(), &status), 0);
    EXPECT_EQ(status.st_ino, inode);
    EXPECT_EQ(listOf(output), before);
    EXPECT_EQ(ModeOf(output), 0640u);
    EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"results.csv"});
}
