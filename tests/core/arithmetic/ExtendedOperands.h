// SPDX-License-Identifier: MIT
#pragma once

// What the tests of the extended type share: its values written as bits, and operands that
// stress rounding.

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/arithmetic/Extended.h"

namespace extended_test {

inline ExtendedBits Bits(std::uint64_t significand, int signExponent)
{
    return ExtendedBits{significand, static_cast<std::uint16_t>(signExponent)};
}

inline std::string Hex(ExtendedBits b)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", b.SignExponent, static_cast<unsigned long long>(b.Significand));
    return text;
}

// Operands that stress rounding: random bits, exponent gaps around 64 and 65 bits,
// near-equal values (cancellation), exact ties, values around the double rounding
// boundary, the extremes of both ranges, and every kind of value that is no number: quiet
// and signalling NaNs and the encodings the x87 refuses (pseudo-NaN, pseudo-infinity,
// unnormals, a zero significand under a nonzero exponent), and pseudo-denormals.
inline std::vector<ExtendedBits> Operands(std::mt19937_64& random)
{
    std::vector<ExtendedBits> operands;
    const std::uint64_t top = std::uint64_t{1} << 63;
    auto add = [&](std::uint64_t significand, int exponent) {
        operands.push_back(Bits(significand, exponent));
        operands.push_back(Bits(significand, exponent | 0x8000));
    };
    for (std::uint64_t significand : {top, top + 1, ~std::uint64_t{0}, top | (std::uint64_t{1} << 10),
                                      top | (std::uint64_t{1} << 10) | 1, top | 0x3FF, top | 0x400, top | 0x7FF}) {
        for (int exponent : {0x3FFF, 0x3FFF + 64, 0x3FFF + 65, 0x3FFF - 64, 0x3FFF - 65, 0x3FFF + 1, 1, 2, 0x7FFE,
                             0x7FFD, 0x3FFF - 1022, 0x3FFF - 1023, 0x3FFF - 1074, 0x3FFF - 1075, 0x3FFF + 1023,
                             0x3FFF + 1024, 0x1FFF, 0x5FFF})
            add(significand, exponent);
    }
    add(0, 0);
    add(1, 0);
    add(top - 1, 0);
    add(12345, 0);
    add(top, 0);      // pseudo-denormals: the leading bit set under exponent 0
    add(top | 7, 0);
    add(top, 0x7FFF);  // infinity
    for (std::uint64_t significand : {top | 1, top | 2, top | (std::uint64_t{1} << 62), ~std::uint64_t{0}, top | 0x800,
                                      top | (std::uint64_t{3} << 61)})
        add(significand, 0x7FFF);  // signalling and quiet NaNs
    add(0, 0x7FFF);                      // pseudo-infinity
    add(0x4000000000000001u, 0x7FFF);    // pseudo-NaNs
    add(1, 0x7FFF);
    add(0x4000000000000000u, 0x3FFF);    // unnormals
    add(0x7FFFFFFFFFFFFFFFu, 1);
    add(0, 0x3FFF);                      // a zero significand under a nonzero exponent
    for (int i = 0; i < 300; ++i) {
        const std::uint64_t significand = random() | top;
        const int exponent = 0x3FFF + static_cast<int>(random() % 160) - 80;
        add(significand, exponent);
        add(significand, exponent + 64);  // a gap of exactly 64
        add(significand, exponent - 65);  // and of 65
        add(significand ^ 1, exponent);   // cancellation down to the last bit
        add((significand & ~std::uint64_t{0xFFF}) | 0x400, exponent);  // a double tie
    }
    return operands;
}

}  // namespace extended_test

// How a failed comparison shows an extended value.
inline void PrintTo(ExtendedBits bits, std::ostream* os) { *os << extended_test::Hex(bits); }
