// SPDX-License-Identifier: MIT
// The general routines of the extended type: every class of operand (zeros, subnormals,
// infinities, NaNs, the encodings the x87 refuses) and every result (gradual underflow,
// overflow to infinity), as the x87 gives them. ExtendedFast.h's fast paths cover the
// common case and answer the same.

#include <utility>

#include "core/arithmetic/Extended.h"

using namespace extended_detail;

namespace {

// Invalid: an encoding the x87 refuses as an operand (pseudo-NaN, pseudo-infinity, unnormal).
enum class Kind { Zero, Finite, Infinity, NotANumber, Invalid };

// value = Significand * 2^(Exponent - 63), Significand normalised (top bit set) when finite.
struct Unpacked {
    Kind Class = Kind::Zero;
    bool Negative = false;
    int Exponent = 0;
    std::uint64_t Significand = 0;
};

Unpacked Unpack(ExtendedBits bits)
{
    Unpacked u;
    u.Negative = (bits.SignExponent & SignMask) != 0;
    const int biased = bits.SignExponent & 0x7FFF;
    const bool leadingBit = (bits.Significand & TopBit) != 0;
    if (biased == MaximumBiasedExponent) {
        if (!leadingBit)
            u.Class = Kind::Invalid;
        else
            u.Class = (bits.Significand << 1) == 0 ? Kind::Infinity : Kind::NotANumber;
        return u;
    }
    if (biased != 0 && !leadingBit) {  // an unnormal (a zero significand included)
        u.Class = Kind::Invalid;
        return u;
    }
    if (bits.Significand == 0) {
        u.Class = Kind::Zero;
        return u;
    }
    u.Class = Kind::Finite;
    if (biased == 0) {  // subnormal, or a pseudo-denormal (leading bit set), worth the same scale
        const int shift = LeadingZeros(bits.Significand);
        u.Significand = bits.Significand << shift;
        u.Exponent = MinimumExponent - shift;
        return u;
    }
    u.Significand = bits.Significand;
    u.Exponent = biased - ExponentBias;
    return u;
}

bool IsNotANumber(const Unpacked& u) { return u.Class == Kind::NotANumber || u.Class == Kind::Invalid; }

ExtendedBits DefaultNotANumber() { return ExtendedBits{0xC000000000000000u, 0xFFFF}; }  // x87's "indefinite"

// The x87's answer when an operand is not a number: its default NaN for a refused encoding;
// otherwise the quiet NaN operand over a signalling one, of two alike the larger
// significand, of two equal ones the positive; the NaN passed on quieted. The operands are
// the bits as given (a subtraction does not change the sign of a NaN).
ExtendedBits PropagateNotANumber(ExtendedBits a, const Unpacked& ua, ExtendedBits b, const Unpacked& ub)
{
    if (ua.Class == Kind::Invalid || ub.Class == Kind::Invalid)
        return DefaultNotANumber();
    ExtendedBits chosen = ua.Class == Kind::NotANumber ? a : b;
    if (ua.Class == Kind::NotANumber && ub.Class == Kind::NotANumber) {
        const bool aQuiet = (a.Significand & QuietBit) != 0, bQuiet = (b.Significand & QuietBit) != 0;
        if (aQuiet != bQuiet)
            chosen = aQuiet ? a : b;
        else if (a.Significand != b.Significand)
            chosen = a.Significand > b.Significand ? a : b;
        else
            chosen = (a.SignExponent & SignMask) ? b : a;
    }
    chosen.Significand |= QuietBit;
    return chosen;
}

ExtendedBits Infinity(bool negative)
{
    return ExtendedBits{TopBit, static_cast<std::uint16_t>((negative ? SignMask : 0) | MaximumBiasedExponent)};
}

ExtendedBits Zero(bool negative) { return ExtendedBits{0, static_cast<std::uint16_t>(negative ? SignMask : 0)}; }

// (high, low) shifted right by count bits, every bit shifted out OR-ed into bit 0.
void ShiftRightSticky(std::uint64_t& high, std::uint64_t& low, int count)
{
    if (count == 0)
        return;
    if (count >= 128) {
        low = (high | low) != 0 ? 1 : 0;
        high = 0;
        return;
    }
    if (count >= 64) {
        const bool sticky = low != 0 || (count > 64 && (high << (128 - count)) != 0);
        low = count == 64 ? high : high >> (count - 64);
        high = 0;
        low |= sticky ? 1 : 0;
        return;
    }
    const bool sticky = (low << (64 - count)) != 0;
    low = (low >> count) | (high << (64 - count));
    high >>= count;
    low |= sticky ? 1 : 0;
}

// Rounds the 128-bit value (high, low) * 2^(exponent - 63), high normalised, to the
// nearest extended value (ties to even), with gradual underflow and overflow to infinity.
ExtendedBits RoundToExtended(bool negative, int exponent, std::uint64_t high, std::uint64_t low)
{
    const std::uint16_t sign = negative ? SignMask : 0;
    bool subnormal = false;
    if (exponent < MinimumExponent) {
        ShiftRightSticky(high, low, MinimumExponent - exponent);
        exponent = MinimumExponent;
        subnormal = true;
    }
    if (low > TopBit || (low == TopBit && (high & 1))) {
        ++high;
        if (high == 0) {
            high = TopBit;
            ++exponent;
        }
    }
    if (exponent > ExponentBias)
        return Infinity(negative);
    if (high == 0)
        return Zero(negative);
    if (subnormal && !(high & TopBit))
        return ExtendedBits{high, sign};
    return ExtendedBits{high, static_cast<std::uint16_t>(sign | (exponent + ExponentBias))};
}

}  // namespace

