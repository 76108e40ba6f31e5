// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "core/arithmetic/WideWords.h"

// The x87 memory layout of an extended value.
struct ExtendedBits {
    std::uint64_t Significand = 0;   // explicit leading bit
    std::uint16_t SignExponent = 0;  // sign in bit 15, exponent biased by 16383
};

inline bool operator==(ExtendedBits a, ExtendedBits b)
{
    return a.Significand == b.Significand && a.SignExponent == b.SignExponent;
}

// The layout's constants, for the arithmetic room's own files; the type's internals are
// built on the room's wide words.
namespace extended_detail {

using namespace arithmetic_detail;

constexpr int ExponentBias = 16383;
constexpr int MinimumExponent = -16382;  // of a normal extended value
constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;
constexpr std::uint64_t QuietBit = std::uint64_t{1} << 62;
constexpr std::uint16_t MaximumBiasedExponent = 0x7FFF;
constexpr std::uint16_t SignMask = 0x8000;

}  // namespace extended_detail
