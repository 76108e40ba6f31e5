// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// The x87 memory layout of an extended value.
struct ExtendedBits {
    std::uint64_t Significand = 0;   // explicit leading bit
    std::uint16_t SignExponent = 0;  // sign in bit 15, exponent biased by 16383
};

inline bool operator==(ExtendedBits a, ExtendedBits b)
{
    return a.Significand == b.Significand && a.SignExponent == b.SignExponent;
}
