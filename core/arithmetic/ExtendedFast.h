// SPDX-License-Identifier: MIT
#pragma once

// The extended type's fast paths, inline: normal operands whose result is normal (and
// zeros beside them), the common case, in a few integer steps. Each answers false where it
// leaves the operation to its general routine (Extended.cpp), which covers every operand
// and result and which the fast paths are tested against. Private to the arithmetic room.

#include <cstdint>

#include "core/arithmetic/ExtendedBits.h"

namespace extended_detail {

// The general routines: every operand, every result.
ExtendedBits AddGeneral(ExtendedBits a, ExtendedBits b, bool negateB);
ExtendedBits MultiplyGeneral(ExtendedBits a, ExtendedBits b);
ExtendedBits DivideGeneral(ExtendedBits a, ExtendedBits b);
ExtendedBits FromDoubleGeneral(std::uint64_t raw);
std::uint64_t ToDoubleGeneral(ExtendedBits value);
bool EqualGeneral(ExtendedBits a, ExtendedBits b);
bool LessGeneral(ExtendedBits a, ExtendedBits b);

// Both operands normal (biased exponent 1..0x7FFE with the leading bit set).
PELK_ALWAYS_INLINE bool BothNormal(ExtendedBits a, ExtendedBits b)
{
    const unsigned aBiased = a.SignExponent & 0x7FFFu, bBiased = b.SignExponent & 0x7FFFu;
    return ((a.Significand & b.Significand) >> 63) != 0 && aBiased - 1 < 0x7FFEu && bBiased - 1 < 0x7FFEu;
}

PELK_ALWAYS_INLINE bool IsNormal(ExtendedBits value)
{
    return (value.Significand >> 63) != 0 && (value.SignExponent & 0x7FFFu) - 1 < 0x7FFEu;
}

PELK_ALWAYS_INLINE bool IsZero(ExtendedBits value)
{
    return (value.SignExponent & 0x7FFF) == 0 && value.Significand == 0;
}

// Rounds high + low / 2^64 (high normalised) to 64 bits, to nearest, ties to even; a carry
// out of the 64 bits moves into the biased exponent.
PELK_ALWAYS_INLINE void RoundTo64Bits(int& biased, std::uint64_t& high, std::uint64_t low)
{
    high += (low >> 63) & (static_cast<std::uint64_t>((low << 1) != 0) | (high & 1));
    if (high == 0) {
        high = TopBit;
        ++biased;
    }
}

// The 128-bit product of two normalised significands, shifted left by one where its top bit
// is clear so that it is normalised; returns that shift, 0 or 1.
PELK_ALWAYS_INLINE unsigned MultiplyNormalised(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low)
{
    Multiply(a, b, high, low);
    const unsigned normalise = static_cast<unsigned>(high >> 63) ^ 1u;
    high = (high << normalise) | ((low >> 63) & normalise);
    low <<= normalise;
    return normalise;
}

// Rounds high + low / 2^64 (high normalised) to nearest, ties to even, and packs it with
// the biased exponent; false when the result is not a normal value.
PELK_ALWAYS_INLINE bool RoundAndPack(std::uint16_t sign, int biased, std::uint64_t high, std::uint64_t low, ExtendedBits& result)
{
    RoundTo64Bits(biased, high, low);
    if (static_cast<unsigned>(biased - 1) >= 0x7FFEu)
        return false;
    result = ExtendedBits{high, static_cast<std::uint16_t>(sign | biased)};
    return true;
}

// The sum of two normal extended values: Finish(sign, biased, high, low) rounds and packs
// high + low / 2^64 (high normalised); Exact(a) gives a sum that is operand a.
template <class Finish, class Exact>
PELK_ALWAYS_INLINE bool AddWith(ExtendedBits a, ExtendedBits b, Finish finish, Exact exact)
{
    int aBiased = a.SignExponent & 0x7FFF, bBiased = b.SignExponent & 0x7FFF;
    if (bBiased > aBiased || (bBiased == aBiased && b.Significand > a.Significand)) {
        const ExtendedBits swap = a;
        a = b;
        b = swap;
        const int swapBiased = aBiased;
        aBiased = bBiased;
        bBiased = swapBiased;
    }
    const unsigned shift = static_cast<unsigned>(aBiased - bBiased);
    if (shift > 63) {
        // b below a quarter of a's last unit (and below half the unit under a power of two):
        // the sum rounds to a, whichever the signs.
        if (shift < 66)
            return false;
        return exact(a);
    }
    // b aligned to a: bHigh + bLow / 2^64, exact.
    const std::uint64_t bHigh = b.Significand >> shift;
    const std::uint64_t bLow = (b.Significand << 1) << (63 - shift);
    const std::uint16_t sign = a.SignExponent & SignMask;
    if (((a.SignExponent ^ b.SignExponent) & SignMask) == 0) {
        std::uint64_t high = a.Significand + bHigh;
        std::uint64_t low = bLow;
        if (high < bHigh) {  // carry: one bit more, the bit shifted out kept sticky
            low = (low >> 1) | (high << 63) | (low & 1);
            high = (high >> 1) | TopBit;
            ++aBiased;
        }
        return finish(sign, aBiased, high, low);
    }
    std::uint64_t high = a.Significand - bHigh - (bLow != 0 ? 1 : 0);
    std::uint64_t low = 0 - bLow;
    if (high == 0)
        return false;  // cancellation down to the low word, or to zero
    const int normalise = LeadingZeros(high);
    high = (high << normalise) | ((low >> 1) >> (63 - normalise));
    low <<= normalise;
    return finish(sign, aBiased - normalise, high, low);
}

// The fast paths: normal operands whose result is normal, and zeros beside normal
// operands; false leaves it to the general routine.
PELK_ALWAYS_INLINE bool AddFast(ExtendedBits a, ExtendedBits b, ExtendedBits& result)
{
    if (!BothNormal(a, b)) {
        // With a zero the other operand is the sum, exactly; of two zeros -0 only when both are.
        if (IsZero(b) && (IsNormal(a) || IsZero(a))) {
            result = a;
            if (a.Significand == 0)
                result.SignExponent &= b.SignExponent;
            return true;
        }
        if (IsZero(a) && IsNormal(b)) {
            result = b;
            return true;
        }
        return false;
    }
    return AddWith(
        a, b,
        [&result](std::uint16_t sign, int biased, std::uint64_t high, std::uint64_t low) {
            return RoundAndPack(sign, biased, high, low, result);
        },
        [&result](ExtendedBits exact) {
            result = exact;
            return true;
        });
}

PELK_ALWAYS_INLINE bool MultiplyFast(ExtendedBits a, ExtendedBits b, ExtendedBits& result)
{
    if (!BothNormal(a, b)) {
        if ((IsZero(a) && (IsNormal(b) || IsZero(b))) || (IsZero(b) && IsNormal(a))) {
            result = ExtendedBits{0, static_cast<std::uint16_t>((a.SignExponent ^ b.SignExponent) & SignMask)};
            return true;
        }
        return false;
    }
    if (a.Significand == TopBit || b.Significand == TopBit) {  // a power of two (0.5, 4): exact
        const int biased = (a.SignExponent & 0x7FFF) + (b.SignExponent & 0x7FFF) - ExponentBias;
        if (static_cast<unsigned>(biased - 1) >= 0x7FFEu)
            return false;
        result = ExtendedBits{a.Significand == TopBit ? b.Significand : a.Significand,
                              static_cast<std::uint16_t>(((a.SignExponent ^ b.SignExponent) & SignMask) | biased)};
        return true;
    }
    std::uint64_t high, low;
    const unsigned normalise = MultiplyNormalised(a.Significand, b.Significand, high, low);
    const int biased = (a.SignExponent & 0x7FFF) + (b.SignExponent & 0x7FFF) - ExponentBias + 1 -
                       static_cast<int>(normalise);
    return RoundAndPack((a.SignExponent ^ b.SignExponent) & SignMask, biased, high, low, result);
}

// Comparisons of normal values and zeros; false leaves it to the general routine.
PELK_ALWAYS_INLINE bool CompareFast(ExtendedBits a, ExtendedBits b, bool& less, bool& equal)
{
    if (!((IsNormal(a) || IsZero(a)) && (IsNormal(b) || IsZero(b))))
        return false;
    const bool aNegative = (a.SignExponent & SignMask) && a.Significand != 0;
    const bool bNegative = (b.SignExponent & SignMask) && b.Significand != 0;
    const unsigned aBiased = a.SignExponent & 0x7FFFu, bBiased = b.SignExponent & 0x7FFFu;
    equal = aNegative == bNegative && aBiased == bBiased && a.Significand == b.Significand;
    if (aNegative != bNegative) {
        less = aNegative;
        return true;
    }
    const bool magnitudeLess = aBiased < bBiased || (aBiased == bBiased && a.Significand < b.Significand);
    less = aNegative ? !magnitudeLess && !equal : magnitudeLess;
    return true;
}

// Rounds a 64-bit quotient (top bit set) by its remainder against the divisor and packs it.
PELK_ALWAYS_INLINE bool RoundQuotient(std::uint16_t sign, int biased, std::uint64_t quotient, std::uint64_t remainder,
                                      std::uint64_t divisor, ExtendedBits& result)
{
    // The remainder against half the divisor, as the bits below the quotient: above, at or
    // below one half, and whether anything is left.
    const std::uint64_t rest = divisor - remainder;
    const std::uint64_t below = remainder > rest ? TopBit | 1 : remainder == rest ? TopBit : remainder != 0 ? 1 : 0;
    return RoundAndPack(sign, biased, quotient, below, result);
}

PELK_ALWAYS_INLINE bool DivideFast(ExtendedBits a, ExtendedBits b, ExtendedBits& result)
{
    if (!BothNormal(a, b))
        return false;
    const std::uint64_t divisor = b.Significand;
    int biased = (a.SignExponent & 0x7FFF) - (b.SignExponent & 0x7FFF) + ExponentBias;
    const std::uint16_t sign = (a.SignExponent ^ b.SignExponent) & SignMask;
    if (divisor == TopBit) {  // a power of two: exact
        if (static_cast<unsigned>(biased - 1) >= 0x7FFEu)
            return false;
        result = ExtendedBits{a.Significand, static_cast<std::uint16_t>(sign | biased)};
        return true;
    }
    std::uint64_t high = a.Significand, low = 0;
    if (a.Significand >= divisor) {  // a quotient in [1, 2): one bit less of the dividend shifted
        high = a.Significand >> 1;
        low = a.Significand << 63;
    } else {
        --biased;
    }
    std::uint64_t remainder;
    const std::uint64_t quotient = Divide(high, low, divisor, remainder);
    return RoundQuotient(sign, biased, quotient, remainder, divisor, result);
}

}  // namespace extended_detail
