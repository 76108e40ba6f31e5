// SPDX-License-Identifier: MIT
#pragma once

// Unsigned integers of a fixed number of 64-bit words, the same on every compiler, and the
// exact word operations they are built from: what the number type, its exponential and the
// decimal text share (numbers of any size are BigInteger.h's). Private to the arithmetic
// room.

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
#include <intrin.h>
#endif

#if defined(__GNUC__) || defined(__clang__)
#define PELK_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define PELK_ALWAYS_INLINE inline
#endif

namespace arithmetic_detail {

// The bits of a value as another type of the same size (a double's as a word and back).
// Emscripten's library of the test machines lacks std::bit_cast; its compiler has the
// built-in that the others' std::bit_cast is made of.
template <class To, class From>
constexpr To BitCast(const From& from) noexcept
{
    static_assert(sizeof(To) == sizeof(From));
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}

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
    for (; !(value >> 63); value <<= 1)
        ++count;
    return count;
#endif
}

// Number of trailing zero bits of a nonzero value.
inline int TrailingZeros(std::uint64_t value)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(value);
#else
    int count = 0;
    for (; (value & 1) == 0; value >>= 1)
        ++count;
    return count;
#endif
}

// An unsigned 128-bit integer as two words.
struct Word128 {
    std::uint64_t High = 0;
    std::uint64_t Low = 0;
};

PELK_ALWAYS_INLINE bool operator==(Word128 a, Word128 b) { return a.High == b.High && a.Low == b.Low; }
PELK_ALWAYS_INLINE bool operator<(Word128 a, Word128 b) { return a.High != b.High ? a.High < b.High : a.Low < b.Low; }
PELK_ALWAYS_INLINE bool operator<=(Word128 a, Word128 b) { return !(b < a); }
// Sums and differences modulo 2^128.
PELK_ALWAYS_INLINE Word128 operator+(Word128 a, Word128 b)
{
    const std::uint64_t low = a.Low + b.Low;
    return {a.High + b.High + (low < a.Low ? 1u : 0u), low};
}
PELK_ALWAYS_INLINE Word128 operator-(Word128 a, Word128 b)
{
    return {a.High - b.High - (a.Low < b.Low ? 1u : 0u), a.Low - b.Low};
}
PELK_ALWAYS_INLINE Word128 operator+(Word128 a, std::uint64_t b) { return a + Word128{0, b}; }
PELK_ALWAYS_INLINE Word128 operator-(Word128 a, std::uint64_t b) { return a - Word128{0, b}; }
// In place, with the carry and the borrow in the form the compilers make the fewest
// instructions of.
PELK_ALWAYS_INLINE Word128& operator+=(Word128& a, Word128 b)
{
    const std::uint64_t low = a.Low + b.Low;
    a.High += b.High + (low < b.Low ? 1u : 0u);
    a.Low = low;
    return a;
}
PELK_ALWAYS_INLINE Word128& operator-=(Word128& a, Word128 b)
{
    const std::uint64_t low = a.Low - b.Low;
    a.High -= b.High + (a.Low < b.Low ? 1u : 0u);
    a.Low = low;
    return a;
}
// Shifts by 0 to 127 bits.
PELK_ALWAYS_INLINE Word128 operator<<(Word128 a, int bits)
{
    if (bits == 0)
        return a;
    if (bits >= 64)
        return {a.Low << (bits - 64), 0};
    return {(a.High << bits) | (a.Low >> (64 - bits)), a.Low << bits};
}
PELK_ALWAYS_INLINE Word128 operator>>(Word128 a, int bits)
{
    if (bits == 0)
        return a;
    if (bits >= 64)
        return {0, a.High >> (bits - 64)};
    return {a.High >> bits, (a.Low >> bits) | (a.High << (64 - bits))};
}
inline bool TestBit(Word128 a, int bit) { return ((bit >= 64 ? a.High >> (bit - 64) : a.Low >> bit) & 1) != 0; }
// Of a nonzero value.
inline int TrailingZeros(Word128 a) { return a.Low != 0 ? TrailingZeros(a.Low) : 64 + TrailingZeros(a.High); }

// The quotient by a divisor below 2^32; the remainder goes to remainder.
inline Word128 DivideSmall(Word128 a, std::uint32_t divisor, std::uint32_t& remainder)
{
    const std::uint64_t high = a.High / divisor;
    const std::uint64_t middlePart = ((a.High % divisor) << 32) | (a.Low >> 32);
    const std::uint64_t lowPart = ((middlePart % divisor) << 32) | (a.Low & 0xFFFFFFFFu);
    remainder = static_cast<std::uint32_t>(lowPart % divisor);
    return {high, ((middlePart / divisor) << 32) | (lowPart / divisor)};
}

// An unsigned 192-bit integer as three words.
struct Word192 {
    std::uint64_t Low = 0;
    std::uint64_t Middle = 0;
    std::uint64_t High = 0;
};

