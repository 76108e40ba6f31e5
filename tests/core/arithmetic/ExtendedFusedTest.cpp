// SPDX-License-Identifier: MIT
// Every fused operation against the composed expression it equals, written as in its
// declaration but evaluated by the general routines alone, over one set of operands.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "core/arithmetic/ExtendedFused.h"
#include "tests/core/arithmetic/ExtendedOperands.h"

namespace {

using namespace extended_detail;
using namespace extended_test;

// The extended type through its general routines only, none of the fast paths.
class Composed {
public:
    Composed(double value) : bits(FromDoubleGeneral(BitCast<std::uint64_t>(value))) {}
    Composed(Extended value) : bits(value.Bits()) {}
    explicit operator double() const { return BitCast<double>(ToDoubleGeneral(bits)); }
    ExtendedBits Bits() const { return bits; }

    friend Composed operator+(Composed a, Composed b) { return Of(AddGeneral(a.bits, b.bits, false)); }
    friend Composed operator-(Composed a, Composed b) { return Of(AddGeneral(a.bits, b.bits, true)); }
    friend Composed operator*(Composed a, Composed b) { return Of(MultiplyGeneral(a.bits, b.bits)); }
    friend Composed operator/(Composed a, Composed b) { return Of(DivideGeneral(a.bits, b.bits)); }

private:
    static Composed Of(ExtendedBits bits) { return Composed(Extended::FromBits(bits)); }
    ExtendedBits bits;
};

// A result as bits, a double's in the significand's place.
ExtendedBits Result(double value) { return ExtendedBits{BitCast<std::uint64_t>(value), 0}; }
ExtendedBits Result(Extended value) { return value.Bits(); }
ExtendedBits Result(Composed value) { return value.Bits(); }

// The operands of one check: a and b for the operations of doubles, x and y for those of
// extended values, count for the division by an integer.
struct OperandSet {
    double a = 0, b = 0;
    Extended x, y;
    int count = 0;
};

struct FusedCase {
    const char* name;
    ExtendedBits (*fused)(const OperandSet&);
    ExtendedBits (*composed)(const OperandSet&);
};

const FusedCase FusedCases[] = {
    {"DoublePlusDoubleToDouble", [](const OperandSet& o) { return Result(DoublePlusDoubleToDouble(o.a, o.b)); },
     [](const OperandSet& o) { return Result(double(Composed(o.a) + o.b)); }},
    {"DoubleMinusDoubleToDouble", [](const OperandSet& o) { return Result(DoubleMinusDoubleToDouble(o.a, o.b)); },
     [](const OperandSet& o) { return Result(double(Composed(o.a) - o.b)); }},
    {"HalfTimesDoublePlusDoubleToDouble",
     [](const OperandSet& o) { return Result(HalfTimesDoublePlusDoubleToDouble(o.a, o.b)); },
     [](const OperandSet& o) { return Result(double(Composed(0.5) * o.a + o.b)); }},
    {"DoublePlusDoubleToExtended", [](const OperandSet& o) { return Result(DoublePlusDoubleToExtended(o.a, o.b)); },
     [](const OperandSet& o) { return Result(Composed(o.a) + o.b); }},
    {"DoubleMinusDoubleToExtended", [](const OperandSet& o) { return Result(DoubleMinusDoubleToExtended(o.a, o.b)); },
     [](const OperandSet& o) { return Result(Composed(o.a) - o.b); }},
    {"FourTimesDoubleMinusDoubleToExtended",
     [](const OperandSet& o) { return Result(FourTimesDoubleMinusDoubleToExtended(o.a, o.b)); },
     [](const OperandSet& o) { return Result(Composed(4.0) * o.a - o.b); }},
    {"MinusHalfTimesDoubleSquaredToExtended",
     [](const OperandSet& o) { return Result(MinusHalfTimesDoubleSquaredToExtended(o.a)); },
     [](const OperandSet& o) { return Result((Composed(-0.5) * o.a) * o.a); }},
    {"ExtendedPlusExtendedToDouble", [](const OperandSet& o) { return Result(ExtendedPlusExtendedToDouble(o.x, o.y)); },
     [](const OperandSet& o) { return Result(double(Composed(o.x) + o.y)); }},
    {"ExtendedPlusExtendedTimesHalfToDouble",
     [](const OperandSet& o) { return Result(ExtendedPlusExtendedTimesHalfToDouble(o.x, o.y)); },
     [](const OperandSet& o) { return Result(double((Composed(o.x) + o.y) * 0.5)); }},
    {"ExtendedTimesExtendedToDouble",
     [](const OperandSet& o) { return Result(ExtendedTimesExtendedToDouble(o.x, o.y)); },
     [](const OperandSet& o) { return Result(double(Composed(o.x) * o.y)); }},
    {"ExtendedOverIntToExtended", [](const OperandSet& o) { return Result(ExtendedOverIntToExtended(o.x, o.count)); },
     [](const OperandSet& o) { return Result(Composed(o.x) / Extended(o.count)); }},
    {"ExtendedOverThreeToExtended", [](const OperandSet& o) { return Result(ExtendedOverThreeToExtended(o.x)); },
     [](const OperandSet& o) { return Result(Composed(o.x) / 3.0); }},
};

// Calls check(a, b) for pairs of doubles where the double rounding bites: exponent gaps
// from 52 to 66 bits with the smaller operand's bits at and around the extended type's half
// unit, cancellation, zeros, subnormals, the top of the range and random bit patterns
// (infinities and NaNs, quiet and signalling, among them).
template <class Check>
void ForEachDoublePair(std::mt19937_64& random, Check check)
{
    auto fromRaw = [](std::uint64_t raw) { return BitCast<double>(raw); };
    std::vector<double> doubles = {0.0, -0.0, 1.0, -1.0, 0x1p-1022, 0x1p-1074, 0x1.fffffffffffffp+1023,
                                   -0x1.fffffffffffffp+1023, 0x1p+1023, 3.0, 0x1.0000000000001p0,
                                   0x1.fffffffffffffp+1020, 0x1p+1021, -0x1p+1021, 0x1.fffffffffffffp-1022,
                                   fromRaw(0x7FF0000000000000u), fromRaw(0xFFF0000000000000u),
                                   fromRaw(0x7FF8000000000001u), fromRaw(0xFFF4000000000000u)};
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t raw = random();
        doubles.push_back(fromRaw(raw));
        doubles.push_back(fromRaw((raw & 0x800FFFFFFFFFFFFFu) | (std::uint64_t{1023 + random() % 40 - 20} << 52)));
        doubles.push_back(fromRaw((raw & 0x800FFFFFFFFFFFFFu) | (std::uint64_t{random() % 3} << 52)));
    }
    for (double a : doubles) {
        for (int n = 0; n < 20; ++n)
            check(a, doubles[random() % doubles.size()]);
        check(a, -a);
        check(a, a);
        // b a gap of 52 to 66 binades below a, its significand's top or bottom bits near the
        // extended half unit of the sum.
        const std::uint64_t aRaw = BitCast<std::uint64_t>(a);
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
    }
}

