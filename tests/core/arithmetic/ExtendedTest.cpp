// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/arithmetic/ExpTestHooks.h"
#include "core/arithmetic/Extended.h"
#include "core/arithmetic/ExtendedExp.h"
#include "tests/core/arithmetic/ExtendedOperands.h"
#include "tests/util/X87Extended.h"

namespace {

using namespace extended_detail;
using namespace extended_test;

// Builds an Extended from a raw significand and a sign-and-exponent word, with bit 15 (0x8000) as
// the sign. Bits casts the word to 16 bits, so higher bits are dropped.
Extended FromBits(std::uint64_t significand, int signExponent)
{
    return Extended::FromBits(Bits(significand, signExponent));
}

// Doubles are compared by their bits, so a NaN's payload and the sign of a zero count. With ==, a
// NaN would never match itself and 0.0 would match -0.0.
std::uint64_t RawDouble(double value) { return BitCast<std::uint64_t>(value); }

// Multiply (the compiler's 128-bit product) is checked against MultiplyPortable on fixed edge
// values and 2000 random values. Each random value is shifted right by a random count, so short
// and long operands both occur.
TEST(Extended, PortableProductMatchesTheCompilers)
{
    std::mt19937_64 random(11);
    std::vector<std::uint64_t> values = {0, 1, 2, 0xFFFFFFFFu, 0x100000000u, ~std::uint64_t{0}, std::uint64_t{1} << 63};
    for (int i = 0; i < 2000; ++i)
        values.push_back(random() >> (random() % 64));
    for (std::uint64_t a : values) {
        // Each a is paired with the last random value, values[5] (all ones), values[3]
        // (0xFFFFFFFF) and itself, so squares and carries across the 32-bit halves are covered.
        for (std::uint64_t b : {values[values.size() - 1], values[5], values[3], a}) {
            std::uint64_t high, low, portableHigh, portableLow;
            Multiply(a, b, high, low);
            MultiplyPortable(a, b, portableHigh, portableLow);
            ASSERT_EQ(high, portableHigh) << a << " * " << b;
            ASSERT_EQ(low, portableLow) << a << " * " << b;
        }
    }
    std::uint64_t high, low;
    // A worked product: (2^64 - 1)^2 = 2^128 - 2^65 + 1. Its high word is 2^64 - 2 and its low
    // word is 1.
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
    // Every divisor has its top bit set, the normalized form the 128-by-64 division is given here.
    const std::uint64_t top = std::uint64_t{1} << 63;
    std::vector<std::uint64_t> divisors = {top, top + 1, ~std::uint64_t{0}, top | 0xFFFFFFFFu, ~std::uint64_t{0} << 32,
                                           0x8000000100000000u};
    for (int i = 0; i < 3000; ++i)
        divisors.push_back(random() | top);
    for (std::uint64_t divisor : divisors) {
        // Each high word is below the divisor, so the quotient of high:low fits in 64 bits.
        // divisor - 1 is the largest such high word, and divisor - (divisor >> 33) sits just under
        // it.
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
                // The product is rebuilt as 128 bits. A carry out of the low word shows as the
                // wrapped sum being smaller than productLow, and that carry is added to the high
                // word before comparing.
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
    // 1 has its leading bit at 2^0, so its last significand bit is 2^-63 and half a unit is 2^-64.
    const Extended halfUnit = Extended(0x1p-64);  // half a unit in the last place of 1
    EXPECT_EQ((one + halfUnit).Bits(), one.Bits());        // tie, to even
    // Two half units make 2^-63, one whole unit, so the sum is exact and ends in 1.
    EXPECT_EQ((one + (halfUnit + halfUnit)).Bits(), Bits((std::uint64_t{1} << 63) + 1, 0x3FFF));
    // 1.5 * 2^-64 is more than half a unit, so it rounds up to the same value as a whole unit.
    EXPECT_EQ((one + Extended(0x1.8p-64)).Bits(), Bits((std::uint64_t{1} << 63) + 1, 0x3FFF));
    const Extended oddLast = FromBits((std::uint64_t{1} << 63) + 1, 0x3FFF);
    // The last bit of oddLast is 1. A half unit added is a tie, which goes up to the even last
    // bit, giving significand + 2.
    EXPECT_EQ((oddLast + halfUnit).Bits(), Bits((std::uint64_t{1} << 63) + 2, 0x3FFF));  // tie, to even
    // Below 1 the exponent drops to 0x3FFE and a unit becomes 2^-64, so 1 - 2^-64 is exact: all 64
    // significand bits set.
    EXPECT_EQ((one - Extended(0x1p-64)).Bits(), Bits(~std::uint64_t{0}, 0x3FFE));  // exact below 1
    // 1 - 2^-65 lies halfway between the all-ones value below 1 and 1 itself. The all-ones
    // significand is odd, so the tie goes to 1.
    EXPECT_EQ((one - Extended(0x1p-65)).Bits(), one.Bits());  // a tie below 1: to the even 1
    EXPECT_EQ((one - one).Bits(), Bits(0, 0));  // +0
    // 1/3 is 1.0101...b times 2^-2, giving exponent 0x3FFF - 2. The 64 kept bits are 0xAAAA...AA
    // and the bits after them are 1010..., more than half a unit, so they round up to ...AB. 2/3
    // has the same significand, one exponent higher.
    EXPECT_EQ((Extended(1) / Extended(3)).Bits(), Bits(0xAAAAAAAAAAAAAAABu, 0x3FFD));
    EXPECT_EQ((Extended(2) / Extended(3)).Bits(), Bits(0xAAAAAAAAAAAAAAABu, 0x3FFE));
    // 0.1 as a double, times 10: exactly 1 + 2^-54, which 64 bits hold.
    EXPECT_EQ((Extended(0.1) * 10).Bits(), Bits((std::uint64_t{1} << 63) + (1u << 9), 0x3FFF));
    // Converting the 64-bit quotient to double is expected to give the same double as dividing in
    // double directly.
    EXPECT_EQ(static_cast<double>(Extended(1) / Extended(3)), 1.0 / 3.0);
    // The smallest subnormal and its double: far below the double range, so zero.
    const Extended tiny = FromBits(1, 0);
    EXPECT_EQ((tiny * Extended(0.5)).Bits(), Bits(0, 0));  // a tie between 0 and 1 unit: to 0
    EXPECT_EQ((tiny * Extended(1.5)).Bits(), Bits(2, 0));  // a tie between 1 and 2 units: to 2
    EXPECT_EQ(static_cast<double>(tiny), 0.0);
    // Signed zeros compare equal, -1 lies below -0, and the NaN from 0/0 compares unequal to
    // itself.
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
        // Every fifth significand is all ones shifted left, which leaves trailing zeros. Every
        // third exponent is drawn from the whole normal range 1..0x7FFE, and the rest fall within
        // 70 of the exponent of 1. The sign is random.
        const std::uint64_t significand = i % 5 == 0 ? ~std::uint64_t{0} << (random() % 64) : random() | top;
        const int exponent = i % 3 == 0 ? 1 + static_cast<int>(random() % 0x7FFE) : 0x3FFF + static_cast<int>(random() % 140) - 70;
        operands.push_back(Bits(significand, exponent | (random() % 2 ? 0x8000 : 0)));
    }
    int fastAnswers = 0;
    for (std::size_t i = 0; i < operands.size(); ++i) {
        // Each operand gets 30 partners. The first is the operand itself, the second its negation
        // with the low two bits perturbed (cancellation near zero), and the rest are random.
        for (int n = 0; n < 30; ++n) {
            const ExtendedBits a = operands[i];
            ExtendedBits b = operands[random() % operands.size()];
            if (n == 0)
                b = a;
            if (n == 1)
                b = Bits(a.Significand ^ (random() % 4), a.SignExponent ^ 0x8000);  // near cancellation
            // Fast subtraction is reached as AddFast of the negated operand, and its result is
            // held to AddGeneral on the original b with true.
            ExtendedBits negated = b;
            negated.SignExponent ^= 0x8000;
            ExtendedBits fast;
            // A fast routine that returns false has stepped aside, and nothing is checked for it.
            // Only the additions it answers are counted, and the count must end above zero, so the
            // comparison is not empty.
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
        ASSERT_EQ(RawDouble(static_cast<double>(Extended::FromBits(value))), ToDoubleGeneral(value))
            << "(double)" << Hex(value);
    }
    EXPECT_GT(fastAnswers, 0);
    // Conversion from double: the inline path (normal doubles and zeros) against the general.
    std::vector<double> doubles = {0.0, -0.0, 1.0, 0x1p-1022, -0x1p-1022, 0x1.fffffffffffffp+1023, 0x1p-1074};
    for (int i = 0; i < 20000; ++i)
        doubles.push_back(BitCast<double>(static_cast<std::uint64_t>(random())));
    for (double value : doubles)
        ASSERT_EQ(Extended(value).Bits(), FromDoubleGeneral(RawDouble(value))) << value;
}

#if PELK_HAVE_X87

TEST(Extended, ArithmeticEqualsTheX87)
{
    std::mt19937_64 random(20261215);
    const std::vector<ExtendedBits> operands = Operands(random);
    std::vector<std::pair<ExtendedBits, ExtendedBits>> pairs;
    // Each operand meets 40 random partners, itself, and operands[i ^ 1]. Operands pushes every
    // value followed by its negation, so operands[i ^ 1] is the same magnitude with the other
    // sign.
    for (std::size_t i = 0; i < operands.size(); ++i) {
        for (int k = 0; k < 40; ++k)
            pairs.emplace_back(operands[i], operands[random() % operands.size()]);
        pairs.emplace_back(operands[i], operands[i]);
        pairs.emplace_back(operands[i], operands[i ^ 1]);  // the same magnitude, the other sign
    }
    // Every mismatch is counted, but only the first ten are reported so the output stays readable.
    // The final check on the count still fails the test for any mismatch.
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
        // On the x87 side a NaN is recognized by the native long double being unequal to itself.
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
                              0x7FF0000000000000u})  // signalling and quiet NaNs, infinity
        doubles.push_back(BitCast<double>(raw));
    for (int i = 0; i < 20000; ++i) {
        // About one pattern in a hundred has all eleven exponent bits forced on, so NaNs and
        // infinities come up far more often than the 1 in 2048 of plain random bits.
        const std::uint64_t raw = i % 100 == 0 ? random() | (std::uint64_t{0x7FF} << 52) : random();
        doubles.push_back(BitCast<double>(raw));
    }
    for (double value : doubles)
        ASSERT_EQ(Extended(value).Bits(), X87Extended(value).Bits()) << std::hex << RawDouble(value);
    // The x87 long double holds every int64 exactly, so both extremes must convert without
    // rounding.
    for (std::int64_t value : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{10}, INT64_MIN, INT64_MAX}) {
        ASSERT_EQ(Extended(value).Bits(), X87Extended::FromNative(static_cast<long double>(value)).Bits()) << value;
    }
}

