// SPDX-License-Identifier: MIT
// The exponential of an extended value, correctly rounded.
//
// A fast path reduces x = k ln2/256 + r (|r| <= ln2/512), evaluates exp(r) with a degree-7
// polynomial in 128-bit fixed point and multiplies by a table value of 2^(j/256). Its
// total error is below 2^-89.3 (bounded term by term at each step below), against a result
// in [0.998, 2); it gives an answer only when the whole error interval rounds to one
// extended value. Otherwise a slow path recomputes exp with multi-word fixed point, ln 2
// and the Taylor series formed at that precision, raising the precision until the
// interval rounds to one value. exp of a nonzero rational is never a rounding midpoint
// (it is transcendental), so that loop ends.

#include <vector>

#include "core/arithmetic/Extended.h"

namespace {

using extended_detail::LeadingZeros;
using extended_detail::Multiply;

constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;
constexpr int ExponentBias = 16383;

struct Word128 {
    std::uint64_t High;
    std::uint64_t Low;
};

const Word128 PowersOfTwo[256] = {
#include "core/arithmetic/ExponentialTable.inc"
};

// ln2 / 256 * 2^192, rounded to nearest, least significant word first.
constexpr std::uint64_t LnTwoOver256[3] = {0xAF40F343267298B6u, 0xABC9E3B39803F2F6u, 0x00B17217F7D1CF79u};
constexpr double InverseLnTwoTimes256 = 0x1.71547652b82fep+8;  // near 256/ln2; any nearby value serves
constexpr double InverseLnTwo = 0x1.71547652b82fep+0;

// 2^64/k! rounded to nearest, k = 3..7.
constexpr std::uint64_t InverseFactorial3 = 0x2AAAAAAAAAAAAAABu;
constexpr std::uint64_t InverseFactorial4 = 0x0AAAAAAAAAAAAAABu;
constexpr std::uint64_t InverseFactorial5 = 0x0222222222222222u;
constexpr std::uint64_t InverseFactorial6 = 0x005B05B05B05B05Bu;
constexpr std::uint64_t InverseFactorial7 = 0x000D00D00D00D00Du;

// Bound of the fast path's error, in units of 2^-126 of Y (the analysis gives 2^36.7).
constexpr std::uint64_t FastErrorBound = std::uint64_t{1} << 38;

ExtendedBits One() { return ExtendedBits{TopBit, ExponentBias}; }

void Add128(Word128& a, Word128 b)
{
    const std::uint64_t low = a.Low + b.Low;
    a.High += b.High + (low < b.Low ? 1 : 0);
    a.Low = low;
}

void Subtract128(Word128& a, Word128 b)
{
    const std::uint64_t low = a.Low - b.Low;
    a.High -= b.High + (a.Low < b.Low ? 1 : 0);
    a.Low = low;
}

// Rounds y * 2^(exponent - 126), y in [2^125, 2^127), to the nearest extended value; false
// when the result is outside the normal range (the slow path handles it).
bool RoundFast(Word128 y, int exponent, ExtendedBits& result)
{
    std::uint64_t significand, rest;
    if (y.High >> 62) {
        significand = (y.High << 1) | (y.Low >> 63);
        rest = y.Low << 1;
    } else {
        significand = (y.High << 2) | (y.Low >> 62);
        rest = y.Low << 2;
        --exponent;
    }
    if (rest > TopBit || (rest == TopBit && (significand & 1))) {
        ++significand;
        if (significand == 0) {
            significand = TopBit;
            ++exponent;
        }
    }
    if (exponent < -16382 || exponent > 16383)
        return false;
    result = ExtendedBits{significand, static_cast<std::uint16_t>(exponent + ExponentBias)};
    return true;
}

// x = -1^negative * significand * 2^(exponent - 63), exponent in [-65, 13].
bool FastExp(bool negative, int exponent, std::uint64_t significand, ExtendedBits& result)
{
    // k = nearest integer to x * 256/ln2, from a double near x.
    const std::uint64_t raw = (negative ? TopBit : 0) | (static_cast<std::uint64_t>(exponent + 1023) << 52) |
                              ((significand >> 11) & ((std::uint64_t{1} << 52) - 1));
    double approximateX;
    std::memcpy(&approximateX, &raw, sizeof approximateX);
    const double scaled = approximateX * InverseLnTwoTimes256;
    const std::int64_t k = static_cast<std::int64_t>(scaled + (scaled >= 0 ? 0.5 : -0.5));
    const std::uint64_t kMagnitude = static_cast<std::uint64_t>(k < 0 ? -k : k);

    // D = (|x| - |k| ln2/256) * 2^192, exact but for the rounding of the constant.
    std::uint64_t x[4] = {0, 0, 0, 0};
    const int shift = exponent + 129;
    x[shift / 64] = significand << (shift % 64);
    if (shift % 64)
        x[shift / 64 + 1] = significand >> (64 - shift % 64);
    std::uint64_t product[4];
    std::uint64_t carry = 0;
    for (int i = 0; i < 3; ++i) {
        std::uint64_t high, low;
        Multiply(kMagnitude, LnTwoOver256[i], high, low);
        low += carry;
        high += low < carry ? 1 : 0;
        product[i] = low;
        carry = high;
    }
    product[3] = carry;
    std::uint64_t d[4];
    std::uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t difference = x[i] - product[i] - borrow;
        borrow = (x[i] < product[i] || (x[i] == product[i] && borrow)) ? 1 : 0;
        d[i] = difference;
    }
    const bool dNegative = (d[3] >> 63) != 0;
    if (dNegative) {
        std::uint64_t carryOne = 1;
        for (int i = 0; i < 4; ++i) {
            d[i] = ~d[i] + carryOne;
            carryOne = (carryOne && d[i] == 0) ? 1 : 0;
        }
    }
    if (d[3] != 0 || d[2] >= (std::uint64_t{1} << 56))
        return false;  // |r| not as small as the reduction promises: leave it to the slow path
    const bool rNegative = negative != dNegative;

