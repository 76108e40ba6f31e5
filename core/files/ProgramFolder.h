// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The folder of a Windows-style executable path: the text before the last backslash
// that precedes the first ".exe" (any case); empty when there is none. Kept and tested as
// the original layout's rule for the data file's folder; nothing in this program calls it,
// since on Linux the data file lives in the per-user data folder (ui/PreviousDataFile).
std::string GetProgramFolder(const std::string& executablePath);
