// SPDX-License-Identifier: MIT
#pragma once

// Unsigned numbers of a few 64-bit words, least significant first, held on the stack: the
// arithmetic room's one multi-word type (the exponential's exact slow path works in fixed
// point with it). Private to the arithmetic room.

#include <cstddef>
#include <cstdint>

#include "core/arithmetic/ExtendedInternals.h"

namespace extended_detail {

// At most Capacity words; size() of them in use, all zero when made.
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

// The operations take numbers of the same size.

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

}  // namespace extended_detail