    // |r| * 2^127 (error below 1 unit), |r| < 2^-9.52.
    const Word128 r = {d[2] >> 1, (d[2] << 63) | (d[1] >> 1)};

    // r^2 * 2^127 (error below 2 units).
    Word128 square;
    {
        std::uint64_t high, low;
        Multiply(r.High, r.High, high, low);
        square = {(high << 1) | (low >> 63), low << 1};
        Multiply(r.High, r.Low, high, low);
        Add128(square, {0, (high << 2) | (low >> 62)});
        Multiply(r.Low, r.Low, high, low);
        Add128(square, {0, high >> 63});
    }

    // w = 1/6 + r/24 + r^2/120 + r^3/720 + r^4/5040 in 64-bit fixed point (scale 2^64),
    // error below 1.51 units; every partial sum is positive.
    const std::uint64_t u = (r.High << 9) | (r.Low >> 55);  // |r| * 2^72
    auto timesR = [u](std::uint64_t value) {
        std::uint64_t high, low;
        Multiply(u, value, high, low);
        return high >> 8;
    };
    auto step = [&](std::uint64_t constant, std::uint64_t inner) {
        return rNegative ? constant - timesR(inner) : constant + timesR(inner);
    };
    std::uint64_t w = step(InverseFactorial6, InverseFactorial7);
    w = step(InverseFactorial5, w);
    w = step(InverseFactorial4, w);
    w = step(InverseFactorial3, w);

    // |r| w * 2^75, then |r|^3 w * 2^127 (error below 2^35.7 units).
    std::uint64_t high, low;
    Multiply(u, w, high, low);
    const std::uint64_t rw = (high << 3) | (low >> 61);
    std::uint64_t a1, a0, b1, b0;
    Multiply(square.High, rw, a1, a0);
    Multiply(square.Low, rw, b1, b0);
    const std::uint64_t c1 = a0 + b1;
    const std::uint64_t c2 = a1 + (c1 < a0 ? 1 : 0);
    const Word128 cubic = {c2 >> 11, (c2 << 53) | (c1 >> 11)};

