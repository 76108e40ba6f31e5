// SPDX-License-Identifier: MIT
// Writes tests/core/arithmetic/exp-hard-cases.txt to standard output: arguments of exp
// whose exact result lies next to a rounding boundary (the midpoint of two neighbouring
// extended values), where a rounding test has the least room. MPFR decides every distance
// printed. A test runs this program and compares its output with the committed file byte for
// byte; another checks exp on each argument.
//
//   find_exp_hard_cases > tests/core/arithmetic/exp-hard-cases.txt
//
// Two lists:
//
// 1. Every argument with 2^-65 <= |x| < 2^-39 whose result lies within 2^-60 ulp of a
//    midpoint: a complete search. There exp(x) moves by less than 2^-39 ulp from one argument
//    to the next, so each midpoint in a binade's image is met by the few arguments nearest
//    to its logarithm; the search takes every midpoint, puts its logarithm in units of the
//    binade's last place from the series of ln(1 + t) in exact integers, and hands the
//    arguments within reach to MPFR.
//
// 2. Arguments from the fast path's whole range (the density's and ones spread over every
//    binade from 2^-9 to 2^12) whose result lies within 2^-24.75 ulp of a midpoint: nearer than
//    the room the fast path's rounding test leaves (2^-24 ulp) less its largest error
//    (2^-25.3 ulp), so that it must leave each of them to the slow path. No complete search
//    is within reach there; this one takes a fixed sample, measures with MPFR the arguments
//    that the fast path leaves (those include every one that near), and adds arguments
//    reported from earlier samples.

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <tuple>
#include <vector>

#include "core/arithmetic/ExpTestHooks.h"
#include "core/arithmetic/Extended.h"

