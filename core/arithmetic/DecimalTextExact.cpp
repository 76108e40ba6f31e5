// SPDX-License-Identifier: MIT
// The exact methods of the decimal-text writer: big integers hold the value and its rounding
// interval, so every digit is decided without error. They are the reference the fast
// methods are checked against and what those fall back on where their bound cannot decide.
#include "core/arithmetic/BigInteger.h"
#include "core/arithmetic/DecimalText.h"
#include "core/arithmetic/DecimalTextInternals.h"

#include <cstdint>
#include <string>

namespace decimal_text_detail {

namespace {

using arithmetic_detail::BigInteger;
using arithmetic_detail::InlineLimbs;
using BigUnsigned = BigInteger<>;

std::string Special(bool negative, bool isNan)
{
    return std::string(negative ? "-" : "") + (isNan ? "nan" : "inf");
}

// The digits of r/s one by one until the rounding interval (mMinus below, mPlus above, in
// units of 1/s) allows to stop, the last digit chosen nearest (ties to even).
template <typename Number>
void GenerateDigits(Number r, Number s, Number mPlus, Number mMinus, bool inclusive, std::string& digits, int& point)
{
    auto highReaches = [&](const Number& limit) {
        const int comparison = Compare(r + mPlus, limit);
        return inclusive ? comparison >= 0 : comparison > 0;
    };
    while (true) {
        r.MultiplySmall(10);
        mPlus.MultiplySmall(10);
        mMinus.MultiplySmall(10);
        int digit = 0;
        while (Compare(r, s) >= 0) {
            r.Subtract(s);
            ++digit;
        }
        const int lowComparison = Compare(r, mMinus);
        const bool low = inclusive ? lowComparison <= 0 : lowComparison < 0;
        const bool high = highReaches(s);
        if (!low && !high) {
            digits += static_cast<char>('0' + digit);
            continue;
        }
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
        for (std::size_t i = big.LimbCount(); i-- > 0;)
            value = (value << 32) | big.Limb(i);
    }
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

// ShortestDigitsExact with the big-number type given.
template <typename BigUnsigned>
void ShortestDigits(const BinaryValue& value, std::string& digits, int& point)
{
    // Burger and Dybvig's free-format algorithm with exact integers: the value is r/s,
    // the rounding interval reaches mMinus/s below and mPlus/s above it.
    const bool inclusive = (value.Significand & 1) == 0;  // an even significand wins ties back
    BigUnsigned r(value.Significand), s(1), mPlus(1), mMinus(1);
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
        s.ShiftLeft(-value.Exponent);
    }
    // First guess of the decimal point from the binary exponent, then exact correction.
    int bitLength = 0;
    for (std::uint64_t v = value.Significand; v; v >>= 1)
        ++bitLength;
    const long long binaryMagnitude = value.Exponent + bitLength;  // value < 2^binaryMagnitude
    point = static_cast<int>((binaryMagnitude * 78913LL) >> 18);  // about log10(2^binaryMagnitude)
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
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

// The text of the value by the exact method alone.
std::string ShortestFromBinaryExact(bool negative, const BinaryValue& value)
{
    std::string digits;
    int point = 0;
    ShortestDigitsExact(value, digits, point);
    const int count = static_cast<int>(digits.size());
    const int exponent = point - 1;

    std::string scientific(1, digits[0]);
    if (count > 1) {
        scientific += '.';
        scientific.append(digits, 1, std::string::npos);
    }
    scientific += exponent < 0 ? "e-" : "e+";
    const std::string exponentDigits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (exponentDigits.size() < 2)
        scientific += '0';
    scientific += exponentDigits;

    std::string fixed;
    if (point <= 0) {
        fixed = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point > count) {
        // As many characters whatever the digits: the nearest integer is the closest text.
        BigUnsigned integer(value.Significand);
        if (value.Exponent >= 0) {
            integer.ShiftLeft(value.Exponent);
        } else {
            const bool odd = integer.TestBit(-value.Exponent);
            const int half = integer.ShiftRightComparingHalf(-value.Exponent);
            if (half > 0 || (half == 0 && odd))
                integer.AddOne();
        }
        fixed = integer.ToDecimal();
    } else if (point == count) {
        fixed = digits;
    } else {
        fixed = digits.substr(0, static_cast<std::size_t>(point)) + "." +
                digits.substr(static_cast<std::size_t>(point));
    }
    return (negative ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
}

std::string ShortestTextExactOf(const Decoded& decoded)
{
    if (!decoded.Finite)
        return Special(decoded.Negative, decoded.Nan);
    if (decoded.Zero)
        return decoded.Negative ? "-0" : "0";
    return ShortestFromBinaryExact(decoded.Negative, decoded.Binary);
}

}  // namespace

void ShortestDigitsExact(const BinaryValue& value, std::string& digits, int& point)
{
    // Within this range every number of the algorithm stays below 2^700: no allocation.
    if (value.Exponent >= -200 && value.Exponent <= 200)
        ShortestDigits<BigInteger<InlineLimbs<32>>>(value, digits, point);
    else
        ShortestDigits<BigUnsigned>(value, digits, point);
}

std::string FixedDigitsExact(ExtendedBits value, int decimals, const std::string& decimalSeparator)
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

std::string ShortestTextExact(double value) { return ShortestTextExactOf(Decode(value)); }
std::string ShortestTextExact(ExtendedBits value) { return ShortestTextExactOf(Decode(value)); }

}  // namespace decimal_text_detail