    // p = 1 + r + r^2/2 + r^3 w, scale 2^127; with the series' tail below 2^-91.5 the
    // error of p is below 2^-90.4.
    Word128 p = {TopBit, 0};
    const Word128 halfSquare = {square.High >> 1, (square.Low >> 1) | (square.High << 63)};
    Add128(p, halfSquare);
    if (rNegative) {
        Subtract128(p, r);
        Subtract128(p, cubic);
    } else {
        Add128(p, r);
        Add128(p, cubic);
    }

    // y = 2^(j/256) * p, the top 128 bits of the 256-bit product (scale 2^126).
    const std::int64_t j = k & 255;
    const int power = static_cast<int>((k - j) / 256);
    const Word128 t = PowersOfTwo[j];
    std::uint64_t h0, l0, h1, l1, h2, l2, h3, l3;
    Multiply(t.Low, p.Low, h0, l0);
    Multiply(t.High, p.Low, h1, l1);
    Multiply(t.Low, p.High, h2, l2);
    Multiply(t.High, p.High, h3, l3);
    (void)l0;
    std::uint64_t word1 = h0 + l1;
    std::uint64_t carry2 = word1 < h0 ? 1 : 0;
    word1 += l2;
    carry2 += word1 < l2 ? 1 : 0;
    std::uint64_t word2 = h1 + h2;
    std::uint64_t carry3 = word2 < h1 ? 1 : 0;
    word2 += l3;
    carry3 += word2 < l3 ? 1 : 0;
    word2 += carry2;
    carry3 += word2 < carry2 ? 1 : 0;
    const Word128 y = {h3 + carry3, word2};

    Word128 lower = y, upper = y;
    Subtract128(lower, {0, FastErrorBound});
    Add128(upper, {0, FastErrorBound});
    ExtendedBits fromLower, fromUpper;
    if (!RoundFast(lower, power, fromLower) || !RoundFast(upper, power, fromUpper))
        return false;
    if (!(fromLower == fromUpper))
        return false;
    result = fromLower;
    return true;
}

// Multi-word fixed point: value = words / 2^(64 * fractionWords), least significant first,
// with one integer word on top.
using Words = std::vector<std::uint64_t>;

void AddTo(Words& a, const Words& b)
{
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint64_t sum = a[i] + b[i];
        const std::uint64_t withCarry = sum + carry;
        carry = (sum < a[i] ? 1 : 0) + (withCarry < sum ? 1 : 0);
        a[i] = withCarry;
    }
}

void SubtractFrom(Words& a, const Words& b)
{
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint64_t difference = a[i] - b[i] - borrow;
        borrow = (a[i] < b[i] || (a[i] == b[i] && borrow)) ? 1 : 0;
        a[i] = difference;
    }
}

int Compare(const Words& a, const Words& b)
{
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

bool IsZero(const Words& a)
{
    for (std::uint64_t word : a) {
        if (word)
            return false;
    }
    return true;
}

// a * b, truncated to the same fixed point.
Words MultiplyFixed(const Words& a, const Words& b, std::size_t fractionWords)
{
    Words full(a.size() + b.size() + 1, 0);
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
    return Words(full.begin() + static_cast<std::ptrdiff_t>(fractionWords),
                 full.begin() + static_cast<std::ptrdiff_t>(fractionWords + a.size()));
}

// a * factor (the integer word must not overflow).
Words MultiplySmall(const Words& a, std::uint64_t factor)
{
    Words result(a.size());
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
void DivideSmall(Words& a, std::uint32_t divisor)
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

void SetBit(Words& a, std::size_t bit) { a[bit / 64] |= std::uint64_t{1} << (bit % 64); }

bool TestBit(const Words& a, std::size_t bit) { return (a[bit / 64] >> (bit % 64)) & 1; }

int TopBitIndex(const Words& a)
{
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i])
            return static_cast<int>(i * 64) + 63 - LeadingZeros(a[i]);
    }
    return -1;
}

