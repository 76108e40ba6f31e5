// SPDX-License-Identifier: MIT
// Times the golden table inside one process: every row of the input scored and written as
// pelk-batch's CSV line, as golden_table does, a number of times over. Built for every
// target machine with no benchmark library, so that the same work can be timed natively
// and under an emulator (node for WebAssembly), where a whole-process time would mostly
// measure the emulator's own start. bench/golden-node.sh compares the two.
//
// Usage: golden_benchmark INPUT [PASSES [OUTPUT]]
// Prints the first pass (under node it includes compiling the module's hot code) and the
// median of the later ones, in milliseconds. OUTPUT, if given, receives the first pass's
// table, to be compared with the committed expected file.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/csv/BatchCsv.h"
#include "tests/golden/GoldenInputs.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "golden_benchmark: %s\n", message.c_str());
    return 2;
}

std::string Table(const GoldenInputs& inputs, std::size_t expectedSize)
{
    std::string output;
    output.reserve(expectedSize);
    AppendHeaderRow(output, inputs.headerCells);
    for (const GoldenRow& row : inputs.rows)
        AppendResultRow(output, row.cells, ScoreCells(row.cells[1], row.cells[2], row.nartOption),
                        row.nartOption);
    return output;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
        return Fail("usage: golden_benchmark INPUT [PASSES [OUTPUT]]");
    int passes = 20;
    if (argc >= 3) {
        char* end = nullptr;
        const long value = std::strtol(argv[2], &end, 10);
        if (*argv[2] == '\0' || *end != '\0' || value < 2 || value > 10000)
            return Fail("PASSES must be a whole number from 2 to 10000");
        passes = static_cast<int>(value);
    }
    GoldenInputs inputs;
    if (const std::string error = ReadGoldenInputs(argv[1], inputs); !error.empty())
        return Fail(error);

    using Clock = std::chrono::steady_clock;
    std::vector<double> milliseconds;
    std::string first;
    for (int pass = 0; pass < passes; ++pass) {
        const Clock::time_point start = Clock::now();
        const std::string table = Table(inputs, first.size());
        const Clock::time_point stop = Clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        // Every pass must give the same bytes; this also keeps the work from being elided.
        if (pass == 0)
            first = table;
        else if (table != first)
            return Fail("pass " + std::to_string(pass + 1) + " gave another table than the first");
    }

    if (argc == 4) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(argv[3], "wb"), std::fclose);
        if (!file || std::fwrite(first.data(), 1, first.size(), file.get()) != first.size() ||
            std::fclose(file.release()) != 0)
            return Fail(std::string(argv[3]) + ": cannot write");
    }

    std::vector<double> later(milliseconds.begin() + 1, milliseconds.end());
    std::sort(later.begin(), later.end());
    const std::size_t middle = later.size() / 2;
    const double median = later.size() % 2 == 1 ? later[middle] : (later[middle - 1] + later[middle]) / 2;
    std::printf("rows %zu\npasses %d\nfirst_ms %.3f\nmedian_ms %.3f\nmin_ms %.3f\nmax_ms %.3f\n",
                inputs.rows.size(), passes, milliseconds.front(), median, later.front(), later.back());
    return 0;
}
