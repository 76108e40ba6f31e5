// SPDX-License-Identifier: MIT
#pragma once

// The program's extended precision: a 64-bit significand with an explicit leading bit, a
// 15-bit exponent and round to nearest, ties to even, for + - * /, conversions and
// comparisons. Results are bit for bit those of x87 80-bit arithmetic at 64-bit precision,
// on every platform: SoftExtended computes them with integers; where the compiler's long
// double is that very x87 type, NativeExtended uses it (a test proves the two equal).
//
// Constants are given as exact bit patterns, never as decimal literals, so no compiler
// decides a digit.

#include <cstdint>
#include <cstring>

#if (defined(__x86_64__) || defined(_M_X64)) && !defined(_WIN32) && defined(__LDBL_MANT_DIG__) && \
    __LDBL_MANT_DIG__ == 64 && !defined(PELK_SOFT_EXTENDED)
#define PELK_NATIVE_EXTENDED 1
#else
#define PELK_NATIVE_EXTENDED 0
#endif

// The x87 memory layout of an extended value.
struct ExtendedBits {
    std::uint64_t Significand = 0;   // explicit leading bit
    std::uint16_t SignExponent = 0;  // sign in bit 15, exponent biased by 16383
};

inline bool operator==(ExtendedBits a, ExtendedBits b)
{
    return a.Significand == b.Significand && a.SignExponent == b.SignExponent;
}

namespace extended_detail {

// Exact 64 x 64 -> 128-bit product, built from 32-bit halves (every compiler has it).
inline void MultiplyPortable(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low)
{
    const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highHigh = aHigh * bHigh;
    const std::uint64_t middle = (lowLow >> 32) + (highLow & 0xFFFFFFFFu) + (lowHigh & 0xFFFFFFFFu);
    low = (middle << 32) | (lowLow & 0xFFFFFFFFu);
    high = highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32);
}

}  // namespace extended_detail

#if defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
#include <intrin.h>
#endif

namespace extended_detail {

// Exact 64 x 64 -> 128-bit product with the compiler's fastest means.
inline void Multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low)
{
#if defined(__SIZEOF_INT128__)
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    high = static_cast<std::uint64_t>(product >> 64);
    low = static_cast<std::uint64_t>(product);
#elif defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
    low = _umul128(a, b, &high);
#else
    MultiplyPortable(a, b, high, low);
#endif
}

// Number of leading zero bits of a nonzero value.
inline int LeadingZeros(std::uint64_t value)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clzll(value);
#else
    int count = 0;
    while (!(value & (std::uint64_t{1} << 63))) {
        value <<= 1;
        ++count;
    }
    return count;
#endif
}

}  // namespace extended_detail

// Extended arithmetic computed with integers only.
class SoftExtended {
public:
    SoftExtended() = default;
    SoftExtended(double value);  // exact
    SoftExtended(int value) : SoftExtended(static_cast<std::int64_t>(value)) {}
    SoftExtended(std::int64_t value);  // exact

    static SoftExtended FromBits(ExtendedBits bits)
    {
        SoftExtended result;
        result.bits = bits;
        return result;
    }
    ExtendedBits Bits() const { return bits; }

    explicit operator double() const;  // rounded to nearest, ties to even

    friend SoftExtended operator+(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a, SoftExtended b);
    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend SoftExtended operator/(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a)
    {
        a.bits.SignExponent ^= 0x8000;
        return a;
    }
    friend bool operator==(SoftExtended a, SoftExtended b);
    friend bool operator<(SoftExtended a, SoftExtended b);
    friend bool operator!=(SoftExtended a, SoftExtended b) { return !(a == b); }
    friend bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
    friend bool operator<=(SoftExtended a, SoftExtended b) { return a < b || a == b; }
    friend bool operator>=(SoftExtended a, SoftExtended b) { return b < a || a == b; }

    SoftExtended& operator+=(SoftExtended other) { return *this = *this + other; }
    SoftExtended& operator-=(SoftExtended other) { return *this = *this - other; }
    SoftExtended& operator*=(SoftExtended other) { return *this = *this * other; }
    SoftExtended& operator/=(SoftExtended other) { return *this = *this / other; }

private:
    ExtendedBits bits;
};

#if PELK_NATIVE_EXTENDED
// The compiler's x87 long double behind the same interface.
class NativeExtended {
public:
    NativeExtended() = default;
    NativeExtended(double value) : value(value) {}
    NativeExtended(int value) : value(value) {}
    NativeExtended(std::int64_t value) : value(static_cast<long double>(value)) {}

    static NativeExtended FromBits(ExtendedBits bits)
    {
        NativeExtended result;
        std::memcpy(&result.value, &bits.Significand, 8);
        std::memcpy(reinterpret_cast<char*>(&result.value) + 8, &bits.SignExponent, 2);
        return result;
    }
    ExtendedBits Bits() const
    {
        ExtendedBits bits;
        std::memcpy(&bits.Significand, &value, 8);
        std::memcpy(&bits.SignExponent, reinterpret_cast<const char*>(&value) + 8, 2);
        return bits;
    }
    static NativeExtended FromNative(long double value)
    {
        NativeExtended result;
        result.value = value;
        return result;
    }
    long double Native() const { return value; }

