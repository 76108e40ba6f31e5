// SPDX-License-Identifier: MIT
#pragma once

// Reading the golden table's input file: a header "option,raw,nart" and one row per case,
// option "nart" (the NART option on) or "plain"; lines starting with '#' are comments. Shared
// by golden_table and the golden benchmark, which must score exactly the same rows. Only the
// standard library: both are built for every target machine.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct GoldenRow {
    std::vector<std::string> cells;  // option, raw score text, NART error score text
    bool nartOption = false;
};

struct GoldenInputs {
    std::vector<std::string> headerCells;
    std::vector<GoldenRow> rows;
};

namespace golden_detail {

inline bool ReadAll(const char* path, std::string& content)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file)
        return false;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        content.append(buffer, count);
    return std::ferror(file.get()) == 0;
}

inline std::vector<std::string> SplitCells(std::string_view line)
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

}  // namespace golden_detail

// Reads the file at path into inputs. Returns the reason it cannot, naming the file and the
// line, or an empty text.
inline std::string ReadGoldenInputs(const char* path, GoldenInputs& inputs)
{
    std::string input;
    if (!golden_detail::ReadAll(path, input))
        return std::string(path) + ": cannot read";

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

        std::vector<std::string> cells = golden_detail::SplitCells(line);
        const std::string where = std::string(path) + ":" + std::to_string(lineNumber) + ": ";
        if (!headerSeen) {
            if (line != "option,raw,nart")
                return where + "the header must be option,raw,nart";
            headerSeen = true;
            inputs.headerCells = std::move(cells);
            continue;
        }
        if (cells.size() != 3 || (cells[0] != "nart" && cells[0] != "plain"))
            return where + "expected nart|plain,RAW,NART";
        const bool nartOption = cells[0] == "nart";
        inputs.rows.push_back({std::move(cells), nartOption});
    }
    if (!headerSeen)
        return std::string(path) + ": no header";
    return {};
}
