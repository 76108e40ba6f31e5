// SPDX-License-Identifier: MIT
#pragma once

// Unsigned integers of any size, the arithmetic room's one big-number type: the exact
// decimal-text methods and the table generator that proves the fast ones both count on it.
// Private to the arithmetic room.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace arithmetic_detail {

// Limbs kept in place, for numbers known to stay below 2^(32 * Capacity): no allocation.
template <std::size_t Capacity>
class InlineLimbs {
public:
    InlineLimbs() = default;
    // Fills count limbs with value, the form ShiftLeft uses to build its zero low limbs. push_back
    // never checks Capacity, so users must keep numbers below it.
    InlineLimbs(std::size_t count, std::uint32_t value) : count(count)
    {
        for (std::size_t i = 0; i < count; ++i)
            limbs[i] = value;
    }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    void clear() { count = 0; }
    void push_back(std::uint32_t value) { limbs[count++] = value; }
    void pop_back() { --count; }
    std::uint32_t& back() { return limbs[count - 1]; }
    std::uint32_t back() const { return limbs[count - 1]; }
    std::uint32_t& operator[](std::size_t i) { return limbs[i]; }
    std::uint32_t operator[](std::size_t i) const { return limbs[i]; }
    std::uint32_t* begin() { return limbs; }
    std::uint32_t* end() { return limbs + count; }
    const std::uint32_t* begin() const { return limbs; }
    const std::uint32_t* end() const { return limbs + count; }
    // Swaps the whole fixed array, not just the used limbs.
    void swap(InlineLimbs& other) { std::swap(*this, other); }

private:
    std::size_t count = 0;
    // Only the first count entries are meaningful; the rest stay uninitialised.
    std::uint32_t limbs[Capacity];
};

// Unsigned integer, 32-bit limbs, least significant first, no leading zero limbs; the limbs
// on the heap unless InlineLimbs are given.
template <typename Limbs = std::vector<std::uint32_t>>
class BigInteger {
public:
    BigInteger() = default;
    // Splits value into 32-bit limbs, low first. Zero produces no limbs, which is how zero is
    // represented everywhere in the class.
    explicit BigInteger(std::uint64_t value)
    {
        while (value) {
            limbs.push_back(static_cast<std::uint32_t>(value));
            value >>= 32;
        }
    }
    // high * 2^64 + low.
    static BigInteger FromWords(std::uint64_t high, std::uint64_t low)
    {
        // Example: high 1 and low 5 give limbs {5, 0, 1}.
        BigInteger result(high);
        result.ShiftLeft(64);
        return result + BigInteger(low);
    }
    static BigInteger PowerOfTwo(int exponent)
    {
        BigInteger result(1);
        result.ShiftLeft(exponent);
        return result;
    }

    bool IsZero() const { return limbs.empty(); }

    std::size_t LimbCount() const { return limbs.size(); }
    std::uint32_t Limb(std::size_t i) const { return limbs[i]; }
    // The 64-bit word at index (bits 64 * index and up), zero above the number.
    std::uint64_t Word(int index) const
    {
        // Index 1 reads limbs 2 and 3; limbs missing above the number count as zero.
        const std::size_t low = static_cast<std::size_t>(2 * index);
        const std::uint64_t lowLimb = low < limbs.size() ? limbs[low] : 0;
        const std::uint64_t highLimb = low + 1 < limbs.size() ? limbs[low + 1] : 0;
        return (highLimb << 32) | lowLimb;
    }

    int BitLength() const
    {
        if (IsZero())
            return 0;
        // Limbs {0, 5} give 32 bits for the full limb plus 3 for the top value 5, so 35.
        int bits = static_cast<int>(limbs.size() - 1) * 32;
        for (std::uint32_t top = limbs.back(); top; top >>= 1)
            ++bits;
        return bits;
    }

    bool TestBit(int bit) const
    {
        const std::size_t word = static_cast<std::size_t>(bit / 32);
        // Bits past the last limb read as zero; for example, bit 40 tests bit 8 of limb 1.
        return word < limbs.size() && ((limbs[word] >> (bit % 32)) & 1);
    }

