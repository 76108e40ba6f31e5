// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/arithmetic/ExpTestHooks.h"
#include "core/arithmetic/Extended.h"
#include "tests/util/X87Extended.h"

namespace {

using namespace extended_detail;

ExtendedBits Bits(std::uint64_t significand, int signExponent)
{
    return ExtendedBits{significand, static_cast<std::uint16_t>(signExponent)};
}

Extended FromBits(std::uint64_t significand, int signExponent)
{
    return Extended::FromBits(Bits(significand, signExponent));
}

std::uint64_t RawDouble(double value)
{
    std::uint64_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    return raw;
}

std::string Hex(ExtendedBits b)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", b.SignExponent, static_cast<unsigned long long>(b.Significand));
    return text;
}

// Operands that stress rounding: random bits, exponent gaps around 64 and 65 bits,
// near-equal values (cancellation), exact ties, values around the double rounding
// boundary, the extremes of both ranges, and every kind of value that is no number: quiet
// and signalling NaNs and the encodings the x87 refuses (pseudo-NaN, pseudo-infinity,
// unnormals, a zero significand under a nonzero exponent), and pseudo-denormals.
std::vector<ExtendedBits> Operands(std::mt19937_64& random)
{
    std::vector<ExtendedBits> operands;
    const std::uint64_t top = std::uint64_t{1} << 63;
    auto add = [&](std::uint64_t significand, int exponent) {
        operands.push_back(Bits(significand, exponent));
        operands.push_back(Bits(significand, exponent | 0x8000));
    };
    for (std::uint64_t significand : {top, top + 1, ~std::uint64_t{0}, top | (std::uint64_t{1} << 10),
                                      top | (std::uint64_t{1} << 10) | 1, top | 0x3FF, top | 0x400, top | 0x7FF}) {
        for (int exponent : {0x3FFF, 0x3FFF + 64, 0x3FFF + 65, 0x3FFF - 64, 0x3FFF - 65, 0x3FFF + 1, 1, 2, 0x7FFE,
                             0x7FFD, 0x3FFF - 1022, 0x3FFF - 1023, 0x3FFF - 1074, 0x3FFF - 1075, 0x3FFF + 1023,
                             0x3FFF + 1024, 0x1FFF, 0x5FFF})
            add(significand, exponent);
    }
    add(0, 0);
    add(1, 0);
    add(top - 1, 0);
    add(12345, 0);
    add(top, 0);      // pseudo-denormals: the leading bit set under exponent 0
    add(top | 7, 0);
    add(top, 0x7FFF);  // infinity
    for (std::uint64_t significand : {top | 1, top | 2, top | (std::uint64_t{1} << 62), ~std::uint64_t{0}, top | 0x800,
                                      top | (std::uint64_t{3} << 61)})
        add(significand, 0x7FFF);  // signalling and quiet NaNs
    add(0, 0x7FFF);                      // pseudo-infinity
    add(0x4000000000000001u, 0x7FFF);    // pseudo-NaNs
    add(1, 0x7FFF);
    add(0x4000000000000000u, 0x3FFF);    // unnormals
    add(0x7FFFFFFFFFFFFFFFu, 1);
    add(0, 0x3FFF);                      // a zero significand under a nonzero exponent
    for (int i = 0; i < 300; ++i) {
        const std::uint64_t significand = random() | top;
        const int exponent = 0x3FFF + static_cast<int>(random() % 160) - 80;
        add(significand, exponent);
        add(significand, exponent + 64);  // a gap of exactly 64
        add(significand, exponent - 65);  // and of 65
        add(significand ^ 1, exponent);   // cancellation down to the last bit
        add((significand & ~std::uint64_t{0xFFF}) | 0x400, exponent);  // a double tie
    }
    return operands;
}

TEST(Extended, PortableProductMatchesTheCompilers)
{
    std::mt19937_64 random(11);
    std::vector<std::uint64_t> values = {0, 1, 2, 0xFFFFFFFFu, 0x100000000u, ~std::uint64_t{0}, std::uint64_t{1} << 63};
    for (int i = 0; i < 2000; ++i)
        values.push_back(random() >> (random() % 64));
    for (std::uint64_t a : values) {
        for (std::uint64_t b : {values[values.size() - 1], values[5], values[3], a}) {
            std::uint64_t high, low, portableHigh, portableLow;
            Multiply(a, b, high, low);
            MultiplyPortable(a, b, portableHigh, portableLow);
            ASSERT_EQ(high, portableHigh) << a << " * " << b;
            ASSERT_EQ(low, portableLow) << a << " * " << b;
        }
    }
    std::uint64_t high, low;
    MultiplyPortable(~std::uint64_t{0}, ~std::uint64_t{0}, high, low);
    EXPECT_EQ(high, ~std::uint64_t{0} - 1);
    EXPECT_EQ(low, 1u);
}

