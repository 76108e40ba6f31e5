// SPDX-License-Identifier: MIT
// The CSV reader against libcsv, read as pelk-batch read with it before it had its own
// reader: the same bytes give the same records (cells, their count, the line each starts
// on) and the same message where the input is malformed, however the bytes are cut into
// pieces. The first byte chooses the pieces and how many cells a record holds.
//
// Where the two are meant to differ: a UTF-16 byte-order mark is refused with its own
// message, and a Ctrl-Z alone on the last line ends the input (libcsv is given the input
// without it).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/csv/BatchError.h"
#include "core/csv/CsvReader.h"
#include "fuzz/LibcsvReader.h"

namespace {

struct Record {
    std::size_t cellCount = 0;
    std::vector<std::string> cells;
    long line = 0;
    bool operator==(const Record&) const = default;
};

struct Reading {
    std::vector<Record> records;
    std::optional<std::string> error;
};

Reading ReadWithLibcsv(std::string input, std::size_t holdLimit)
{
    Reading reading;
    std::FILE* file = fmemopen(input.data(), input.size(), "rb");
    if (input.empty())
        file = std::fopen("/dev/null", "rb");
    if (file == nullptr)
        std::abort();
    try {
        LibcsvReader reader(file, "<fuzz>");
        LibcsvRecord record;
        while (reader.Next(record)) {
            Record kept{record.FieldCount, {}, record.Line};
            for (std::size_t i = 0; i < record.FieldCount && i < holdLimit; ++i)
                kept.cells.push_back(record.Fields[i]);
            reading.records.push_back(kept);
        }
    } catch (const BatchError& error) {
        reading.error = error.what();
    }
    std::fclose(file);
    return reading;
}

// Fed in pieces whose sizes come from the seed; the header (the first record) is held
// whole, the records after it up to holdLimit cells, as pelk-batch reads its rows.
Reading ReadWithOurs(std::string_view input, std::uint8_t seed, std::size_t holdLimit)
{
    Reading reading;
    CsvReader reader("<fuzz>");
    CsvRecord record;
    const auto take = [&] {
        while (reader.Next(record)) {
            Record kept{record.CellCount(), {}, record.Line()};
            for (std::size_t i = 0; i < record.HeldCount(); ++i)
                kept.cells.emplace_back(record.Cell(i));
            reading.records.push_back(kept);
            reader.HoldAtMost(holdLimit);
        }
    };
    std::uint32_t state = seed * 2654435761u + 1;
    try {
        while (!input.empty()) {
            state = state * 1103515245u + 12345u;
            const std::size_t size = seed & 0x80 ? 1 + (state >> 16) % 7 : 1 + (state >> 16) % 4096;
            // A copy of each piece, so that reading past it is caught.
            const std::string piece(input.substr(0, size));
            input.remove_prefix(piece.size());
            reader.Feed(piece);
            take();
        }
        reader.Finish();
        take();
    } catch (const BatchError& error) {
        reading.error = error.what();
    }
    return reading;
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t seed = data[0];
    const std::size_t holdLimit = (seed & 0x70) == 0x70 ? SIZE_MAX : (seed >> 4) & 7;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    const Reading ours = ReadWithOurs(input, seed, holdLimit);
    if (input.size() >= 2 && (input.compare(0, 2, "\xFF\xFE") == 0 || input.compare(0, 2, "\xFE\xFF") == 0)) {
        if (!ours.records.empty() || !ours.error || ours.error->find("<fuzz>: UTF-16 text is not read") != 0)
            std::abort();
        return 0;
    }

    std::string reference = input;
    const std::size_t bomLength = input.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (!reference.empty() && reference.back() == '\x1A' &&
        (reference.size() == bomLength + 1 || IsLineBreak(reference[reference.size() - 2])))
        reference.pop_back();
    Reading expected = ReadWithLibcsv(reference, holdLimit);
    // The header is held whole by both.
    if (!expected.records.empty())
        expected.records.front() = ReadWithLibcsv(reference, SIZE_MAX).records.front();

    if (ours.records != expected.records || ours.error != expected.error)
        std::abort();
    return 0;
}
