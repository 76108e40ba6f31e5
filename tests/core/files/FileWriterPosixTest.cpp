// SPDX-License-Identifier: MIT
// The file writer in hostile surroundings on POSIX systems: paths that name open
// descriptors, links another user planted in a shared folder, folders that refuse a
// temporary file or stop taking changes in the middle of a write, a file-size limit, the
// private file in a shared folder and names at the length limit. Steps that need an ordinary
// user's permissions run in a child process as another user (the tests run as root in CI).

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/acl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/FileWriter.h"
#include "core/files/FileWriterPlatform.h"
#include "tests/util/ChildProcess.h"
#include "tests/util/HostileFolders.h"
#include "tests/util/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The names in the folder, sorted and joined by blanks.
std::string Entries(const fs::path& folder)
{
    std::string joined;
    for (const std::string& name : EntryNames(folder))
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

struct stat StatusOf(const fs::path& path)
{
    struct stat status {};
    lstat(path.c_str(), &status);
    return status;
}

// The message of what the action throws, or "" when it throws nothing.
template <typename Action>
std::string ErrorOf(Action action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

const ChildSettings AsOrdinaryUser{OrdinaryUser(), std::nullopt};

// The tests whose steps run in a child process.
class FileWriterHostile : public testing::Test {
protected:
    void SetUp() override
    {
        if (!CanRunChildProcesses())
            GTEST_SKIP() << "child processes hang under the emulator of this build";
    }
};

// A path naming a descriptor the process has open is written through that descriptor: at
// its offset, with its append mode, never reopened, cut or replaced.
TEST_F(FileWriterHostile, PathNamingAnOpenDescriptorIsWrittenThroughIt)
{
    struct Case {
        const char* Name;
        const char* Path;
        int Descriptor;  // the number the file is open on; -1: none
        int Flags;
        FileTarget Target;
        const char* Error;  // expected in the message; null: written
    };
    const Case cases[] = {
        {"standard output, appended to", "/dev/stdout", 1, O_WRONLY | O_APPEND, FileTarget::Stream, nullptr},
        {"standard error, at its offset", "/dev/stderr", 2, O_WRONLY, FileTarget::Stream, nullptr},
        {"/dev/fd/N", "/dev/fd/5", 5, O_RDWR, FileTarget::Stream, nullptr},
        {"/proc/self/fd/N", "/proc/self/fd/5", 5, O_WRONLY | O_APPEND, FileTarget::Stream, nullptr},
        {"/proc/thread-self/fd/N", "/proc/thread-self/fd/5", 5, O_WRONLY, FileTarget::Stream, nullptr},
        {"standard input, open for reading", "/dev/stdin", 0, O_RDONLY, FileTarget::Stream, "not open for writing"},
        {"a descriptor that is not open", "/dev/fd/87", -1, 0, FileTarget::Stream, "not open"},
        {"a document", "/dev/fd/5", 5, O_WRONLY, FileTarget::Document, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const fs::path log = folder.path / "log.txt";
        WriteFile(log, "before\n");
        const ino_t inode = StatusOf(log).st_ino;

        const ChildOutcome outcome = RunInChild([&] {
            if (c.Descriptor >= 0) {
                const int opened = open(log.c_str(), c.Flags);
                if (opened < 0 || lseek(opened, 0, SEEK_END) < 0 || dup2(opened, c.Descriptor) < 0)
                    return std::string("cannot set up");
            }
            const std::string error = ErrorOf([&] { WriteWholeFile(c.Path, "output\n", c.Target); });
            // The descriptor is still open, and its offset moved past the output.
            if (error.empty() && write(c.Descriptor, "after\n", 6) != 6)
                return std::string("descriptor lost");
            return error;
        });

        ASSERT_TRUE(outcome.Succeeded()) << outcome.Status;
        if (c.Error) {
            EXPECT_TRUE(Contains(outcome.Report, c.Path) && Contains(outcome.Report, c.Error)) << outcome.Report;
            EXPECT_EQ(ReadFile(log), "before\n");
        } else {
            EXPECT_EQ(outcome.Report, "");
            EXPECT_EQ(ReadFile(log), "before\noutput\nafter\n");
        }
        EXPECT_EQ(StatusOf(log).st_ino, inode);
        EXPECT_EQ(Entries(folder.path), "log.txt");
    }
}

// In a sticky folder that everyone may write to, a link is followed only when it belongs
// to the user or to the folder's owner, whatever the system's protected_symlinks setting.
TEST_F(FileWriterHostile, LinkPlantedInASharedFolderIsNotFollowed)
{
    if (!CanActAsOtherUsers())
        GTEST_SKIP() << "links of other users need root";
    struct Case {
        const char* Name;
        mode_t FolderMode;  // of the shared folder, which is root's
        uid_t LinkOwner;
        const char* LinkTo;   // in the victim's folder; "": the folder itself
        const char* Written;  // below the link
        FileTarget Target;
        bool Refused;
    };
    const Case cases[] = {
        {"another user's link to a file", 01777, OtherUser, "precious.txt", "", FileTarget::Stream, true},
        {"another user's dangling link", 01777, OtherUser, "new.txt", "", FileTarget::Stream, true},
        {"another user's link, saved as a document", 01777, OtherUser, "precious.txt", "", FileTarget::Document, true},
        {"another user's link to a folder on the way", 01777, OtherUser, "", "/new.txt", FileTarget::Stream, true},
        {"another user's link on the way to the private file", 01777, OtherUser, "", "/new.txt",
         FileTarget::Private, true},
        {"the user's own link", 01777, WritingUser, "precious.txt", "", FileTarget::Stream, false},
        {"the folder owner's link", 01777, 0, "precious.txt", "", FileTarget::Stream, false},
        {"another user's link, sticky folder not everyone may write", 01775, OtherUser, "precious.txt", "",
         FileTarget::Stream, false},
        {"another user's link, folder not sticky", 0777, OtherUser, "precious.txt", "", FileTarget::Stream, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const SharedFolder shared(c.FolderMode);
        const fs::path victim = MakeVictimFolder(shared.Top.path);
        const fs::path link = shared.PlantLink("report", victim / c.LinkTo, c.LinkOwner);

        const std::string written = link.string() + c.Written;
        const ChildOutcome outcome = RunInChild(
            [&] { return ErrorOf([&] { WriteWholeFile(written, "output\n", c.Target); }); }, {WritingUser, {}});

        ASSERT_TRUE(outcome.Succeeded()) << outcome.Status;
        EXPECT_TRUE(fs::is_symlink(link));
        if (c.Refused) {
            EXPECT_TRUE(Contains(outcome.Report, written) && Contains(outcome.Report, "another user made"))
                << outcome.Report;
            EXPECT_EQ(ReadFile(victim / "precious.txt"), "precious\n");
            EXPECT_EQ(Entries(victim), "precious.txt");
        } else {
            EXPECT_EQ(outcome.Report, "");
            EXPECT_EQ(ReadFile(victim / "precious.txt"), "output\n");
        }
        EXPECT_EQ(Entries(shared.Path), "report");
    }
}

// In a shared folder, another user's named pipe is not written into and another user's file
// neither replaced nor written into (root included), as the kernel's protected_fifos and
// protected_regular rules would have it whatever their settings; also when the user's own
// link leads there. The user's own and the folder owner's are written as anywhere else.
TEST_F(FileWriterHostile, OtherUsersPipeOrFileInASharedFolderIsRefused)
{
    if (!CanActAsOtherUsers())
        GTEST_SKIP() << "files of other users need root";
    struct Case {
        const char* Name;
        bool Pipe;          // a named pipe, else a regular file
        mode_t FolderMode;  // of the shared folder, which is root's
        uid_t Owner;        // of the pipe or file
        uid_t Writer;
        bool ThroughLink;   // named through a link of the writer's own, in the writer's folder
        FileTarget Target;
        bool Refused;
    };
    const Case cases[] = {
        {"another user's pipe", true, 01777, OtherUser, WritingUser, false, FileTarget::Stream, true},
        {"another user's file", false, 01777, OtherUser, WritingUser, false, FileTarget::Stream, true},
        {"another user's file, saved as a document", false, 01777, OtherUser, WritingUser, false,
         FileTarget::Document, true},
        {"another user's file, written by root", false, 01777, OtherUser, 0, false, FileTarget::Stream, true},
        {"another user's file, through the user's own link", false, 01777, OtherUser, WritingUser, true,
         FileTarget::Stream, true},
        {"the user's own pipe", true, 01777, WritingUser, WritingUser, false, FileTarget::Stream, false},
        {"the user's own file", false, 01777, WritingUser, WritingUser, false, FileTarget::Stream, false},
        {"the folder owner's file", false, 01777, 0, WritingUser, false, FileTarget::Stream, false},
        {"another user's file, folder not sticky", false, 0777, OtherUser, WritingUser, false, FileTarget::Stream,
         false},
        {"another user's file, sticky folder not everyone may write", false, 01775, OtherUser, WritingUser, false,
         FileTarget::Stream, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const SharedFolder shared(c.FolderMode);
        const fs::path file = c.Pipe ? shared.PlantPipe("x.csv", c.Owner) : shared.PlantFile("x.csv", c.Owner);
        const fs::path named = c.ThroughLink ? shared.Top.path / "link.csv" : file;
        if (c.ThroughLink) {
            fs::create_symlink(file, named);
            GiveTo(named, c.Writer);
        }
        // The pipe's reader, so that nothing waits whatever the writer does.
        const int reader = c.Pipe ? open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;

        const ChildOutcome outcome = RunInChild(
            [&] { return ErrorOf([&] { WriteWholeFile(named.string(), "output\n", c.Target); }); }, {c.Writer, {}});

        const std::string received = ReadToEnd(reader);
        if (reader >= 0)
            close(reader);
        const std::string content = c.Pipe ? received : ReadFile(file);
        ASSERT_TRUE(outcome.Succeeded()) << outcome.Status;
        if (c.Refused) {
            EXPECT_TRUE(Contains(outcome.Report, named.string() + ": ") &&
                        Contains(outcome.Report, c.Pipe ? "it is a named pipe that belongs to another user, in a "
                                                          "folder where everyone may make files"
                                                        : "belongs to another user and lies in a folder where "
                                                          "everyone may make files"))
                << outcome.Report;
            EXPECT_EQ(content, c.Pipe ? "" : "theirs\n");
            EXPECT_EQ(StatusOf(file).st_uid, c.Owner);
        } else {
            EXPECT_EQ(outcome.Report, "");
            EXPECT_EQ(content, "output\n");
        }
        EXPECT_EQ(Entries(shared.Path), "x.csv");
    }
}

// A pipe swapped for another user's while the writer waits for its reader is refused once
// opened, never written into: the path was looked at before the swap.
TEST_F(FileWriterHostile, PipeSwappedWhileWaitingForAReaderIsRefused)
{
    if (!CanActAsOtherUsers())
        GTEST_SKIP() << "files of other users need root";
    const SharedFolder shared(01777);
    const fs::path pipePath = shared.PlantPipe("x.csv", WritingUser);
    int waiting[2];
    int swapped[2];
    ASSERT_EQ(pipe2(waiting, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(swapped, O_CLOEXEC), 0);
    int reader = -1;
    // Once the writer waits for a reader, another user's pipe, open to all, takes the place of
    // the writer's own, with a reader.
    std::thread swapper([&] {
        char byte;
        if (read(waiting[0], &byte, 1) == 1) {
            unlink(pipePath.c_str());
            shared.PlantPipe("x.csv", OtherUser);
            chmod(pipePath.c_str(), 0666);
            reader = open(pipePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }
        (void)!write(swapped[1], "s", 1);
    });
    const ChildOutcome outcome = RunInChild(
        [&] {
            return ErrorOf([&] {
                FileWriter writer(pipePath.string(), FileTarget::Stream, [&] {
                    char byte;
                    (void)!write(waiting[1], "w", 1);
                    (void)!read(swapped[0], &byte, 1);
                });
                writer.Write("output\n");
                writer.Commit();
            });
        },
        {WritingUser, {}});
    // The swapper ends whether or not the writer waited.
    close(waiting[1]);
    swapper.join();
    for (int descriptor : {waiting[0], swapped[0], swapped[1]})
        close(descriptor);
    ASSERT_GE(reader, 0) << "the writer waited for a reader";
    const std::string received = ReadToEnd(reader);
    close(reader);
    ASSERT_TRUE(outcome.Succeeded()) << outcome.Status;
    EXPECT_TRUE(Contains(outcome.Report, pipePath.string() + ": ") &&
                Contains(outcome.Report, "it is a named pipe that belongs to another user, in a folder where "
                                         "everyone may make files"))
        << outcome.Report;
    EXPECT_EQ(received, "");
    EXPECT_EQ(Entries(shared.Path), "x.csv");
}

// Where no temporary file can be made beside the file (a folder without write permission)
// but the file can be written, the whole output waits elsewhere and the file is changed
// only at Commit: a write given up half-way leaves it whole.
TEST_F(FileWriterHostile, FileWrittenInPlaceOnlyOnceTheOutputIsComplete)
{
    struct Case {
        const char* Name;
        bool TemporaryFolderWritable;  // else the output waits in memory
    };
    for (const Case c : {Case{"output kept in the temporary folder", true}, Case{"output kept in memory", false}}) {
        SCOPED_TRACE(c.Name);
        UserFolder folder;
        UserFolder temporary;
        const fs::path file = folder.path / "out.csv";
        MakeUserFile(file, "old contents\n", 0640);
        ASSERT_EQ(chmod(folder.path.c_str(), 0555), 0);
        ASSERT_EQ(chmod(temporary.path.c_str(), c.TemporaryFolderWritable ? 0700 : 0500), 0);
        const std::string output = std::string(300000, 'n') + "\n";
        const ino_t inode = StatusOf(file).st_ino;

        const ChildOutcome outcome = RunInChild(
            [&] {
                setenv("TMPDIR", temporary.path.c_str(), 1);
                std::string seen;
                {
                    FileWriter writer(file.string(), FileTarget::Stream);
                    writer.Write(output);
                    writer.Write(output);
                    seen += "while writing: " + ReadFile(file);
                }
                seen += "given up: " + ReadFile(file);
                FileWriter writer(file.string(), FileTarget::Stream);
                writer.Write(output);
                writer.Commit();
                seen += ReadFile(file) == output ? "committed: the output" : "committed: " + ReadFile(file);
                return seen;
            },
            AsOrdinaryUser);

        ASSERT_TRUE(outcome.Succeeded()) << outcome.Status;
        EXPECT_EQ(outcome.Report, "while writing: old contents\ngiven up: old contents\ncommitted: the output");
        EXPECT_EQ(StatusOf(file).st_ino, inode);
        EXPECT_EQ(ModeOf(file), 0640u);
        EXPECT_EQ(Entries(folder.path), "out.csv");
        EXPECT_EQ(Entries(temporary.path), "");
    }
}

// Where the output cannot be kept whole anywhere, or the disk or size limit has no room for
// it, the write fails before the file is touched; and a size limit never ends the program.
TEST_F(FileWriterHostile, FailsBeforeTouchingTheFile)
{
    struct Case {
        const char* Name;
        std::size_t Bytes;
        std::optional<rlim_t> SizeLimit;
        bool Replaceable;  // the folder takes a temporary file
        const char* Error;
    };
    const Case cases[] = {
        {"output larger than memory may hold", MemoryStagingLimit + 1, std::nullopt, false,
         "no temporary file can be made beside it (Permission denied) or in "},
        {"size limit met while copying into the file", 200000, 100000, false, "File too large; the file is unchanged"},
        {"size limit met while writing the temporary file", 200000, 100000, true, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UserFolder folder;
        UserFolder temporary;
        const fs::path file = folder.path / "out.csv";
        MakeUserFile(file, "old contents\n");
        ASSERT_EQ(chmod(folder.path.c_str(), c.Replaceable ? 0755 : 0555), 0);
        ASSERT_EQ(chmod(temporary.path.c_str(), 0500), 0);

        const ChildOutcome outcome = RunInChild(
            [&] {
                setenv("TMPDIR", temporary.path.c_str(), 1);
                return ErrorOf([&] { WriteWholeFile(file.string(), std::string(c.Bytes, 'n'), FileTarget::Stream); });
            },
            {OrdinaryUser(), c.SizeLimit});

        ASSERT_TRUE(outcome.Succeeded()) << (outcome.Exited ? "status " : "signal ") << outcome.Status;
        EXPECT_TRUE(Contains(outcome.Report, file.string()) && Contains(outcome.Report, c.Error)) << outcome.Report;
        EXPECT_EQ(ReadFile(file), "old contents\n");
        EXPECT_EQ(Entries(folder.path), "out.csv");
    }
}

// A write past the file-size limit fails with "File too large" rather than ending the
// program by SIGXFSZ, whatever the program does with that signal.
TEST_F(FileWriterHostile, SizeLimitIsAnErrorNotTheEnd)
{
    TempFolder folder;
    const fs::path file = folder.path / "out.csv";
    WriteFile(file, "old contents\n");
    const std::string output(200000, 'n');
    const std::function<void()> writes[] = {
        [&] { WriteWholeFile(file.string(), output, FileTarget::Stream); },
        [&] {
            const int descriptor = open((folder.path / "stdout").c_str(), O_WRONLY | O_CREAT, 0600);
            WriteToDescriptor(descriptor, output, "<stdout>");
        },
    };
    for (const auto& write : writes) {
        const ChildOutcome outcome = RunInChild([&] { return ErrorOf(write); }, {std::nullopt, 100000});
        ASSERT_TRUE(outcome.Succeeded()) << (outcome.Exited ? "status " : "signal ") << outcome.Status;
        EXPECT_TRUE(Contains(outcome.Report, "File too large")) << outcome.Report;
        EXPECT_EQ(ReadFile(file), "old contents\n");
    }
    EXPECT_EQ(Entries(folder.path), "out.csv stdout");
}

// A folder that stops taking changes in the middle of a write keeps the temporary file:
// whatever ends the write then names it, so that nothing stays behind unannounced.
TEST_F(FileWriterHostile, TemporaryFileThatCannotBeRemovedIsNamed)
{
    struct Case {
        const char* Name;
        int Ending;  // 0 Commit, 1 a write that fails, 2 Abandon
        const char* Said;
        const char* Content;
    };
    const Case cases[] = {
        {"committed", 0, "was written, but its temporary file ", "first second"},
        {"a write fails", 1, "File too large; the temporary file ", "old"},
        {"given up", 2, "the temporary file ", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UserFolder folder;
        const fs::path file = folder.path / "out.csv";
        MakeUserFile(file, "old");

        const ChildOutcome outcome = RunInChild(
            [&]() -> std::string {
                FileWriter writer(file.string(), FileTarget::Stream);
                writer.Write("first");
                if (chmod(folder.path.c_str(), 0555) != 0)
                    return "cannot set up";
                if (c.Ending == 2)
                    return writer.Abandon();
                return ErrorOf([&] {
                    writer.Write(c.Ending == 1 ? std::string(200000, 'n') : " second");
                    writer.Commit();
                });
            },
            {OrdinaryUser(), rlim_t(100000)});
        chmod(folder.path.c_str(), 0755);

        ASSERT_TRUE(outcome.Succeeded()) << outcome.Status;
        EXPECT_TRUE(Contains(outcome.Report, c.Said)) << outcome.Report;
        EXPECT_EQ(ReadFile(file), c.Content);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder.path)) {
            if (entry.path() != file)
                left.push_back(entry.path().string());
        }
        ASSERT_EQ(left.size(), 1u) << Entries(folder.path);
        EXPECT_TRUE(Contains(outcome.Report, left[0] + " could not be removed: Permission denied")) << outcome.Report;
    }
}

// A file that the user may not write is refused where nobody was asked whether to replace
// it (pelk-batch's -o), and replaced, keeping its permissions, where the user agreed to
// replace it (Save Output).
TEST_F(FileWriterHostile, WriteProtectedFileIsReplacedOnlyWhereTheUserAgreed)
{
    for (const FileTarget target : {FileTarget::Stream, FileTarget::Document}) {
        const bool refused = target == FileTarget::Stream;
        SCOPED_TRACE(refused ? "stream" : "document");
        UserFolder folder;
        const fs::path file = folder.path / "out.csv";
        MakeUserFile(file, "old contents\n", 0444);

        const ChildOutcome outcome = RunInChild(
            [&] { return ErrorOf([&] { WriteWholeFile(file.string(), "output\n", target); }); }, AsOrdinaryUser);

        ASSERT_TRUE(outcome.Succeeded()) << outcome.Status;
        if (refused) {
            EXPECT_TRUE(Contains(outcome.Report, file.string() + ": it is write-protected")) << outcome.Report;
            EXPECT_EQ(ReadFile(file), "old contents\n");
        } else {
            EXPECT_EQ(outcome.Report, "");
            EXPECT_EQ(ReadFile(file), "output\n");
        }
        EXPECT_EQ(ModeOf(file), 0444u);
        EXPECT_EQ(Entries(folder.path), "out.csv");
    }
}

// A replaced file keeps its access control list, and the permissions computed from it: a
// user named in it may still read the file and its group may still not. A file without one
// gets none, even in a folder that gives new files one by default.
TEST_F(FileWriterHostile, ReplacedFileKeepsItsAccessList)
{
    struct Case {
        const char* Name;
        const char* FileList;    // null: none beyond the permissions
        const char* FolderList;  // given to new files in the folder; null: none
        mode_t Mode;
        FileTarget Target;
    };
    const Case cases[] = {
        {"a named user may read, the group may not", "u::rw-,u:65533:r--,g::---,m::r--,o::---", nullptr, 0640,
         FileTarget::Stream},
        {"the same, saved as a document", "u::rw-,u:65533:r--,g::---,m::r--,o::---", nullptr, 0640,
         FileTarget::Document},
        {"a named group may write", "u::rw-,g::r--,g:65533:rw-,m::rw-,o::---", nullptr, 0660, FileTarget::Stream},
        {"no list, in a folder that gives new files one", nullptr, "u::rwx,u:65533:rw-,g::---,m::rw-,o::---", 0600,
         FileTarget::Stream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UserFolder folder;
        const fs::path file = folder.path / "out.csv";
        MakeUserFile(file, "old contents\n", 0600);
        if (c.FileList)
            SetAccessList(file, ACL_TYPE_ACCESS, c.FileList);
        if (c.FolderList)
            SetAccessList(folder.path, ACL_TYPE_DEFAULT, c.FolderList);
        const std::string before = AccessListOf(file);
        ASSERT_EQ(ModeOf(file), c.Mode);

        const ChildOutcome outcome = RunInChild(
            [&] { return ErrorOf([&] { WriteWholeFile(file.string(), "output\n", c.Target); }); }, AsOrdinaryUser);

        ASSERT_TRUE(outcome.Succeeded()) << outcome.Status;
        EXPECT_EQ(outcome.Report, "");
        EXPECT_EQ(ReadFile(file), "output\n");
        EXPECT_EQ(AccessListOf(file), before);
        EXPECT_EQ(ModeOf(file), c.Mode);
        EXPECT_EQ(Entries(folder.path), "out.csv");
    }
}

// A folder moved or renamed during a write: the file is replaced in it, where it now is, or
// the temporary file is removed from it; nothing is left behind under any name.
TEST(FileWriterPaths, FolderRenamedDuringAWrite)
{
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "committed" : "given up");
        TempFolder top;
        fs::create_directory(top.path / "d");
        WriteFile(top.path / "d" / "out.csv", "old contents\n");
        std::string error;
        {
            FileWriter writer((top.path / "d" / "out.csv").string(), FileTarget::Stream);
            writer.Write("new contents\n");
            fs::rename(top.path / "d", top.path / "d2");
            error = committed ? ErrorOf([&] { writer.Commit(); }) : writer.Abandon();
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(Entries(top.path), "d2");
        EXPECT_EQ(Entries(top.path / "d2"), "out.csv");
        EXPECT_EQ(ReadFile(top.path / "d2" / "out.csv"), committed ? "new contents\n" : "old contents\n");
    }
}

// Every signal whose default action ends the program removes the temporary file of the
// write in progress first, and still ends the program; a signal the program ignores stays
// ignored.
class FileWriterSignal : public testing::TestWithParam<int> {};

TEST_P(FileWriterSignal, RemovesTheTemporaryFile)
{
    if (!CanRunChildProcesses())
        GTEST_SKIP() << "child processes hang under the emulator of this build";
    const int signalNumber = GetParam();
    TempFolder folder;
    const fs::path file = folder.path / "out.csv";
    WriteFile(file, "old contents\n");

    const ChildOutcome outcome = RunInChild([&] {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // Whatever a sanitizer's run time did with the signal, it ends the program.
        std::signal(signalNumber, SIG_DFL);
        RemoveTemporaryFileOnSignals();
        FileWriter writer(file.string(), FileTarget::Document);
        writer.Write("new contents\n");
        if (Entries(folder.path) == "out.csv")
            return std::string("no temporary file");
        raise(signalNumber);
        return std::string("not ended");
    });

    EXPECT_FALSE(outcome.Exited) << outcome.Report;
    EXPECT_EQ(outcome.Status, signalNumber);
    EXPECT_EQ(Entries(folder.path), "out.csv");
    EXPECT_EQ(ReadFile(file), "old contents\n");
}

INSTANTIATE_TEST_SUITE_P(Writer, FileWriterSignal,
                         testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1,
                                         SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM,
                                         SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGRTMIN, SIGRTMAX),
                         [](const testing::TestParamInfo<int>& info) {
                             const char* name = sigabbrev_np(info.param);
                             return name != nullptr ? std::string(name) : "RT" + std::to_string(info.param);
                         });

TEST_F(FileWriterHostile, IgnoredSignalStaysIgnored)
{
    TempFolder folder;
    const fs::path file = folder.path / "out.csv";
    WriteFile(file, "old contents\n");

    const ChildOutcome outcome = RunInChild([&] {
        std::signal(SIGUSR1, SIG_IGN);
        RemoveTemporaryFileOnSignals();
        return ErrorOf([&] {
            FileWriter writer(file.string(), FileTarget::Document);
            writer.Write("new contents\n");
            raise(SIGUSR1);
            writer.Commit();
        });
    });

    ASSERT_TRUE(outcome.Succeeded()) << outcome.Status;
    EXPECT_EQ(outcome.Report, "");
    EXPECT_EQ(ReadFile(file), "new contents\n");
}

// While the writer holds the signals off (copying into the old file), one that comes to
// another thread of the program (the desktop has several) waits for the hold's end as well,
// then removes the temporary file and ends the program.
TEST_F(FileWriterHostile, HeldSignalWaitsInEveryThread)
{
    TempFolder folder;
    const fs::path file = folder.path / "out.csv";
    WriteFile(file, "old contents\n");

    const ChildOutcome outcome = RunInChild([&] {
        std::signal(SIGTERM, SIG_DFL);
        RemoveTemporaryFileOnSignals();
        FileWriter writer(file.string(), FileTarget::Document);
        writer.Write("new contents\n");
        // A thread that exists before the hold, as the desktop's do (a thread made during
        // the hold would inherit its mask).
        std::promise<void> go;
        std::thread other([ready = go.get_future()]() mutable {
            ready.wait();
            raise(SIGTERM);
        });
        {
            const WriterPlatform::SignalsHeld held;
            go.set_value();
            other.join();
            WriteFile(folder.path / "after the signal", "still running");
        }
        return std::string("not ended");
    });

    EXPECT_FALSE(outcome.Exited) << outcome.Report;
    EXPECT_EQ(outcome.Status, SIGTERM);
    EXPECT_EQ(Entries(folder.path), "after the signal out.csv");
    EXPECT_EQ(ReadFile(file), "old contents\n");
}

// A full temporary folder, where the output waits while the file's own folder takes no
// temporary file: the output moves to memory where it fits there, and otherwise the message
// names the temporary folder, whose disk is not the file's. (A small file system of its own,
// in a mount namespace that ends with the child.)
TEST_F(FileWriterHostile, FullTemporaryFolder)
{
    if (!CanActAsOtherUsers())
        GTEST_SKIP() << "a file system of its own needs root";
    struct Case {
        const char* Name;
        std::size_t Bytes;
        const char* Error;  // null: written
    };
    const Case cases[] = {
        {"output that memory may hold", 300000, nullptr},
        {"output larger than memory may hold", MemoryStagingLimit + 1, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UserFolder folder;
        UserFolder temporary;
        const fs::path file = folder.path / "out.csv";
        MakeUserFile(file, "old contents\n");
        ASSERT_EQ(chmod(folder.path.c_str(), 0555), 0);
        const std::string output(c.Bytes, 'n');

        const ChildOutcome outcome = RunInChild([&]() -> std::string {
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", temporary.path.c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0)
                return std::string("no file system: ") + std::strerror(errno);
            const uid_t user = WritingUser;
            if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0)
                return "cannot become the user";
            setenv("TMPDIR", temporary.path.c_str(), 1);
            return ErrorOf([&] { WriteWholeFile(file.string(), output, FileTarget::Stream); });
        });

        ASSERT_TRUE(outcome.Succeeded()) << outcome.Status;
        if (outcome.Report.rfind("no file system: ", 0) == 0)
            GTEST_SKIP() << outcome.Report;
        if (c.Error) {
            EXPECT_TRUE(Contains(outcome.Report, file.string()) &&
                        Contains(outcome.Report, "temporary file in " + temporary.path.string()) &&
                        Contains(outcome.Report, c.Error))
                << outcome.Report;
            EXPECT_EQ(ReadFile(file), "old contents\n");
        } else {
            EXPECT_EQ(outcome.Report, "");
            EXPECT_TRUE(ReadFile(file) == output);
        }
        EXPECT_EQ(Entries(folder.path), "out.csv");
    }
}

// The private file is never written into a file that belongs to another user, and stays
// readable by its owner alone where it is written in place.
TEST_F(FileWriterHostile, PrivateFileIsNeverAnotherUsersFile)
{
    struct Case {
        const char* Name;
        bool Shared;     // a sticky folder that everyone may write to, else the user's read-only one
        uid_t FileOwner;
        bool Refused;
    };
    const Case cases[] = {
        {"another user's readable file in a shared folder", true, OtherUser, true},
        {"the user's own readable file in a read-only folder", false, OrdinaryUser(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.FileOwner != geteuid() && !CanActAsOtherUsers())
            GTEST_SKIP() << "a file of another user needs root";
        UserFolder folder;
        const fs::path file = folder.path / "quorvale.txt";
        WriteFile(file, "theirs");
        GiveTo(file, c.FileOwner);
        ASSERT_EQ(chmod(file.c_str(), c.Shared ? 0666 : 0644), 0);
        if (c.Shared)
            GiveTo(folder.path, 0);
        ASSERT_EQ(chmod(folder.path.c_str(), c.Shared ? 01777 : 0555), 0);

        const ChildOutcome outcome = RunInChild(
            [&] { return ErrorOf([&] { WriteWholeFile(file.string(), "25 20       ", FileTarget::Private); }); },
            AsOrdinaryUser);

        ASSERT_TRUE(outcome.Succeeded()) << outcome.Status;
        if (c.Refused) {
            EXPECT_TRUE(Contains(outcome.Report, file.string() + ": it belongs to another user")) << outcome.Report;
            EXPECT_EQ(ReadFile(file), "theirs");
            EXPECT_EQ(ModeOf(file), 0666u);
        } else {
            EXPECT_EQ(outcome.Report, "");
            EXPECT_EQ(ReadFile(file), "25 20       ");
            EXPECT_EQ(ModeOf(file), 0600u);
        }
        EXPECT_EQ(Entries(folder.path), "quorvale.txt");
    }
}

// Names at the folder's length limit keep the atomic replacement: the temporary file's
// name is cut to fit, never the write.
TEST(FileWriterPaths, NamesAtTheLengthLimitAreReplacedWhole)
{
    std::string utf8Name;
    while (utf8Name.size() < 254)
        utf8Name += "\xC3\xA9";  // é
    for (const std::string& name :
         {std::string(245, 'a'), std::string(250, 'b'), std::string(255, 'c'), utf8Name + "x"}) {
        SCOPED_TRACE(name.size());
        for (const bool existing : {false, true}) {
            TempFolder folder;
            const fs::path file = folder.path / name;
            if (existing)
                WriteFile(file, "old contents\n");
            FileWriter writer(file.string(), FileTarget::Stream);
            writer.Write("new contents\n");
            EXPECT_EQ(ReadFile(file), existing ? "old contents\n" : "");
            writer.Commit();
            EXPECT_EQ(ReadFile(file), "new contents\n");
            EXPECT_EQ(Entries(folder.path), name);
        }
    }
}

TEST(FileWriterPaths, TemporaryNamesFitTheFolder)
{
    struct Case {
        std::string Name;
        std::size_t Limit;
        std::string Expected;
    };
    const Case cases[] = {
        {"results.csv", 255, "results.csv.tmp-AbC123"},
        {std::string(250, 'a'), 255, std::string(244, 'a') + ".tmp-AbC123"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 15, "\xC3\xA9\xC3\xA9.tmp-AbC123"},     // cut between characters
        {"a\xC3\xA9\xC3\xA9", 15, "a\xC3\xA9.tmp-AbC123"},                   // not inside one
        {"a\xE2\x82\xAC", 14, "a.tmp-AbC123"},                                // nor inside a longer one
        {"results.csv", 8, ".tmp-AbC123"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriterPlatform::TemporaryFileName(c.Name, c.Limit, "AbC123"), c.Expected) << c.Name;
}

}  // namespace
