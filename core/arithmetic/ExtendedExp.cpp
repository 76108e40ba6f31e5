// SPDX-License-Identifier: MIT
// The exponential of an extended value, correctly rounded.
//
// The fast path (ExtendedExpFast.h) settles nearly every argument. Otherwise a slow path
// recomputes exp with multi-word fixed point (ln 2 from constant words, the Taylor series
// formed at that precision), raising the precision until the interval rounds to one value.
// exp of a nonzero rational is never a rounding midpoint (it is transcendental), so that
// loop ends; its largest precision, 1,088 bits, is far beyond the 150 or so bits that the
// hardest arguments of a 64-bit significand need. Integers only, no allocation.

#include "core/arithmetic/ExtendedExp.h"

#include "core/arithmetic/ExpTestHooks.h"
#include "core/arithmetic/ExtendedExpFast.h"
#include "core/arithmetic/WideWords.h"

using namespace extended_detail;

// The table and constants, generated; PowersOfTwo and LnTwoScaled are declared for the
// fast path in ExtendedExpFast.h.
namespace extended_detail {
#include "core/arithmetic/ExponentialTable.inc"
}  // namespace extended_detail

namespace {

ExtendedBits One() { return ExtendedBits{TopBit, ExponentBias}; }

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
