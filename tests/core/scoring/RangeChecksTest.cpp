// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "core/scoring/RangeChecks.h"
#include "tests/util/CaseNames.h"

namespace {

const std::string RawCaption = "Raw score on the PELK:";
const std::string NartCaption = "NART error score:";

// ---------------------------------------------------------------- the two range messages

struct RangeMessageCase {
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
    const RangeCheck check = c.nart ? CheckNartScoreRange(NartCaption, c.value, c.separator)
                                    : CheckRawScoreRange(RawCaption, c.value, c.separator);
    EXPECT_FALSE(check.Passed);
    EXPECT_EQ(check.Warning, c.warning);
}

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
    const RangeCheck raw = CheckRawScoreRange(RawCaption, c.value);
    const RangeCheck nart = CheckNartScoreRange(NartCaption, c.value);
    EXPECT_EQ(raw.Passed, c.passes) << c.value;
    EXPECT_EQ(nart.Passed, c.passes) << c.value;
    EXPECT_EQ(raw.Warning.empty(), c.passes);
    EXPECT_EQ(nart.Warning.empty(), c.passes);
}

INSTANTIATE_TEST_SUITE_P(Values, RangeBounds,
                         testing::Values(BoundCase{0.0, true}, BoundCase{-0.0, true},
                                         BoundCase{50.0, true}, BoundCase{25.5, true},
                                         BoundCase{50.001, false}, BoundCase{-0.001, false},
                                         BoundCase{-5.0, false}));

}  // namespace
