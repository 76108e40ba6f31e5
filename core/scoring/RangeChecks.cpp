// SPDX-License-Identifier: MIT
#include "core/scoring/RangeChecks.h"

#include <string_view>

#include "core/scoring/NumberFormat.h"

namespace {

// The sentence is only read when the check fails: a score in range costs no allocation.
RangeCheck CheckScoreRange(const std::string& caption, double value,
                           const std::string& decimalSeparator, std::string_view sentence)
{
    RangeCheck check;
    if (value >= 0.0 && value <= 50.0)
        return check;
    check.Passed = false;
    check.Warning = "INPUT ERROR\r(  " + caption + "  " + FormatFixed(value, 3, 3, decimalSeparator) +
                    "  )" + "\r";
    check.Warning += sentence;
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
