// SPDX-License-Identifier: MIT
// The file writer's walk along a path on POSIX systems: the user's links followed one part at
// a time as the system follows them, the shared-folder rules checked on the way, and a stop at
// a descriptor of this process (Resolve, declared in FileWriterPlatform.h).
#include "core/files/PathWalkPosix.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/fsuid.h>
#endif

namespace WriterPlatform {

uid_t FileSystemUser()
{
#ifdef __linux__
    // An id that cannot be set changes nothing, and the call returns the current one.
    return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1)));
#else
    return geteuid();
#endif
}

// The kernel's protected_symlinks, protected_fifos and protected_regular rules: in a sticky
// folder that everyone may write to, a link is followed, and a named pipe or a regular file
// opened for writing, only when it belongs to the user or to the folder's owner.
bool IsOthersInSharedFolder(const std::string& folder, const struct stat& entry)
{
    struct stat status {};
    if (stat(folder.empty() ? "." : folder.c_str(), &status) != 0)
        return false;
    const bool shared = (status.st_mode & S_ISVTX) && (status.st_mode & S_IWOTH);
    return shared && entry.st_uid != FileSystemUser() && entry.st_uid != status.st_uid;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

std::deque<std::string> Parts(const std::string& path)
{
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

bool IsNumber(const std::string& text)
{
    return !text.empty() && text.size() < 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A folder whose entries are this process's descriptors: /proc/self/fd once its links are
// followed (/dev/fd and /proc/thread-self/fd lead there too). Links in it name open files,
// not paths: reopening one would make a new open file at offset 0.
bool IsOwnDescriptorFolder(const std::string& folder)
{
#ifdef __linux__
    const std::string process = "/proc/" + std::to_string(getpid()) + "/";
    if (folder == process + "fd/")
        return true;
    const std::string tasks = process + "task/";
    if (folder.size() <= tasks.size() + 4 || folder.compare(0, tasks.size(), tasks) != 0 ||
        folder.compare(folder.size() - 4, 4, "/fd/") != 0)
        return false;
    return IsNumber(folder.substr(tasks.size(), folder.size() - 4 - tasks.size()));
#else
    (void)folder;
    return false;
#endif
}

int ReadLink(const std::string& path, std::string& target)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return target.empty() ? ENOENT : 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The folder above a folder that holds no links (as Resolve builds it, with its slash).
std::string Parent(const std::string& folder)
{
    if (folder == "/")
        return folder;
    if (folder.empty())
        return "../";
    const std::size_t end = folder.size() - 1;
    const std::size_t slash = end == 0 ? std::string::npos : folder.rfind('/', end - 1);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (folder.compare(start, end - start, "..") == 0)
        return folder + "../";
    return folder.substr(0, start);
}

// The walk along a path, one part at a time, as the system takes it.
class PathWalk {
public:
    PathWalk(const std::string& path, bool followLastLink)
        : path(path), followLastLink(followLastLink), folder(!path.empty() && path[0] == '/' ? "/" : ""),
          rest(Parts(path))
    {
        found.Path = path;
    }

    Target Run()
    {
        while (!rest.empty()) {
            const std::string name = rest.front();
            rest.pop_front();
            if (!Step(name))
                return found;
        }
        // Nothing named but folders ("/", ".", "a/..").
        found.Path = folder.empty() ? "." : folder;
        found.What = Kind::Directory;
        return found;
    }

private:
    // Takes one part; false where the walk ends with it.
    bool Step(const std::string& name)
    {
        if (name == ".")
            return true;
        if (name == "..") {
            folder = Parent(folder);
            return true;
        }
        const std::string candidate = folder + name;
        const bool last = rest.empty();
        if (last && followLastLink && IsNumber(name) && IsOwnDescriptorFolder(folder)) {
            found.What = Kind::Descriptor;
            found.Descriptor = std::stoi(name);
            return false;
        }
        struct stat status {};
        if (lstat(candidate.c_str(), &status) != 0) {
            if (errno != ENOENT || !last)
                return End(errno);
            found.Path = candidate;
            found.What = Kind::Missing;
            return false;
        }
        if (S_ISLNK(status.st_mode) && (!last || followLastLink))
            return FollowLink(candidate, status, last);
        if (last) {
            Arrive(candidate, status);
            return false;
        }
        if (!S_ISDIR(status.st_mode))
            return End(ENOTDIR);
        folder = candidate + "/";
        return true;
    }

    // Puts the link's target in the link's place, or ends the walk at the link.
    bool FollowLink(const std::string& candidate, const struct stat& link, bool last)
    {
        if (IsOthersInSharedFolder(folder, link)) {
            found.What = Kind::Refused;
            found.Refused = Planted::Link;
            found.Link = last && links == 0 ? path : candidate;
            return false;
        }
        if (++links > 40)
            return End(ELOOP);
        std::string next;
        if (const int error = ReadLink(candidate, next))
            return End(error);
        if (folder.rfind("/proc/", 0) == 0) {
            // A link of /proc may name what has no path (a pipe, a deleted file): the
            // system opens what it names.
            struct stat named {};
            if (lstat((next[0] == '/' ? next : folder + next).c_str(), &named) != 0) {
                if (!last)
                    return End(ENOTDIR);
                found.Path = candidate;
                found.What = Kind::Stream;
                return false;
            }
        }
        if (next[0] == '/')
            folder = "/";
        const std::deque<std::string> parts = Parts(next);
        rest.insert(rest.begin(), parts.begin(), parts.end());
        return true;
    }

    void Arrive(const std::string& candidate, const struct stat& status)
    {
        found.Path = candidate;
        if ((S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode)) && IsOthersInSharedFolder(folder, status)) {
            found.What = Kind::Refused;
            found.Refused = S_ISFIFO(status.st_mode) ? Planted::Pipe : Planted::File;
            found.Link = candidate;
        } else if (S_ISDIR(status.st_mode)) {
            found.What = Kind::Directory;
        } else if (S_ISREG(status.st_mode)) {
            found.What = Kind::Regular;
            found.Mode = status.st_mode & 0777;
            found.Owner = status.st_uid;
            found.Group = status.st_gid;
        } else {
            found.What = Kind::Stream;
        }
    }

    bool End(int error)
    {
        found.Error = error;
        return false;
    }

    const std::string& path;
    const bool followLastLink;
    std::string folder;             // the part walked so far, free of links, with its final slash
    std::deque<std::string> rest;   // the parts still to take
    int links = 0;                  // followed so far
    Target found;
};

}  // namespace

Target Resolve(const std::string& path, bool followLastLink)
{
    if (path.size() > 1 && path.back() == '/') {
        // A path that ends in a slash names a folder.
        Target found;
        found.Path = path;
        struct stat status {};
        if (stat(path.c_str(), &status) == 0)
            found.Error = S_ISDIR(status.st_mode) ? EISDIR : ENOTDIR;
        else
            found.Error = errno == ENOENT ? FolderMissingError : errno;
        return found;
    }
    return PathWalk(path, followLastLink).Run();
}

}  // namespace WriterPlatform
