// SPDX-License-Identifier: MIT
// The exponential against MPFR's correctly rounded one (64-bit precision, nearest).

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "core/arithmetic/ExpTestHooks.h"
#include "core/arithmetic/Extended.h"
#include "core/scoring/NormalDistribution.h"

namespace {

constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;

// x as an MPFR number, exactly: significand * 2^(exponent - 16383 - 63).
void SetExact(mpfr_t target, ExtendedBits x)
{
    // Only the low 15 bits are the biased exponent; bit 15 is the sign and is applied last.
    const int biased = x.SignExponent & 0x7FFF;
    // The 64-bit significand goes in as two 32-bit halves because unsigned long may hold only 32
    // bits. Every step is exact, since the target has 64 bits of precision.
    mpfr_set_ui(target, static_cast<unsigned long>(x.Significand >> 32), MPFR_RNDN);
    mpfr_mul_2ui(target, target, 32, MPFR_RNDN);
    mpfr_add_ui(target, target, static_cast<unsigned long>(x.Significand & 0xFFFFFFFFu), MPFR_RNDN);
    // A biased exponent of 0 (subnormal) is scaled as exponent 1, so subnormals keep the minimum
    // exponent. Example: 1.0 is 0x3FFF:8000000000000000, giving 2^63 * 2^(16383 - 16383 - 63) = 1.
    mpfr_mul_2si(target, target, (biased == 0 ? 1 : biased) - 16383 - 63, MPFR_RNDN);
    if (x.SignExponent & 0x8000)
        mpfr_neg(target, target, MPFR_RNDN);
}

// An MPFR number of at most 64 significant bits as extended bits.
ExtendedBits GetExact(mpfr_t value)
{
    if (mpfr_zero_p(value))
        return ExtendedBits{0, 0};
    // Infinity maps to exponent 0x7FFF with only the integer bit set. No sign is ever set, so
    // callers pass non-negative values such as exp results.
    if (mpfr_inf_p(value))
        return ExtendedBits{TopBit, 0x7FFF};
    mpfr_t scaled;
    mpfr_init2(scaled, 64);
    const long exponent = mpfr_get_exp(value);  // value = 0.1xxx * 2^exponent
    // Scaling by 2^(64 - exponent) turns the value into an integer in [2^63, 2^64). Example: 1 is
    // 0.1 * 2^1, so exponent is 1 and scaled becomes 2^63.
    mpfr_mul_2si(scaled, value, 64 - exponent, MPFR_RNDN);
    mpfr_t high;
    mpfr_init2(high, 64);
    // Truncating scaled / 2^32 gives the upper 32 bits. Subtracting them back leaves the lower 32
    // bits, each part small enough for mpfr_get_ui.
    mpfr_div_2ui(high, scaled, 32, MPFR_RNDZ);
    mpfr_trunc(high, high);
    const std::uint64_t upper = mpfr_get_ui(high, MPFR_RNDN);
    mpfr_mul_2ui(high, high, 32, MPFR_RNDN);
    mpfr_sub(scaled, scaled, high, MPFR_RNDN);
    const std::uint64_t lower = mpfr_get_ui(scaled, MPFR_RNDN);
    mpfr_clear(scaled);
    mpfr_clear(high);
    std::uint64_t significand = (upper << 32) | lower;
    // MPFR's exponent is one more than the extended type's unbiased one: 1 gives 1 - 1 + 16383 =
    // 0x3FFF.
    long biased = exponent - 1 + 16383;
    if (biased <= 0) {  // subnormal: the significand is already rounded to the bits that remain
        // The shift loses no bits because mpfr_subnormalize has already cleared those below the
        // subnormal's last place.
        significand >>= (1 - biased);
        biased = 0;
    }
    return ExtendedBits{significand, static_cast<std::uint16_t>(biased)};
}

class Reference {
public:
    Reference()
    {
        // These limits set MPFR's exponent range globally. Its smallest number, 0.1 * 2^-16444, is
        // the smallest extended subnormal, and values reaching 2^16384 overflow. They must be set
        // before any result is rounded.
        mpfr_set_emin(-16444);  // the extended subnormals, as MPFR counts exponents
        mpfr_set_emax(16384);
        mpfr_init2(argument, 64);
        mpfr_init2(result, 64);
    }
    ~Reference()
    {
        mpfr_clear(argument);
        mpfr_clear(result);
    }
    ExtendedBits Exp(ExtendedBits x)
    {
        SetExact(argument, x);
        // The ternary value from mpfr_exp lets mpfr_subnormalize round once, correctly, rather
        // than rounding the 64-bit result a second time.
        const int ternary = mpfr_exp(result, argument, MPFR_RNDN);
        mpfr_subnormalize(result, ternary, MPFR_RNDN);
        return GetExact(result);
    }

private:
    mpfr_t argument, result;
};

std::string Hex(ExtendedBits b)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", b.SignExponent, static_cast<unsigned long long>(b.Significand));
    return text;
}

