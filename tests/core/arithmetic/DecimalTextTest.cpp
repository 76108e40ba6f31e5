// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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

// The fast methods against the exact ones they fall back on, on every platform: values of
// every kind a double or an extended value can be, in families that reach each of their
// branches (powers of two, subnormals, exact decimal integers whose products are
// integers, few significant bits for exact ties, the program's range, fixed against
// scientific near 2^53 and 2^64).

std::uint64_t BitsFrom(std::mt19937_64& random, int count)  // a random value of count bits at most
{
    return count <= 0 ? 0 : random() >> (64 - count);
}

double DoubleFromBits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// integer * 2^power, exact (integer nonzero and below 2^53, no overflow).
double ExactDouble(std::uint64_t integer, int power, bool negative)
{
    int length = 0;
    for (std::uint64_t v = integer; v; v >>= 1)
        ++length;
    const std::uint64_t fraction = (integer << (53 - length)) & ((std::uint64_t{1} << 52) - 1);
    const auto biased = static_cast<std::uint64_t>(1022 + length + power);
    return DoubleFromBits((negative ? std::uint64_t{1} << 63 : 0) | (biased << 52) | fraction);
}

// integer * 2^power as an extended value (integer nonzero).
ExtendedBits ExactExtended(std::uint64_t integer, int power, bool negative)
{
    int shift = 0;
    for (; !(integer & (std::uint64_t{1} << 63)); integer <<= 1)
        ++shift;
    return {integer, static_cast<std::uint16_t>((16383 + 63 - shift + power) | (negative ? 0x8000 : 0))};
}

std::uint64_t PowerOfFive(int exponent)
{
    std::uint64_t power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 5;
    return power;
}

// A value c * 2^(m + 1), c of the given length, with an end of its rounding interval
// (2c + 1) * 2^m or (2c - 1) * 2^m on the short decimal d * 10^m: that is its shortest text
// for an even c, which keeps the ends, and no text for an odd one.
struct IntervalEnd {
    std::uint64_t Significand = 0;
    int Power = 0;
};

IntervalEnd IntervalEndIsDecimal(std::mt19937_64& random, int length)
{
    // 2c = 5^m * d -+ 1, d odd, c of length bits: d from about 2^length / 5^m up.
    while (true) {
        const int m = 1 + static_cast<int>(random() % (length == 53 ? 22 : 27));
        const std::uint64_t fives = PowerOfFive(m);
        const std::uint64_t halfPower = std::uint64_t{1} << (length - 1);
        const std::uint64_t rest = halfPower % fives;  // 2^length / 5^m rounded up:
        const std::uint64_t lowest = halfPower / fives * 2 + (rest == 0 ? 0 : rest <= fives / 2 ? 1 : 2);
        const std::uint64_t d = (lowest + random() % (lowest / 2 + 1)) | 1;
        const std::uint64_t c = fives * ((d - 1) / 2) + fives / 2 + (random() & 1);
        if ((c >> (length - 1)) == 1)
            return {c, m + 1};
    }
}

