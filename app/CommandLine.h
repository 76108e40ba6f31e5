// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

// Answers --help and --version on standard output, and a usage error on standard error,
// before any window or connection to a display exists. Returns the exit status when the
// command line has been answered, nothing when the program should start. Qt's own options
// (-platform, -style, -display ...) are let through for QApplication.
std::optional<int> AnswerCommandLine(int argc, char* argv[]);