#endif

TEST(ExtendedExp, ExactAndSpecialArguments)
{
    // 1 is the leading significand bit alone under the biased exponent 0x3FFF. defaultNan has the
    // sign set, an all-ones exponent and only the top two significand bits set.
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
    // Each case goes through ExpBits on raw bits and through Exp on an Extended. For 2^-66, e^x is
    // about 1 + 2^-66, well below half a unit (2^-64) of 1, so the result rounds to 1.
    for (const auto& c : cases) {
        EXPECT_EQ(ExpBits(c.argument), c.expected) << Hex(c.argument);
        EXPECT_EQ(Exp(Extended::FromBits(c.argument)).Bits(), c.expected) << Hex(c.argument);
    }
    // -11390 lands in the subnormal range. Only that is checked: an exponent field of 0 and a
    // nonzero significand.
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
        // The exponents run from 66 below to 13 above that of 1, so |x| spans about 2^-66 to just
        // under 2^14. Three arguments in four are negative.
        const int exponent = 0x3FFF + static_cast<int>(random() % 80) - 66;
        const ExtendedBits x = Bits(random() | (std::uint64_t{1} << 63), exponent | (random() % 4 ? 0x8000 : 0));
        ExtendedBits fast;
        // Whether or not the fast path answers, ExpBits must equal the slow path, and the inline
        // Exp must equal ExpBits.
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
