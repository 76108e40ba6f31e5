// SPDX-License-Identifier: MIT
#pragma once

// The surroundings that the file writer's tests and pelk-batch's output tests write into: an
// ordinary user's folder and files, a shared folder like /tmp with what another user planted
// in it, and what the tests read back afterwards (a folder's entries, a file's mode and access
// control list, what a pipe's reader received). Giving a file to another user needs root: the
// tests that do so skip unless CanActAsOtherUsers().

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <acl/libacl.h>

#include "tests/util/ChildProcess.h"
#include "tests/util/TempFolder.h"

// Gives the file (a link itself, not what it names) to the user and the group of the same
// number.
inline void GiveTo(const std::filesystem::path& path, uid_t user)
{
    ASSERT_EQ(lchown(path.c_str(), user, user), 0) << path;
}

// A fresh folder of the ordinary user's, open to others' passing through as /tmp is.
class UserFolder : public TempFolder {
public:
    UserFolder()
    {
        chmod(path.c_str(), 0755);
        if (CanActAsOtherUsers())
            (void)!chown(path.c_str(), WritingUser, WritingUser);
    }
    ~UserFolder() { chmod(path.c_str(), 0700); }  // so that it can be removed
};

// Writes the file as the ordinary user's, with the mode given (else the one it was made with).
inline void MakeUserFile(const std::filesystem::path& file, const std::string& content,
                         std::optional<mode_t> mode = std::nullopt)
{
    WriteFile(file, content);
    ASSERT_NO_FATAL_FAILURE(GiveTo(file, OrdinaryUser()));
    if (mode) {
        ASSERT_EQ(chmod(file.c_str(), *mode), 0) << file;
    }
}

// A folder where everyone may make files, "shared" in a folder of the writing user's: root's,
// sticky and writable by all as /tmp is, or with a mode that misses one of those.
class SharedFolder {
public:
    explicit SharedFolder(mode_t mode = 01777) : Path(Top.path / "shared")
    {
        std::filesystem::create_directory(Path);
        EXPECT_EQ(chmod(Path.c_str(), mode), 0) << Path;
    }

    // A link to the target, made by the owner.
    std::filesystem::path PlantLink(const std::string& name, const std::filesystem::path& target, uid_t owner) const
    {
        const std::filesystem::path link = Path / name;
        std::filesystem::create_symlink(target, link);
        GiveTo(link, owner);
        return link;
    }
    // A named pipe that its owner and everyone else may write into.
    std::filesystem::path PlantPipe(const std::string& name, uid_t owner) const
    {
        const std::filesystem::path pipe = Path / name;
        EXPECT_EQ(mkfifo(pipe.c_str(), 0622), 0) << pipe << ": " << std::strerror(errno);
        GiveTo(pipe, owner);
        return pipe;
    }
    // A file, "theirs\n", that its owner and everyone else may write.
    std::filesystem::path PlantFile(const std::string& name, uid_t owner) const
    {
        const std::filesystem::path file = Path / name;
        WriteFile(file, "theirs\n");
        EXPECT_EQ(chmod(file.c_str(), 0666), 0) << file;
        GiveTo(file, owner);
        return file;
    }

    UserFolder Top;
    const std::filesystem::path Path;
};

// The writing user's folder "victim" in the folder given, holding their file precious.txt
// ("precious\n"): what a planted link leads to.
inline std::filesystem::path MakeVictimFolder(const std::filesystem::path& in)
{
    const std::filesystem::path victim = in / "victim";
    std::filesystem::create_directory(victim);
    WriteFile(victim / "precious.txt", "precious\n");
    GiveTo(victim, WritingUser);
    GiveTo(victim / "precious.txt", WritingUser);
    return victim;
}

// The names in the folder, sorted.
inline std::vector<std::string> EntryNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The file's permission bits (its target's, for a link); 0 where there is none.
inline mode_t ModeOf(const std::filesystem::path& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Everything the descriptor gives until its end (or, not blocking, until it has no more for
// now); "" for -1.
inline std::string ReadToEnd(int descriptor)
{
    std::string received;
    char buffer[4096];
    for (ssize_t count; descriptor >= 0 && (count = read(descriptor, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(count));
    return received;
}

// The file's access control list as text, or why there is none.
inline std::string AccessListOf(const std::filesystem::path& path)
{
    acl_t list = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (list == nullptr)
        return std::string("no list: ") + std::strerror(errno);
    char* text = acl_to_any_text(list, nullptr, ',', 0);
    const std::string result = text != nullptr ? text : "unreadable";
    acl_free(text);
    acl_free(list);
    return result;
}

inline void SetAccessList(const std::filesystem::path& path, acl_type_t type, const char* text)
{
    acl_t list = acl_from_text(text);
    ASSERT_NE(list, nullptr) << text;
    ASSERT_EQ(acl_set_file(path.c_str(), type, list), 0) << path << ": " << std::strerror(errno);
    acl_free(list);
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