// ln 2 = sum of 2^-i / i, each term truncated: error below 64 * fractionWords + 1 units.
Words LnTwo(std::size_t fractionWords)
{
    Words sum(fractionWords + 1, 0);
    const std::size_t fractionBits = 64 * fractionWords;
    for (std::size_t i = 1; i <= fractionBits; ++i) {
        Words term(fractionWords + 1, 0);
        SetBit(term, fractionBits - i);
        DivideSmall(term, static_cast<std::uint32_t>(i));
        AddTo(sum, term);
    }
    return sum;
}

// Rounds value * 2^(power - fractionBits) (value > 0) to the nearest extended value, with
// gradual underflow and overflow to infinity.
ExtendedBits RoundWords(const Words& value, int fractionBits, int power)
{
    const int top = TopBitIndex(value);
    const int subnormalCut = -16445 - power + fractionBits;  // the bit worth 2^-16445
    const int cut = top - 63 > subnormalCut ? top - 63 : subnormalCut;
    if (cut >= top + 2 || top < 0)
        return ExtendedBits{0, 0};
    std::uint64_t kept = 0;
    for (int bit = top; bit >= cut; --bit)
        kept = (kept << 1) | (bit >= 0 && TestBit(value, static_cast<std::size_t>(bit)) ? 1 : 0);
    const bool roundBit = cut >= 1 && TestBit(value, static_cast<std::size_t>(cut - 1));
    bool sticky = false;
    for (int bit = cut - 2; bit >= 0 && !sticky; --bit)
        sticky = TestBit(value, static_cast<std::size_t>(bit));
    int scale = cut - fractionBits + power;  // value of kept's lowest bit: 2^scale
    if (roundBit && (sticky || (kept & 1))) {
        ++kept;
        if (kept == 0) {
            kept = TopBit;
            ++scale;
        }
    }
    if (kept == 0)
        return ExtendedBits{0, 0};
    if (!(kept & TopBit))
        return ExtendedBits{kept, 0};  // subnormal (scale is -16445 here)
    const int exponent = scale + 63;
    if (exponent > ExponentBias)
        return ExtendedBits{TopBit, 0x7FFF};
    return ExtendedBits{kept, static_cast<std::uint16_t>(exponent + ExponentBias)};
}

