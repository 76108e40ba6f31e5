/*
 * Checks FormatFixed from core/NumberFormat.h with the same rows as the formatting suite in
 * MetricsPapersTest. Each case gives a long double, a minimum width, a decimal count and a
 * separator, and expects the exact padded text.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/NumberFormat.h"
#include "tests/core/CaseNames.h"

namespace {

// width is a minimum padded with leading spaces: wider results, such as "123" at width 2, are kept
// whole.
struct FixedCase {
    long double value;
    int width;
    int decimals;
    std::string separator;
    std::string expected;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << Quoted(c.expected); }

class FixedFormat : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedFormat, RoundsAndPads)
{
    const FixedCase& c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals, c.separator), c.expected);
}

// The separator replaces the point, as "23,7" shows. The 1e130 row builds its 131 integer digits
// from std::to_string's fixed notation and appends ".000".
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedFormat,
    testing::Values(FixedCase{3.0L, 2, 0, ".", " 3"}, FixedCase{10.82L, 2, 0, ".", "11"},
                    FixedCase{8.774L, 2, 0, ".", " 9"}, FixedCase{123.0L, 2, 0, ".", "123"},
                    FixedCase{-1.26L, 2, 1, ".", "-1.3"}, FixedCase{23.74L, 2, 1, ",", "23,7"},
                    FixedCase{0.3736L, 1, 3, ".", "0.374"}, FixedCase{0.0L, 1, 3, ".", "0.000"},
                    FixedCase{-2.0L, 3, 3, ".", "-2.000"}, FixedCase{1234567.0L, 1, 3, ".", "1234567.000"},
                    // exact ties round away from zero; a hair below a tie rounds down
                    FixedCase{-0.25L, 2, 1, ".", "-0.3"}, FixedCase{2.5L, 2, 0, ".", " 3"},
                    FixedCase{0.125L, 1, 3, ".", "0.125"}, FixedCase{0.125L, 1, 2, ".", "0.13"},
                    FixedCase{9.95L, 2, 1, ".", "9.9"}, FixedCase{99.5L, 2, 0, ".", "100"},
                    FixedCase{5.03e-10L, 1, 3, ".", "0.000"},
                    // a pasted huge score is written out in full in the range message
                    FixedCase{1e130L, 3, 3, ".", std::to_string(1e130L).substr(0, 131) + ".000"}));

}  // namespace