ExtendedBits extended_detail::AddGeneral(ExtendedBits aBits, ExtendedBits bBits, bool negateB)
{
    Unpacked a = Unpack(aBits);
    Unpacked b = Unpack(bBits);
    if (IsNotANumber(a) || IsNotANumber(b))
        return PropagateNotANumber(aBits, a, bBits, b);
    if (negateB)
        b.Negative = !b.Negative;
    if (a.Class == Kind::Infinity || b.Class == Kind::Infinity) {
        if (a.Class == Kind::Infinity && b.Class == Kind::Infinity && a.Negative != b.Negative)
            return DefaultNotANumber();
        return Infinity(a.Class == Kind::Infinity ? a.Negative : b.Negative);
    }
    if (a.Class == Kind::Zero && b.Class == Kind::Zero)
        return Zero(a.Negative && b.Negative);
    if (b.Class == Kind::Zero)
        return RoundToExtended(a.Negative, a.Exponent, a.Significand, 0);
    if (a.Class == Kind::Zero)
        return RoundToExtended(b.Negative, b.Exponent, b.Significand, 0);

    // a becomes the operand of larger magnitude.
    if (b.Exponent > a.Exponent || (b.Exponent == a.Exponent && b.Significand > a.Significand))
        std::swap(a, b);
    std::uint64_t high = b.Significand, low = 0;
    ShiftRightSticky(high, low, a.Exponent - b.Exponent < 200 ? a.Exponent - b.Exponent : 200);
    int exponent = a.Exponent;
    if (a.Negative == b.Negative) {
        const std::uint64_t sumHigh = a.Significand + high;
        const bool carry = sumHigh < high;
        high = sumHigh;
        if (carry) {
            ShiftRightSticky(high, low, 1);
            high |= TopBit;
            ++exponent;
        }
        return RoundToExtended(a.Negative, exponent, high, low);
    }
    // Subtraction; exact while the gap is at most 64 bits, and with 63 guard bits beyond.
    const std::uint64_t differenceLow = 0 - low;
    const std::uint64_t differenceHigh = a.Significand - high - (low != 0 ? 1 : 0);
    high = differenceHigh;
    low = differenceLow;
    if (high == 0 && low == 0)
        return Zero(false);
    if (high == 0) {
        high = low;
        low = 0;
        exponent -= 64;
    }
    const int shift = LeadingZeros(high);
    if (shift > 0) {
        high = (high << shift) | (low >> (64 - shift));
        low <<= shift;
        exponent -= shift;
    }
    return RoundToExtended(a.Negative, exponent, high, low);
}