    void MultiplySmall(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            // This fits in 64 bits: (2^32 - 1)^2 plus a carry below 2^32 stays under 2^64.
            const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry)
            limbs.push_back(static_cast<std::uint32_t>(carry));
        // Needed when factor is zero, which leaves every limb zero.
        Trim();
    }

    void MultiplyByPowerOfTen(int exponent)
    {
        // 10^9 is the largest power of ten below 2^32, so exponent 20 becomes two multiplications
        // by 10^9 and one by 100.
        for (; exponent >= 9; exponent -= 9)
            MultiplySmall(1000000000u);
        static const std::uint32_t small[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        if (exponent > 0)
            MultiplySmall(small[exponent]);
    }

    void ShiftLeft(int bits)
    {
        if (IsZero() || bits == 0)
            return;
        const std::size_t words = static_cast<std::size_t>(bits / 32);
        const int rest = bits % 32;
        // Starts with bits / 32 zero limbs below, then moves each limb up by the remaining bits,
        // carrying its top bits into the next limb. A rest of zero takes each limb as is, because
        // shifting a 32-bit value by 32 is undefined.
        Limbs shifted(words, 0);
        std::uint32_t carry = 0;
        for (std::uint32_t limb : limbs) {
            shifted.push_back(rest ? (limb << rest) | carry : limb);
            carry = rest ? limb >> (32 - rest) : 0;
        }
        if (carry)
            shifted.push_back(carry);
        limbs.swap(shifted);
    }

    // Shifts right by bits; tells how the bits shifted out compare with half of 2^bits.
    int ShiftRightComparingHalf(int bits)
    {
        // Returns -1 below half, 0 for exactly half and 1 above. Shifting 0b1100 right by 3 drops
        // 0b100, which is exactly half, so the result is 0.
        const ShiftedOut out = ShiftRight(bits);
        if (!out.HalfBit)
            return -1;
        return out.Below ? 1 : 0;
    }

    // Shifts right by bits; tells whether any bit shifted out was set.
    bool ShiftRightSticky(int bits)
    {
        const ShiftedOut out = ShiftRight(bits);
        // True when the shifted result is inexact, whichever side of half the lost bits fall on.
        return out.HalfBit || out.Below;
    }

    void AddOne()
    {
        // The carry ripples through limbs that wrap to zero. If every limb wraps, or the number is
        // zero with no limbs, a new top limb of 1 is added.
        for (std::uint32_t& limb : limbs) {
            if (++limb != 0)
                return;
        }
        limbs.push_back(1);
    }

    // this -= other, other <= this.
    void Subtract(const BigInteger& other)
    {
        // Walks only this number's limbs, which covers other's limbs because other <= this. Trim
        // then removes top limbs that became zero.
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs.size(); ++i) {
            std::int64_t difference =
                static_cast<std::int64_t>(limbs[i]) - (i < other.limbs.size() ? other.limbs[i] : 0) - borrow;
            borrow = difference < 0 ? 1 : 0;
            if (difference < 0)
                difference += std::int64_t{1} << 32;
            limbs[i] = static_cast<std::uint32_t>(difference);
        }
        Trim();
    }

    // Decimal digits, "0" for zero.
    std::string ToDecimal() const
    {
        if (IsZero())
            return "0";
        // Divides a copy by 10^9 from the top limb down; each remainder is one base-10^9 chunk,
        // and this repeats until nothing is left.
        Limbs work = limbs;
        std::vector<std::uint32_t> chunks;  // base 10^9, least significant first
        while (!work.empty()) {
            std::uint64_t remainder = 0;
            for (std::size_t i = work.size(); i-- > 0;) {
                const std::uint64_t current = (remainder << 32) | work[i];
                work[i] = static_cast<std::uint32_t>(current / 1000000000u);
                remainder = current % 1000000000u;
            }
            chunks.push_back(static_cast<std::uint32_t>(remainder));
            while (!work.empty() && work.back() == 0)
                work.pop_back();
        }
        // Only the top chunk is written without leading zeros; lower chunks are padded to nine
        // digits, so 10^9 (chunks {0, 1}) reads "1" then "000000000".
        std::string text = std::to_string(chunks.back());
        for (std::size_t i = chunks.size() - 1; i-- > 0;) {
            const std::string chunk = std::to_string(chunks[i]);
            text.append(9 - chunk.size(), '0');
            text += chunk;
        }
        return text;
    }

    friend int Compare(const BigInteger& a, const BigInteger& b)
    {
        // A longer limb list always means a larger number, which holds only because no number
        // keeps leading zero limbs.
        if (a.limbs.size() != b.limbs.size())
            return a.limbs.size() < b.limbs.size() ? -1 : 1;
        for (std::size_t i = a.limbs.size(); i-- > 0;) {
            if (a.limbs[i] != b.limbs[i])
                return a.limbs[i] < b.limbs[i] ? -1 : 1;
        }
        return 0;
    }
    friend bool operator<(const BigInteger& a, const BigInteger& b) { return Compare(a, b) < 0; }
    friend bool operator<=(const BigInteger& a, const BigInteger& b) { return Compare(a, b) <= 0; }
    friend bool operator==(const BigInteger& a, const BigInteger& b) { return Compare(a, b) == 0; }

    friend BigInteger operator+(const BigInteger& a, const BigInteger& b)
    {
        BigInteger sum;
        // The top limb of the sum is either nonzero or produces a carry, so the result needs no
        // trimming.
        const std::size_t size = a.limbs.size() > b.limbs.size() ? a.limbs.size() : b.limbs.size();
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint64_t total = static_cast<std::uint64_t>(i < a.limbs.size() ? a.limbs[i] : 0) +
                                        (i < b.limbs.size() ? b.limbs[i] : 0) + carry;
            sum.limbs.push_back(static_cast<std::uint32_t>(total));
            carry = total >> 32;
        }
        if (carry)
            sum.limbs.push_back(static_cast<std::uint32_t>(carry));
        return sum;
    }

    // a - b for b <= a.
    friend BigInteger operator-(BigInteger a, const BigInteger& b)
    {
        a.Subtract(b);
        return a;
    }

    friend BigInteger operator*(const BigInteger& a, const BigInteger& b)
    {
        BigInteger product;
        // Schoolbook product into a zeroed array as long as both inputs together. a*b plus the
        // stored limb plus the carry is at most 2^64 - 1, so the carry never overflows.
        product.limbs = Limbs(a.limbs.size() + b.limbs.size(), 0);
        for (std::size_t i = 0; i < a.limbs.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < b.limbs.size(); ++j) {
                carry += static_cast<std::uint64_t>(a.limbs[i]) * b.limbs[j] + product.limbs[i + j];
                product.limbs[i + j] = static_cast<std::uint32_t>(carry);
                carry >>= 32;
            }
            product.limbs[i + b.limbs.size()] = static_cast<std::uint32_t>(carry);
        }
        // The top limb can be zero, and for a zero factor every limb is.
        product.Trim();
        return product;
    }