// The portable 128-by-64 division against the processor's (where it has one), and both
// against the product they invert: quotient * divisor + remainder = dividend, remainder
// below the divisor.
TEST(Extended, PortableDivisionMatchesTheHardware)
{
    std::mt19937_64 random(12);
    const std::uint64_t top = std::uint64_t{1} << 63;
    std::vector<std::uint64_t> divisors = {top, top + 1, ~std::uint64_t{0}, top | 0xFFFFFFFFu, ~std::uint64_t{0} << 32,
                                           0x8000000100000000u};
    for (int i = 0; i < 3000; ++i)
        divisors.push_back(random() | top);
    for (std::uint64_t divisor : divisors) {
        for (std::uint64_t high : {std::uint64_t{0}, divisor - 1, divisor >> 1, random() % divisor, divisor - (divisor >> 33)}) {
            for (std::uint64_t low : {std::uint64_t{0}, ~std::uint64_t{0}, random()}) {
                std::uint64_t remainder, portableRemainder;
                const std::uint64_t quotient = Divide(high, low, divisor, remainder);
                const std::uint64_t portable = DividePortable(high, low, divisor, portableRemainder);
                ASSERT_EQ(quotient, portable) << high << ':' << low << " / " << divisor;
                ASSERT_EQ(remainder, portableRemainder) << high << ':' << low << " / " << divisor;
                ASSERT_LT(remainder, divisor);
                std::uint64_t productHigh, productLow;
                Multiply(quotient, divisor, productHigh, productLow);
                const std::uint64_t sumLow = productLow + remainder;
                ASSERT_EQ(sumLow, low);
                ASSERT_EQ(productHigh + (sumLow < productLow ? 1 : 0), high);
            }
        }
    }
}

// Rounding facts of a 64-bit significand (every platform).
TEST(Extended, ArithmeticRoundsToNearestEven)
{
    const Extended one = 1;
    const Extended halfUnit = Extended(0x1p-64);  // half a unit in the last place of 1
    EXPECT_EQ((one + halfUnit).Bits(), one.Bits());        // tie, to even
    EXPECT_EQ((one + (halfUnit + halfUnit)).Bits(), Bits((std::uint64_t{1} << 63) + 1, 0x3FFF));
    EXPECT_EQ((one + Extended(0x1.8p-64)).Bits(), Bits((std::uint64_t{1} << 63) + 1, 0x3FFF));
    const Extended oddLast = FromBits((std::uint64_t{1} << 63) + 1, 0x3FFF);
    EXPECT_EQ((oddLast + halfUnit).Bits(), Bits((std::uint64_t{1} << 63) + 2, 0x3FFF));  // tie, to even
    EXPECT_EQ((one - Extended(0x1p-64)).Bits(), Bits(~std::uint64_t{0}, 0x3FFE));  // exact below 1
    EXPECT_EQ((one - Extended(0x1p-65)).Bits(), one.Bits());  // a tie below 1: to the even 1
    EXPECT_EQ((one - one).Bits(), Bits(0, 0));  // +0
    EXPECT_EQ((Extended(1) / Extended(3)).Bits(), Bits(0xAAAAAAAAAAAAAAABu, 0x3FFD));
    EXPECT_EQ((Extended(2) / Extended(3)).Bits(), Bits(0xAAAAAAAAAAAAAAABu, 0x3FFE));
    // 0.1 as a double, times 10: exactly 1 + 2^-54, which 64 bits hold.
    EXPECT_EQ((Extended(0.1) * 10).Bits(), Bits((std::uint64_t{1} << 63) + (1u << 9), 0x3FFF));
    EXPECT_EQ(static_cast<double>(Extended(1) / Extended(3)), 1.0 / 3.0);
    // The smallest subnormal and its double: far below the double range, so zero.
    const Extended tiny = FromBits(1, 0);
    EXPECT_EQ((tiny * Extended(0.5)).Bits(), Bits(0, 0));  // a tie between 0 and 1 unit: to 0
    EXPECT_EQ((tiny * Extended(1.5)).Bits(), Bits(2, 0));  // a tie between 1 and 2 units: to 2
    EXPECT_EQ(static_cast<double>(tiny), 0.0);
    EXPECT_TRUE(Extended(0.0) == Extended(-0.0));
    EXPECT_TRUE(Extended(-1) < Extended(-0.0));
    EXPECT_FALSE(Extended(0) / Extended(0) == Extended(0) / Extended(0));
}

