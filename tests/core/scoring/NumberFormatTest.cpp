// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "core/arithmetic/DecimalText.h"
#include "core/scoring/NumberFormat.h"
#include "tests/util/CaseNames.h"

namespace {

struct FixedCase {
    Extended value;
    int width;
    int decimals;
    std::string separator;
    std::string expected;
};

// The value as the shortest text of its double, or of its extended value where no double holds it.
void PrintTo(const FixedCase& c, std::ostream* os)
{
    const double asDouble = static_cast<double>(c.value);
    if (Extended(asDouble) == c.value)
        *os << ShortestText(asDouble);
    else
        *os << "extended " << ShortestText(c.value.Bits());
    *os << " width " << c.width << " decimals " << c.decimals << ' '
        << Quoted(c.separator);
}

class FixedFormat : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedFormat, RoundsAndPads)
{
    const FixedCase& c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedFormat,
    testing::Values(FixedCase{3.0, 2, 0, ".", " 3"}, FixedCase{10.82, 2, 0, ".", "11"},
                    FixedCase{8.774, 2, 0, ".", " 9"}, FixedCase{123.0, 2, 0, ".", "123"},
                    FixedCase{-1.26, 2, 1, ".", "-1.3"}, FixedCase{23.74, 2, 1, ",", "23,7"},
                    FixedCase{0.3736, 1, 3, ".", "0.374"}, FixedCase{0.0, 1, 3, ".", "0.000"},
                    FixedCase{-2.0, 3, 3, ".", "-2.000"}, FixedCase{1234567.0, 1, 3, ".", "1234567.000"},
                    // exact ties round away from zero; a hair below a tie rounds down
                    FixedCase{-0.25, 2, 1, ".", "-0.3"}, FixedCase{2.5, 2, 0, ".", " 3"},
                    FixedCase{0.125, 1, 3, ".", "0.125"}, FixedCase{0.125, 1, 2, ".", "0.13"},
                    FixedCase{9.95, 2, 1, ".", "9.9"}, FixedCase{99.5, 2, 0, ".", "100"},
                    FixedCase{5.03e-10, 1, 3, ".", "0.000"},
                    // a pasted huge score is written out in full in the range message
                    FixedCase{1e130, 3, 3, ".",
                              "100000000000000005978307824605161518517492902523380907087363594983220082057511309363"
                              "10560341066601403445681992244323541365884452864.000"},
                    // values only the extended type holds: ties and a hair below one, a subnormal
                    FixedCase{Extended(0x1p62) + Extended(0x1p-1), 1, 0, ".", "4611686018427387905"},
                    FixedCase{-(Extended(0x1p62) + Extended(0x1p-1)), 1, 0, ".", "-4611686018427387905"},
                    FixedCase{Extended(0x1p-3) - Extended(0x1p-66), 1, 2, ".", "0.12"},
                    FixedCase{Extended::FromBits({1, 0x8000}), 1, 2, ",", "-0,00"}));

TEST(FixedFormat, WritesTheLargestValueInFull)
{
    const std::string text = FormatFixed(Extended::FromBits({~std::uint64_t{0}, 0x7FFE}), 1, 1);
    EXPECT_EQ(text.size(), 4933u + 2u);
    EXPECT_EQ(text.substr(0, 20), "11897314953572317650");
    EXPECT_EQ(text.substr(text.size() - 6), "0240.0");
}

TEST(FixedFormat, NamesValuesThatAreNoNumbers)
{
    EXPECT_EQ(FormatFixed(Extended(1) / Extended(0), 5, 2), "INF");
    EXPECT_EQ(FormatFixed(Extended(-1) / Extended(0), 5, 2), "-INF");
    EXPECT_EQ(FormatFixed(Extended(0) / Extended(0), 5, 2), "NAN");
}

}  // namespace
