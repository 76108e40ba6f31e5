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
// The common case (normal operands and results) is inline (ExtendedFast.h); everything else
// goes to the general routines of Extended.cpp, which the fast paths are tested against.
// The exponential is ExtendedExp.h's; operations that round once where a composed
// expression would round twice are ExtendedFused.h's.

#include <cstdint>

#include "core/arithmetic/ExtendedBits.h"
#include "core/arithmetic/ExtendedFast.h"

class Extended {
public:
    Extended() = default;
    PELK_ALWAYS_INLINE Extended(double value)  // exact
    {
        const std::uint64_t raw = arithmetic_detail::BitCast<std::uint64_t>(value);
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
        return arithmetic_detail::BitCast<double>(raw);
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
PELK_ALWAYS_INLINE bool IsZero(Extended value)  // +0 or -0
{
    return value.Bits().Significand == 0 && (value.Bits().SignExponent & 0x7FFF) == 0;
}
inline bool SignBit(Extended value) { return SignBit(value.Bits()); }
inline Extended Abs(Extended value)
{
    ExtendedBits bits = value.Bits();
    bits.SignExponent &= 0x7FFF;
    return Extended::FromBits(bits);
}
