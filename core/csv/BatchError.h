// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

// A failure that ends a batch run with exit status 2: a usage error, a missing column, a
// malformed CSV, an unreadable input or an unwritable output. The message names the file
// (and the line, where there is one).
class BatchError : public std::runtime_error {
public:
    explicit BatchError(const std::string& message) : std::runtime_error(message) {}
};

// What a run that runs out of memory ends with (also with exit status 2).
inline constexpr const char* OutOfMemoryText = "out of memory";
