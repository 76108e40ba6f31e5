// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "core/text/DecimalSeparator.h"
#include "tests/util/CaseNames.h"

namespace {

struct SeparatorCase {
    std::string locale;  // UTF-8
    std::string report;  // Windows-1252
};

void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << Quoted(c.locale); }

class ReportSeparator : public testing::TestWithParam<SeparatorCase> {};

TEST_P(ReportSeparator, IsTheLocalesWhenTheCodePageHasIt)
{
    EXPECT_EQ(ReportDecimalSeparator(GetParam().locale), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Separators, ReportSeparator,
    testing::Values(SeparatorCase{".", "."}, SeparatorCase{",", ","},
                    SeparatorCase{"\u00b7", "\xb7"},  // middle dot, in the code page
                    SeparatorCase{"\u066b", "."},     // Arabic decimal separator, not in it
                    SeparatorCase{"\u2396", "."},     // decimal separator key symbol
                    SeparatorCase{"\xc0\xae", "."},   // an overlong point is no point
                    SeparatorCase{"", "."}));

}  // namespace
