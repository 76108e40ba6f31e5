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
#include <string_view>
#include <vector>

#include "core/csv/BatchCsv.h"

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool ReadAll(const char* path, std::string& content)
{
    File file(std::fopen(path, "rb"), std::fclose);
    if (!file)
        return false;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        content.append(buffer, count);
    return std::ferror(file.get()) == 0;
}

std::vector<std::string> SplitCells(std::string_view line)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        cells.emplace_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return cells;
        start = comma + 1;
    }
}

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
    std::string input;
    if (!ReadAll(argv[1], input))
        return Fail(std::string(argv[1]) + ": cannot read");

    std::string output;
    bool headerSeen = false;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        std::string_view line(input.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;

        const std::vector<std::string> cells = SplitCells(line);
        const std::string where = std::string(argv[1]) + ":" + std::to_string(lineNumber) + ": ";
        if (!headerSeen) {
            if (line != "option,raw,nart")
                return Fail(where + "the header must be option,raw,nart");
            headerSeen = true;
            AppendHeaderRow(output, cells);
            continue;
        }
        if (cells.size() != 3 || (cells[0] != "nart" && cells[0] != "plain"))
            return Fail(where + "expected nart|plain,RAW,NART");

        const bool nartOption = cells[0] == "nart";
        AppendResultRow(output, cells, ScoreCells(cells[1], cells[2], nartOption), nartOption);
    }
    if (!headerSeen)
        return Fail(std::string(argv[1]) + ": no header");

    File file(std::fopen(argv[2], "wb"), std::fclose);
    if (!file || std::fwrite(output.data(), 1, output.size(), file.get()) != output.size() ||
        std::fclose(file.release()) != 0)
        return Fail(std::string(argv[2]) + ": cannot write");
    return 0;
}