std::vector<double> DoubleFamilies()
{
    std::mt19937_64 random(21);
    std::vector<double> values;
    // Whole numbers and their halves past both ends of the short path for whole numbers
    // (below 10^5, and the binade 2^16 to 2^17 that holds 10^5).
    for (int n = -100002; n <= 100002; ++n) {
        values.push_back(n);
        if (n % 97 == 0)
            values.push_back(n + 0.5);
    }
    for (double n : {131071.0, 131072.0, 1e5 + 0.5, 99999.5, 0.5, 1.5})
        values.push_back(n);
    for (std::uint64_t biased = 0; biased < 2047; ++biased) {  // every power of two and its neighbours
        for (std::uint64_t fraction : {std::uint64_t{0}, std::uint64_t{1}, (std::uint64_t{1} << 52) - 1})
            values.push_back(DoubleFromBits((biased << 52) | fraction));
    }
    for (int i = 0; i < 40000; ++i) {
        const bool negative = random() & 1;
        const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
        const std::uint64_t fraction = BitsFrom(random, 52);
        switch (i % 7) {
        case 0:  // any bits
            values.push_back(DoubleFromBits(random()));
            break;
        case 1:  // the program's range
            values.push_back(DoubleFromBits(sign | ((983 + random() % 80) << 52) | fraction));
            break;
        case 2:  // few significant bits: exact decimals and exact ties
            values.push_back(DoubleFromBits(sign | ((723 + random() % 600) << 52) |
                                            (fraction & (~std::uint64_t{0} << (random() % 53)))));
            break;
        case 3: {  // m * 10^j, exact
            const int j = static_cast<int>(random() % 23);
            const std::uint64_t m = 1 + BitsFrom(random, 53 - 3 * j) / PowerOfFive(j) % (std::uint64_t{1} << 20);
            values.push_back(ExactDouble(m * PowerOfFive(j), j, negative));
            break;
        }
        case 4:  // subnormals, of any length (fewer: the exact method takes long there)
            if (i % 24 == 4)
                values.push_back(DoubleFromBits(sign | BitsFrom(random, 1 + static_cast<int>(random() % 52))));
            break;
        case 5:  // large integers, where fixed and scientific notation take turns
            values.push_back(DoubleFromBits(sign | ((1075 + random() % 24) << 52) | fraction));
            break;
        default: {  // a short decimal on an end of the rounding interval
            const IntervalEnd end = IntervalEndIsDecimal(random, 53);
            values.push_back(ExactDouble(end.Significand, end.Power, negative));
            break;
        }
        }
    }
    return values;
}

std::vector<ExtendedBits> ExtendedFamilies()
{
    std::mt19937_64 random(22);
    std::vector<ExtendedBits> values;
    const std::uint64_t top = std::uint64_t{1} << 63;
    // Powers of two and their neighbours: at the ends, in the program's range and between
    // (the exact method takes long at the far ends).
    for (int biased = 0; biased < 0x7FFF; ++biased) {
        if (biased < 8 || biased > 0x7FFF - 8 || biased % 257 == 0 || std::abs(biased - 0x3FFF) <= 100) {
            for (std::uint64_t significand : {top, top + 1, ~std::uint64_t{0}, top - 1})
                values.push_back({significand, static_cast<std::uint16_t>(biased)});
        }
    }
    for (int i = 0; i < 60000; ++i) {
        const std::uint16_t sign = random() & 1 ? 0x8000 : 0;
        const std::uint64_t significand = random() | top;
        switch (i % 9) {
        case 0:  // any normal value, rarely
            if (i % 256 == 0)
                values.push_back({significand, static_cast<std::uint16_t>(sign | (1 + random() % 0x7FFE))});
            break;
        case 1:  // the program's range
        case 2:
            values.push_back({significand, static_cast<std::uint16_t>(sign | (0x3FFF - 80 + random() % 160))});
            break;
        case 3:  // few significant bits
            values.push_back({significand & (~std::uint64_t{0} << (random() % 64)),
                              static_cast<std::uint16_t>(sign | (0x3FFF - 300 + random() % 600))});
            break;
        case 4: {  // m * 10^j, exact: the products are integers for every j
            const int j = static_cast<int>(random() % 28);
            const std::uint64_t m = 1 + BitsFrom(random, 64 - 3 * j) / PowerOfFive(j) % (std::uint64_t{1} << 24);
            values.push_back(ExactExtended(m * PowerOfFive(j), j, sign != 0));
            break;
        }
        case 5:  // subnormals and pseudo-denormals (few: the exact method takes long there);
                 // unnormals (no arithmetic makes them)
            if (i % 256 == 5)
                values.push_back({random() >> (random() % 64), sign});
            values.push_back({significand >> (1 + random() % 63),
                              static_cast<std::uint16_t>(sign | (0x3FFF - 40 + random() % 80))});
            break;
        case 6: {  // the sum of two doubles, as the program forms the discrepancy
            const double a = DoubleFromBits((983 + random() % 80) << 52 | BitsFrom(random, 52));
            const double b = DoubleFromBits((983 + random() % 80) << 52 | BitsFrom(random, 52));
            values.push_back((Extended(a) - Extended(b)).Bits());
            break;
        }
        case 7:  // large integers, where fixed and scientific notation take turns
            values.push_back({significand, static_cast<std::uint16_t>(sign | (0x3FFF + 60 + random() % 30))});
            break;
        default: {  // a short decimal on an end of the rounding interval
            const IntervalEnd end = IntervalEndIsDecimal(random, 64);
            values.push_back(ExactExtended(end.Significand, end.Power, sign != 0));
            break;
        }
        }
    }
    return values;
}

