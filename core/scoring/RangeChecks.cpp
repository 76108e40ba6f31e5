// SPDX-License-Identifier: MIT
#include "core/scoring/RangeChecks.h"

#include "core/arithmetic/Extended.h"

namespace {

std::optional<InputRefusal> CheckScoreRange(int row, double value, RefusalKind kind)
{
    // Compared in the program's own arithmetic: a processor flag that reads subnormals as
    // zero must not let a negative score below the double range pass.
    if (Extended(value) >= Extended(0) && Extended(value) <= Extended(50))
        return std::nullopt;
    InputRefusal refusal;
    refusal.Row = row;
    refusal.Kind = kind;
    refusal.Value = value;
    return refusal;
}

}  // namespace

std::optional<InputRefusal> CheckRawScoreRange(int row, double value)
{
    return CheckScoreRange(row, value, RefusalKind::RawScoreOutOfRange);
}

std::optional<InputRefusal> CheckNartScoreRange(int row, double value)
{
    return CheckScoreRange(row, value, RefusalKind::NartScoreOutOfRange);
}
