// SPDX-License-Identifier: MIT
// The file writer's plain cases, on every platform the core is built for: a file is
// replaced whole or not at all, and no temporary file stays behind either way.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/FileWriter.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own empty folder under the system's temporary directory, and that folder is
// removed afterwards. Entries lets a test check that the target file is the only thing left there.
class FileWriterTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        // The random number in the name keeps separate runs from sharing a folder.
        // create_directory throws if the folder cannot be made.
        folder = fs::temp_directory_path() / ("pelk-file-writer-" + std::to_string(random()));
        fs::create_directory(folder);
    }
    void TearDown() override
    {
        // The error_code overload keeps teardown from throwing, even when a test has left
        // something that cannot be removed.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::string Read(const fs::path& path) const
    {
        // Binary mode makes "\r\n" and NUL bytes come back exactly as written, so the comparisons
        // check raw bytes.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    void Put(const fs::path& path, const std::string& content) const
    {
        // The unnamed stream is flushed and closed at the end of this statement, so the content is
        // on disk before the next read.
        std::ofstream(path, std::ios::binary) << content;
    }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Sorting makes the result independent of directory iteration order, so it can be compared
        // to a fixed vector.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

TEST_F(FileWriterTest, WritesNewAndReplacesOldFilesWhole)
{
    const fs::path path = folder / "results.txt";
    WriteWholeFile(path.string(), "first\r\n", FileTarget::Document);
    EXPECT_EQ(Read(path), "first\r\n");

    // The old file is 10000 bytes, so a 3-byte replacement only passes if the old content does not
    // survive past the new end.
    Put(path, std::string(10000, 'x'));
    // The length argument keeps the embedded NUL; built from a plain C string, the text would stop
    // at "a".
    WriteWholeFile(path.string(), std::string("a\0b", 3), FileTarget::Private);
    EXPECT_EQ(Read(path), std::string("a\0b", 3));

    WriteWholeFile(path.string(), "", FileTarget::Stream);
    EXPECT_EQ(Read(path), "");
    // Only the target name is left after three writes, so no temporary file stayed behind.
    EXPECT_EQ(Entries(), std::vector<std::string>{"results.txt"});
}

TEST_F(FileWriterTest, WritesInPiecesAndOnlyCommitReplaces)
{
    const fs::path path = folder / "out.csv";
    Put(path, "earlier\n");
    {
        FileWriter writer(path.string(), FileTarget::Stream);
        writer.Write("one,");
        writer.Write("two\n");
        // Before Commit, the pieces written are not yet visible at the target path.
        EXPECT_EQ(Read(path), "earlier\n");
        // Dropped without Commit: a run that failed.
    }
    EXPECT_EQ(Read(path), "earlier\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.csv"});

    FileWriter writer(path.string(), FileTarget::Stream);
    writer.Write("one,");
    writer.Write("two\n");
    writer.Commit();
    EXPECT_EQ(Read(path), "one,two\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.csv"});
}

TEST_F(FileWriterTest, FailuresNameThePathAndLeaveNothing)
{
    // A folder named like the target makes replacing it fail; the second path fails because its
    // parent folder does not exist.
    fs::create_directory(folder / "results.txt");
    const std::string missingFolder = (folder / "no-such-folder" / "results.txt").string();
    for (const std::string& path : {(folder / "results.txt").string(), missingFolder}) {
        SCOPED_TRACE(path);
        try {
            WriteWholeFile(path, "text", FileTarget::Document);
            ADD_FAILURE() << "no error";
        } catch (const FileWriteError& error) {
            // The error keeps the path exactly as passed in, and the message must contain it.
            EXPECT_EQ(error.Path(), path);
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
            EXPECT_FALSE(error.Reason().empty());
        }
        // After each failure, the blocking folder is untouched and no stray file is left.
        EXPECT_EQ(Entries(), std::vector<std::string>{"results.txt"});
        EXPECT_TRUE(fs::is_directory(folder / "results.txt"));
    }
}

TEST_F(FileWriterTest, CreatesMissingFoldersAndRefusesAFileInTheWay)
{
    const fs::path nested = folder / "a" / "b" / "c";
    // All three missing levels are created in one call.
    CreateFolders(nested.string(), 0700, "data.txt");
    EXPECT_TRUE(fs::is_directory(nested));
    CreateFolders(nested.string(), 0700, "data.txt");  // already there: nothing to do

    Put(folder / "file", "in the way");
    try {
        // A regular file as a parent part of the path must stop creation with an error, not be
        // replaced.
        CreateFolders((folder / "file" / "sub").string(), 0700, "data.txt");
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError& error) {
        EXPECT_NE(std::string(error.what()).find("cannot be created"), std::string::npos) << error.what();
    }
    EXPECT_EQ(Read(folder / "file"), "in the way");
}

}  // namespace