// The text written into a buffer of ShortestTextCapacity with guards on either side, which
// must stay as they were.
template <typename Value>
std::string WrittenWithGuards(Value value)
{
    std::array<char, ShortestTextCapacity + 16> buffer;
    buffer.fill('#');
    char* const start = buffer.data() + 8;
    char* const end = WriteShortestText(value, start);
    const bool guardsKept = std::string(buffer.data(), 8) == std::string(8, '#') &&
                            std::string(start + ShortestTextCapacity, 8) == std::string(8, '#');
    return guardsKept && end >= start && end <= start + ShortestTextCapacity ? std::string(start, end)
                                                                           : "(written outside)";
}

TEST(ShortestText, FastEqualsExactForDoubles)
{
    int failures = 0;
    for (double value : DoubleFamilies()) {
        const std::string expected = decimal_text_detail::ShortestTextExact(value);
        const std::string written = WrittenWithGuards(value);
        if (written != expected && ++failures <= 10)
            ADD_FAILURE() << written << " against " << expected;
    }
    EXPECT_EQ(failures, 0);
}

TEST(ShortestText, FastEqualsExactForExtendedValues)
{
    int failures = 0;
    for (ExtendedBits value : ExtendedFamilies()) {
        const std::string expected = decimal_text_detail::ShortestTextExact(value);
        const std::string written = WrittenWithGuards(value);
        if (written != expected && ++failures <= 10)
            ADD_FAILURE() << written << " against " << expected << " for " << std::hex << value.Significand << " "
                          << value.SignExponent;
    }
    EXPECT_EQ(failures, 0);
}

// Values whose product lies so near an integer that the power's excess leaves it in doubt
// (found by lattice reduction): the fast method hands them to the exact one.
TEST(ShortestText, HandsDoubtfulProductsToTheExactMethod)
{
    const ExtendedBits doubtful[] = {
        {0x822AF28B13A65BD7u, 137 + 16446}, {0x806BF8B15F5C9CF3u, 137 + 16446}, {0x806BF8B15F5C9CF2u, 137 + 16446},
        {0x87C3DB088DBBFCAAu, 16446 - 313}, {0x801243F007C240CFu, 16446 - 313}, {0x8128574955E3F366u, 937 + 16446},
    };
    for (ExtendedBits value : doubtful) {
        EXPECT_FALSE(decimal_text_detail::ProductMethodDecides(value)) << std::hex << value.Significand;
        EXPECT_EQ(ShortestText(value), decimal_text_detail::ShortestTextExact(value));
    }
    EXPECT_EQ(ShortestText(doubtful[0]), "1.6341525872671570153e+60");
    EXPECT_EQ(ShortestText(doubtful[3]), "5.862449750621179547e-76");
}

TEST(FixedDigits, FastEqualsExact)
{
    std::mt19937_64 random(23);
    std::vector<ExtendedBits> values;
    for (ExtendedBits bits : ExtendedFamilies()) {
        // Huge values are written in full by the exact method alone: a few of them suffice.
        const int biased = bits.SignExponent & 0x7FFF;
        if (values.size() < 30000 && (biased < 0x3FFF + 200 || values.size() % 100 == 0))
            values.push_back(bits);
    }
    for (ExtendedBits bits : values) {
        const int decimals = static_cast<int>(random() % 24) - 2;
        const std::string separator = random() & 1 ? "." : ",,";
        const std::string expected = decimal_text_detail::FixedDigitsExact(bits, decimals, separator);
        ASSERT_EQ(FixedDigits(bits, decimals, separator), expected)
            << std::hex << bits.Significand << " " << bits.SignExponent << std::dec << " " << decimals;
    }
}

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
