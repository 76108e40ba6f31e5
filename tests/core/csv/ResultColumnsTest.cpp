// SPDX-License-Identifier: MIT
// pelk-batch's result columns: each value's shortest text and its comma, in the columns'
// order, whatever the values, and the "Too many steps" note only with the NART option.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "core/arithmetic/DecimalText.h"
#include "core/csv/BatchCsv.h"
#include "core/text/ProgramTexts.h"

namespace {

double DoubleFromBits(std::uint64_t raw)
{
    double value;
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

// Every value of a computed row, and whether the integration ran out of stages.
ScoreResults Results(double scaled, double trueScore, double lower, double upper, double premorbid,
                     ExtendedBits discrepancy, double probability, bool tooManySteps)
{
    ScoreResults results;
    results.ScaledScore = scaled;
    results.TrueScore = trueScore;
    results.LowerLimit = lower;
    results.UpperLimit = upper;
    results.PremorbidEstimate = premorbid;
    results.Discrepancy = Extended::FromBits(discrepancy);
    results.Probability = probability;
    results.TooManySteps = tooManySteps;
    return results;
}

std::string Columns(const ScoreResults& results, bool nartOption, const std::string& before)
{
    std::string line = before;
    AppendResultColumns(line, ComputedReport{results, {}}, nartOption);
    return line;
}

TEST(ResultColumns, AreEachValuesShortestTextAndAComma)
{
    // The longest texts there are in every column (a negative 17-digit double with a
    // three-digit exponent, a negative 21-digit extended value with a four-digit one), a row
    // as the conversion gives it, and values that are no number.
    const double longest = DoubleFromBits(0x801D8699A39EAB29u);           // -4.1060653337656445e-308
    const ExtendedBits longestExtended{0xEC82B10148AECAEDu, 0x8002};  // -1.24245740690831382836e-4931
    const double inf = std::numeric_limits<double>::infinity();
    const ScoreResults rows[] = {
        Results(longest, longest, longest, longest, longest, longestExtended, longest, true),
        Results(11, 10.82, 8.774348, 12.865652, 25.43176, (Extended(25.43176) - Extended(25.92)).Bits(),
                0.45031340586452995, false),
        Results(-inf, inf, std::numeric_limits<double>::quiet_NaN(), -0.0, 0.0, ExtendedBits{0, 0x8000}, 1e300,
                false),
    };
    for (const ScoreResults& results : rows) {
        const std::string head = ShortestText(results.ScaledScore) + ',' + ShortestText(results.TrueScore) + ',' +
                                 ShortestText(results.LowerLimit) + ',' + ShortestText(results.UpperLimit) + ',';
        const std::string nart = ShortestText(results.PremorbidEstimate) + ',' +
                                 ShortestText(results.Discrepancy.Bits()) + ',' + ShortestText(results.Probability) +
                                 ',' + (results.TooManySteps ? TooManyStepsWarning : "");
        EXPECT_EQ(Columns(results, true, "raw,"), "raw," + head + nart) << head;
        // Without the option its three columns are empty and no note is written.
        EXPECT_EQ(Columns(results, false, ""), head + ",,,") << head;
    }
    EXPECT_EQ(ShortestText(rows[0].ScaledScore).size(), 24u);
    EXPECT_EQ(ShortestText(rows[0].Discrepancy.Bits()).size(), 29u);
}

}  // namespace
