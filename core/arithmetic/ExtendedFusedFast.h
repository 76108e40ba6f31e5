// SPDX-License-Identifier: MIT
#pragma once

// The fast paths of the fused operations (ExtendedFused.h), inline: normal operands whose
// results are normal, in integer steps that round once to the extended type and, where
// the operation ends in a double, once more to that double. Each answers false where it
// leaves the operation to the composed expression it equals. Private to the arithmetic room.

#include <cstdint>

#include "core/arithmetic/ExtendedFast.h"

namespace extended_detail {

// a / 3 as DivideFast gives it, without a division instruction: the dividend's top 66 bits
// split as 2^64 = 3 * 0x5555555555555555 + 1.
PELK_ALWAYS_INLINE bool ExtendedOverThreeToExtendedFast(ExtendedBits a, ExtendedBits& result)
{
    if (!IsNormal(a))
        return false;
    constexpr std::uint64_t three = std::uint64_t{3} << 62;  // 3's significand
    int biased = (a.SignExponent & 0x7FFF) - 1;              // minus 3's exponent of 1
    std::uint64_t high = a.Significand, low = 0;
    if (a.Significand >= three) {
        high = a.Significand >> 1;
        low = a.Significand << 63;
    } else {
        --biased;
    }
    // (high, low) / (3 * 2^62): the quotient of (high, low) >> 62 by 3, the 62 bits below kept.
    const std::uint64_t top = high >> 62, middle = (high << 2) | (low >> 62);
    const std::uint64_t carried = top + middle % 3;
    const std::uint64_t quotient = top * 0x5555555555555555u + middle / 3 + carried / 3;
    const std::uint64_t remainder = ((carried % 3) << 62) | (low & ((std::uint64_t{1} << 62) - 1));
    return RoundQuotient(a.SignExponent & SignMask, biased, quotient, remainder, three, result);
}

// Rounds high + low / 2^64 (high normalised) to 64 bits as the extended type does and that
// to a double's 53 bits, packed with the double's biased exponent of the leading bit; false
// when the double would not be normal (the general conversion rounds subnormals).
PELK_ALWAYS_INLINE bool RoundTwiceToDouble(std::uint64_t sign, int biased, std::uint64_t high, std::uint64_t low,
                                           std::uint64_t& raw)
{
    RoundTo64Bits(biased, high, low);
    if (static_cast<unsigned>(biased - 1) >= 0x7FEu)
        return false;
    const std::uint64_t kept = high >> 11;
    const std::uint64_t roundUp = ((high & 0x7FF) + (kept & 1) + 0x3FF) >> 11;
    // A carry out of 53 bits moves into the exponent, up to infinity.
    raw = sign | ((static_cast<std::uint64_t>(biased - 1) << 52) + kept + roundUp);
    return true;
}

// The sum of two normal extended values rounded to the extended type, scaled by 2^-scale
// (exact) and rounded to a double, when that double is normal.
PELK_ALWAYS_INLINE bool ExtendedPlusExtendedToDoubleFast(ExtendedBits a, ExtendedBits b, int scale, std::uint64_t& raw)
{
    if (!BothNormal(a, b))
        return false;
    return AddWith(
        a, b,
        [&raw, scale](std::uint16_t sign, int biased, std::uint64_t high, std::uint64_t low) {
            return RoundTwiceToDouble(static_cast<std::uint64_t>(sign) << 48, biased - ExponentBias + 1023 - scale, high,
                                      low, raw);
        },
        [](ExtendedBits) { return false; });
}

// The sum of two doubles (raw bits) rounded to the extended type, for normal operands, a
// zero beside a normal one, and normal results.
// Finish(sign, biased, high, low) rounds and packs high + low / 2^64 (high normalised, the
// double's biased exponent of its leading bit); Exact(a) gives a sum that is operand a.
template <class Finish, class Exact>
PELK_ALWAYS_INLINE bool DoublePlusDoubleWith(std::uint64_t a, std::uint64_t b, Finish finish, Exact exact)
{
    if ((b & ~TopBit) > (a & ~TopBit)) {  // a the larger in magnitude
        const std::uint64_t swap = a;
        a = b;
        b = swap;
    }
    const unsigned aBiased = static_cast<unsigned>(a >> 52) & 0x7FFu, bBiased = static_cast<unsigned>(b >> 52) & 0x7FFu;
    if (aBiased - 1 >= 0x7FEu)
        return false;  // a zero, subnormal, infinite or not a number
    if (bBiased == 0) {
        if ((b << 1) != 0)
            return false;  // a subnormal
        return exact(a);  // with a zero the other operand is the sum, exactly
    }
    const unsigned shift = aBiased - bBiased;
    if (shift > 63) {
        // b below a quarter of a's last extended unit: the sum rounds to a.
        if (shift < 66)
            return false;
        return exact(a);
    }
    const std::uint64_t aSignificand = TopBit | (a << 11), bSignificand = TopBit | (b << 11);
    const std::uint64_t bHigh = bSignificand >> shift;
    const std::uint64_t bLow = (bSignificand << 1) << (63 - shift);
    int biased = static_cast<int>(aBiased);
    if (((a ^ b) & TopBit) == 0) {
        std::uint64_t high = aSignificand + bHigh;
        std::uint64_t low = bLow;
        if (high < bHigh) {  // carry: one bit more, the bit shifted out kept sticky
            low = (low >> 1) | (high << 63) | (low & 1);
            high = (high >> 1) | TopBit;
            ++biased;
        }
        return finish(a & TopBit, biased, high, low);
    }
    std::uint64_t high = aSignificand - bHigh - (bLow != 0 ? 1 : 0);
    std::uint64_t low = 0 - bLow;
    if (high == 0)
        return false;  // cancellation down to the low word, or to zero
    const int normalise = LeadingZeros(high);
    high = (high << normalise) | ((low >> 1) >> (63 - normalise));
    low <<= normalise;
    return finish(a & TopBit, biased - normalise, high, low);
}

// The sum rounded to the extended type and then to a double.
PELK_ALWAYS_INLINE bool DoublePlusDoubleToDoubleFast(std::uint64_t a, std::uint64_t b, std::uint64_t& raw)
{
    return DoublePlusDoubleWith(
        a, b,
        [&raw](std::uint64_t sign, int biased, std::uint64_t high, std::uint64_t low) {
            return RoundTwiceToDouble(sign, biased, high, low, raw);
        },
        [&raw](std::uint64_t exact) {
            raw = exact;
            return true;
        });
}

// The sum rounded to the extended type only.
PELK_ALWAYS_INLINE bool DoublePlusDoubleToExtendedFast(std::uint64_t a, std::uint64_t b, ExtendedBits& result)
{
    return DoublePlusDoubleWith(
        a, b,
        [&result](std::uint64_t sign, int biased, std::uint64_t high, std::uint64_t low) {
            // The double's exponent bias moved to the extended type's; every such sum is normal there.
            return RoundAndPack(static_cast<std::uint16_t>(sign >> 48), biased + ExponentBias - 1023, high, low, result);
        },
        [&result](std::uint64_t exact) {
            result = ExtendedBits{TopBit | (exact << 11),
                                  static_cast<std::uint16_t>(((exact >> 48) & SignMask) |
                                                             (((exact >> 52) & 0x7FF) + ExponentBias - 1023))};
            return true;
        });
}

// The product of two normal extended values rounded to the extended type and then to a
// double, when that double is normal.
PELK_ALWAYS_INLINE bool ExtendedTimesExtendedToDoubleFast(ExtendedBits a, ExtendedBits b, std::uint64_t& raw)
{
    // The three tests of BothNormal in one branch, which is fewer instructions in a loop.
    const unsigned aBiased = a.SignExponent & 0x7FFFu, bBiased = b.SignExponent & 0x7FFFu;
    if ((static_cast<unsigned>((a.Significand & b.Significand) >> 63) & static_cast<unsigned>(aBiased - 1 < 0x7FFEu) &
         static_cast<unsigned>(bBiased - 1 < 0x7FFEu)) == 0)
        return false;
    std::uint64_t high, low;
    const unsigned normalise = MultiplyNormalised(a.Significand, b.Significand, high, low);
    const int biased = (a.SignExponent & 0x7FFF) + (b.SignExponent & 0x7FFF) - 2 * ExponentBias + 1023 + 1 -
                       static_cast<int>(normalise);
    const std::uint64_t sign = static_cast<std::uint64_t>((a.SignExponent ^ b.SignExponent) & SignMask) << 48;
    return RoundTwiceToDouble(sign, biased, high, low, raw);
}

// -x * x / 2 for a normal double x (raw bits), rounded once to the extended type: halving
// is exact, and the square of a double always lies in the extended type's normal range.
PELK_ALWAYS_INLINE bool MinusHalfTimesDoubleSquaredToExtendedFast(std::uint64_t x, ExtendedBits& result)
{
    const int biased = static_cast<int>(x >> 52) & 0x7FF;
    if (static_cast<unsigned>(biased - 1) >= 0x7FEu)
        return false;
    const std::uint64_t significand = TopBit | (x << 11);
    std::uint64_t high, low;
    Multiply(significand, significand, high, low);
    const unsigned normalise = static_cast<unsigned>(high >> 63) ^ 1u;
    high = (high << normalise) | ((low >> 63) & normalise);
    low <<= normalise;
    return RoundAndPack(SignMask, 2 * (biased - 1023) + ExponentBias - static_cast<int>(normalise), high, low,
                        result);
}

}  // namespace extended_detail
