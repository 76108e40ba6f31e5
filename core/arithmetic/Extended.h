// SPDX-License-Identifier: MIT
#pragma once

// The program's extended precision: a 64-bit significand with an explicit leading bit, a
// 15-bit exponent and round to nearest, ties to even, for + - * /, conversions and
// comparisons. The results are bit for bit those of x87 80-bit arithmetic at 64-bit
// precision (NaNs and the encodings the x87 refuses included), computed with integers
// only: no floating-point instruction, so neither the processor nor the rounding mode,
// precision control or flush-to-zero flags a host leaves behind decide a bit, and every
// platform runs the same code.
//
// The common case (normal operands and results) is inline; everything else goes to the
// general routines of Extended.cpp, which the fast paths are tested against.

#include <cstdint>
#include <cstring>

#include "core/arithmetic/ExtendedBits.h"
#include "core/arithmetic/ExtendedExpFast.h"
#include "core/arithmetic/ExtendedInternals.h"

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

// Rounds high + low / 2^64 (high normalised) to nearest, ties to even, and packs it with
// the biased exponent; false when the result is not a normal value.
PELK_ALWAYS_INLINE bool RoundAndPack(std::uint16_t sign, int biased, std::uint64_t high, std::uint64_t low, ExtendedBits& result)
{
    high += (low >> 63) & (static_cast<std::uint64_t>((low << 1) != 0) | (high & 1));
    if (high == 0) {  // carried out of 64 bits
        high = TopBit;
        ++biased;
    }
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
    Multiply(a.Significand, b.Significand, high, low);
    const unsigned normalise = static_cast<unsigned>(high >> 63) ^ 1u;  // 1 when bit 127 is clear
    high = (high << normalise) | ((low >> 63) & normalise);
    low <<= normalise;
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
    if (divisor == TopBit) {  // a power of two (the integrator's point counts): exact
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

// a / 3 as DivideFast gives it, without a division instruction (the Simpson rule divides by
// 3 at every stage): the dividend's top 66 bits split as 2^64 = 3 * 0x5555555555555555 + 1.
PELK_ALWAYS_INLINE bool DivideByThreeFast(ExtendedBits a, ExtendedBits& result)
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
    high += (low >> 63) & (static_cast<std::uint64_t>((low << 1) != 0) | (high & 1));
    if (high == 0) {  // carried out of 64 bits
        high = TopBit;
        ++biased;
    }
    if (static_cast<unsigned>(biased - 1) >= 0x7FEu)
        return false;
    const std::uint64_t kept = high >> 11;
    const std::uint64_t roundUp = ((high & 0x7FF) + (kept & 1) + 0x3FF) >> 11;
    // A carry out of 53 bits moves into the exponent, up to infinity.
    raw = sign | ((static_cast<std::uint64_t>(biased - 1) << 52) + kept + roundUp);
    return true;
}

// The sum of two normal extended values rounded to the extended type, scaled by 2^-scale
// (exact) and rounded to a double, when that double is normal; false leaves it to the
// composed operations.
PELK_ALWAYS_INLINE bool SumAsDoubleFast(ExtendedBits a, ExtendedBits b, int scale, std::uint64_t& raw)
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
// zero beside a normal one, and normal results; false leaves it to the general routines.
// Finish(sign, biased, high, low) rounds and packs high + low / 2^64 (high normalised, the
// double's biased exponent of its leading bit); Exact(a) gives a sum that is operand a.
template <class Finish, class Exact>
PELK_ALWAYS_INLINE bool SumOfDoublesWith(std::uint64_t a, std::uint64_t b, Finish finish, Exact exact)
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
PELK_ALWAYS_INLINE bool SumOfDoublesFast(std::uint64_t a, std::uint64_t b, std::uint64_t& raw)
{
    return SumOfDoublesWith(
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
PELK_ALWAYS_INLINE bool SumOfDoublesToExtendedFast(std::uint64_t a, std::uint64_t b, ExtendedBits& result)
{
    return SumOfDoublesWith(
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
// double, when that double is normal; false leaves it to the composed operations.
PELK_ALWAYS_INLINE bool ProductAsDoubleFast(ExtendedBits a, ExtendedBits b, std::uint64_t& raw)
{
    // The three tests of BothNormal in one branch: the density asks this at every point.
    const unsigned aBiased = a.SignExponent & 0x7FFFu, bBiased = b.SignExponent & 0x7FFFu;
    if ((static_cast<unsigned>((a.Significand & b.Significand) >> 63) & static_cast<unsigned>(aBiased - 1 < 0x7FFEu) &
         static_cast<unsigned>(bBiased - 1 < 0x7FFEu)) == 0)
        return false;
    std::uint64_t high, low;
    Multiply(a.Significand, b.Significand, high, low);
    const unsigned normalise = static_cast<unsigned>(high >> 63) ^ 1u;  // 1 when bit 127 is clear
    high = (high << normalise) | ((low >> 63) & normalise);
    low <<= normalise;
    const int biased = (a.SignExponent & 0x7FFF) + (b.SignExponent & 0x7FFF) - 2 * ExponentBias + 1023 + 1 -
                       static_cast<int>(normalise);
    const std::uint64_t sign = static_cast<std::uint64_t>((a.SignExponent ^ b.SignExponent) & SignMask) << 48;
    return RoundTwiceToDouble(sign, biased, high, low, raw);
}

// -x * x / 2 for a normal double x (raw bits), rounded once to the extended type: halving
// is exact, and the square of a double always lies in the extended type's normal range.
PELK_ALWAYS_INLINE bool NegativeHalfSquareFast(std::uint64_t x, ExtendedBits& result)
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

class Extended {
public:
    Extended() = default;
    PELK_ALWAYS_INLINE Extended(double value)  // exact
    {
        std::uint64_t raw;
        std::memcpy(&raw, &value, sizeof raw);
        const unsigned biased = static_cast<unsigned>(raw >> 52) & 0x7FFu;
        if (biased - 1 < 0x7FEu) {  // a normal double
            bits = ExtendedBits{extended_detail::TopBit | (raw << 11),
                                static_cast<std::uint16_t>(((raw >> 48) & extended_detail::SignMask) |
                                                           (biased + extended_detail::ExponentBias - 1023))};
        } else if ((raw << 1) == 0) {  // zero
            bits = ExtendedBits{0, static_cast<std::uint16_t>((raw >> 48) & extended_detail::SignMask)};
        } else {
            bits = extended_detail::FromDoubleGeneral(raw);
        }
    }
    Extended(int value) : Extended(static_cast<std::int64_t>(value)) {}
    Extended(std::int64_t value)  // exact
    {
        if (value == 0)
            return;
        const std::uint64_t magnitude =
            value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        const int shift = extended_detail::LeadingZeros(magnitude);
        bits = ExtendedBits{magnitude << shift, static_cast<std::uint16_t>((value < 0 ? extended_detail::SignMask : 0) |
                                                                           (63 - shift + extended_detail::ExponentBias))};
    }

    static Extended FromBits(ExtendedBits bits)
    {
        Extended result;
        result.bits = bits;
        return result;
    }
    ExtendedBits Bits() const { return bits; }

    PELK_ALWAYS_INLINE explicit operator double() const  // rounded to nearest, ties to even
    {
        using namespace extended_detail;
        const unsigned biased = bits.SignExponent & 0x7FFFu;
        const std::uint64_t sign = static_cast<std::uint64_t>(bits.SignExponent & SignMask) << 48;
        std::uint64_t raw;
        if ((bits.Significand >> 63) && biased - (ExponentBias - 1022) < 0x7FEu) {  // a normal double
            const std::uint64_t kept = bits.Significand >> 11;
            const std::uint64_t roundUp = ((bits.Significand & 0x7FF) + (kept & 1) + 0x3FF) >> 11;
            // The leading bit lands on the exponent field's lowest bit, hence biased - 1;
            // a carry out of 53 bits moves into the exponent, up to infinity.
            raw = sign | ((static_cast<std::uint64_t>(biased - (ExponentBias - 1022)) << 52) + kept + roundUp);
        } else if (bits.Significand == 0 && biased == 0) {
            raw = sign;
        } else {
            raw = ToDoubleGeneral(bits);
        }
        double result;
        std::memcpy(&result, &raw, sizeof result);
        return result;
    }

    friend PELK_ALWAYS_INLINE Extended operator+(Extended a, Extended b)
    {
        Extended result;
        if (!extended_detail::AddFast(a.bits, b.bits, result.bits))
            result.bits = extended_detail::AddGeneral(a.bits, b.bits, false);
        return result;
    }
    friend PELK_ALWAYS_INLINE Extended operator-(Extended a, Extended b)
    {
        Extended result;
        ExtendedBits negated = b.bits;
        negated.SignExponent ^= extended_detail::SignMask;
        if (!extended_detail::AddFast(a.bits, negated, result.bits))
            result.bits = extended_detail::AddGeneral(a.bits, b.bits, true);
        return result;
    }
    friend PELK_ALWAYS_INLINE Extended operator*(Extended a, Extended b)
    {
        Extended result;
        if (!extended_detail::MultiplyFast(a.bits, b.bits, result.bits))
            result.bits = extended_detail::MultiplyGeneral(a.bits, b.bits);
        return result;
    }
    friend PELK_ALWAYS_INLINE Extended operator/(Extended a, Extended b)
    {
        Extended result;
        if (!extended_detail::DivideFast(a.bits, b.bits, result.bits))
            result.bits = extended_detail::DivideGeneral(a.bits, b.bits);
        return result;
    }
    friend Extended operator-(Extended a)
    {
        a.bits.SignExponent ^= extended_detail::SignMask;
        return a;
    }
    friend bool operator==(Extended a, Extended b)
    {
        bool less, equal;
        return extended_detail::CompareFast(a.bits, b.bits, less, equal) ? equal
                                                                           : extended_detail::EqualGeneral(a.bits, b.bits);
    }
    friend bool operator<(Extended a, Extended b)
    {
        bool less, equal;
        return extended_detail::CompareFast(a.bits, b.bits, less, equal) ? less
                                                                           : extended_detail::LessGeneral(a.bits, b.bits);
    }
    friend bool operator!=(Extended a, Extended b) { return !(a == b); }
    friend bool operator>(Extended a, Extended b) { return b < a; }
    friend bool operator<=(Extended a, Extended b) { return a < b || a == b; }
    friend bool operator>=(Extended a, Extended b) { return b < a || a == b; }

    Extended& operator+=(Extended other) { return *this = *this + other; }
    Extended& operator-=(Extended other) { return *this = *this - other; }
    Extended& operator*=(Extended other) { return *this = *this * other; }
    Extended& operator/=(Extended other) { return *this = *this / other; }

private:
    ExtendedBits bits;
};

// Classification and sign, read from the bits. A NaN is any value the x87 would not take as
// a number: the NaNs proper and the encodings it refuses (pseudo-NaN, pseudo-infinity and
// the unnormals, whose leading bit is clear under a nonzero exponent).
inline bool IsNan(ExtendedBits bits)
{
    const unsigned biased = bits.SignExponent & 0x7FFFu;
    if (biased == 0x7FFF)
        return (bits.Significand << 1) != 0 || !(bits.Significand >> 63);
    return biased != 0 && !(bits.Significand >> 63);
}
inline bool IsFinite(ExtendedBits bits) { return (bits.SignExponent & 0x7FFF) != 0x7FFF && !IsNan(bits); }
inline bool SignBit(ExtendedBits bits) { return (bits.SignExponent & 0x8000) != 0; }

inline bool IsNan(Extended value) { return IsNan(value.Bits()); }
inline bool IsFinite(Extended value) { return IsFinite(value.Bits()); }
inline bool SignBit(Extended value) { return SignBit(value.Bits()); }
inline Extended Abs(Extended value)
{
    ExtendedBits bits = value.Bits();
    bits.SignExponent &= 0x7FFF;
    return Extended::FromBits(bits);
}

// e to the power x, correctly rounded to the nearest extended value (ties cannot occur
// for a nonzero argument; exp(0) is exactly 1). Defined for every argument: results
// below the normal range are rounded to the subnormal that is nearest, results beyond
// the largest finite value are +infinity, exp(-infinity) is +0, a NaN gives that NaN
// quieted, and an encoding the x87 refuses gives the x87's default NaN.
ExtendedBits ExpBits(ExtendedBits x);
PELK_ALWAYS_INLINE Extended Exp(Extended x)
{
    const ExtendedBits bits = x.Bits();
    const unsigned biased = bits.SignExponent & 0x7FFFu;
    if (biased < extended_detail::ExponentBias - 65 && (biased == 0 || (bits.Significand >> 63)))
        return Extended(1);  // |x| < 2^-65 (zero included): exp(x) rounds to 1
    ExtendedBits result;
    if (extended_detail::ExpFast(bits, result)) [[likely]]  // inline: the density calls it at every point
        return Extended::FromBits(result);
    return Extended::FromBits(ExpBits(bits));
}

// Operations of doubles with one rounding to the extended type and one to a double, as the
// composed operations give them (double(Extended(a) + b) and so on), in one step.
double SumAsDoubleGeneral(double a, double b);
double ProductAsDoubleGeneral(Extended a, Extended b);
Extended NegativeHalfSquareGeneral(double x);

PELK_ALWAYS_INLINE double SumAsDouble(double a, double b)  // double(Extended(a) + b)
{
    std::uint64_t aRaw, bRaw, raw;
    std::memcpy(&aRaw, &a, sizeof aRaw);
    std::memcpy(&bRaw, &b, sizeof bRaw);
    if (!extended_detail::SumOfDoublesFast(aRaw, bRaw, raw)) {
        // A zero beside a finite number leaves it exact; two zeros give -0 only when both
        // are -0. The integrator meets these on every point of a zero-width interval.
        const bool aZero = (aRaw << 1) == 0, bZero = (bRaw << 1) == 0;
        if (bZero && (aRaw >> 52 & 0x7FF) != 0x7FF)
            return aZero && !(aRaw & bRaw) ? 0.0 : a;
        if (aZero && (bRaw >> 52 & 0x7FF) != 0x7FF)
            return b;
        return SumAsDoubleGeneral(a, b);
    }
    double result;
    std::memcpy(&result, &raw, sizeof result);
    return result;
}

PELK_ALWAYS_INLINE double ProductAsDouble(Extended a, Extended b)  // double(a * b)
{
    std::uint64_t raw;
    if (!extended_detail::ProductAsDoubleFast(a.Bits(), b.Bits(), raw))
        return ProductAsDoubleGeneral(a, b);
    double result;
    std::memcpy(&result, &raw, sizeof result);
    return result;
}

// Extended(a) + b and Extended(a) - b of doubles, in one step.
PELK_ALWAYS_INLINE Extended SumOfDoubles(double a, double b)
{
    std::uint64_t aRaw, bRaw;
    std::memcpy(&aRaw, &a, sizeof aRaw);
    std::memcpy(&bRaw, &b, sizeof bRaw);
    ExtendedBits result;
    if (!extended_detail::SumOfDoublesToExtendedFast(aRaw, bRaw, result))
        return Extended(a) + b;
    return Extended::FromBits(result);
}
PELK_ALWAYS_INLINE Extended DifferenceOfDoubles(double a, double b)
{
    std::uint64_t aRaw, bRaw;
    std::memcpy(&aRaw, &a, sizeof aRaw);
    std::memcpy(&bRaw, &b, sizeof bRaw);
    ExtendedBits result;
    // b's sign turned: a - b is a + -b for every number (the general routine keeps a NaN's sign).
    if (!extended_detail::SumOfDoublesToExtendedFast(aRaw, bRaw ^ extended_detail::TopBit, result))
        return Extended(a) - b;
    return Extended::FromBits(result);
}

// double(a + b) and double((a + b) * Extended(0.5)) of extended values, in one step.
PELK_ALWAYS_INLINE double SumAsDouble(Extended a, Extended b)
{
    std::uint64_t raw;
    if (!extended_detail::SumAsDoubleFast(a.Bits(), b.Bits(), 0, raw))
        return static_cast<double>(a + b);
    double result;
    std::memcpy(&result, &raw, sizeof result);
    return result;
}
PELK_ALWAYS_INLINE double HalfSumAsDouble(Extended a, Extended b)
{
    std::uint64_t raw;
    if (!extended_detail::SumAsDoubleFast(a.Bits(), b.Bits(), 1, raw))
        return static_cast<double>((a + b) * Extended(0x1p-1));
    double result;
    std::memcpy(&result, &raw, sizeof result);
    return result;
}

// double(Extended(a) - b), in one step: a - b is a + -b for every number (the general
// routine keeps a NaN's sign).
PELK_ALWAYS_INLINE double DifferenceAsDouble(double a, double b)
{
    std::uint64_t aRaw, bRaw, raw;
    std::memcpy(&aRaw, &a, sizeof aRaw);
    std::memcpy(&bRaw, &b, sizeof bRaw);
    if (!extended_detail::SumOfDoublesFast(aRaw, bRaw ^ extended_detail::TopBit, raw))
        return static_cast<double>(Extended(a) - b);
    double result;
    std::memcpy(&result, &raw, sizeof result);
    return result;
}

// double(Extended(0.5) * a + b), in one step: half of a is a double too while a is normal
// above the lowest binade.
PELK_ALWAYS_INLINE double SumOfHalfAsDouble(double a, double b)
{
    std::uint64_t aRaw, bRaw, raw;
    std::memcpy(&aRaw, &a, sizeof aRaw);
    std::memcpy(&bRaw, &b, sizeof bRaw);
    if (((aRaw >> 52) & 0x7FF) - 2 >= 0x7FD ||
        !extended_detail::SumOfDoublesFast(aRaw - (std::uint64_t{1} << 52), bRaw, raw))
        return static_cast<double>(Extended(0x1p-1) * a + b);
    double result;
    std::memcpy(&result, &raw, sizeof result);
    return result;
}

// double(a * Extended(0.5)), in one step while half of a is normal.
PELK_ALWAYS_INLINE double HalfAsDouble(Extended a)
{
    ExtendedBits bits = a.Bits();
    if (!extended_detail::IsNormal(bits) || (bits.SignExponent & 0x7FFF) == 1)
        return static_cast<double>(a * Extended(0x1p-1));
    --bits.SignExponent;
    return static_cast<double>(Extended::FromBits(bits));
}

// a / Extended(count); a power of two (the integrator's point counts) only moves the
// exponent while the quotient stays normal.
PELK_ALWAYS_INLINE Extended DivideByCount(Extended a, int count)
{
    ExtendedBits bits = a.Bits();
    if (count > 0 && (count & (count - 1)) == 0 && extended_detail::IsNormal(bits)) {
        const int biased = (bits.SignExponent & 0x7FFF) - (63 - extended_detail::LeadingZeros(static_cast<std::uint64_t>(count)));
        if (biased >= 1) {
            bits.SignExponent = static_cast<std::uint16_t>((bits.SignExponent & extended_detail::SignMask) | biased);
            return Extended::FromBits(bits);
        }
    }
    return a / Extended(count);
}

// Extended(4) * a - b of doubles, in one step: 4 * a is a double too while a is normal and
// 4 * a finite.
PELK_ALWAYS_INLINE Extended FourTimesMinus(double a, double b)
{
    std::uint64_t aRaw, bRaw;
    std::memcpy(&aRaw, &a, sizeof aRaw);
    std::memcpy(&bRaw, &b, sizeof bRaw);
    ExtendedBits result;
    if (((aRaw >> 52) & 0x7FF) - 1 >= 0x7FC ||
        !extended_detail::SumOfDoublesToExtendedFast(aRaw + (std::uint64_t{2} << 52), bRaw ^ extended_detail::TopBit,
                                                     result))
        return Extended(4) * a - b;
    return Extended::FromBits(result);
}

PELK_ALWAYS_INLINE Extended DivideByThree(Extended a)  // a / Extended(3)
{
    ExtendedBits result;
    if (!extended_detail::DivideByThreeFast(a.Bits(), result))
        return a / Extended(3);
    return Extended::FromBits(result);
}

PELK_ALWAYS_INLINE Extended NegativeHalfSquare(double x)  // (Extended(-0.5) * x) * x
{
    std::uint64_t raw;
    std::memcpy(&raw, &x, sizeof raw);
    ExtendedBits result;
    if (!extended_detail::NegativeHalfSquareFast(raw, result)) {
        if ((raw << 1) == 0)  // (-0.5 * ±0) * ±0 is -0 either way
            return Extended::FromBits(ExtendedBits{0, extended_detail::SignMask});
        return NegativeHalfSquareGeneral(x);
    }
    return Extended::FromBits(result);
}

// double(Exp(NegativeHalfSquare(x)) * factor), the density's shape. At ±0 (every point of a
// zero-width interval) exp(-0) is exactly 1, so the product is the factor itself: the point
// costs neither the exp nor the multiply.
PELK_ALWAYS_INLINE double ExpOfNegativeHalfSquareTimes(double x, Extended factor)
{
    std::uint64_t raw;
    std::memcpy(&raw, &x, sizeof raw);
    ExtendedBits square;
    if (!extended_detail::NegativeHalfSquareFast(raw, square)) {
        if ((raw << 1) == 0)
            return static_cast<double>(factor);
        return ProductAsDouble(Exp(NegativeHalfSquareGeneral(x)), factor);
    }
    return ProductAsDouble(Exp(Extended::FromBits(square)), factor);
}