ExtendedBits extended_detail::MultiplyGeneral(ExtendedBits aBits, ExtendedBits bBits)
{
    const Unpacked a = Unpack(aBits);
    const Unpacked b = Unpack(bBits);
    const bool negative = a.Negative != b.Negative;
    if (IsNotANumber(a) || IsNotANumber(b))
        return PropagateNotANumber(aBits, a, bBits, b);
    if (a.Class == Kind::Infinity || b.Class == Kind::Infinity) {
        if (a.Class == Kind::Zero || b.Class == Kind::Zero)
            return DefaultNotANumber();
        return Infinity(negative);
    }
    if (a.Class == Kind::Zero || b.Class == Kind::Zero)
        return Zero(negative);
    std::uint64_t high, low;
    Multiply(a.Significand, b.Significand, high, low);
    int exponent = a.Exponent + b.Exponent;
    if (high & TopBit) {
        ++exponent;
    } else {
        high = (high << 1) | (low >> 63);
        low <<= 1;
    }
    return RoundToExtended(negative, exponent, high, low);
}

ExtendedBits extended_detail::DivideGeneral(ExtendedBits aBits, ExtendedBits bBits)
{
    const Unpacked a = Unpack(aBits);
    const Unpacked b = Unpack(bBits);
    const bool negative = a.Negative != b.Negative;
    if (IsNotANumber(a) || IsNotANumber(b))
        return PropagateNotANumber(aBits, a, bBits, b);
    if (a.Class == Kind::Infinity)
        return b.Class == Kind::Infinity ? DefaultNotANumber() : Infinity(negative);
    if (b.Class == Kind::Infinity)
        return Zero(negative);
    if (b.Class == Kind::Zero)
        return a.Class == Kind::Zero ? DefaultNotANumber() : Infinity(negative);
    if (a.Class == Kind::Zero)
        return Zero(negative);

    // Long division, one quotient bit at a time: 64 bits, then a round bit and a sticky bit.
    // Kept bit by bit (rather than with Divide) as the plain statement the fast path is
    // tested against.
    int exponent = a.Exponent - b.Exponent;
    std::uint64_t remainder = a.Significand;
    bool remainderHigh = false;  // bit 64 of the remainder
    if (a.Significand < b.Significand) {
        remainderHigh = true;  // a.Significand has its top bit set
        remainder <<= 1;
        --exponent;
    }
    std::uint64_t quotient = 0;
    for (int i = 0; i < 64; ++i) {
        quotient <<= 1;
        if (remainderHigh || remainder >= b.Significand) {
            remainder -= b.Significand;
            quotient |= 1;
        }
        remainderHigh = (remainder & TopBit) != 0;
        remainder <<= 1;
    }
    std::uint64_t low = 0;
    if (remainderHigh || remainder >= b.Significand) {
        remainder -= b.Significand;
        low = TopBit;
    }
    if (remainder != 0)
        low |= 1;
    return RoundToExtended(negative, exponent, quotient, low);
}

