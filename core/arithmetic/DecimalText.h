// SPDX-License-Identifier: MIT
#pragma once

// Decimal text of binary floating-point values, worked out from their exact values with
// integer arithmetic only: no C library conversion and no long double decides a digit.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/arithmetic/ExtendedBits.h"

// The magnitude of a finite value rounded to the given number of decimals, ties away from
// zero, with the separator before the decimals ("12.35" for 12.345 and 2 decimals; "3" for
// 2.5 and none). Negative decimals count as none.
std::string FixedDigits(ExtendedBits value, int decimals, const std::string& decimalSeparator);

// The shortest text that reads back to the same value (rounding to nearest, ties to even),
// the nearest one when several are as short, in fixed notation ("0.0625", "1234") or
// scientific ("2.608062321662885e-09", "1e+30"), whichever is shorter, fixed when they tie;
// "-" before a negative value (and -0), "inf", "-inf", "nan", "-nan" for the others.
//
// The Write forms put the text at the start of a buffer of at least ShortestTextCapacity
// characters, which they may use whole (no terminating NUL), and return the end of the
// text. They allocate nothing, but for the rare value whose digits the exact method must
// decide.
constexpr std::size_t ShortestTextCapacity = 32;
char* WriteShortestText(double value, char* buffer);
char* WriteShortestText(ExtendedBits value, char* buffer);
std::string ShortestText(double value);
std::string ShortestText(ExtendedBits value);

namespace decimal_text_detail {

// The same texts by the exact big-number methods alone, which the fast ones fall back on
// where their error bound cannot decide (for tests and the table generator, as what follows).
std::string ShortestTextExact(double value);
std::string ShortestTextExact(ExtendedBits value);
std::string FixedDigitsExact(ExtendedBits value, int decimals, const std::string& decimalSeparator);
// Whether the fast method decides the shortest digits alone, without the exact one.
bool ProductMethodDecides(double value);
bool ProductMethodDecides(ExtendedBits value);

// floor(log10(2^q)), floor(log10(3/4 * 2^q)) and floor(log2(10^e)) for every exponent of the
// two types (the table generator proves them over that range).
constexpr int FloorLog10Pow2(int q)
{
    return static_cast<int>((static_cast<std::int64_t>(q) * 661971961083LL) >> 41);
}
constexpr int FloorLog10ThreeQuartersPow2(int q)
{
    return static_cast<int>((static_cast<std::int64_t>(q) * 661971961083LL - 274743187321LL) >> 41);
}
constexpr int FloorLog2Pow10(int e)
{
    return static_cast<int>((static_cast<std::int64_t>(e) * 913124641741LL) >> 38);
}

// 10^e as Significand * 2^BinaryExponent, the significand of 126 bits (2^125 <= it < 2^126,
// High and Low words) rounded up: never below 10^e, and above it by less than
// MaximumExcess units of its last place (exactly 10^e where Exact).
struct PowerOfTen {
    std::uint64_t High = 0;
    std::uint64_t Low = 0;
    int BinaryExponent = 0;
    bool Exact = false;
};
constexpr int MaximumExcess = 5;
// Defined for every power that a double or an extended value needs: the doubles' range
// straight from a table, the rest as the product of two entries.
PowerOfTen PowerOfTenUpward(int e);

}  // namespace decimal_text_detail