    explicit operator double() const { return static_cast<double>(value); }

    friend NativeExtended operator+(NativeExtended a, NativeExtended b) { return FromNative(a.value + b.value); }
    friend NativeExtended operator-(NativeExtended a, NativeExtended b) { return FromNative(a.value - b.value); }
    friend NativeExtended operator*(NativeExtended a, NativeExtended b) { return FromNative(a.value * b.value); }
    friend NativeExtended operator/(NativeExtended a, NativeExtended b) { return FromNative(a.value / b.value); }
    friend NativeExtended operator-(NativeExtended a) { return FromNative(-a.value); }
    friend bool operator==(NativeExtended a, NativeExtended b) { return a.value == b.value; }
    friend bool operator!=(NativeExtended a, NativeExtended b) { return a.value != b.value; }
    friend bool operator<(NativeExtended a, NativeExtended b) { return a.value < b.value; }
    friend bool operator>(NativeExtended a, NativeExtended b) { return a.value > b.value; }
    friend bool operator<=(NativeExtended a, NativeExtended b) { return a.value <= b.value; }
    friend bool operator>=(NativeExtended a, NativeExtended b) { return a.value >= b.value; }

    NativeExtended& operator+=(NativeExtended other) { return *this = *this + other; }
    NativeExtended& operator-=(NativeExtended other) { return *this = *this - other; }
    NativeExtended& operator*=(NativeExtended other) { return *this = *this * other; }
    NativeExtended& operator/=(NativeExtended other) { return *this = *this / other; }

private:
    long double value = 0.0L;
};

using Extended = NativeExtended;
#else
using Extended = SoftExtended;
#endif

// Classification and sign, read from the bits (the same for both kinds).
inline bool IsNan(ExtendedBits bits)
{
    return (bits.SignExponent & 0x7FFF) == 0x7FFF && (bits.Significand << 1) != 0;
}
inline bool IsFinite(ExtendedBits bits) { return (bits.SignExponent & 0x7FFF) != 0x7FFF; }
inline bool SignBit(ExtendedBits bits) { return (bits.SignExponent & 0x8000) != 0; }

template <typename Number>
bool IsNan(Number value)
{
    return IsNan(value.Bits());
}
template <typename Number>
bool IsFinite(Number value)
{
    return IsFinite(value.Bits());
}
template <typename Number>
bool SignBit(Number value)
{
    return SignBit(value.Bits());
}
inline Extended Abs(Extended value)
{
    ExtendedBits bits = value.Bits();
    bits.SignExponent &= 0x7FFF;
    return Extended::FromBits(bits);
}

// e to the power x, correctly rounded to the nearest extended value (ties cannot occur
// for a nonzero argument; exp(0) is exactly 1). Defined for every argument: results
// below the normal range are rounded to the subnormal that is nearest, results beyond
// the largest finite value are +infinity, exp(-infinity) is +0 and a NaN gives a NaN.
ExtendedBits ExpBits(ExtendedBits x);
inline Extended Exp(Extended x) { return Extended::FromBits(ExpBits(x.Bits())); }

namespace extended_detail {
// ExpBits computed by its exact slow path alone (for tests).
ExtendedBits ExpBitsSlowPath(ExtendedBits x);
// 2^(j/256) * 2^127 rounded to an integer, j = 0..255, as two words (for tests).
void ExpTableEntry(int j, std::uint64_t& high, std::uint64_t& low);
}  // namespace extended_detail

// The program's constants: the extended values nearest to the decimal numbers named.
namespace extended_constants {
inline Extended Make(std::uint64_t significand, std::uint16_t signExponent)
{
    return Extended::FromBits(ExtendedBits{significand, signExponent});
}
inline Extended PointEightTwo() { return Make(0xD1EB851EB851EB85u, 0x3FFE); }      // 0.82
inline Extended ConfidenceHalfWidth() { return Make(0x82EBF65DBFCEB789u, 0x4000); }  // 2.045652
inline Extended NartSlope() { return Make(0xA2D0E5604189374Cu, 0x3FFD); }       // 0.318
inline Extended NartIntercept() { return Make(0xF0CCCCCCCCCCCCCDu, 0x4003); }   // 30.1
inline Extended NartStandardError() { return Make(0xFA3D70A3D70A3D71u, 0x4000); }  // 3.91
inline Extended DensityFactor() { return Make(0xCC42299B2EF00287u, 0x3FFD); }  // 0.39894228
inline Extended Tolerance() { return Make(0x8637BD05AF6C69B6u, 0x3FEB); }      // 1e-6
}  // namespace extended_constants
