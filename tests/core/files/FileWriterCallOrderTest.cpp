// SPDX-License-Identifier: MIT
// The file writer's system calls, watched from outside: a program that writes one file
// through it runs with RecordFileCalls preloaded, which logs its creating opens, writes,
// syncs and renames. A replaced file survives a power cut only when the temporary file's
// bytes reach the disk before the rename and the rename before the writer is done (the
// folder synced after it); and a file that only its owner may read never exists, even for
// a moment, with permissions that let others open it and keep it open.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/util/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Call {
    std::string What;                // create, write, fsync, fdatasync, rename
    std::vector<std::string> Parts;  // the fields after it
};

std::vector<Call> ReadLog(const fs::path& log)
{
    std::vector<Call> calls;
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
        Call call;
        std::istringstream fields(line);
        std::getline(fields, call.What, '\t');
        for (std::string field; std::getline(fields, field, '\t');)
            call.Parts.push_back(field);
        calls.push_back(call);
    }
    return calls;
}

std::string Show(const std::vector<Call>& calls)
{
    std::string shown;
    for (const Call& call : calls) {
        shown += "\n  " + call.What;
        for (const std::string& part : call.Parts)
            shown += " " + part;
    }
    return shown;
}

// Runs the writing program on path with the recorder preloaded; its exit status.
int WriteRecorded(const fs::path& path, const char* target, const fs::path& log, const fs::path& errors)
{
    // A sanitized program would otherwise refuse a library loaded before its runtime.
    std::string sanitizer = "ASAN_OPTIONS=verify_asan_link_order=0";
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        if (text.rfind("ASAN_OPTIONS=", 0) == 0)
            sanitizer = text + ":verify_asan_link_order=0";
        else if (text.rfind("LD_PRELOAD=", 0) != 0 && text.rfind("PELK_FILE_CALL_LOG=", 0) != 0)
            variables.push_back(text);
    }
    variables.push_back(std::string("LD_PRELOAD=") + RECORD_FILE_CALLS_PATH);
    variables.push_back("PELK_FILE_CALL_LOG=" + log.string());
    variables.push_back(sanitizer);
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string program = WRITE_THROUGH_WRITER_PATH, pathText = path.string(), targetText = target;
    char* arguments[] = {program.data(), pathText.data(), targetText.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsSync(const Call& call, const std::string& path)
{
    return (call.What == "fsync" || call.What == "fdatasync") && call.Parts == std::vector<std::string>{path};
}

// The index of the first call from `from` on that matches, or calls.size().
template <typename Match>
std::size_t Find(const std::vector<Call>& calls, std::size_t from, Match match)
{
    for (std::size_t i = from; i < calls.size(); ++i) {
        if (match(calls[i]))
            return i;
    }
    return calls.size();
}

TEST(FileWriterCalls, TemporaryFileSyncedBeforeTheRenameFolderAfterAndNeverOpenToOthers)
{
    struct Case {
        const char* Name;
        const char* Target;  // the writing program's argument
        mode_t OldMode;      // of the file replaced; 0: none there
        bool OwnerOnly;      // the temporary file is created for its owner alone
    };
    const Case cases[] = {
        {"the private data file, new", "private", 0, true},
        {"the private data file over its old self", "private", 0600, true},
        {"a document over a file only its owner may read", "document", 0600, true},
        {"a document over a file others may read", "document", 0644, false},
        {"a stream into a new file", "stream", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder top;
        const fs::path folder = fs::canonical(top.path) / "files";
        fs::create_directory(folder);
        const fs::path target = folder / "quorvale.txt";
        if (c.OldMode != 0) {
            WriteFile(target, "old content\n");
            ASSERT_EQ(chmod(target.c_str(), c.OldMode), 0);
        }
        const fs::path log = fs::canonical(top.path) / "calls.log";
        const fs::path errors = fs::canonical(top.path) / "errors.txt";

        ASSERT_EQ(WriteRecorded(target, c.Target, log, errors), 0) << ReadFile(errors);
        EXPECT_EQ(ReadFile(target), "new content\n");
        const std::vector<Call> calls = ReadLog(log);
        const std::string shown = Show(calls);

        // One file made in the folder, O_EXCL, and renamed over the target.
        std::vector<Call> creates;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(creates), [&](const Call& call) {
            return call.What == "create" && call.Parts.size() == 3 && fs::path(call.Parts[2]).parent_path() == folder;
        });
        ASSERT_EQ(creates.size(), 1u) << shown;
        const std::string mode = creates[0].Parts[0], temporary = creates[0].Parts[2];
        EXPECT_EQ(creates[0].Parts[1], "excl") << shown;
        if (c.OwnerOnly) {
            EXPECT_EQ(std::stoul(mode, nullptr, 8) & 077, 0u) << "created with mode " << mode << shown;
        }
        const std::size_t rename = Find(calls, 0, [&](const Call& call) {
            return call.What == "rename" && call.Parts == std::vector<std::string>{temporary, target.string()};
        });
        ASSERT_LT(rename, calls.size()) << shown;

        // Its bytes synced after the last write to it and before the rename; the folder synced
        // after the rename.
        std::size_t lastWrite = calls.size();
        for (std::size_t i = 0; i < rename; ++i) {
            if (calls[i].What == "write" && calls[i].Parts == std::vector<std::string>{temporary})
                lastWrite = i;
        }
        ASSERT_LT(lastWrite, rename) << shown;
        const std::size_t dataSync = Find(calls, lastWrite, [&](const Call& call) { return IsSync(call, temporary); });
        EXPECT_LT(dataSync, rename) << "no sync of the temporary file between its last write and the rename" << shown;
        const std::size_t folderSync =
            Find(calls, rename, [&](const Call& call) { return IsSync(call, folder.string()); });
        EXPECT_LT(folderSync, calls.size()) << "no sync of the folder after the rename" << shown;
    }
}

}  // namespace
