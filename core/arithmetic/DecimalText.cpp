// SPDX-License-Identifier: MIT
#include "core/arithmetic/DecimalText.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Limbs kept in place, for numbers known to stay below 2^(32 * Capacity): no allocation.
template <std::size_t Capacity>
class InlineLimbs {
public:
    InlineLimbs() = default;
    // Makes count limbs of value, used for ShiftLeft's zero low limbs. push_back does not check
    // Capacity, so users must keep numbers below it.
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
    void swap(InlineLimbs& other) { std::swap(*this, other); }

private:
    std::size_t count = 0;
    // Entries past count are uninitialised.
    std::uint32_t limbs[Capacity];
};

// Unsigned integer, 32-bit limbs, least significant first, no leading zero limbs.
template <typename Limbs>
class BigNumber {
public:
    BigNumber() = default;
    // Zero gives no limbs, the only form of zero.
    explicit BigNumber(std::uint64_t value)
    {
        while (value) {
            limbs.push_back(static_cast<std::uint32_t>(value));
            value >>= 32;
        }
    }

    bool IsZero() const { return limbs.empty(); }

    void MultiplySmall(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry)
            limbs.push_back(static_cast<std::uint32_t>(carry));
        Trim();
    }

    void MultiplyByPowerOfTen(int exponent)
    {
        // Groups powers of ten by 10^9, the largest that fits a limb multiplier; exponent 11
        // becomes 10^9 then 100.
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
        // Places bits / 32 zero limbs first, then moves each limb up by the rest, carrying the
        // spilled top bits. A rest of 0 copies limbs unchanged, avoiding a shift by 32.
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
        if (bits <= 0)
            return -1;
        // The bit worth half, and whether anything below it is set.
        const bool halfBit = TestBit(bits - 1);
        // The loop masks the limbs below the half bit, only partly for the last one, and stops at
        // the first set bit.
        bool below = false;
        const int belowBits = bits - 1;
        for (std::size_t word = 0; word < limbs.size() && static_cast<int>(word * 32) < belowBits && !below; ++word) {
            const int available = belowBits - static_cast<int>(word * 32);
            const std::uint32_t mask = available >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << available) - 1;
            below = (limbs[word] & mask) != 0;
        }
        const std::size_t words = static_cast<std::size_t>(bits / 32);
        const int rest = bits % 32;
        // When everything is shifted out the result is zero, but the flags computed above still
        // describe the lost bits.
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
        // Result: -1 below half, 0 exactly half, 1 above. For example, dropping 2 bits from 0b110
        // loses 0b10, which is exactly half, so 0.
        if (!halfBit)
            return -1;
        return below ? 1 : 0;
    }

    void AddOne()
    {
        for (std::uint32_t& limb : limbs) {
            // The carry ripples through limbs that wrap to zero; an all-wrapped or empty number
            // gets a new top limb of 1.
            if (++limb != 0)
                return;
        }
        limbs.push_back(1);
    }

    std::size_t LimbCount() const { return limbs.size(); }
    std::uint32_t Limb(std::size_t i) const { return limbs[i]; }
    int BitLength() const
    {
        if (IsZero())
            return 0;
        int bits = static_cast<int>(limbs.size() - 1) * 32;
        for (std::uint32_t top = limbs.back(); top; top >>= 1)
            ++bits;
        return bits;
    }

    bool TestBit(int bit) const
    {
        const std::size_t word = static_cast<std::size_t>(bit / 32);
        return word < limbs.size() && ((limbs[word] >> (bit % 32)) & 1);
    }

    // Decimal digits, "0" for zero.
    std::string ToDecimal() const
    {
        if (IsZero())
            return "0";
        Limbs work = limbs;
        std::vector<std::uint32_t> chunks;  // base 10^9, least significant first
        while (!work.empty()) {
            std::uint64_t remainder = 0;
            for (std::size_t i = work.size(); i-- > 0;) {
                // Long division by 10^9 from the top limb; a remainder below 10^9 keeps current
                // below 2^62.
                const std::uint64_t current = (remainder << 32) | work[i];
                work[i] = static_cast<std::uint32_t>(current / 1000000000u);
                remainder = current % 1000000000u;
            }
            chunks.push_back(static_cast<std::uint32_t>(remainder));
            while (!work.empty() && work.back() == 0)
                work.pop_back();
        }
        std::string text = std::to_string(chunks.back());
        for (std::size_t i = chunks.size() - 1; i-- > 0;) {
            const std::string chunk = std::to_string(chunks[i]);
            // Lower chunks are padded to nine digits; the top chunk is not.
            text.append(9 - chunk.size(), '0');
            text += chunk;
        }
        return text;
    }

    friend int Compare(const BigNumber& a, const BigNumber& b)
    {
        // Limb count decides first, which is valid only because no number keeps leading zero
        // limbs.
        if (a.limbs.size() != b.limbs.size())
            return a.limbs.size() < b.limbs.size() ? -1 : 1;
        for (std::size_t i = a.limbs.size(); i-- > 0;) {
            if (a.limbs[i] != b.limbs[i])
                return a.limbs[i] < b.limbs[i] ? -1 : 1;
        }
        return 0;
    }

    friend BigNumber operator+(const BigNumber& a, const BigNumber& b)
    {
        BigNumber sum;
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

    // this -= other, other <= this.
    void Subtract(const BigNumber& other)
    {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs.size(); ++i) {
            // Only this number's limbs are walked, which is enough when other <= this; Trim drops
            // the zero top limbs.
            std::int64_t difference =
                static_cast<std::int64_t>(limbs[i]) - (i < other.limbs.size() ? other.limbs[i] : 0) - borrow;
            borrow = difference < 0 ? 1 : 0;
            if (difference < 0)
                difference += std::int64_t{1} << 32;
            limbs[i] = static_cast<std::uint32_t>(difference);
        }
        Trim();
    }

