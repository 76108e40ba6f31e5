// SPDX-License-Identifier: MIT
#include "batch/Output.h"

#include "batch/BatchError.h"
#include "core/files/FileWriter.h"

namespace {

constexpr std::size_t FlushSize = 1 << 16;

BatchError Failure(const FileWriteError& error)
{
    return BatchError(error.Path() + ": cannot write: " + error.Reason());
}

}  // namespace

Output::Output() = default;

Output::Output(const std::string& path)
{
    try {
        file = std::make_unique<FileWriter>(path, FileTarget::Stream);
    } catch (const FileWriteError& error) {
        throw Failure(error);
    }
}

Output::~Output() = default;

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
    try {
        if (file)
            file->Write(pending);
        else
            WriteToDescriptor(1, pending, "<stdout>");
    } catch (const FileWriteError& error) {
        throw Failure(error);
    }
    pending.clear();
}

void Output::Commit()
{
    Flush();
    try {
        if (file)
            file->Commit();
    } catch (const FileWriteError& error) {
        throw Failure(error);
    }
}
