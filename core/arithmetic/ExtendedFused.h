// SPDX-License-Identifier: MIT
#pragma once

// Fused operations: each gives, bit for bit, what the composed expression written above it
// gives with the extended type, in one step (its intermediate result is never packed, and
// where it ends in a double the two roundings are done at once). Each is named by its
// expression, its operands and its result: DoubleMinusDoubleToExtended(a, b) takes two
// doubles and gives Extended(a) - b. The fast paths are ExtendedFusedFast.h's; where they
// decline, the composed expression itself is evaluated.

#include <cstdint>

#include "core/arithmetic/Extended.h"
#include "core/arithmetic/ExtendedFusedFast.h"

namespace extended_detail {
// Composed expressions called where the fast paths decline, out of line.
double DoublePlusDoubleToDoubleComposed(double a, double b);
double ExtendedTimesExtendedToDoubleComposed(Extended a, Extended b);
Extended MinusHalfTimesDoubleSquaredToExtendedComposed(double x);
}  // namespace extended_detail

// Of two doubles, to a double.

// double(Extended(a) + b)
PELK_ALWAYS_INLINE double DoublePlusDoubleToDouble(double a, double b)
{
    using arithmetic_detail::BitCast;
    const std::uint64_t aRaw = BitCast<std::uint64_t>(a), bRaw = BitCast<std::uint64_t>(b);
    std::uint64_t raw;
    if (!extended_detail::DoublePlusDoubleToDoubleFast(aRaw, bRaw, raw)) {
        // A zero beside a finite number leaves it exact; two zeros give -0 only when both
        // are -0. Kept inline: sums with a zero are common.
        const bool aZero = (aRaw << 1) == 0, bZero = (bRaw << 1) == 0;
        if (bZero && (aRaw >> 52 & 0x7FF) != 0x7FF)
            return aZero && !(aRaw & bRaw) ? 0.0 : a;
        if (aZero && (bRaw >> 52 & 0x7FF) != 0x7FF)
            return b;
        return extended_detail::DoublePlusDoubleToDoubleComposed(a, b);
    }
    return BitCast<double>(raw);
}

// double(Extended(a) - b); a - b is a + -b for every number (the general routine keeps a
// NaN's sign).
PELK_ALWAYS_INLINE double DoubleMinusDoubleToDouble(double a, double b)
{
    using arithmetic_detail::BitCast;
    std::uint64_t raw;
    if (extended_detail::DoublePlusDoubleToDoubleFast(BitCast<std::uint64_t>(a),
                                                      BitCast<std::uint64_t>(b) ^ extended_detail::TopBit, raw))
        return BitCast<double>(raw);
    return static_cast<double>(Extended(a) - b);
}

// double(Extended(0.5) * a + b); half of a is a double too while a is normal above the
// lowest binade.
PELK_ALWAYS_INLINE double HalfTimesDoublePlusDoubleToDouble(double a, double b)
{
    using arithmetic_detail::BitCast;
    const std::uint64_t aRaw = BitCast<std::uint64_t>(a);
    std::uint64_t raw;
    if (((aRaw >> 52) & 0x7FF) - 2 < 0x7FD &&
        extended_detail::DoublePlusDoubleToDoubleFast(aRaw - (std::uint64_t{1} << 52), BitCast<std::uint64_t>(b), raw))
        return BitCast<double>(raw);
    return static_cast<double>(Extended(0x1p-1) * a + b);
}

// Of two doubles, to the extended type.

// Extended(a) + b
PELK_ALWAYS_INLINE Extended DoublePlusDoubleToExtended(double a, double b)
{
    using arithmetic_detail::BitCast;
    ExtendedBits result;
    if (extended_detail::DoublePlusDoubleToExtendedFast(BitCast<std::uint64_t>(a), BitCast<std::uint64_t>(b), result))
        return Extended::FromBits(result);
    return Extended(a) + b;
}

// Extended(a) - b; a - b is a + -b for every number (the general routine keeps a NaN's sign).
PELK_ALWAYS_INLINE Extended DoubleMinusDoubleToExtended(double a, double b)
{
    using arithmetic_detail::BitCast;
    ExtendedBits result;
    if (extended_detail::DoublePlusDoubleToExtendedFast(BitCast<std::uint64_t>(a),
                                                        BitCast<std::uint64_t>(b) ^ extended_detail::TopBit, result))
        return Extended::FromBits(result);
    return Extended(a) - b;
}