// Pairs of extended values: the operands that stress rounding and random normal values
// across the whole range, each with itself, with a near cancellation, with values a gap of
// 62 to 69 binades below (where a sum rounded twice can differ) and with random others;
// and dividends for the division by 3: exact multiples of 3 and their neighbours,
// significands around 3's, quotients at the bottom of the normal range.
std::vector<std::pair<Extended, Extended>> ExtendedPairs(std::mt19937_64& random)
{
    std::vector<ExtendedBits> operands = Operands(random);
    for (int i = 0; i < 2000; ++i) {
        const int exponent = i % 2 ? 1 + static_cast<int>(random() % 0x7FFE) : 0x3FFF + static_cast<int>(random() % 2200) - 1100;
        operands.push_back(Bits(random() | TopBit, exponent | (random() % 2 ? 0x8000 : 0)));
    }
    std::vector<std::pair<Extended, Extended>> pairs;
    for (const ExtendedBits a : operands) {
        for (int n = 0; n < 20; ++n) {
            ExtendedBits b = operands[random() % operands.size()];
            if (n == 0)
                b = a;
            if (n == 1)
                b = Bits(a.Significand ^ (random() % 4), a.SignExponent ^ 0x8000);
            if (n == 2 && (a.SignExponent & 0x7FFF) > 70)
                b = Bits(random() | TopBit, (a.SignExponent - 62 - static_cast<int>(random() % 8)) ^ (random() % 2 ? 0x8000 : 0));
            pairs.emplace_back(Extended::FromBits(a), Extended::FromBits(b));
        }
    }
    for (int i = 0; i < 3000; ++i) {
        std::uint64_t multiple = 3 * (random() >> 2);
        multiple <<= LeadingZeros(multiple | 1);
        const int exponent = i % 4 == 0 ? 1 + static_cast<int>(random() % 4) : 0x3FFF + static_cast<int>(random() % 140) - 70;
        for (std::uint64_t significand : {multiple, multiple + 1, multiple - 1, (std::uint64_t{3} << 62) + i - 1500}) {
            const ExtendedBits dividend = Bits(significand | TopBit, exponent | (random() % 2 ? 0x8000 : 0));
            pairs.emplace_back(Extended::FromBits(dividend), Extended::FromBits(operands[random() % operands.size()]));
        }
    }
    return pairs;
}

TEST(ExtendedFused, EachEqualsItsComposedExpression)
{
    // The operand sets: each pair of doubles, beside it a pair of extended values in turn
    // (there are fewer, so each comes at least once) and a count in turn: powers of two that
    // keep the quotient normal or not, others, zero and negatives.
    std::mt19937_64 random(2121);
    const std::vector<std::pair<Extended, Extended>> extendeds = ExtendedPairs(random);
    const int counts[] = {1, 2, 4, 1 << 20, 1 << 30, 3, 6, 0, -4, INT_MIN};
    std::size_t sets = 0;
    int failures = 0;
    ForEachDoublePair(random, [&](double a, double b) {
        const auto& [x, y] = extendeds[sets % extendeds.size()];
        const OperandSet o{a, b, x, y, counts[sets % std::size(counts)]};
        ++sets;
        for (const FusedCase& c : FusedCases) {
            const ExtendedBits fused = c.fused(o), composed = c.composed(o);
            if (!(fused == composed) && ++failures <= 10)
                ADD_FAILURE() << c.name << " of a = " << a << ", b = " << b << ", x = " << Hex(x.Bits())
                              << ", y = " << Hex(y.Bits()) << ", count = " << o.count << ": " << Hex(fused)
                              << " against " << Hex(composed);
        }
    });
    EXPECT_GE(sets, extendeds.size());
    EXPECT_EQ(failures, 0);
}

}  // namespace
