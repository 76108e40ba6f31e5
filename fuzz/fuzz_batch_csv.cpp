// SPDX-License-Identifier: MIT
// The whole road of pelk-batch from CSV bytes to its output, with the options taken from
// the first byte. A run ends with a status or a BatchError, nothing else; and CSV output
// is itself well-formed CSV with the same number of cells on every line.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "batch/Batch.h"
#include "batch/BatchError.h"
#include "batch/Output.h"
#include "core/csv/CsvReader.h"

namespace {

std::FILE* diagnostics = nullptr;

// Standard output goes to a file in memory, emptied for each input.
void ResetStandardOutput()
{
    static const int memory = [] {
        const int descriptor = memfd_create("pelk-batch-output", 0);
        if (descriptor < 0 || dup2(descriptor, 1) < 0)
            std::abort();
        return descriptor;
    }();
    (void)memory;
    if (ftruncate(1, 0) != 0 || lseek(1, 0, SEEK_SET) != 0)
        std::abort();
}

std::string StandardOutput()
{
    std::string bytes;
    char chunk[65536];
    for (off_t offset = 0;;) {
        const ssize_t count = pread(1, chunk, sizeof chunk, offset);
        if (count <= 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(count));
        offset += count;
    }
    return bytes;
}

void CheckCsvShape(const std::string& bytes)
{
    // A header cell may begin with what reads as a UTF-16 byte-order mark: not CSV to read back.
    if (bytes.empty() || bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)
        return;
    CsvReader reader("<output>");
    CsvRecord record;
    std::size_t width = 0;
    const auto check = [&] {
        while (reader.Next(record)) {
            if (width == 0)
                width = record.CellCount();
            if (record.CellCount() == 0 || record.CellCount() != width)
                std::abort();
        }
    };
    reader.Feed(bytes);
    check();
    reader.Finish();
    check();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    diagnostics = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    BatchOptions options;
    options.NartOption = (data[0] & 1) == 0;
    options.Format = (data[0] & 2) == 0 ? OutputFormat::Csv : OutputFormat::Report;
    options.DecimalSeparator = (data[0] & 4) == 0 ? "." : ",";

    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::FILE* file = fmemopen(input.data(), input.size(), "rb");
    if (file == nullptr)
        std::abort();
    ResetStandardOutput();
    int status = -1;
    try {
        Output output;
        status = RunBatch(file, "<fuzz>", output, options, diagnostics);
        output.Commit();
    } catch (const BatchError&) {
    }
    std::fclose(file);
    if (status != -1 && status != 0 && status != 1)
        std::abort();
    if (status != -1 && options.Format == OutputFormat::Csv)
        CheckCsvShape(StandardOutput());
    return 0;
}
