// SPDX-License-Identifier: MIT
// The writer's walk along a path against the system's own resolution of it.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/FileWriterPlatform.h"
#include "tests/util/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Whether the path itself (not a link's target) is the file the system found.
bool IsTheFile(const std::string& path, const struct stat& expected)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && status.st_ino == expected.st_ino && status.st_dev == expected.st_dev;
}

// The writer follows a path's links exactly as the system does (absolute and relative
// links, chains, links to folders on the way, "..", loops, dangling links), so that the
// file it replaces is the one the path names: random trees of links, each path checked
// against what the system opens or creates for it.
TEST(PathWalk, ResolutionAgreesWithTheSystem)
{
    std::mt19937 random(20261215);
    const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    for (int tree = 0; tree < 40; ++tree) {
        TempFolder folder;
        // Deep enough that no walk climbs out of the test's folder: a path has at most
        // four parts and each of the at most 40 links followed puts in at most three.
        fs::path root = folder.path;
        for (int level = 0; level < 4 + 40 * 3 + 1; ++level)
            root /= "x";
        const std::vector<std::string> folders = {"", "d0/", "d1/", "d0/e0/"};
        for (const std::string& f : folders)
            fs::create_directories(root / f);
        std::vector<std::string> names = {"d0", "d1", "e0", "f0", "f1", "..", ".", "missing"};
        for (int i = 0; i < 2; ++i)
            WriteFile(root / folders[static_cast<std::size_t>(pick(4))] / ("f" + std::to_string(i)), "x");
        std::ostringstream layout;
        for (int i = 0; i < 8; ++i) {
            const std::string name = "l" + std::to_string(i);
            names.push_back(name);
            std::string target;
            for (int part = 0, parts = 1 + pick(3); part < parts; ++part)
                target += (part > 0 ? "/" : "") + names[static_cast<std::size_t>(pick(static_cast<int>(names.size())))];
            if (pick(3) == 0)
                target = (root / target).string();
            const fs::path link = root / folders[static_cast<std::size_t>(pick(4))] / name;
            std::error_code ignored;
            fs::create_symlink(target, link, ignored);
            layout << link.lexically_relative(root).string() << " -> " << target << "\n";
        }
        for (int trial = 0; trial < 50; ++trial) {
            std::string path = root.string();
            for (int part = 0, parts = 1 + pick(4); part < parts; ++part)
                path += "/" + names[static_cast<std::size_t>(pick(static_cast<int>(names.size())))];
            const bool followLast = pick(4) != 0;
            SCOPED_TRACE(layout.str() + path + (followLast ? "" : " (last link not followed)"));
            const WriterPlatform::Target found = WriterPlatform::Resolve(path, followLast);

            struct stat expected {};
            const int known = followLast ? stat(path.c_str(), &expected) : lstat(path.c_str(), &expected);
            const int error = known == 0 ? 0 : errno;
            if (error == ENOENT && found.Error == 0 && found.What == WriterPlatform::Kind::Missing) {
                // Nothing there: the system makes the file where the writer would.
                const int made = open(path.c_str(), O_WRONLY | O_CREAT | (followLast ? 0 : O_NOFOLLOW), 0600);
                ASSERT_GE(made, 0) << std::strerror(errno);
                fstat(made, &expected);
                close(made);
                EXPECT_TRUE(IsTheFile(found.Path, expected)) << found.Path;
                fs::remove(found.Path);
            } else if (error != 0) {
                EXPECT_EQ(found.Error, error) << found.Path;
            } else {
                ASSERT_EQ(found.Error, 0) << std::strerror(found.Error);
                EXPECT_TRUE(IsTheFile(found.Path, expected)) << found.Path;
                EXPECT_EQ(found.What == WriterPlatform::Kind::Directory, S_ISDIR(expected.st_mode));
            }
        }
    }
}

}  // namespace
