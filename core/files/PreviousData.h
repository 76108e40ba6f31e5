// SPDX-License-Identifier: MIT
#pragma once

// The previous-data file: the texts of the eight input fields, each followed by a blank.

#include <array>
#include <cstddef>
#include <string>

// The file's bytes for the eight field texts.
std::string FormatPreviousData(const std::array<std::string, 8>& fieldTexts);

// Reads blank-separated real numbers from a file's bytes, the way the run time reads a
// real from a text file: characters of code 32 or less separate; the end gives 0.
// A token that is not a number throws IoError ("Invalid numeric input").
class RealNumberReader {
public:
    RealNumberReader(std::string content, std::string fileName);
    double ReadReal();

private:
    std::string content;
    std::string fileName;
    std::size_t position = 0;
};