TEST(ExpAgainstMpfr, RandomArguments)
{
    Reference reference;
    std::mt19937_64 random(1);
    int failures = 0;
    auto check = [&](ExtendedBits x) {
        const ExtendedBits expected = reference.Exp(x);
        const ExtendedBits actual = ExpBits(x);
        // Every mismatch is counted, but only the first ten are reported.
        if (!(actual == expected) && ++failures <= 10)
            ADD_FAILURE() << "exp(" << Hex(x) << ") = " << Hex(actual) << ", MPFR " << Hex(expected);
    };
    std::uniform_real_distribution<double> program(-1800.0, 0.0);
    for (int i = 0; i < 200000; ++i) {
        // (-0.5 x) x with x a double, as the density forms it, and plain 64-bit arguments
        const double x = program(random) / 30.0;
        check((Extended(-0x1p-1) * x * x).Bits());
        // random() % 11 - 1 gives -1 to 9, so magnitudes fall in [2^-1, 2^10). The sign bit is
        // always set, so these arguments are negative.
        check(ExtendedBits{random() | TopBit, static_cast<std::uint16_t>(0x3FFF + random() % 11 - 1 + 0x8000)});
    }
    for (int i = 0; i < 50000; ++i) {
        // the whole range: tiny arguments, both signs, up to overflow and deep underflow
        const int exponent = 0x3FFF - 70 + static_cast<int>(random() % 84);
        check(ExtendedBits{random() | TopBit, static_cast<std::uint16_t>(exponent | (random() % 2 ? 0x8000 : 0))});
    }
    for (int i = 0; i < 2000; ++i) {
        // results next to the largest value and inside the subnormals
        check((Extended(11356) + Extended(static_cast<double>(random() % 1000000) / 1e6)).Bits());
        check((Extended(-11355) - Extended(static_cast<double>(random() % 45000000) / 1e6)).Bits());
    }
    EXPECT_EQ(failures, 0);
}

