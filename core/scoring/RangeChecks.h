// SPDX-License-Identifier: MIT
#pragma once

// The range checks of the raw score and the NART error score (0 to 50, both included).

#include <string>

struct RangeCheck {
    bool Passed = true;
    std::string Warning;  // the warning box's text when !Passed
};

RangeCheck CheckRawScoreRange(const std::string& caption, double value,
                              const std::string& decimalSeparator = ".");
RangeCheck CheckNartScoreRange(const std::string& caption, double value,
                               const std::string& decimalSeparator = ".");
