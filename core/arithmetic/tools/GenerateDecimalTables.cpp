// SPDX-License-Identifier: MIT
// Writes core/arithmetic/DecimalTextTables.inc to standard output: the powers of ten that
// the shortest-text writer multiplies by, each rounded up to 126 bits, worked out with exact
// integers. Then proves, again with exact integers, what the writer relies on for every
// exponent of a double and of an extended value: its logarithm formulas, the range of its
// binary point, and that every power it forms (from one entry or from two) lies at or above
// the true power by less than its bound. Exits with 1 and a message when anything fails.
//
//   decimal_tables_generator > core/arithmetic/DecimalTextTables.inc

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/arithmetic/BigInteger.h"
#include "core/arithmetic/DecimalText.h"

namespace {

using namespace decimal_text_detail;

using Integer = arithmetic_detail::BigInteger<>;

// 10^n for n = 0..count-1.
std::vector<Integer> PowersOfTen(int count)
{
    std::vector<Integer> powers{Integer(1)};
    while (static_cast<int>(powers.size()) < count) {
        powers.push_back(powers.back());
        powers.back().MultiplySmall(10);
    }
    return powers;
}

constexpr int SignificandBits = 126;

struct Entry {
    Integer Significand;  // 2^125 <= Significand < 2^126
    int BinaryExponent = 0;
};

// 10^e rounded up to SignificandBits bits, from 10^|e|.
Entry RoundedUp(int e, const Integer& powerOfTen)
{
    Entry entry;
    const int length = powerOfTen.BitLength();
    if (e >= 0) {
        // 10^e = powerOfTen, floor(log2) = length - 1
        entry.BinaryExponent = length - SignificandBits;
        entry.Significand = powerOfTen;
        if (entry.BinaryExponent <= 0) {
            entry.Significand.ShiftLeft(-entry.BinaryExponent);
        } else if (entry.Significand.ShiftRightSticky(entry.BinaryExponent)) {
            entry.Significand = entry.Significand + Integer(1);
        }
    } else {
        // 2^(SignificandBits - 1 + length) / 10^|e|, one quotient bit after another: the
        // quotient lies between 2^125 and 2^126 as 2^(length - 1) < 10^|e| < 2^length.
        entry.BinaryExponent = -length - (SignificandBits - 1);
        Integer remainder = Integer::PowerOfTwo(length) - powerOfTen;
        Integer quotient(1);
        for (int bit = 0; bit < SignificandBits - 1; ++bit) {
            remainder.ShiftLeft(1);
            quotient.ShiftLeft(1);
            if (powerOfTen <= remainder) {
                remainder = remainder - powerOfTen;
                quotient = quotient + Integer(1);
            }
        }
        entry.Significand = remainder.IsZero() ? quotient : quotient + Integer(1);
    }
    return entry;
}

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "decimal_tables_generator: %s\n", message.c_str());
    std::exit(1);
}

// floor(log10(factor * 2^q)) for q in [first, last], by exact comparison: for factor * 2^m
// >= 1 the largest j with 10^j <= it, below 1 minus the smallest j with 2^m <= factor * 10^j
// (factor * 2^q with q = m, or factor / 2^m with q = -m, for factor 1 or 3/4 = 3 / 2^2).
void CheckDecimalLogarithm(int first, int last, bool threeQuarters, int (*formula)(int), const char* name)
{
    const std::uint32_t factor = threeQuarters ? 3 : 1;
    const int shift = threeQuarters ? 2 : 0;  // factor * 2^q = 3 * 2^(q - 2)
    // Upward: q - shift = m >= 0.
    Integer power(factor);  // factor * 2^m
    Integer nextTen(10);    // 10^(j + 1), j the answer so far
    int j = 0;
    for (int m = 0; m + shift <= last; ++m) {
        while (nextTen <= power) {
            nextTen.MultiplySmall(10);
            ++j;
        }
        const int q = m + shift;
        if (q >= first && formula(q) != j)
            Fail(std::string(name) + " is wrong at q = " + std::to_string(q));
        power.ShiftLeft(1);
    }
    // Downward: q - shift = -m < 0, factor / 2^m.
    Integer twoPower(2);              // 2^m
    Integer tens(factor);             // factor * 10^j, the smallest j with 2^m <= it
    j = 0;
    for (int m = 1; shift - m >= first; ++m) {
        while (tens < twoPower) {
            tens.MultiplySmall(10);
            ++j;
        }
        const int q = shift - m;
        if (q <= last && formula(q) != -j)
            Fail(std::string(name) + " is wrong at q = " + std::to_string(q));
        twoPower.ShiftLeft(1);
    }
}