// Every fast path against the general routine, on operands where the fast path answers
// and around the edges where it must step aside (results at both ends of the normal range,
// cancellation to the low word or to zero, carries out of 64 bits).
TEST(Extended, FastPathsEqualTheGeneralRoutines)
{
    std::mt19937_64 random(21);
    const std::uint64_t top = std::uint64_t{1} << 63;
    std::vector<ExtendedBits> operands = Operands(random);
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t significand = i % 5 == 0 ? ~std::uint64_t{0} << (random() % 64) : random() | top;
        const int exponent = i % 3 == 0 ? 1 + static_cast<int>(random() % 0x7FFE) : 0x3FFF + static_cast<int>(random() % 140) - 70;
        operands.push_back(Bits(significand, exponent | (random() % 2 ? 0x8000 : 0)));
    }
    int fastAnswers = 0;
    for (std::size_t i = 0; i < operands.size(); ++i) {
        for (int n = 0; n < 30; ++n) {
            const ExtendedBits a = operands[i];
            ExtendedBits b = operands[random() % operands.size()];
            if (n == 0)
                b = a;
            if (n == 1)
                b = Bits(a.Significand ^ (random() % 4), a.SignExponent ^ 0x8000);  // near cancellation
            ExtendedBits negated = b;
            negated.SignExponent ^= 0x8000;
            ExtendedBits fast;
            if (AddFast(a, b, fast)) {
                ++fastAnswers;
                ASSERT_EQ(fast, AddGeneral(a, b, false)) << Hex(a) << " + " << Hex(b);
            }
            if (AddFast(a, negated, fast)) {
                ASSERT_EQ(fast, AddGeneral(a, b, true)) << Hex(a) << " - " << Hex(b);
            }
            if (MultiplyFast(a, b, fast)) {
                ASSERT_EQ(fast, MultiplyGeneral(a, b)) << Hex(a) << " * " << Hex(b);
            }
            if (DivideFast(a, b, fast)) {
                ASSERT_EQ(fast, DivideGeneral(a, b)) << Hex(a) << " / " << Hex(b);
            }
            bool less, equal;
            if (CompareFast(a, b, less, equal)) {
                ASSERT_EQ(less, LessGeneral(a, b)) << Hex(a) << " < " << Hex(b);
                ASSERT_EQ(equal, EqualGeneral(a, b)) << Hex(a) << " == " << Hex(b);
            }
        }
        const ExtendedBits value = operands[i];
        std::uint64_t inlineRaw;
        const double inlineDouble = static_cast<double>(Extended::FromBits(value));
        std::memcpy(&inlineRaw, &inlineDouble, sizeof inlineRaw);
        ASSERT_EQ(inlineRaw, ToDoubleGeneral(value)) << "(double)" << Hex(value);
    }
    EXPECT_GT(fastAnswers, 0);
    // Division by 3 without a divide: the operands above, exact multiples of 3 and their
    // neighbours, significands around 3's, quotients at the bottom of the normal range.
    const ExtendedBits three = Extended(3).Bits();
    std::vector<ExtendedBits> dividends = operands;
    for (int i = 0; i < 3000; ++i) {
        std::uint64_t multiple = 3 * (random() >> 2);
        multiple <<= LeadingZeros(multiple | 1);
        const int exponent = i % 4 == 0 ? 1 + static_cast<int>(random() % 4) : 0x3FFF + static_cast<int>(random() % 140) - 70;
        for (std::uint64_t significand : {multiple, multiple + 1, multiple - 1, (std::uint64_t{3} << 62) + i - 1500})
            dividends.push_back(Bits(significand | top, exponent | (random() % 2 ? 0x8000 : 0)));
    }
    int fastThirds = 0;
    for (const ExtendedBits dividend : dividends) {
        ExtendedBits fast;
        if (DivideByThreeFast(dividend, fast))
            ++fastThirds;
        ASSERT_EQ(DivideByThree(Extended::FromBits(dividend)).Bits(), DivideGeneral(dividend, three)) << Hex(dividend) << " / 3";
    }
    EXPECT_GT(fastThirds, 0);
    // Conversion from double: the inline path (normal doubles and zeros) against the general.
    std::vector<double> doubles = {0.0, -0.0, 1.0, 0x1p-1022, -0x1p-1022, 0x1.fffffffffffffp+1023, 0x1p-1074};
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t raw = random();
        double value;
        std::memcpy(&value, &raw, sizeof value);
        doubles.push_back(value);
    }
    for (double value : doubles)
        ASSERT_EQ(Extended(value).Bits(), FromDoubleGeneral(RawDouble(value))) << value;
}

