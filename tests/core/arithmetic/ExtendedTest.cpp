// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <random>
#include <vector>

#include "core/arithmetic/Extended.h"

namespace {

ExtendedBits Bits(std::uint64_t significand, int signExponent)
{
    return ExtendedBits{significand, static_cast<std::uint16_t>(signExponent)};
}

SoftExtended Soft(std::uint64_t significand, int signExponent)
{
    return SoftExtended::FromBits(Bits(significand, signExponent));
}

bool SameValue(ExtendedBits a, ExtendedBits b)
{
    return (IsNan(a) && IsNan(b)) || a == b;
}

std::string Hex(ExtendedBits b)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", b.SignExponent, static_cast<unsigned long long>(b.Significand));
    return text;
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
            extended_detail::Multiply(a, b, high, low);
            extended_detail::MultiplyPortable(a, b, portableHigh, portableLow);
            ASSERT_EQ(high, portableHigh) << a << " * " << b;
            ASSERT_EQ(low, portableLow) << a << " * " << b;
        }
    }
    std::uint64_t high, low;
    extended_detail::MultiplyPortable(~std::uint64_t{0}, ~std::uint64_t{0}, high, low);
    EXPECT_EQ(high, ~std::uint64_t{0} - 1);
    EXPECT_EQ(low, 1u);
}

// Rounding facts of a 64-bit significand, on the integer arithmetic (every platform).
TEST(Extended, SoftArithmeticRoundsToNearestEven)
{
    const SoftExtended one = 1;
    const SoftExtended halfUnit = SoftExtended(0x1p-64);  // half a unit in the last place of 1
    EXPECT_EQ((one + halfUnit).Bits(), one.Bits());        // tie, to even
    EXPECT_EQ((one + (halfUnit + halfUnit)).Bits(), Bits((std::uint64_t{1} << 63) + 1, 0x3FFF));
    EXPECT_EQ((one + SoftExtended(0x1.8p-64)).Bits(), Bits((std::uint64_t{1} << 63) + 1, 0x3FFF));
    const SoftExtended oddLast = Soft((std::uint64_t{1} << 63) + 1, 0x3FFF);
    EXPECT_EQ((oddLast + halfUnit).Bits(), Bits((std::uint64_t{1} << 63) + 2, 0x3FFF));  // tie, to even
    EXPECT_EQ((one - SoftExtended(0x1p-64)).Bits(), Bits(~std::uint64_t{0}, 0x3FFE));  // exact below 1
    EXPECT_EQ((one - SoftExtended(0x1p-65)).Bits(), one.Bits());  // a tie below 1: to the even 1
    EXPECT_EQ((one - one).Bits(), Bits(0, 0));  // +0
    EXPECT_EQ((SoftExtended(1) / SoftExtended(3)).Bits(), Bits(0xAAAAAAAAAAAAAAABu, 0x3FFD));
    EXPECT_EQ((SoftExtended(2) / SoftExtended(3)).Bits(), Bits(0xAAAAAAAAAAAAAAABu, 0x3FFE));
    // 0.1 as a double, times 10: exactly 1 + 2^-54, which 64 bits hold.
    EXPECT_EQ((SoftExtended(0.1) * 10).Bits(), Bits((std::uint64_t{1} << 63) + (1u << 9), 0x3FFF));
    EXPECT_EQ(static_cast<double>(SoftExtended(1) / SoftExtended(3)), 1.0 / 3.0);
    // The smallest subnormal and its double: far below the double range, so zero.
    const SoftExtended tiny = Soft(1, 0);
    EXPECT_EQ((tiny * SoftExtended(0.5)).Bits(), Bits(0, 0));  // a tie between 0 and 1 unit: to 0
    EXPECT_EQ((tiny * SoftExtended(1.5)).Bits(), Bits(2, 0));  // a tie between 1 and 2 units: to 2
    EXPECT_EQ(static_cast<double>(tiny), 0.0);
    EXPECT_TRUE(SoftExtended(0.0) == SoftExtended(-0.0));
    EXPECT_TRUE(SoftExtended(-1) < SoftExtended(-0.0));
    EXPECT_FALSE(SoftExtended(0) / SoftExtended(0) == SoftExtended(0) / SoftExtended(0));
}

#if PELK_NATIVE_EXTENDED

// Operands that stress rounding: random bits, exponent gaps around 64 and 65 bits,
// near-equal values (cancellation), exact ties, values around the double rounding
// boundary and the extremes of both ranges.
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
                             0x3FFF - 1022, 0x3FFF - 1023, 0x3FFF - 1074, 0x3FFF - 1075, 0x3FFF + 1023, 0x3FFF + 1024})
            add(significand, exponent);
    }
    add(0, 0);
    add(1, 0);
    add(top - 1, 0);
    add(12345, 0);
    add(top, 0x7FFF);                      // infinity
    operands.push_back(Bits(top | 1, 0x7FFF));  // NaN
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

