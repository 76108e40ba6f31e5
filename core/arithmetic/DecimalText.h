// SPDX-License-Identifier: MIT
#pragma once

// Decimal text of binary floating-point values, worked out from their exact values with
// integer arithmetic only: no C library conversion and no long double decides a digit.

#include <string>

#include "core/arithmetic/Extended.h"

// The magnitude of a finite value rounded to the given number of decimals, ties away from
// zero, with the separator before the decimals ("12.35" for 12.345 and 2 decimals; "3" for
// 2.5 and none). Negative decimals count as none.
std::string FixedDigits(ExtendedBits value, int decimals, const std::string& decimalSeparator);

// The shortest text that reads back to the same value (rounding to nearest, ties to even),
// the nearest one when several are as short, in fixed notation ("0.0625", "1234") or
// scientific ("2.608062321662885e-09", "1e+30"), whichever is shorter, fixed when they tie;
// "-" before a negative value (and -0), "inf", "-inf", "nan", "-nan" for the others.
std::string ShortestText(ExtendedBits value);
std::string ShortestText(double value);
