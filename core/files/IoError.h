// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

// The one exception type for file and printer failures. Its message is meant for the
// user: it names the file (or printer) and the system's reason.
class IoError : public std::runtime_error {
public:
    explicit IoError(const std::string& message) : std::runtime_error(message) {}
};
