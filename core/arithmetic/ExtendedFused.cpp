// SPDX-License-Identifier: MIT
// The composed expressions that the fused operations fall back on, out of line so that
// the inline code stays small.

#include "core/arithmetic/ExtendedFused.h"

double extended_detail::DoublePlusDoubleToDoubleComposed(double a, double b)
{
    return static_cast<double>(Extended(a) + b);
}

double extended_detail::ExtendedTimesExtendedToDoubleComposed(Extended a, Extended b)
{
    return static_cast<double>(a * b);
}

Extended extended_detail::MinusHalfTimesDoubleSquaredToExtendedComposed(double x)
{
    return (Extended(-0x1p-1) * x) * x;
}