inline Word192 operator+(Word192 a, Word128 b)
{
    const std::uint64_t low = a.Low + b.Low;
    const std::uint64_t carry = low < a.Low ? 1u : 0u;
    const std::uint64_t middle = a.Middle + b.High + carry;
    const std::uint64_t carryOut = (middle < a.Middle || (carry && middle == a.Middle)) ? 1u : 0u;
    return {low, middle, a.High + carryOut};
}

inline Word192 operator-(Word192 a, Word128 b)
{
    const std::uint64_t low = a.Low - b.Low;
    const std::uint64_t borrow = a.Low < b.Low ? 1u : 0u;
    const std::uint64_t middle = a.Middle - b.High - borrow;
    const std::uint64_t borrowOut = (a.Middle < b.High || (borrow && a.Middle == b.High)) ? 1u : 0u;
    return {low, middle, a.High - borrowOut};
}

// Up to Capacity words, least significant first, size() of them in use, all zero when
// made: the exponential's exact slow path works in fixed point with it. The operations
// below take numbers of the same size.
template <std::size_t Capacity>
class MultiWord {
public:
    explicit MultiWord(std::size_t size) : count(size)
    {
        for (std::size_t i = 0; i < count; ++i)
            words[i] = 0;
    }
    std::size_t size() const { return count; }
    std::uint64_t& operator[](std::size_t i) { return words[i]; }
    std::uint64_t operator[](std::size_t i) const { return words[i]; }

private:
    std::uint64_t words[Capacity];
    std::size_t count;
};

template <std::size_t Capacity>
void AddTo(MultiWord<Capacity>& a, const MultiWord<Capacity>& b)
{
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint64_t sum = a[i] + b[i];
        const std::uint64_t withCarry = sum + carry;
        carry = (sum < a[i] ? 1 : 0) + (withCarry < sum ? 1 : 0);
        a[i] = withCarry;
    }
}

template <std::size_t Capacity>
void SubtractFrom(MultiWord<Capacity>& a, const MultiWord<Capacity>& b)
{
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint64_t difference = a[i] - b[i] - borrow;
        borrow = (a[i] < b[i] || (a[i] == b[i] && borrow)) ? 1 : 0;
        a[i] = difference;
    }
}

template <std::size_t Capacity>
int Compare(const MultiWord<Capacity>& a, const MultiWord<Capacity>& b)
{
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

template <std::size_t Capacity>
bool IsZero(const MultiWord<Capacity>& a)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i])
            return false;
    }
    return true;
}

// a * b / 2^(64 fractionWords), truncated: the product of two fixed-point values.
template <std::size_t Capacity>
MultiWord<Capacity> MultiplyFixed(const MultiWord<Capacity>& a, const MultiWord<Capacity>& b,
                                  std::size_t fractionWords)
{
    std::uint64_t full[2 * Capacity + 1] = {};
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i])
            continue;
        std::uint64_t carry = 0;
        for (std::size_t k = 0; k < b.size(); ++k) {
            std::uint64_t high, low;
            Multiply(a[i], b[k], high, low);
            low += carry;
            high += low < carry ? 1 : 0;
            full[i + k] += low;
            high += full[i + k] < low ? 1 : 0;
            carry = high;
        }
        for (std::size_t k = i + b.size(); carry; ++k) {
            full[k] += carry;
            carry = full[k] < carry ? 1 : 0;
        }
    }
    MultiWord<Capacity> result(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        result[i] = full[fractionWords + i];
    return result;
}

// a * factor (the top word must not overflow).
template <std::size_t Capacity>
MultiWord<Capacity> MultiplySmall(const MultiWord<Capacity>& a, std::uint64_t factor)
{
    MultiWord<Capacity> result(a.size());
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint64_t high, low;
        Multiply(a[i], factor, high, low);
        low += carry;
        high += low < carry ? 1 : 0;
        result[i] = low;
        carry = high;
    }
    return result;
}

// a / divisor, truncated; divisor below 2^32.
template <std::size_t Capacity>
void DivideSmall(MultiWord<Capacity>& a, std::uint32_t divisor)
{
    std::uint64_t remainder = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        const std::uint64_t upper = (remainder << 32) | (a[i] >> 32);
        const std::uint64_t upperQuotient = upper / divisor;
        remainder = upper % divisor;
        const std::uint64_t lower = (remainder << 32) | (a[i] & 0xFFFFFFFFu);
        const std::uint64_t lowerQuotient = lower / divisor;
        remainder = lower % divisor;
        a[i] = (upperQuotient << 32) | lowerQuotient;
    }
}

template <std::size_t Capacity>
bool TestBit(const MultiWord<Capacity>& a, std::size_t bit) { return (a[bit / 64] >> (bit % 64)) & 1; }

template <std::size_t Capacity>
int TopBitIndex(const MultiWord<Capacity>& a)
{
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i])
            return static_cast<int>(i * 64) + 63 - LeadingZeros(a[i]);
    }
    return -1;
}

}  // namespace arithmetic_detail
