// SPDX-License-Identifier: MIT
#pragma once

// Internals shared by the arithmetic room's own files (the number type's inline fast paths,
// its general routines, the exponential and the decimal text): the layout constants of an
// extended value and exact word arithmetic. Other rooms use Extended.h's interface only.

#include <cstdint>

#if defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
#include <intrin.h>
#endif

#if defined(__GNUC__) || defined(__clang__)
#define PELK_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define PELK_ALWAYS_INLINE inline
#endif

namespace extended_detail {

constexpr int ExponentBias = 16383;
constexpr int MinimumExponent = -16382;  // of a normal extended value
constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;
constexpr std::uint64_t QuietBit = std::uint64_t{1} << 62;
constexpr std::uint16_t MaximumBiasedExponent = 0x7FFF;
constexpr std::uint16_t SignMask = 0x8000;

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

// Exact 64 x 64 -> 128-bit product with the compiler's fastest means. WebAssembly has no
// wide product: its 128-bit type multiplies through a library call, slower than the four
// 32-bit products inline.
inline void Multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low)
{
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    high = static_cast<std::uint64_t>(product >> 64);
    low = static_cast<std::uint64_t>(product);
#elif defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
    low = _umul128(a, b, &high);
#else
    MultiplyPortable(a, b, high, low);
#endif
}

// (high * 2^64 + low) / divisor for high < divisor and divisor with its top bit set: the
// 64-bit quotient and the remainder, with two 64-by-32 steps (Knuth's algorithm D on 32-bit
// digits), for compilers without a 128-by-64 divide.
inline std::uint64_t DividePortable(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                    std::uint64_t& remainder)
{
    const std::uint64_t divisorHigh = divisor >> 32, divisorLow = divisor & 0xFFFFFFFFu;
    const std::uint64_t lowHigh = low >> 32, lowLow = low & 0xFFFFFFFFu;
    // First quotient digit: (high, lowHigh) / divisor.
    std::uint64_t digit = high / divisorHigh;
    std::uint64_t rest = high - digit * divisorHigh;
    while (digit >> 32 || digit * divisorLow > ((rest << 32) | lowHigh)) {
        --digit;
        rest += divisorHigh;
        if (rest >> 32)
            break;
    }
    const std::uint64_t upper = ((high << 32) | lowHigh) - digit * divisor;
    const std::uint64_t quotientHigh = digit;
    // Second digit: (upper, lowLow) / divisor.
    digit = upper / divisorHigh;
    rest = upper - digit * divisorHigh;
    while (digit >> 32 || digit * divisorLow > ((rest << 32) | lowLow)) {
        --digit;
        rest += divisorHigh;
        if (rest >> 32)
            break;
    }
    remainder = ((upper << 32) | lowLow) - digit * divisor;
    return (quotientHigh << 32) | digit;
}

// The same division with the processor's own 128-by-64 divide where the compiler offers one.
inline std::uint64_t Divide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder)
{
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
    std::uint64_t quotient;
    __asm__("divq %[divisor]" : "=a"(quotient), "=d"(remainder) : [divisor] "rm"(divisor), "a"(low), "d"(high));
    return quotient;
#else
    return DividePortable(high, low, divisor, remainder);
#endif
}

// Number of leading zero bits of a nonzero value.
inline int LeadingZeros(std::uint64_t value)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clzll(value);
#else
    int count = 0;
    while (!(value & TopBit)) {
        value <<= 1;
        ++count;
    }
    return count;
#endif
}

}  // namespace extended_detail
