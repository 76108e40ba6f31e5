// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "core/scoring/FieldReader.h"
#include "core/scoring/NormalDistribution.h"
#include "core/scoring/NumberFormat.h"
#include "core/scoring/ScoreConversion.h"

namespace {

struct ConversionCase {
    const char* raw;
    const char* nart;
    const char* scaled;
    const char* trueScore;
    const char* lower;
    const char* upper;
    const char* premorbid;
    const char* discrepancy;
    const char* probability;
    int stages;
    bool tooManySteps;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << "raw " << c.raw << " NART " << c.nart; }

class ConversionTable : public testing::TestWithParam<ConversionCase> {};

// Scores go through the field reader, as they do in the program: its digit-by-digit
// arithmetic decides the last bits of a score with decimals.
double Read(const char* text)
{
    const FieldReading reading = ReadNumericField(text, 0);
    EXPECT_FALSE(reading.FieldError) << text;
    return reading.Value;
}

TEST_P(ConversionTable, PrintsAsTheReportPrintsIt)
{
    const ConversionCase& c = GetParam();
    const ScoreResults r = ConvertScores(Read(c.raw), Read(c.nart), true);
    EXPECT_EQ(FormatFixed(r.ScaledScore, 2, 0), c.scaled);
    EXPECT_EQ(FormatFixed(r.TrueScore, 2, 0), c.trueScore);
    EXPECT_EQ(FormatFixed(r.LowerLimit, 2, 0), c.lower);
    EXPECT_EQ(FormatFixed(r.UpperLimit, 2, 0), c.upper);
    EXPECT_EQ(FormatFixed(r.PremorbidEstimate, 2, 1), c.premorbid);
    EXPECT_EQ(FormatFixed(r.Discrepancy, 2, 1), c.discrepancy);
    EXPECT_EQ(FormatFixed(r.Probability, 1, 3), c.probability);
    EXPECT_EQ(r.IntegrationStages, c.stages);
    EXPECT_EQ(r.TooManySteps, c.tooManySteps);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ConversionTable,
    testing::Values(
        ConversionCase{"25", "20", "11", "11", " 9", "13", "23.7", "-1.3", "0.374", 4, false},
        ConversionCase{"12", "35", " 3", " 4", " 2", " 6", "19.0", "7.0", "0.037", 5, false},
        ConversionCase{"50", "50", "20", "18", "16", "20", "14.2", "-35.8", "0.000", 6, false},
        ConversionCase{"30.1", "0", "14", "13", "11", "15", "30.1", "0.0", "0.500", 20, true},
        // Only extended precision at the named steps gives these two rows.
        ConversionCase{"25", "25", "11", "11", " 9", "13", "22.1", "-2.9", "0.233", 5, false},
        ConversionCase{"13.1", "13", " 4", " 5", " 3", " 7", "26.0", "12.9", "0.001", 6, false},
        // The discrepancy is exactly -0.25 here: it rounds away from zero.
        ConversionCase{"22.4", "25", "10", "10", " 8", "12", "22.1", "-0.3", "0.475", 3, false},
        // Stages 2 and 3 agree by chance near z = 6.5986: the loop ends with 0.054 where the
        // normal tail is about 2e-11.
        ConversionCase{"4.08", "0.69", " 1", " 3", " 1", " 5", "29.9", "25.8", "0.054", 3, false}));

TEST(ScoreConversion, ExactValuesOfTheExtremes)
{
    const ScoreResults low = ConvertScores(0.0, 0.0, false);
    EXPECT_EQ(low.ScaledScore, 1.0);
    EXPECT_EQ(low.TrueScore, 2.62);
    // The limits are rounded from extended sums, so compare them to the last few bits only.
    EXPECT_DOUBLE_EQ(low.LowerLimit, 0.574348);
    EXPECT_DOUBLE_EQ(low.UpperLimit, 4.665652);
    EXPECT_EQ(low.PremorbidEstimate, 0.0);
    EXPECT_EQ(low.Probability, 0.0);
    EXPECT_EQ(low.IntegrationStages, 0);

    const ScoreResults high = ConvertScores(50.0, 50.0, true);
    EXPECT_EQ(high.TrueScore, 18.2);
    EXPECT_DOUBLE_EQ(high.LowerLimit, 16.154348);
    EXPECT_DOUBLE_EQ(high.UpperLimit, 20.245652);
    // The 0.39894228 factor keeps the tail from falling much below 5.03e-10.
    EXPECT_NEAR(high.Probability, 5.03e-10, 0.01e-10);

    const ScoreResults zero = ConvertScores(Read("30.1"), 0.0, true);
    EXPECT_EQ(zero.Probability, 0.5);
    EXPECT_EQ(zero.Discrepancy, Extended(0));
}

TEST(ScoreConversion, PremorbidEstimateIsRoundedOnceFromExtended)
{
    // The double nearest to 22.15 lies below it; plain doubles land above.
    const ScoreResults r = ConvertScores(25.0, 25.0, true);
    EXPECT_EQ(r.PremorbidEstimate, 22.15);
    EXPECT_LT(Extended(r.PremorbidEstimate), Extended::FromBits({0xB133333333333333u, 0x4003}));  // 22.15 in extended
}

TEST(ScoreConversion, SignOfDiscrepancyDoesNotChangeProbability)
{
    // premorbid 23.74: raw 20.74 and 26.74 lie 3 either side
    const double premorbid = ConvertScores(25.0, 20.0, true).PremorbidEstimate;
    const ScoreResults below = ConvertScores(premorbid - 3.0, 20.0, true);
    const ScoreResults above = ConvertScores(premorbid + 3.0, 20.0, true);
    EXPECT_EQ(below.Probability, above.Probability);
    EXPECT_GT(below.Discrepancy, Extended(0));
    EXPECT_LT(above.Discrepancy, Extended(0));
}

struct ThresholdCase {
    double raw;
    double scaled;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << "raw " << c.raw; }

class ScaledScoreThresholds : public testing::TestWithParam<ThresholdCase> {};

TEST_P(ScaledScoreThresholds, EqualToThresholdTakesTheLowerScore)
{
    EXPECT_EQ(ScaledScoreFor(GetParam().raw), GetParam().scaled) << GetParam().raw;
}

INSTANTIATE_TEST_SUITE_P(Table, ScaledScoreThresholds,
                         testing::Values(ThresholdCase{0, 1}, ThresholdCase{9, 1}, ThresholdCase{9.5, 2},
                                         ThresholdCase{10, 2}, ThresholdCase{11, 2}, ThresholdCase{12, 3},
                                         ThresholdCase{14, 4}, ThresholdCase{14.2, 5}, ThresholdCase{19, 7},
                                         ThresholdCase{24, 10}, ThresholdCase{25, 11}, ThresholdCase{32, 15},
                                         ThresholdCase{37, 18}, ThresholdCase{39, 19}, ThresholdCase{39.01, 20},
                                         ThresholdCase{40, 20}, ThresholdCase{50, 20}));

TEST(NormalIntegrator, StoppingRuleAndIterationResults)
{
    NormalIntegrator integrator;
    integrator.NormalCdf(1.0);
    EXPECT_EQ(integrator.StagesRun(), 6);
    integrator.NormalCdf(2.0);
    EXPECT_EQ(integrator.StagesRun(), 6);
    // Between about 1.5195 and 1.5199 the iteration ends early, about 1.4e-5 above the exact value.
    const double early = integrator.NormalCdf(1.5197);
    EXPECT_EQ(integrator.StagesRun(), 3);
    const double exact = 0.5 * std::erfc(-1.5197 / std::sqrt(2.0));
    EXPECT_NEAR(early - exact, 1.4e-5, 0.3e-5);
    // An empty interval never meets the test and runs all stages.
    EXPECT_EQ(integrator.SimpsonIntegral(0.0, 0.0), 0.0);
    EXPECT_EQ(integrator.StagesRun(), 20);
    EXPECT_TRUE(integrator.TooManySteps());
    EXPECT_EQ(integrator.StagePointCount, 1 << 19);
}

// The density against its formula composed step by step: at ±0, where it takes the factor
// without the exp, at points whose exponent leaves the exp's fast range or underflows the
// double, at subnormal, infinite and NaN points, and at random ones.
TEST(NormalIntegrator, DensityEqualsItsFormula)
{
    auto formula = [](double x) {
        return static_cast<double>(Exp((Extended(-0x1p-1) * x) * x) * method_constants::DensityFactor());
    };
    auto bitsOf = [](double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    };
    auto fromBits = [](std::uint64_t bits) {
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    std::vector<double> points = {0.0, -0.0, 0x1p-1074, -0x1p-1074, 0x1p-1022, 0x1p-33, 0x1p-32, 1e-10, 0.5, 1.0,
                                  -1.0, 1.5197, 9.5, 38.5, 38.6, -38.6, 151.0, 1e10, 1e200,
                                  fromBits(0x7FF0000000000000u), fromBits(0xFFF0000000000000u),
                                  fromBits(0x7FF8000000000000u), fromBits(0xFFF0000000000001u)};
    std::mt19937_64 random(5);
    for (int i = 0; i < 20000; ++i) {
        points.push_back(std::ldexp(static_cast<double>(random() >> 11), -53) * 80.0 - 40.0);
        points.push_back(fromBits(random()));
    }
    for (double x : points)
        ASSERT_EQ(bitsOf(NormalDensity(x)), bitsOf(formula(x))) << x;
}

// The trapezoid stages against the rule written plainly, where the step stops moving the
// points (a zero width, and a width of one unit, whose step falls below a quarter of the
// point's last unit after a dozen stages) and on an ordinary interval.
TEST(NormalIntegrator, StagesEqualThePlainRuleWhereThePointsStopMoving)
{
    const Extended half(0x1p-1);
    auto density = [](double x) {
        return static_cast<double>(Exp((Extended(-0x1p-1) * x) * x) * method_constants::DensityFactor());
    };
    auto plainStage = [&](int n, double lower, double upper, int& pointCount, double& estimate) {
        if (n == 1) {
            estimate = static_cast<double>((Extended(density(upper)) + density(lower)) *
                                           ((Extended(upper) - lower) * half));
            pointCount = 1;
            return;
        }
        const double count = static_cast<double>(pointCount);
        const double step = static_cast<double>((Extended(upper) - lower) / count);
        double x = static_cast<double>(half * step + lower);
        double sum = 0.0;
        for (int i = 0; i < pointCount; ++i) {
            const double atPoint = density(x);
            x = static_cast<double>(Extended(x) + step);
            sum = static_cast<double>(Extended(atPoint) + sum);
        }
        estimate = static_cast<double>(((Extended(upper) - lower) * (Extended(sum) / count) + estimate) * half);
        pointCount *= 2;
    };
    const std::pair<double, double> intervals[] = {
        {0.0, 0.0}, {-0.0, 0.0}, {1.25, 1.25}, {1.0, 0x1.0000000000001p0}, {0x1p-1070, 0x1p-1060}, {0.0, 1.0}};
    for (const auto& [lower, upper] : intervals) {
        NormalIntegrator integrator;
        int pointCount = 0;
        double estimate = 0.0;
        for (int n = 1; n <= 16; ++n) {
            const double stage = integrator.TrapezoidStage(n, lower, upper);
            plainStage(n, lower, upper, pointCount, estimate);
            std::uint64_t ours, plain;
            std::memcpy(&ours, &stage, sizeof ours);
            std::memcpy(&plain, &estimate, sizeof plain);
            ASSERT_EQ(ours, plain) << "stage " << n << " on [" << lower << ", " << upper << "]";
        }
    }
}

}  // namespace