private:
    struct ShiftedOut {
        bool HalfBit = false;  // the highest bit shifted out, worth half of 2^bits
        bool Below = false;    // whether any bit below it was set
    };

    ShiftedOut ShiftRight(int bits)
    {
        ShiftedOut out;
        if (bits <= 0)
            return out;
        // The flags are read before shifting: bit bits - 1 is the half bit, and the loop masks the
        // limbs below it, stopping at the first set bit.
        out.HalfBit = TestBit(bits - 1);
        const int belowBits = bits - 1;
        for (std::size_t word = 0; word < limbs.size() && static_cast<int>(word * 32) < belowBits && !out.Below;
             ++word) {
            const int available = belowBits - static_cast<int>(word * 32);
            const std::uint32_t mask = available >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << available) - 1;
            out.Below = (limbs[word] & mask) != 0;
        }
        const std::size_t words = static_cast<std::size_t>(bits / 32);
        const int rest = bits % 32;
        // Shifting past every limb leaves zero.
        if (words >= limbs.size()) {
            limbs.clear();
        } else {
            Limbs shifted;
            for (std::size_t i = words; i < limbs.size(); ++i) {
                const std::uint32_t high = i + 1 < limbs.size() ? limbs[i + 1] : 0;
                shifted.push_back(rest ? (limbs[i] >> rest) | (high << (32 - rest)) : limbs[i]);
            }
            limbs.swap(shifted);
            Trim();
        }
        return out;
    }

    // Restores the no-leading-zero invariant that Compare and BitLength rely on.
    void Trim()
    {
        while (!limbs.empty() && limbs.back() == 0)
            limbs.pop_back();
    }

    Limbs limbs;
};

}  // namespace arithmetic_detail
