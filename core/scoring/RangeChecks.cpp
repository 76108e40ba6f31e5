// SPDX-License-Identifier: MIT
#include "core/scoring/RangeChecks.h"

#include "core/scoring/NumberFormat.h"

namespace {

RangeCheck CheckScoreRange(const std::string& caption, double value,
                           const std::string& decimalSeparator, const std::string& sentence)
{
    RangeCheck check;
    // Compared in the program's own arithmetic: a processor flag that reads subnormals as
    // zero must not let a negative score below the double range pass.
    if (Extended(value) >= Extended(0) && Extended(value) <= Extended(50))
        return check;
    check.Passed = false;
    check.Warning = "INPUT ERROR\r(  " + caption + "  " + FormatFixed(value, 3, 3, decimalSeparator) +
                    "  )" + "\r" + sentence;
    return check;
}

}  // namespace

RangeCheck CheckRawScoreRange(const std::string& caption, double value,
                              const std::string& decimalSeparator)
{
    return CheckScoreRange(caption, value, decimalSeparator,
                           "Raw PELK scores cannot be negative and cannot exceed 50 ");
}

RangeCheck CheckNartScoreRange(const std::string& caption, double value,
                               const std::string& decimalSeparator)
{
    return CheckScoreRange(caption, value, decimalSeparator,
                           "NART error scores cannot be negative and cannot exceed 50 ");
}
