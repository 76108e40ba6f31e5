// SPDX-License-Identifier: MIT
// The exponential of an extended value, correctly rounded.
//
// A fast path reduces x = k ln2/256 + r (|r| <= ln2/512), evaluates exp(r) with a degree-7
// polynomial in 128-bit fixed point and multiplies by a table value of 2^(j/256). Its
// total error is below 2^-89.3 (bounded term by term at each step below), against a result
// in [0.998, 2); it gives an answer only when the whole error interval rounds to one
// extended value. Otherwise a slow path recomputes exp with multi-word fixed point (ln 2
// from constant words, the Taylor series formed at that precision), raising the precision
// until the interval rounds to one value. exp of a nonzero rational is never a rounding
// midpoint (it is transcendental), so that loop ends; its largest precision, 1,088 bits, is
// far beyond the 150 or so bits that the hardest arguments of a 64-bit significand need.
// Integers only, no allocation.

#include "core/arithmetic/ExpTestHooks.h"
#include "core/arithmetic/Extended.h"
#include "core/arithmetic/MultiWord.h"

using namespace extended_detail;

namespace {

struct Word128 {
    std::uint64_t High;
    std::uint64_t Low;
};

#include "core/arithmetic/ExponentialTable.inc"

// 256/ln2 * 2^55, near enough: k comes out as the nearest integer to x 256/ln2 but where
// that lies within 2^-40 of a half, and either neighbour serves there.
constexpr std::uint64_t InverseLnTwoScaled = 0xB8AA3B295C17F0BCu;

// 2^64/k! rounded to nearest, k = 3..7.
constexpr std::uint64_t InverseFactorial3 = 0x2AAAAAAAAAAAAAABu;
constexpr std::uint64_t InverseFactorial4 = 0x0AAAAAAAAAAAAAABu;
constexpr std::uint64_t InverseFactorial5 = 0x0222222222222222u;
constexpr std::uint64_t InverseFactorial6 = 0x005B05B05B05B05Bu;
constexpr std::uint64_t InverseFactorial7 = 0x000D00D00D00D00Du;

// Bound of the fast path's error, in units of 2^-126 of Y (the analysis gives 2^36.7), and
// so, in the bits below a rounded significand (2 or 4 of them a unit), 2^40 at most.
constexpr std::uint64_t FastErrorBound = std::uint64_t{1} << 40;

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

// x = -1^negative * significand * 2^(exponent - 63), exponent in [-65, 13].
PELK_ALWAYS_INLINE bool FastExp(bool negative, int exponent, std::uint64_t significand, ExtendedBits& result)
{
    // |k| = nearest integer to |x| 256/ln2: the product |x| 256/ln2 * 2^(118 - exponent).
    std::uint64_t estimateHigh, estimateLow;
    Multiply(significand, InverseLnTwoScaled, estimateHigh, estimateLow);
    const int halfShift = 117 - exponent - 64;  // 40..118: to units of one half
    const std::uint64_t halves = halfShift < 64 ? estimateHigh >> halfShift : 0;
    const std::uint64_t kMagnitude = (halves + 1) >> 1;

    // D = |x| - |k| ln2/256 at scale 2^136, modulo 2^128: |D| < 2^126.5, so its two low
    // words and their sign are the whole of it. |x| is exact there; |k| ln2 * 2^128 errs by
    // at most 2^22.5 units.
    const int shift = exponent + 73;  // 8..86
    Word128 d = shift < 64 ? Word128{significand >> (64 - shift), significand << shift}
                           : Word128{significand << (shift - 64), 0};
    {
        std::uint64_t high, low;
        Multiply(kMagnitude, LnTwoScaled.Low, high, low);
        Subtract128(d, {high + kMagnitude * LnTwoScaled.High, low});
    }
    const bool dNegative = (d.High >> 63) != 0;
    if (dNegative)
        d = {~d.High + (d.Low == 0 ? 1 : 0), 0 - d.Low};
    const bool rNegative = negative != dNegative;
    const std::int64_t k = negative ? -static_cast<std::int64_t>(kMagnitude) : static_cast<std::int64_t>(kMagnitude);

    // |r| * 2^127 (error below 2^22.5 / 2^9 + 1 units: 2^13.5 + 1), |r| < 2^-9.52.
    const Word128 r = {d.High >> 9, (d.High << 55) | (d.Low >> 9)};

    // r^2 * 2^127 (error below 2 + 2^-8.5 * 2^14.5 units).
    Word128 square;
    {
        std::uint64_t high, low;
        Multiply(r.High, r.High, high, low);
        square = {(high << 1) | (low >> 63), low << 1};
        Multiply(r.High, r.Low, high, low);
        Add128(square, {0, (high << 2) | (low >> 62)});
    }

    // w = 1/6 + r/24 + r^2/120 + r^3/720 + r^4/5040 in 64-bit fixed point (scale 2^64),
    // error below 1.51 units; every partial sum is positive.
    const std::uint64_t u = d.High;  // |r| * 2^72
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

    // y = 2^(j/256) * p, the top 128 bits of the 256-bit product (scale 2^126; the product
    // of the low words, below one unit, left out).
    const std::int64_t j = k & 255;
    int power = static_cast<int>((k - j) / 256);
    const Word128 t = PowersOfTwo[j];
    std::uint64_t h1, l1, h2, l2, h3, l3;
    Multiply(t.High, p.Low, h1, l1);
    Multiply(t.Low, p.High, h2, l2);
    Multiply(t.High, p.High, h3, l3);
    const std::uint64_t word1 = l1 + l2;
    std::uint64_t word2 = h1 + h2;
    std::uint64_t carry3 = (word2 < h1 ? 1 : 0);
    word2 += l3;
    carry3 += word2 < l3 ? 1 : 0;
    const std::uint64_t carry2 = word1 < l1 ? 1 : 0;
    word2 += carry2;
    carry3 += word2 < carry2 ? 1 : 0;
    const Word128 y = {h3 + carry3, word2};

    // One rounding test: the bits below the 64 kept ones must be clear of the half-way point
    // by more than the error. Near a power of two both sides round to it, as the bound is
    // far below half a unit on either side.
    std::uint64_t significand64, rest;
    if (y.High >> 62) {
        significand64 = (y.High << 1) | (y.Low >> 63);
        rest = y.Low << 1;
    } else {
        significand64 = (y.High << 2) | (y.Low >> 62);
        rest = y.Low << 2;
        --power;
    }
    if (rest - (TopBit - FastErrorBound) <= 2 * FastErrorBound)
        return false;
    significand64 += rest >> 63;
    if (significand64 == 0) {
        significand64 = TopBit;
        ++power;
    }
    if (power < MinimumExponent || power > ExponentBias)
        return false;  // outside the normal range: the slow path rounds it
    result = ExtendedBits{significand64, static_cast<std::uint16_t>(power + ExponentBias)};
    return true;
}

// Multi-word fixed point: value = words / 2^(64 * fractionWords), least significant first,
// with one integer word on top; at most MaximumFractionWords + 1 words, on the stack.
constexpr std::size_t MaximumFractionWords = sizeof LnTwoWords / sizeof LnTwoWords[0];
using Words = MultiWord<MaximumFractionWords + 1>;

// ln 2 truncated to fractionWords words: below the exact value by less than 2 units (the
// constant's own rounding and the cut).
Words LnTwo(std::size_t fractionWords)
{
    Words value(fractionWords + 1);
    for (std::size_t i = 0; i < fractionWords; ++i)
        value[fractionWords - 1 - i] = LnTwoWords[i];
    return value;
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
    // |x| in [2^exponent, 2^(exponent+1)): k = |x| / ln2 to within one, from the top bits.
    std::uint64_t estimateHigh, estimateLow;
    Multiply(significand, InverseLnTwoScaled, estimateHigh, estimateLow);
    const int shift = 126 - exponent - 64;  // units of 256/ln2 * |x| / 256
    const std::uint64_t firstGuess = shift < 64 ? estimateHigh >> shift : 0;

    for (std::size_t fractionWords = 3;; fractionWords = 2 * fractionWords - 1) {
        const std::size_t size = fractionWords + 1;
        const int fractionBits = static_cast<int>(64 * fractionWords);
        // |x| in fixed point, exact: its lowest bit is worth at least 2^-128.
        Words x(size);
        const int place = fractionBits + exponent - 63;
        x[static_cast<std::size_t>(place / 64)] = significand << (place % 64);
        if (place % 64)
            x[static_cast<std::size_t>(place / 64 + 1)] = significand >> (64 - place % 64);

        const Words lnTwo = LnTwo(fractionWords);
        // exp(x) = 2^power * exp(r), 0 <= r < ln2 (with ln2 as truncated).
        std::int64_t k = static_cast<std::int64_t>(firstGuess) + (negative ? 1 : 0);
        Words multiple = MultiplySmall(lnTwo, static_cast<std::uint64_t>(k));
        Words r(size);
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
        Words sum(size);
        sum[fractionWords] = 1;
        Words term = sum;
        std::uint64_t terms = 0;
        for (std::uint32_t i = 1; !IsZero(term); ++i) {
            term = MultiplyFixed(term, r, fractionWords);
            DivideSmall(term, i);
            AddTo(sum, term);
            ++terms;
        }
        // r is off by at most 2k units (the error of ln2 times k), which exp(r) < 2 at
        // most doubles; the series adds 7 units per term and its tail.
        const std::uint64_t kMagnitude = static_cast<std::uint64_t>(k < 0 ? -k : k);
        const std::uint64_t bound = 4 * (kMagnitude + 1) + 8 * (terms + 2);
        Words error(size);
        error[0] = bound;
        Words lower = sum, upper = sum;
        SubtractFrom(lower, error);
        AddTo(upper, error);
        const ExtendedBits fromLower = RoundWords(lower, fractionBits, power);
        const ExtendedBits fromUpper = RoundWords(upper, fractionBits, power);
        if (fromLower == fromUpper || 2 * fractionWords - 1 > MaximumFractionWords)
            return fromLower;
    }
}

// The arguments both paths take: finite, leading bit set, |x| in [2^-65, 2^14).
bool InReducedRange(ExtendedBits x, int& exponent)
{
    const int biased = x.SignExponent & 0x7FFF;
    exponent = biased - ExponentBias;
    return biased != 0x7FFF && biased != 0 && (x.Significand & TopBit) && exponent >= -65 && exponent <= 13;
}

}  // namespace

