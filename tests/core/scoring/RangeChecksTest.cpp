// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "core/scoring/RangeChecks.h"
#include "tests/util/CaseNames.h"

namespace {

// ---------------------------------------------------------------- the two range messages

struct RangeMessageCase {
    // Which check to run: true for the NART score, false for the raw score.
    bool nart;
    double value;
    std::string separator;
    std::string warning;
};

void PrintTo(const RangeMessageCase& c, std::ostream* os)
{
    *os << (c.nart ? "NART " : "raw ") << c.value << ' ' << Quoted(c.separator);
}

class RangeMessages : public testing::TestWithParam<RangeMessageCase> {};

TEST_P(RangeMessages, QuoteTheValueRead)
{
    const RangeMessageCase& c = GetParam();
    // Each check takes the row to name in its refusal and returns no refusal when the value is in
    // range.
    const std::optional<InputRefusal> refusal = c.nart ? CheckNartScoreRange(1, c.value)
                                                       : CheckRawScoreRange(0, c.value);
    ASSERT_TRUE(refusal);
    // The refusal keeps the value as read, and the box quotes it with three decimals and the given
    // separator, so 50.5 with "," becomes "50,500".
    EXPECT_EQ(refusal->Value, c.value);
    EXPECT_EQ(RefusalBoxText(*refusal, c.separator), c.warning);
}

// Each expected text ends with a space after the limit 50, and the raw message quotes the value in
// both the too-high and the negative case.
INSTANTIATE_TEST_SUITE_P(
    Values, RangeMessages,
    testing::Values(
        RangeMessageCase{false, 50.5, ".",
                         "INPUT ERROR\r(  Raw score on the PELK:  50.500  )\r"
                         "Raw PELK scores cannot be negative and cannot exceed 50 "},
        RangeMessageCase{false, -1.0, ".",
                         "INPUT ERROR\r(  Raw score on the PELK:  -1.000  )\r"
                         "Raw PELK scores cannot be negative and cannot exceed 50 "},
        RangeMessageCase{false, 50.5, ",",
                         "INPUT ERROR\r(  Raw score on the PELK:  50,500  )\r"
                         "Raw PELK scores cannot be negative and cannot exceed 50 "},
        RangeMessageCase{true, 55.0, ".",
                         "INPUT ERROR\r(  NART error score:  55.000  )\r"
                         "NART error scores cannot be negative and cannot exceed 50 "}));

// ---------------------------------------------------------------- range bounds

struct BoundCase {
    double value;
    bool passes;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.value; }

class RangeBounds : public testing::TestWithParam<BoundCase> {};

TEST_P(RangeBounds, BothChecksIncludeBothBounds)
{
    const BoundCase& c = GetParam();
    // No refusal means the value passed, so the negated result is compared with passes; both
    // checks share the same bounds.
    EXPECT_EQ(!CheckRawScoreRange(0, c.value), c.passes) << c.value;
    EXPECT_EQ(!CheckNartScoreRange(1, c.value), c.passes) << c.value;
}

// 0 and 50 both pass, as does -0.0, while 50.001 and -0.001 fail, so both bounds are inclusive and
// are tested a thousandth to either side.
INSTANTIATE_TEST_SUITE_P(Values, RangeBounds,
                         testing::Values(BoundCase{0.0, true}, BoundCase{-0.0, true},
                                         BoundCase{50.0, true}, BoundCase{25.5, true},
                                         BoundCase{50.001, false}, BoundCase{-0.001, false},
                                         BoundCase{-5.0, false}));

}  // namespace
