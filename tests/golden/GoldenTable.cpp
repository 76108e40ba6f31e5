// SPDX-License-Identifier: MIT
// Scores a fixed list of inputs with the core routines and writes, for each, the CSV line
// that pelk-batch writes: the input cells, then the result columns. Built for every target
// machine, so their outputs can be compared byte for byte.
//
// Usage: golden_table INPUT OUTPUT
// INPUT is a header "option,raw,nart" and one row per case; option is "nart" (the NART
// option on) or "plain". Lines starting with '#' are comments.
// Only the standard library and the core: no CSV library, no Qt.

#include <cstdio>
#include <memory>
#include <string>

#include "core/csv/BatchCsv.h"
#include "tests/golden/GoldenInputs.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "golden_table: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage: golden_table INPUT OUTPUT");
    GoldenInputs inputs;
    if (const std::string error = ReadGoldenInputs(argv[1], inputs); !error.empty())
        return Fail(error);

    std::string output;
    AppendHeaderRow(output, inputs.headerCells);
    for (const GoldenRow& row : inputs.rows)
        AppendResultRow(output, row.cells, ScoreCells(row.cells[1], row.cells[2], row.nartOption),
                        row.nartOption);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(argv[2], "wb"), std::fclose);
    if (!file || std::fwrite(output.data(), 1, output.size(), file.get()) != output.size() ||
        std::fclose(file.release()) != 0)
        return Fail(std::string(argv[2]) + ": cannot write");
    return 0;
}