private:
    void Trim()
    {
        while (!limbs.empty() && limbs.back() == 0)
            limbs.pop_back();
    }

    Limbs limbs;
};

using BigUnsigned = BigNumber<std::vector<std::uint32_t>>;

// A finite nonzero binary value: Significand * 2^Exponent.
struct BinaryValue {
    std::uint64_t Significand = 0;
    int Exponent = 0;
    bool LowerGapIsHalf = false;  // a power of two above the smallest normal: the gap below is half
};

std::string Special(bool negative, bool isNan)
{
    // The sign is kept for nan too, so a negative nan reads "-nan".
    return std::string(negative ? "-" : "") + (isNan ? "nan" : "inf");
}

// The digits of r/s one by one until the rounding interval (mMinus below, mPlus above, in
// units of 1/s) allows to stop, the last digit chosen nearest (ties to even).
template <typename Number>
void GenerateDigits(Number r, Number s, Number mPlus, Number mMinus, bool inclusive, std::string& digits, int& point)
{
    // With inclusive bounds, touching the interval edge counts as inside; this is used when an
    // even significand wins ties.
    auto highReaches = [&](const Number& limit) {
        const int comparison = Compare(r + mPlus, limit);
        return inclusive ? comparison >= 0 : comparison > 0;
    };
    while (true) {
        // Each round scales the remainder and both margins by 10. Because r < s on entry, repeated
        // subtraction yields a digit from 0 to 9.
        r.MultiplySmall(10);
        mPlus.MultiplySmall(10);
        mMinus.MultiplySmall(10);
        int digit = 0;
        while (Compare(r, s) >= 0) {
            r.Subtract(s);
            ++digit;
        }
        // low means the digits so far, truncated here, already round back to the value; high means
        // the digits rounded up do.
        const int lowComparison = Compare(r, mMinus);
        const bool low = inclusive ? lowComparison <= 0 : lowComparison < 0;
        const bool high = highReaches(s);
        if (!low && !high) {
            digits += static_cast<char>('0' + digit);
            continue;
        }
        // When both work, the nearer one is chosen by comparing 2r with s, with ties going to an
        // even digit. So with 2r = s, digit 3 becomes 4 and digit 4 stays 4.
        if (low && high) {
            const Number twiceR = r + r;
            const int half = Compare(twiceR, s);
            if (half > 0 || (half == 0 && digit % 2 == 1))
                ++digit;
        } else if (high) {
            ++digit;
        }
        // A carry out of the last digit (never expected) is carried through the others.
        std::size_t i = digits.size();
        // Digit 10 turns trailing nines into zeros and increments the first non-nine. If every
        // digit is nine, a leading 1 is inserted and point goes up, so digits "99" with digit 10
        // become "100" followed by 0.
        if (digit == 10) {
            digit = 0;
            while (i > 0 && digits[i - 1] == '9')
                digits[--i] = '0';
            if (i == 0) {
                digits.insert(0, "1");
                ++point;
            } else {
                ++digits[i - 1];
            }
        }
        digits += static_cast<char>('0' + digit);
        break;
    }
}

#if defined(__SIZEOF_INT128__)
// The few operations of GenerateDigits on one machine integer.
class Word128Number {
public:
    template <typename Big>
    explicit Word128Number(const Big& big)
    {
        // Packs limbs from the top down into one 128-bit value; callers must know the number fits.
        for (std::size_t i = big.LimbCount(); i-- > 0;)
            value = (value << 32) | big.Limb(i);
    }
    // Wraps silently on overflow, so it is only used where the caller's size bound holds.
    void MultiplySmall(std::uint32_t factor) { value *= factor; }
    void Subtract(const Word128Number& other) { value -= other.value; }
    friend Word128Number operator+(Word128Number a, const Word128Number& b)
    {
        a.value += b.value;
        return a;
    }
    friend int Compare(const Word128Number& a, const Word128Number& b)
    {
        return a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
    }

private:
    unsigned __int128 value = 0;
};
#endif