// The fused operations of doubles (one rounding to the extended type, then one to a
// double) against the general routines composed, on the doubles where double rounding
// bites: exponent gaps from 52 to 66 bits with the smaller operand's bits at and around the
// extended type's half unit, cancellation, zeros, subnormals, the top of the range and
// random bit patterns (infinities and NaNs among them).
TEST(Extended, FusedDoubleOperationsEqualTheComposedRoutines)
{
    std::mt19937_64 random(2121);
    auto fromRaw = [](std::uint64_t raw) {
        double value;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    };
    const double half = -0x1p-1;
    std::vector<double> doubles = {0.0, -0.0, 1.0, -1.0, 0x1p-1022, 0x1p-1074, 0x1.fffffffffffffp+1023,
                                   -0x1.fffffffffffffp+1023, 0x1p+1023, 3.0, 0x1.0000000000001p0,
                                   0x1.fffffffffffffp+1020, 0x1p+1021, -0x1p+1021, 0x1.fffffffffffffp-1022,
                                   fromRaw(0x7FF0000000000000u), fromRaw(0xFFF0000000000000u),
                                   fromRaw(0x7FF8000000000001u), fromRaw(0xFFF4000000000000u)};  // ±inf, NaNs
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t raw = random();
        doubles.push_back(fromRaw(raw));
        doubles.push_back(fromRaw((raw & 0x800FFFFFFFFFFFFFu) | (std::uint64_t{1023 + random() % 40 - 20} << 52)));
        doubles.push_back(fromRaw((raw & 0x800FFFFFFFFFFFFFu) | (std::uint64_t{random() % 3} << 52)));
    }
    // 0.39894228, one, a negative factor, and factors whose products leave the double range.
    const ExtendedBits densityFactors[] = {Bits(0xCC42299B2EF00287u, 0x3FFD), Bits(TopBit, 0x3FFF),
                                           Bits(0xE000000000000000u, 0xC000), Bits(0xC000000000000401u, 0x3FFF - 1070),
                                           Bits(0x8000000000000001u, 0x3FFF + 1000)};
    int fastSums = 0, fastExtendedSums = 0, fastProducts = 0, fastHalfSums = 0, fastSquares = 0;
    auto check = [&](double a, double b) {
        std::uint64_t raw;
        if (SumOfDoublesFast(RawDouble(a), RawDouble(b), raw))
            ++fastSums;
        const ExtendedBits aBits = FromDoubleGeneral(RawDouble(a)), bBits = FromDoubleGeneral(RawDouble(b));
        const std::uint64_t sum = ToDoubleGeneral(AddGeneral(aBits, bBits, false));
        ASSERT_EQ(RawDouble(SumAsDouble(a, b)), sum) << a << " + " << b;
        // The same sums and differences left in the extended type.
        ExtendedBits extendedSum;
        if (SumOfDoublesToExtendedFast(RawDouble(a), RawDouble(b), extendedSum))
            ++fastExtendedSums;
        ASSERT_EQ(SumOfDoubles(a, b).Bits(), AddGeneral(aBits, bBits, false)) << a << " + " << b;
        ASSERT_EQ(DifferenceOfDoubles(a, b).Bits(), AddGeneral(aBits, bBits, true)) << a << " - " << b;
        ASSERT_EQ(FourTimesMinus(a, b).Bits(), AddGeneral(MultiplyGeneral(FromDoubleGeneral(RawDouble(4.0)), aBits), bBits, true))
            << "4 * " << a << " - " << b;
        ASSERT_EQ(RawDouble(DifferenceAsDouble(a, b)), ToDoubleGeneral(AddGeneral(aBits, bBits, true))) << a << " - " << b;
        ASSERT_EQ(RawDouble(SumOfHalfAsDouble(a, b)),
                  ToDoubleGeneral(AddGeneral(MultiplyGeneral(FromDoubleGeneral(RawDouble(0.5)), aBits), bBits, false)))
            << "0.5 * " << a << " + " << b;
    };
    for (double a : doubles) {
        for (int n = 0; n < 20; ++n)
            check(a, doubles[random() % doubles.size()]);
        check(a, -a);
        check(a, a);
        // b a gap of 52 to 66 binades below a, its significand's top or bottom bits near the
        // extended half unit of the sum.
        const std::uint64_t aRaw = RawDouble(a);
        const int aBiased = static_cast<int>(aRaw >> 52) & 0x7FF;
        for (int gap = 52; gap <= 66; ++gap) {
            if (aBiased - gap < 1 || aBiased == 0x7FF)
                break;
            for (std::uint64_t fraction : {std::uint64_t{0}, std::uint64_t{1}, (std::uint64_t{1} << 52) - 1,
                                           random() & ((std::uint64_t{1} << 52) - 1), std::uint64_t{1} << 51,
                                           (std::uint64_t{1} << 51) | 1, (std::uint64_t{1} << 41) | (random() % 4)}) {
                const std::uint64_t bRaw = (std::uint64_t{static_cast<unsigned>(aBiased - gap)} << 52) | fraction;
                check(a, fromRaw(bRaw));
                check(a, fromRaw(bRaw | TopBit));
                check(fromRaw(bRaw | (random() % 2 ? TopBit : 0)), a);
            }
        }
        // The density's argument, -x * x / 2.
        ExtendedBits square;
        if (NegativeHalfSquareFast(aRaw, square))
            ++fastSquares;
        const ExtendedBits composed = MultiplyGeneral(MultiplyGeneral(FromDoubleGeneral(RawDouble(half)), FromDoubleGeneral(aRaw)),
                                                      FromDoubleGeneral(aRaw));
        ASSERT_EQ(NegativeHalfSquare(a).Bits(), composed) << a;
        // The density's shape, exp(-x * x / 2) times a factor, rounded to a double; the zero
        // shortcut must give what the exp and the product would.
        for (const ExtendedBits factor : densityFactors)
            ASSERT_EQ(RawDouble(ExpOfNegativeHalfSquareTimes(a, Extended::FromBits(factor))),
                      ToDoubleGeneral(MultiplyGeneral(ExpBits(composed), factor)))
                << a << " times " << std::hex << factor.Significand << " " << factor.SignExponent << std::dec;
    }
    // Products of extended values rounded to a double.
    std::vector<ExtendedBits> operands = Operands(random);
    for (int i = 0; i < 2000; ++i) {
        const int exponent = i % 2 ? 1 + static_cast<int>(random() % 0x7FFE) : 0x3FFF + static_cast<int>(random() % 2200) - 1100;
        operands.push_back(Bits(random() | TopBit, exponent | (random() % 2 ? 0x8000 : 0)));
    }
    const ExtendedBits plusHalf = FromDoubleGeneral(RawDouble(0.5));
    for (const ExtendedBits a : operands) {
        // Halving and division by a count, which moves only the exponent when the count is a
        // power of two and the quotient stays normal.
        ASSERT_EQ(RawDouble(HalfAsDouble(Extended::FromBits(a))), ToDoubleGeneral(MultiplyGeneral(a, plusHalf))) << Hex(a) << " / 2";
        for (int count : {1, 2, 4, 1 << 20, 1 << 30, 3, 6, 0, -4, -(1 << 30) - (1 << 30)}) {
            ASSERT_EQ(DivideByCount(Extended::FromBits(a), count).Bits(), DivideGeneral(a, Extended(count).Bits()))
                << Hex(a) << " / " << count;
        }
        for (int n = 0; n < 20; ++n) {
            ExtendedBits b = operands[random() % operands.size()];
            if (n == 0)
                b = a;
            if (n == 1)
                b = Bits(a.Significand ^ (random() % 4), a.SignExponent ^ 0x8000);  // near cancellation
            if (n == 2 && (a.SignExponent & 0x7FFF) > 70)  // a gap of 62 to 69 binades
                b = Bits(random() | TopBit, (a.SignExponent - 62 - static_cast<int>(random() % 8)) ^ (random() % 2 ? 0x8000 : 0));
            std::uint64_t raw;
            if (ProductAsDoubleFast(a, b, raw))
                ++fastProducts;
            ASSERT_EQ(RawDouble(ProductAsDouble(Extended::FromBits(a), Extended::FromBits(b))),
                      ToDoubleGeneral(MultiplyGeneral(a, b)))
                << Hex(a) << " * " << Hex(b);
            // Sums of extended values rounded to a double, also halved first.
            std::uint64_t sumRaw;
            if (SumAsDoubleFast(a, b, 1, sumRaw))
                ++fastHalfSums;
            const ExtendedBits sum = AddGeneral(a, b, false);
            ASSERT_EQ(RawDouble(SumAsDouble(Extended::FromBits(a), Extended::FromBits(b))), ToDoubleGeneral(sum))
                << Hex(a) << " + " << Hex(b);
            ASSERT_EQ(RawDouble(HalfSumAsDouble(Extended::FromBits(a), Extended::FromBits(b))),
                      ToDoubleGeneral(MultiplyGeneral(sum, plusHalf)))
                << "(" << Hex(a) << " + " << Hex(b) << ") / 2";
        }
    }
    EXPECT_GT(fastSums, 0);
    EXPECT_GT(fastExtendedSums, 0);
    EXPECT_GT(fastProducts, 0);
    EXPECT_GT(fastHalfSums, 0);
    EXPECT_GT(fastSquares, 0);
}