// Significand * 2^exponent compared with 10^e (powerOfTen = 10^|e|): -1, 0 or 1.
int CompareWithPowerOfTen(const Integer& significand, int exponent, int e, const Integer& powerOfTen)
{
    Integer left = significand;
    Integer right(1);
    if (e >= 0)
        right = powerOfTen;
    else
        left = left * powerOfTen;
    if (exponent >= 0)
        left.ShiftLeft(exponent);
    else
        right.ShiftLeft(-exponent);
    return Compare(left, right);
}

void PrintWords(const Integer& value, const std::string& note)
{
    std::printf("    {0x%016llXULL, 0x%016llXULL},  // %s\n", static_cast<unsigned long long>(value.Word(1)),
                static_cast<unsigned long long>(value.Word(0)), note.c_str());
}

// The exponents q of the values, value = significand * 2^q; a power of two above the
// smallest normal has the closer lower neighbour (the three-quarters logarithm).
constexpr int DoubleFirst = -1074, DoubleLast = 971, DoublePowerOfTwoFirst = -1073;
constexpr int ExtendedFirst = -16445, ExtendedLast = 16320, ExtendedPowerOfTwoFirst = -16444;

// The powers 10^e, e = -k, that the writer multiplies by: those of the doubles straight
// from the table, e = directFirst..directLast, and those of the extended values,
// e = neededFirst..neededLast, as products with a coarse entry 10^(step * i).
struct TableLayout {
    int directFirst = 0, directLast = 0, neededFirst = 0, neededLast = 0;
    int step = 0, coarseFirst = 0, coarseLast = 0;
    int exactLast = 0;  // the entries 10^0..10^exactLast are exact
    std::vector<Integer> tens;  // 10^0, 10^1, ... up to every |e| needed

    const Integer& PowerOfTen(int e) const { return tens[static_cast<std::size_t>(e < 0 ? -e : e)]; }
};

TableLayout Layout()
{
    auto range = [](int first, int powerOfTwoFirst, int last, int& low, int& high) {
        low = -FloorLog10Pow2(last);
        high = -FloorLog10Pow2(first);
        for (int q = powerOfTwoFirst; q <= last; ++q) {
            low = std::min(low, -FloorLog10ThreeQuartersPow2(q));
            high = std::max(high, -FloorLog10ThreeQuartersPow2(q));
        }
    };
    TableLayout layout;
    range(DoubleFirst, DoublePowerOfTwoFirst, DoubleLast, layout.directFirst, layout.directLast);
    range(ExtendedFirst, ExtendedPowerOfTwoFirst, ExtendedLast, layout.neededFirst, layout.neededLast);
    layout.step = layout.directLast - layout.directFirst + 1;
    auto floorDivide = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    layout.coarseFirst = floorDivide(layout.neededFirst - layout.directFirst, layout.step);
    layout.coarseLast = floorDivide(layout.neededLast - layout.directFirst, layout.step);
    const int largest = std::max(-layout.neededFirst, layout.neededLast) + 1;
    layout.tens = PowersOfTen(largest + 1);
    // Exact entries: 10^e = 5^e * 2^e fits in the significand.
    auto isExact = [&](int e) {
        const Entry entry = RoundedUp(e, layout.PowerOfTen(e));
        return CompareWithPowerOfTen(entry.Significand, entry.BinaryExponent, e, layout.PowerOfTen(e)) == 0;
    };
    while (isExact(layout.exactLast + 1))
        ++layout.exactLast;
    return layout;
}

// The logarithm formulas the writer uses, for every exponent of both types.
void ProveLogarithms(const TableLayout& layout)
{
    CheckDecimalLogarithm(ExtendedFirst, ExtendedLast, false, FloorLog10Pow2, "FloorLog10Pow2");
    CheckDecimalLogarithm(ExtendedFirst, ExtendedLast, true, FloorLog10ThreeQuartersPow2,
                          "FloorLog10ThreeQuartersPow2");
    // floor(log2(10^e)) for every e needed, from the bit lengths.
    for (int e = layout.neededFirst; e <= layout.neededLast; ++e) {
        const int length = layout.PowerOfTen(e).BitLength();
        if (FloorLog2Pow10(e) != (e >= 0 ? length - 1 : -length))
            Fail("FloorLog2Pow10 is wrong at e = " + std::to_string(e));
    }
}