// Extended(4) * a - b; 4 * a is a double too while a is normal and 4 * a finite.
PELK_ALWAYS_INLINE Extended FourTimesDoubleMinusDoubleToExtended(double a, double b)
{
    using arithmetic_detail::BitCast;
    const std::uint64_t aRaw = BitCast<std::uint64_t>(a);
    ExtendedBits result;
    if (((aRaw >> 52) & 0x7FF) - 1 < 0x7FC &&
        extended_detail::DoublePlusDoubleToExtendedFast(aRaw + (std::uint64_t{2} << 52),
                                                        BitCast<std::uint64_t>(b) ^ extended_detail::TopBit, result))
        return Extended::FromBits(result);
    return Extended(4) * a - b;
}

// Of a double, to the extended type.

// (Extended(-0.5) * x) * x
PELK_ALWAYS_INLINE Extended MinusHalfTimesDoubleSquaredToExtended(double x)
{
    const std::uint64_t raw = arithmetic_detail::BitCast<std::uint64_t>(x);
    ExtendedBits result;
    if (extended_detail::MinusHalfTimesDoubleSquaredToExtendedFast(raw, result))
        return Extended::FromBits(result);
    if ((raw << 1) == 0)  // (-0.5 * ±0) * ±0 is -0 either way
        return Extended::FromBits(ExtendedBits{0, extended_detail::SignMask});
    return extended_detail::MinusHalfTimesDoubleSquaredToExtendedComposed(x);
}

// Of two extended values, to a double.

// double(a + b)
PELK_ALWAYS_INLINE double ExtendedPlusExtendedToDouble(Extended a, Extended b)
{
    std::uint64_t raw;
    if (extended_detail::ExtendedPlusExtendedToDoubleFast(a.Bits(), b.Bits(), 0, raw))
        return arithmetic_detail::BitCast<double>(raw);
    return static_cast<double>(a + b);
}

// double((a + b) * Extended(0.5))
PELK_ALWAYS_INLINE double ExtendedPlusExtendedTimesHalfToDouble(Extended a, Extended b)
{
    std::uint64_t raw;
    if (extended_detail::ExtendedPlusExtendedToDoubleFast(a.Bits(), b.Bits(), 1, raw))
        return arithmetic_detail::BitCast<double>(raw);
    return static_cast<double>((a + b) * Extended(0x1p-1));
}

// double(a * b)
PELK_ALWAYS_INLINE double ExtendedTimesExtendedToDouble(Extended a, Extended b)
{
    std::uint64_t raw;
    if (extended_detail::ExtendedTimesExtendedToDoubleFast(a.Bits(), b.Bits(), raw))
        return arithmetic_detail::BitCast<double>(raw);
    return extended_detail::ExtendedTimesExtendedToDoubleComposed(a, b);
}

// Of an extended value and an integer, to the extended type.

// a / Extended(count); by a power of two only the exponent moves, while the quotient
// stays normal.
PELK_ALWAYS_INLINE Extended ExtendedOverIntToExtended(Extended a, int count)
{
    ExtendedBits bits = a.Bits();
    if (count > 0 && (count & (count - 1)) == 0 && extended_detail::IsNormal(bits)) {
        const int biased =
            (bits.SignExponent & 0x7FFF) - (63 - extended_detail::LeadingZeros(static_cast<std::uint64_t>(count)));
        if (biased >= 1) {
            bits.SignExponent = static_cast<std::uint16_t>((bits.SignExponent & extended_detail::SignMask) | biased);
            return Extended::FromBits(bits);
        }
    }
    return a / Extended(count);
}

// a / Extended(3)
PELK_ALWAYS_INLINE Extended ExtendedOverThreeToExtended(Extended a)
{
    ExtendedBits result;
    if (extended_detail::ExtendedOverThreeToExtendedFast(a.Bits(), result))
        return Extended::FromBits(result);
    return a / Extended(3);
}