#if PELK_HAVE_X87

TEST(Extended, ArithmeticEqualsTheX87)
{
    std::mt19937_64 random(20261215);
    const std::vector<ExtendedBits> operands = Operands(random);
    std::vector<std::pair<ExtendedBits, ExtendedBits>> pairs;
    for (std::size_t i = 0; i < operands.size(); ++i) {
        for (int k = 0; k < 40; ++k)
            pairs.emplace_back(operands[i], operands[random() % operands.size()]);
        pairs.emplace_back(operands[i], operands[i]);
        pairs.emplace_back(operands[i], operands[i ^ 1]);  // the same magnitude, the other sign
    }
    int failures = 0;
    for (const auto& [aBits, bBits] : pairs) {
        const Extended a = Extended::FromBits(aBits), b = Extended::FromBits(bBits);
        const X87Extended x87A = X87Extended::FromBits(aBits), x87B = X87Extended::FromBits(bBits);
        const struct {
            const char* name;
            ExtendedBits ours;
            ExtendedBits x87;
        } results[] = {
            {"+", (a + b).Bits(), (x87A + x87B).Bits()},
            {"-", (a - b).Bits(), (x87A - x87B).Bits()},
            {"*", (a * b).Bits(), (x87A * x87B).Bits()},
            {"/", (a / b).Bits(), (x87A / x87B).Bits()},
            {"neg", (-a).Bits(), (-x87A).Bits()},
        };
        for (const auto& result : results) {
            if (!(result.ours == result.x87) && ++failures <= 10)
                ADD_FAILURE() << Hex(aBits) << ' ' << result.name << ' ' << Hex(bBits) << ": " << Hex(result.ours)
                              << " against " << Hex(result.x87);
        }
        EXPECT_EQ(a == b, x87A == x87B) << Hex(aBits) << " == " << Hex(bBits);
        EXPECT_EQ(a < b, x87A < x87B) << Hex(aBits) << " < " << Hex(bBits);
        EXPECT_EQ(a <= b, x87A <= x87B) << Hex(aBits) << " <= " << Hex(bBits);
        EXPECT_EQ(IsNan(a), x87A.Native() != x87A.Native()) << Hex(aBits);
        const double ours = static_cast<double>(a), x87 = static_cast<double>(x87A);
        EXPECT_EQ(RawDouble(ours), RawDouble(x87)) << "(double)" << Hex(aBits);
    }
    EXPECT_EQ(failures, 0);
}