namespace {

using Wide = unsigned __int128;

constexpr std::uint64_t TopBit = std::uint64_t{1} << 63;
constexpr int ExponentBias = 16383;

constexpr int SmallestBinade = -65;  // below it exp(x) rounds to 1 whatever x is
constexpr int LargestSmallBinade = -40;
constexpr double HardCaseBound = -60;
constexpr double SampleBound = -24.75;
constexpr int SampleSize = 1 << 26;  // of each kind

// Found by earlier samples of random arguments.
constexpr ExtendedBits Reported[] = {{0xBCF31BE7897C01BDu, 0xBFFE}};

struct Found {
    ExtendedBits X;
    double Log2Distance;
};

class Measure {
public:
    Measure()
    {
        mpfr_init2(argument, 64);
        mpfr_init2(result, 400);
    }
    ~Measure()
    {
        mpfr_clear(argument);
        mpfr_clear(result);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;

    // log2 of the distance from exp(x) to the nearest midpoint, in units in the last place
    // of the (normal) extended result.
    double Log2Distance(ExtendedBits x)
    {
        const int biased = x.SignExponent & 0x7FFF;
        mpfr_set_ui(argument, static_cast<unsigned long>(x.Significand >> 32), MPFR_RNDN);
        mpfr_mul_2ui(argument, argument, 32, MPFR_RNDN);
        mpfr_add_ui(argument, argument, static_cast<unsigned long>(x.Significand & 0xFFFFFFFFu), MPFR_RNDN);
        mpfr_mul_2si(argument, argument, biased - ExponentBias - 63, MPFR_RNDN);
        if (x.SignExponent & 0x8000)
            mpfr_neg(argument, argument, MPFR_RNDN);
        mpfr_exp(result, argument, MPFR_RNDN);
        // exp(x) = 0.1... * 2^exponent: its 64-bit significand is the integer part of
        // exp(x) * 2^(64 - exponent), the midpoints lie at the fraction 1/2.
        mpfr_mul_2si(result, result, 64 - mpfr_get_exp(result), MPFR_RNDN);
        mpfr_frac(result, result, MPFR_RNDN);
        mpfr_sub_d(result, result, 0.5, MPFR_RNDN);
        mpfr_abs(result, result, MPFR_RNDN);
        return std::log2(mpfr_get_d(result, MPFR_RNDN));
    }

private:
    mpfr_t argument, result;
};

ExtendedBits Argument(bool negative, int binade, std::uint64_t significand)
{
    return ExtendedBits{significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (binade + ExponentBias))};
}

// n^k * 2^shift / k, truncated.
Wide SeriesTerm(Wide power, int shift, unsigned k)
{
    if (shift >= 0)
        return (power << shift) / k;
    return shift <= -128 ? 0 : (power >> -shift) / k;
}

constexpr int FractionBits = 40;  // of the logarithms in units of the argument's last place

// The argument x = s 2^(binade - 63), s real, with exp(x) = 1 + n 2^-64 (positive) or
// 1 - n 2^-65 (negative): s * 2^40 from ln(1 + t) = t - t^2/2 + t^3/3 - t^4/4 or
// -ln(1 - t) = t + t^2/2 + t^3/3 + t^4/4, each term truncated (below 4 units in all). For
// binades up to -40 the words hold every term and the fifth is below 2^-52 units.
Wide ScaledLogarithm(bool negative, int binade, std::uint64_t n)
{
    const int a = -binade;
    const int c = negative ? 65 : 64;
    const Wide n1 = n, n2 = n1 * n, n3 = n2 * n, n4 = n3 * n;
    const int base = 63 + a + FractionBits;
    const Wide t1 = SeriesTerm(n1, base - c, 1), t2 = SeriesTerm(n2, base - 2 * c, 2),
               t3 = SeriesTerm(n3, base - 3 * c, 3), t4 = SeriesTerm(n4, base - 4 * c, 4);
    return negative ? t1 + t2 + t3 + t4 : t1 - t2 + t3 - t4;
}

// The same with MPFR, to check the integer series against.
double ScaledLogarithmError(bool negative, int binade, std::uint64_t n, Wide scaled)
{
    mpfr_t exact, approximation;
    mpfr_init2(exact, 300);
    mpfr_init2(approximation, 300);
    mpfr_set_ui(exact, static_cast<unsigned long>(n), MPFR_RNDN);
    mpfr_div_2ui(exact, exact, negative ? 65 : 64, MPFR_RNDN);
    if (negative)
        mpfr_neg(exact, exact, MPFR_RNDN);
    mpfr_log1p(exact, exact, MPFR_RNDN);
    mpfr_abs(exact, exact, MPFR_RNDN);
    mpfr_mul_2si(exact, exact, 63 - binade + FractionBits, MPFR_RNDN);
    mpfr_set_ui(approximation, 0, MPFR_RNDN);
    for (int shift = 96; shift >= 0; shift -= 32) {
        mpfr_mul_2ui(approximation, approximation, 32, MPFR_RNDN);
        mpfr_add_ui(approximation, approximation, static_cast<unsigned long>((scaled >> shift) & 0xFFFFFFFFu), MPFR_RNDN);
    }
    mpfr_sub(approximation, approximation, exact, MPFR_RNDN);
    const double error = std::fabs(mpfr_get_d(approximation, MPFR_RNDN));
    mpfr_clear(exact);
    mpfr_clear(approximation);
    return error;
}

// Every argument of one sign with 2^binade <= |x| < 2^(binade + 1) whose result lies within
// 2^-60 ulp of a midpoint.
bool SearchSmallBinade(bool negative, int binade, Measure& measure, std::vector<Found>& found)
{
    const int a = -binade;
    const int c = negative ? 65 : 64;
    // The midpoints n (odd) of the image, with a few to spare at each end: t = n 2^-c lies
    // between 2^binade (1 - 2^binade) and 2^(binade + 1) (1 + 2^(binade + 1)).
    const std::uint64_t first = c - a < 4 ? 1 : ((std::uint64_t{1} << (c - a)) - 8) | 1;
    const std::uint64_t last = (std::uint64_t{1} << (c - a + 1)) + 8;
    // exp(x) moves by G = 2^binade exp(x) (positive) or 2^(binade + 1) exp(x) (negative)
    // ulp per unit of s, so the arguments within 2^-60 ulp lie within 2^-60 / G of the
    // midpoint's s; a bound from above, with room for the series' error.
    const Wide reach = (Wide{1} << (a - 60 - (negative ? 1 : 0) + FractionBits)) * 1025 / 1024 + 16;
    const Wide lowest = Wide{TopBit}, highest = (Wide{1} << 64) - 1;
    for (std::uint64_t n = first; n <= last; n += 2) {
        const Wide scaled = ScaledLogarithm(negative, binade, n);
        // Every 2048th midpoint checked against MPFR.
        if ((n - first) % (1u << 12) == 0 && ScaledLogarithmError(negative, binade, n, scaled) > 8) {
            std::fprintf(stderr, "the series is wrong at n = %llu in binade %d\n", static_cast<unsigned long long>(n),
                         binade);
            return false;
        }
        const Wide from = scaled > reach ? (scaled - reach + (Wide{1} << FractionBits) - 1) >> FractionBits : 0;
        const Wide to = (scaled + reach) >> FractionBits;
        for (Wide s = std::max(from, lowest); s <= std::min(to, highest); ++s) {
            const ExtendedBits x = Argument(negative, binade, static_cast<std::uint64_t>(s));
            const double distance = measure.Log2Distance(x);
            if (distance < HardCaseBound)
                found.push_back({x, distance});
        }
    }
    return true;
}

// The sample's arguments that the fast path leaves to the slow path.
std::vector<ExtendedBits> Declined()
{
    std::vector<ExtendedBits> declined;
    auto consider = [&](ExtendedBits x) {
        ExtendedBits result;
        if (!extended_detail::ExpBitsFastPath(x, result))
            declined.push_back(x);
    };
    std::mt19937_64 random(1);
    for (int i = 0; i < SampleSize; ++i) {
        // The density's: (-1/2 t) t for a double t in [0, 10).
        const double t = static_cast<double>(random() >> 11) * 0x1p-53 * 10.0;
        consider(((Extended(-0x1p-1) * t) * t).Bits());
    }
    for (int i = 0; i < SampleSize; ++i) {
        // Every binade of the fast path's range that gives a normal result, both signs.
        const std::uint64_t bits = random();
        const int binade = static_cast<int>(bits % 22) - 9;
        consider(Argument((bits >> 8) & 1, binade, random() | TopBit));
    }
    for (ExtendedBits x : Reported)
        declined.push_back(x);
    return declined;
}

bool Before(const Found& a, const Found& b)
{
    return std::make_tuple(a.X.SignExponent, a.X.Significand) < std::make_tuple(b.X.SignExponent, b.X.Significand);
}

void Print(std::vector<Found> found, double bound)
{
    std::sort(found.begin(), found.end(), Before);
    found.erase(std::unique(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.X == b.X; }),
                found.end());
    std::printf("within %g\n", bound);
    for (const Found& f : found)
        std::printf("%04X:%016llX %.2f\n", f.X.SignExponent, static_cast<unsigned long long>(f.X.Significand),
                    f.Log2Distance);
}

}  // namespace