void WriteTables(const TableLayout& layout)
{
    std::printf("// SPDX-License-Identifier: MIT\n"
                "// Written by core/arithmetic/tools/GenerateDecimalTables.cpp (exact integer arithmetic); a test\n"
                "// regenerates it and compares. Do not edit.\n"
                "//\n"
                "// 10^e rounded up to %d bits, {high, low} words of G with 2^%d <= G < 2^%d and\n"
                "// 10^e <= G * 2^(FloorLog2Pow10(e) - %d): for e = %d..%d (what doubles need) and\n"
                "// for e = %d * i, i = %d..%d (with one of the former, what extended values need).\n"
                "// Exact for e = 0..%d.\n",
                SignificandBits, SignificandBits - 1, SignificandBits, SignificandBits - 1, layout.directFirst,
                layout.directLast, layout.step, layout.coarseFirst, layout.coarseLast, layout.exactLast);
    std::printf("constexpr int PowerOfTenFirst = %d;\n", layout.directFirst);
    std::printf("constexpr int PowerOfTenLast = %d;\n", layout.directLast);
    std::printf("constexpr int ExactPowerOfTenLast = %d;\n", layout.exactLast);
    std::printf("constexpr int CoarsePowerOfTenStep = %d;\n", layout.step);
    std::printf("constexpr int CoarsePowerOfTenFirst = %d;\n", layout.coarseFirst);
    std::printf("constexpr int CoarsePowerOfTenLast = %d;\n", layout.coarseLast);
    std::printf("constexpr std::uint64_t PowersOfTen[%d][2] = {\n", layout.step);
    for (int e = layout.directFirst; e <= layout.directLast; ++e)
        PrintWords(RoundedUp(e, layout.PowerOfTen(e)).Significand, "10^" + std::to_string(e));
    std::printf("};\n");
    std::printf("constexpr std::uint64_t CoarsePowersOfTen[%d][2] = {\n", layout.coarseLast - layout.coarseFirst + 1);
    for (int i = layout.coarseFirst; i <= layout.coarseLast; ++i) {
        const int e = i * layout.step;
        PrintWords(RoundedUp(e, layout.PowerOfTen(e)).Significand, "10^" + std::to_string(e));
    }
    std::printf("};\n");
    std::fflush(stdout);
}

// What the writer forms from the committed tables, against the exact powers: every power
// it needs normalized, with its binary exponent, at or above the power by less than its
// bound, the table's own entries as this generator writes them; and the binary point of
// the products it forms.
void ProveScaling(const TableLayout& layout)
{
    const Integer low = Integer::PowerOfTwo(SignificandBits - 1);
    const Integer high = Integer::PowerOfTwo(SignificandBits);
    for (int e = layout.neededFirst; e <= layout.neededLast; ++e) {
        const PowerOfTen power = PowerOfTenUpward(e);
        const Integer significand = Integer::FromWords(power.High, power.Low);
        const std::string where = " at e = " + std::to_string(e);
        if (significand < low || high <= significand)
            Fail("PowerOfTenUpward is not normalized" + where);
        if (power.BinaryExponent != FloorLog2Pow10(e) - (SignificandBits - 1))
            Fail("PowerOfTenUpward has the wrong binary exponent" + where);
        const int below = CompareWithPowerOfTen(significand, power.BinaryExponent, e, layout.PowerOfTen(e));
        if (below < 0 || power.Exact != (below == 0))
            Fail("PowerOfTenUpward is below the power or wrongly called exact" + where);
        if (CompareWithPowerOfTen(significand - Integer(MaximumExcess), power.BinaryExponent, e,
                                  layout.PowerOfTen(e)) >= 0)
            Fail("PowerOfTenUpward exceeds its bound" + where);
        if ((e >= layout.directFirst && e <= layout.directLast) &&
            !(significand == RoundedUp(e, layout.PowerOfTen(e)).Significand))
            Fail("the table differs from this generator's" + where);
    }
    // 4 * significand * 10^-k * 2^q lies between 2^122 and 2^125 units of its integer part's
    // last place.
    for (int q = ExtendedFirst; q <= ExtendedLast; ++q) {
        for (const bool powerOfTwo : {false, true}) {
            if (powerOfTwo && q < ExtendedPowerOfTwoFirst)
                continue;
            const int k = powerOfTwo ? FloorLog10ThreeQuartersPow2(q) : FloorLog10Pow2(q);
            const int fractionBits = -(q + FloorLog2Pow10(-k) - (SignificandBits - 1));
            if (fractionBits < 122 || fractionBits > 125)
                Fail("the binary point is out of its range at q = " + std::to_string(q));
        }
    }
}

}  // namespace

int main()
{
    const TableLayout layout = Layout();
    ProveLogarithms(layout);
    WriteTables(layout);
    ProveScaling(layout);
    return 0;
}