TEST(Extended, FromDoubleAndIntegerEqualTheX87)
{
    std::mt19937_64 random(7);
    std::vector<double> doubles = {0.0, -0.0, 1.0, 0x1p-1074, -0x1p-1074, 0x1p-1022, 0x1.fffffffffffffp+1023,
                                   0x0.fffffffffffffp-1022, 22.15, 1e-6, 30.1};
    for (std::uint64_t raw : {0x7FF0000000000001u, 0xFFF4000000000000u, 0x7FF8000000000000u, 0xFFFFFFFFFFFFFFFFu,
                              0x7FF0000000000000u}) {  // signalling and quiet NaNs, infinity
        double value;
        std::memcpy(&value, &raw, sizeof value);
        doubles.push_back(value);
    }
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t raw = i % 100 == 0 ? random() | (std::uint64_t{0x7FF} << 52) : random();
        double value;
        std::memcpy(&value, &raw, sizeof value);
        doubles.push_back(value);
    }
    for (double value : doubles)
        ASSERT_EQ(Extended(value).Bits(), X87Extended(value).Bits()) << std::hex << RawDouble(value);
    for (std::int64_t value : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{10}, INT64_MIN, INT64_MAX}) {
        ASSERT_EQ(Extended(value).Bits(), X87Extended::FromNative(static_cast<long double>(value)).Bits()) << value;
    }
}