int main()
{
    Measure measure;
    std::vector<Found> hard;
    for (int binade = SmallestBinade; binade <= LargestSmallBinade; ++binade) {
        for (bool negative : {false, true}) {
            if (!SearchSmallBinade(negative, binade, measure, hard))
                return 1;
        }
    }
    std::vector<Found> sampled;
    for (ExtendedBits x : Declined()) {
        const double distance = measure.Log2Distance(x);
        if (distance < SampleBound)
            sampled.push_back({x, distance});
    }
    for (ExtendedBits x : Reported) {
        if (!(measure.Log2Distance(x) < SampleBound)) {
            std::fprintf(stderr, "a reported argument is not that near a midpoint\n");
            return 1;
        }
    }

    std::printf("# SPDX-License-Identifier: MIT\n");
    std::printf("# Written by core/arithmetic/tools/FindExpHardCases.cpp; do not edit.\n");
    std::printf("# Arguments of exp whose exact result lies next to the midpoint of two extended values:\n");
    std::printf("# sign and biased exponent, significand (hexadecimal), and log2 of the distance in ulps.\n");
    std::printf("# Every argument with 2^-65 <= |x| < 2^-39 within 2^-60 ulp:\n");
    Print(hard, HardCaseBound);
    std::printf("# From 2^26 of the density's arguments, 2^26 over the whole range and ones reported:\n");
    Print(sampled, SampleBound);
    return 0;
}