// Digits of the shortest decimal that rounds back to the value, nearest first, and the
// power of ten of the first digit's place plus one (value = 0.digits * 10^point).
template <typename BigUnsigned>
void ShortestDigits(const BinaryValue& value, std::string& digits, int& point)
{
    // Burger and Dybvig's free-format algorithm with exact integers: the value is r/s,
    // the rounding interval reaches mMinus/s below and mPlus/s above it.
    const bool inclusive = (value.Significand & 1) == 0;  // an even significand wins ties back
    // value = Significand * 2^Exponent becomes r/s, with mPlus/s half the gap to the next value up
    // and mMinus/s half the gap down. The shifts below build these as integers.
    BigUnsigned r(value.Significand), s(1), mPlus(1), mMinus(1);
    // For a power of two whose lower gap is half, everything is doubled once more so the quarter
    // gap below stays integral: r = 4 * Significand * 2^Exponent, s = 4, mPlus = 2 * 2^Exponent
    // and mMinus = 2^Exponent.
    const int lowerScale = value.LowerGapIsHalf ? 1 : 0;
    // Everything doubled (and doubled again for a closer lower neighbour) to stay integral.
    r.ShiftLeft(1 + lowerScale);
    s.ShiftLeft(1 + lowerScale);
    mPlus.ShiftLeft(lowerScale);
    if (value.Exponent >= 0) {
        r.ShiftLeft(value.Exponent);
        mPlus.ShiftLeft(value.Exponent);
        mMinus.ShiftLeft(value.Exponent);
    } else {
        // A negative exponent scales s instead, keeping every quantity an integer.
        s.ShiftLeft(-value.Exponent);
    }
    // First guess of the decimal point from the binary exponent, then exact correction.
    int bitLength = 0;
    for (std::uint64_t v = value.Significand; v; v >>= 1)
        ++bitLength;
    const long long binaryMagnitude = value.Exponent + bitLength;  // value < 2^binaryMagnitude
    point = static_cast<int>((binaryMagnitude * 78913LL) >> 18);  // about log10(2^binaryMagnitude)
    // A point >= 0 divides the value by 10^point through s; a negative point multiplies r and both
    // margins instead.
    if (point >= 0)
        s.MultiplyByPowerOfTen(point);
    else {
        r.MultiplyByPowerOfTen(-point);
        mPlus.MultiplyByPowerOfTen(-point);
        mMinus.MultiplyByPowerOfTen(-point);
    }
    auto highReaches = [&](const BigUnsigned& limit) {
        const int comparison = Compare(r + mPlus, limit);
        return inclusive ? comparison >= 0 : comparison > 0;
    };
    while (true) {
        // Corrects the estimate in either direction. If the interval's upper end reaches 10^point,
        // s grows. If even ten times the upper end stays below s, the first digit would be zero,
        // so r and the margins grow. The loop ends with r + mPlus below s and its tenfold at least
        // s.
        if (highReaches(s)) {
            s.MultiplySmall(10);
            ++point;
            continue;
        }
        BigUnsigned tenHigh = r + mPlus;
        tenHigh.MultiplySmall(10);
        const int comparison = Compare(tenHigh, s);
        if (inclusive ? comparison < 0 : comparison <= 0) {
            r.MultiplySmall(10);
            mPlus.MultiplySmall(10);
            mMinus.MultiplySmall(10);
            --point;
            continue;
        }
        break;
    }

    digits.clear();
#if defined(__SIZEOF_INT128__)
    // Most values keep every number below 2^120: then machine words do the same steps.
    if (s.BitLength() <= 120) {
        GenerateDigits(Word128Number(r), Word128Number(s), Word128Number(mPlus), Word128Number(mMinus), inclusive,
                       digits, point);
    } else
#endif
    {
        GenerateDigits(r, s, mPlus, mMinus, inclusive, digits, point);
    }
    // Generation may end on a 0 digit; at least one digit is always kept.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

std::string ShortestFromBinary(bool negative, const BinaryValue& value)
{
    std::string digits;
    int point = 0;
    // Within this range every number of the algorithm stays below 2^700: no allocation.
    if (value.Exponent >= -200 && value.Exponent <= 200)
        ShortestDigits<BigNumber<InlineLimbs<32>>>(value, digits, point);
    else
        ShortestDigits<BigUnsigned>(value, digits, point);
    // point is one past the first digit's power of ten, so exponent is that power itself; digits
    // "15" with point 1 give "1.5e+00".
    const int count = static_cast<int>(digits.size());
    const int exponent = point - 1;

    std::string scientific(1, digits[0]);
    if (count > 1) {
        scientific += '.';
        scientific.append(digits, 1, std::string::npos);
    }
    scientific += exponent < 0 ? "e-" : "e+";
    const std::string exponentDigits = std::to_string(exponent < 0 ? -exponent : exponent);
    // Exponents below 10 get two digits, as in e-04.
    if (exponentDigits.size() < 2)
        scientific += '0';
    scientific += exponentDigits;

    std::string fixed;
    // Point -3 with digits "12" gives "0.00012".
    if (point <= 0) {
        fixed = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point > count) {
        // As many characters whatever the digits: the nearest integer is the closest text.
        BigUnsigned integer(value.Significand);
        if (value.Exponent >= 0) {
            integer.ShiftLeft(value.Exponent);
        } else {
            // Rounds the exact value to the nearest integer, with ties going to even. odd is the
            // bit that becomes the lowest after the shift, so 2.5 (Significand 5, Exponent -1)
            // stays 2.
            const bool odd = integer.TestBit(-value.Exponent);
            const int half = integer.ShiftRightComparingHalf(-value.Exponent);
            if (half > 0 || (half == 0 && odd))
                integer.AddOne();
        }
        fixed = integer.ToDecimal();
    } else if (point == count) {
        fixed = digits;
    } else {
        // Digits "1234" with point 2 give "12.34".
        fixed = digits.substr(0, static_cast<std::size_t>(point)) + "." +
                digits.substr(static_cast<std::size_t>(point));
    }
    // The shorter text wins, and fixed wins a tie. 10^20 has digits "1" and point 21, so its 21
    // fixed digits lose to "1e+20", while "0.00012" ties with "1.2e-04" and stays fixed.
    return (negative ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
}

}  // namespace

// Rounds the magnitude of value to decimals places. Significand * 10^decimals is shifted by the
// binary exponent, with halves and above rounding up, and the decimal point is then put back as
// text. The sign bit is masked off, so only the magnitude appears.
std::string FixedDigits(ExtendedBits value, int decimals, const std::string& decimalSeparator)
{
    if (decimals < 0)
        decimals = 0;
    const int biased = value.SignExponent & 0x7FFF;
    // magnitude = Significand * 2^exponent (subnormals share the smallest exponent)
    const int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    BigUnsigned scaled(value.Significand);
    scaled.MultiplyByPowerOfTen(decimals);
    if (exponent >= 0) {
        scaled.ShiftLeft(exponent);
    } else if (scaled.ShiftRightComparingHalf(-exponent) >= 0) {
        scaled.AddOne();  // half or more: away from zero
    }
    std::string digits = scaled.ToDecimal();
    // Pads so at least one integer digit precedes the fraction: decimals 3 with digits "5" become
    // "0005", read as 0.005.
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    const std::size_t integerLength = digits.size() - static_cast<std::size_t>(decimals);
    std::string text = digits.substr(0, integerLength);
    if (decimals > 0) {
        text += decimalSeparator;
        text.append(digits, integerLength, std::string::npos);
    }
    return text;
}

std::string ShortestText(ExtendedBits value)
{
    // The sign is in bit 15 of SignExponent, and the biased exponent is in the 15 bits below it.
    const bool negative = (value.SignExponent & 0x8000) != 0;
    const int biased = value.SignExponent & 0x7FFF;
    if (biased == 0x7FFF)
        return Special(negative, (value.Significand << 1) != 0);
    if (value.Significand == 0)
        return negative ? "-0" : "0";
    BinaryValue binary;
    binary.Significand = value.Significand;
    binary.Exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    // Only the smallest significand with bit 63 set, above the lowest normal exponent, has a lower
    // neighbour half as far away.
    binary.LowerGapIsHalf = value.Significand == (std::uint64_t{1} << 63) && biased > 1;
    return ShortestFromBinary(negative, binary);
}

std::string ShortestText(double value)
{
    std::uint64_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    const bool negative = (raw >> 63) != 0;
    const int biased = static_cast<int>((raw >> 52) & 0x7FF);
    const std::uint64_t fraction = raw & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF)
        return Special(negative, fraction != 0);
    if (biased == 0 && fraction == 0)
        return negative ? "-0" : "0";
    BinaryValue binary;
    // Normal doubles add the implicit bit 52, while subnormals use the fraction alone with the
    // exponent of biased 1. Subtracting 1075 removes the bias and the 52 fraction bits.
    binary.Significand = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    binary.Exponent = (biased == 0 ? 1 : biased) - 1075;
    // A zero fraction above the smallest normal exponent is a power of two whose lower gap is
    // half.
    binary.LowerGapIsHalf = fraction == 0 && biased > 1;
    return ShortestFromBinary(negative, binary);
}