#endif

TEST(ExtendedExp, ExactAndSpecialArguments)
{
    const ExtendedBits one = Bits(std::uint64_t{1} << 63, 0x3FFF);
    const ExtendedBits defaultNan = Bits(0xC000000000000000u, 0xFFFF);
    const struct {
        ExtendedBits argument;
        ExtendedBits expected;
    } cases[] = {
        {Bits(0, 0), one},
        {Bits(0, 0x8000), one},
        {Bits(1, 0), one},                               // a subnormal
        {Bits(std::uint64_t{1} << 63, 0), one},          // a pseudo-denormal
        {Bits(std::uint64_t{1} << 63, 0x3FFF - 66), one},  // 2^-66
        {Bits(std::uint64_t{1} << 63, 0x7FFF), Bits(std::uint64_t{1} << 63, 0x7FFF)},  // +inf
        {Bits(std::uint64_t{1} << 63, 0xFFFF), Bits(0, 0)},                        // -inf
        {Bits((std::uint64_t{1} << 63) | 1, 0x7FFF), Bits(0xC000000000000001u, 0x7FFF)},  // a NaN, quieted
        {Bits(0xC000000000000005u, 0xFFFF), Bits(0xC000000000000005u, 0xFFFF)},
        {Bits(0, 0x7FFF), defaultNan},                   // pseudo-infinity
        {Bits(0x4000000000000001u, 0xFFFF), defaultNan},  // pseudo-NaN
        {Bits(0x4000000000000000u, 0x3FFF), defaultNan},  // unnormal
        {Bits(0, 0x4001), defaultNan},                   // zero significand, nonzero exponent
        {Extended(20000).Bits(), Bits(std::uint64_t{1} << 63, 0x7FFF)},
        {Extended(11357).Bits(), Bits(std::uint64_t{1} << 63, 0x7FFF)},  // past the largest
        {Extended(-20000).Bits(), Bits(0, 0)},
        {Extended(-11400).Bits(), Bits(0, 0)},  // below half the smallest subnormal
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpBits(c.argument), c.expected) << Hex(c.argument);
        EXPECT_EQ(Exp(Extended::FromBits(c.argument)).Bits(), c.expected) << Hex(c.argument);
    }
    const ExtendedBits subnormal = ExpBits(Extended(-11390).Bits());
    EXPECT_EQ(subnormal.SignExponent, 0);
    EXPECT_NE(subnormal.Significand, 0u);
}

// The fast path answers only when its error interval rounds to one value; then the exact
// slow path must agree with it.
TEST(ExtendedExp, FastPathAgreesWithTheExactPath)
{
    std::mt19937_64 random(3);
    int answered = 0;
    for (int i = 0; i < 5000; ++i) {
        const int exponent = 0x3FFF + static_cast<int>(random() % 80) - 66;
        const ExtendedBits x = Bits(random() | (std::uint64_t{1} << 63), exponent | (random() % 4 ? 0x8000 : 0));
        ExtendedBits fast;
        if (ExpBitsFastPath(x, fast)) {
            ++answered;
            ASSERT_EQ(fast, ExpBitsSlowPath(x)) << Hex(x);
        }
        ASSERT_EQ(ExpBits(x), ExpBitsSlowPath(x)) << Hex(x);
        ASSERT_EQ(Exp(Extended::FromBits(x)).Bits(), ExpBits(x)) << Hex(x);  // the inline entry
    }
    EXPECT_GT(answered, 0);
}

}  // namespace
