// SPDX-License-Identifier: MIT
#include "batch/Output.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "batch/BatchError.h"
#include "core/files/FileWriter.h"

namespace {

// Output collects in pending until it reaches 64 KiB, so it is written in large blocks.
constexpr std::size_t FlushSize = 1 << 16;

// Gives callers a single failure type, for example "out.csv: cannot write: No space left on
// device".
BatchError Failure(const FileWriteError& error)
{
    return BatchError(error.Path() + ": cannot write: " + error.Reason());
}

// A line for stderr, shown only when the wait it tells of lasts a second: a reader that
// comes at once makes it needless.
class DelayedNotice {
public:
    DelayedNotice() = default;
    // Sets over and wakes the thread, so it stops waiting without printing; the join is required
    // because destroying a joinable std::thread ends the program.
    ~DelayedNotice()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            over = true;
        }
        changed.notify_all();
        if (thread.joinable())
            thread.join();
    }
    DelayedNotice(const DelayedNotice&) = delete;
    DelayedNotice& operator=(const DelayedNotice&) = delete;

    void Start(std::string line)
    {
        thread = std::thread([this, line = std::move(line)] {
            std::unique_lock<std::mutex> lock(mutex);
            // wait_for returns false only when the second passes with over still false.
            if (!changed.wait_for(lock, std::chrono::seconds(1), [this] { return over; })) {
                std::fputs(line.c_str(), stderr);
                std::fflush(stderr);
            }
        });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool over = false;
    std::thread thread;
};

}  // namespace

Output::Output() = default;

// The notice lives only while FileWriter is being constructed; its destructor stops the thread, so
// a reader that arrives after 0.3 s means nothing is printed.
Output::Output(const std::string& path, bool announceWaiting)
{
    DelayedNotice notice;
    const auto waitingForReader = [&] {
        if (announceWaiting)
            notice.Start("pelk-batch: " + path + ": waiting for a program to read from this named pipe\n");
    };
    try {
        file = std::make_unique<FileWriter>(path, FileTarget::Stream, waitingForReader);
    } catch (const FileWriteError& error) {
        throw Failure(error);
    }
}

Output::~Output() = default;

void Output::Write(std::string_view bytes)
{
    pending.append(bytes);
    // Appending alone only triggers a flush once the threshold is reached.
    Wrote();
}

void Output::Wrote()
{
    if (pending.size() >= FlushSize)
        Flush();
}

void Output::Flush()
{
    try {
        if (file)
            file->Write(pending);
        else
            WriteToDescriptor(1, pending, "<stdout>");
    } catch (const FileWriteError& error) {
        throw Failure(error);
    }
    // pending is cleared only after a successful write; a throw leaves the bytes in it.
    pending.clear();
}

void Output::Commit()
{
    // Writes the last bytes below 64 KiB before the file is put in place.
    Flush();
    try {
        if (file)
            file->Commit();
    } catch (const FileWriteError& error) {
        throw Failure(error);
    }
}

std::string Output::Abandon()
{
    return file ? file->Abandon() : std::string();
}

bool Output::WritesStraightInto(int descriptor) const
{
    // For standard output, the check covers a shell redirect such as "pelk-batch data.csv >
    // data.csv".
    return file ? file->WritesStraightInto(descriptor) : SameRegularFile(STDOUT_FILENO, descriptor);
}
