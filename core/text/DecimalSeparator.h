// SPDX-License-Identifier: MIT
#pragma once

// The decimal separator of reports and messages, decided once for the desktop program and
// pelk-batch from the separator of the user's locale.

#include <string>
#include <string_view>

// The locale's separator (UTF-8) in Windows-1252, or the point when the code page cannot
// write it (the Arabic decimal separator U+066B, for instance) or there is none.
std::string ReportDecimalSeparator(std::string_view localeSeparator);