ExtendedBits extended_detail::FromDoubleGeneral(std::uint64_t raw)
{
    const bool negative = (raw >> 63) != 0;
    const int biased = static_cast<int>((raw >> 52) & 0x7FF);
    const std::uint64_t fraction = raw & ((std::uint64_t{1} << 52) - 1);
    const std::uint16_t sign = negative ? SignMask : 0;
    if (biased == 0x7FF) {  // a NaN is loaded quieted, as the x87 loads it
        return fraction == 0 ? Infinity(negative)
                             : ExtendedBits{TopBit | QuietBit | (fraction << 11),
                                            static_cast<std::uint16_t>(sign | MaximumBiasedExponent)};
    }
    if (biased == 0) {
        if (fraction == 0)
            return Zero(negative);
        const int shift = LeadingZeros(fraction);
        // fraction * 2^-1074 = (fraction << shift) * 2^(-1074 - shift), top bit at 63.
        return ExtendedBits{fraction << shift, static_cast<std::uint16_t>(sign | (-1074 + 63 - shift + ExponentBias))};
    }
    return ExtendedBits{TopBit | (fraction << 11), static_cast<std::uint16_t>(sign | (biased - 1023 + ExponentBias))};
}

std::uint64_t extended_detail::ToDoubleGeneral(ExtendedBits bits)
{
    const Unpacked u = Unpack(bits);
    const std::uint64_t sign = u.Negative ? TopBit : 0;
    switch (u.Class) {
    case Kind::Zero:
        return sign;
    case Kind::Infinity:
        return sign | (std::uint64_t{0x7FF} << 52);
    case Kind::Invalid:
        return 0xFFF8000000000000u;  // the double's "indefinite"
    case Kind::NotANumber:
        return sign | (std::uint64_t{0x7FF} << 52) | (std::uint64_t{1} << 51) | ((bits.Significand << 1) >> 12);
    case Kind::Finite:
        break;
    }
    // Keep 53 bits, fewer below the normal range of a double.
    int exponent = u.Exponent;
    std::uint64_t high = u.Significand, low = 0;
    int shift = 11;
    if (exponent < -1022) {
        shift += -1022 - exponent;
        exponent = -1022;
    }
    ShiftRightSticky(high, low, shift > 200 ? 200 : shift);
    // high holds the kept bits and low the rest (sticky in bit 0).
    if (low > TopBit || (low == TopBit && (high & 1)))
        ++high;
    if (exponent > 1023)
        return sign | (std::uint64_t{0x7FF} << 52);
    // A carry out of 53 bits lands in the exponent field, up to infinity.
    return sign | ((static_cast<std::uint64_t>(exponent + 1022) << 52) + high);
}

bool extended_detail::EqualGeneral(ExtendedBits aBits, ExtendedBits bBits)
{
    const Unpacked a = Unpack(aBits);
    const Unpacked b = Unpack(bBits);
    if (IsNotANumber(a) || IsNotANumber(b))
        return false;
    if (a.Class == Kind::Zero && b.Class == Kind::Zero)
        return true;
    return a.Class == b.Class && a.Negative == b.Negative && a.Exponent == b.Exponent &&
           a.Significand == b.Significand;
}

bool extended_detail::LessGeneral(ExtendedBits aBits, ExtendedBits bBits)
{
    const Unpacked a = Unpack(aBits);
    const Unpacked b = Unpack(bBits);
    if (IsNotANumber(a) || IsNotANumber(b))
        return false;
    if (a.Class == Kind::Zero && b.Class == Kind::Zero)
        return false;
    // Order by sign, then by magnitude.
    auto rank = [](const Unpacked& u) { return u.Class == Kind::Zero ? 0 : u.Negative ? -1 : 1; };
    if (rank(a) != rank(b))
        return rank(a) < rank(b);
    auto magnitudeLess = [](const Unpacked& x, const Unpacked& y) {
        if (x.Class == Kind::Infinity || y.Class == Kind::Infinity)
            return x.Class != Kind::Infinity && y.Class == Kind::Infinity;
        if (x.Exponent != y.Exponent)
            return x.Exponent < y.Exponent;
        return x.Significand < y.Significand;
    };
    return a.Negative ? magnitudeLess(b, a) : magnitudeLess(a, b);
}

