// SPDX-License-Identifier: MIT
#pragma once

// The exponential's fast path, inline so that a loop of exp calls runs it without a call:
// x = k ln2/256 + r (|r| <= ln2/512), exp(r) by a degree-7 polynomial in 128-bit fixed
// point, times a table value of 2^(j/256). Its total error is below 2^-89.3 (bounded term
// by term at each step below), against a result in [0.998, 2); it gives an answer only
// when the whole error interval rounds to one extended value, and leaves every other
// argument to ExpBits's exact slow path. Private to the arithmetic room.

#include <cstdint>

#include "core/arithmetic/ExtendedBits.h"

namespace extended_detail {

// Generated with MPFR (ExponentialTable.inc, defined in ExtendedExp.cpp): 2^(j/256) * 2^127
// for j = 0..255, and ln 2 * 2^128.
extern const Word128 PowersOfTwo[256];
extern const Word128 LnTwoScaled;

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
        d -= Word128{high + kMagnitude * LnTwoScaled.High, low};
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
        square += Word128{0, (high << 2) | (low >> 62)};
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
    p += halfSquare;
    if (rNegative) {
        p -= r;
        p -= cubic;
    } else {
        p += r;
        p += cubic;
    }

    // y = 2^(j/256) * p, the top 128 bits of the 256-bit product (scale 2^126; the product
    // of the low words, below one unit, left out).
    const std::int64_t j = k & 255;
    int power = static_cast<int>(k >> 8);  // floor(k / 256): k - j is a multiple of 256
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

// The arguments the fast path takes: finite, leading bit set, |x| in [2^-65, 2^14).
PELK_ALWAYS_INLINE bool InReducedRange(ExtendedBits x, int& exponent)
{
    const int biased = x.SignExponent & 0x7FFF;
    exponent = biased - ExponentBias;
    return biased != 0x7FFF && biased != 0 && (x.Significand & TopBit) && exponent >= -65 && exponent <= 13;
}

// exp(x) when the fast path settles it; false leaves it to ExpBits.
PELK_ALWAYS_INLINE bool ExpFast(ExtendedBits x, ExtendedBits& result)
{
    int exponent;
    return InReducedRange(x, exponent) && FastExp((x.SignExponent & SignMask) != 0, exponent, x.Significand, result);
}

}  // namespace extended_detail
