// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "core/arithmetic/DecimalText.h"
#include "core/arithmetic/Extended.h"
#include "tests/util/CaseNames.h"
#include "tests/util/X87Extended.h"

namespace {

struct ShortestCase {
    ExtendedBits value;
    bool isDouble;
    double doubleValue;
    std::string expected;
};

// The value by its kind and its expected text, which names it exactly.
void PrintTo(const ShortestCase& c, std::ostream* os)
{
    *os << (c.isDouble ? "double " : "extended ") << Quoted(c.expected);
}

ShortestCase OfDouble(double value, std::string expected) { return {{}, true, value, std::move(expected)}; }

ShortestCase OfExtended(Extended value, std::string expected) { return {value.Bits(), false, 0.0, std::move(expected)}; }

class Shortest : public testing::TestWithParam<ShortestCase> {};

TEST_P(Shortest, Text)
{
    const ShortestCase& c = GetParam();
    EXPECT_EQ(c.isDouble ? ShortestText(c.doubleValue) : ShortestText(c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Shortest,
    testing::Values(OfDouble(0.0, "0"), OfDouble(-0.0, "-0"), OfDouble(0.1, "0.1"), OfDouble(10.82, "10.82"),
                    OfDouble(0.5743480000000001, "0.5743480000000001"), OfDouble(1e30, "1e+30"),
                    OfDouble(123456.0, "123456"), OfDouble(1234567.0, "1234567"), OfDouble(1e22, "1e+22"),
                    OfDouble(0.001, "0.001"), OfDouble(0.0001, "1e-04"), OfDouble(2.6080622106405826e-09,
                                                                                     "2.6080622106405826e-09"),
                    OfDouble(0x1p-1074, "5e-324"), OfDouble(0x1.fffffffffffffp+1023, "1.7976931348623157e+308"),
                    OfDouble(0x1p-1022, "2.2250738585072014e-308"), OfDouble(9007199254740993.0, "9007199254740992"),
                    OfDouble(HUGE_VAL, "inf"), OfDouble(-HUGE_VAL, "-inf"),
                    // pelk-batch's discrepancy column holds extended values
                    OfExtended(Extended(23.708199999999998) - 0.73, "22.97819999999999796"),
                    OfExtended(Extended(25) - 26.74, "-1.7399999999999984368"), OfExtended(Extended(0), "0"),
                    OfExtended(Extended(1) / Extended(3), "0.33333333333333333334"),
                    OfExtended(Extended::FromBits({std::uint64_t{1} << 63, 1}), "3.3621031431120935063e-4932"),
                    OfExtended(Extended::FromBits({1, 0}), "4e-4951"),
                    OfExtended(Extended::FromBits({~std::uint64_t{0}, 0x7FFE}), "1.189731495357231765e+4932"),
                    OfExtended(Extended(0x1p63), "9223372036854775808"),
                    OfExtended(Extended(0x1p64), "18446744073709551616"),
                    OfExtended(Extended(0x1p66), "73786976294838206464"),
                    OfDouble(123456789012345680000.0, "123456789012345683968")));

#if defined(__x86_64__)
// Our shortest text of a double equals the standard library's on random bit patterns
// and on values like the program's.
TEST(ShortestText, EqualsToCharsForDoubles)
{
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> program(-60.0, 60.0);
    int failures = 0;
    for (int i = 0; i < 100000; ++i) {
        double value;
        if (i % 8 == 0) {
            const std::uint64_t raw = random();
            std::memcpy(&value, &raw, sizeof value);
        } else {
            value = program(random) * (i % 3 ? 1.0 : 1e-9);
        }
        char text[64];
        const auto result = std::to_chars(text, text + sizeof text, value);
        const std::string expected(text, result.ptr);
        if (ShortestText(value) != expected && ++failures <= 10)
            ADD_FAILURE() << ShortestText(value) << " against " << expected;
    }
    EXPECT_EQ(failures, 0);
}
#endif

#if PELK_HAVE_X87
std::vector<ExtendedBits> RandomExtended(int count)
{
    std::mt19937_64 random(5);
    std::vector<ExtendedBits> values;
    for (int i = 0; i < count; ++i) {
        std::uint64_t significand = random() | (std::uint64_t{1} << 63);
        if (i % 7 == 0)
            significand &= ~std::uint64_t{0} << (random() % 64);  // few bits: more exact values and ties
        const int exponent = i % 40 == 0 ? static_cast<int>(random() % 0x7FFF)
                                        : 0x3FFF + static_cast<int>(random() % 200) - 100;
        values.push_back({exponent == 0 ? significand >> 1 : significand,
                          static_cast<std::uint16_t>(exponent | (random() % 2 ? 0x8000 : 0))});
    }
    values.push_back({std::uint64_t{1} << 63, 1});
    values.push_back({std::uint64_t{1} << 63, 2});
    return values;
}

TEST(ShortestText, EqualsToCharsForExtendedValues)
{
    int failures = 0;
    for (ExtendedBits bits : RandomExtended(40000)) {
        char text[80];
        const auto result = std::to_chars(text, text + sizeof text, X87Extended::FromBits(bits).Native());
        const std::string expected(text, result.ptr);
        if (ShortestText(bits) != expected && ++failures <= 10)
            ADD_FAILURE() << ShortestText(bits) << " against " << expected;
    }
    EXPECT_EQ(failures, 0);
}

// Away from exact ties, rounding the exact value at d decimals is what to_chars does.
TEST(FixedDigits, EqualToCharsAwayFromTies)
{
    std::mt19937_64 random(6);
    int failures = 0;
    for (ExtendedBits bits : RandomExtended(20000)) {
        const long double magnitude = std::fabs(X87Extended::FromBits(bits).Native());
        if (magnitude > 1e30L)
            continue;
        const int decimals = static_cast<int>(random() % 25);
        const long double scaled = std::ldexp(magnitude, decimals + 1);
        if (scaled == std::floor(scaled) && std::fmod(scaled, 2.0L) == 1.0L)
            continue;  // an exact tie
        static char text[5200];
        const auto result =
            std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, decimals);
        const std::string expected(text, result.ptr);
        if (FixedDigits(bits, decimals, ".") != expected && ++failures <= 10)
            ADD_FAILURE() << FixedDigits(bits, decimals, ".") << " against " << expected;
    }
    EXPECT_EQ(failures, 0);
}
#endif

}  // namespace