TEST(Extended, SoftArithmeticEqualsTheX87)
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
        const SoftExtended softA = SoftExtended::FromBits(aBits), softB = SoftExtended::FromBits(bBits);
        const NativeExtended nativeA = NativeExtended::FromBits(aBits), nativeB = NativeExtended::FromBits(bBits);
        const struct {
            const char* name;
            ExtendedBits soft;
            ExtendedBits native;
        } results[] = {
            {"+", (softA + softB).Bits(), (nativeA + nativeB).Bits()},
            {"-", (softA - softB).Bits(), (nativeA - nativeB).Bits()},
            {"*", (softA * softB).Bits(), (nativeA * nativeB).Bits()},
            {"/", (softA / softB).Bits(), (nativeA / nativeB).Bits()},
        };
        for (const auto& result : results) {
            if (!SameValue(result.soft, result.native) && ++failures <= 10)
                ADD_FAILURE() << Hex(aBits) << ' ' << result.name << ' ' << Hex(bBits) << ": " << Hex(result.soft)
                              << " against " << Hex(result.native);
        }
        EXPECT_EQ(softA == softB, nativeA == nativeB) << Hex(aBits) << " == " << Hex(bBits);
        EXPECT_EQ(softA < softB, nativeA < nativeB) << Hex(aBits) << " < " << Hex(bBits);
        EXPECT_EQ(softA <= softB, nativeA <= nativeB) << Hex(aBits) << " <= " << Hex(bBits);
        const double softDouble = static_cast<double>(softA), nativeDouble = static_cast<double>(nativeA);
        if (!(softDouble != softDouble && nativeDouble != nativeDouble)) {
            EXPECT_EQ(std::memcmp(&softDouble, &nativeDouble, sizeof softDouble), 0) << "(double)" << Hex(aBits);
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(Extended, FromDoubleAndIntegerEqualTheX87)
{
    std::mt19937_64 random(7);
    std::vector<double> doubles = {0.0, -0.0, 1.0, 0x1p-1074, -0x1p-1074, 0x1p-1022, 0x1.fffffffffffffp+1023,
                                   0x0.fffffffffffffp-1022, 22.15, 1e-6, 30.1};
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t raw = random();
        double value;
        std::memcpy(&value, &raw, sizeof value);
        if (value == value)
            doubles.push_back(value);
    }
    for (double value : doubles)
        ASSERT_EQ(SoftExtended(value).Bits(), NativeExtended(value).Bits()) << value;
    for (std::int64_t value : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{10}, INT64_MIN, INT64_MAX}) {
        ASSERT_EQ(SoftExtended(value).Bits(), NativeExtended::FromNative(static_cast<long double>(value)).Bits())
            << value;
    }
}

// The constants are what the x87 compiler makes of the decimal literals.
TEST(Extended, ConstantsEqualTheCompilersLiterals)
{
    using namespace extended_constants;
    EXPECT_EQ(PointEightTwo().Bits(), NativeExtended::FromNative(0.82L).Bits());
    EXPECT_EQ(ConfidenceHalfWidth().Bits(), NativeExtended::FromNative(2.045652L).Bits());
    EXPECT_EQ(NartSlope().Bits(), NativeExtended::FromNative(0.318L).Bits());
    EXPECT_EQ((-NartSlope()).Bits(), NativeExtended::FromNative(-0.318L).Bits());
    EXPECT_EQ(NartIntercept().Bits(), NativeExtended::FromNative(30.1L).Bits());
    EXPECT_EQ(NartStandardError().Bits(), NativeExtended::FromNative(3.91L).Bits());
    EXPECT_EQ(DensityFactor().Bits(), NativeExtended::FromNative(0.39894228L).Bits());
    EXPECT_EQ(Tolerance().Bits(), NativeExtended::FromNative(1e-6L).Bits());
    EXPECT_EQ(-0x1.93e5939a08ceap+99, -1e30);
}

#endif

TEST(ExtendedExp, ExactAndSpecialArguments)
{
    const ExtendedBits one = Bits(std::uint64_t{1} << 63, 0x3FFF);
    EXPECT_EQ(ExpBits(Bits(0, 0)), one);
    EXPECT_EQ(ExpBits(Bits(0, 0x8000)), one);
    EXPECT_EQ(ExpBits(Bits(std::uint64_t{1} << 63, 0x3FFF - 66)), one);  // 2^-66
    EXPECT_EQ(ExpBits(Bits(std::uint64_t{1} << 63, 0x7FFF)), Bits(std::uint64_t{1} << 63, 0x7FFF));  // +inf
    EXPECT_EQ(ExpBits(Bits(std::uint64_t{1} << 63, 0xFFFF)), Bits(0, 0));                        // -inf
    EXPECT_TRUE(IsNan(ExpBits(Bits((std::uint64_t{1} << 63) | 1, 0x7FFF))));
    EXPECT_EQ(ExpBits(SoftExtended(20000).Bits()), Bits(std::uint64_t{1} << 63, 0x7FFF));
    EXPECT_EQ(ExpBits(SoftExtended(11357).Bits()), Bits(std::uint64_t{1} << 63, 0x7FFF));  // past the largest
    EXPECT_EQ(ExpBits(SoftExtended(-20000).Bits()), Bits(0, 0));
    EXPECT_EQ(ExpBits(SoftExtended(-11400).Bits()), Bits(0, 0));  // below half the smallest subnormal
    const ExtendedBits subnormal = ExpBits(SoftExtended(-11390).Bits());
    EXPECT_EQ(subnormal.SignExponent, 0);
    EXPECT_NE(subnormal.Significand, 0u);
}

// The fast path answers only when its error interval rounds to one value; then the exact
// slow path must agree with it.
TEST(ExtendedExp, FastPathAgreesWithTheExactPath)
{
    std::mt19937_64 random(3);
    for (int i = 0; i < 3000; ++i) {
        const int exponent = 0x3FFF + static_cast<int>(random() % 80) - 66;
        const ExtendedBits x = Bits(random() | (std::uint64_t{1} << 63), exponent | (random() % 4 ? 0x8000 : 0));
        ASSERT_EQ(ExpBits(x), extended_detail::ExpBitsSlowPath(x)) << Hex(x);
    }
}

}  // namespace