ExtendedBits ExpBits(ExtendedBits x)
{
    const bool negative = (x.SignExponent & SignMask) != 0;
    int exponent;
    if (InReducedRange(x, exponent)) {
        ExtendedBits result;
        if (FastExp(negative, exponent, x.Significand, result))
            return result;
        return SlowExp(negative, exponent, x.Significand);
    }
    const int biased = x.SignExponent & 0x7FFF;
    if (IsNan(x)) {
        if (!(x.Significand & TopBit))
            return ExtendedBits{0xC000000000000000u, 0xFFFF};  // a refused encoding: the default NaN
        return ExtendedBits{x.Significand | QuietBit, x.SignExponent};
    }
    if (biased == 0x7FFF)
        return negative ? ExtendedBits{0, 0} : x;  // exp(-inf) = +0, exp(+inf) = +inf
    if (exponent < -65)
        return One();  // zero, a subnormal, or |x| < 2^-65: exp(x) rounds to 1
    return negative ? ExtendedBits{0, 0} : ExtendedBits{TopBit, 0x7FFF};  // |x| >= 16384
}

void extended_detail::ExpTableEntry(int j, std::uint64_t& high, std::uint64_t& low)
{
    high = PowersOfTwo[j].High;
    low = PowersOfTwo[j].Low;
}

ExtendedBits extended_detail::ExpBitsSlowPath(ExtendedBits x)
{
    int exponent;
    if (!InReducedRange(x, exponent))
        return ExpBits(x);
    return SlowExp((x.SignExponent & SignMask) != 0, exponent, x.Significand);
}

bool extended_detail::ExpBitsFastPath(ExtendedBits x, ExtendedBits& result)
{
    int exponent;
    return InReducedRange(x, exponent) && FastExp((x.SignExponent & SignMask) != 0, exponent, x.Significand, result);
}