// Every point the integrator evaluates, for many upper limits.
TEST(ExpAgainstMpfr, IntegratorPoints)
{
    Reference reference;
    std::mt19937_64 random(2);
    int failures = 0;
    std::uniform_real_distribution<double> limits(0.0, 9.5);
    for (int i = 0; i < 300; ++i) {
        const double upper = limits(random);
        for (int stage = 2; stage <= 10; ++stage) {
            // Stages 2 to 10 give 1, 2, 4, up to 256 points.
            const int count = 1 << (stage - 2);
            // Steps, midpoints and advances are each computed in extended and rounded to double,
            // so x takes the same doubles the midpoint sums use. Example: stage 3 has count 2 and
            // evaluates x = upper/4 and 3 upper/4.
            const double step = static_cast<double>((Extended(upper) - 0.0) / count);
            double x = static_cast<double>(Extended(0x1p-1) * step + 0.0);
            for (int k = 0; k < count; ++k) {
                const ExtendedBits argument = ((Extended(-0x1p-1) * x) * x).Bits();
                if (!(ExpBits(argument) == reference.Exp(argument)) && ++failures <= 10)
                    ADD_FAILURE() << "exp(" << Hex(argument) << ") at x = " << x;
                x = static_cast<double>(Extended(x) + step);
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// The arguments whose exponential lies nearest a rounding boundary (exp-hard-cases.txt, from
// core/arithmetic/tools/FindExpHardCases.cpp): so near that the fast path's rounding test
// cannot settle them, they go to the slow path, and both roads to exp round them as MPFR does.
TEST(ExpAgainstMpfr, ArgumentsNextToARoundingBoundaryGoToTheSlowPath)
{
    // EXP_HARD_CASES names the list's path for the build.
    std::ifstream list(EXP_HARD_CASES);
    ASSERT_TRUE(list) << EXP_HARD_CASES;
    Reference reference;
    std::string line, within;
    int failures = 0, inList = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // A "within N" line opens a group. The group it closes must have held at least one
        // argument.
        if (line.rfind("within ", 0) == 0) {
            if (!within.empty()) {
                EXPECT_GT(inList, 0) << "no argument within 2^" << within;
            }
            within = line.substr(7);
            inList = 0;
            continue;
        }
        unsigned signExponent = 0;
        unsigned long long significand = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%4X:%16llX", &signExponent, &significand), 2) << line;
        // Any argument that comes before the first group header fails the test.
        ASSERT_FALSE(within.empty()) << line;
        ++inList;
        const ExtendedBits x{significand, static_cast<std::uint16_t>(signExponent)};
        const ExtendedBits expected = reference.Exp(x);
        ExtendedBits fast;
        const bool taken = extended_detail::ExpBitsFastPath(x, fast);
        const ExtendedBits full = ExpBits(x);
        const ExtendedBits inlined = Exp(Extended::FromBits(x)).Bits();
        // A case fails if the fast path accepted it, even when its result was right, or if either
        // ExpBits or Exp differs from MPFR.
        if ((taken || !(full == expected) || !(inlined == expected)) && ++failures <= 10)
            ADD_FAILURE() << "exp(" << Hex(x) << "), within 2^" << within << " ulp of a boundary: "
                          << (taken ? "taken by the fast path as " + Hex(fast) + "; " : "") << "ExpBits "
                          << Hex(full) << ", Exp " << Hex(inlined) << ", MPFR " << Hex(expected);
    }
    // This checks the last group, which no later header closes.
    EXPECT_GT(inList, 0) << "no argument within 2^" << within;
    EXPECT_EQ(failures, 0);
}

TEST(ExpAgainstMpfr, SlowPathAlone)
{
    Reference reference;
    std::mt19937_64 random(4);
    for (int i = 0; i < 3000; ++i) {
        const int exponent = 0x3FFF - 66 + static_cast<int>(random() % 80);
        // The sign is set three times in four, with magnitudes in [2^-66, 2^14).
        const ExtendedBits x{random() | TopBit, static_cast<std::uint16_t>(exponent | (random() % 4 ? 0x8000 : 0))};
        ASSERT_EQ(extended_detail::ExpBitsSlowPath(x), reference.Exp(x)) << Hex(x);
    }
}

TEST(ExpAgainstMpfr, TableOfPowersOfTwo)
{
    mpfr_t exact, word;
    // 400 bits keep the 128-bit integer exact and leave room for rounding the exponential well
    // before rint.
    mpfr_init2(exact, 400);
    mpfr_init2(word, 400);
    for (int j = 0; j < 256; ++j) {
        mpfr_set_ui(exact, static_cast<unsigned long>(j), MPFR_RNDN);
        mpfr_div_ui(exact, exact, 256, MPFR_RNDN);
        mpfr_exp2(exact, exact, MPFR_RNDN);
        // Entry j is 2^(j/256) * 2^127 rounded to an integer in [2^127, 2^128]. For j = 0 it is
        // exactly 2^127.
        mpfr_mul_2ui(exact, exact, 127, MPFR_RNDN);
        mpfr_rint(exact, exact, MPFR_RNDN);  // the entry, rounded to nearest
        std::uint64_t high, low;
        extended_detail::ExpTableEntry(j, high, low);
        mpfr_set_ui(word, static_cast<unsigned long>(high >> 32), MPFR_RNDN);
        // The remaining three 32-bit pieces of high:low are shifted in, most significant first,
        // rebuilding the 128-bit entry exactly.
        for (std::uint64_t part : {high & 0xFFFFFFFFu, low >> 32, low & 0xFFFFFFFFu}) {
            mpfr_mul_2ui(word, word, 32, MPFR_RNDN);
            mpfr_add_ui(word, word, static_cast<unsigned long>(part), MPFR_RNDN);
        }
        EXPECT_TRUE(mpfr_equal_p(word, exact)) << "entry " << j;
    }
    mpfr_clear(exact);
    mpfr_clear(word);
}

}  // namespace
