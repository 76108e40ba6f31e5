#include "batch/Output.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/BatchError.h"

namespace {

constexpr std::size_t FlushSize = 1 << 16;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The permissions a new file would get; an existing target keeps its own.
mode_t ModeFor(const std::string& path)
{
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

Output::Output() = default;

Output::Output(const std::string& path) : path(path)
{
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".tmp-XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);  // with the terminating NUL
    descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0)
        Fail("cannot create a file in " + FolderOf(path));
    temporaryPath = name.data();
    if (fchmod(descriptor, ModeFor(path)) != 0)
        Fail("cannot set the permissions");
}

Output::~Output()
{
    if (!temporaryPath.empty())
        unlink(temporaryPath.c_str());
    if (descriptor > 2)
        close(descriptor);
}

void Output::Fail(const std::string& what) const
{
    const std::string target = path.empty() ? std::string("<stdout>") : path;
    throw BatchError(target + ": " + what + ": " + std::strerror(errno));
}

void Output::Write(std::string_view bytes)
{
    pending.append(bytes);
    Wrote();
}

void Output::Wrote()
{
    if (pending.size() >= FlushSize)
        Flush();
}

void Output::Flush()
{
    std::size_t done = 0;
    while (done < pending.size()) {
        const ssize_t written = write(descriptor, pending.data() + done, pending.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail("cannot write");
        }
        done += static_cast<std::size_t>(written);
    }
    pending.clear();
}

void Output::Commit()
{
    Flush();
    if (path.empty())
        return;
    if (fsync(descriptor) != 0)
        Fail("cannot write");
    const int closed = close(descriptor);
    descriptor = -1;
    if (closed != 0)
        Fail("cannot write");
    if (rename(temporaryPath.c_str(), path.c_str()) != 0)
        Fail("cannot replace the file");
    temporaryPath.clear();
    // Make the rename itself durable.
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}