ExtendedBits SlowExp(bool negative, int exponent, std::uint64_t significand)
{
    // A double near |x|, for the first guess of k.
    const std::uint64_t raw = (static_cast<std::uint64_t>(exponent + 1023) << 52) |
                              ((significand >> 11) & ((std::uint64_t{1} << 52) - 1));
    double magnitude;
    std::memcpy(&magnitude, &raw, sizeof magnitude);

    for (std::size_t fractionWords = 3;; fractionWords = 2 * fractionWords - 1) {
        const std::size_t size = fractionWords + 1;
        const int fractionBits = static_cast<int>(64 * fractionWords);
        // |x| in fixed point, exact: its lowest bit is worth at least 2^-128.
        Words x(size, 0);
        const int shift = fractionBits + exponent - 63;
        x[static_cast<std::size_t>(shift / 64)] = significand << (shift % 64);
        if (shift % 64)
            x[static_cast<std::size_t>(shift / 64 + 1)] = significand >> (64 - shift % 64);

        const Words lnTwo = LnTwo(fractionWords);
        // exp(x) = 2^power * exp(r), 0 <= r < ln2 (with ln2 as computed).
        std::int64_t k = static_cast<std::int64_t>(magnitude * InverseLnTwo) + (negative ? 1 : 0);
        Words multiple = MultiplySmall(lnTwo, static_cast<std::uint64_t>(k));
        Words r(size, 0);
        if (!negative) {
            while (Compare(multiple, x) > 0) {
                --k;
                SubtractFrom(multiple, lnTwo);
            }
            r = x;
            SubtractFrom(r, multiple);
            while (Compare(r, lnTwo) >= 0) {
                ++k;
                SubtractFrom(r, lnTwo);
            }
        } else {
            while (Compare(multiple, x) < 0) {
                ++k;
                AddTo(multiple, lnTwo);
            }
            r = multiple;
            SubtractFrom(r, x);
            while (Compare(r, lnTwo) >= 0) {
                --k;
                SubtractFrom(r, lnTwo);
            }
        }
        const int power = static_cast<int>(negative ? -k : k);

        // Taylor series; each term's error stays below 7 units.
        Words sum(size, 0);
        sum[fractionWords] = 1;
        Words term = sum;
        std::uint64_t terms = 0;
        for (std::uint32_t i = 1; !IsZero(term); ++i) {
            term = MultiplyFixed(term, r, fractionWords);
            DivideSmall(term, i);
            AddTo(sum, term);
            ++terms;
        }
        // r is off by at most k (64 fractionWords + 1) units (the error of ln2 times k),
        // which exp(r) < 2 at most doubles; the series adds 7 units per term and its tail.
        const std::uint64_t kMagnitude = static_cast<std::uint64_t>(k < 0 ? -k : k);
        const std::uint64_t bound = 2 * (kMagnitude + 1) * (64 * fractionWords + 2) + 8 * (terms + 2);
        Words error(size, 0);
        error[0] = bound;
        Words lower = sum, upper = sum;
        SubtractFrom(lower, error);
        AddTo(upper, error);
        const ExtendedBits fromLower = RoundWords(lower, fractionBits, power);
        const ExtendedBits fromUpper = RoundWords(upper, fractionBits, power);
        if (fromLower == fromUpper || fractionWords > 4096)
            return fromLower;
    }
}

}  // namespace

ExtendedBits ExpBits(ExtendedBits x)
{
    const bool negative = (x.SignExponent & 0x8000) != 0;
    const int biased = x.SignExponent & 0x7FFF;
    if (biased == 0x7FFF) {
        if ((x.Significand << 1) != 0)
            return ExtendedBits{x.Significand | (std::uint64_t{1} << 62), x.SignExponent};  // NaN stays NaN
        return negative ? ExtendedBits{0, 0} : x;  // exp(-inf) = +0, exp(+inf) = +inf
    }
    if (x.Significand == 0 || biased == 0)
        return One();  // zero, or a subnormal: far below 2^-65
    if (!(x.Significand & TopBit))
        return ExtendedBits{0xC000000000000000u, 0xFFFF};  // an unnormal is no number
    const int exponent = biased - ExponentBias;  // |x| in [2^exponent, 2^(exponent+1))
    if (exponent < -65)
        return One();  // |x| < 2^-65: exp(x) rounds to 1
    if (exponent > 13)
        return negative ? ExtendedBits{0, 0} : ExtendedBits{TopBit, 0x7FFF};  // |x| >= 16384
    ExtendedBits result;
    if (FastExp(negative, exponent, x.Significand, result))
        return result;
    return SlowExp(negative, exponent, x.Significand);
}

void extended_detail::ExpTableEntry(int j, std::uint64_t& high, std::uint64_t& low)
{
    high = PowersOfTwo[j].High;
    low = PowersOfTwo[j].Low;
}

ExtendedBits extended_detail::ExpBitsSlowPath(ExtendedBits x)
{
    const int biased = x.SignExponent & 0x7FFF;
    const int exponent = biased - ExponentBias;
    if (biased == 0x7FFF || biased == 0 || !(x.Significand & TopBit) || exponent < -65 || exponent > 13)
        return ExpBits(x);
    return SlowExp((x.SignExponent & 0x8000) != 0, exponent, x.Significand);
}
