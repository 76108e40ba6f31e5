// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The folder of a Windows-style executable path: the text before the last backslash
// that precedes the first ".exe" (any case); empty when there is none.
std::string GetProgramFolder(const std::string& executablePath);
