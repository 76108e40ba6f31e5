// SPDX-License-Identifier: MIT
#include "core/scoring/RangeChecks.h"

namespace {

std::optional<InputRefusal> CheckScoreRange(int row, double value, RefusalKind kind)
{
    if (value >= 0.0 && value <= 50.0)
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
